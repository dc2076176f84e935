#pragma once

#include "RuntimeObject.h"

#include <QList>

class RuntimeEffectChain;

// The runtime twin of an effect: its input layout, bypass and place in a runtime chain.
// Stand-in until the runtime bridge exists: it keeps what it is told and makes no engine
// effect, so an effect's output layout is its input layout.
class RuntimeEffect : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeEffect(const QUuid& id, QObject* owner)
        : RuntimeObject(id, owner)
    {
    }

    int inputChannelFormat() const { return mInputFormat; }
    void setInputChannelFormat(int format) { mInputFormat = format; }
    int outputChannelFormat() const { return mInputFormat; }
    bool isBypassed() const { return mBypassed; }
    void setBypass(bool bypass) { mBypassed = bypass; }
    RuntimeEffectChain* chain() const { return mChain; }
    // Places the effect at the index of the chain (none: -1 and no chain), leaving its old place.
    void setChainPosition(RuntimeEffectChain* chain, int index);

private:
    int mInputFormat = -1;
    bool mBypassed = false;
    RuntimeEffectChain* mChain = nullptr;
};

// The runtime twin of an effect chain as a container: the effects in processing order.
class RuntimeEffectChain : public RuntimeObject
{
    Q_OBJECT
public:
    using RuntimeObject::RuntimeObject;
    const QList<RuntimeEffect*>& effects() const { return mEffects; }

private:
    friend class RuntimeEffect;
    QList<RuntimeEffect*> mEffects;
};

inline void RuntimeEffect::setChainPosition(RuntimeEffectChain* chain, int index)
{
    if (mChain)
        mChain->mEffects.removeAll(this);
    mChain = index >= 0 ? chain : nullptr;
    if (mChain)
        mChain->mEffects.insert(qBound(0, index, mChain->mEffects.size()), this);
}
