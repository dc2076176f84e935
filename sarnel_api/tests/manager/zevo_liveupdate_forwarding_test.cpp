// Forwarding of model edits: each notification of the tool's observers queues the command of its kind with
// the edit's values (checked byte for byte against payloads built here), the property preamble, the paused
// log line, the peer's command count, the refusals, and attaching and detaching the set.
#include "mixer_graph.h"

#include "zevo_instrumentmodel.h"
#include "zevo_liveupdate_commands.h"
#include "zevo_liveupdate_observers.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_property.h"
#include "zevo_runtimestring.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"

#include <cstring>
#include <functional>

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

namespace {

typedef std::vector<uint8_t> Bytes;

/// A command payload written by hand in wire order.
struct Payload
{
    Bytes bytes;
    // Copies the value as it lies in memory, so numbers keep the machine's byte order and nothing
    // is padded between fields. Returning the object lets calls be chained in wire order.
    Payload& raw(const void* data, size_t size)
    {
        bytes.insert(bytes.end(), (const uint8_t*)data, (const uint8_t*)data + size);
        return *this;
    }
    // The id goes out field by field as 4 + 2 + 2 + 8 = 16 bytes, so the payload does not depend
    // on how the structure is laid out in memory.
    Payload& id(const ZEVO_GUID& g)
    {
        raw(&g.Data1, 4).raw(&g.Data2, 2).raw(&g.Data3, 2);
        return raw(g.Data4, 8);
    }
    // Takes the same small numbers as guid(), so id(2) is the wire form of the object that a test
    // looks up with guid(2).
    Payload& id(int n) { return id(guid(n)); }
    Payload& i(int32_t v) { return raw(&v, 4); }
    Payload& f(float v) { return raw(&v, 4); }
    // A bool takes exactly one byte, which leaves what follows unaligned. In the parameter
    // creation case the ids fill 32 bytes, the bool is byte 32 and the int starts at 33, for 37
    // bytes in total.
    Payload& b(bool v)
    {
        bytes.push_back(v ? 1 : 0);
        return *this;
    }
    // The length counts the terminating zero, which is sent too: "hit" becomes the int 4 and four
    // bytes, 8 in all, and "" becomes the int 1 and a single zero, 5 in all. An empty string is
    // therefore never a length of 0.
    Payload& s(const char* text)
    {
        i((int32_t)strlen(text) + 1);
        return raw(text, strlen(text) + 1);
    }
    // Creation and destruction commands are addressed to the shared singleton id, and the id of
    // the object concerned follows as a second one.
    Payload& factory() { return id(singletonId()); }
    // A property has no id of its own on the wire: its owner's id and its index together address
    // it, 20 bytes in all.
    Payload& prop(int owner, int index) { return id(owner).i(index); }
};

// One queued command without its packet header, so that expectations state just the type index and
// the payload.
struct Sent
{
    int type;
    Bytes payload;
    bool operator==(const Sent& o) const { return type == o.type && payload == o.payload; }
};

// Google Test finds this operator through the type's namespace and uses it to print both lists
// when a comparison fails. The bytes are cast to int because a uint8_t would be streamed as a
// character.
std::ostream& operator<<(std::ostream& out, const Sent& s)
{
    out << "{" << s.type << ":";
    for (uint8_t b : s.payload)
        out << " " << (int)b;
    return out << "}";
}

/// The packets the link holds, as type index and payload; the queue is emptied.
std::vector<Sent> drain(LiveUpdate* link)
{
    // The packets are read in queue order and returned in that order, so comparing the result with
    // a list also checks the sequence of commands.
    std::vector<Sent> out;
    for (int i = 0; i < link->mPendingPackets.count(); i++) {
        const uint8_t* packet = (const uint8_t*)link->mPendingPackets[i].packet;
        const ProfilePacketHeader* header = link->mPendingPackets[i].packet;
        EXPECT_EQ(header->type, LiveUpdate::PACKET_TYPE);
        EXPECT_EQ(header->subtype, LiveUpdate::Subtype_Command);
        // The command type is a 32-bit value 12 bytes into the packet. It is copied out with
        // memcpy, which needs no particular alignment of the packet.
        uint32_t type = 0;
        memcpy(&type, packet + 12, 4);
        // The header's size covers the whole packet, so the payload runs from the end of the
        // command header to that size. Its bytes are copied here, and the result no longer depends
        // on the queue when it is cleared below.
        out.push_back(Sent { (int)type, Bytes(packet + LiveUpdate::COMMAND_HEADER_SIZE, packet + header->size) });
    }
    link->clearPendingPackets();
    return out;
}

/// The mixer graph of the handle tests with its tool link acting as connected to a peer that knows every
/// command type.
struct LinkedGraph : MixerGraph
{
    // Both pointers are borrowed from the graph's manager. They stay null when the runtime did not
    // come up, which is why the tests assert rt.ready() before they touch them and the destructor
    // checks them.
    LiveUpdate* link = nullptr;
    ToolLiveUpdateObserverSet* set = nullptr;

