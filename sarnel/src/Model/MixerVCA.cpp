/*
 * Keeps a VCA's list of slave strips and answers which strips it reaches. Additions go through
 * insertSlave(), which refuses loops; the relationship then reports the change to the destination
 * handlers, which update the runtime twin's links and emit the signals. The recursive queries walk
 * the same list.
 */
#include "MixerVCA.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Mixer.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/Runtime/RuntimeVCA.h"
#include "RelationshipDescription.h"

#include <QCoreApplication>

namespace {

bool isSlavesRelationship(const ManagedRelationshipChangeEvent* event)
{
    return event->relationship()->description()->name == "slaves";
}

} // namespace

RuntimeStrip* MixerVCA::createRuntimeStrip()
{
    return new RuntimeVCA(id(), this);
}

RuntimeVCA* MixerVCA::runtimeVca() const
{
    return qobject_cast<RuntimeVCA*>(runtimeStrip());
}

// Walks the slaves depth first. If A controls B and B controls strip S, a call on A collects S,
// then B; A itself is not in the result.
void MixerVCA::collectControlled(QSet<MixerStrip*>& result, QSet<const MixerVCA*>& seen) const
{
    // Marked before going down, so a VCA reached by two routes is walked once and a loop would
    // still end.
    seen.insert(this);
    for (MixerStrip* slave : slaves()) {
        auto* vca = qobject_cast<MixerVCA*>(slave);
        if (vca && !seen.contains(vca))
            vca->collectControlled(result, seen);
        // Outside the test above: a VCA that was already walked still counts as controlled, and
        // the set drops duplicates.
        result.insert(slave);
    }
}

QSet<MixerStrip*> MixerVCA::controlledStrips() const
{
    QSet<MixerStrip*> result;
    QSet<const MixerVCA*> seen;
    collectControlled(result, seen);
    return result;
}

bool MixerVCA::canAddSlave(const MixerStrip* candidate) const
{
    const auto* vca = qobject_cast<const MixerVCA*>(candidate);
    if (!vca)
        return candidate != nullptr;
    // If B already controls A, directly or through others, A may not take B. Strips that are not
    // VCAs have no slaves and cannot close a loop.
    return vca != this && !vca->controls(this);
}

bool MixerVCA::insertSlave(int index, MixerStrip* slave, QString* error)
{
    // A null slave is refused without touching the error text.
    if (!slave)
        return false;
    if (!canAddSlave(slave)) {
        if (error)
            *error = QCoreApplication::translate(
                "MixerVCA", "Cannot assign \"%1\" to the VCA \"%2\": the VCAs would control each other.")
                         .arg(slave->name(), name());
        return false;
    }
    // A strip that is already a slave counts as success and keeps its old place; the index is then
    // ignored.
    if (!slaves().contains(slave))
        insertRelationshipDestination("slaves", index, slave);
    return true;
}

bool MixerVCA::addSlave(MixerStrip* slave, QString* error)
{
    return insertSlave(slaves().size(), slave, error);
}

void MixerVCA::moveSlave(int from, int to)
{
    if (from != to)
        moveRelationshipDestination("slaves", from, to);
}

Mixer* MixerVCA::mixer() const
{
    // value(0) gives null when the list is empty.
    return relationshipDestinations<Mixer>("mixer").value(0);
}

QSet<MixerStrip*> MixerVCA::signalPath() const
{
    QSet<MixerStrip*> path;
    for (MixerStrip* slave : slaves()) {
        // Skips only the VCA itself. No visited set is kept here, so the recursion relies on the
        // slaves forming no longer loop.
        if (slave != this)
            path.unite(slave->signalPath());
    }
    return path;
}

void MixerVCA::collectSoloAudible(QSet<MixerStrip*>& audible) const
{
    for (MixerStrip* slave : slaves()) {
        if (slave != this)
            slave->collectSoloAudible(audible);
    }
}

void MixerVCA::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (isSlavesRelationship(event)) {
        if (auto* slave = qobject_cast<MixerStrip*>(event->destination())) {
            // The twins are linked before the signal, so listeners find the runtime side up to
            // date.
            if (RuntimeVCA* twin = runtimeVca())
                twin->slaveLinks().add(slave->runtimeStrip());
            emit slaveAdded(slave);
        }
    }
    MixerStrip::destinationAdded(event);
}

void MixerVCA::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (isSlavesRelationship(event)) {
        if (auto* slave = qobject_cast<MixerStrip*>(event->destination())) {
            if (RuntimeVCA* twin = runtimeVca())
                twin->slaveLinks().remove(slave->runtimeStrip());
            emit slaveRemoved(slave);
        }
    }
    MixerStrip::destinationRemoved(event);
}

void MixerVCA::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    if (isSlavesRelationship(event)) {
        auto* slave = qobject_cast<MixerStrip*>(event->destination());
        // The old index comes from the event; the new one is the slave's place in the list as it
        // stands now.
        emit slaveMoved(event->destinationIndex(), indexOfSlave(slave));
    }
    MixerStrip::destinationMoved(event);
}
