#include "RuntimeSidechain.h"

#include "RuntimeGuid.h"
#include "RuntimeSidechainModulator.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeSidechain::RuntimeSidechain(const QUuid& id, QObject* owner)
    : RuntimeEffect(id, owner)
{
}

void RuntimeSidechain::addTarget(RuntimeObject* target)
{
    if (auto* effect = qobject_cast<RuntimeEffect*>(target))
        addTargetEffect(effect);
    else if (auto* modulator = qobject_cast<RuntimeSidechainModulator*>(target))
        addTargetModulator(modulator);
}

void RuntimeSidechain::removeTarget(RuntimeObject* target)
{
    if (auto* effect = qobject_cast<RuntimeEffect*>(target))
        removeTargetEffect(effect);
    else if (auto* modulator = qobject_cast<RuntimeSidechainModulator*>(target))
        removeTargetModulator(modulator);
}

void RuntimeSidechain::addTargetEffect(RuntimeEffect* effect)
{
    if (!effect || mTargets.contains(effect))
        return;
    mTargets.append(effect);
    connect(effect, &RuntimeObject::isValidChanged, this, &RuntimeSidechain::updatePlacementForSender);
    connect(effect, &QObject::destroyed, this, &RuntimeSidechain::forgetTarget);
    if (isValid() && effect->isValid())
        connectTarget(effect, true);
}

void RuntimeSidechain::removeTargetEffect(RuntimeEffect* effect)
{
    if (!effect || !mTargets.removeOne(effect))
        return;
    disconnect(effect, nullptr, this, nullptr);
    if (isValid() && effect->isValid())
        connectTarget(effect, false);
}

void RuntimeSidechain::addTargetModulator(RuntimeSidechainModulator* modulator)
{
    if (!modulator || mTargets.contains(modulator))
        return;
    mTargets.append(modulator);
    connect(modulator, &RuntimeObject::isValidChanged, this, &RuntimeSidechain::updatePlacementForSender);
    connect(modulator, &QObject::destroyed, this, &RuntimeSidechain::forgetTarget);
    if (isValid() && modulator->isValid())
        connectTarget(modulator, true);
}

void RuntimeSidechain::removeTargetModulator(RuntimeSidechainModulator* modulator)
{
    if (!modulator || !mTargets.removeOne(modulator))
        return;
    disconnect(modulator, nullptr, this, nullptr);
    if (isValid() && modulator->isValid())
        connectTarget(modulator, false);
}

void RuntimeSidechain::forgetTarget(QObject* target)
{
    // A deleted target was invalid before it went, so it holds no connection.
    mTargets.removeAll(static_cast<RuntimeObject*>(target));
}

void RuntimeSidechain::setSolo(bool solo)
{
    mSolo = solo;
    if (isValid())
        LOG_ZEVO_ERROR(mSideChainEffectHandle.setSolo(solo));
}

void RuntimeSidechain::connectTarget(RuntimeObject* target, bool connected)
{
    if (auto* effect = qobject_cast<RuntimeEffect*>(target)) {
        if (connected)
            LOG_ZEVO_ERROR(mSideChainEffectHandle.connectTo(effect->effectHandle()));
        else
            LOG_ZEVO_ERROR(mSideChainEffectHandle.disconnectFrom(effect->effectHandle()));
        return;
    }
    auto* modulator = qobject_cast<RuntimeSidechainModulator*>(target);
    if (!modulator)
        return;
    // The envelope modulator the modulator twin makes carries the twin's id.
    const Zevo::ModelHandle<Zevo::ModulatorModel> envelope(
        QUuid_toZevoGuid(modulator->id()), mSideChainEffectHandle.lookup());
    if (connected)
        LOG_ZEVO_ERROR(mSideChainEffectHandle.connectToModulator(envelope));
    else
        LOG_ZEVO_ERROR(mSideChainEffectHandle.disconnectFromModulator(envelope));
}

void RuntimeSidechain::updatePlacementForSender()
{
    if (!isValid())
        return;
    auto* target = qobject_cast<RuntimeObject*>(sender());
    if (target && mTargets.contains(target))
        connectTarget(target, target->isValid());
}

void RuntimeSidechain::createRuntime(Zevo::Manager* runtime)
{
    if (runtime)
        LOG_ZEVO_ERROR(runtime->createSideChainEffect(QUuid_toZevoGuid(id()), &mSideChainEffectHandle));
    const QList<RuntimeObject*> targets = mTargets;
    for (RuntimeObject* target : targets) {
        if (target->isValid())
            connectTarget(target, true);
    }
    // The solo set while the side-chain was absent from the runtime.
    LOG_ZEVO_ERROR(mSideChainEffectHandle.setSolo(mSolo));
    attachToChain();
}

void RuntimeSidechain::destroyRuntime()
{
    detachFromChain();
    if (!Zevo::guidIsValid(mSideChainEffectHandle.id()))
        return;
    const QList<RuntimeObject*> targets = mTargets;
    for (RuntimeObject* target : targets) {
        if (target->isValid())
            connectTarget(target, false);
    }
    LOG_ZEVO_ERROR(mSideChainEffectHandle.destroy());
    mSideChainEffectHandle = Zevo::SideChainEffectHandle();
}
