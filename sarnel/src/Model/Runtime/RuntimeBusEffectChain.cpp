#include "RuntimeBusEffectChain.h"

#include "RuntimeStrip.h"
#include "ZevoErrors.h"

namespace {

bool isFader(const RuntimeEffect* effect)
{
    return qobject_cast<const RuntimeBusFader*>(effect) != nullptr;
}

} // namespace

RuntimeBusEffectChain::RuntimeBusEffectChain(QObject* parent)
    : RuntimeEffectChain(parent)
{
    registerLink("bus", mBus);
}

RuntimeBus* RuntimeBusEffectChain::bus() const
{
    return mBus.get();
}

int RuntimeBusEffectChain::faderPosition() const
{
    for (int i = 0; i < mEntries.size(); ++i) {
        if (isFader(mEntries.at(i)))
            return i;
    }
    return -1;
}

bool RuntimeBusEffectChain::hasRuntimeEffect(const RuntimeEffect* effect)
{
    return !isFader(effect) && Zevo::guidIsValid(Zevo::mixinIdOf(effect->effectHandle()));
}

int RuntimeBusEffectChain::runtimeIndex(int from, int to) const
{
    // Valid twins whose effect the engine could not make hold no place in the runtime lists.
    int index = 0;
    for (int i = from; i < to; ++i) {
        if (hasRuntimeEffect(mEntries.at(i)))
            ++index;
    }
    return index;
}

void RuntimeBusEffectChain::addToRuntime(RuntimeEffect* effect)
{
    RuntimeBus* own = mBus.get();
    if (!hasRuntimeEffect(effect) || !own)
        return;
    const int faderPosition = this->faderPosition();
    const int effectPosition = mEntries.indexOf(effect);
    if (faderPosition == -1 || effectPosition < faderPosition)
        LOG_ZEVO_ERROR(own->busHandle()->preFaderEffects().add(runtimeIndex(0, effectPosition), effect->effectHandle()));
    else
        LOG_ZEVO_ERROR(own->busHandle()->postFaderEffects().add(
            runtimeIndex(faderPosition + 1, effectPosition), effect->effectHandle()));
}

void RuntimeBusEffectChain::removeFromRuntime(RuntimeEffect* effect)
{
    RuntimeBus* own = mBus.get();
    if (!hasRuntimeEffect(effect) || !own)
        return;
    const int faderPosition = this->faderPosition();
    if (faderPosition == -1 || mEntries.indexOf(effect) < faderPosition)
        LOG_ZEVO_ERROR(own->busHandle()->preFaderEffects().remove(effect->effectHandle()));
    else
        LOG_ZEVO_ERROR(own->busHandle()->postFaderEffects().remove(effect->effectHandle()));
}

void RuntimeBusEffectChain::addAllToRuntime()
{
    const QList<RuntimeEffect*> entries = mEntries;
    for (RuntimeEffect* effect : entries)
        addToRuntime(effect);
}

void RuntimeBusEffectChain::removeAllFromRuntime()
{
    const QList<RuntimeEffect*> entries = mEntries;
    for (RuntimeEffect* effect : entries)
        removeFromRuntime(effect);
}

void RuntimeBusEffectChain::insertEffect(RuntimeEffect* effect, int position)
{
    const int at = qBound(0, position, int(mEntries.size()));
    if (isFader(effect) && at != mEntries.size()) {
        // Moving the split changes the list of every effect after it.
        removeAllFromRuntime();
        mEntries.insert(at, effect);
        addAllToRuntime();
        return;
    }
    mEntries.insert(at, effect);
    addToRuntime(effect);
}

void RuntimeBusEffectChain::removeEffect(RuntimeEffect* effect, int position)
{
    const bool inRange = position >= 0 && position < mEntries.size();
    if (isFader(effect) && mEntries.size() != faderPosition() + 1) {
        removeAllFromRuntime();
        if (inRange)
            mEntries.removeAt(position);
        addAllToRuntime();
        return;
    }
    removeFromRuntime(effect);
    if (inRange)
        mEntries.removeAt(position);
}
