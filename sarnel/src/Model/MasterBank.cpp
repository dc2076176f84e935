#include "MasterBank.h"

#include "AudioBin/ModelHelpers.h"

#include "DeferredLoadWork.h"
#include "Entity.h"
#include "Model.h"
#include "Model/MasterBankFolder.h"
#include "Model/Mixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerVCA.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeBank.h"
#include "Model/Runtime/RuntimeBuiltInAutomationScales.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotGroup.h"
#include "Workspace.h"

#include "zevo_common.h"

namespace {

// Unlinks a strip's twin unless it is gone (a twin that goes leaves the set itself).
void unlink(RuntimeBank* twin, RuntimeStrip* strip)
{
    if (strip && twin->strips().contains(strip))
        twin->strips().remove(strip);
}

// Links the twins of what joined, unlinks those of what left, and keeps the new set.
template <typename T> void relink(RuntimeBank* twin, QHash<T*, RuntimeStrip*>& linked, const QSet<T*>& current)
{
    QHash<T*, RuntimeStrip*> next;
    for (T* strip : current) {
        next.insert(strip, linked.contains(strip) ? linked.value(strip) : strip->runtimeStrip());
        if (twin && !linked.contains(strip))
            twin->strips().add(strip->runtimeStrip());
    }
    for (auto it = linked.cbegin(); it != linked.cend(); ++it) {
        if (twin && !current.contains(it.key()))
            unlink(twin, it.value());
    }
    linked = next;
}

// The buses of the project's mixer, the master first, without the events' input buses: the
// walk leaves those out as it meets them rather than gathering them (one per event) only to drop
// them, as each load of a group of events asks again.
QSet<MixerBus*> globalBuses(const Mixer* mixer)
{
    QSet<MixerBus*> result;
    MixerMaster* master = mixer->masterBus();
    if (!master)
        return result;
    result.insert(master);
    QList<const MixerGroup*> work { master };
    while (!work.isEmpty()) {
        for (MixerBus* input : work.takeLast()->inputs()) {
            if (qobject_cast<MixerInput*>(input) || result.contains(input))
                continue;
            result.insert(input);
            if (auto* group = qobject_cast<MixerGroup*>(input))
                work.append(group);
        }
    }
    return result;
}

} // namespace

RuntimeBank* MasterBank::createRuntimeBank()
{
    return new RuntimeMasterBank(id(), this);
}

int MasterBank::afterBankWritten(const QDir& outputFolder)
{
    auto* twin = qobject_cast<RuntimeMasterBank*>(runtimeBank());
    if (!twin)
        return ZEVO_ERR_INVALID_HANDLE;
    // The banks and the paths of their members are read where the twins live; the runtime is
    // written on the calling thread, which holds it.
    RuntimeMasterBank::Strings strings;
    onTwinThread([&] {
        QList<RuntimeBank*> covered { twin };
        if (auto* folder = qobject_cast<MasterBankFolder*>(rootItem())) {
            for (Bank* bank : folder->banks()) {
                // Plain banks only: the master bank is counted once.
                const bool plain = bank->entity() && bank->entity()->name() == QLatin1String("Bank");
                if (plain && bank->runtimeBank() && bank->runtimeBank()->isValid())
                    covered.append(bank->runtimeBank());
            }
        }
        strings = twin->stringsOf(covered);
    });
    return twin->writeStrings(outputFolder.filePath(name() + QStringLiteral(".strings.bank")), strings);
}

namespace {

Workspace* projectRoot(const ManagedObject* object)
{
    Model* own = object->model();
    Entity* root = own ? own->rootEntity() : nullptr;
    return root ? qobject_cast<Workspace*>(root->singletonInstance()) : nullptr;
}

} // namespace

Mixer* MasterBank::projectMixer() const
{
    Workspace* workspace = projectRoot(this);
    return workspace ? qobject_cast<Mixer*>(workspace->mixer()) : nullptr;
}

RuntimeBuiltInAutomationScales* MasterBank::projectScales() const
{
    Workspace* workspace = projectRoot(this);
    return workspace ? qobject_cast<RuntimeBuiltInAutomationScales*>(workspace->runtimeTwin()) : nullptr;
}

void MasterBank::linkScale(RuntimeAutomationScale* scale)
{
    if (RuntimeBank* twin = runtimeBank())
        twin->scaleLinks().add(scale);
}

