#pragma once

#include <QObject>
#include <QPointer>

class EditorContext;
class ManagedObjectSelectionModel;
class QWidget;

// What a view offers the control surfaces: its selection model and its editor's context.
// The delegate of the view whose window was activated last is the current one.
class ControlSurfaceViewDelegate : public QObject
{
    Q_OBJECT
public:
    ControlSurfaceViewDelegate(ManagedObjectSelectionModel* selectionModel, QWidget* view);
    ~ControlSurfaceViewDelegate() override;

    ManagedObjectSelectionModel* selectionModel() const { return mSelectionModel; }
    EditorContext* editorContext() const { return mContext; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void editorContextChanged(EditorContext* context);

public slots:
    // Emits also when unchanged.
    void setEditorContext(EditorContext* context);
    void setAsCurrent();

private:
    QPointer<ManagedObjectSelectionModel> mSelectionModel;
    QPointer<EditorContext> mContext;
};

// Holds the current view delegate for the whole process; a blank delegate stands in while no
// view is current.
class ControlSurfaceViewDelegateSwitcher : public QObject
{
    Q_OBJECT
public:
    static ControlSurfaceViewDelegateSwitcher* instance();

    ControlSurfaceViewDelegate* currentDelegate() const { return mCurrentDelegate; }
    ControlSurfaceViewDelegate* defaultDelegate() const { return mDefaultDelegate; }
    // Null stands for the default delegate; the current one again emits nothing.
    void makeCurrent(ControlSurfaceViewDelegate* delegate);

signals:
    void currentViewDelegateChanaged(ControlSurfaceViewDelegate* delegate);

private:
    ControlSurfaceViewDelegateSwitcher();
    ~ControlSurfaceViewDelegateSwitcher() override;

    QWidget* mDefaultParent;
    ControlSurfaceViewDelegate* mDefaultDelegate;
    ControlSurfaceViewDelegate* mCurrentDelegate;
};
