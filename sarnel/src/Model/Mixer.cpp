/*
 * Lists strips and buses by walking down from the master bus, makes new buses and VCAs, and turns
 * relationship events into signals. A change below the master arrives through its routingChanged
 * signal at handleRoutingChanged, which emits busAdded or busRemoved and then routingChanged; a
 * compressor set up in initialized turns a burst of these into one routingChangedCompressed. The
 * destination hooks do the same for the mixer's own relationships and then pass the event to the
 * base class. Without a master bus the bus lists are empty, and a new bus needs an explicit
 * parent.
 */
#include "Mixer.h"

#include "Framework/MakeUniqueName.h"
#include "Framework/SignalCompressor.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/NewObject.h"
#include "Model/UiMixerView.h"
#include "Model/UiMonitorController.h"
#include "RelationshipDescription.h"

namespace {

// A group's own strip is appended by its parent, after everything below it, which is why
// mixerStrips adds the master itself. The separate passes order the inputs by kind: a master
// holding sub-group G and input I, with input J inside G, gives J, I, G. The seen set stops the
// recursion if the routing loops.
void collectStrips(const MixerGroup* group, QList<MixerStrip*>& strips, QSet<const MixerGroup*>& seen)
{
    if (seen.contains(group))
        return;
    seen.insert(group);
    const QList<MixerBus*> inputs = group->inputs();
    for (MixerBus* input : inputs) {
        if (auto* sub = qobject_cast<MixerGroup*>(input))
            collectStrips(sub, strips, seen);
    }
    for (MixerBus* input : inputs) {
        if (qobject_cast<MixerInput*>(input))
            strips.append(input);
    }
    for (MixerBus* input : inputs) {
        if (qobject_cast<MixerGroup*>(input))
            strips.append(input);
    }
    for (MixerBus* input : inputs) {
        if (qobject_cast<MixerReturn*>(input))
            strips.append(input);
    }
}

// Returns come out in the order of the inputs, with those of a sub-group at that group's place. A
// return ends the descent: what is routed into it is not searched.
void collectReturns(const MixerGroup* group, QList<MixerReturn*>& returns, QSet<const MixerGroup*>& seen)
{
    if (seen.contains(group))
        return;
    seen.insert(group);
    for (MixerBus* input : group->inputs()) {
        if (auto* ret = qobject_cast<MixerReturn*>(input))
            returns.append(ret);
        else if (auto* sub = qobject_cast<MixerGroup*>(input))
            collectReturns(sub, returns, seen);
    }
}

QString relationshipName(const ManagedRelationshipChangeEvent* event)
{
    return QString::fromLatin1(event->relationship()->description()->name);
}

} // namespace

MixerMaster* Mixer::masterBus() const
{
    // An empty list gives null here, so callers have to allow for a mixer that has no master bus.
    return relationshipDestinations<MixerMaster>("masterBus").value(0);
}

QList<MixerVCA*> Mixer::vcas() const
{
    return relationshipDestinations<MixerVCA>("vca");
}

int Mixer::indexOfVca(const MixerVCA* vca) const
{
    // The cast only matches the list's element type, and the VCA is not changed. A VCA that is not
    // in the list gives -1.
    return vcas().indexOf(const_cast<MixerVCA*>(vca));
}