    LinkedGraph()
    {
        if (!rt.ready())
            return;
        link = rt.m->liveUpdate();
        // The cast is unchecked: it relies on the link of this graph holding the tool's observer
        // set.
        set = static_cast<ToolLiveUpdateObserverSet*>(link->mGen);
        // No socket is involved. The link is simply given the full number of command types as what
        // the peer knows; with a lower value the types beyond it would not be queued, as the test
        // with the limit of 200 shows.
        link->mMaxCommandID = liveUpdateCommandTypeCount();
    }
    ~LinkedGraph()
    {
        // This body runs before the MixerGraph part is destroyed, so the observers leave the
        // models' lists while those still exist. Some tests have already detached the set by then,
        // so a second detach has to succeed as well.
        if (set) {
            EXPECT_EQ(set->detach(), ZEVO_OK);
        }
        if (link)
            link->mMaxCommandID = 0;
    }
    // Attaching is left to the test instead of the constructor, so that objects can be set up
    // unobserved and the detached state can be tested.
    ZEVO_RESULT attach() { return set->attach(); }
    // The slot is the observer's fixed index in the set, for example 0 for mixer strips and 25 for
    // the factory. Nothing checks that the type matches the slot, so a change to the set's order
    // must be carried over to the calls below.
    template <typename O> O* observer(int slot) { return static_cast<O*>(set->observer(slot)); }
};

// One row of a table: `prepare` may be null and runs before the observers are attached, `edit` is
// the observed step, and `sent` is the complete expected queue. An empty `sent` means that the
// edit must succeed without queuing anything.
struct ForwardCase
{
    const char* name;
    std::function<void(LinkedGraph&)> prepare;
    std::function<ZEVO_RESULT(LinkedGraph&)> edit;
    std::vector<Sent> sent;
};

Sent cmd(int type, const Payload& p) { return Sent { type, p.bytes }; }

// Each case gets a graph of its own, so no edit or object carries over to the next. A failed
// ASSERT returns from this function and skips the remaining cases, while a failed EXPECT lets them
// run; the trace names the case in either event.
void runCases(const std::vector<ForwardCase>& cases)
{
    for (const ForwardCase& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedGraph g;
        ASSERT_TRUE(g.rt.ready());
        if (c.prepare)
            c.prepare(g);
        // Attaching comes after `prepare`, so objects created there are not reported. Whatever the
        // queue holds after attaching is dropped too, which leaves only the commands of the edit
        // itself.
        ASSERT_EQ(g.attach(), ZEVO_OK);
        g.link->clearPendingPackets();
        EXPECT_EQ(c.edit(g), ZEVO_OK);
        // The whole queue is compared, so an extra or repeated command fails the case just as a
        // missing or wrong one does.
        EXPECT_EQ(drain(g.link), c.sent);
    }
}

} // namespace

