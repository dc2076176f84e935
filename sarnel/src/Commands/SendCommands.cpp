#include "Commands/SendCommands.h"

#include "Entity.h"
#include "Framework/MakeUniqueName.h"
#include "Model/EffectChain.h"
#include "Model/EventMixer.h"
#include "Model/Mixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/NewObject.h"
#include "Model.h"
#include "ModelCheck.h"
#include "Model/Sidechain.h"
#include "UndoMacroScope.h"

#include <QAction>

#include <type_traits>

namespace {

ManagedObjectPtr createEffectNamed(EffectChain* chain, const char* entityName)
{
    return chain ? createNewObject(chain, QString::fromLatin1(entityName)) : ManagedObjectPtr();
}

// Each object keyed by the mixer that holds it; a later object of a mixer replaces an earlier one.
template <typename T> QHash<Mixer*, T*> byMixer(const QList<T*>& objects)
{
    QHash<Mixer*, T*> map;
    for (T* object : objects) {
        Mixer* mixer = nullptr;
        if constexpr (std::is_base_of_v<MixerBus, T>)
            mixer = object->mixer();
        else
            mixer = owningMixerOf(object);
        if (mixer)
            map.insert(mixer, object);
    }
    return map;
}

// The send among the rerouted send and its equivalents that sits in the chain.
MixerSend* sendInChain(const Command* command, MixerSend* send, EffectChain* chain)
{
    for (MixerSend* each : command->withBulkEditEquivalents<MixerSend>(send)) {
        if (each->chain() == chain)
            return each;
    }
    return nullptr;
}

// Connects the sidechain to the target; the target's first sidechain switches its input on.
void connectSidechain(Sidechain* sidechain, MixerEffect* target)
{
    sidechain->addTarget(target);
    // A sidechain not yet in its chain may not be listed on the target yet.
    QSet<Sidechain*> others = target->sidechains();
    others.remove(sidechain);
    if (others.isEmpty())
        target->setSidechainEnabled(true);
}

} // namespace

ManagedObjectPtr createMixerSend(EffectChain* chain, MixerReturn* mixerReturn)
{
    ManagedObjectPtr made = createEffectNamed(chain, "MixerSend");
    if (auto* send = qobject_cast<MixerSend*>(made.data())) {
        send->setMixerReturn(mixerReturn);
        send->setLevel(-80.0f);
    }
    return made;
}

ManagedObjectPtr createSidechain(EffectChain* chain)
{
    return createEffectNamed(chain, "Sidechain");
}

Mixer* owningMixerOf(const MixerEffect* effect)
{
    MixerBus* bus = effect ? effect->mixerBus() : nullptr;
    return bus ? bus->mixer() : nullptr;
}

AddSendCommand::AddSendCommand(
    EffectChain* chain, MixerReturn* target, const QSet<MixerReturn*>& returnsSentTo, int index, QObject* parent)
    : AddEffectCommand(target ? target->uiName() : QString(), chain, index, parent)
    , mTarget(target)
    , mReturnsSentTo(returnsSentTo)
{
}

QAction* AddSendCommand::createAction(QObject* parent)
{
    QAction* action = AddEffectCommand::createAction(parent);
    if (mReturnsSentTo.contains(mTarget)) {
        action->setCheckable(true);
        action->setChecked(true);
        action->setEnabled(false);
    }
    return action;
}

bool AddSendCommand::canExecute() const
{
    if (!chain())
        return false;
    // A return that leads back to the bus holding the chain would feed itself.
    const Entity* send = chain()->entity() ? chain()->entity()->model()->entities().value(QStringLiteral("MixerSend")) : nullptr;
    if (send && model_check::partLinkWouldCycle(chain(), send->relationshipDescription("mixerReturn"), mTarget))
        return false;
    // An event's return must have an equivalent in the other events for their sends.
    if (hasBulkEditEquivalents() && qobject_cast<EventMixerReturn*>(mTarget))
        return !bulkEditEquivalents<MixerReturn>(mTarget).isEmpty();
    return true;
}

QString AddSendCommand::undoText() const
{
    return QStringLiteral("Add Send");
}

QHash<EffectChain*, MixerReturn*> AddSendCommand::sendTargetsByChain() const
{
    QHash<EffectChain*, MixerReturn*> targets;
    targets.insert(chain(), mTarget);
    const QList<EffectChain*> equivalents = bulkEditEquivalents<EffectChain>(chain());
    if (qobject_cast<EventMixerReturn*>(mTarget)) {
        const QHash<Mixer*, MixerReturn*> returns = byMixer(bulkEditEquivalents<MixerReturn>(mTarget));
        for (EffectChain* each : equivalents)
            targets.insert(each, returns.value(owningMixerOf(each)));
    } else {
        for (EffectChain* each : equivalents)
            targets.insert(each, mTarget);
    }
    return targets;
}