MixerVCA* Mixer::vcaAt(int index) const
{
    const QList<MixerVCA*> all = vcas();
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

void Mixer::setMasterBus(MixerMaster* bus)
{
    addRelationshipDestination("masterBus", bus);
}

QList<MixerStrip*> Mixer::mixerStrips() const
{
    QList<MixerStrip*> strips;
    MixerMaster* master = masterBus();
    QSet<const MixerGroup*> seen;
    if (master)
        collectStrips(master, strips, seen);
    for (MixerVCA* vca : vcas())
        strips.append(vca);
    if (master)
        strips.append(master);
    return strips;
}

QSet<MixerBus*> Mixer::allBuses() const
{
    MixerMaster* master = masterBus();
    if (!master)
        return {};
    QSet<MixerBus*> buses = master->allInputs();
    buses.insert(master);
    return buses;
}

QList<MixerReturn*> Mixer::returnBuses() const
{
    QList<MixerReturn*> returns;
    QSet<const MixerGroup*> seen;
    if (MixerMaster* master = masterBus())
        collectReturns(master, returns, seen);
    return returns;
}

// Gives null when there is neither a parent nor a master bus, or when the object made is not of
// the wanted type. A name passed in is used as it is, even if another input has it; an empty one
// is replaced by a unique name.
template <typename Bus>
Bus* Mixer::createBus(
    const QString& entityName, const QString& name, const QString& defaultName, MixerGroup* parent)
{
    if (!parent)
        parent = masterBus();
    if (!parent)
        return nullptr;
    QString busName = name;
    // Placed in the parent before completion, so that it is not first routed to the master.
    const ManagedObjectPtr made = createNewObject(this, entityName, [&](ManagedObject* object) {
        auto* bus = qobject_cast<Bus*>(object);
        if (!bus)
            return;
        if (busName.isEmpty()) {
            QStringList used;
            // Names are compared among inputs of the same entity only, so a return called "New
            // Group" does not push a new group on to "New Group 2".
            for (MixerBus* input : parent->inputs()) {
                if (input->entity() == bus->entity())
                    used.append(input->name());
            }
            busName = makeUniqueName(defaultName, used, QStringLiteral("%1 %2"));
        }
        // The name has to be set before insertLimit is asked, as a bus takes its place among its
        // kind by name.
        bus->setName(busName);
        parent->insertInput(parent->insertLimit(bus), bus);
    });
    return qobject_cast<Bus*>(made.data());
}

MixerGroup* Mixer::createGroupBus(const QString& name, MixerGroup* parent)
{
    return createBus<MixerGroup>(QStringLiteral("MixerGroup"), name, QStringLiteral("New Group"), parent);
}

MixerReturn* Mixer::createReturnBus(const QString& name, MixerGroup* parent)
{
    return createBus<MixerReturn>(QStringLiteral("MixerReturn"), name, QStringLiteral("New Return"), parent);
}

// Unlike a new bus, a VCA is named after its creation is complete, gets no default or unique name,
// and goes to the end of the list.
MixerVCA* Mixer::createVca(const QString& name)
{
    const ManagedObjectPtr made = createNewObject(this, QStringLiteral("MixerVCA"));
    auto* vca = qobject_cast<MixerVCA*>(made.data());
    if (!vca)
        return nullptr;
    vca->setName(name);
    insertRelationshipDestination("vca", vcas().size(), vca);
    return vca;
}

QList<UiMixerView*> Mixer::uiMixerViews() const
{
    return relationshipDestinations<UiMixerView>("uiMixerView");
}

int Mixer::indexOfUiMixerView(const UiMixerView* view) const
{
    return uiMixerViews().indexOf(const_cast<UiMixerView*>(view));
}

void Mixer::addUiMixerView(UiMixerView* view)
{
    insertUiMixerView(uiMixerViews().size(), view);
}

void Mixer::insertUiMixerView(int index, UiMixerView* view)
{
    insertRelationshipDestination("uiMixerView", index, view);
}

QString Mixer::uniqueMixerViewName() const
{
    QStringList used;
    for (const UiMixerView* view : uiMixerViews())
        used.append(view->name());
    return makeUniqueName(QStringLiteral("New Mixer View"), used, QStringLiteral("%1 (%2)"));
}

// The mutable member lets this const method keep the controller it made, so later calls return the
// same one. The cast is there because the controller takes a non-const mixer.
UiMonitorController* Mixer::monitorController() const
{
    if (!mMonitorController)
        mMonitorController = new UiMonitorController(const_cast<Mixer*>(this));
    return mMonitorController;
}

QString Mixer::uniqueLetterReturnName() const
{
    QStringList used;
    if (MixerMaster* master = masterBus()) {
        for (MixerBus* input : master->inputs()) {
            if (qobject_cast<MixerReturn*>(input))
                used.append(input->name());
        }
    }
    // The base name is empty, so the pattern leaves just the letters: with A and C in use the
    // result is B.
    return makeUniqueName(
        QString(), used, QStringLiteral("%1%2"), MakeUniqueNameNumberFirst | MakeUniqueNameAlphabetic);
}

void Mixer::initialized()
{
    // An interval of 0 with a single shot delays the report until control is back in the event
    // loop. Ten routing changes made in one go thus emit routingChanged ten times but
    // routingChangedCompressed once.
    auto* compressor = new SignalCompressor(SLOT(emitRoutingChangedCompressed()), this);
    compressor->setInterval(0);
    compressor->setSingleShot(true);
    connect(this, &Mixer::routingChanged, compressor, &SignalCompressor::trigger);
    ManagedObject::initialized();
}

void Mixer::objectCreated()
{
    // The schema completes a new mixer with its master bus; give it one if it did not.
    if (!masterBus()) {
        const ManagedObjectPtr master = createNewObject(this, QStringLiteral("MixerMaster"));
        if (master)
            addRelationshipDestination("masterBus", master.data());
    }
    followMasterBus();
    ManagedObject::objectCreated();
}

void Mixer::enteredGraph()
{
    followMasterBus();
    ManagedObject::enteredGraph();
}

// Runs on creation and again on entering the graph, and destinationAdded makes the same
// connection. The unique connection type keeps all of that to one call of handleRoutingChanged per
// change.
void Mixer::followMasterBus()
{
    // A master bus the schema completion or the loader set without a change event.
    if (MixerMaster* master = masterBus())
        connect(master, &MixerBus::routingChanged, this, &Mixer::handleRoutingChanged, Qt::UniqueConnection);
}

// The event may be null: a bus entering the graph reports a routing change without one. Then, or
// when the destination is not a bus, just routingChanged goes out.
void Mixer::handleRoutingChanged(ManagedRelationshipChangeEvent* event)
{
    if (event) {
        auto* bus = qobject_cast<MixerBus*>(event->destination());
        if (bus && event->type() == ManagedRelationshipChangeEvent::destinationAddedType())
            emit busAdded(bus);
        else if (bus && event->type() == ManagedRelationshipChangeEvent::destinationRemovedType())
            emit busRemoved(bus);
    }
    emit routingChanged(event);
}

void Mixer::emitRoutingChangedCompressed()
{
    // The call arrives later than the change that caused it, so the mixer may have left the graph
    // in between; the report is then dropped.
    if (isConnectedToGraph())
        emit routingChangedCompressed();
}

void Mixer::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QString name = relationshipName(event);
    if (name == QLatin1String("masterBus")) {
        // The master bus is itself reported through busAdded; its own routing changes are followed
        // from the next step on.
        handleRoutingChanged(event);
        if (auto* master = qobject_cast<MixerMaster*>(event->destination()))
            connect(
                master, &MixerBus::routingChanged, this, &Mixer::handleRoutingChanged, Qt::UniqueConnection);
    } else if (name == QLatin1String("vca")) {
        handleRoutingChanged(event);
        if (auto* vca = qobject_cast<MixerVCA*>(event->destination())) {
            emit VCAAdded(vca);
            // The index is looked up in the list after the insertion, so it is the place the VCA
            // really has.
            emit VCAInserted(indexOfVca(vca), vca);
        }
    } else if (name == QLatin1String("uiMixerView")) {
        if (auto* view = qobject_cast<UiMixerView*>(event->destination())) {
            emit uiMixerViewAdded(view);
            emit uiMixerViewInserted(indexOfUiMixerView(view), view);
        }
    }
    ManagedObject::destinationAdded(event);
}

