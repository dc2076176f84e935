// The structure of events through handles: parameter layouts, instrument placements on layouts, playlists,
// event instruments, programmer names and user properties, with their notification tables.
#include "mixer_graph.h"

#include "zevo_instrumentmodel.h"
#include "zevo_timelinemodel.h"

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

namespace {

/// Event instrument #92 plays event #84 (the link the event-instrument setter makes).
void playBare(MixerGraph& g)
{
    // The link has two sides, both written straight into the models: the player's mEvent here and
    // the event's mParentInstruments on the next line. With this side alone, removeParentLink ends
    // in ZEVO_ERR_INTERNAL, as a row of the event instrument table shows.
    g.find<EventInstrumentModel>(guid(92))->mEvent = guid(84);
    EXPECT_EQ(g.find<EventModel>(guid(84))->mParentInstruments.add(guid(92)), ZEVO_OK);
}

} // namespace

// An event takes a layout only if the layout has no parent yet. Adding #81 twice to one event
// breaks that rule too, yet the check reported is the one for duplicates, so it has to run first.
TEST(HandleEventLists, LayoutsAndPlacementsTable)
{
    // A row holds a name, an optional setup, the edit, its result, the text of the failed
    // assertion and the expected notifications. Those of the setup do not count: the row where a
    // layout leaves adds it first, yet lists just onRemoveParameterLayout. Rows need a graph
    // untouched by the others, since the first gives #81 to event #84 and the second gives it to
    // another event.
    HandleTest::runEditCases<MixerGraph>({
        {"a layout joins an event", nullptr, [](MixerGraph& g) { return g.bare.parameterLayouts().add(g.l0); }, ZEVO_OK, "",
         {"Event.onAddParameterLayout(#84, #81)"}},
        {"a layout of another event", [](MixerGraph& g) { EXPECT_EQ(g.event.parameterLayouts().add(g.l0), ZEVO_OK); },
         [](MixerGraph& g) { return g.bare.parameterLayouts().add(g.l0); }, ZEVO_ERR_INVALID_PARAM, "!layout->parent().isValid()", {}},
        {"the same layout twice", [](MixerGraph& g) { EXPECT_EQ(g.bare.parameterLayouts().add(g.l0), ZEVO_OK); },
         [](MixerGraph& g) { return g.bare.parameterLayouts().add(g.l0); }, ZEVO_ERR_INVALID_PARAM,
         "!evt->parameterLayouts().contains(layout->id())", {}},
        {"a layout leaves", [](MixerGraph& g) { EXPECT_EQ(g.bare.parameterLayouts().add(g.l0), ZEVO_OK); },
         [](MixerGraph& g) { return g.bare.parameterLayouts().remove(g.l0); }, ZEVO_OK, "", {"Event.onRemoveParameterLayout(#84, #81)"}},
        {"a layout the event lacks", nullptr, [](MixerGraph& g) { return g.bare.parameterLayouts().remove(g.l0); },
         ZEVO_ERR_INVALID_PARAM, "itr.isValid()", {}},
        {"a placement", nullptr, [](MixerGraph& g) { return g.l0.instruments().add(g.instrument, 0.25f, 0.5f); }, ZEVO_OK, "",
         {"Layout.onAddInstrument(#81, #20, 0.25, 0.5)"}},
        {"a placement of an instrument that does not resolve", nullptr,
         [](MixerGraph& g) { return g.l0.instruments().add(MixinValue<InstrumentHandle>(guid(998), g.rt.lookup()), 0, 1); },
         ZEVO_ERR_INVALID_PARAM, "instrument != 0", {}},
        {"the nearest placement goes",
         [](MixerGraph& g) {
             // Equal lengths leave the start to decide: asked for (4.5, 1.2), removal takes the
             // placement at 5, which is 0.5 away, and not the one at 0, which is 4.5 away. The
             // notification carries the stored pair (5, 1), not the pair asked for.
             EXPECT_EQ(g.l0.instruments().add(g.instrument, 0.0f, 1.0f), ZEVO_OK);
             EXPECT_EQ(g.l0.instruments().add(g.instrument, 5.0f, 1.0f), ZEVO_OK);
         },
         [](MixerGraph& g) { return g.l0.instruments().remove(g.instrument, 4.5f, 1.2f); }, ZEVO_OK, "",
         {"Layout.onRemoveInstrument(#81, #20, 5, 1)"}},
        {"removing a placement the instrument lacks is silent", nullptr,
         [](MixerGraph& g) { return g.l0.instruments().remove(g.instrument, 0.0f, 1.0f); }, ZEVO_ERR_INVALID_PARAM, "", {}},
        {"a placement moves in place", [](MixerGraph& g) { EXPECT_EQ(g.l0.instruments().add(g.instrument, 1.0f, 2.0f), ZEVO_OK); },
         [](MixerGraph& g) { return g.l0.instruments().reposition(g.instrument, 1.0f, 2.0f, 3.0f, 4.0f); }, ZEVO_OK, "",
         {"Layout.onRepositionInstrument(#81, #20, 1, 2, 3, 4)"}},
        {"moving with an instrument that does not resolve", nullptr,
         [](MixerGraph& g) { return g.l0.instruments().reposition(MixinValue<InstrumentHandle>(guid(998), g.rt.lookup()), 0, 0, 1, 1); },
         ZEVO_ERR_INVALID_HANDLE, "instrument.isValid()", {}},
    });
}

