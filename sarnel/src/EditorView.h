#pragma once

#include <QPointer>
#include <QWidget>

class BulkEditModel;
class ManagedObjectDataSet;

// The central view of a workspace window: the bulk-edit model and data set that commands opened
// from the window work in. Only what a command's context walk reads is here.
class EditorView : public QWidget
{
    Q_OBJECT
public:
    EditorView(ManagedObjectDataSet* dataSet, BulkEditModel* bulkEditModel, QWidget* parent = nullptr);
    ~EditorView() override;

    BulkEditModel* bulkEditModel() const;
    // The data set that holds the view's project.
    ManagedObjectDataSet* dataSet() const;

private:
    QPointer<ManagedObjectDataSet> mDataSet;
    QPointer<BulkEditModel> mBulkEditModel;
};
