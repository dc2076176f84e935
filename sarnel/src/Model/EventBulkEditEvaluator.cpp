/*
 * Finds the equivalents of an object of the current event or mixer bus in other events or buses,
 * and keeps them up to date. createResult picks a matcher and chains the new result to that of the
 * containing object, for example from event to bus to chain to effect. createObserverTree builds a
 * tree of nodes for an observed object and wires its signals to the results. When equivalents
 * change, results are cut from the old nodes and tied to the new ones. Many slots read sender(),
 * so they have to be reached through a signal.
 */
#include "EventBulkEditEvaluator.h"

#include "EmptyMatcher.h"
#include "Entity.h"
#include "ManagedProperty.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/EventMatchers.h"
#include "Model/EventMixer.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusPanner.h"
#include "Model/Modulator.h"
#include "Model/Tag.h"
#include "Model/Timeline.h"
#include "Model/UserProperty.h"
#include "PassThroughMatcher.h"
#include "PropertyObserverNode.h"
#include "PropertyValueMatcher.h"
#include "RelationshipObserverNode.h"
#include "RelationshipPathMatcher.h"
#include "RootObserverNode.h"
#include "ToOneMatcher.h"

namespace {

using Path = RelationshipPathMatcher;

// Gives null for a null object, for one that is not an audio track, and for a track whose bus is
// not a MixerBus. Callers use that to skip the track.
MixerBus* busOf(ManagedObject* track)
{
    auto* audio = qobject_cast<AudioTrack*>(track);
    return audio ? qobject_cast<MixerBus*>(audio->bus()) : nullptr;
}

// The way back from busOf. The bus is dereferenced at once, so it must not be null; the result is
// null when neither relationship leads to a track.
AudioTrack* trackOf(ManagedObject* bus)
{
    for (const char* name : { "groupTrack", "returnTrack" }) {
        if (auto* track = bus->relationshipDestinations<AudioTrack>(name).value(0))
            return track;
    }
    return nullptr;
}

// The event an object of an event belongs to.
Event* owningEvent(ManagedObject* object)
{
    // The bus test stands before the effect test, since a bus is placed by its track and an effect
    // by its bus. A null object fails all the casts and gives null, so callers may pass on an
    // unchecked pointer.
    if (auto* event = qobject_cast<Event*>(object))
        return event;
    if (auto* track = qobject_cast<AudioTrack*>(object))
        return track->event();
    if (auto* bus = qobject_cast<MixerBus*>(object)) {
        AudioTrack* track = trackOf(bus);
        return track ? track->event() : nullptr;
    }
    if (auto* effect = qobject_cast<MixerEffect*>(object)) {
        // Recurses one step, so the path is effect, bus, track, event. For a bus in the mixer,
        // which has no track, the answer is null.
        MixerBus* bus = effect->mixerBus();
        return bus ? owningEvent(bus) : nullptr;
    }
    auto* automatable = qobject_cast<AutomatableObject*>(object);
    return automatable ? automatable->event() : nullptr;
}

// Plug-in parameters are told by the name of their entity, not by a class. An object without an
// entity is not one.
bool isPluginParameter(const ManagedObject* object)
{
    return object->entity() && object->entity()->isOfType(QStringLiteral("PluginParameter"), true);
}

ObserverNode* relationshipNode(ManagedObject* target, const char* name)
{
    return new RelationshipObserverNode(target, name);
}

} // namespace

// Null without a selection model, and also when the current object is something else, such as a
// mixer bus. The update slots at the end then do nothing.
Event* EventBulkEditEvaluator::currentEvent() const
{
    return selectionModel() ? qobject_cast<Event*>(selectionModel()->effectiveCurrent()) : nullptr;
}

// Trees are keyed by the observed event or bus itself, not by the objects inside it, so callers go
// through owningEvent first. Null means there is nothing to connect to.
ObserverNode* EventBulkEditEvaluator::treeOf(ManagedObject* object) const
{
    return object ? observerTrees().value(object) : nullptr;
}

// The kind of the current object decides how the object is matched. An empty result from the event
// branch falls through to the base class, as does an object the bus branch does not know.
BulkEditResultPointer EventBulkEditEvaluator::createResult(ManagedObject* object)
{
    ManagedObject* current = selectionModel() ? selectionModel()->effectiveCurrent() : nullptr;
    if (auto* event = qobject_cast<Event*>(current)) {
        if (BulkEditResultPointer result = createEventObjectResult(object, event))
            return result;
    } else if (qobject_cast<MixerBus*>(current)) {
        // The buses themselves are the inputs here, so they are passed through. The chain's
        // matcher steps from a bus to its effectChain, so the chain's result needs this one as its
        // input.
        if (auto* bus = qobject_cast<MixerBus*>(object)) {
            BulkEditResultPointer result(new BulkEditResult(new PassThroughMatcher, bus));
            resultForObject(bus->effectChain())->setInputResult(result);
            return result;
        }
        if (qobject_cast<MixerBusEffectChain*>(object) || qobject_cast<MixerEffect*>(object) || isPluginParameter(object))
            return createEffectResult(object);
    }
    return BulkEditEvaluator::createResult(object);
}

