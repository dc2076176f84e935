// Instrument setters through handles: values, the checks of polyphony and stealing, the event an event
// instrument plays, spawning ranges and a waveform's resource.
#include "mixer_graph.h"

#include "zevo_instrumentmodel.h"

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

// A trigger delay of (200, 100) is stored and announced as it stands, while a spawn range of (0.2,
// 0.1) is refused because its minimum exceeds its maximum. The result tells which object failed to
// resolve: the one being edited gives ZEVO_ERR_INVALID_HANDLE, an event passed as argument gives
// ZEVO_ERR_INVALID_PARAM.
TEST(HandleInstrumentSetters, Table)
{
    // Returns the graph's own handle for #20 as an InstrumentHandle, so rows call the setters that
    // instruments share. They capture `i` by reference, which holds because the table runs before
    // this function returns.
    auto i = [](MixerGraph& g) -> InstrumentHandle& { return g.instrument; };
    // Polyphony must be at least 1; 2147483647, the largest 32-bit int, is passed on unchanged,
    // while 0 fails. Of the limit behaviours tried, 3 is accepted, 1 is refused as Virtualize and
    // 4 fails the check against Max. A player takes an event only while it has none, so changing
    // events means calling clearEvent first.
    HandleTest::runEditCases<MixerGraph>({
        {"volume", nullptr, [&](MixerGraph& g) { return i(g).setVolume(-3.0f); }, ZEVO_OK, "", {"Instrument.onSetVolume(#20, -3)"}},
        {"looping", nullptr, [&](MixerGraph& g) { return i(g).setLoopCount(-1); }, ZEVO_OK, "", {"Instrument.onSetLoopCount(#20, -1)"}},
        {"a reversed trigger delay is stored", nullptr, [&](MixerGraph& g) { return i(g).setTriggerDelay(200.0f, 100.0f); }, ZEVO_OK,
         "", {"Instrument.onSetTriggerDelay(#20, 200, 100)"}},
        {"quantization", nullptr, [&](MixerGraph& g) { return i(g).setQuantization(2, 1); }, ZEVO_OK, "",
         {"Instrument.onSetQuantization(#20, 2, 1)"}},
        {"an empty auto-pitch parameter clears the link", nullptr, [&](MixerGraph& g) { return i(g).setAutoPitchParameter(ParameterHandle()); },
         ZEVO_OK, "", {"Instrument.onSetAutoPitchParameter(#20, 0)"}},
        {"unlimited polyphony", nullptr, [&](MixerGraph& g) { return i(g).setMaximumPolyphony(2147483647); }, ZEVO_OK, "",
         {"Instrument.onSetMaximumPolyphony(#20, 2147483647)"}},
        {"no polyphony", nullptr, [&](MixerGraph& g) { return i(g).setMaximumPolyphony(0); }, ZEVO_ERR_INVALID_PARAM,
         "polyphony > 0", {}},
        {"virtualize", nullptr, [&](MixerGraph& g) { return i(g).setPolyphonyLimitBehavior(1); }, ZEVO_ERR_INVALID_PARAM,
         "behavior != PolyphonyLimitBehavior::Virtualize", {}},
        {"beyond the behaviours", nullptr, [&](MixerGraph& g) { return i(g).setPolyphonyLimitBehavior(4); }, ZEVO_ERR_INVALID_PARAM,
         "behavior < PolyphonyLimitBehavior::Max", {}},
        {"steal the quietest", nullptr, [&](MixerGraph& g) { return i(g).setPolyphonyLimitBehavior(3); }, ZEVO_OK, "",
         {"Instrument.onSetPolyphonyLimitBehavior(#20, 3)"}},
        {"play an event", nullptr, [](MixerGraph& g) { return g.player.setEvent(g.bare); }, ZEVO_OK, "",
         {"EventInstrument.onSetEvent(#92, #84)"}},
        {"play a second event", [](MixerGraph& g) { EXPECT_EQ(g.player.setEvent(g.bare), ZEVO_OK); },
         [](MixerGraph& g) { return g.player.setEvent(g.event); }, ZEVO_ERR_INVALID_PARAM, "!m->mEventID.isValid()", {}},
        {"play an event that does not resolve", nullptr, [](MixerGraph& g) { return g.player.setEvent(EventHandle(guid(998), g.rt.lookup())); },
         ZEVO_ERR_INVALID_PARAM, "event", {}},
        {"snapshot intensity", nullptr, [](MixerGraph& g) { return g.player.setSnapshotIntensity(50.0f); }, ZEVO_OK, "",
         {"EventInstrument.onSetSnapshotIntensity(#92, 50)"}},
        {"a spawn range", nullptr, [](MixerGraph& g) { return g.spawning.setSpawnTimeRange(0.1f, 0.2f); }, ZEVO_OK, "",
         {"Spawning.onSetSpawnTimeRange(#91, 0.1, 0.2)"}},
        {"a reversed spawn range", nullptr, [](MixerGraph& g) { return g.spawning.setSpawnTimeRange(0.2f, 0.1f); },
         ZEVO_ERR_INVALID_PARAM, "minimum <= maximum", {}},
        {"a resource", nullptr, [](MixerGraph& g) { return g.instrument.setResource(LooseWaveformResourceHandle(guid(97), g.rt.lookup())); },
         ZEVO_OK, "", {"Waveform.onSetResource(#20, #97)"}},
        {"an initial seek time", nullptr, [&](MixerGraph& g) { return i(g).setInitialSeekTime(0.25f); }, ZEVO_OK, "",
         {"Instrument.onSetInitialSeekTime(#20, 0.25)"}},
        {"a programmer instrument's name", nullptr,
         [](MixerGraph& g) { return g.programmer.setInstrumentName(RuntimeString("dialogue")); }, ZEVO_OK, "",
         {"Programmer.onSetInstrumentName(#93, \"dialogue\")"}},
        {"an empty name", nullptr, [](MixerGraph& g) { return g.programmer.setInstrumentName(RuntimeString()); }, ZEVO_OK, "",
         {"Programmer.onSetInstrumentName(#93, \"\")"}},
        {"a programmer instrument that does not resolve", nullptr,
         [](MixerGraph& g) { return ProgrammerInstrumentHandle(guid(999), g.rt.lookup()).setInstrumentName(RuntimeString("a")); },
         ZEVO_ERR_INVALID_HANDLE, "m != 0", {}},
        {"an instrument that does not resolve", nullptr,
         [](MixerGraph& g) { return MixinValue<InstrumentHandle>(guid(999), g.rt.lookup()).setVolume(1.0f); }, ZEVO_ERR_INVALID_HANDLE,
         "m != 0", {}},
    });
}

