#pragma once

#include "RuntimeAutomatableObject.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>

class RuntimeEffectChain;

// The runtime twin of an effect: its input layout, bypass and place in a runtime chain.
// Stand-in until the runtime bridge exists: it keeps what it is told and makes no engine
// effect, so an effect's output layout is its input layout.
class RuntimeEffect : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeEffect(const QUuid& id, QObject* owner)
        : RuntimeAutomatableObject(id, owner)
    {
    }
    ~RuntimeEffect() override { setChainPosition(nullptr, -1); }

    int inputChannelFormat() const { return mInputFormat; }
    void setInputChannelFormat(int format) { mInputFormat = format; }
    int outputChannelFormat() const { return mInputFormat; }
    bool isBypassed() const { return mBypassed; }
    void setBypass(bool bypass) { mBypassed = bypass; }
    RuntimeEffectChain* chain() const { return mChain.data(); }
    // Places the effect at the index of the chain (none: -1 and no chain), leaving its old place.
    void setChainPosition(RuntimeEffectChain* chain, int index);
    // Named values the model forwards to the runtime effect; kept until it exists.
    virtual void setPropertyValue(const QString& name, const QVariant& value) { mValues.insert(name, value); }
    QVariant propertyValue(const QString& name) const { return mValues.value(name); }

private:
    QHash<QString, QVariant> mValues;
    int mInputFormat = -1;
    bool mBypassed = false;
    QPointer<RuntimeEffectChain> mChain;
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

// The fader of a bus: the bus's own volume does its work, so there is no engine effect.
class RuntimeBusFader : public RuntimeEffect
{
    Q_OBJECT
public:
    using RuntimeEffect::RuntimeEffect;
};

// The panner of a bus, placed after every effect of the bus's chain; inactive while it
// would change nothing.
class RuntimeBusPanner : public RuntimeEffect
{
    Q_OBJECT
public:
    RuntimeBusPanner(const QUuid& id, QObject* owner)
        : RuntimeEffect(id, owner)
    {
        registerLink("bus", mBus);
    }

    RuntimeLinkTo<RuntimeObject> mBus;

    bool isActive() const { return mActive; }
    void setActive(bool active) { mActive = active; }

private:
    bool mActive = true;
};

// A send: its level and the return bus it feeds (link "return"), and the monitoring solo.
class RuntimeSendEffect : public RuntimeEffect
{
    Q_OBJECT
public:
    RuntimeSendEffect(const QUuid& id, QObject* owner)
        : RuntimeEffect(id, owner)
    {
        registerLink("return", mReturn);
    }

    RuntimeLinkTo<RuntimeObject> mReturn;

    float sendLevel() const { return mLevel; }
    void setSendLevel(float level) { mLevel = level; }
    bool isSoloed() const { return mSolo; }
    void setSolo(bool solo) { mSolo = solo; }

private:
    float mLevel = -80.0f;
    bool mSolo = false;
};

// A sidechain: the twins of the effects and modulators it feeds, and the monitoring solo.
class RuntimeSidechain : public RuntimeEffect
{
    Q_OBJECT
public:
    using RuntimeEffect::RuntimeEffect;

    const QList<RuntimeObject*>& targets() const { return mTargets; }
    void connectTo(RuntimeObject* target)
    {
        if (target && !mTargets.contains(target))
            mTargets.append(target);
    }
    void disconnectFrom(RuntimeObject* target) { mTargets.removeAll(target); }
    bool isSoloed() const { return mSolo; }
    void setSolo(bool solo) { mSolo = solo; }

private:
    QList<RuntimeObject*> mTargets;
    bool mSolo = false;
};