bool AddSendCommand::appliesToEquivalents() const
{
    // When an equivalent chain already feeds its return, only the own chain changes.
    for (EffectChain* each : bulkEditEquivalents<EffectChain>(chain())) {
        MixerReturn* mapped = mTargets.value(each);
        for (MixerSend* send : sendsInChain(each)) {
            if (send->mixerReturn() == mapped)
                return false;
        }
    }
    return AddEffectCommand::appliesToEquivalents();
}

ManagedObjectPtr AddSendCommand::createEffectFor(EffectChain* target)
{
    MixerReturn* mapped = mTargets.value(target);
    // A chain whose event has no equivalent return gets no send: a send never lacks its return.
    if (!mapped)
        return ManagedObjectPtr();
    return createMixerSend(target, mapped);
}

void AddSendCommand::doExecute()
{
    mTargets = sendTargetsByChain();
    AddEffectCommand::doExecute();
}

RerouteSendCommand::RerouteSendCommand(
    MixerSend* send, MixerReturn* target, const QSet<MixerReturn*>& returnsSentTo, QObject* parent)
    : AddSendCommand(send ? send->chain() : nullptr, target, returnsSentTo, send ? send->indexInChain() : 0, parent)
    , mSend(send)
{
}

QString RerouteSendCommand::undoText() const
{
    return QStringLiteral("Reroute Send");
}

bool RerouteSendCommand::hasBulkEditEquivalents() const
{
    return !bulkEditEquivalents<MixerSend>(mSend).isEmpty();
}

ManagedObjectPtr RerouteSendCommand::createEffectFor(EffectChain* target)
{
    MixerSend* send = sendInChain(this, mSend, target);
    MixerReturn* mapped = mappedReturn(target);
    if (!send || !mapped)
        return ManagedObjectPtr();
    send->setMixerReturn(mapped);
    return ManagedObjectPtr(send);
}

AddSendToNewReturnCommand::AddSendToNewReturnCommand(EffectChain* chain, int index, QObject* parent)
    : AddEffectCommand(QString(), chain, index, parent)
{
}

QString AddSendToNewReturnCommand::text() const
{
    return QStringLiteral("New Return \"%1\"").arg(newReturnName());
}

QString AddSendToNewReturnCommand::undoText() const
{
    return QStringLiteral("Add Send To New Return");
}

QString AddSendToNewReturnCommand::newReturnName() const
{
    QStringList used;
    for (EffectChain* each : withBulkEditEquivalents<EffectChain>(chain())) {
        Mixer* mixer = owningMixerOf(each);
        MixerBus* master = mixer ? mixer->masterBus() : nullptr;
        if (!master)
            continue;
        for (MixerBus* input : static_cast<MixerGroup*>(master)->inputs()) {
            if (qobject_cast<MixerReturn*>(input))
                used.append(input->uiName());
        }
    }
    return makeUniqueName(
        QString(), used, QStringLiteral("%1%2"), MakeUniqueNameNumberFirst | MakeUniqueNameAlphabetic);
}

MixerReturn* AddSendToNewReturnCommand::createNamedReturn(EffectChain* target) const
{
    Mixer* mixer = owningMixerOf(target);
    if (!mixer)
        return nullptr;
    // An event's mixer makes a return track; the project's a return bus under its master.
    auto* eventMixer = qobject_cast<EventMixer*>(mixer);
    MixerReturn* made = eventMixer ? eventMixer->createReturnBus(QString()) : mixer->createReturnBus(QString());
    if (made)
        made->setName(mName);
    return made;
}

ManagedObjectPtr AddSendToNewReturnCommand::createEffectFor(EffectChain* target)
{
    MixerReturn* made = createNamedReturn(target);
    return made ? createMixerSend(target, made) : ManagedObjectPtr();
}

void AddSendToNewReturnCommand::doExecute()
{
    mName = newReturnName();
    AddEffectCommand::doExecute();
}

RerouteSendToNewReturnCommand::RerouteSendToNewReturnCommand(MixerSend* send, QObject* parent)
    : AddSendToNewReturnCommand(send ? send->chain() : nullptr, send ? send->indexInChain() : 0, parent)
    , mSend(send)
{
}

QString RerouteSendToNewReturnCommand::undoText() const
{
    return QStringLiteral("Reroute Send");
}

