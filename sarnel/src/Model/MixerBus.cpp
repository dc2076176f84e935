/*
 * Routes a bus and keeps its runtime twin, channel formats and path text in step with the model.
 * An input format passes through the effect chain to the panner and comes out as
 * outputFormatChanged, which also sets the twin's output format. Changes arrive through the
 * property and destination hooks, while enteredGraph makes up for the events that a bus read from
 * a file missed. The walks over outputs, sends and nested chains carry a set of visited buses or a
 * limit, so that a loop in a damaged project cannot hang them.
 */
#include "MixerBus.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/Runtime/RuntimeEffect.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/Sidechain.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "SchemaNameMatch.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QSet>

#include <climits>

namespace {

// The effects of a chain in order, the effects of nested chains in place.
void collectSends(const ManagedObject* chain, QList<ManagedObject*>& sends, int depth)
{
    // The depth starts at 0 in sends(). Chains nested deeper than 64 levels are skipped, which
    // ends the recursion if a chain should contain itself.
    if (!chain || depth > 64)
        return;
    for (ManagedObject* effect : chain->relationshipDestinations(QByteArrayLiteral("effects"))) {
        // A send is told by its relationship, not by its class, so the list may hold objects that
        // are not a MixerSend, and a send's return may be unset. Callers check for both.
        if (effect->relationship(QByteArrayLiteral("mixerReturn")))
            sends.append(effect);
        else if (effect->relationship(QByteArrayLiteral("effects")))
            collectSends(effect, sends, depth + 1);
    }
}

} // namespace

MixerGroup* MixerBus::output() const
{
    return relationshipDestinations<MixerGroup>(QByteArrayLiteral("output")).value(0);
}

QString MixerBus::routingCycleMessage(const QString& from, const QString& to)
{
    return QCoreApplication::translate(
        "MixerBus", "Cannot route \"%1\" into \"%2\": the signal would feed back into itself.")
        .arg(from, to);
}

// On refusal the present output stays as it is, and the error text is written only then. If G2 is
// routed into G1, routing G1 into G2 is refused because G2 already feeds G1; a loop closed through
// a send counts as well. A null group clears the output and cannot fail.
bool MixerBus::setOutput(MixerGroup* group, QString* error)
{
    if (group && (group == this || group->feeds(this))) {
        if (error)
            *error = routingCycleMessage(name(), group->name());
        return false;
    }
    if (group)
        addRelationshipDestination("output", group);
    else
        removeRelationshipDestinations("output");
    return true;
}

MixerBusEffectChain* MixerBus::effectChain() const
{
    return relationshipDestinations<MixerBusEffectChain>(QByteArrayLiteral("effectChain")).value(0);
}

MixerBusPanner* MixerBus::panner() const
{
    // Asked for every input whenever a group bus derives its format: builds no list.
    return firstRelationshipDestination<MixerBusPanner>(QByteArrayLiteral("panner"));
}

// Null when the strip has no twin or its twin is not a bus, so each use in this class checks the
// result first.
RuntimeBus* MixerBus::runtimeBus() const
{
    return qobject_cast<RuntimeBus*>(runtimeStrip());
}

// The output format settings are stored in the panner. Without one the getters answer false and 0,
// and the setters do nothing.
bool MixerBus::isOutputFormatOverridden() const
{
    const MixerBusPanner* own = panner();
    return own && own->isOutputFormatOverridden();
}

void MixerBus::setOutputFormatOverridden(bool overridden)
{
    if (MixerBusPanner* own = panner())
        own->setOutputFormatOverridden(overridden);
}

int MixerBus::overridingOutputFormat() const
{
    const MixerBusPanner* own = panner();
    return own ? own->overridingOutputFormat() : 0;
}

void MixerBus::setOverridingOutputFormat(int format)
{
    if (MixerBusPanner* own = panner())
        own->setOverridingOutputFormat(format);
}

// This is the format the bus should have now. mCurrentInputFormat is the one updateInputFormat
// last passed on, and the two differ until that method has run.
int MixerBus::inputFormat() const
{
    return isInputFormatOverridden() ? overridingInputFormat() : mAutomaticInputFormat;
}

int MixerBus::outputFormat() const
{
    // The format the panner last announced: a group that derives its own from this one is told of
    // every change of it, also where the panner's update waits for the end of an edit.
    const MixerBusPanner* own = panner();
    if (own && state() != NotLoaded)
        return own->outputFormat();
    // Without a panner nothing alters the format after the input, and in a bus not yet loaded the
    // panner is not asked.
    return mCurrentInputFormat;
}

