#include "RuntimeEffect.h"

#include "RuntimeGuid.h"
#include "RuntimeStrip.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo_playback_bus.h"
#include "zevo_playback_effect.h"
#include "zevo_playback_effect_factory.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"

namespace {

const Zevo::MixinValue<Zevo::EffectHandle>& nullEffectHandle()
{
    static const Zevo::MixinValue<Zevo::EffectHandle> handle(Zevo::NULL_GUID, nullptr);
    return handle;
}

} // namespace

RuntimeEffect::RuntimeEffect(const QUuid& id, QObject* owner)
    : RuntimeAutomatableObject(id, owner)
{
    registerLink("effectChain", mEffectChain);
}

RuntimeEffect::~RuntimeEffect()
{
    if (RuntimeEffectChain* own = chain())
        own->forgetEffect(this);
}

const Zevo::EffectHandle& RuntimeEffect::effectHandle() const
{
    return nullEffectHandle();
}

RuntimeEffectChain* RuntimeEffect::chain() const
{
    return mEffectChain.get();
}

void RuntimeEffect::setChainPosition(RuntimeEffectChain* chain, int index)
{
    if (!chain || index < 0)
        mEffectChain.clear();
    else
        mEffectChain.setTarget(chain, index);
}

void RuntimeEffect::setPropertyValue(const QString&, const QVariant&)
{
}

QVariant RuntimeEffect::propertyValue(const QString&) const
{
    return QVariant();
}

bool RuntimeEffect::hasResolvedEffect()
{
    // A zero id (fader, chain) resolves to nothing without asking the repository.
    if (!isValid())
        return false;
    const Zevo::EffectHandle& handle = effectHandle();
    const ZEVO_GUID id = Zevo::mixinIdOf(handle);
    return Zevo::guidIsValid(id) && handle.isMixinValid();
}

void RuntimeEffect::setBypass(bool bypass)
{
    mBypass = bypass;
    if (hasResolvedEffect())
        LOG_ZEVO_ERROR(const_cast<Zevo::EffectHandle&>(effectHandle()).setBypass(bypass));
}

void RuntimeEffect::setInputChannelFormat(int format)
{
    mInputFormat = format;
    if (!hasResolvedEffect())
        return;
    LOG_ZEVO_ERROR(const_cast<Zevo::EffectHandle&>(effectHandle())
                       .setInputChannelLayout(soundSystem()->speakerModeForChannelFormat(format)));
    emit outputFormatChanged();
}

int RuntimeEffect::outputChannelFormat(int inputFormat)
{
    if (!hasResolvedEffect())
        return inputFormat;
    int outputChannelLayout = 0;
    LOG_ZEVO_ERROR(runtimeManager()->getOutputChannelLayoutForInputChannelLayout(Zevo::mixinIdOf(effectHandle()),
        soundSystem()->speakerModeForChannelFormat(inputFormat), &outputChannelLayout));
    return outputChannelLayout != 0 ? SoundSystem::channelFormatForSpeakerMode(outputChannelLayout) : inputFormat;
}

Zevo::EffectInstance* RuntimeEffect::effectInstance()
{
    if (!hasResolvedEffect())
        return nullptr;
    RuntimeEffectChain* own = chain();
    RuntimeBus* bus = own ? own->bus() : nullptr;
    // Never makes a bus instance for an event's own mixer: the bus twin only finds those.
    Zevo::BusInstance* busInstance = bus ? bus->busInstance() : nullptr;
    Zevo::Manager* runtime = runtimeManager();
    if (!busInstance || !runtime)
        return nullptr;
    return runtime->playbackSystem()->effectFactory()->find(Zevo::mixinIdOf(effectHandle()), busInstance->index());
}

Zevo::PropertyOwnerInstance* RuntimeEffect::playbackInstance()
{
    return effectInstance();
}

void RuntimeEffect::createRuntime(Zevo::Manager*)
{
    attachToChain();
}

void RuntimeEffect::destroyRuntime()
{
    detachFromChain();
}

void RuntimeEffect::attachToChain()
{
    if (RuntimeEffectChain* own = chain())
        own->insertEffect(this, mEffectChain.positionAmongValid());
    if (hasResolvedEffect())
        LOG_ZEVO_ERROR(const_cast<Zevo::EffectHandle&>(effectHandle()).setBypass(mBypass));
    setInputChannelFormat(mInputFormat);
}

void RuntimeEffect::detachFromChain()
{
    if (RuntimeEffectChain* own = chain())
        own->removeEffect(this, mEffectChain.positionAmongValid());
}

void RuntimeEffectChain::insertEffect(RuntimeEffect* effect, int position)
{
    mEntries.insert(qBound(0, position, int(mEntries.size())), effect);
}

void RuntimeEffectChain::removeEffect(RuntimeEffect* effect, int position)
{
    if (position >= 0 && position < mEntries.size() && mEntries.at(position) == effect)
        mEntries.removeAt(position);
    else
        mEntries.removeAll(effect);
}