TEST(HandleEventLists, PlacementsKeepTheirOrderAndTheLayoutOnceOnTheInstrument)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ParameterLayoutInstrumentListHandle list = g.l0.instruments();
    ZevoTest::LogCapture capture(ZEVO_DEBUG_WARNING);
    // All three starts are equal, so length decides the order, and the longest, added first, must
    // end up last. A full duplicate is accepted with a warning.
    ASSERT_EQ(list.add(g.instrument, 2.0f, 1.0f), ZEVO_OK);
    ASSERT_EQ(list.add(g.instrument, 2.0f, 0.5f), ZEVO_OK);
    ASSERT_EQ(list.add(g.instrument, 2.0f, 0.5f), ZEVO_OK);
    // The first add finds nothing, the second meets one placement and the third meets two: 0 + 1 +
    // 2 = 3. The second add differs in length from the placement it meets, so a different length
    // does not prevent the warning.
    EXPECT_EQ(capture.count("Adding duplicate instrument"), 3) << "one warning per existing placement the walk meets";
    ParameterLayoutModel* layout = g.find<ParameterLayoutModel>(guid(81));
    ASSERT_EQ(layout->mInstruments.count(), 3);
    EXPECT_EQ(layout->mInstruments[0].length, 0.5f);
    EXPECT_EQ(layout->mInstruments[1].length, 0.5f);
    EXPECT_EQ(layout->mInstruments[2].length, 1.0f);
    WaveformInstrumentModel* instrument = g.find<WaveformInstrumentModel>(guid(20));
    EXPECT_EQ(instrument->mParameterLayouts.count(), 1);

    int index = -2;
    // The stored lengths 0.5, 0.5 and 1 are each 0.25 from the 0.75 asked for, at the same start,
    // so all three tie.
    EXPECT_EQ(list.findNearest(g.instrument, 2.0f, 0.75f, &index), ZEVO_OK);
    EXPECT_EQ(index, 0) << "of equal distances the first wins";
    // An instrument without a placement fails and still writes the index, so the caller sees -1
    // and not the 0 left by the lookup before.
    EXPECT_EQ(list.findNearest(g.second, 2.0f, 0.75f, &index), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(index, -1);

    // The placement (2, 1) at index 2 becomes (0, 9). Its start is now the smallest, yet the list
    // is not sorted again, so code must not rely on ascending starts after a reposition.
    ASSERT_EQ(list.reposition(g.instrument, 2.0f, 1.0f, 0.0f, 9.0f), ZEVO_OK);
    EXPECT_EQ(layout->mInstruments[2].start, 0.0f) << "a moved placement keeps its position in the list";
    ASSERT_EQ(list.remove(g.instrument, 2.0f, 0.5f), ZEVO_OK);
    ASSERT_EQ(list.remove(g.instrument, 2.0f, 0.5f), ZEVO_OK);
    EXPECT_EQ(instrument->mParameterLayouts.count(), 1) << "the layout stays while a placement is left";
    // Removal takes the nearest placement however far off it is: (0, 0) matches (0, 9), the last
    // one left. With it gone, the instrument drops its link to the layout.
    ASSERT_EQ(list.remove(g.instrument, 0.0f, 0.0f), ZEVO_OK);
    EXPECT_EQ(instrument->mParameterLayouts.count(), 0);
}

