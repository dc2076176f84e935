// The order in which a timeline model's observers are notified, as a playing timeline receives it: every
// timeline edit through a handle reaches the observer operation at a fixed place in the interface's table of
// virtual operations (0 the time-locked instrument added, ... 45 the time signature set), which an observer on
// the model's own list records by the place of the operation it receives.
#include "timeline_graph.h"

#include <stdint.h>
#include <string.h>

using namespace Zevo;
using HandleTest::TimelineGraph;
using RuntimeTest::guid;

namespace {

/// The place of a virtual operation in its class's table, read from the member pointer as the platform's C++
/// ABI lays it out (the table offset in bytes plus one).
template <typename F> long tableIndex(F op)
{
    // The pointer to a member function holds a function word followed by an adjustment of the
    // object pointer. A platform with another size would make the read below meaningless, so it is
    // stopped at compile time.
    static_assert(sizeof(F) == 2 * sizeof(uintptr_t), "a member pointer of two words");
    uintptr_t words[2];
    // Copying the bytes is the permitted way to look inside a member pointer, as the language has
    // no cast from it to an integer.
    memcpy(words, &op, sizeof(words));
    // Undoes the plus one, then turns bytes into entries. With 8-byte pointers the third entry
    // lies at offset 16 and is stored as 17, so (17 - 1) / 8 gives 2. The operation must be
    // virtual: for a plain member function the word is an address and the result means nothing.
    return (long)((words[0] - 1) / sizeof(void*));
}

// Defines one override that passes its own member pointer to seen(). The variable arguments carry
// the parameter types with their commas, and the parameters stay unnamed because their values are
// not used. "override" makes the compiler reject a line whose types differ from the interface,
// which would otherwise add a new function that no notification reaches. The pointer is taken from
// the interface, so the place belongs to its table.
#define SLOT(op, ...)                                                                                        \
    ZEVO_RESULT op(__VA_ARGS__) override { return seen(&TimelineModelObserver::op); }

/// Records the place, counted from the interface's first operation, of each operation it receives.
struct SlotRecorder : TimelineModelObserver
{
    template <typename F> ZEVO_RESULT seen(F op)
    {
        // Subtracting the place of the first timeline operation removes whatever entries stand
        // before it in the table, such as a virtual destructor. If that operation stood at 2 and
        // the received one at 5, the recorded place would be 3.
        slots.push_back(tableIndex(op) - tableIndex(&TimelineModelObserver::onAddTimelockedInstrument));
        // Success is required here, since an observer's error is handed back as the result of the
        // edit and would fail the check on it.
        return ZEVO_OK;
    }
    // Only shortens the lines below. It names the same pointer type as the interface, so the
    // overrides still match.
    typedef const TransitionRegion* Region;
    // The order of these lines does not affect the recorded numbers, which come from the
    // interface's own declarations. They follow that order so that the expected numbers can be
    // counted off here: the sustain point lines, for example, are the seventh and eighth and stand
    // for 6 and 7.
    SLOT(onAddTimelockedInstrument, TimelineModel*, const ZEVO_GUID&, int, int)
    SLOT(onRepositionTimelockedInstrument, TimelineModel*, const ZEVO_GUID&, int, int, int, int)
    SLOT(onRemoveTimelockedInstrument, TimelineModel*, const ZEVO_GUID&)
    SLOT(onAddTriggeredInstrument, TimelineModel*, const ZEVO_GUID&, int, int)
    SLOT(onRepositionTriggeredInstrument, TimelineModel*, const ZEVO_GUID&, int, int, int, int)
    SLOT(onRemoveTriggeredInstrument, TimelineModel*, const ZEVO_GUID&)
    SLOT(onAddSustainPoint, TimelineModel*, int)
    SLOT(onRemoveSustainPoint, TimelineModel*, int)
    SLOT(onCreateNamedMarker, TimelineModel*, const NamedMarker*)
    SLOT(onDestroyingNamedMarker, TimelineModel*, const NamedMarker*)
    SLOT(onDestroyNamedMarker, TimelineModel*, const NamedMarker*)
    SLOT(onCreateTransitionRegion, TimelineModel*, Region)
    SLOT(onDestroyingTransitionRegion, TimelineModel*, Region)
    SLOT(onDestroyTransitionRegion, TimelineModel*, Region)
    SLOT(onCreateTempoMarker, TimelineModel*, const TempoMarker*)
    SLOT(onDestroyTempoMarker, TimelineModel*, const TempoMarker*)
    SLOT(onSetMarkerName, TimelineModel*, const NamedMarker*, const char*)
    SLOT(onSetMarkerPosition, TimelineModel*, const NamedMarker*, int)
    SLOT(onSetTransitionLength, TimelineModel*, Region, int)
    SLOT(onSetLeadInLength, TimelineModel*, Region, int)
    SLOT(onSetLeadOutLength, TimelineModel*, Region, int)
    SLOT(onCreateControllerOverride, TimelineModel*, Region, const ZEVO_GUID&, const ZEVO_GUID&)
    SLOT(onDestroyControllerOverride, TimelineModel*, Region, const ZEVO_GUID&)
    SLOT(onCreateLeadInCurve, TimelineModel*, Region, const ZEVO_GUID&, const ZEVO_GUID&)
    SLOT(onDestroyLeadInCurve, TimelineModel*, Region, const ZEVO_GUID&)
    SLOT(onCreateLeadOutCurve, TimelineModel*, Region, const ZEVO_GUID&, const ZEVO_GUID&)
    SLOT(onDestroyLeadOutCurve, TimelineModel*, Region, const ZEVO_GUID&)
    SLOT(onAssignCurveMapping, TimelineModel*, Region, const ZEVO_GUID&)
    SLOT(onSetTransitionDestination, TimelineModel*, Region, const NamedMarker*)
    SLOT(onClearTransitionDestination, TimelineModel*, Region)
    SLOT(onSetTransitionRange, TimelineModel*, Region, int, int)
    SLOT(onAddParameterCondition, TimelineModel*, Region, const ZEVO_GUID&, float, float)
    SLOT(onRemoveParameterCondition, TimelineModel*, Region, const ZEVO_GUID&, float, float)
    SLOT(onSetTransitionQuantization, TimelineModel*, Region, int, int)
    SLOT(onSetTransitionPriorityIndex, TimelineModel*, Region, int)
    SLOT(onSetTransitionChance, TimelineModel*, Region, float)
    SLOT(onSetAllowImmediateTransitions, TimelineModel*, Region, bool)
    SLOT(onAddTransitionTriggeredInstrument, TimelineModel*, Region, const ZEVO_GUID&, int, int)
    SLOT(onRemoveTransitionTriggeredInstrument, TimelineModel*, Region, const ZEVO_GUID&)
    SLOT(onRepositionTransitionTriggeredInstrument, TimelineModel*, Region, const ZEVO_GUID&, int, int)
    SLOT(onAddTransitionTimelockedInstrument, TimelineModel*, Region, const ZEVO_GUID&, int, int)
    SLOT(onRemoveTransitionTimelockedInstrument, TimelineModel*, Region, const ZEVO_GUID&)
    SLOT(onRepositionTransitionTimelockedInstrument, TimelineModel*, Region, const ZEVO_GUID&, int, int)
    SLOT(onSetTempoMarkerPosition, TimelineModel*, const TempoMarker*, int)
    SLOT(onSetTempo, TimelineModel*, const TempoMarker*, float)
    SLOT(onSetTimeSignature, TimelineModel*, const TempoMarker*, const TimeSignature*)