TEST(HandleInstrumentSetters, PlayingAnEventLinksBothSidesAndClearingUndoesIt)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.player.setEvent(g.bare), ZEVO_OK);
    EXPECT_TRUE(g.find<EventInstrumentModel>(guid(92))->mEvent == guid(84));
    // The event keeps its players in this list. An entry left after clearEvent would name #92 as
    // player of an event it no longer plays.
    EXPECT_EQ(g.find<EventModel>(guid(84))->mParentInstruments.count(), 1);
    ASSERT_EQ(g.player.clearEvent(), ZEVO_OK);
    EXPECT_EQ(g.find<EventModel>(guid(84))->mParentInstruments.count(), 0);
    // setEvent refuses a player whose event id is still set, so this succeeds only because
    // clearEvent reset it.
    EXPECT_EQ(g.player.setEvent(g.event), ZEVO_OK) << "after clearing, another event can be played";
    // #84 lost its player entry above, so its destruction has no link to undo, and #92 must go on
    // playing #12, the event set just before.
    ASSERT_EQ(g.bare.destroy(), ZEVO_OK) << "an unplayed event goes without touching the player";
    EXPECT_TRUE(g.find<EventInstrumentModel>(guid(92))->mEvent == guid(12));
}

TEST(HandleInstrumentSetters, SeekTimeAndNameAreStored)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.instrument.setInitialSeekTime(1.5f), ZEVO_OK);
    // Starts at 0 so that the comparison with 1.5 fails if the getter writes nothing.
    float stored = 0.0f;
    ASSERT_EQ(g.find<WaveformInstrumentModel>(guid(20))->getDefaultValue(9, &stored), ZEVO_OK);
    EXPECT_EQ(stored, 1.5f) << "the seek time is the instrument's property 9";
    ASSERT_EQ(g.programmer.setInstrumentName(RuntimeString("line_01")), ZEVO_OK);
    // The model is looked up once and read again after the second set, which relies on the setter
    // changing the name inside the same model object.
    ProgrammerInstrumentModel* p = g.find<ProgrammerInstrumentModel>(guid(93));
    EXPECT_STREQ(p->mInstrumentName.c_str(), "line_01");
    // An empty name replaces "line_01" rather than being ignored, which shows only because a
    // nonempty name was stored before.
    ASSERT_EQ(g.programmer.setInstrumentName(RuntimeString("")), ZEVO_OK);
    EXPECT_STREQ(p->mInstrumentName.c_str(), "");
}