// The early return also ends the round trip if updateAutomaticInputFormat, called from
// updateInputFormat, comes back here with the same value.
void MixerBus::setAutomaticInputFormat(int format)
{
    if (format == mAutomaticInputFormat)
        return;
    mAutomaticInputFormat = format;
    updateInputFormat();
}

// Passes a format on only when the effective one changes. With an override of 6 in force, an
// automatic format going from 1 to 2 is remembered but nothing downstream hears of it; once the
// override is cleared, the automatic format counts again.
void MixerBus::updateInputFormat()
{
    if (!isInputFormatOverridden())
        updateAutomaticInputFormat();
    const int format = inputFormat();
    if (format == mCurrentInputFormat)
        return;
    mCurrentInputFormat = format;
    // With a chain, the output format follows by way of the chain and the panner. Without one
    // there is nothing to carry it, so the bus announces the format itself.
    if (MixerBusEffectChain* chain = effectChain())
        chain->setInputFormat(format);
    else
        emit outputFormatChanged(format);
    if (RuntimeBus* twin = runtimeBus())
        twin->setInputChannelFormat(format);
}

void MixerBus::setRuntimeBusOutputFormat(int format)
{
    if (RuntimeBus* twin = runtimeBus())
        twin->setOutputChannelFormat(format);
}

void MixerBus::initialized()
{
    MixerStrip::initialized();
    mAutomaticInputFormat = 0;
    // No real format equals -1, so the first updateInputFormat passes its result on even when that
    // is 0. Starting at 0 would make such a format look unchanged.
    mCurrentInputFormat = -1;
    if (RuntimeBus* twin = runtimeBus()) {
        twin->setInputChannelFormat(inputFormat());
        twin->setVolume(volume());
        twin->setOutputChannelFormat(outputFormat());
    }
    connect(this, &MixerBus::outputFormatChanged, this, &MixerBus::setRuntimeBusOutputFormat,
        Qt::UniqueConnection);
}

void MixerBus::objectCreated()
{
    // The schema completion gives a new bus its chain (with the fader) and its panner; the
    // format settings are stored explicitly.
    setPropertyValue("inputFormatOverridden", false);
    setPropertyValue("overridingInputFormat", 0);
    if (MixerBusPanner* own = panner()) {
        own->setOutputFormatOverridden(false);
        own->setOverridingOutputFormat(0);
    }
    MixerStrip::objectCreated();
}

// Dropping the old connection first means that repeated calls, or a replaced chain or panner,
// never leave two connections feeding the panner.
void MixerBus::connectChainToPanner()
{
    disconnect(mChainToPanner);
    MixerBusEffectChain* chain = effectChain();
    MixerBusPanner* own = panner();
    if (!chain || !own)
        return;
    mChainToPanner = connect(chain, &MixerEffect::outputFormatChanged, own, &MixerEffect::setInputFormat);
    // The connection carries later changes only, so the format the chain has now is handed over
    // once. The panner's twin then goes behind all effects of the chain, for which INT_MAX asks.
    own->setInputFormat(chain->outputFormat());
    if (RuntimeEffect* twin = own->runtimeEffect())
        twin->setChainPosition(chain->runtimeChain(), INT_MAX);
}

void MixerBus::followGroupPath(MixerGroup* group)
{
    // A connection that has ended tests false. Checking both as well as the pointer makes the bus
    // connect again if the group was destroyed and a new one happens to have the same address.
    if (group == mPathGroup && mGroupNameToPath && mGroupPathToPath)
        return;
    stopFollowingGroupPath();
    mPathGroup = group;
    mGroupNameToPath = connect(group, &MixerStrip::nameChanged, this, &MixerBus::emitPathChanged);
    mGroupPathToPath = connect(group, &MixerBus::pathChanged, this, &MixerBus::emitPathChanged);
}

void MixerBus::stopFollowingGroupPath()
{
    disconnect(mGroupNameToPath);
    disconnect(mGroupPathToPath);
    mGroupNameToPath = {};
    mGroupPathToPath = {};
    mPathGroup = nullptr;
}

