#pragma once

#include "Model/MixerStrip.h"

// A strip that controls the volume of its slave strips; VCAs may control VCAs, never in a loop.
class MixerVCA : public MixerStrip
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerVCA() = default;

    QList<MixerStrip*> slaves() const { return relationshipDestinations<MixerStrip>("slaves"); }
    // Adds the slave (undoable). Refused, with the reason, when the slave is this VCA or
    // controls it.
    bool addSlave(MixerStrip* slave, QString* error = nullptr);
    void removeSlave(MixerStrip* slave) { removeRelationshipDestination("slaves", slave); }
    // True when this VCA controls `strip`, directly or through other VCAs.
    bool controls(const MixerStrip* strip) const;
    Mixer* mixer() const override;
};
