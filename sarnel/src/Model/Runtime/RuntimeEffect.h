#pragma once

#include "RuntimeAutomatableObject.h"

#include <QList>
#include <QString>
#include <QVariant>

class RuntimeBus;
class RuntimeEffectChain;

namespace Zevo {
class EffectInstance;
}

// The runtime twin of an effect: it makes the effect in the runtime's editable model while
// valid, has its chain twin insert it at its place among the chain's valid effects, and
// mirrors bypass and input layout into it. Kinds that make a runtime effect override
// createRuntime (make the effect, then attachToChain) and destroyRuntime (detachFromChain,
// then destroy the effect). The base makes nothing: its effect handle is empty.
class RuntimeEffect : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeEffect(const QUuid& id, QObject* owner);
    // A twin deleted while still valid leaves its chain's list, so that no entry dangles.
    ~RuntimeEffect() override;

    // The twin's runtime effect; the empty handle for kinds without one.
    virtual const Zevo::EffectHandle& effectHandle() const;

    bool isBypassed() const { return mBypass; }
    void setBypass(bool bypass);
    int inputChannelFormat() const { return mInputFormat; }
    // Stores the format; with a runtime effect, pushes its speaker mode and announces that the
    // output format may have changed.
    void setInputChannelFormat(int format);
    // The format the runtime effect produces for the input format; the input format when the
    // effect passes its input through or does not resolve.
    int outputChannelFormat(int inputFormat);
    int outputChannelFormat() { return outputChannelFormat(mInputFormat); }
    // Valid, and the effect handle names an effect in the runtime's model.
    bool hasResolvedEffect();
    // The effect's instance in the tool's instance of its bus; none while the bus has none (a
    // bus of an event's own mixer has one only while its event plays in the tool).
    Zevo::EffectInstance* effectInstance();
    // The effect instance, for every kind of effect.
    Zevo::PropertyOwnerInstance* playbackInstance() override;

    RuntimeEffectChain* chain() const;
    // Places the effect at the index of the chain twin's effects (none or -1: out of any chain).
    void setChainPosition(RuntimeEffectChain* chain, int index);
    // Named values the effect models forward; kinds with runtime parameters override these.
    virtual void setPropertyValue(const QString& name, const QVariant& value);
    virtual QVariant propertyValue(const QString& name) const;

    RuntimeOrderedLinkTo<RuntimeEffectChain> mEffectChain;

signals:
    void outputFormatChanged();

protected:
    // The chain steps every kind runs last when it builds and first when it tears down.
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;
    void attachToChain();
    void detachFromChain();

private:
    bool mBypass = false;
    int mInputFormat = 0;
};

// The chain twin of an effect chain: the valid effects in chain order. A chain that belongs to
// no bus has no place in the runtime, so it is never valid and its effects never build.
class RuntimeEffectChain : public RuntimeObject
{
    Q_OBJECT
public:
    using RuntimeObject::RuntimeObject;

    // The chain's effects whose twins are valid, in chain order.
    const QList<RuntimeEffect*>& effects() const { return mEntries; }
    virtual void insertEffect(RuntimeEffect* effect, int position);
    virtual void removeEffect(RuntimeEffect* effect, int position);
    // The twin of the bus that holds the chain; none for a chain outside a bus.
    virtual RuntimeBus* bus() const { return nullptr; }
    // Drops a deleted effect from the entries without touching the runtime.
    void forgetEffect(RuntimeEffect* effect) { mEntries.removeAll(effect); }

protected:
    bool computeValidity() override { return false; }

    QList<RuntimeEffect*> mEntries;
};

// The fader of a bus: the bus's own volume does its work, so there is no runtime effect. Its
// place among the chain's effects splits the pre-fader from the post-fader effects.
class RuntimeBusFader : public RuntimeEffect
{
    Q_OBJECT
public:
    using RuntimeEffect::RuntimeEffect;
};

// An effect chain seen as an effect of an outer chain: it has no runtime effect and never
// enters a chain.
class RuntimeEffectChainEffect : public RuntimeEffect
{
public:
    using RuntimeEffect::RuntimeEffect;

protected:
    bool computeValidity() override { return false; }
};