// The edits go through the public handles, so a case covers the way from the handle over the
// model's observer list to the link's queue. A command type therefore appears only if the model
// really notifies its observers.
TEST(LiveUpdateForwarding, HandleEditsQueueTheirCommands)
{
    // The ids in the payloads are those of the graph's objects: g.a is bus 2, g.b bus 3,
    // g.instrument 20 and g.event 12. For the first case that gives 16 bytes of id 2 and 4 bytes
    // of -6.0, a payload of 20 bytes.
    runCases({
        { "strip volume", nullptr, [](LinkedGraph& g) { return g.a.setVolume(-6.0f); },
            { cmd(3, Payload().id(2).f(-6.0f)) } },
        { "strip pitch", nullptr, [](LinkedGraph& g) { return g.a.setPitch(2.0f); },
            { cmd(4, Payload().id(2).f(2.0f)) } },
        { "bus mute", nullptr, [](LinkedGraph& g) { return g.a.setMute(true); }, { cmd(32, Payload().id(2).b(true)) } },
        { "bus polyphony", nullptr, [](LinkedGraph& g) { return g.b.setMaximumPolyphony(5); },
            { cmd(242, Payload().id(3).i(5)) } },
        { "output channel layout", nullptr,
            [](LinkedGraph& g) { return g.instrument.setOutputChannelLayout(3, 7); },
            { cmd(232, Payload().id(20).i(3).i(7)) } },
        { "effect bypass", nullptr, [](LinkedGraph& g) { return g.e0.setBypass(true); },
            { cmd(10, Payload().id(60).b(true)) } },
        { "send level", nullptr, [](LinkedGraph& g) { return g.send.setSendLevel(0.25f); },
            { cmd(17, Payload().id(62).f(0.25f)) } },
        { "instrument volume", nullptr, [](LinkedGraph& g) { return g.instrument.setVolume(-3.0f); },
            { cmd(107, Payload().id(20).f(-3.0f)) } },
        { "instrument trigger delay", nullptr, [](LinkedGraph& g) { return g.second.setTriggerDelay(0.5f, 1.5f); },
            { cmd(174, Payload().id(21).f(0.5f).f(1.5f)) } },
        { "programmer name", nullptr,
            [](LinkedGraph& g) {
                RuntimeString name;
                EXPECT_EQ(name.assign("hit"), ZEVO_OK);
                return g.programmer.setInstrumentName(name);
            },
            { cmd(88, Payload().id(93).s("hit")) } },
        { "event master track",
            [](LinkedGraph& g) {
                MasterBusHandle track;
                // The track is created in `prepare`, before attaching, so its own creation command
                // is not in the queue. Only the assignment is expected: event 84 first, then track
                // 13.
                EXPECT_EQ(g.rt.m->createMasterBus(guid(13), false, &track), ZEVO_OK);
            },
            [](LinkedGraph& g) { return g.bare.assignMasterTrack(MasterBusHandle(guid(13), g.rt.lookup())); },
            { cmd(64, Payload().id(84).id(13)) } },
        { "event polyphony", nullptr, [](LinkedGraph& g) { return g.event.setMaximumPolyphony(4); },
            { cmd(134, Payload().id(12).i(4)) } },
        { "VCA creation", nullptr,
            [](LinkedGraph& g) {
                VCAHandle vca;
                // The creation is reported from inside the manager's call, and the new object's id
                // travels after the singleton id. The handle only receives the result and plays no
                // part in the payload.
                return g.rt.m->createVCA(guid(55), &vca);
            },
            { cmd(25, Payload().factory().id(55)) } },
        { "group bus creation", nullptr,
            [](LinkedGraph& g) {
                GroupBusHandle bus;
                return g.rt.m->createGroupBus(guid(56), true, &bus);
            },
            { cmd(20, Payload().factory().id(56).b(true)) } },
        { "parameter creation", nullptr,
            [](LinkedGraph& g) {
                ParameterHandle p;
                return g.rt.m->createParameter(guid(57), false, 2, &p);
            },
            { cmd(58, Payload().factory().id(57).b(false).i(2)) } },
        { "VCA destruction", nullptr, [](LinkedGraph& g) { return g.v2.destroy(); },
            { cmd(31, Payload().factory().id(52)) } },
    });
}

