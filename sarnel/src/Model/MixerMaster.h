#pragma once

#include "Model/MixerGroup.h"

// The project mixer's master bus: every other bus routes into it, directly or through groups.
class MixerMaster : public MixerGroup
{
    Q_OBJECT
    Q_PROPERTY(bool isMonitoringOn READ isMonitoringOn WRITE setMonitoringOn NOTIFY monitoringOnChanged)
    Q_PROPERTY(bool isMonitoringInactive READ isMonitoringInactive NOTIFY monitoringInactiveChanged)
    Q_PROPERTY(bool isRudeSoloed READ isRudeSoloed NOTIFY rudeSoloChanged)
public:
    Q_INVOKABLE MixerMaster() = default;

    MixerBus* masterBus() const override { return const_cast<MixerMaster*>(this); }
    Mixer* mixer() const override;
    // Every bus routed into the master, at any depth; the master itself left out.
    QSet<MixerBus*> routedStrips() const { return allInputs(); }

    // The mixer's monitoring state; emitted by the monitoring controller.
    bool isMonitoringOn() const;
    void setMonitoringOn(bool on);
    // Nothing is muted or soloed.
    bool isMonitoringInactive() const;
    // Monitoring is on and something is soloed.
    bool isRudeSoloed() const;

signals:
    void monitoringInactiveChanged(bool inactive);
    void monitoringOnChanged(bool on);
    void rudeSoloChanged(bool rudeSoloed);

protected:
    RuntimeStrip* createRuntimeStrip() override;
};