void MixerBus::enteredGraph()
{
    // A bus read from a file got its output before either twin existed, and its group was not
    // told of it.
    MixerGroup* group = output();
    if (RuntimeBus* twin = runtimeBus())
        twin->setOutput(group ? group->runtimeStrip() : nullptr);
    emit routingChanged();
    // The panner must have its format before the group works out its own below, because the group
    // derives it from the output formats of its inputs.
    connectChainToPanner();
    if (group && group->isInGraph()) {
        group->followInput(this);
        group->updateAutomaticInputFormat();
    }
    // Nor was its path told of the group: the path follows the group's name and path from now on.
    if (group)
        followGroupPath(group);
    emitPathChanged();
    MixerStrip::enteredGraph();
}

// Undoes the link between chain and panner, for the twins too. The group's name and path are still
// followed; that ends when the output is removed.
void MixerBus::leftGraph()
{
    disconnect(mChainToPanner);
    if (MixerBusPanner* own = panner()) {
        if (RuntimeEffect* twin = own->runtimeEffect())
            twin->setChainPosition(nullptr, -1);
    }
    MixerStrip::leftGraph();
}

// The bus itself and the groups it runs through. The master is left out, as routingPath stops
// before it.
QSet<MixerStrip*> MixerBus::signalPath() const
{
    QSet<MixerStrip*> path { const_cast<MixerBus*>(this) };
    for (MixerGroup* group : routingPath())
        path.insert(group);
    return path;
}

// Adds what must stay audible when this bus is soloed: its signal path and, for each return on
// that path, the paths of the buses sending to it. Soloing a return therefore keeps its senders
// audible, while soloing a sender does not add the return. Senders in another mixer are passed
// over.
void MixerBus::collectSoloAudible(QSet<MixerStrip*>& audible) const
{
    // Sends may not close a loop, but a damaged project may still hold one.
    static QSet<const MixerBus*> inProgress;
    if (inProgress.contains(this))
        return;
    inProgress.insert(this);
    Mixer* own = mixer();
    for (MixerStrip* strip : signalPath()) {
        audible.insert(strip);
        if (auto* ret = qobject_cast<MixerReturn*>(strip)) {
            for (MixerBus* sender : ret->sendingStrips()) {
                if (sender->mixer() == own)
                    sender->collectSoloAudible(audible);
            }
        }
    }
    // The set is shared by all buses and outlives the call. A bus left in it would be skipped by
    // every later solo, so no path may leave the method between the insert and this line.
    inProgress.remove(this);
}

// The twin is set even outside the graph. The solo states of the bus's sends and sidechains are
// cleared whether the bus is being muted or unmuted.
void MixerBus::setMonitorMuted(bool muted)
{
    if (RuntimeBus* twin = runtimeBus())
        twin->setMonitorMuted(muted);
    if (!isInGraph())
        return;
    for (ManagedObject* send : sends()) {
        if (auto* typed = qobject_cast<MixerSend*>(send))
            typed->setMonitorSolo(false);
    }
    for (Sidechain* sidechain : chainSidechains())
        sidechain->setSolo(false);
}

QList<Sidechain*> MixerBus::chainSidechains() const
{
    QList<Sidechain*> result;
    QList<const EffectChain*> chains;
    if (const MixerBusEffectChain* own = effectChain())
        chains.append(own);
    // The list grows while it is walked, so nested chains are handled after the chain that holds
    // them: a chain with a nested chain holding S1, followed by S2, gives S2, S1. sends() would
    // keep such effects in place. The limit of 64 counts chains, the bus's own included, and ends
    // the walk if they are nested in a circle.
    for (int i = 0; i < chains.size() && i < 64; ++i) {
        for (MixerEffect* effect : chains.at(i)->effects()) {
            if (auto* sidechain = qobject_cast<Sidechain*>(effect))
                result.append(sidechain);
            else if (auto* nested = qobject_cast<EffectChain*>(effect))
                chains.append(nested);
        }
    }
    return result;
}

QList<ManagedObject*> MixerBus::sends() const
{
    QList<ManagedObject*> result;
    collectSends(effectChain(), result, 0);
    return result;
}

// Users are counted, and each call needs one matching destroyMeterData. With two meter views the
// first release leaves the data in place and the second deletes it, so a pointer must not be kept
// after its own release.
MixerBusMeterData* MixerBus::createMeterData()
{
    if (mMeterDataUsers++ == 0)
        mMeterData = new MixerBusMeterData(this);
    return mMeterData;
}

void MixerBus::destroyMeterData()
{
    // A release without a matching request leaves the other users' meter data alone.
    if (mMeterDataUsers == 0)
        return;
    if (--mMeterDataUsers == 0) {
        delete mMeterData;
        mMeterData = nullptr;
    }
}

