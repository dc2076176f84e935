#include "MixerEffect.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/EffectChain.h"
#include "Model/Runtime/RuntimeEffect.h"
#include "PropertyDescription.h"

MixerEffect::MixerEffect() = default;

MixerEffect::~MixerEffect() = default;

int MixerEffect::combineFormats(int a, int b)
{
    if (a == Surround || b == Surround)
        return Surround;
    return qMax(a, b);
}

EffectChain* MixerEffect::chain() const
{
    return relationshipDestinations<EffectChain>("owner").value(0);
}

int MixerEffect::indexInChain() const
{
    const EffectChain* own = chain();
    return own ? own->indexOfEffect(this) : -1;
}

void MixerEffect::initialized()
{
    AutomatableObject::initialized();
    if (!mRuntimeEffect)
        mRuntimeEffect = new RuntimeEffect(id(), this);
}

void MixerEffect::enteredGraph()
{
    if (EffectChain* own = chain())
        own->effectJoined(this);
    AutomatableObject::enteredGraph();
}

void MixerEffect::leftGraph()
{
    if (EffectChain* old = mPlacedChain.data())
        old->effectLeft(this);
    AutomatableObject::leftGraph();
}

RuntimeObject* MixerEffect::runtimeObject() const
{
    return mRuntimeEffect;
}

int MixerEffect::computeOutputFormat() const
{
    return mRuntimeEffect && mInputFormat != Unknown ? mRuntimeEffect->outputChannelFormat() : mInputFormat;
}

void MixerEffect::setInputFormat(int format)
{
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
    if (mInputConnection)
        disconnect(mInputConnection);
    mInput = input;
    if (input) {
        mInputConnection
            = connect(input, &MixerEffect::outputFormatChanged, this, &MixerEffect::setInputFormat);
        setInputFormat(input->computeOutputFormat());
    }
}

void MixerEffect::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "bypass") {
        const bool on = event->value().toBool();
        if (mRuntimeEffect)
            mRuntimeEffect->setBypass(on);
        emit bypassChanged(on);
    }
    AutomatableObject::propertyChanged(event);
}