// The observers are called directly, past the handles and models, so these cases check only how
// arguments become a payload. Where a notification carries several numbers they mostly differ from
// each other, so that swapped or wrongly picked arguments show up in the bytes.
TEST(LiveUpdateForwarding, EveryInterfaceSendsItsRows)
{
    // Notifications called as the lists call them, one or more rows of each of the 26 interfaces.
    NamedMarker marker;
    // The markers, the region and the entry live on this stack frame and belong to no timeline or
    // snapshot; the expected payloads need just their ids and values. The lambdas capture them by
    // reference, which works because runCases finishes before they go out of scope.
    marker.mID = guid(300);
    TempoMarker tempo;
    tempo.mID = guid(301);
    TransitionRegion region(guid(302));
    TimeSignature signature = { 6, 8 };
    SnapshotEntry entry;
    // The entry stands for property 0 of bus 2 and appears in the payload as prop(2, 0).
    entry.mTarget = guid(2);
    entry.mTargetIndex = 0;
    runCases({
        { "VCA membership", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateMixerStripObserver>(0)->onAddToVCA(g.find<GroupBusModel>(guid(2)),
                                                                              g.find<VCAModel>(guid(50)));
            },
            { cmd(177, Payload().id(2).id(50)) } },
        { "post-fader effect", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateBusObserver>(1)->onAddPostFaderEffect(g.find<GroupBusModel>(guid(3)), 1,
                                                                                  guid(61));
            },
            { cmd(7, Payload().id(3).i(1).id(61)) } },
        { "routing", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateRoutableObserver>(2)->onClearOutput(g.find<GroupBusModel>(guid(2)),
                                                                                guid(1));
            },
            { cmd(2, Payload().id(2).id(1)) } },
        { "effect destroyed sends nothing", nullptr,
            [](LinkedGraph& g) {
                // The notification must return ZEVO_OK and leave the queue empty, unlike the
                // destruction of a VCA through its handle, which queues command 31.
                return g.observer<LiveUpdateEffectObserver>(3)->onDestroy(g.find<BuiltInEffectModel>(guid(60)));
            },
            {} },
        { "effect int parameter", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateEffectParameterObserver>(4)->onSetValueInt(
                    g.find<BuiltInEffectModel>(guid(60)), 2, 9);
            },
            { cmd(13, Payload().id(60).i(2).i(9)) } },
        { "send disconnect", nullptr,
            [](LinkedGraph& g) {
                // The notification also names guid(40), but the payload holds only the id of the
                // send effect.
                return g.observer<LiveUpdateSendEffectObserver>(5)->onDisconnect(g.find<SendEffectModel>(guid(62)),
                                                                                 guid(40));
            },
            { cmd(19, Payload().id(62)) } },
        { "side-chain second flag", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateSideChainEffectObserver>(6)->onSetEnabled(
                    g.find<SideChainEffectModel>(guid(63)), true);
            },
            { cmd(147, Payload().id(63).b(true)) } },
        { "side-chain modulator", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateSideChainEffectObserver>(6)->onConnectToModulator(
                    g.find<SideChainEffectModel>(guid(63)), guid(70));
            },
            { cmd(256, Payload().id(63).id(70)) } },
        { "plug-in effect created without an identifier", nullptr,
            [](LinkedGraph& g) {
                // A null identifier is sent as an empty string, not left out, so the payload still
                // ends in a length and a terminator: 16 + 16 + 5 = 37 bytes.
                return g.observer<LiveUpdateFactoryObserver>(25)->onCreatePluginEffect(guid(64), nullptr);
            },
            { cmd(148, Payload().factory().id(64).s("")) } },
        { "timeline instrument reposition", nullptr,
            [](LinkedGraph& g) {
                // Of the four numbers only 480 and 960 are sent. The 1 and 2 before them are
                // dropped, and being different values they would be noticed if they slipped into
                // the payload.
                return g.observer<LiveUpdateTimelineObserver>(8)->onRepositionTriggeredInstrument(
                    g.find<TimelineModel>(guid(83)), guid(20), 1, 2, 480, 960);
            },
            { cmd(87, Payload().id(83).id(20).i(480).i(960)) } },
        { "marker destroyed: first notification only", nullptr,
            [&](LinkedGraph& g) {
                TimelineModel* t = g.find<TimelineModel>(guid(83));
                auto* o = g.observer<LiveUpdateTimelineObserver>(8);
                // Destroying a marker notifies twice, and only the first call may queue command
                // 185. If both did, the list would hold two entries and the comparison would fail.
                ZEVO_RESULT r = o->onDestroyingNamedMarker(t, &marker);
                return r != ZEVO_OK ? r : o->onDestroyNamedMarker(t, &marker);
            },
            { cmd(185, Payload().id(83).id(300)) } },
        { "empty marker name", nullptr,
            [&](LinkedGraph& g) {
                return g.observer<LiveUpdateTimelineObserver>(8)->onSetMarkerName(g.find<TimelineModel>(guid(83)),
                                                                                  &marker, "");
            },
            { cmd(188, Payload().id(83).id(300).s("")) } },
        { "transition destination", nullptr,
            [&](LinkedGraph& g) {
                return g.observer<LiveUpdateTimelineObserver>(8)->onSetTransitionDestination(
                    g.find<TimelineModel>(guid(83)), &region, &marker);
            },
            { cmd(190, Payload().id(83).id(302).id(300)) } },
        { "lead-in curve", nullptr,
            [&](LinkedGraph& g) {
                return g.observer<LiveUpdateTimelineObserver>(8)->onCreateLeadInCurve(
                    g.find<TimelineModel>(guid(83)), &region, guid(10), guid(303));
            },
            { cmd(237, Payload().id(83).id(302).id(10).id(303)) } },
        { "time signature", nullptr,
            [&](LinkedGraph& g) {
                return g.observer<LiveUpdateTimelineObserver>(8)->onSetTimeSignature(
                    g.find<TimelineModel>(guid(83)), &tempo, &signature);
            },
            { cmd(207, Payload().id(83).id(301).i(6).i(8)) } },
        { "instrument further float", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateInstrumentObserver>(9)->onSetInitialSeekTime(
                    g.find<WaveformInstrumentModel>(guid(20)), 0.75f);
            },
            { cmd(202, Payload().id(20).f(0.75f)) } },
        { "programmer name cleared", nullptr,
            [](LinkedGraph& g) {
                // Clearing the name has a command of its own that carries just the instrument's
                // id; it is not sent as command 88 with an empty name.
                return g.observer<LiveUpdateProgrammerInstrumentObserver>(10)->onClearInstrumentName(
                    g.find<ProgrammerInstrumentModel>(guid(93)));
            },
            { cmd(89, Payload().id(93)) } },
        { "parameter stub", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateEventInstrumentObserver>(11)->onCreateParameterStub(
                    g.find<EventInstrumentModel>(guid(92)), guid(80), 3);
            },
            { cmd(179, Payload().id(92).id(80).i(3)) } },
        { "waveform resource", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateWaveformInstrumentObserver>(12)->onSetResource(
                    g.find<WaveformInstrumentModel>(guid(20)), guid(400));
            },
            { cmd(131, Payload().id(20).id(400)) } },
        { "playlist entry, then its second removal notification", nullptr,
            [](LinkedGraph& g) {
                PlaylistInstrumentModel* p = g.find<MultiInstrumentModel>(guid(90));
                auto* o = g.observer<LiveUpdatePlaylistObserver>(13);
                // The entry's index 0 is not part of the payload, which holds the playlist, the
                // instrument and the weight-like float 2.5 only. The removal notification that
                // follows must add nothing.
                ZEVO_RESULT r = o->onAddEntry(p, guid(21), 0, 2.5f);
                return r != ZEVO_OK ? r : o->onRemovingEntry(p, guid(21), 0);
            },
            { cmd(111, Payload().id(90).id(21).f(2.5f)) } },
        { "spawn time range", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateSpawningInstrumentObserver>(14)->onSetSpawnTimeRange(
                    g.find<SpawningInstrumentModel>(guid(91)), 0.1f, 0.2f);
            },
            { cmd(171, Payload().id(91).f(0.1f).f(0.2f)) } },
        { "controller curve", nullptr,
            [](LinkedGraph& g) {
                ControllerHandle controller;
                EXPECT_EQ(g.rt.m->createController(guid(110), NULL_GUID, &controller), ZEVO_OK);
                // The observers are already attached here, so creating the controller may queue
                // commands of its own. They are dropped so that only the curve command is
                // compared.
                g.link->clearPendingPackets();
                return g.observer<LiveUpdateControllerObserver>(15)->onSetCurve(
                    g.find<ControllerModel>(guid(110)), guid(111));
            },
            { cmd(44, Payload().id(110).id(111)) } },
        { "user property string and the last two event notifications", nullptr,
            [](LinkedGraph& g) {
                EventModel* e = g.find<EventModel>(guid(12));
                auto* o = g.observer<LiveUpdateEventObserver>(16);
                RuntimeString value;
                // The default-constructed value goes out as an empty string. The payload is 16
                // bytes of id, 8 for "key" and 5 for the empty value, 29 in all, and the two calls
                // after it must leave the queue as it is.
                ZEVO_RESULT r = o->onSetUserPropertyString(e, "key", &value);
                if (r == ZEVO_OK)
                    r = o->onDestroy(e);
                return r != ZEVO_OK ? r : o->onRouteInput(e, guid(30));
            },
            { cmd(139, Payload().id(12).s("key").s("")) } },
        { "event mode", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateEventObserver>(16)->onSetSchedulingMode(g.find<EventModel>(guid(12)), 2);
            },
            { cmd(225, Payload().id(12).i(2)) } },
        { "parameter seek speed down", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateParameterObserver>(17)->onSetSeekSpeedDown(
                    g.find<ParameterModel>(guid(80)), 4.0f);
            },
            { cmd(253, Payload().id(80).f(4.0f)) } },
        { "layout reposition: new place first on the wire", nullptr,
            [](LinkedGraph& g) {
                // The last two arguments, 0.3 and 0.4, come first in the payload and 0.1 and 0.2
                // follow, so the wire order is not the argument order.
                return g.observer<LiveUpdateParameterLayoutObserver>(18)->onRepositionInstrument(
                    g.find<ParameterLayoutModel>(guid(81)), guid(20), 0.1f, 0.2f, 0.3f, 0.4f);
            },
            { cmd(246, Payload().id(81).id(20).f(0.3f).f(0.4f).f(0.1f).f(0.2f)) } },
        { "layout disconnect", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateParameterLayoutObserver>(18)->onDisconnectParameter(
                    g.find<ParameterLayoutModel>(guid(82)));
            },
            { cmd(50, Payload().id(82)) } },
        { "curve point", nullptr,
            [](LinkedGraph& g) {
                ControllerHandle controller;
                EXPECT_EQ(g.rt.m->createController(guid(112), NULL_GUID, &controller), ZEVO_OK);
                g.link->clearPendingPackets();
                // The curve is looked up under the controller's own id, 112, and the payload
                // therefore carries that id.
                return g.observer<LiveUpdateCurveObserver>(19)->onInsertPointAtSamplePosition(
                    g.find<CurveModel>(guid(112)), 48, 0.5f, 1.0f, 2);
            },
            { cmd(66, Payload().id(112).i(48).f(0.5f).f(1.0f).i(2)) } },
        { "controller list", nullptr,
            [](LinkedGraph& g) {
                // The owner here is a timeline, and its id leads the payload. The case creates no
                // controller 110 first: only the id is handed over.
                return g.observer<LiveUpdateControllerOwnerObserver>(20)->onRemoveController(
                    g.find<TimelineModel>(guid(83)), guid(110));
            },
            { cmd(70, Payload().id(83).id(110)) } },
        { "mapping point", nullptr,
            [](LinkedGraph& g) {
                MappingHandle mapping;
                EXPECT_EQ(g.rt.m->createMapping(guid(114), &mapping), ZEVO_OK);
                g.link->clearPendingPackets();
                return g.observer<LiveUpdateMappingObserver>(21)->onInsertPoint(g.find<MappingModel>(guid(114)),
                                                                                0.25f, 0.75f);
            },
            { cmd(73, Payload().id(114).f(0.25f).f(0.75f)) } },
        { "ADSR values as level and as percentage", nullptr,
            [](LinkedGraph& g) {
                ModulatorModel* m = g.find<ModulatorModel>(guid(71));
                auto* o = g.observer<LiveUpdateModulatorObserver>(22);
                // Both notifications share command 98, and its last byte tells the units apart: 0
                // for the level -3.0 and 1 for the percentage 40.0. Without that byte a receiver
                // could not tell which of the two a number means.
                ZEVO_RESULT r = o->onSetPeakLevel(m, -3.0f);
                return r != ZEVO_OK ? r : o->onSetPeakPercentage(m, 40.0f);
            },
            { cmd(98, Payload().id(71).f(-3.0f).b(false)), cmd(98, Payload().id(71).f(40.0f).b(true)) } },
        { "property type", nullptr,
            [](LinkedGraph& g) {
                return g.observer<LiveUpdatePropertyObserver>(23)->onSetType(g.find<GroupBusModel>(guid(2)), 1, 2);
            },
            { cmd(229, Payload().prop(2, 1).i(2)) } },
        { "property records added and removed send nothing", nullptr,
            [](LinkedGraph& g) {
                GroupBusModel* bus = g.find<GroupBusModel>(guid(2));
                auto* o = g.observer<LiveUpdatePropertyObserver>(23);
                ModelProperty record(0);
                ZEVO_RESULT r = ZEVO_OK;
                // The four notifications are called through member pointers of the base interface,
                // which still dispatch to the overrides of the tool's observer. After a failure
                // the rest are skipped and the first error is returned.
                for (auto op : { &PropertyOwnerObserver::onAddProperty, &PropertyOwnerObserver::onRemoveProperty,
                         &PropertyOwnerObserver::onAddGenericProperty,
                         &PropertyOwnerObserver::onRemoveGenericProperty })
                    if (r == ZEVO_OK)
                        r = (o->*op)(bus, &record);
                return r;
            },
            {} },
        { "snapshot entry value",
            [](LinkedGraph& g) {
                EventHandle e;
                // The second id passed to createEvent is the one under which the snapshot model is
                // found below. Creating it before attaching keeps the event's creation command out
                // of the queue.
                EXPECT_EQ(g.rt.m->createEvent(guid(130), guid(131), &e), ZEVO_OK);
            },
            [&](LinkedGraph& g) {
                // The payload identifies the entry by the property it controls, not by a position
                // in the snapshot: snapshot 131, owner 2, index 0, then -10.0, which makes 40
                // bytes.
                return g.observer<LiveUpdateSnapshotObserver>(24)->onSetEntryValue(g.find<SnapshotModel>(guid(131)),
                                                                                   &entry, -10.0f);
            },
            { cmd(154, Payload().id(131).prop(2, 0).f(-10.0f)) } },
        { "snapshot mode",
            [](LinkedGraph& g) {
                EventHandle e;
                EXPECT_EQ(g.rt.m->createEvent(guid(130), guid(131), &e), ZEVO_OK);
            },
            [](LinkedGraph& g) {
                return g.observer<LiveUpdateSnapshotObserver>(24)->onSetResolution(g.find<SnapshotModel>(guid(131)),
                                                                                   3);
            },
            { cmd(223, Payload().id(131).i(3)) } },
        { "event creation with its second id", nullptr,
            [](LinkedGraph& g) { return g.observer<LiveUpdateFactoryObserver>(25)->onCreateEvent(guid(120), guid(121)); },
            { cmd(42, Payload().factory().id(120).id(121)) } },
        { "waveform resources of a bank and tool banks send nothing", nullptr,
            [](LinkedGraph& g) {
                auto* o = g.observer<LiveUpdateFactoryObserver>(25);
                ZEVO_RESULT r = o->onCreateBankWaveformResource(guid(122));
                return r != ZEVO_OK ? r : o->onCreateToolBank(guid(123));
            },
            {} },
    });
}

