#pragma once

#include <QObject>
#include <QPointer>

class EditorContext;
class ManagedObjectSelectionModel;

// Steers a view's selection from a control surface's navigation controls.
//
// Stand-in until control surfaces exist: it only keeps the announced context.
class ControlSurfaceViewDelegate : public QObject
{
    Q_OBJECT
public:
    ControlSurfaceViewDelegate(ManagedObjectSelectionModel* selectionModel, QObject* parent);

    EditorContext* editorContext() const { return mContext; }

public slots:
    void setEditorContext(EditorContext* context);

private:
    QPointer<EditorContext> mContext;
};
