#pragma once

#include "RuntimeBuiltInEffect.h"

// The panner of a bus: the engine's panner DSP, last in the bus's chain. Inactive while it would
// change nothing, and then absent from the runtime (link "bus": the bus twin that owns it).
class RuntimeBusPanner : public RuntimeAbstractBuiltInEffect
{
    Q_OBJECT
public:
    RuntimeBusPanner(const QUuid& id, QObject* owner);

    static constexpr int PannerDspType = 27;
    int dspType() const override { return PannerDspType; }
    int propertyIndex(const QString& name) const override;

    bool isActive() const { return mActive; }
    // Stored only; the owner re-evaluates validity afterwards.
    void setActive(bool active) { mActive = active; }

    RuntimeLinkTo<RuntimeObject> mBus;

protected:
    // Bus panners stay out of the runtime for now: an active panner on a stereo or mono bus of the example
    // changes what the game hears against the engine playing the same file (+3.7 dB on a mono sound), and
    // that path is not verified yet. The active state is still worked out and kept.
    bool computeValidity() override { return false; }

private:
    bool mActive = true;
};
