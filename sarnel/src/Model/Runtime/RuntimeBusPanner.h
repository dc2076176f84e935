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
    bool computeValidity() override
    {
        return sRuntimePanning && mActive && RuntimeAbstractBuiltInEffect::computeValidity();
    }
public:
    /// Bus panners stay out of the runtime unless this is on: an active panner on the example's buses changes
    /// what the game hears against the engine playing the same file (+3.7 dB on a mono sound, a changed stereo
    /// image), and that path is not verified yet. The active state is still worked out and kept.
    static void setRuntimePanningEnabled(bool enabled) { sRuntimePanning = enabled; }
    static bool isRuntimePanningEnabled() { return sRuntimePanning; }

private:
    bool mActive = true;
    static inline bool sRuntimePanning = false;
};
