#pragma once

#include "Commands/EffectCommands.h"

#include <QHash>
#include <QSet>

class Mixer;
class MixerReturn;
class MixerSend;
class Sidechain;

// A new send in the chain's model, feeding the return at -80 dB.
ManagedObjectPtr createMixerSend(EffectChain* chain, MixerReturn* mixerReturn);
// A new sidechain in the chain's model.
ManagedObjectPtr createSidechain(EffectChain* chain);
// The mixer whose bus holds the effect (or chain); null outside a bus.
Mixer* owningMixerOf(const MixerEffect* effect);

// A send to an existing return. Under bulk editing each equivalent chain gets a send to the
// return of its own event that stands for the chosen one (a project return is shared).
class AddSendCommand : public AddEffectCommand
{
    Q_OBJECT
public:
    AddSendCommand(EffectChain* chain, MixerReturn* target, const QSet<MixerReturn*>& returnsSentTo, int index,
        QObject* parent = nullptr);

    MixerReturn* targetReturn() const { return mTarget; }
    // Ticked and greyed when the chain already feeds the return.
    QAction* createAction(QObject* parent) override;
    bool canExecute() const override;
    QString undoText() const override;
    ManagedObjectPtr createEffectFor(EffectChain* chain) override;
    bool appliesToEquivalents() const override;
    // The chain and each equivalent chain, with the return its send is to feed (null where
    // the chain's event has no equivalent return).
    QHash<EffectChain*, MixerReturn*> sendTargetsByChain() const;

protected:
    void doExecute() override;
    MixerReturn* mappedReturn(EffectChain* chain) const { return mTargets.value(chain); }

private:
    MixerReturn* mTarget;
    QHash<EffectChain*, MixerReturn*> mTargets;
    QSet<MixerReturn*> mReturnsSentTo;
};

// Points a send (and its equivalents) at another return; it keeps its place in its chain.
class RerouteSendCommand : public AddSendCommand
{
    Q_OBJECT
public:
    RerouteSendCommand(MixerSend* send, MixerReturn* target, const QSet<MixerReturn*>& returnsSentTo,
        QObject* parent = nullptr);
    QString undoText() const override;
    ManagedObjectPtr createEffectFor(EffectChain* chain) override;
    bool hasBulkEditEquivalents() const override;

private:
    MixerSend* mSend;
};

// A send to a new return named with the first free letter, made in each chain's own mixer.
class AddSendToNewReturnCommand : public AddEffectCommand
{
    Q_OBJECT
public:
    AddSendToNewReturnCommand(EffectChain* chain, int index, QObject* parent = nullptr);
    QString text() const override;
    QString undoText() const override;
    ManagedObjectPtr createEffectFor(EffectChain* chain) override;
    // "A", "B", ...: the first letter no return feeding the master bus of any of the chains'
    // mixers is named.
    QString newReturnName() const;

protected:
    void doExecute() override;
    // A new return named as computed, in the mixer of the chain's bus.
    MixerReturn* createNamedReturn(EffectChain* chain) const;

private:
    QString mName;
};

// Points a send (and its equivalents) at a new return of its own mixer.
class RerouteSendToNewReturnCommand : public AddSendToNewReturnCommand
{
    Q_OBJECT
public:
    explicit RerouteSendToNewReturnCommand(MixerSend* send, QObject* parent = nullptr);
    QString undoText() const override;
    ManagedObjectPtr createEffectFor(EffectChain* chain) override;
    bool hasBulkEditEquivalents() const override;

private:
    MixerSend* mSend;
};

// A new sidechain, connected to a target effect (and each chain to the equivalent target of
// its own mixer) or left unconnected.
class AddSidechainCommand : public AddEffectCommand
{
    Q_OBJECT
public:
    AddSidechainCommand(EffectChain* chain, MixerEffect* target, int index, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    QString undoText() const override;
    ManagedObjectPtr createEffectFor(EffectChain* chain) override;
    QHash<EffectChain*, MixerEffect*> sidechainTargetsByChain() const;

protected:
    void doExecute() override;

private:
    MixerEffect* mTarget;
    QHash<EffectChain*, MixerEffect*> mTargets;
};

// Connects or disconnects a sidechain and a target effect, in every edited event; ticked
// while they are connected.
class SetSidechainCommand : public CheckableCommand
{
    Q_OBJECT
public:
    SetSidechainCommand(MixerEffect* target, Sidechain* sidechain, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    bool isChecked() const override;
    bool isCheckEnabled() const override { return true; }

protected:
    void doExecute() override;

private:
    MixerEffect* mTarget;
    Sidechain* mSidechain;
};