// Matches buses by name. For a group bus named "Steps" the path starts at an input event, follows
// groupTracks and then mixerGroup, and compares each name with "Steps". Returns and masters differ
// just in the relationships followed, so a group never matches a return of the same name.
BulkEditResultPointer EventBulkEditEvaluator::createBusResult(MixerBus* bus)
{
    PropertyValueMatcher* sameName = new PropertyValueMatcher(bus->property("name"));
    Matcher* matcher = nullptr;
    if (qobject_cast<EventMixerReturn*>(bus))
        matcher = new Path("returnTracks", new Path("mixerReturn", sameName, Path::FirstOverall), Path::AllRequired);
    else if (qobject_cast<EventMixerMaster*>(bus))
        matcher = new Path("masterTrack", new Path("mixerGroup", sameName, Path::FirstOverall), Path::AllRequired);
    else
        matcher = new Path("groupTracks", new Path("mixerGroup", sameName, Path::FirstOverall), Path::AllRequired);
    BulkEditResultPointer result(new BulkEditResult(matcher, bus));
    // The chain's equivalents follow the bus from now on.
    resultForObject(bus->effectChain())->setInputResult(result);
    // Still without an input: connectEventResultToTrackMixerBusResult supplies the event's result
    // when the current event's tree is wired.
    return result;
}

// Chains, effects and plug-in parameters, in events and in the mixer alike.
BulkEditResultPointer EventBulkEditEvaluator::createEffectResult(ManagedObject* object)
{
    if (auto* chain = qobject_cast<MixerBusEffectChain*>(object)) {
        // Created without an input, which the bus's result supplies. Asking for the bus's result
        // from here would lead back to this chain, since creating that one asks for the chain's.
        BulkEditResultPointer result(new BulkEditResult(new ToOneMatcher("effectChain"), chain));
        // The pair relies on equivalentObjectsChanging arriving while the old equivalents are
        // still listed. The disconnecting slot walks that list, and the connecting slot walks the
        // new one.
        connect(result.data(), &BulkEditResult::equivalentObjectsChanging, this,
            &EventBulkEditEvaluator::disconnectEffectChainResultFromObserverNode);
        connect(result.data(), &BulkEditResult::equivalentObjectsChanged, this,
            &EventBulkEditEvaluator::connectEffectChainResultToObserverNode);
        return result;
    }
    // Has to come before the general effect test, because a panner is a MixerEffect as well. It is
    // matched from the bus and by output format, not by its index in the chain, so a change of
    // format recomputes the match.
    if (auto* panner = qobject_cast<MixerBusPanner*>(object)) {
        BulkEditResultPointer result(new BulkEditResult(new SameOutputFormatPannerMatcher(panner), panner));
        connect(panner, &MixerEffect::outputFormatChanged, result.data(), &BulkEditResult::update);
        result->setInputResult(resultForObject(panner->bus()));
        result->update();
        return result;
    }
    if (auto* effect = qobject_cast<MixerEffect*>(object)) {
        BulkEditResultPointer result(new BulkEditResult(new SameIndexEffectMatcher(effect), effect));
        // Connected before the input is set and update is called, so that the first set of
        // equivalents already ties the modulator results to its nodes.
        connect(result.data(), &BulkEditResult::equivalentObjectsChanging, this,
            &EventBulkEditEvaluator::disconnectEffectResultFromObserverNode);
        connect(result.data(), &BulkEditResult::equivalentObjectsChanged, this,
            &EventBulkEditEvaluator::connectEffectResultToObserverNode);
        if (EffectChain* chain = effect->chain())
            result->setInputResult(resultForObject(chain));
        result->update();
        return result;
    }
    // A plug-in parameter: the same name on each equivalent plug-in effect that has one.
    ManagedObject* plugin = object->relationshipDestinations("plugin").value(0);
    // Climbs from the parameter to its plug-in and on to the effect that owns it. The matcher goes
    // down the same way from each equivalent effect: plugin, then pluginParameters. Without an
    // owner the result has no input.
    ManagedObject* owner = plugin ? plugin->relationshipDestinations("owner").value(0) : nullptr;
    BulkEditResultPointer result(new BulkEditResult(
        new Path("plugin", new Path("pluginParameters", new SameNamePluginParameterMatcher(object), Path::AllRequired),
            Path::FirstPerInput),
        object));
    if (owner)
        result->setInputResult(resultForObject(owner));
    result->update();
    return result;
}

