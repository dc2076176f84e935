#pragma once

#include "BulkEditEvaluator.h"

class AudioTrack;
class Event;
class MixerBus;
class ObserverNode;
class RelationshipObserverNode;

// Decides, for an object of the current event, which objects of the other selected events
// stand for the same item: buses by name with their tracks, chains, effects and panners,
// automation tracks by property, modulators by property and kind, game parameters by kind,
// name and range, the timeline, the event properties, user properties by key and tags. In
// the mixer the other selected buses are the current bus's equivalents. An observer tree per
// selected event keeps the results current as names, tracks, effects and parameters change.
class EventBulkEditEvaluator : public BulkEditEvaluator
{
    Q_OBJECT
public:
    using BulkEditEvaluator::BulkEditEvaluator;

protected:
    BulkEditResultPointer createResult(ManagedObject* object) override;
    RootObserverNode* createObserverTree(ManagedObject* object) override;

private slots:
    void addAudioTrackNodeToSender(ManagedObject* track);
    void removeAudioTrackNodeFromSender(ManagedObject* track);
    void addEffectNodeToSender(ManagedObject* effect);
    void removeEffectNodeFromSender(ManagedObject* effect);
    void addParameterNodeToSender(ManagedObject* parameter);
    void removeParameterNodeFromSender(ManagedObject* parameter);
    void addUserPropertyNodeToSender(ManagedObject* userProperty);
    void removeUserPropertyNodeFromSender(ManagedObject* userProperty);
    void connectEventResultToTrackMixerBusResult(ManagedObject* track, ObserverNode* currentTree = nullptr);
    void disconnectEventResultFromTrackMixerBusResult(ManagedObject* track);
    void connectAutomationTrackResultsToObserverNode(ManagedObject* automationTrack);
    void disconnectAutomationTrackResultsFromObserverNode(ManagedObject* automationTrack);
    void connectEventMixerBusResultToObserverNode();
    void disconnectEventMixerBusResultFromObserverNode();
    void connectEffectResultToObserverNode();
    void disconnectEffectResultFromObserverNode();
    void connectEffectChainResultToObserverNode();
    void disconnectEffectChainResultFromObserverNode();
    void updateGroupTrackResultsForCurrentEvent();
    void updateReturnTrackResultsForCurrentEvent();
    void updateParameterResultsForCurrentEvent();
    void updateTagResultsForCurrentEvent();
    void updateUserPropertyResultsForCurrentEvent();

private:
    Event* currentEvent() const;
    BulkEditResultPointer createEventObjectResult(ManagedObject* object, Event* current);
    BulkEditResultPointer createBusResult(MixerBus* bus);
    BulkEditResultPointer createEffectResult(ManagedObject* effect);
    // The tree of the selected object; null when it has none.
    ObserverNode* treeOf(ManagedObject* object) const;
    ObserverNode* createAudioTrackNode(AudioTrack* track);
    ObserverNode* createEffectNode(ManagedObject* effect);
    ObserverNode* createParameterNode(ManagedObject* parameter);
    ObserverNode* createUserPropertyNode(ManagedObject* userProperty);
    // Connects the relationship node of the target below the root, when there is one.
    RelationshipObserverNode* watchRelationship(ObserverNode* root, ManagedObject* target, const char* name,
        void (EventBulkEditEvaluator::*added)(ManagedObject*), void (EventBulkEditEvaluator::*removed)(ManagedObject*));
    void wireEventTree(ObserverNode* root, Event* event);
    void wireTrack(ObserverNode* root, AudioTrack* track);
    void wireCurrentEvent(ObserverNode* root, Event* event);
    void removeChildFromSender(ObserverNode* child);
    // Connects (or disconnects) each node found for the sender result's equivalents to the
    // update of every result in `results`.
    void linkEquivalentNodes(const char* relationship, const QList<BulkEditResultPointer>& results, bool connected);
    // The sending result's track (or effect) links the results of its automation tracks (or
    // modulators) to the equivalent lists, or unlinks them.
    void linkSenderTrackAutomationResults(bool connected);
    void linkSenderEffectModulatorResults(bool connected);
    void updateResultsOf(const QList<ManagedObject*>& objects);
};
