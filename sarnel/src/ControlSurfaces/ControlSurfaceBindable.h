#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class ControlSurface;
class ControlSurfaceBindableSource;
class ControlSurfaceCustomBinding;

// A bindable control while the binding overlay shows it: the custom bindings of every surface
// that drive it, and a signal for each surface message arriving on one of them.
class ControlSurfaceBindable : public QObject
{
    Q_OBJECT
public:
    ControlSurfaceBindable(ControlSurfaceBindableSource* source, QObject* parent = nullptr);
    ~ControlSurfaceBindable() override;

    ControlSurfaceBindableSource* source() const { return mSource; }
    // In the order they were found.
    QList<ControlSurfaceCustomBinding*> customBindings() const;
    bool hasCustomBindings() const { return !mCustomBindings.isEmpty(); }
    QList<ControlSurfaceCustomBinding*> customBindingsForProtocol(const QObject* protocol) const;
    // Removes every custom binding of the control, each as its own edit.
    void clearMapping();
    // "Surface: [key]", with " (relative)" and " (button)" where they apply.
    QStringList bindingDescriptions() const;
    static ControlSurface* surfaceForCustomBinding(const ControlSurfaceCustomBinding* customBinding);

signals:
    void bindingsChanged();
    void messageReceived();

public slots:
    void connectToControlSurface(ControlSurface* surface);
    void connectToCustomBinding(ControlSurfaceCustomBinding* customBinding);
    void disconnectFromCustomBinding(ControlSurfaceCustomBinding* customBinding);

private:
    int indexOf(const ControlSurfaceCustomBinding* customBinding) const;

    ControlSurfaceBindableSource* mSource;
    // Each holds one reference while the control is bound by it.
    QList<ManagedObjectPtr> mCustomBindings;
};

// The bindable selected in the binding overlays, shared by all of them; the learning
// generators bind what is selected here.
class ControlSurfaceBindableSelection : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    ControlSurfaceBindable* bindable() const { return mBindable; }
    // Always announces, also when unchanged.
    void setBindable(ControlSurfaceBindable* bindable);

signals:
    void bindableChanged();

private:
    QPointer<ControlSurfaceBindable> mBindable;
};
