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
    // Stored only; the owner re-evaluates validity afterwards. Ends a wait for judgement.
    void setActive(bool active)
    {
        mActive = active;
        mAwaitingJudgement = false;
    }
    // While a load reads the panner its active state is judged once the load ends; a twin
    // without runtime objects makes none before that (most panners are judged inactive, and
    // their effect would be made and destroyed again). Stored only, like setActive.
    void awaitJudgement()
    {
        if (!hasValidRuntime())
            mAwaitingJudgement = true;
    }
    bool isAwaitingJudgement() const { return mAwaitingJudgement; }

    RuntimeLinkTo<RuntimeObject> mBus;

protected:
    bool computeValidity() override
    {
        return mActive && !mAwaitingJudgement && RuntimeAbstractBuiltInEffect::computeValidity();
    }

private:
    bool mActive = true;
    bool mAwaitingJudgement = false;
};
