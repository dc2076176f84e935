#pragma once

#include <QList>
#include <QObject>

class ControlSurfaceBindableRenderer;
class ControlSurfaceBindableSource;
class ControlSurfaceNonBindableRenderer;

// The items a control surface can be bound to, and those drawn under the binding overlay
// without being bindable. Sources announce themselves when made and leave when destroyed.
class ControlSurfaceBindableRegistry : public QObject
{
    Q_OBJECT
public:
    static ControlSurfaceBindableRegistry* instance();

    void addSource(ControlSurfaceBindableSource* source);
    void removeSource(ControlSurfaceBindableSource* source);
    bool containsSource(const ControlSurfaceBindableSource* source) const;
    QList<ControlSurfaceBindableSource*> sources() const { return mSources; }

    void addNonBindableRenderer(ControlSurfaceNonBindableRenderer* renderer);
    void removeNonBindableRenderer(ControlSurfaceNonBindableRenderer* renderer);
    QList<ControlSurfaceNonBindableRenderer*> nonBindableRenderers() const { return mNonBindable; }

signals:
    void bindableSourceRemoved(ControlSurfaceBindableSource* source);

private:
    QList<ControlSurfaceBindableSource*> mSources;
    QList<ControlSurfaceNonBindableRenderer*> mNonBindable;
};

// The part of a control that a control-surface binding can drive.
class ControlSurfaceBindableSource
{
public:
    ControlSurfaceBindableSource();
    virtual ~ControlSurfaceBindableSource();

    // The item the overlay highlights; null when there is none.
    virtual ControlSurfaceBindableRenderer* renderer() const = 0;
    // A new delegate that drives what the control edits (owned by the caller); null when unbound.
    virtual QObject* createBindingDelegate() = 0;
    // Whether the binding object drives what the control edits.
    virtual bool isBoundTo(QObject* binding) const = 0;
};

Q_DECLARE_INTERFACE(ControlSurfaceBindableSource, "ControlSurfaceBindableSource")

// The part of an item drawn under the binding overlay that cannot be bound itself.
class ControlSurfaceNonBindableRenderer
{
public:
    ControlSurfaceNonBindableRenderer();
    virtual ~ControlSurfaceNonBindableRenderer();
};
