#pragma once

#include "Model/AutomatableObject.h"

#include <QPointer>

class EffectChain;
class MixerBus;
class RuntimeEffect;
class Sidechain;

// The base of every effect of a chain: bypass, its place between the effects before and
// after it, and the channel formats that flow in and out of it.
class MixerEffect : public AutomatableObject
{
    Q_OBJECT
public:
    enum ChannelFormat
    {
        Unknown = -1,
        Mono = 0,
        Stereo = 1,
        Surround = 2,
        Quad = 3,
        FivePointZero = 4,
        FivePointOne = 5,
        SevenPointOne = 6
    };
    Q_ENUM(ChannelFormat)

    MixerEffect();
    ~MixerEffect() override;

    // Surround when either is, else the larger.
    static int widerFormat(int a, int b);

    bool bypass() const { return boolPropertyValue(QByteArrayLiteral("bypass")); }
    void setBypass(bool bypass) { setPropertyValue("bypass", bypass); }
    EffectChain* chain() const;
    int indexInChain() const;
    // The bus whose chain holds the effect, through nested chains; null outside a bus.
    virtual MixerBus* mixerBus() const;
    // The bus of the effect's chain.
    AutomatableObject* owner() const override;
    // What owns the effect's chain (the bus); none outside a chain.
    virtual AutomatableObject* chainOwnerObject() const;
    // The sidechains that feed this effect.
    QSet<Sidechain*> sidechains() const;
    // Effects that listen to a sidechain store whether one is connected; here nothing.
    virtual void setSidechainEnabled(bool enabled) { Q_UNUSED(enabled); }
    // Whether a sidechain may feed the effect.
    virtual bool supportsSidechain() const { return false; }
    // Whether the effect places its input in 3D space, and how far out it does.
    virtual bool is3DEffect() const { return false; }
    virtual float maximumDistanceFor3DPositioning() const { return 0.0f; }
    // Whether one edit may reach both effects at once: here any effect of the same entity.
    virtual bool isEquivalentTo(const QObject* other) const;
    int inputFormat() const { return mInputFormat; }
    int outputFormat() const { return mOutputFormat; }
    // What the effect makes of its input format.
    virtual int computeOutputFormat() const;
    // Stores a new format, hands it to the twin, announces it and updates the output;
    // the current format changes nothing.
    virtual void setInputFormat(int format);
    // The effect before this one; its output feeds this effect's input from now on.
    void setInput(MixerEffect* input);
    MixerEffect* input() const { return mInput; }

    RuntimeEffect* runtimeEffect() const { return mRuntimeEffect; }
    RuntimeObject* runtimeObject() const override;

    void initialized() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    // A new effect joins its chain's graph, and a removed one leaves it, without a change
    // event of the chain: the chain hears of it here.
    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void inputFormatChanged(int format);
    void outputFormatChanged(int format);
    void bypassChanged(bool bypass);
    void maximumDistanceFor3DPositioningChanged(float distance);
    // Only the effect that was moved within its chain reports the move.
    void indexChanged(int from, int to);

public slots:
    // Stores and announces the computed output format when it changed.
    virtual void updateOutputFormat();

protected:
    // Sets the input format without the checks of a subclass's own setter.
    void applyInputFormat(int format);
    // Replaces the plain twin with the concrete class's own and hands it the input format.
    void setRuntimeEffect(RuntimeEffect* effect);
    void setStoredOutputFormat(int format) { mOutputFormat = format; }

private slots:
    void emitIndexChanged(int from, int to);

private:
    friend class EffectChain;
    // The chain the effect was last placed in.
    QPointer<EffectChain> mPlacedChain;
    int mInputFormat = Unknown;
    int mOutputFormat = Unknown;
    MixerEffect* mInput = nullptr;
    QMetaObject::Connection mInputConnection;
    RuntimeEffect* mRuntimeEffect = nullptr;
};