namespace {

/// The volume property of a group bus.
PropertyHandle vol(const GroupBusHandle& bus) { return static_cast<const BusHandle&>(bus).volume(); }

// The tests count occurrences of this exact text, final newline included, so a change to the
// link's message has to be made here too.
const char kPausedLine[] = "Skipping sending command message across live update due to paused state\n";

} // namespace

// Adding a modulator or controller is preceded by the current state of the property: the mapping
// if there is one, then method and type, then the addition. The first half covers a property
// without a mapping, the second one with a mapping and a changed method.
TEST(LiveUpdateForwarding, AddingAModulatorOrControllerFirstSendsThePropertyState)
{
    LinkedGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.attach(), ZEVO_OK);
    ASSERT_EQ(vol(g.a).modulators().add(g.random), ZEVO_OK);
    // The expected method and type are read from the record, so the test does not fix their
    // defaults. The pointer is used again after the later edits and relies on the record staying
    // in place.
    ModelProperty* record = g.find<GroupBusModel>(guid(2))->findProperty(0);
    ASSERT_NE(record, nullptr);
    // The record is new: no mapping, and its method and type as a new record has them.
    EXPECT_EQ(drain(g.link),
              (std::vector<Sent> { cmd(120, Payload().prop(2, 0).i(record->mMethod)),
                  cmd(229, Payload().prop(2, 0).i(record->mType)), cmd(116, Payload().prop(2, 0).id(72)) }));

    MappingHandle mapping;
    ASSERT_EQ(g.rt.m->createMapping(guid(114), &mapping), ZEVO_OK);
    ASSERT_EQ(vol(g.a).setAutomationMethod(2), ZEVO_OK);
    ASSERT_EQ(vol(g.a).assignMapping(mapping), ZEVO_OK);
    ControllerHandle controller;
    ASSERT_EQ(g.rt.m->createController(guid(110), NULL_GUID, &controller), ZEVO_OK);
    // Creating the mapping, setting the method and assigning the mapping are observed edits as
    // well. Their commands are dropped, so that the 157 and 120 expected next can come only from
    // adding the controller.
    g.link->clearPendingPackets();
    ASSERT_EQ(vol(g.a).controllers().add(controller), ZEVO_OK);
    EXPECT_EQ(drain(g.link),
              (std::vector<Sent> { cmd(157, Payload().prop(2, 0).id(114)), cmd(120, Payload().prop(2, 0).i(2)),
                  cmd(229, Payload().prop(2, 0).i(record->mType)), cmd(118, Payload().prop(2, 0).id(110)) }));
}

