/*
 * Records a runtime manager's edits as text, so that a test can compare what an operation did with
 * a list of literal lines. The constructor registers the object on eleven observer lists, the
 * manager's callbacks then arrive at the overrides, and those format their arguments and append
 * through one private helper. As the lists share a single vector, lines from a factory, a bus and
 * a curve stand in the order their callbacks ran. A test usually drains the lines after its setup,
 * performs the edit and drains them again to see that edit alone. Leaving the lists needs the
 * manager, so the recorder has to be stopped or destroyed before the manager goes.
 */
#pragma once

#include "zevo_factoryobserver.h"
#include "zevo_observerinterfaces.h"
#include "zevo_runtime_manager.h"

#include <cstdio>
#include <string>
#include <vector>

// Listens on a runtime manager's creation list and edit lists and writes what it hears, one
// line per notification, e.g. "create group bus", "method 2", "insert mapping point 0 0".
class RuntimeEditRecorder : public Zevo::FactoryObserver,
                            public Zevo::PropertyOwnerObserver,
                            public Zevo::MappingModelObserver,
                            public Zevo::MixerStripObserver,
                            public Zevo::BusModelObserver,
                            public Zevo::RoutableObserver,
                            public Zevo::ParameterModelObserver,
                            public Zevo::CurveModelObserver,
                            public Zevo::EventModelObserver,
                            public Zevo::TimelineModelObserver,
                            public Zevo::ControllerOwnerObserver
{
public:
    // The manager must not be null, since it is dereferenced at once to reach its lists.
    // Notifications sent before this point are not recorded.
    explicit RuntimeEditRecorder(Zevo::Manager* manager)
        : mManager(manager)
    {
        // The list function itself is passed in, so joining here and leaving in stop() walk the
        // same table and cannot cover different lists.
        eachList(Zevo::ObserverLists::registerObserver);
    }
    // Runs while the observer bases are still intact, so the lists let go of their pointers before
    // the subobjects behind them are destroyed. After an explicit stop() this does nothing.
    ~RuntimeEditRecorder() override { stop(); }

    // Leaves the lists; the manager must still exist.
    void stop()
    {
        // A null manager marks a recorder that has already left, which makes a second stop()
        // harmless: an explicit call followed by the destructor unregisters once.
        if (!mManager)
            return;
        // Has to come before the pointer is cleared, because eachList() reaches the lists through
        // it.
        eachList(Zevo::ObserverLists::unregisterObserver);
        mManager = nullptr;
    }

    // Hands over what was recorded since the last call and starts afresh. Lines already taken do
    // not come back: after "create mapping" is taken, a following "method 2" is returned alone. It
    // still works after stop(), for whatever was recorded before.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        // Swapping with an empty vector moves the lines out and empties the member in one step,
        // without copying strings.
        taken.swap(lines);
        return taken;
    }

    // Public, so a test can also look at the lines without draining them. Access is not
    // synchronized: callbacks and readers must run on the same thread.
    std::vector<std::string> lines;

    // Ids are left out here and in the callbacks below, which keeps expected lines literal, but
    // two buses created in a row give two equal lines. A test that must know which object was
    // meant has to check the model itself.
    ZEVO_RESULT onCreateGroupBus(const ZEVO_GUID&, bool) override { return write("create group bus"); }
    ZEVO_RESULT onDestroyGroupBus(Zevo::GroupBusModel*) override { return write("destroy group bus"); }
    ZEVO_RESULT onCreateMasterBus(const ZEVO_GUID&, bool) override { return write("create master bus"); }
    ZEVO_RESULT onDestroyMasterBus(Zevo::MasterBusModel*) override { return write("destroy master bus"); }
    ZEVO_RESULT onCreateInputBus(const ZEVO_GUID&) override { return write("create input bus"); }
    ZEVO_RESULT onDestroyInputBus(Zevo::InputBusModel*) override { return write("destroy input bus"); }
    ZEVO_RESULT onCreateReturnBus(const ZEVO_GUID&, bool) override { return write("create return bus"); }
    ZEVO_RESULT onDestroyReturnBus(Zevo::ReturnBusModel*) override { return write("destroy return bus"); }
    ZEVO_RESULT onSetVolume(Zevo::MixerStrip*, float volume) override { return write("volume " + number(volume)); }
    ZEVO_RESULT onSetPitch(Zevo::MixerStrip*, float pitch) override { return write("pitch " + number(pitch)); }
    // The flag becomes a word of its own: true writes "mute", false writes "unmute".
    ZEVO_RESULT onSetMute(Zevo::BusModel*, bool mute) override { return write(mute ? "mute" : "unmute"); }
    ZEVO_RESULT onSetInputChannelLayout(Zevo::BusModel*, int layout) override
    {
        return write("input layout " + std::to_string(layout));
    }
    // The runtime uses the same callback name for buses and events, and the overloads differ in
    // the model type. The event versions further down prefix their text with "event", so
    // "polyphony 4" is a bus and "event polyphony 4" an event.
    ZEVO_RESULT onSetMaximumPolyphony(Zevo::BusModel*, int count) override
    {
        return write("polyphony " + std::to_string(count));
    }
    ZEVO_RESULT onSetPolyphonyLimitBehavior(Zevo::BusModel*, int behavior) override
    {
        return write("stealing " + std::to_string(behavior));
    }
    ZEVO_RESULT onSetOutput(Zevo::Routable*, const ZEVO_GUID&) override { return write("routed"); }
    ZEVO_RESULT onClearOutput(Zevo::Routable*, const ZEVO_GUID&) override { return write("unrouted"); }
    // The last int is not written, so two calls that differ only there produce the same line.
    ZEVO_RESULT onSetOutputChannelLayout(Zevo::Routable*, int speakerMode, int) override
    {
        return write("output layout " + std::to_string(speakerMode));
    }
    ZEVO_RESULT onCreateParameter(const ZEVO_GUID&, bool, int type) override
    {
        return write("create parameter " + std::to_string(type));
    }
    ZEVO_RESULT onCreateParameterLayout(const ZEVO_GUID&) override { return write("create parameter layout"); }
    // Both bounds share one line, minimum first: -5 and 20 give "range -5 20".
    ZEVO_RESULT onSetRange(Zevo::ParameterModel*, float minimum, float maximum) override
    {
        return write("range " + number(minimum) + " " + number(maximum));
    }
    ZEVO_RESULT onSetDefaultValue(Zevo::ParameterModel*, float value) override
    {
        return write("default " + number(value));
    }
    ZEVO_RESULT onCreateController(const ZEVO_GUID&) override { return write("create controller"); }
    ZEVO_RESULT onDestroyController(Zevo::ControllerModel*) override { return write("destroy controller"); }
    // Attaching is reported apart from creating, by the property owner and not the factory. The
    // wording also differs from the controller owner's "add controller to owner", as both
    // overloads carry the same name.
    ZEVO_RESULT onAddController(Zevo::PropertyOwner*, int, const ZEVO_GUID&) override
    {
        return write("add controller to property");
    }
    // Overloaded with the mapping version below, which takes two floats. The unnamed float and int
    // are dropped, so a change in those alone does not show in the line.
    ZEVO_RESULT onInsertPoint(Zevo::CurveModel*, float position, float value, float, int) override
    {
        return write("insert curve point " + number(position) + " " + number(value));
    }
    // The position is an int here and is written in full: 1234567 stays "1234567", where a float
    // position would be shortened to "1.23457e+06".
    ZEVO_RESULT onInsertPointAtSamplePosition(Zevo::CurveModel*, int position, float value, float, int) override
    {
        return write("insert curve point at sample " + std::to_string(position) + " " + number(value));
    }
    ZEVO_RESULT onRemovePoint(Zevo::CurveModel*, int index) override
    {
        return write("remove curve point " + std::to_string(index));
    }
    ZEVO_RESULT onCreateMapping(const ZEVO_GUID&) override { return write("create mapping"); }
    ZEVO_RESULT onDestroyMapping(Zevo::MappingModel*) override { return write("destroy mapping"); }
    // Gives the new method but neither the owner nor the unnamed int before it, so the line does
    // not tell what the method was set on.
    ZEVO_RESULT onSetAutomationMethod(Zevo::PropertyOwner*, int, int method) override
    {
        return write("method " + std::to_string(method));
    }
    ZEVO_RESULT onSetType(Zevo::PropertyOwner*, int, int type) override { return write("type " + std::to_string(type)); }
    ZEVO_RESULT onAssignMapping(Zevo::PropertyOwner*, int, const ZEVO_GUID&) override { return write("assign mapping"); }
    ZEVO_RESULT onInsertPoint(Zevo::MappingModel*, float input, float output) override
    {
        return write("insert mapping point " + number(input) + " " + number(output));
    }

    ZEVO_RESULT onCreateEvent(const ZEVO_GUID&, const ZEVO_GUID&) override { return write("create event"); }
    ZEVO_RESULT onDestroyEvent(Zevo::EventModel*) override { return write("destroy event"); }
    ZEVO_RESULT onCreateTimeline(const ZEVO_GUID&) override { return write("create timeline"); }
    ZEVO_RESULT onAssignTimeline(Zevo::EventModel*, const ZEVO_GUID&) override { return write("assign timeline"); }
    ZEVO_RESULT onAssignMasterTrack(Zevo::EventModel*, const ZEVO_GUID&) override
    {
        return write("assign master track");
    }
    ZEVO_RESULT onAssignInputBus(Zevo::EventModel*, const ZEVO_GUID&) override { return write("assign input bus"); }
    ZEVO_RESULT onAddParameterLayout(Zevo::EventModel*, const ZEVO_GUID&) override { return write("add layout"); }
    ZEVO_RESULT onRemoveParameterLayout(Zevo::EventModel*, const ZEVO_GUID&) override
    {
        return write("remove layout");
    }
    ZEVO_RESULT onSetSchedulingMode(Zevo::EventModel*, int mode) override
    {
        return write("scheduling mode " + std::to_string(mode));
    }
    ZEVO_RESULT onSetMaximumPolyphony(Zevo::EventModel*, int count) override
    {
        return write("event polyphony " + std::to_string(count));
    }
    ZEVO_RESULT onSetPolyphonyLimitBehavior(Zevo::EventModel*, int behavior) override
    {
        return write("event stealing " + std::to_string(behavior));
    }
    ZEVO_RESULT onSetPriority(Zevo::EventModel*, int priority) override
    {
        return write("priority " + std::to_string(priority));
    }
    ZEVO_RESULT onSetDopplerScale(Zevo::EventModel*, float scale) override { return write("doppler " + number(scale)); }
    ZEVO_RESULT onSetTriggerCooldown(Zevo::EventModel*, float seconds) override
    {
        return write("cooldown " + number(seconds));
    }
    ZEVO_RESULT onAddTimelockedInstrument(Zevo::TimelineModel*, const ZEVO_GUID&, int position, int length) override
    {
        return write("add time-locked " + std::to_string(position) + " " + std::to_string(length));
    }
    ZEVO_RESULT onRemoveTimelockedInstrument(Zevo::TimelineModel*, const ZEVO_GUID&) override
    {
        return write("remove time-locked");
    }
    // Four ints arrive, and the two unnamed ones are skipped. A call ending in 0, 100, 50, 200
    // writes "reposition time-locked 50 200".
    ZEVO_RESULT onRepositionTimelockedInstrument(
        Zevo::TimelineModel*, const ZEVO_GUID&, int, int, int position, int length) override
    {
        return write("reposition time-locked " + std::to_string(position) + " " + std::to_string(length));
    }
    ZEVO_RESULT onAddTriggeredInstrument(Zevo::TimelineModel*, const ZEVO_GUID&, int position, int length) override
    {
        return write("add triggered " + std::to_string(position) + " " + std::to_string(length));
    }
    ZEVO_RESULT onRemoveTriggeredInstrument(Zevo::TimelineModel*, const ZEVO_GUID&) override
    {
        return write("remove triggered");
    }
    ZEVO_RESULT onRepositionTriggeredInstrument(
        Zevo::TimelineModel*, const ZEVO_GUID&, int, int, int position, int length) override
    {
        return write("reposition triggered " + std::to_string(position) + " " + std::to_string(length));
    }
    ZEVO_RESULT onClearPoints(Zevo::CurveModel*) override { return write("clear curve points"); }
    // The region is not written in this and the following transition callbacks, so edits to two
    // regions of a timeline read alike.
    ZEVO_RESULT onSetTransitionLength(Zevo::TimelineModel*, const Zevo::TransitionRegion*, int length) override
    {
        return write("transition length " + std::to_string(length));
    }
    ZEVO_RESULT onSetLeadInLength(Zevo::TimelineModel*, const Zevo::TransitionRegion*, int length) override
    {
        return write("lead-in length " + std::to_string(length));
    }
    ZEVO_RESULT onSetLeadOutLength(Zevo::TimelineModel*, const Zevo::TransitionRegion*, int length) override
    {
        return write("lead-out length " + std::to_string(length));
    }
    ZEVO_RESULT onCreateLeadInCurve(
        Zevo::TimelineModel*, const Zevo::TransitionRegion*, const ZEVO_GUID&, const ZEVO_GUID&) override
    {
        return write("create lead-in curve");
    }
    ZEVO_RESULT onDestroyLeadInCurve(Zevo::TimelineModel*, const Zevo::TransitionRegion*, const ZEVO_GUID&) override
    {
        return write("destroy lead-in curve");
    }
    ZEVO_RESULT onCreateLeadOutCurve(
        Zevo::TimelineModel*, const Zevo::TransitionRegion*, const ZEVO_GUID&, const ZEVO_GUID&) override
    {
        return write("create lead-out curve");
    }
    ZEVO_RESULT onDestroyLeadOutCurve(Zevo::TimelineModel*, const Zevo::TransitionRegion*, const ZEVO_GUID&) override
    {
        return write("destroy lead-out curve");
    }
    ZEVO_RESULT onCreateControllerOverride(
        Zevo::TimelineModel*, const Zevo::TransitionRegion*, const ZEVO_GUID&, const ZEVO_GUID&) override
    {
        return write("create controller override");
    }
    ZEVO_RESULT onDestroyControllerOverride(Zevo::TimelineModel*, const Zevo::TransitionRegion*, const ZEVO_GUID&) override
    {
        return write("destroy controller override");
    }
    // The word "transition" separates this from an instrument added to the timeline itself, which
    // writes "add time-locked" with the same two numbers.
    ZEVO_RESULT onAddTransitionTimelockedInstrument(
        Zevo::TimelineModel*, const Zevo::TransitionRegion*, const ZEVO_GUID&, int position, int length) override
    {
        return write("add transition time-locked " + std::to_string(position) + " " + std::to_string(length));
    }
    ZEVO_RESULT onAddTransitionTriggeredInstrument(
        Zevo::TimelineModel*, const Zevo::TransitionRegion*, const ZEVO_GUID&, int position, int length) override
    {
        return write("add transition triggered " + std::to_string(position) + " " + std::to_string(length));
    }
    ZEVO_RESULT onRemoveTransitionTimelockedInstrument(
        Zevo::TimelineModel*, const Zevo::TransitionRegion*, const ZEVO_GUID&) override
    {
        return write("remove transition time-locked");
    }
    ZEVO_RESULT onAddController(Zevo::ControllerOwner*, const ZEVO_GUID&) override
    {
        return write("add controller to owner");
    }
    ZEVO_RESULT onRemoveController(Zevo::ControllerOwner*, const ZEVO_GUID&) override
    {
        return write("remove controller from owner");
    }