// Places an object inside the current event and chains it to its container. The relationship
// checks against current matter: a timeline, parameter, track or modulator of another event
// matches no branch and gives an empty result.
BulkEditResultPointer EventBulkEditEvaluator::createEventObjectResult(ManagedObject* object, Event* current)
{
    // Just these three classes are matched by name. The test precedes the effect test below, so
    // such a bus is handled as a bus.
    if (auto* bus = qobject_cast<MixerBus*>(object);
        bus && (qobject_cast<EventMixerGroup*>(bus) || qobject_cast<EventMixerMaster*>(bus)
            || qobject_cast<EventMixerReturn*>(bus)))
        return createBusResult(bus);
    if (qobject_cast<MixerBusEffectChain*>(object) || qobject_cast<MixerEffect*>(object) || isPluginParameter(object))
        return createEffectResult(object);
    // Asks for the container's result first, so a request for a deep object builds the results
    // above it too. update is passed as true where the input is a bus or another object inside the
    // event, and as false where it is the current event itself.
    const auto following = [&](Matcher* matcher, ManagedObject* input, bool update) {
        BulkEditResultPointer result(new BulkEditResult(matcher, object));
        result->setInputResult(resultForObject(input));
        if (update)
            result->update();
        return result;
    };
    if (qobject_cast<Timeline*>(object) && object == current->timeline())
        return following(new Path("timeline", new PassThroughMatcher, Path::AllRequired), current, false);
    if (auto* parameter = qobject_cast<GameParameter*>(object); parameter && current->parameters().contains(parameter))
        return following(new Path("parameters", new SameParameterMatcher(parameter), Path::AllRequired), current, false);
    if (auto* properties = qobject_cast<EventAutomatableProperties*>(object);
        properties && properties->relationshipDestinations("event").value(0) == current)
        return following(new ToOneMatcher("automatableProperties"), current, false);
    if (auto* track = qobject_cast<AudioTrack*>(object); track && track->event() == current) {
        // A track has no name match of its own and goes through its bus. The group bus "Steps"
        // leads to "Steps" in another event, and groupTrack leads from there to the equivalent
        // track. The master track uses groupTrack as well; other kinds of track match nothing.
        Matcher* matcher = nullptr;
        if (qobject_cast<GroupTrack*>(track) || qobject_cast<MasterTrack*>(track))
            matcher = new Path("groupTrack", new PassThroughMatcher, Path::AllRequired);
        else if (qobject_cast<ReturnTrack*>(track))
            matcher = new Path("returnTrack", new PassThroughMatcher, Path::AllRequired);
        else
            matcher = new EmptyMatcher;
        return following(matcher, track->bus(), true);
    }
    // Follows the object being automated, so the automation of an effect is looked for on the
    // equivalent effects and not across the whole event.
    if (auto* automation = qobject_cast<AutomationTrack*>(object)) {
        return following(new Path("automationTracks", new SameAutomatedPropertyMatcher(automation), Path::AllRequired),
            automation->objectBeingAutomated(), true);
    }
    if (auto* modulator = qobject_cast<Modulator*>(object);
        modulator && owningEvent(modulator->objectBeingModulated()) == current) {
        // Matched by the name of the modulated property: a modulator on volume is paired with the
        // volume modulators of the equivalent object, whatever their position in the list.
        AutomatableObject* modulated = modulator->objectBeingModulated();
        BulkEditResultPointer result = following(
            new Path("modulators", new PropertyValueMatcher(modulator->property("nameOfPropertyBeingModulated")),
                Path::AllRequired),
            modulated, true);
        // A modulator added to or removed from an equivalent object recomputes the result.
        for (ManagedObject* equivalent : resultForObject(modulated)->equivalentObjects()) {
            // The modulator list is watched in the tree of the equivalent's own event. An
            // equivalent whose event has no tree is skipped.
            ObserverNode* tree = treeOf(owningEvent(equivalent));
            ObserverNode* node = tree ? tree->findRelationshipNode(equivalent, "modulators") : nullptr;
            if (node)
                connect(node, &ObserverNode::targetChanged, result.data(), &BulkEditResult::update, Qt::UniqueConnection);
        }
        return result;
    }
    if (qobject_cast<Tag*>(object))
        return following(new TaggedEventsMatcher(object), current, false);
    // The key alone decides, so two events with the same key and different values still match.
    if (qobject_cast<UserProperty*>(object)) {
        return following(
            new Path("userProperties", new PropertyValueMatcher(object->property("key")), Path::AllRequired), current,
            false);
    }
    // An empty result sends createResult on to the base class.
    return {};
}

// Trees.

ObserverNode* EventBulkEditEvaluator::createEffectNode(ManagedObject* effect)
{
    auto* node = new ObserverNode(effect);
    node->addChild(relationshipNode(effect, "modulators"));
    return node;
}

// Builds the nodes but makes no connections. wireTrack does that once the node is attached,
// because it searches from the root or from the list node.
ObserverNode* EventBulkEditEvaluator::createAudioTrackNode(AudioTrack* track)
{
    auto* node = new ObserverNode(track);
    MixerBus* bus = busOf(track);
    if (bus) {
        node->addChild(new PropertyObserverNode(bus, "name"));
        if (MixerBusEffectChain* chain = bus->effectChain()) {
            // The effect nodes hang below the list node because that node is the sender when
            // effects come and go, and the add and remove slots work on the sender's children.
            ObserverNode* effects = relationshipNode(chain, "effects");
            for (ManagedObject* effect : chain->relationshipDestinations("effects"))
                effects->addChild(createEffectNode(effect));
            node->addChild(effects);
        }
        node->addChild(relationshipNode(bus, "modulators"));
    }
    // Automation belongs to the track, so this list is watched even when the track has no
    // MixerBus.
    node->addChild(relationshipNode(track, "automationTracks"));
    return node;
}

