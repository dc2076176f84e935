#pragma once

#include "Model/MixerEffect.h"

class RuntimeEffectChain;

// An ordered list of effects processed in series; itself an effect, so chains nest. It links
// each effect to the one before it, hands its input format to the first effect and announces
// the last effect's output as its own, and keeps the runtime chain in the same order.
class EffectChain : public MixerEffect
{
    Q_OBJECT
public:
    EffectChain();
    ~EffectChain() override;

    QList<MixerEffect*> effects() const
    {
        return relationshipDestinations<MixerEffect>(QByteArrayLiteral("effects"));
    }
    int indexOfEffect(const MixerEffect* effect) const;
    void addEffect(MixerEffect* effect) { insertEffect(effects().size(), effect); }
    // Each of these is one undoable edit of "effects".
    virtual void insertEffect(int index, MixerEffect* effect);
    virtual void removeEffect(MixerEffect* effect);
    void moveEffect(int from, int to) { moveRelationshipDestination("effects", from, to); }
    // The chain twin that places the effects' twins in the runtime.
    RuntimeEffectChain* runtimeChain() const { return mRuntimeChain; }

    int computeOutputFormat() const override;
    void setInputFormat(int format) override;

    void initialized() override;
    void enteredGraph() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void effectAdded(MixerEffect* effect);
    void effectInserted(int index, MixerEffect* effect);
    void effectRemoved(MixerEffect* effect);
    void effectMoved(int from, int to);
    void routingChanged(ManagedRelationshipChangeEvent* event);


protected:
    // A chain outside a bus has no runtime place: its twin never becomes valid.
    virtual RuntimeEffectChain* createRuntimeChain();

private:
    friend class MixerEffect;
    void effectJoined(MixerEffect* effect);
    void effectLeft(MixerEffect* effect);
    // Links every effect to the one before it and the chain to its ends.
    void relink(const MixerEffect* leaving = nullptr);
    // Puts every effect's twin at its index of the runtime chain.
    void placeRuntimeEffects();

    RuntimeEffectChain* mRuntimeChain = nullptr;
    // Guarded: an effect's removal reaches the chain only while both are in the graph, so an end may go untold.
    QPointer<MixerEffect> mFirst;
    QPointer<MixerEffect> mLast;
    QMetaObject::Connection mFirstConnection;
    QMetaObject::Connection mLastConnection;
};