// While paused, each command is dropped on its own with one log line, so the number of lines tells
// how many commands an edit would have sent.
TEST(LiveUpdateForwarding, PausedEditsAreLoggedAndDropped)
{
    LinkedGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.attach(), ZEVO_OK);
    ASSERT_EQ(g.link->setPaused(true), ZEVO_OK);
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
        EXPECT_EQ(g.a.setVolume(-20.0f), ZEVO_OK);
        EXPECT_EQ(log.count(kPausedLine), 1);
    }
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
        // The property has no mapping, so the edit makes three commands: 120, 229 and 116.
        EXPECT_EQ(vol(g.b).modulators().add(g.random), ZEVO_OK);
        EXPECT_EQ(log.count(kPausedLine), 3) << "method, type and the addition";
    }
    // The mapping is created and assigned outside any capture, since these edits are observed too
    // and their lines would spoil the count that follows.
    MappingHandle mapping;
    ASSERT_EQ(g.rt.m->createMapping(guid(114), &mapping), ZEVO_OK);
    ASSERT_EQ(vol(g.c).assignMapping(mapping), ZEVO_OK);
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
        EXPECT_EQ(vol(g.c).modulators().add(g.adsr), ZEVO_OK);
        // One more than before, because command 157 for the mapping now leads the other three.
        EXPECT_EQ(log.count(kPausedLine), 4) << "with the mapping first";
    }
    EXPECT_EQ(g.link->pendingPacketCount(), 0);
    // Resuming forwards the next edit at once; what was edited while paused stays lost.
    ASSERT_EQ(g.link->setPaused(false), ZEVO_OK);
    // The -20 set on the same bus during the pause is not caught up: the queue holds just the new
    // value, -30.
    EXPECT_EQ(g.a.setVolume(-30.0f), ZEVO_OK);
    EXPECT_EQ(drain(g.link), (std::vector<Sent> { cmd(3, Payload().id(2).f(-30.0f)) }));
}

