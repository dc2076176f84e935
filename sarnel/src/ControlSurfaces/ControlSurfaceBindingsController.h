#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class ControlSurfaceBinding;
class ControlSurfaceDefaultBindings;
class ControlSurfaceEditState;

// Decides which bindings of one surface carry values: none while a workspace window is
// blocked by a modal dialog. Registers itself with the surface's edit state.
class ControlSurfaceBindingsController : public QObject
{
    Q_OBJECT
public:
    ControlSurfaceBindingsController(ControlSurfaceEditState* editState, ControlSurfaceDefaultBindings* defaultBindings,
                                     QObject* parent = nullptr);
    ~ControlSurfaceBindingsController() override;

    QList<ControlSurfaceBinding*> allBindings() const;

public slots:
    // Re-makes every installed binding, so connected delegates send fresh values.
    void rebindBindings();
    void updateBindingsStates();

private:
    QPointer<ControlSurfaceEditState> mEditState;
    QPointer<ControlSurfaceDefaultBindings> mDefaultBindings;
};