ObserverNode* EventBulkEditEvaluator::createParameterNode(ManagedObject* parameter)
{
    auto* node = new ObserverNode(parameter);
    // Connected here and not in wireEventTree, so that a parameter added later gets the same three
    // connections with no extra step.
    for (const char* name : { "name", "minimum", "maximum" }) {
        auto* property = new PropertyObserverNode(parameter, name);
        connect(property, &ObserverNode::targetChanged, this,
            &EventBulkEditEvaluator::updateParameterResultsForCurrentEvent, Qt::UniqueConnection);
        node->addChild(property);
    }
    node->addChild(relationshipNode(parameter, "modulators"));
    return node;
}

// Leaves the key node unconnected. wireEventTree does that for the properties present at build
// time, and addUserPropertyNodeToSender for later ones.
ObserverNode* EventBulkEditEvaluator::createUserPropertyNode(ManagedObject* userProperty)
{
    auto* node = new ObserverNode(userProperty);
    node->addChild(new PropertyObserverNode(userProperty, "key"));
    return node;
}

// Builds the nodes first and wires them afterwards, since the wiring looks them up from the root.
// An event whose master track is missing or has no MixerBus gets a bare root with no children.
RootObserverNode* EventBulkEditEvaluator::createObserverTree(ManagedObject* object)
{
    auto* root = new RootObserverNode(object, this);
    auto* event = qobject_cast<Event*>(object);
    if (event && event->masterTrack() && busOf(event->masterTrack())) {
        root->addChild(createAudioTrackNode(event->masterTrack()));
        ObserverNode* groups = relationshipNode(event, "groupTracks");
        root->addChild(groups);
        for (GroupTrack* track : event->groupTracks())
            groups->addChild(createAudioTrackNode(track));
        ObserverNode* returns = relationshipNode(event, "returnTracks");
        root->addChild(returns);
        for (ReturnTrack* track : event->returnTracks())
            returns->addChild(createAudioTrackNode(track));
        ObserverNode* parameters = relationshipNode(event, "parameters");
        root->addChild(parameters);
        for (Parameter* parameter : event->parameters())
            parameters->addChild(createParameterNode(parameter));
        root->addChild(relationshipNode(event, "tags"));
        ObserverNode* userProperties = relationshipNode(event, "userProperties");
        root->addChild(userProperties);
        for (UserProperty* property : event->userProperties())
            userProperties->addChild(createUserPropertyNode(property));
        // Done for each event that gets a full tree, current or not, because a rename or a new
        // track in another event can change what the current event matches.
        wireEventTree(root, event);
        // The root is passed along because it is still being built here and has not been returned
        // to the caller, so a lookup with treeOf could not be relied on.
        if (object == selectionModel()->effectiveCurrent())
            wireCurrentEvent(root, event);
    } else if (auto* bus = qobject_cast<MixerBus*>(object); bus && !event && bus->effectChain()) {
        // A mixer bus is watched through its effect list alone. If it is the current object, a
        // change there makes the chain's result announce itself, and the effect results behind it
        // follow.
        ObserverNode* effects = relationshipNode(bus->effectChain(), "effects");
        root->addChild(effects);
        if (object == selectionModel()->effectiveCurrent()) {
            connect(effects, &ObserverNode::targetChanged, resultForObject(bus->effectChain()).data(),
                &BulkEditResult::equivalentObjectsChanged, Qt::UniqueConnection);
        }
    }
    return root;
}

// A track's bus name and its chain's effect list.
void EventBulkEditEvaluator::wireTrack(ObserverNode* root, AudioTrack* track)
{
    // Works with whatever node it is given: the whole tree at build time, or just the list node
    // when a track is added later.
    MixerBus* bus = busOf(track);
    if (!bus)
        return;
    // createBusResult matches by name, so a rename can make or break a match. It recomputes the
    // results of the same kind, returns or groups; a master track's name triggers neither.
    if (ObserverNode* name = root->findPropertyNode(bus, "name")) {
        if (qobject_cast<ReturnTrack*>(track)) {
            connect(name, &ObserverNode::targetChanged, this,
                &EventBulkEditEvaluator::updateReturnTrackResultsForCurrentEvent, Qt::UniqueConnection);
        } else if (!qobject_cast<MasterTrack*>(track)) {
            connect(name, &ObserverNode::targetChanged, this,
                &EventBulkEditEvaluator::updateGroupTrackResultsForCurrentEvent, Qt::UniqueConnection);
        }
    }
    watchRelationship(root, bus->effectChain(), "effects", &EventBulkEditEvaluator::addEffectNodeToSender,
        &EventBulkEditEvaluator::removeEffectNodeFromSender);
}

