#pragma once

#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "ManagedObjectPtr.h"

#include <QPointer>

class MixerBus;
class ObjectLink;

// Lights a strip's meter when its object is a bus.
class MeteringEnabledBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    explicit MeteringEnabledBindingDelegate(ObjectLink* link, QObject* parent = nullptr);

public slots:
    void bind() override;
    void unbind() override;
    void setValueFromControl(const QVariant&) override { }

private:
    QPointer<ObjectLink> mLink;
};

// The bus's level, smoothed over about 90 ms, on the fader's own scale. Holds one user of the
// bus's meter data from a bind to the next bind.
class MeteringLevelBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    explicit MeteringLevelBindingDelegate(ObjectLink* link, QObject* parent = nullptr);
    ~MeteringLevelBindingDelegate() override;

    MixerBus* bus() const;

public slots:
    void bind() override;
    void unbind() override;
    void setValueFromControl(const QVariant&) override { }
    void emitMeteringLevel();

private:
    void releaseMeterData();

    QPointer<ObjectLink> mLink;
    ManagedObjectPtr mBus;
    float mSmoothed = 0.0f;
};