// One edit is made before attaching and one after detaching. The log is captured throughout, to
// show that neither reached the point where a command would be dropped because of a pause.
TEST(LiveUpdateForwarding, NothingIsSentWhileDetached)
{
    LinkedGraph g;
    ASSERT_TRUE(g.rt.ready());
    ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
    EXPECT_EQ(g.a.setVolume(-6.0f), ZEVO_OK);
    ASSERT_EQ(g.attach(), ZEVO_OK);
    ASSERT_EQ(g.set->detach(), ZEVO_OK);
    EXPECT_EQ(g.a.setVolume(-7.0f), ZEVO_OK);
    EXPECT_EQ(g.link->pendingPacketCount(), 0);
    EXPECT_FALSE(log.contains(kPausedLine));
}

TEST(LiveUpdateForwarding, AttachingTwiceKeepsOneObserverPerList)
{
    LinkedGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.attach(), ZEVO_OK);
    ASSERT_EQ(g.attach(), ZEVO_OK) << "the link re-enters its connected state after each synchronisation";
    EXPECT_EQ(g.a.setVolume(-6.0f), ZEVO_OK);
    EXPECT_EQ(drain(g.link).size(), 1u) << "one command per edit, not one per attach";
    ASSERT_EQ(g.set->detach(), ZEVO_OK);
    // Checking the nodes directly covers the observers whose lists the volume edit does not touch;
    // one left linked would keep receiving notifications.
    for (int i = 0; i < ToolLiveUpdateObserverSet::OBSERVER_COUNT; i++)
        EXPECT_FALSE(g.set->observer(i)->observerNode()->isLinked()) << i;
    // Detaching is not final: the same observers can be linked again afterwards.
    ASSERT_EQ(g.attach(), ZEVO_OK);
    for (int i = 0; i < ToolLiveUpdateObserverSet::OBSERVER_COUNT; i++)
        EXPECT_TRUE(g.set->observer(i)->observerNode()->isLinked()) << i;
}