void MasterBank::attachToMixer()
{
    addGlobalBuses();
    addVCAs();
    if (Mixer* mixer = projectMixer()) {
        connect(mixer, &Mixer::busAdded, this, &MasterBank::mixerBusChanged, Qt::UniqueConnection);
        connect(mixer, &Mixer::busRemoved, this, &MasterBank::mixerBusChanged, Qt::UniqueConnection);
        connect(mixer, &Mixer::VCAAdded, this, &MasterBank::addVCAs, Qt::UniqueConnection);
        connect(mixer, &Mixer::VCARemoved, this, &MasterBank::addVCAs, Qt::UniqueConnection);
    }
}

void MasterBank::addGlobalBuses()
{
    // Each event read or handed back adds or removes a bus of the project's mixer: the global
    // buses are gathered once when the load ends.
    if (DeferredLoadWork::defer(this, [](QObject* bank) { static_cast<MasterBank*>(bank)->addGlobalBuses(); }))
        return;
    // Event input buses belong to events, not to the project's global mix.
    const Mixer* mixer = projectMixer();
    relink(runtimeBank(), mGlobalBuses, mixer ? globalBuses(mixer) : QSet<MixerBus*>());
}

void MasterBank::mixerBusChanged(MixerBus* bus)
{
    // The walk of the global buses passes over event input buses and what is routed to them, so
    // one coming or going changes nothing; a delete or undo of every event brings one per event,
    // and a walk of the master's inputs (one per event) for each cost the square of their number.
    if (qobject_cast<MixerInput*>(bus))
        return;
    addGlobalBuses();
}

void MasterBank::addVCAs()
{
    QSet<MixerVCA*> current;
    if (Mixer* mixer = projectMixer()) {
        const QList<MixerVCA*> vcas = mixer->vcas();
        current = QSet<MixerVCA*>(vcas.begin(), vcas.end());
    }
    relink(runtimeBank(), mVCAs, current);
}

void MasterBank::loadEvents(int groupSize, const std::function<void()>& groupLoaded)
{
    Bank::loadEvents(groupSize, groupLoaded);
    auto* list = existingSingletonInstance<SnapshotList>(model());
    if (!list)
        return;
    QList<ManagedObject*> snapshots;
    for (Snapshot* snapshot : list->allSnapshots())
        snapshots.append(snapshot);
    ensureAllLoaded(snapshots);
    // A snapshot read from its file joins the twin as it enters the graph, unless it was read
    // before the twin existed: those join now.
    if (RuntimeBank* twin = runtimeBank()) {
        onTwinThread([twin, list] {
            for (Snapshot* snapshot : list->allSnapshots()) {
                if (RuntimeEvent* event = snapshot->runtimeEvent())
                    twin->eventLinks().add(event);
            }
        });
    }
}

void MasterBank::enteredGraph()
{
    Bank::enteredGraph();
    if (RuntimeBuiltInAutomationScales* scales = projectScales()) {
        for (RuntimeAutomationScale* scale : scales->automationScales())
            linkScale(scale);
        // Scales the built-in properties add later join too.
        connect(scales, &RuntimeBuiltInAutomationScales::automationScaleAdded, this, &MasterBank::linkScale,
            Qt::UniqueConnection);
    }
    attachToMixer();
}

void MasterBank::leftGraph()
{
    if (RuntimeBuiltInAutomationScales* scales = projectScales()) {
        disconnect(scales, nullptr, this, nullptr);
        if (RuntimeBank* twin = runtimeBank()) {
            for (RuntimeAutomationScale* scale : scales->automationScales())
                twin->scaleLinks().remove(scale);
        }
    }
    if (Mixer* mixer = projectMixer())
        disconnect(mixer, nullptr, this, nullptr);
    if (RuntimeBank* twin = runtimeBank()) {
        for (RuntimeStrip* strip : qAsConst(mGlobalBuses))
            unlink(twin, strip);
        for (RuntimeStrip* strip : qAsConst(mVCAs))
            unlink(twin, strip);
    }
    mGlobalBuses.clear();
    mVCAs.clear();
    Bank::leftGraph();
}

QSet<ManagedObject*> MasterBank::usedPlugins() const
{
    QSet<ManagedObject*> plugins = Bank::usedPlugins();
    // The buses last linked decide, not a fresh walk of the mixer.
    for (auto it = mGlobalBuses.cbegin(); it != mGlobalBuses.cend(); ++it)
        plugins.unite(pluginsInFileOf(it.key()));
    return plugins;
}