// Follows the signal forward through outputs and sends. If A is routed into G and G sends to R,
// then A feeds R but R does not feed A.
bool MixerBus::feeds(const MixerBus* target) const
{
    QList<const MixerBus*> work { this };
    QSet<const MixerBus*> seen { this };
    while (!work.isEmpty()) {
        const MixerBus* bus = work.takeLast();
        QList<const MixerBus*> next;
        if (MixerGroup* out = bus->output())
            next.append(out);
        for (ManagedObject* send : bus->sends()) {
            if (auto* ret = qobject_cast<MixerReturn*>(
                    send->relationshipDestinations(QByteArrayLiteral("mixerReturn")).value(0)))
                next.append(ret);
        }
        for (const MixerBus* n : next) {
            // The target is compared before the seen set is asked. A bus tested against itself
            // therefore gives true exactly when its signal comes back to it.
            if (n == target)
                return true;
            if (!seen.contains(n)) {
                seen.insert(n);
                work.append(n);
            }
        }
    }
    return false;
}

// Nearest group first and without the master: a bus in G1, which is in G2 under the master, gives
// G1, G2. The walk ends early at a bus it has already met.
QList<MixerGroup*> MixerBus::routingPath() const
{
    QList<MixerGroup*> result;
    QSet<const MixerBus*> seen { this };
    for (MixerGroup* group = output(); group && !qobject_cast<MixerMaster*>(group) && !seen.contains(group);
         group = group->output()) {
        seen.insert(group);
        result.append(group);
    }
    return result;
}

// A master bus returns itself. Null means that the outputs end before a master is reached or run
// in a circle.
MixerBus* MixerBus::masterBus() const
{
    QSet<const MixerBus*> seen;
    const MixerBus* bus = this;
    while (bus && !seen.contains(bus)) {
        if (qobject_cast<const MixerMaster*>(bus))
            return const_cast<MixerBus*>(bus);
        seen.insert(bus);
        bus = bus->output();
    }
    return nullptr;
}

Mixer* MixerBus::mixer() const
{
    MixerBus* master = masterBus();
    // The test against this keeps the call from recursing without end should it run on the master
    // bus itself.
    return master && master != this ? master->mixer() : nullptr;
}

// An empty text means the link is allowed, and relationships other than the output are not judged
// here. The mixers are compared only when both are known, so a bus that is not routed anywhere yet
// can be linked into any mixer.
QString MixerBus::linkRefusal(const QByteArray& relationship, const ManagedObject* destination) const
{
    if (relationship != "output" || !destination)
        return QString();
    if (qobject_cast<const MixerMaster*>(this))
        return tr("The master bus \"%1\" routes into no other bus.").arg(name());
    const auto* group = qobject_cast<const MixerBus*>(destination);
    Mixer* here = mixer();
    Mixer* there = group ? group->masterBus() ? group->masterBus()->mixer() : nullptr : nullptr;
    if (here && there && here != there)
        return tr("The bus \"%1\" cannot route into \"%2\": it is a bus of another mixer.")
            .arg(name(), group->name());
    return QString();
}

QHash<QString, QVariant> MixerBus::extraAttributes() const
{
    QHash<QString, QVariant> attributes = MixerStrip::extraAttributes();
    attributes.insert(QStringLiteral("isInEventMixer"), event() != nullptr);
    attributes.insert(QStringLiteral("routingPath"), fullPath());
    return attributes;
}

void MixerBus::updatePath()
{
    QString text;
    // The path runs from the outermost group inwards while routingPath starts at the nearest one,
    // hence the prepending: G1 inside G2 gives "G2/G1/". Directly under the master the path is
    // empty.
    for (const MixerGroup* group : routingPath())
        text.prepend(group->name() + QLatin1Char('/'));
    mPath = text;
    updateCachedSearchPath();
}

void MixerBus::updateCachedSearchPath()
{
    mSearchPath = searchPath();
    emit searchPathChanged(mSearchPath);
}

void MixerBus::emitPathChanged()
{
    // Each bus passes the change on to the buses routed into it: around a routing cycle (an edit or a
    // reload may make one before it is refused) it would come back for ever.
    static thread_local QSet<const MixerBus*> sChanging;
    if (sChanging.contains(this))
        return;
    sChanging.insert(this);
    // The path is renewed before the signal, so receivers find the new one. It is built from the
    // group names, not from the stored paths of other buses, and so does not depend on the order
    // in which they update.
    updatePath();
    emit pathChanged(mPath);
    sChanging.remove(this);
}