TEST(LiveUpdateForwarding, APeerWithFewerCommandTypesGetsOnlyThoseItKnows)
{
    LinkedGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.attach(), ZEVO_OK);
    g.link->mMaxCommandID = 200;
    // The handle returns ZEVO_OK although nothing is queued, so a peer's limit never makes an edit
    // in the tool fail. Command 3 lies below the limit of 200 and still goes out.
    EXPECT_EQ(g.parameter.setSeekSpeedDown(3.0f), ZEVO_OK) << "type 253 is unknown to the peer; the edit stands";
    EXPECT_EQ(g.link->pendingPacketCount(), 0);
    EXPECT_EQ(g.a.setVolume(-6.0f), ZEVO_OK);
    EXPECT_EQ(drain(g.link), (std::vector<Sent> { cmd(3, Payload().id(2).f(-6.0f)) }));
}

TEST(LiveUpdateForwarding, RefusalsSendNothing)
{
    LinkedGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.attach(), ZEVO_OK);
    GroupBusModel* bus = g.find<GroupBusModel>(guid(3));
    // A precondition of the refusals: bus 3 has no record for property 7, so there is no method or
    // type that could be sent ahead of the addition.
    ASSERT_EQ(bus->findProperty(7), nullptr);
    auto* property = g.observer<LiveUpdatePropertyObserver>(23);
    for (bool controller : { false, true }) {
        SCOPED_TRACE(controller ? "controller" : "modulator");
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        // The error has to come before anything is queued. A command sent ahead of the failure
        // would leave the peer with half of the sequence, which the check for an empty queue rules
        // out.
        EXPECT_EQ(controller ? property->onAddController(bus, 7, guid(110)) : property->onAddModulator(bus, 7, guid(72)),
                  ZEVO_ERR_INTERNAL);
        EXPECT_TRUE(log.contains("'prop'"));
        EXPECT_EQ(g.link->pendingPacketCount(), 0);
    }

    EventHandle e;
    ASSERT_EQ(g.rt.m->createEvent(guid(130), guid(131), &e), ZEVO_OK);
    // The event was created with the observers attached, so its commands are removed before the
    // snapshot's own are examined.
    g.link->clearPendingPackets();
    auto* snapshot = g.observer<LiveUpdateSnapshotObserver>(24);
    SnapshotModel* model = g.find<SnapshotModel>(guid(131));
    SnapshotEntry entry;
    entry.mTarget = guid(3);
    entry.mTargetIndex = 7;
    // A property without a record still joins the snapshot: its state is not looked at.
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(snapshot->onAddEntry(model, &entry), ZEVO_OK);
        EXPECT_TRUE(log.contains("'prop'"));
        // Only command 152 is queued, with no method or type ahead of it, although the missing
        // record has been logged as an error.
        EXPECT_EQ(drain(g.link), (std::vector<Sent> { cmd(152, Payload().id(131).prop(3, 7)) }));
    }
    // Now the owner itself cannot be found, and unlike the missing record this stops the command:
    // the call fails and the queue stays empty.
    entry.mTarget = guid(999);
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING | ZEVO_DEBUG_ERROR);
        EXPECT_EQ(snapshot->onAddEntry(model, &entry), ZEVO_ERR_INTERNAL);
        EXPECT_TRUE(log.contains("Lookup failed for PropertyOwner"));
        EXPECT_TRUE(log.contains("'owner'"));
        EXPECT_EQ(g.link->pendingPacketCount(), 0);
    }
}

TEST(LiveUpdateForwarding, AGameRuntimeAttachesNothing)
{
    Manager* game = nullptr;
    ASSERT_EQ(Manager::create(false, &game), ZEVO_OK);
    ASSERT_EQ(game->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(game->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_LIVE_CONNECTION,
                  ZEVO_INIT_THREAD_UNSAFE, nullptr),
              ZEVO_OK);
    LiveUpdate* link = game->liveUpdate();
    // The call succeeds, but in a game it must not link any observer, which the edits below
    // verify.
    ASSERT_EQ(link->mGen->attach(), ZEVO_OK);
    // The command limit is raised to the full count so that a missing peer limit cannot be the
    // reason why the queue stays empty.
    link->mMaxCommandID = liveUpdateCommandTypeCount();
    VCAHandle vca;
    EXPECT_EQ(game->createVCA(guid(55), &vca), ZEVO_OK);
    EXPECT_EQ(vca.setVolume(-6.0f), ZEVO_OK);
    EXPECT_EQ(link->pendingPacketCount(), 0) << "a game never sends edits back";
    link->mMaxCommandID = 0;
    EXPECT_EQ(game->release(), ZEVO_OK);
}