    std::vector<long> slots;
};

#undef SLOT

// One edit with the full, ordered list of places it must reach. The preparation may be empty; it
// runs before the recorder is registered, so its own notifications do not appear in the list.
struct SlotCase
{
    const char* name;
    std::function<void(TimelineGraph&)> prepare;
    std::function<ZEVO_RESULT(TimelineGraph&)> edit;
    std::vector<long> slots;
};

BusWithInputsHandle trackBus(TimelineGraph& g) { return g.inputsOf(guid(10)); }
// Builds a handle from ids alone, without creating or checking anything. It resolves only after
// addMarker has run on the same graph; tempo() depends on addTempo in the same way.
NamedMarkerHandle marker(TimelineGraph& g) { return NamedMarkerHandle(guid(83), g.rt.lookup(), guid(100)); }
TempoMarkerHandle tempo(TimelineGraph& g) { return TempoMarkerHandle(guid(83), g.rt.lookup(), guid(101)); }
TransitionTimelineHandle transition(TimelineGraph& g) { return g.region.transitionTimeline(); }
// Has the signature of a preparation step so that it can stand in the table directly. The local
// handle may go, as the marker stays in the model and marker() reaches it again by its id, 100.
void addMarker(TimelineGraph& g)
{
    NamedMarkerHandle h;
    EXPECT_EQ(g.timeline.createNamedMarker(guid(100), &h), ZEVO_OK);
}
// The tempo counterpart, under id 101. The marker keeps the position it was created with, as none
// of the cases that use it depend on where it lies.
void addTempo(TimelineGraph& g)
{
    TempoMarkerHandle h;
    EXPECT_EQ(g.timeline.createTempoMarker(guid(101), &h), ZEVO_OK);
}

} // namespace

