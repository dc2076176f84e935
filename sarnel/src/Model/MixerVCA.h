#pragma once

#include "Model/MixerStrip.h"

class RuntimeVCA;

// A strip that controls the volume of its slave strips; VCAs may control VCAs, never in a loop.
class MixerVCA : public MixerStrip
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerVCA() = default;

    QList<MixerStrip*> slaves() const { return relationshipDestinations<MixerStrip>("slaves"); }
    int indexOfSlave(const MixerStrip* slave) const { return slaves().indexOf(const_cast<MixerStrip*>(slave)); }
    // False when the candidate is this VCA or a VCA that already controls it.
    bool canAddSlave(const MixerStrip* candidate) const;
    // Adds the slave (undoable). Refused, with the reason, when canAddSlave says no.
    bool addSlave(MixerStrip* slave, QString* error = nullptr);
    bool insertSlave(int index, MixerStrip* slave, QString* error = nullptr);
    void removeSlave(MixerStrip* slave) { removeRelationshipDestination("slaves", slave); }
    void moveSlave(int from, int to);
    // Every strip the VCA controls, directly or through other VCAs.
    QSet<MixerStrip*> controlledStrips() const;
    bool controls(const MixerStrip* strip) const { return controlledStrips().contains(const_cast<MixerStrip*>(strip)); }
    Mixer* mixer() const override;
    // What the slaves' signal paths hold, and keep audible.
    QSet<MixerStrip*> signalPath() const override;
    void collectSoloAudible(QSet<MixerStrip*>& audible) const override;
    QString objectPath() const { return QStringLiteral("vca:/") + name(); }
    RuntimeVCA* runtimeVca() const;

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void slaveAdded(MixerStrip* slave);
    void slaveRemoved(MixerStrip* slave);
    void slaveMoved(int from, int to);

protected:
    RuntimeStrip* createRuntimeStrip() override;

private:
    void collectControlled(QSet<MixerStrip*>& result, QSet<const MixerVCA*>& seen) const;
};
