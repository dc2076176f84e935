/*
 * Carries channel formats from effect to effect and keeps each effect's runtime twin in step.
 * setInput links an effect to the one before it, so a new output format there arrives as the input
 * format here, goes to the twin and may change this output in turn; the cascade ends at the first
 * effect whose output stays the same. The twin is owned here and may be null, so each use checks
 * for it first.
 */
#include "MixerEffect.h"

#include "Entity.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/EffectChain.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/MixerBus.h"
#include "Model/Runtime/RuntimeEffect.h"
#include "Model/Sidechain.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "SchemaNameMatch.h"

namespace {

const PropertyDescriptorSet::DescriptorTable& effectDescriptors()
{
    // Built once, on the first call, and shared by the descriptor sets of all effects.
    static const PropertyDescriptorSet::SharedTable table({
        { "bypass", new BoolPropertyDescriptor(QStringLiteral("Bypass"), false) },
    });
    return table.table();
}

} // namespace

MixerEffect::MixerEffect() = default;

MixerEffect::~MixerEffect()
{
    delete mRuntimeEffect;
}

int MixerEffect::widerFormat(int a, int b)
{
    // Surround is 2 yet outranks the larger values: Surround with SevenPointOne (6) gives 2, while
    // Stereo with Quad gives 3. Unknown is -1 and loses to any known format.
    if (a == Surround || b == Surround)
        return Surround;
    return qMax(a, b);
}

EffectChain* MixerEffect::chain() const
{
    // value(0) yields null when there is no owner, which callers must check.
    return relationshipDestinations<EffectChain>(QByteArrayLiteral("owner")).value(0);
}

int MixerEffect::indexInChain() const
{
    const EffectChain* own = chain();
    return own ? own->indexOfEffect(this) : -1;
}

MixerBus* MixerEffect::mixerBus() const
{
    const EffectChain* own = chain();
    return own ? own->mixerBus() : nullptr;
}

AutomatableObject* MixerEffect::owner() const
{
    return mixerBus();
}

AutomatableObject* MixerEffect::chainOwnerObject() const
{
    return mixerBus();
}

QSet<Sidechain*> MixerEffect::sidechains() const
{
    return relationshipDestinationSet<Sidechain>(QByteArrayLiteral("sidechains"));
}

bool MixerEffect::isEquivalentTo(const QObject* other) const
{
    const auto* effect = qobject_cast<const ManagedObject*>(other);
    // A null or foreign object fails the cast and counts as not equivalent.
    return effect && effect->entity() == entity();
}

void MixerEffect::initialized()
{
    AutomatableObject::initialized();
    descriptorSet().addAll(effectDescriptors());
    // The twin comes from the concrete class, which hands it over right after this: a plain
    // twin made here was built and destroyed again for every effect read.
}

void MixerEffect::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->description()->name, "owner")) {
        if (auto* own = qobject_cast<EffectChain*>(event->destination()))
            connect(own, &EffectChain::effectMoved, this, &MixerEffect::emitIndexChanged, Qt::UniqueConnection);
    }
    AutomatableObject::destinationAdded(event);
}

void MixerEffect::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->description()->name, "owner")) {
        if (auto* own = qobject_cast<EffectChain*>(event->destination()))
            disconnect(own, &EffectChain::effectMoved, this, &MixerEffect::emitIndexChanged);
    }
    AutomatableObject::destinationRemoved(event);
}

void MixerEffect::emitIndexChanged(int from, int to)
{
    // Every connected effect of the chain hears the move, so each compares its own current index.
    // After a move from 0 to 2, only the effect now at 2 reports it; this relies on the chain
    // having reordered before it signals.
    if (to == indexInChain())
        emit indexChanged(from, to);
}

void MixerEffect::enteredGraph()
{
    if (EffectChain* own = chain())
        own->effectJoined(this);
    AutomatableObject::enteredGraph();
}

void MixerEffect::leftGraph()
{
    // Uses the remembered chain, not chain(), so this does not depend on the owner relationship
    // still being set; the pointer reads null if the chain is already destroyed.
    if (EffectChain* old = mPlacedChain.data())
        old->effectLeft(this);
    AutomatableObject::leftGraph();
}

void MixerEffect::setRuntimeEffect(RuntimeEffect* effect)
{
    // Without this check, passing the current twin again would delete it and keep a dangling
    // pointer.
    if (effect == mRuntimeEffect)
        return;
    delete mRuntimeEffect;
    mRuntimeEffect = effect;
    if (mRuntimeEffect) {
        mRuntimeEffect->setInputChannelFormat(mInputFormat);
        // The runtime effect may produce another layout than its input.
        connect(mRuntimeEffect, &RuntimeEffect::outputFormatChanged, this, &MixerEffect::updateOutputFormat);
    }
}

RuntimeObject* MixerEffect::runtimeObject() const
{
    return mRuntimeEffect;
}

int MixerEffect::computeOutputFormat() const
{
    // Without a twin, or while the input is Unknown, the format passes through unchanged.
    return mRuntimeEffect && mInputFormat != Unknown ? mRuntimeEffect->outputChannelFormat(mInputFormat) : mInputFormat;
}

void MixerEffect::setInputFormat(int format)
{
    applyInputFormat(format);
}

void MixerEffect::applyInputFormat(int format)
{
    if (format == mInputFormat)
        return;
    // The member and the twin must both hold the new format before updateOutputFormat, which
    // computes from them.
    mInputFormat = format;
    if (mRuntimeEffect)
        mRuntimeEffect->setInputChannelFormat(format);
    emit inputFormatChanged(format);
    updateOutputFormat();
}

void MixerEffect::updateOutputFormat()
{
    const int format = computeOutputFormat();
    if (format == mOutputFormat)
        return;
    mOutputFormat = format;
    emit outputFormatChanged(format);
}

void MixerEffect::setInput(MixerEffect* input)
{
    // Dropping the old link first keeps a former input from still setting the format. With a null
    // input the last input format stays.
    if (mInputConnection)
        disconnect(mInputConnection);
    mInput = input;
    if (input) {
        mInputConnection
            = connect(input, &MixerEffect::outputFormatChanged, this, &MixerEffect::setInputFormat);
        // Computed afresh, since the input's stored output format may not be up to date yet.
        setInputFormat(input->computeOutputFormat());
    }
}

void MixerEffect::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (sameName(event->property()->description()->name, "bypass")) {
        const bool on = event->value().toBool();
        if (mRuntimeEffect)
            mRuntimeEffect->setBypass(on);
        emit bypassChanged(on);
    }
    // Float parameters never change the channel layout; anything else may.
    if (!qobject_cast<FloatPropertyDescriptor*>(descriptor(event->property()->description()->name)))
        updateOutputFormat();
    AutomatableObject::propertyChanged(event);
}