// The static cast holds because nodes for a relationship are built by relationshipNode, which
// creates this type. Null means the relationship is not in this tree, and nothing is connected.
// With unique connections a second call on the same node does not make a slot run twice; that
// works here because added and removed are member function pointers.
RelationshipObserverNode* EventBulkEditEvaluator::watchRelationship(ObserverNode* root, ManagedObject* target,
    const char* name, void (EventBulkEditEvaluator::*added)(ManagedObject*),
    void (EventBulkEditEvaluator::*removed)(ManagedObject*))
{
    auto* node = static_cast<RelationshipObserverNode*>(root->findRelationshipNode(target, name));
    if (node) {
        connect(node, &RelationshipObserverNode::destinationAdded, this, added, Qt::UniqueConnection);
        connect(node, &RelationshipObserverNode::destinationRemoved, this, removed, Qt::UniqueConnection);
    }
    return node;
}

void EventBulkEditEvaluator::wireEventTree(ObserverNode* root, Event* event)
{
    for (const char* name : { "groupTracks", "returnTracks" }) {
        watchRelationship(root, event, name, &EventBulkEditEvaluator::addAudioTrackNodeToSender,
            &EventBulkEditEvaluator::removeAudioTrackNodeFromSender);
    }
    for (GroupTrack* track : event->groupTracks())
        wireTrack(root, track);
    for (ReturnTrack* track : event->returnTracks())
        wireTrack(root, track);
    wireTrack(root, event->masterTrack());
    watchRelationship(root, event, "parameters", &EventBulkEditEvaluator::addParameterNodeToSender,
        &EventBulkEditEvaluator::removeParameterNodeFromSender);
    // Tags need no child nodes, as nothing about a single tag is watched, so the list node is
    // connected directly.
    if (ObserverNode* tags = root->findRelationshipNode(event, "tags")) {
        connect(tags, &ObserverNode::targetChanged, this, &EventBulkEditEvaluator::updateTagResultsForCurrentEvent,
            Qt::UniqueConnection);
    }
    if (watchRelationship(root, event, "userProperties", &EventBulkEditEvaluator::addUserPropertyNodeToSender,
            &EventBulkEditEvaluator::removeUserPropertyNodeFromSender)) {
        // Covers the properties the event already has. The check on the returned node skips the
        // loop when the list is not in the tree.
        for (UserProperty* property : event->userProperties()) {
            if (ObserverNode* key = root->findPropertyNode(property, "key")) {
                connect(key, &ObserverNode::targetChanged, this,
                    &EventBulkEditEvaluator::updateUserPropertyResultsForCurrentEvent, Qt::UniqueConnection);
            }
        }
    }
}

// Adds what the current event alone needs: its tracks' bus results take the event's result as
// input and follow its automation and effect lists.
void EventBulkEditEvaluator::wireCurrentEvent(ObserverNode* root, Event* event)
{
    for (const char* name : { "groupTracks", "returnTracks" }) {
        if (auto* tracks = static_cast<RelationshipObserverNode*>(root->findRelationshipNode(event, name))) {
            // The signal carries one argument and the slot takes two, hence the lambda; the tree
            // then defaults to null and is looked up with treeOf. Qt cannot make a lambda
            // connection unique, so this must run once per tree, as it does from
            // createObserverTree.
            connect(tracks, &RelationshipObserverNode::destinationAdded, this,
                [this](ManagedObject* track) { connectEventResultToTrackMixerBusResult(track); });
            connect(tracks, &RelationshipObserverNode::destinationRemoved, this,
                &EventBulkEditEvaluator::disconnectEventResultFromTrackMixerBusResult, Qt::UniqueConnection);
        }
    }
    for (GroupTrack* track : event->groupTracks())
        connectEventResultToTrackMixerBusResult(track, root);
    for (ReturnTrack* track : event->returnTracks())
        connectEventResultToTrackMixerBusResult(track, root);
    connectEventResultToTrackMixerBusResult(event->masterTrack(), root);
}

// Feeds the event's result into the bus's result, then ties the bus's automation and effect lists
// to the results that depend on them. While the tree is being built it comes in as currentTree;
// later calls leave that null and use the registered one.
void EventBulkEditEvaluator::connectEventResultToTrackMixerBusResult(ManagedObject* track, ObserverNode* currentTree)
{
    ObserverNode* tree = currentTree ? currentTree : treeOf(currentEvent());
    MixerBus* bus = busOf(track);
    if (!bus)
        return;
    BulkEditResultPointer result = resultForObject(bus);
    // Both connections come before setInputResult, so that equivalents found through the new input
    // are already tied to their nodes.
    connect(result.data(), &BulkEditResult::equivalentObjectsChanging, this,
        &EventBulkEditEvaluator::disconnectEventMixerBusResultFromObserverNode, Qt::UniqueConnection);
    connect(result.data(), &BulkEditResult::equivalentObjectsChanged, this,
        &EventBulkEditEvaluator::connectEventMixerBusResultToObserverNode, Qt::UniqueConnection);
    result->setInputResult(resultForObject(owningEvent(bus)));
    if (!tree)
        return;
    auto* automation = static_cast<RelationshipObserverNode*>(tree->findRelationshipNode(track, "automationTracks"));
    if (automation) {
        connect(automation, &RelationshipObserverNode::destinationAdded, this,
            &EventBulkEditEvaluator::connectAutomationTrackResultsToObserverNode, Qt::UniqueConnection);
        connect(automation, &RelationshipObserverNode::destinationRemoved, this,
            &EventBulkEditEvaluator::disconnectAutomationTrackResultsFromObserverNode, Qt::UniqueConnection);
        // Handles the automation tracks that exist now; the two connections above handle later
        // ones. The cast cannot give null, because busOf found a bus and so the object is an
        // AudioTrack.
        for (AutomationTrack* automationTrack : qobject_cast<AudioTrack*>(track)->automationTracks())
            connectAutomationTrackResultsToObserverNode(automationTrack);
    }
    // Connects a signal to a signal. Adding or removing an effect leaves the set of equivalent
    // chains as it is but shifts the indexes that SameIndexEffectMatcher works with, so the
    // chain's result announces a change for the results that follow it.
    if (ObserverNode* effects = tree->findRelationshipNode(bus->effectChain(), "effects")) {
        connect(effects, &ObserverNode::targetChanged, resultForObject(bus->effectChain()).data(),
            &BulkEditResult::equivalentObjectsChanged, Qt::UniqueConnection);
    }
}