bool RerouteSendToNewReturnCommand::hasBulkEditEquivalents() const
{
    return !bulkEditEquivalents<MixerSend>(mSend).isEmpty();
}

ManagedObjectPtr RerouteSendToNewReturnCommand::createEffectFor(EffectChain* target)
{
    MixerSend* send = sendInChain(this, mSend, target);
    if (!send)
        return ManagedObjectPtr();
    MixerReturn* made = createNamedReturn(target);
    if (!made)
        return ManagedObjectPtr();
    send->setMixerReturn(made);
    return ManagedObjectPtr(send);
}

AddSidechainCommand::AddSidechainCommand(EffectChain* chain, MixerEffect* target, int index, QObject* parent)
    : AddEffectCommand(QStringLiteral("Sidechain"), chain, index, parent)
    , mTarget(target)
{
}

QString AddSidechainCommand::text() const
{
    if (!mTarget)
        return tr("New Sidechain");
    MixerBus* bus = mTarget->mixerBus();
    return QStringLiteral("%1 on '%2'").arg(mTarget->uiName(), bus ? bus->uiName() : QString());
}

bool AddSidechainCommand::canExecute() const
{
    if (!chain())
        return false;
    if (!mTarget)
        return true;
    if (!mTarget->supportsSidechain())
        return false;
    return !hasBulkEditEquivalents() || hasEquivalentEffects(this, mTarget);
}

QString AddSidechainCommand::undoText() const
{
    return QStringLiteral("Add Sidechain");
}

QHash<EffectChain*, MixerEffect*> AddSidechainCommand::sidechainTargetsByChain() const
{
    QHash<EffectChain*, MixerEffect*> targets;
    if (!mTarget)
        return targets;
    targets.insert(chain(), mTarget);
    const QHash<Mixer*, MixerEffect*> effects = byMixer(bulkEditEquivalents<MixerEffect>(mTarget));
    for (EffectChain* each : bulkEditEquivalents<EffectChain>(chain()))
        targets.insert(each, effects.value(owningMixerOf(each)));
    return targets;
}

ManagedObjectPtr AddSidechainCommand::createEffectFor(EffectChain* target)
{
    // With a target, a chain whose mixer holds no equivalent target gets no sidechain.
    MixerEffect* connected = mTargets.value(target);
    if (mTarget && !connected)
        return ManagedObjectPtr();
    ManagedObjectPtr made = createSidechain(target);
    if (auto* sidechain = qobject_cast<Sidechain*>(made.data()); sidechain && connected)
        connectSidechain(sidechain, connected);
    return made;
}

void AddSidechainCommand::doExecute()
{
    mTargets = sidechainTargetsByChain();
    AddEffectCommand::doExecute();
}

SetSidechainCommand::SetSidechainCommand(MixerEffect* target, Sidechain* sidechain, QObject* parent)
    : CheckableCommand(nullptr, parent)
    , mTarget(target)
    , mSidechain(sidechain)
{
}

QString SetSidechainCommand::text() const
{
    MixerBus* bus = mSidechain ? mSidechain->mixerBus() : nullptr;
    return bus ? bus->uiName() : QString();
}

bool SetSidechainCommand::canExecute() const
{
    if (!mSidechain || (mTarget && !mTarget->supportsSidechain()))
        return false;
    if (mTarget && hasEquivalentEffects(this, mTarget))
        return !bulkEditEquivalents<Sidechain>(mSidechain).isEmpty();
    return true;
}

bool SetSidechainCommand::isChecked() const
{
    return mTarget && mSidechain && mTarget->sidechains().contains(mSidechain);
}

void SetSidechainCommand::doExecute()
{
    if (!mTarget || !mSidechain)
        return;
    UndoMacroScope macro(QStringLiteral("Set Sidechains"));
    const QHash<Mixer*, Sidechain*> sidechains =
        byMixer(withBulkEditEquivalents<Sidechain>(mSidechain));
    const bool connecting = !isChecked();
    for (MixerEffect* effect : withBulkEditEquivalents<MixerEffect>(mTarget)) {
        Sidechain* sidechain = sidechains.value(owningMixerOf(effect));
        // An effect whose mixer holds no equivalent sidechain is left alone.
        if (!sidechain)
            continue;
        const bool connected = effect->sidechains().contains(sidechain);
        if (connecting && !connected) {
            connectSidechain(sidechain, effect);
        } else if (!connecting && connected) {
            sidechain->removeTarget(effect);
            if (effect->sidechains().isEmpty())
                effect->setSidechainEnabled(false);
        }
    }
    setSucceeded(true);
}