// An instrument can join a playlist if it is on no timeline and in no other playlist, and if no
// playlist would come to contain itself, directly or through another. A repeated entry is reported
// as a duplicate although its parent is set by then too, so the duplicate check comes first. The
// weight rule depends on the call: add refuses 0, while assignWeight accepts 0 and refuses
// negative values.
TEST(HandleEventLists, PlaylistTable)
{
    // In onAddEntry the index follows the ids and the weight comes last: (#90, #20, 0, 2) is index
    // 0, weight 2. Clearing an empty playlist is still announced. Removal goes by id, so the entry
    // for #777 can leave although no instrument has that id.
    HandleTest::runEditCases<MixerGraph>({
        {"an entry", nullptr, [](MixerGraph& g) { return g.multi.playlist().add(g.instrument, 2.0f); }, ZEVO_OK, "",
         {"Playlist.onAddEntry(#90, #20, 0, 2)"}},
        {"a weight of 0", nullptr, [](MixerGraph& g) { return g.multi.playlist().add(g.instrument, 0.0f); },
         ZEVO_ERR_INVALID_PARAM, "weight > 0.0f", {}},
        {"an instrument on a timeline", [](MixerGraph& g) { g.find<WaveformInstrumentModel>(guid(20))->mTimeline = guid(83); },
         [](MixerGraph& g) { return g.multi.playlist().add(g.instrument, 1.0f); }, ZEVO_ERR_INVALID_PARAM,
         "!child->timeline().isValid()", {}},
        {"an instrument in another playlist", [](MixerGraph& g) { EXPECT_EQ(g.spawning.playlist().add(g.instrument, 1.0f), ZEVO_OK); },
         [](MixerGraph& g) { return g.multi.playlist().add(g.instrument, 1.0f); }, ZEVO_ERR_INVALID_PARAM,
         "!child->parentInstrument().isValid()", {}},
        {"the playlist itself", nullptr, [](MixerGraph& g) { return g.multi.playlist().add(g.multi, 1.0f); },
         ZEVO_ERR_INVALID_PARAM, "!child->containsPlaylist(m)", {}},
        {"a playlist that holds this one",
         [](MixerGraph& g) { EXPECT_EQ(g.multi.playlist().add(g.spawning, 1.0f), ZEVO_OK); },
         [](MixerGraph& g) { return g.spawning.playlist().add(g.multi, 1.0f); }, ZEVO_ERR_INVALID_PARAM,
         "!child->containsPlaylist(m)", {}},
        {"the same entry twice", [](MixerGraph& g) { EXPECT_EQ(g.multi.playlist().add(g.instrument, 1.0f), ZEVO_OK); },
         [](MixerGraph& g) { return g.multi.playlist().add(g.instrument, 1.0f); }, ZEVO_ERR_INVALID_PARAM,
         "!m->playlist().entries().contains(instrument.id())", {}},
        {"remove tells before and after",
         [](MixerGraph& g) {
             // Two entries put #21 at index 1, the last number in onRemovingEntry. That call comes
             // while the entry is still there; onRemoveEntry follows with the ids alone.
             EXPECT_EQ(g.multi.playlist().add(g.instrument, 1.0f), ZEVO_OK);
             EXPECT_EQ(g.multi.playlist().add(g.second, 1.0f), ZEVO_OK);
         },
         [](MixerGraph& g) { return g.multi.playlist().remove(g.second); }, ZEVO_OK, "",
         {"Playlist.onRemovingEntry(#90, #21, 1)", "Playlist.onRemoveEntry(#90, #21)"}},
        {"remove an instrument the playlist lacks", nullptr, [](MixerGraph& g) { return g.multi.playlist().remove(g.instrument); },
         ZEVO_ERR_INVALID_PARAM, "indexToRemove != -1", {}},
        {"remove the entry of an instrument that is gone",
         [](MixerGraph& g) { EXPECT_EQ(g.find<MultiInstrumentModel>(guid(90))->mEntries.add(PlaylistEntry { guid(777), 1.0f }), ZEVO_OK); },
         [](MixerGraph& g) { return g.multi.playlist().remove(MixinValue<InstrumentHandle>(guid(777), g.rt.lookup())); }, ZEVO_OK,
         "", {"Playlist.onRemovingEntry(#90, #777, 0)", "Playlist.onRemoveEntry(#90, #777)"}},
        {"clear an empty playlist", nullptr, [](MixerGraph& g) { return g.spawning.playlist().clear(); }, ZEVO_OK, "",
         {"Playlist.onClear(#91)"}},
        {"a weight of 0 assigned", [](MixerGraph& g) { EXPECT_EQ(g.multi.playlist().add(g.instrument, 1.0f), ZEVO_OK); },
         [](MixerGraph& g) { return g.multi.playlist().assignWeight(g.instrument, 0.0f); }, ZEVO_OK, "",
         {"Playlist.onSetEntryWeight(#90, #20, 0, 0)"}},
        {"a negative weight assigned", [](MixerGraph& g) { EXPECT_EQ(g.multi.playlist().add(g.instrument, 1.0f), ZEVO_OK); },
         [](MixerGraph& g) { return g.multi.playlist().assignWeight(g.instrument, -1.0f); }, ZEVO_ERR_INVALID_PARAM,
         "weight >= 0.0f", {}},
        {"a weight for an instrument not in the playlist", nullptr,
         [](MixerGraph& g) { return g.multi.playlist().assignWeight(g.instrument, 1.0f); }, ZEVO_ERR_INVALID_PARAM,
         "index != -1", {}},
    });
}