// An empty input cuts the bus's result off from the event once the track has left it.
void EventBulkEditEvaluator::disconnectEventResultFromTrackMixerBusResult(ManagedObject* track)
{
    if (MixerBus* bus = busOf(track))
        resultForObject(bus)->setInputResult({});
}

// Makes one automation track's result listen to the automation lists of the equivalent tracks, so
// automation added in another event recomputes the match. The route is equivalent bus, its track,
// then that track's node in the tree of its own event.
void EventBulkEditEvaluator::connectAutomationTrackResultsToObserverNode(ManagedObject* object)
{
    auto* automationTrack = qobject_cast<AutomationTrack*>(object);
    MixerBus* bus = automationTrack ? busOf(automationTrack->audioTrack()) : nullptr;
    if (!bus)
        return;
    BulkEditResultPointer result = resultForObject(automationTrack);
    for (ManagedObject* equivalent : resultForObject(bus)->equivalentObjects()) {
        ObserverNode* tree = treeOf(owningEvent(equivalent));
        AudioTrack* track = trackOf(equivalent);
        ObserverNode* node = tree && track ? tree->findRelationshipNode(track, "automationTracks") : nullptr;
        if (node)
            connect(node, &ObserverNode::targetChanged, result.data(), &BulkEditResult::update, Qt::UniqueConnection);
    }
}

void EventBulkEditEvaluator::disconnectAutomationTrackResultsFromObserverNode(ManagedObject* object)
{
    // The sender is the automationTracks node, and its target is the track. The track is taken
    // from there because the removed automation track may no longer lead to it.
    auto* sender = qobject_cast<ObserverNode*>(this->sender());
    MixerBus* bus = sender ? busOf(sender->target()) : nullptr;
    if (!bus)
        return;
    BulkEditResultPointer result = resultForObject(object);
    for (ManagedObject* equivalent : resultForObject(bus)->equivalentObjects()) {
        ObserverNode* tree = treeOf(owningEvent(equivalent));
        AudioTrack* track = trackOf(equivalent);
        ObserverNode* node = tree && track ? tree->findRelationshipNode(track, "automationTracks") : nullptr;
        if (node)
            disconnect(node, &ObserverNode::targetChanged, result.data(), &BulkEditResult::update);
    }
}

// Connects or disconnects a set of results and the named list of each equivalent of the sending
// result. Three equivalents and two results make up to six connections. It does nothing outside a
// signal from a BulkEditResult.
void EventBulkEditEvaluator::linkEquivalentNodes(
    const char* relationship, const QList<BulkEditResultPointer>& results, bool connected)
{
    auto* sender = qobject_cast<BulkEditResult*>(this->sender());
    if (!sender)
        return;
    for (ManagedObject* equivalent : sender->equivalentObjects()) {
        ObserverNode* tree = treeOf(owningEvent(equivalent));
        // A bus's automation lives on its track; an effect's modulators on the effect.
        ManagedObject* target = qobject_cast<MixerEffect*>(equivalent) && !qobject_cast<MixerBus*>(equivalent)
            ? equivalent
            : trackOf(equivalent);
        ObserverNode* node = tree && target ? tree->findRelationshipNode(target, relationship) : nullptr;
        // An equivalent without an observed node is skipped, for example when its event has no
        // tree.
        if (!node)
            continue;
        for (const BulkEditResultPointer& result : results) {
            if (connected)
                connect(node, &ObserverNode::targetChanged, result.data(), &BulkEditResult::update, Qt::UniqueConnection);
            else
                disconnect(node, &ObserverNode::targetChanged, result.data(), &BulkEditResult::update);
        }
    }
}

namespace {

// The results of the objects, each once.
template <typename Objects, typename Evaluator>
QList<BulkEditResultPointer> uniqueResults(const Objects& objects, Evaluator&& resultFor)
{
    // Keeps the order of the objects and drops empty results, so the callers can use each entry
    // without a test.
    QList<BulkEditResultPointer> results;
    for (ManagedObject* object : objects) {
        const BulkEditResultPointer result = resultFor(object);
        if (result && !results.contains(result))
            results.append(result);
    }
    return results;
}

} // namespace

