/*
 * Keeps a series of effects linked, in order and mirrored in the runtime while the "effects"
 * relationship is edited. Inserting, removing or moving only changes the relationship; the
 * destination events then place the runtime twins, relink the inputs and emit the signals. The
 * mPlacedChain mark of each effect tells whether this chain has taken it in, and it guards against
 * handling one change twice. Placing therefore has to come before linking, which skips effects
 * without the mark.
 */
#include "EffectChain.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Runtime/RuntimeEffect.h"
#include "RelationshipDescription.h"

#include <algorithm>

namespace {

bool isEffectsRelationship(const ManagedRelationshipChangeEvent* event)
{
    return event->relationship()->description()->name == "effects";
}

} // namespace

EffectChain::EffectChain() = default;

EffectChain::~EffectChain()
{
    // The chain owns its runtime twin; the pointer is still null if initialized() never ran.
    delete mRuntimeChain;
}

void EffectChain::initialized()
{
    MixerEffect::initialized();
    setRuntimeEffect(new RuntimeEffectChainEffect(id(), this));
    // Made here and not in the constructor, where the virtual call would not reach a derived
    // class's createRuntimeChain(). The check keeps a second call from leaking the first twin.
    if (!mRuntimeChain)
        mRuntimeChain = createRuntimeChain();
}

RuntimeEffectChain* EffectChain::createRuntimeChain()
{
    return new RuntimeEffectChain(id(), this);
}

void EffectChain::enteredGraph()
{
    // Effects that joined before the chain was in the graph sent no change events.
    placeRuntimeEffects();
    relink();
    MixerEffect::enteredGraph();
}

int EffectChain::indexOfEffect(const MixerEffect* effect) const
{
    // Gives -1 for an effect that is not in the chain.
    return effects().indexOf(const_cast<MixerEffect*>(effect));
}

void EffectChain::insertEffect(int index, MixerEffect* effect)
{
    insertRelationshipDestination("effects", index, effect);
}

void EffectChain::removeEffect(MixerEffect* effect)
{
    removeRelationshipDestination("effects", effect);
}

int EffectChain::computeOutputFormat() const
{
    // An empty chain has no last effect and hands its input format on.
    return mLast ? mLast->computeOutputFormat() : inputFormat();
}

void EffectChain::setInputFormat(int format)
{
    // The first effect gets the format before the chain's own input format is set.
    if (mFirst)
        mFirst->setInputFormat(format);
    MixerEffect::setInputFormat(format);
}

void EffectChain::relink(const MixerEffect* leaving)
{
    // The leaving effect may still be listed while its removal is reported, and so may the effects that left
    // before it (a chain leaving the graph loses its effects one by one, each listed until its links go): only
    // the effects placed on the chain are linked, so that none that left is made its end again.
    QList<MixerEffect*> list = effects();
    // With A, B, C and B leaving, the list becomes A, C: the input of C changes from B to A, and
    // both ends stay as they are.
    list.removeAll(const_cast<MixerEffect*>(leaving));
    list.erase(std::remove_if(list.begin(), list.end(), [this](const MixerEffect* effect) {
        return effect->mPlacedChain != this;
    }), list.end());
    MixerEffect* previous = nullptr;
    for (MixerEffect* effect : list) {
        if (effect->input() != previous)
            effect->setInput(previous);
        previous = effect;
    }
    MixerEffect* first = list.value(0);
    MixerEffect* last = list.isEmpty() ? nullptr : list.last();
    // The connections are renewed only when an end changes, so repeated calls do not stack them.
    if (first != mFirst) {
        disconnect(mFirstConnection);
        mFirst = first;
        if (mFirst) {
            mFirst->setInput(nullptr);
            mFirstConnection
                = connect(this, &MixerEffect::inputFormatChanged, mFirst, &MixerEffect::setInputFormat);
            mFirst->setInputFormat(inputFormat());
        }
    }
    if (last != mLast) {
        disconnect(mLastConnection);
        mLast = last;
        if (mLast)
            mLastConnection
                = connect(mLast, &MixerEffect::outputFormatChanged, this, &MixerEffect::updateOutputFormat);
        const int format = computeOutputFormat();
        setStoredOutputFormat(format);
        emit outputFormatChanged(format);
    }
}

void EffectChain::placeRuntimeEffects()
{
    // All effects are placed again because one insertion shifts those behind it: a new effect at
    // index 1 moves the old 1 and 2 to 2 and 3. An effect without a twin still gets its mark.
    const QList<MixerEffect*> list = effects();
    for (int i = 0; i < list.size(); ++i) {
        list.at(i)->mPlacedChain = this;
        if (RuntimeEffect* twin = list.at(i)->runtimeEffect())
            twin->setChainPosition(mRuntimeChain, i);
    }
}

void EffectChain::effectJoined(MixerEffect* effect)
{
    // Both the change event and the effect's joining of the graph may report one insertion.
    const bool known = effect->mPlacedChain == this;
    // Marks every listed effect, so the check for a known one has to be made before this call.
    placeRuntimeEffects();
    relink();
    if (known)
        return;
    emit effectInserted(indexOfEffect(effect), effect);
    emit effectAdded(effect);
}

void EffectChain::effectLeft(MixerEffect* effect)
{
    // Cleared first, so that relink() passes over this effect and a second report of the same
    // removal is ignored.
    effect->mPlacedChain = nullptr;
    if (RuntimeEffect* twin = effect->runtimeEffect())
        twin->setChainPosition(nullptr, -1);
    effect->setInput(nullptr);
    // A leaving end is dropped here, so that relink() finds a difference and connects the new end.
    if (effect == mFirst) {
        disconnect(mFirstConnection);
        mFirst = nullptr;
    }
    if (effect == mLast) {
        disconnect(mLastConnection);
        mLast = nullptr;
    }
    // If the only effect left, both ends are already null and relink() sees no change, so the
    // output format is announced below instead.
    relink(effect);
    if (!mLast) {
        // An empty chain passes its input through.
        MixerEffect::updateOutputFormat();
        emit outputFormatChanged(computeOutputFormat());
    }
    emit effectRemoved(effect);
}

void EffectChain::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (isEffectsRelationship(event)) {
        if (auto* effect = qobject_cast<MixerEffect*>(event->destination()))
            effectJoined(effect);
        emit routingChanged(event);
    }
    MixerEffect::destinationAdded(event);
}

void EffectChain::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (isEffectsRelationship(event)) {
        auto* effect = qobject_cast<MixerEffect*>(event->destination());
        // An effect that has already left no longer carries the mark and is not reported again.
        if (effect && effect->mPlacedChain == this)
            effectLeft(effect);
        emit routingChanged(event);
    }
    MixerEffect::destinationRemoved(event);
}

void EffectChain::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    if (isEffectsRelationship(event)) {
        if (auto* effect = qobject_cast<MixerEffect*>(event->destination())) {
            placeRuntimeEffects();
            relink();
            // The target index is looked up after the move, in the list's new order.
            emit effectMoved(event->destinationIndex(), indexOfEffect(effect));
        }
    }
    MixerEffect::destinationMoved(event);
}