void MixerBus::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (sameName(name, "name")) {
        // The name is read back through the property, so the base hook runs first.
        MixerStrip::propertyChanged(event);
        updateCachedSearchPath();
        // A renamed bus takes its place by name among its kind, where a loaded project lists it; in the
        // rename's own undo step, whose undo moves it back.
        MixerGroup* group = output();
        // Outside an open undo step, or in a cancelled one, the rename leaves the order of the
        // inputs alone.
        if (group && UndoManager::instance()->isMacroOpen() && !UndoManager::instance()->isCancelled()) {
            const int from = group->indexOfInput(this);
            const int to = group->insertLimit(this);
            // A group that does not list this bus gives -1, and then there is nothing to move.
            if (from >= 0 && from != to)
                group->moveInput(from, to);
        }
        // The base hook has already run for a rename; going on to the end would run it a second
        // time.
        return;
    }
    if (sameName(name, "pitch")) {
        const float value = event->value().toFloat();
        if (RuntimeBus* twin = runtimeBus())
            twin->setPitch(value);
        emit pitchChanged(value);
    } else if (sameName(name, "overridingInputFormat") || sameName(name, "inputFormatOverridden")) {
        // Setting the overriding format while the override is off ends in updateInputFormat
        // without effect, as the effective format is the same.
        updateInputFormat();
    }
    MixerStrip::propertyChanged(event);
}

void MixerBus::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray& name = event->relationship()->description()->name;
    if (sameName(name, "output")) {
        auto* group = qobject_cast<MixerGroup*>(event->destination());
        if (RuntimeBus* twin = runtimeBus())
            twin->setOutput(group ? group->runtimeStrip() : nullptr);
        if (group)
            followGroupPath(group);
        emitPathChanged();
    } else if (sameName(name, "effectChain")) {
        if (auto* chain = qobject_cast<MixerBusEffectChain*>(event->destination())) {
            connect(chain, &MixerEffect::inputFormatChanged, this, &MixerBus::inputFormatChanged,
                Qt::UniqueConnection);
            connect(chain, &EffectChain::routingChanged, this, &MixerBus::routingChanged, Qt::UniqueConnection);
            // A chain that joins gets the bus's present format at once, as updateInputFormat would
            // not send it again until the format changes.
            chain->setInputFormat(inputFormat());
        }
    } else if (sameName(name, "panner")) {
        if (auto* own = qobject_cast<MixerBusPanner*>(event->destination())) {
            if (RuntimeEffect* twin = own->runtimeEffect())
                twin->findLink("bus")->setTarget(runtimeStrip());
            connect(own, &MixerEffect::outputFormatChanged, this, &MixerBus::outputFormatChanged,
                Qt::UniqueConnection);
            // Listeners may have missed what the panner announced before it was connected, so its
            // format is computed and announced once here.
            emit outputFormatChanged(own->computeOutputFormat());
        }
    }
    MixerStrip::destinationAdded(event);
}

void MixerBus::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray& name = event->relationship()->description()->name;
    if (sameName(name, "output")) {
        // Stops following only the group that is being removed. If another output is already being
        // followed, its connections stay.
        if (qobject_cast<MixerGroup*>(event->destination()) == mPathGroup)
            stopFollowingGroupPath();
        if (RuntimeBus* twin = runtimeBus())
            twin->setOutput(nullptr);
    } else if (sameName(name, "effectChain")) {
        if (auto* chain = qobject_cast<MixerBusEffectChain*>(event->destination())) {
            disconnect(chain, &MixerEffect::inputFormatChanged, this, &MixerBus::inputFormatChanged);
            disconnect(chain, &EffectChain::routingChanged, this, &MixerBus::routingChanged);
        }
    } else if (sameName(name, "panner")) {
        if (auto* own = qobject_cast<MixerBusPanner*>(event->destination())) {
            if (RuntimeEffect* twin = own->runtimeEffect())
                twin->findLink("bus")->setTarget(nullptr);
            disconnect(own, &MixerEffect::outputFormatChanged, this, &MixerBus::outputFormatChanged);
        }
    }
    MixerStrip::destinationRemoved(event);
}

QHash<QString, QVariant> MixerBus::mimeData() const
{
    QHash<QString, QVariant> entries = MixerStrip::mimeData();
    // Replaces any plain text entry of the base class with the id, a space and the object path.
    entries.insert(QStringLiteral("text/plain"), QStringLiteral("%1 %2").arg(id().toString(), objectPath()));
    return entries;
}