// When the equivalent buses change, the automation-track results of the current track follow
// the automation-track lists of the new equivalent tracks.
void EventBulkEditEvaluator::linkSenderTrackAutomationResults(bool connected)
{
    // The sender is a bus's result, so trackOf goes from that bus to the current event's track,
    // whose automation tracks are the ones to link.
    auto* sender = qobject_cast<BulkEditResult*>(this->sender());
    AudioTrack* track = sender ? trackOf(sender->object()) : nullptr;
    if (!track)
        return;
    linkEquivalentNodes("automationTracks",
        uniqueResults(track->automationTracks(), [this](ManagedObject* object) { return resultForObject(object); }),
        connected);
}

// The helper may use sender() because it runs inside this slot, where the sender is still known.
void EventBulkEditEvaluator::connectEventMixerBusResultToObserverNode()
{
    linkSenderTrackAutomationResults(true);
}

// Runs while the old equivalents are still listed. Afterwards their nodes could no longer be
// reached from here, and stale lists would go on recomputing the results.
void EventBulkEditEvaluator::disconnectEventMixerBusResultFromObserverNode()
{
    linkSenderTrackAutomationResults(false);
}

// The modulator lists of the equivalent effects drive the current effect's modulator results.
void EventBulkEditEvaluator::linkSenderEffectModulatorResults(bool connected)
{
    // The sender's object is the current event's own effect. Its modulators supply the results,
    // and the sender's equivalents supply the lists to listen to.
    auto* sender = qobject_cast<BulkEditResult*>(this->sender());
    auto* effect = sender ? qobject_cast<MixerEffect*>(sender->object()) : nullptr;
    if (!effect)
        return;
    linkEquivalentNodes("modulators",
        uniqueResults(effect->modulators(), [this](ManagedObject* object) { return resultForObject(object); }),
        connected);
}

void EventBulkEditEvaluator::connectEffectResultToObserverNode()
{
    linkSenderEffectModulatorResults(true);
}

// Undoes the links to the old equivalents before connectEffectResultToObserverNode makes those to
// the new ones.
void EventBulkEditEvaluator::disconnectEffectResultFromObserverNode()
{
    linkSenderEffectModulatorResults(false);
}

// Makes the chain's result announce a change when the effect list of an equivalent chain changes,
// so the effects matched by index are looked up again.
void EventBulkEditEvaluator::connectEffectChainResultToObserverNode()
{
    auto* result = qobject_cast<BulkEditResult*>(sender());
    if (!result)
        return;
    for (ManagedObject* chain : result->equivalentObjects()) {
        Event* event = owningEvent(chain);
        // A chain inside an event is found in the event's tree. A chain in the mixer has no owning
        // event, so the tree is that of its bus.
        ObserverNode* tree = treeOf(event ? static_cast<ManagedObject*>(event)
                                          : static_cast<ManagedObject*>(qobject_cast<MixerBusEffectChain*>(chain)->bus()));
        ObserverNode* node = tree ? tree->findRelationshipNode(chain, "effects") : nullptr;
        if (node) {
            connect(node, &ObserverNode::targetChanged, result, &BulkEditResult::equivalentObjectsChanged,
                Qt::UniqueConnection);
        }
    }
}

void EventBulkEditEvaluator::disconnectEffectChainResultFromObserverNode()
{
    auto* result = qobject_cast<BulkEditResult*>(sender());
    if (!result)
        return;
    for (ManagedObject* chain : result->equivalentObjects()) {
        Event* event = owningEvent(chain);
        ObserverNode* tree = treeOf(event ? static_cast<ManagedObject*>(event)
                                          : static_cast<ManagedObject*>(qobject_cast<MixerBusEffectChain*>(chain)->bus()));
        // The two null arguments are wildcards for signal and slot: whatever links this node to
        // the result is dropped, while other receivers of the node keep their connections.
        if (ObserverNode* node = tree ? tree->findRelationshipNode(chain, "effects") : nullptr)
            disconnect(node, nullptr, result, nullptr);
    }
}

// Growing and shrinking trees.

void EventBulkEditEvaluator::removeChildFromSender(ObserverNode* child)
{
    // Accepts a null child, so callers can hand over a failed lookup as it is.
    if (auto* parent = qobject_cast<ObserverNode*>(sender()); parent && child)
        parent->removeChild(child);
}

void EventBulkEditEvaluator::addAudioTrackNodeToSender(ManagedObject* object)
{
    auto* sender = qobject_cast<ObserverNode*>(this->sender());
    auto* track = qobject_cast<AudioTrack*>(object);
    if (!sender || !track)
        return;
    // The node is attached first, since wireTrack searches the sender's children for it. The
    // results are updated last, when the new track's bus is being watched.
    sender->addChild(createAudioTrackNode(track));
    // Wired as at build time, the chain's effect list included.
    wireTrack(sender, track);
    if (qobject_cast<ReturnTrack*>(track))
        updateReturnTrackResultsForCurrentEvent();
    else
        updateGroupTrackResultsForCurrentEvent();
}

