#pragma once

#include <QPointer>
#include <QWidget>

class BrowserWidget;
class BulkEditModel;
class ManagedObjectDataSet;
class ManagedObjectSelectionModel;
class QTabWidget;
struct WorkspaceWindowEventRequest;

// The central view of a workspace window: the bulk-edit model and data set that commands opened
// from the window work in, the view's selection and its tabs of browser panes.
class EditorView : public QWidget
{
    Q_OBJECT
public:
    EditorView(ManagedObjectDataSet* dataSet, BulkEditModel* bulkEditModel, QWidget* parent = nullptr);
    ~EditorView() override;

    BulkEditModel* bulkEditModel() const;
    // The data set that holds the view's project.
    ManagedObjectDataSet* dataSet() const;
    // The objects selected in the view's browsers.
    ManagedObjectSelectionModel* selectionModel() const { return mSelectionModel; }
    QTabWidget* tabWidget() const { return mTabWidget; }
    // A new tab holding a browser pane.
    BrowserWidget* addTab(const QString& title);

    // Called once with the request that created the window; hands it to handleRequest.
    virtual void initializeFromRequest(const WorkspaceWindowEventRequest& request);
    // Called with every later request that shows the window: "switchToBrowserTab" selects the
    // tab of that text. True when the request was used.
    virtual bool handleRequest(const WorkspaceWindowEventRequest& request);

private:
    ManagedObjectSelectionModel* mSelectionModel;
    QTabWidget* mTabWidget;
    QPointer<ManagedObjectDataSet> mDataSet;
    QPointer<BulkEditModel> mBulkEditModel;
};