private:
    // The one table of lists, applied for both joining and leaving. A further observer base needs
    // its row here too, or its overrides are not registered and stay silent.
    template <typename Operation> void eachList(Operation operation)
    {
        Zevo::ManagerModels& models = mManager->models();
        // Each cast selects the base subobject that matches the list. The bases lie at different
        // addresses within this object, so leaving must pass the pointer made by the same cast as
        // joining.
        operation(models.list(Zevo::SharedList_Factory), static_cast<Zevo::FactoryObserver*>(this));
        operation(models.list(Zevo::SharedList_PropertyOwner), static_cast<Zevo::PropertyOwnerObserver*>(this));
        operation(models.list(Zevo::SharedList_MappingModel), static_cast<Zevo::MappingModelObserver*>(this));
        operation(models.list(Zevo::SharedList_MixerStrip), static_cast<Zevo::MixerStripObserver*>(this));
        operation(models.list(Zevo::SharedList_BusModel), static_cast<Zevo::BusModelObserver*>(this));
        operation(models.list(Zevo::SharedList_Routable), static_cast<Zevo::RoutableObserver*>(this));
        operation(models.list(Zevo::SharedList_ParameterModel), static_cast<Zevo::ParameterModelObserver*>(this));
        operation(models.list(Zevo::SharedList_CurveModel), static_cast<Zevo::CurveModelObserver*>(this));
        operation(models.list(Zevo::SharedList_EventModel), static_cast<Zevo::EventModelObserver*>(this));
        operation(models.list(Zevo::SharedList_TimelineModel), static_cast<Zevo::TimelineModelObserver*>(this));
        operation(models.list(Zevo::SharedList_ControllerOwner), static_cast<Zevo::ControllerOwnerObserver*>(this));
    }

    // Keeps six significant digits and drops trailing zeros: 0.2f gives "0.2", 10.0f gives "10".
    // Values that differ only beyond the sixth digit give the same text.
    static std::string number(float value)
    {
        char text[32];
        // Negative zero compares equal to zero and is replaced, otherwise it would print as "-0"
        // and miss an expected "0". The longest result, such as "-1.17549e-38", fits the buffer
        // easily.
        std::snprintf(text, sizeof(text), "%g", value == 0.0f ? 0.0 : double(value));
        return text;
    }
    // Every override ends here, and the result is always ZEVO_OK, so recording does not report a
    // failure back to the runtime.
    ZEVO_RESULT write(const std::string& line)
    {
        lines.push_back(line);
        return ZEVO_OK;
    }

    // Not owned. Null once stop() has run.
    Zevo::Manager* mManager;
};