// Clearing has to find the event and, in that event, the entry for the player. A link to an event
// that is gone, or to one that does not list #92, is an inconsistent model and gives
// ZEVO_ERR_INTERNAL rather than a parameter error. With no event set there is nothing to undo: the
// call succeeds and nobody is told.
TEST(HandleEventLists, EventInstrumentAndProgrammerTable)
{
    HandleTest::runEditCases<MixerGraph>({
        {"clear the event played", playBare, [](MixerGraph& g) { return g.player.clearEvent(); }, ZEVO_OK, "",
         {"EventInstrument.onClearEvent(#92)"}},
        {"clear without an event", nullptr, [](MixerGraph& g) { return g.player.clearEvent(); }, ZEVO_OK, "", {}},
        {"an event that does not list its player", [](MixerGraph& g) { g.find<EventInstrumentModel>(guid(92))->mEvent = guid(84); },
         [](MixerGraph& g) { return g.player.removeParentLink(); }, ZEVO_ERR_INTERNAL, "it.isValid()", {}},
        {"an event that is gone", [](MixerGraph& g) { g.find<EventInstrumentModel>(guid(92))->mEvent = guid(777); },
         [](MixerGraph& g) { return g.player.clearEvent(); }, ZEVO_ERR_INTERNAL, "event", {}},
        {"a programmer name", nullptr, [](MixerGraph& g) { return g.programmer.clearInstrumentName(); }, ZEVO_OK, "",
         {"Programmer.onClearInstrumentName(#93)"}},
    });
}