TEST(HandleTimelineSlots, EachTimelineEditReachesItsPlaceInTheObserverTable)
{
    // assignCurveMapping takes a pointer, so the id needs an address. Static storage lets the
    // lambda use it without a capture and keeps it alive beyond the call.
    static ZEVO_GUID mapping = guid(130);
    // Between them the cases must reach all places from 0 to 45, which the loop at the end
    // verifies. A new observer operation needs a SLOT line, a case here and a larger count there;
    // one inserted in the middle of the interface also shifts the numbers after it.
    const std::vector<SlotCase> cases = {
        { "time-locked instrument added", nullptr,
          [](TimelineGraph& g) { return g.timeline.timeLockedInstruments().add(g.instrument, 0, 10); }, { 0 } },
        { "time-locked instrument repositioned",
          [](TimelineGraph& g) { EXPECT_EQ(g.timeline.timeLockedInstruments().add(g.instrument, 0, 10), ZEVO_OK); },
          [](TimelineGraph& g) { return g.timeline.timeLockedInstruments().reposition(g.instrument, 5, 10); }, { 1 } },
        { "time-locked instrument removed",
          [](TimelineGraph& g) { EXPECT_EQ(g.timeline.timeLockedInstruments().add(g.instrument, 0, 10), ZEVO_OK); },
          [](TimelineGraph& g) { return g.timeline.timeLockedInstruments().remove(g.instrument); }, { 2 } },
        { "triggered instrument added", nullptr,
          [](TimelineGraph& g) { return g.timeline.triggeredInstruments().add(g.instrument, 0, 10); }, { 3 } },
        { "triggered instrument repositioned",
          [](TimelineGraph& g) { EXPECT_EQ(g.timeline.triggeredInstruments().add(g.instrument, 0, 10), ZEVO_OK); },
          [](TimelineGraph& g) { return g.timeline.triggeredInstruments().reposition(g.instrument, 5, 10); }, { 4 } },
        { "triggered instrument removed",
          [](TimelineGraph& g) { EXPECT_EQ(g.timeline.triggeredInstruments().add(g.instrument, 0, 10), ZEVO_OK); },
          [](TimelineGraph& g) { return g.timeline.triggeredInstruments().remove(g.instrument); }, { 5 } },
        { "sustain point added", nullptr, [](TimelineGraph& g) { return g.timeline.sustainPoints().add(480); }, { 6 } },
        { "sustain point removed", [](TimelineGraph& g) { EXPECT_EQ(g.timeline.sustainPoints().add(480), ZEVO_OK); },
          [](TimelineGraph& g) { return g.timeline.sustainPoints().remove(480); }, { 7 } },
        { "named marker created", nullptr,
          [](TimelineGraph& g) {
              // The create call needs somewhere to put the new handle, but the case looks only at
              // the notification, so the handle is dropped.
              NamedMarkerHandle h;
              return g.timeline.createNamedMarker(guid(100), &h);
          },
          { 8 } },
        { "named marker destroyed: told twice", addMarker, [](TimelineGraph& g) { return marker(g).destroy(); }, { 9, 10 } },
        { "region created", nullptr,
          [](TimelineGraph& g) {
              // Uses id 111 because the graph already has its region 110 on this timeline.
              TransitionRegionHandle h;
              return g.timeline.createTransitionRegion(guid(111), &h);
          },
          { 11 } },
        { "region destroyed: told twice", nullptr, [](TimelineGraph& g) { return g.region.destroy(); }, { 12, 13 } },
        { "region destroyed with its instruments, each removed between",
          [](TimelineGraph& g) {
              // Two different instruments are needed, since one that is already on a timeline list
              // is refused by another. The expected 12, 38, 41, 13 reads: region about to go,
              // triggered instrument removed, time-locked instrument removed, region gone.
              // Observers thus hear of both removals while they still know the region.
              EXPECT_EQ(transition(g).addTriggeredInstrument(g.instrument, 0, 10), ZEVO_OK);
              EXPECT_EQ(transition(g).addTimelockedInstrument(g.second, 0, 10), ZEVO_OK);
          },
          [](TimelineGraph& g) { return g.region.destroy(); }, { 12, 38, 41, 13 } },
        { "tempo marker created", nullptr,
          [](TimelineGraph& g) {
              // Tempo markers have no "destroying" operation in the interface, so the destroy case
              // after this one expects the single place 15, unlike the pairs for named markers and
              // regions.
              TempoMarkerHandle h;
              return g.timeline.createTempoMarker(guid(101), &h);
          },
          { 14 } },
        { "tempo marker destroyed", addTempo, [](TimelineGraph& g) { return tempo(g).destroy(); }, { 15 } },
        { "marker name set", addMarker, [](TimelineGraph& g) { return marker(g).setName("Chorus"); }, { 16 } },
        { "marker moved", addMarker, [](TimelineGraph& g) { return marker(g).setPosition(4800); }, { 17 } },
        { "transition length set", nullptr, [](TimelineGraph& g) { return transition(g).setLength(48000); }, { 18 } },
        { "lead-in length set", nullptr, [](TimelineGraph& g) { return transition(g).setLeadInLength(480); }, { 19 } },
        { "lead-out length set", nullptr, [](TimelineGraph& g) { return transition(g).setLeadOutLength(960); }, { 20 } },
        { "controller override created", nullptr,
          [](TimelineGraph& g) {
              CurveHandle c;
              // Id 120 is for the new curve, while the controller says what is overridden. Removal
              // later names the controller and not the curve.
              return g.region.createControllerOverride(g.controller, guid(120), &c);
          },
          { 21 } },
        { "controller override destroyed",
          [](TimelineGraph& g) {
              CurveHandle c;
              // EXPECT reports a failed preparation by itself; without the override the destroy
              // below would have nothing to remove.
              EXPECT_EQ(g.region.createControllerOverride(g.controller, guid(120), &c), ZEVO_OK);
          },
          [](TimelineGraph& g) { return g.region.destroyControllerOverride(g.controller); }, { 22 } },
        { "lead-in curve created", nullptr,
          [](TimelineGraph& g) {
              CurveHandle c;
              // A lead-in curve belongs to a bus, here the one with id 10, and 122 is the id given
              // to the curve itself.
              return g.region.createLeadInCurve(trackBus(g), guid(122), &c);
          },
          { 23 } },
        { "lead-in curve destroyed",
          [](TimelineGraph& g) {
              CurveHandle c;
              // The curve's handle is not kept, because the destroy call finds the curve by its
              // bus.
              EXPECT_EQ(g.region.createLeadInCurve(trackBus(g), guid(122), &c), ZEVO_OK);
          },
          [](TimelineGraph& g) { return g.region.destroyLeadInCurve(trackBus(g)); }, { 24 } },
        { "lead-out curve created", nullptr,
          [](TimelineGraph& g) {
              CurveHandle c;
              // Uses the same bus as the lead-in cases, so what tells the two kinds apart is the
              // operation called and the place it reaches.
              return g.region.createLeadOutCurve(trackBus(g), guid(123), &c);
          },
          { 25 } },
        { "lead-out curve destroyed",
          [](TimelineGraph& g) {
              CurveHandle c;
              EXPECT_EQ(g.region.createLeadOutCurve(trackBus(g), guid(123), &c), ZEVO_OK);
          },
          [](TimelineGraph& g) { return g.region.destroyLeadOutCurve(trackBus(g)); }, { 26 } },
        { "curve mapping assigned", nullptr, [](TimelineGraph& g) { return g.region.assignCurveMapping(&mapping); }, { 27 } },
        { "destination set", addMarker, [](TimelineGraph& g) { return g.region.setDestination(marker(g)); }, { 28 } },
        { "destination cleared", nullptr, [](TimelineGraph& g) { return g.region.clearDestination(); }, { 29 } },
        { "range set", nullptr, [](TimelineGraph& g) { return g.region.setRange(500, 600); }, { 30 } },
        { "parameter condition added", nullptr,
          [](TimelineGraph& g) { return g.region.addParameterCondition(g.parameter, 0.0f, 1.0f); }, { 31 } },
        { "parameter condition removed",
          [](TimelineGraph& g) { EXPECT_EQ(g.region.addParameterCondition(g.parameter, 0.0f, 1.0f), ZEVO_OK); },
          [](TimelineGraph& g) { return g.region.removeParameterCondition(g.parameter, 0.0f, 1.0f); }, { 32 } },
        { "quantisation set", nullptr, [](TimelineGraph& g) { return g.region.setQuantization(2, 1); }, { 33 } },
        { "priority set", nullptr, [](TimelineGraph& g) { return g.region.setPriorityIndex(3); }, { 34 } },
        { "chance set", nullptr, [](TimelineGraph& g) { return g.region.setTransitionChance(25.0f); }, { 35 } },
        { "immediate transitions allowed", nullptr,
          [](TimelineGraph& g) { return g.region.setAllowImmediateTransitions(true); }, { 36 } },
        { "transition triggered instrument added", nullptr,
          [](TimelineGraph& g) { return transition(g).addTriggeredInstrument(g.instrument, 10, 20); }, { 37 } },
        { "transition triggered instrument removed",
          [](TimelineGraph& g) { EXPECT_EQ(transition(g).addTriggeredInstrument(g.instrument, 10, 20), ZEVO_OK); },
          [](TimelineGraph& g) { return transition(g).removeTriggeredInstrument(g.instrument); }, { 38 } },
        { "transition triggered instrument repositioned",
          [](TimelineGraph& g) { EXPECT_EQ(transition(g).addTriggeredInstrument(g.instrument, 10, 20), ZEVO_OK); },
          [](TimelineGraph& g) { return transition(g).repositionTriggeredInstrument(g.instrument, 30, 40); }, { 39 } },
        { "transition time-locked instrument added", nullptr,
          [](TimelineGraph& g) { return transition(g).addTimelockedInstrument(g.instrument, 10, 20); }, { 40 } },
        { "transition time-locked instrument removed",
          [](TimelineGraph& g) { EXPECT_EQ(transition(g).addTimelockedInstrument(g.instrument, 10, 20), ZEVO_OK); },
          [](TimelineGraph& g) { return transition(g).removeTimelockedInstrument(g.instrument); }, { 41 } },
        { "transition time-locked instrument repositioned",
          [](TimelineGraph& g) { EXPECT_EQ(transition(g).addTimelockedInstrument(g.instrument, 10, 20), ZEVO_OK); },
          [](TimelineGraph& g) { return transition(g).repositionTimelockedInstrument(g.instrument, 5, 6); }, { 42 } },
        { "tempo marker moved", addTempo, [](TimelineGraph& g) { return tempo(g).setPosition(5); }, { 43 } },
        { "tempo set", addTempo, [](TimelineGraph& g) { return tempo(g).setTempo(120.0f); }, { 44 } },
        { "time signature set", addTempo, [](TimelineGraph& g) { return tempo(g).setTimeSignature(6, 8); }, { 45 } },
    };
    // One flag for each place from 0 to 45. The size matches the bound in the loop below, and the
    // two have to change together.
    std::vector<bool> reached(46, false);
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh graph for each case keeps the fixed ids 100, 101 and 111 free to be created
        // again and leaves no earlier edit behind.
        TimelineGraph g;
        ASSERT_TRUE(g.rt.ready());
        if (c.prepare)
            c.prepare(g);
        SlotRecorder recorder;
        // Registered after the preparation, so the list starts empty at the edit. The recorder
        // joins the model's own observer list, as a playing timeline would.
        ASSERT_EQ(g.timelineModel()->mTimelineObservers.registerObserver(&recorder), ZEVO_OK);
        // EXPECT and not ASSERT: an early return here would skip the unlinking at the end of the
        // loop while the recorder is destroyed.
        EXPECT_EQ(c.edit(g), ZEVO_OK);
        // Comparing the whole list also catches a notification that is repeated, out of order or
        // not wanted at all.
        EXPECT_EQ(recorder.slots, c.slots);
        // The range test protects the flags from an index outside them. A place beyond 45 would
        // already have failed the comparison above, but the loop goes on after that failure.
        for (long s : recorder.slots)
            if (s >= 0 && s < 46)
                reached[(size_t)s] = true;
        // Takes the recorder off the model's list before it goes out of scope. It is destroyed
        // before the graph, which was declared earlier, so the list would otherwise still link to
        // a dead object.
        recorder.observerNode()->removeNode();
    }
    // Guards the table itself: if a case is dropped, its place stays false and is named here, even
    // though the remaining cases pass.
    for (size_t s = 0; s < reached.size(); s++)
        EXPECT_TRUE(reached[s]) << "slot " << s << " is reached by some edit";
}