// The sender is the list node that has the track's node as a child. Even if that node is not
// found, the results are recomputed, because the track may have been an equivalent.
void EventBulkEditEvaluator::removeAudioTrackNodeFromSender(ManagedObject* track)
{
    auto* sender = qobject_cast<ObserverNode*>(this->sender());
    ObserverNode* node = sender ? sender->findNodeWithTarget(track) : nullptr;
    removeChildFromSender(node);
    if (qobject_cast<ReturnTrack*>(track))
        updateReturnTrackResultsForCurrentEvent();
    else
        updateGroupTrackResultsForCurrentEvent();
}

// Just grows the tree and updates no result. The chain results hear of the new effect through
// targetChanged of the same list node.
void EventBulkEditEvaluator::addEffectNodeToSender(ManagedObject* effect)
{
    if (auto* sender = qobject_cast<ObserverNode*>(this->sender()))
        sender->addChild(createEffectNode(effect));
}

void EventBulkEditEvaluator::removeEffectNodeFromSender(ManagedObject* effect)
{
    auto* sender = qobject_cast<ObserverNode*>(this->sender());
    removeChildFromSender(sender ? sender->findNodeWithTarget(effect) : nullptr);
}

// Needs no wiring step, because createParameterNode has already connected the property nodes. The
// results are recomputed since the new parameter may be a match for one of the current event's.
void EventBulkEditEvaluator::addParameterNodeToSender(ManagedObject* parameter)
{
    if (auto* sender = qobject_cast<ObserverNode*>(this->sender()))
        sender->addChild(createParameterNode(parameter));
    updateParameterResultsForCurrentEvent();
}

void EventBulkEditEvaluator::removeParameterNodeFromSender(ManagedObject* parameter)
{
    auto* sender = qobject_cast<ObserverNode*>(this->sender());
    removeChildFromSender(sender ? sender->findNodeWithTarget(parameter) : nullptr);
    updateParameterResultsForCurrentEvent();
}

void EventBulkEditEvaluator::addUserPropertyNodeToSender(ManagedObject* userProperty)
{
    auto* sender = qobject_cast<ObserverNode*>(this->sender());
    if (!sender)
        return;
    sender->addChild(createUserPropertyNode(userProperty));
    // Repeats for a late property what wireEventTree does at build time. Without it, a later
    // change of this key would leave the results stale.
    if (ObserverNode* key = sender->findPropertyNode(userProperty, "key")) {
        connect(key, &ObserverNode::targetChanged, this,
            &EventBulkEditEvaluator::updateUserPropertyResultsForCurrentEvent, Qt::UniqueConnection);
    }
    updateUserPropertyResultsForCurrentEvent();
}

void EventBulkEditEvaluator::removeUserPropertyNodeFromSender(ManagedObject* userProperty)
{
    auto* sender = qobject_cast<ObserverNode*>(this->sender());
    removeChildFromSender(sender ? sender->findNodeWithTarget(userProperty) : nullptr);
    // Runs after the node is gone, and also when none was found.
    updateUserPropertyResultsForCurrentEvent();
}

// Recomputing the current event's results.

void EventBulkEditEvaluator::updateResultsOf(const QList<ManagedObject*>& objects)
{
    // Null entries are allowed, as busesOf passes on the bus of each track without checking it.
    for (ManagedObject* object : objects) {
        if (object)
            resultForObject(object)->update();
    }
}

namespace {

// Returns one entry per track in the same order, null included, as plain ManagedObject pointers
// that updateResultsOf can take.
template <typename Track> QList<ManagedObject*> busesOf(const QList<Track*>& tracks)
{
    QList<ManagedObject*> buses;
    for (Track* track : tracks)
        buses.append(track->bus());
    return buses;
}

} // namespace

// Updates the results of the buses and not of the tracks, because the name match is made on the
// bus and a track's result takes its bus's result as input.
void EventBulkEditEvaluator::updateGroupTrackResultsForCurrentEvent()
{
    if (Event* event = currentEvent())
        updateResultsOf(busesOf(event->groupTracks()));
}

void EventBulkEditEvaluator::updateReturnTrackResultsForCurrentEvent()
{
    if (Event* event = currentEvent())
        updateResultsOf(busesOf(event->returnTracks()));
}

void EventBulkEditEvaluator::updateParameterResultsForCurrentEvent()
{
    if (Event* event = currentEvent()) {
        // Copied into a local so that begin and end come from one and the same list. The second
        // list converts the pointers to ManagedObject.
        const QList<Parameter*> parameters = event->parameters();
        updateResultsOf(QList<ManagedObject*>(parameters.begin(), parameters.end()));
    }
}

// Reached from the tags node of any observed event, but recomputes the tags of the current event
// alone.
void EventBulkEditEvaluator::updateTagResultsForCurrentEvent()
{
    if (Event* event = currentEvent())
        updateResultsOf(event->tags());
}

void EventBulkEditEvaluator::updateUserPropertyResultsForCurrentEvent()
{
    if (Event* event = currentEvent()) {
        // The local list serves both iterators, as with the parameters above.
        const QList<UserProperty*> properties = event->userProperties();
        updateResultsOf(QList<ManagedObject*>(properties.begin(), properties.end()));
    }
}
