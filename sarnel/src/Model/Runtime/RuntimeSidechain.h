#pragma once

#include "RuntimeEffect.h"

class RuntimeSidechainModulator;

// A side-chain: taps the signal at its place in the chain and feeds it to the effects and
// side-chain modulators it targets. The targets are not links: the side-chain is valid with its
// chain, and keeps one runtime connection to each valid target, following their validity.
class RuntimeSidechain : public RuntimeEffect
{
    Q_OBJECT
public:
    RuntimeSidechain(const QUuid& id, QObject* owner);

    const Zevo::EffectHandle& effectHandle() const override { return mSideChainEffectHandle; }

    // An effect twin or a side-chain modulator twin joins or leaves the targets; other twins
    // are ignored.
    void addTarget(RuntimeObject* target);
    void removeTarget(RuntimeObject* target);
    void addTargetEffect(RuntimeEffect* effect);
    void removeTargetEffect(RuntimeEffect* effect);
    void addTargetModulator(RuntimeSidechainModulator* modulator);
    void removeTargetModulator(RuntimeSidechainModulator* modulator);
    // The targets in the order they joined.
    const QList<RuntimeObject*>& targets() const { return mTargets; }

    bool isSoloed() const { return mSolo; }
    void setSolo(bool solo);

public slots:
    // A target's validity changed: connect to its new runtime object or from its old one.
    void updatePlacementForSender();

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    void connectTarget(RuntimeObject* target, bool connected);
    void forgetTarget(QObject* target);

    Zevo::SideChainEffectHandle mSideChainEffectHandle;
    QList<RuntimeObject*> mTargets;
    bool mSolo = false;
};
