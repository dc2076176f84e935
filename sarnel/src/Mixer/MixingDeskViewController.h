#pragma once

#include <QPointer>
#include <QWidget>

class EditorContext;
class ManagedObjectSelectionModel;

// The strips page's editor: the mixing desk of an event's or the project's mixer.
//
// Stand-in until the mixing desk exists: a note says the desk is not available.
class MixingDeskViewController : public QWidget
{
    Q_OBJECT
public:
    MixingDeskViewController(EditorContext* context, ManagedObjectSelectionModel* selectionModel, QWidget* parent = nullptr);

    EditorContext* editorContext() const { return mContext; }

private:
    QPointer<EditorContext> mContext;
};