// Setting is announced even when the value equals the stored one, so a notification is no proof of
// a change. Removing an absent name succeeds silently, unlike the playlist and layout lists, which
// refuse to remove what they lack.
TEST(HandleEventLists, UserPropertyTable)
{
    HandleTest::runEditCases<MixerGraph>({
        {"a float", nullptr, [](MixerGraph& g) { return g.bare.userPropertyFloatList().set("gain", 0.5f); }, ZEVO_OK, "",
         {"Event.onSetUserPropertyFloat(#84, \"gain\", 0.5)"}},
        {"a float replaced is told again", [](MixerGraph& g) { EXPECT_EQ(g.bare.userPropertyFloatList().set("gain", 0.5f), ZEVO_OK); },
         [](MixerGraph& g) { return g.bare.userPropertyFloatList().set("gain", 0.5f); }, ZEVO_OK, "",
         {"Event.onSetUserPropertyFloat(#84, \"gain\", 0.5)"}},
        {"a string", nullptr, [](MixerGraph& g) { return g.bare.userPropertyStringList().set("kind", "door"); }, ZEVO_OK, "",
         {"Event.onSetUserPropertyString(#84, \"kind\", \"door\")"}},
        {"a null name", nullptr, [](MixerGraph& g) { return g.bare.userPropertyFloatList().set(nullptr, 1.0f); },
         ZEVO_ERR_INVALID_PARAM, "name != 0", {}},
        {"removing an absent name", nullptr, [](MixerGraph& g) { return g.bare.userPropertyStringList().remove("none"); }, ZEVO_OK,
         "", {}},
        {"remove", [](MixerGraph& g) { EXPECT_EQ(g.bare.userPropertyStringList().set("kind", "door"), ZEVO_OK); },
         [](MixerGraph& g) { return g.bare.userPropertyStringList().remove("kind"); }, ZEVO_OK, "",
         {"Event.onRemoveUserPropertyString(#84, \"kind\")"}},
        {"an event that does not resolve", nullptr,
         [](MixerGraph& g) { return EventUserPropertyFloatListHandle(guid(999), g.rt.lookup()).set("x", 1.0f); },
         ZEVO_ERR_INVALID_HANDLE, "m != 0", {}},
    });
}

TEST(HandleEventLists, UserPropertiesSortByNameAndRefusedStringsAreReported)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    EventUserPropertyFloatListHandle floats = g.bare.userPropertyFloatList();
    // The hex escape ends before the h, which is no hex digit, so that name is the byte 0x80
    // followed by "high".
    for (const char* name : { "a", "\x80high", "B", "", "A" })
        ASSERT_EQ(floats.set(name, 1.0f), ZEVO_OK);
    EventModel* event = g.find<EventModel>(guid(84));
    std::vector<std::string> order;
    // The list is circular and its head, kept in the model, carries no property: the walk starts
    // after the head and ends on coming back to it.
    for (LinkedListNode* n = event->mUserPropertiesFloat.getNext(); n != &event->mUserPropertiesFloat; n = n->getNext())
        order.push_back(static_cast<UserPropertyFloat*>(n->getData())->name.c_str());
    // By first byte, with 0 for the end of the empty name, the order is -128, 0, 65, 66, 97. Read
    // as unsigned, 0x80 would be 128 and sort last.
    EXPECT_EQ(order, (std::vector<std::string> { "\x80high", "", "A", "B", "a" }))
        << "signed bytes: a high byte sorts first, then the empty name, then ASCII";

    // A name or value of a mebibyte is refused: reported, nobody told, nothing new kept.
    const std::string huge(1048575, 'x');
    // The huge string has 1048575 characters, which with the terminator makes 1048576 bytes, or 2
    // to the power of 20. "kind" gets a value first, so that the refused replacement has an old
    // value to lose.
    ASSERT_EQ(g.bare.userPropertyStringList().set("kind", "door"), ZEVO_OK);
    g.rt.log->clear();
    const std::string before = HandleTest::dumpGraph(g.rt.models());
    {
        ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
        // The three calls cover a name refused in each list and a value refused for a name that
        // exists. In the last one, "door" must survive the failed replacement.
        EXPECT_EQ(floats.set(huge.c_str(), 1.0f), ZEVO_ERR_INTERNAL);
        EXPECT_EQ(g.bare.userPropertyStringList().set(huge.c_str(), "v"), ZEVO_ERR_INTERNAL);
        EXPECT_EQ(g.bare.userPropertyStringList().set("kind", huge.c_str()), ZEVO_ERR_INTERNAL);
    }
    EXPECT_TRUE(g.rt.log->calls.empty());
    EXPECT_EQ(HandleTest::dumpGraph(g.rt.models()), before) << "the old value stays and no node is left behind";

    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    // A null value is accepted where a null name is refused: the assertion is logged, yet the call
    // returns ZEVO_OK and "door" gives way to the empty string.
    ASSERT_EQ(g.bare.userPropertyStringList().set("kind", nullptr), ZEVO_OK);
    EXPECT_TRUE(capture.contains("assertion: 'str' failed")) << "a null value stands for the empty string";
    EXPECT_EQ(g.rt.log->calls.back(), "Event.onSetUserPropertyString(#84, \"kind\", \"\")");
}
