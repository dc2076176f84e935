#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class ControlSurfaceBinding;
class ControlSurfaceCustomBindings;
class ControlSurfaceDefaultBindings;
class ControlSurfaceDevice;

// Decides which bindings of one surface carry values: none while the device is unavailable,
// a binding overlay is open or a workspace window is blocked by a modal dialog, and no built-in binding on a control
// that a custom binding has taken. Registers itself with the device's edit state.
class ControlSurfaceBindingsController : public QObject
{
    Q_OBJECT
public:
    ControlSurfaceBindingsController(ControlSurfaceDevice* device, ControlSurfaceDefaultBindings* defaultBindings,
                                     ControlSurfaceCustomBindings* customBindings, QObject* parent = nullptr);
    ~ControlSurfaceBindingsController() override;

    // The built-in bindings in tree order, then those of the custom bindings.
    QList<ControlSurfaceBinding*> allBindings() const;

public slots:
    // Re-makes every installed binding, so connected delegates send fresh values.
    void rebindBindings();
    void updateBindingsStates();

private:
    QList<ControlSurfaceBinding*> customBindings() const;

    QPointer<ControlSurfaceDevice> mDevice;
    QPointer<ControlSurfaceDefaultBindings> mDefaultBindings;
    QPointer<ControlSurfaceCustomBindings> mCustomBindings;
};
