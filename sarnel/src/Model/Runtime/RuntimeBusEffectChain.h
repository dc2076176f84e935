#pragma once

#include "RuntimeEffect.h"

// The chain twin of a bus: places the bus's valid effects in the runtime bus's pre-fader or
// post-fader list, split at the fader's twin. Valid while its bus twin is valid (link "bus").
class RuntimeBusEffectChain : public RuntimeEffectChain
{
    Q_OBJECT
public:
    explicit RuntimeBusEffectChain(QObject* parent);

    RuntimeBus* bus() const override;
    void insertEffect(RuntimeEffect* effect, int position) override;
    void removeEffect(RuntimeEffect* effect, int position) override;
    // The index of the first fader twin among the entries, or -1.
    int faderPosition() const;

    RuntimeLinkTo<RuntimeBus> mBus;

protected:
    bool computeValidity() override { return RuntimeObject::computeValidity(); }

private:
    static bool hasRuntimeEffect(const RuntimeEffect* effect);
    // How many entries in [from, to) have an effect in the runtime.
    int runtimeIndex(int from, int to) const;
    void addToRuntime(RuntimeEffect* effect);
    void removeFromRuntime(RuntimeEffect* effect);
    void addAllToRuntime();
    void removeAllFromRuntime();
};