// Mirrors destinationAdded, but the removal signals carry no index, as the object may already be
// out of the list.
void Mixer::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QString name = relationshipName(event);
    if (name == QLatin1String("masterBus")) {
        handleRoutingChanged(event);
        if (auto* master = qobject_cast<MixerMaster*>(event->destination()))
            disconnect(master, &MixerBus::routingChanged, this, &Mixer::handleRoutingChanged);
    } else if (name == QLatin1String("vca")) {
        handleRoutingChanged(event);
        if (auto* vca = qobject_cast<MixerVCA*>(event->destination()))
            emit VCARemoved(vca);
    } else if (name == QLatin1String("uiMixerView")) {
        if (auto* view = qobject_cast<UiMixerView*>(event->destination()))
            emit uiMixerViewRemoved(view);
    }
    ManagedObject::destinationRemoved(event);
}

// The event's index serves as the old place, while the new one is read back from the list. A VCA
// taken from 0 to 2 is reported as VCAMoved(0, 2).
void Mixer::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    const QString name = relationshipName(event);
    if (name == QLatin1String("vca"))
        emit VCAMoved(event->destinationIndex(), indexOfVca(qobject_cast<MixerVCA*>(event->destination())));
    else if (name == QLatin1String("uiMixerView"))
        emit uiMixerViewMoved(
            event->destinationIndex(), indexOfUiMixerView(qobject_cast<UiMixerView*>(event->destination())));
    ManagedObject::destinationMoved(event);
}
