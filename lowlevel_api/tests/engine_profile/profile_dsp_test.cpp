// The profiler's DSP network packet, read back by a reader of its own here, and the tool's requests: labels with
// delays, active and bypass switches, honoured only for units of the snapshot last sent and well-formed packets.
#include "zevo.h"
#include "zevo_test_support.h"
#include "zevo_channelgroupi.h"
#include "zevo_dspi.h"
#include "zevo_dsp_lowpass_simple.h"
#include "zevo_dsp_highpass_simple.h"
#include "zevo_profile.h"
#include "zevo_profile_dsp.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;

namespace {

// What the tool reads from one node, parsed from the bytes at their documented offsets.
struct ReadNode
{
    // Address of the unit's public handle widened to 64 bits, the same value a request uses to
    // name the unit.
    uint64_t handle;
    // Handle of the channel or group whose chain holds the unit, or 0 when it is in no chain.
    uint64_t owner;
    uint64_t sendReturn;
    uint16_t inputs;
    // PROFILE_DSP_NODE bits, such as active and bypass.
    uint8_t flags;
    uint8_t channels;
    std::string label;
};

// Nodes are 94 bytes long, so most fields fall on unaligned addresses: the second node starts at
// byte 114, where reading a uint64_t through a cast pointer would be misaligned. Copying the bytes
// avoids that.
template <typename T> T at(const uint8_t* bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

// Uses EXPECT throughout, since ASSERT cannot be used in a function that returns a value; a wrong
// header is reported and the nodes are still read.
std::vector<ReadNode> parse(const ProfilePacketDspNetwork* packet, uint32_t* rate, uint32_t* block)
{
    const uint8_t* bytes = (const uint8_t*)packet;
    const uint32_t size = at<uint32_t>(bytes, 0);
    EXPECT_EQ(bytes[8], 1) << "type";
    EXPECT_EQ(bytes[9], 0) << "subtype";
    EXPECT_EQ(bytes[10], 6) << "version";
    // A 20-byte head is followed by 94 bytes for each node, so four nodes make 20 + 376 = 396
    // bytes.
    EXPECT_EQ((size - 20) % 94, 0u);
    *rate = at<uint32_t>(bytes, 12);
    *block = at<uint32_t>(bytes, 16);
    std::vector<ReadNode> nodes;
    // The condition admits a node only when all of its 94 bytes lie within the packet's size.
    for (uint32_t offset = 20; offset + 94 <= size; offset += 94) {
        const uint8_t* n = bytes + offset;
        ReadNode node;
        node.handle = at<uint64_t>(n, 0);
        node.owner = at<uint64_t>(n, 8);
        node.sendReturn = at<uint64_t>(n, 16);
        node.inputs = at<uint16_t>(n, 24);
        node.flags = n[28];
        node.channels = n[29];
        // The label field runs from byte 62 to the node's end, 62 + 32 = 94. strnlen stops there,
        // so a label that fills the field without a terminator does not run into the next node.
        node.label = std::string((const char*)n + 62, strnlen((const char*)n + 62, 32));
        nodes.push_back(node);
    }
    return nodes;
}

class ProfileDspPackets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT inside the helper only leaves the helper; this wrapper also stops SetUp,
        // before the engine pointer is used.
        ASSERT_NO_FATAL_FAILURE(ZevoTest::startNoSoundEngine(&mSystem, 4));
        // A transport that neither listens nor connects: packets go to no peer.
        ASSERT_EQ(Profile::create(&mProfile, false, 0), ZEVO_OK);
        ASSERT_EQ(ProfileDsp::create(mProfile, (SystemI*)mSystem, &mModule), ZEVO_OK);
        ChannelGroupI* master = nullptr;
        ASSERT_EQ(((SystemI*)mSystem)->getMasterChannelGroup(&master), ZEVO_OK);
        mHead = master->mDSPHead;
    }
    void TearDown() override
    {
        // The profile goes first, because its DSP module was given the engine's pointer. The null
        // checks let a SetUp that stopped halfway be cleaned up.
        if (mProfile) {
            EXPECT_EQ(mProfile->release(), ZEVO_OK);
        }
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    // Takes a snapshot and returns it as copied nodes, which stay valid after the packet is sent.
    // If an earlier snapshot is still pending, capture keeps that one, so a test must call send()
    // before it can see newer state. An empty result means there was no packet.
    std::vector<ReadNode> snapshot()
    {
        EXPECT_EQ(mModule->capture(), ZEVO_OK);
        const ProfilePacketDspNetwork* packet = mModule->pending();
        EXPECT_NE(packet, nullptr);
        if (!packet)
            return {};
        uint32_t rate = 0, block = 0;
        std::vector<ReadNode> nodes = parse(packet, &rate, &block);
        EXPECT_EQ(rate, (uint32_t)((SystemI*)mSystem)->mSampleRate);
        EXPECT_EQ(block, ((SystemI*)mSystem)->mDSPBlockSize);
        return nodes;
    }
    // Beyond clearing the pending packet, this makes its units the ones that later requests may
    // name. The profile has no peer here, so nothing leaves the process.
    void send()
    {
        ProfilePacketContext context = { mProfile, 0 };
        ASSERT_EQ(mModule->sendPacket(&context), ZEVO_OK);
        EXPECT_EQ(mModule->pending(), nullptr) << "a sent snapshot lets the next one be taken";
    }
    // A request packet of `subtype` with a body of `body` bytes.
    std::vector<uint8_t> request(uint8_t subtype, const void* body, size_t bodySize, uint8_t version = 6)
    {
        // Builds the 12-byte header by hand: size at 0, type 1 at 8, subtype at 9, version at 10,
        // body from 12. A 12-byte body gives a size of 24. The remaining header bytes stay zero.
        std::vector<uint8_t> bytes(12 + bodySize);
        const uint32_t size = (uint32_t)bytes.size();
        memcpy(bytes.data(), &size, 4);
        bytes[8] = 1;
        bytes[9] = subtype;
        bytes[10] = version;
        memcpy(bytes.data() + 12, body, bodySize);
        return bytes;
    }
    ZEVO_RESULT deliver(const std::vector<uint8_t>& bytes)
    {
        // Calls the module directly with no client. Ignored requests return ZEVO_OK too, so tests
        // must look at the units or labels to learn whether a request took effect.
        return mModule->onPacket((const ProfilePacketHeader*)bytes.data(), nullptr);
    }
    // The body is an 8-byte handle followed by a 4-byte switch, 12 bytes in all. The unit is used
    // only as a number, so a made-up address can be passed.
    static std::vector<uint8_t> unitBody(DSP* unit, uint32_t on)
    {
        std::vector<uint8_t> body(12);
        const uint64_t handle = (uint64_t)(uintptr_t)unit;
        memcpy(body.data(), &handle, 8);
        memcpy(body.data() + 8, &on, 4);
        return body;
    }

    System* mSystem = nullptr;
    Profile* mProfile = nullptr;
    ProfileDsp* mModule = nullptr;
    DSPI* mHead = nullptr;
};

TEST_F(ProfileDspPackets, FourNodesForAHeadWithASharedInput)
{
    DSP* first = nullptr;
    DSP* shared = nullptr;
    ASSERT_EQ(mSystem->createDSPByType(ZEVO_DSP_TYPE_LOWPASS_SIMPLE, &first), ZEVO_OK);
    ASSERT_EQ(mSystem->createDSPByType(ZEVO_DSP_TYPE_HIGHPASS_SIMPLE, &shared), ZEVO_OK);
    int before = 0;
    ASSERT_EQ(mHead->getNumInputs(&before, false, true), ZEVO_OK);
    ASSERT_EQ(before, 0) << "a fresh engine's master head has no inputs";
    // The head gets `first` and `shared` as inputs, and `first` also gets `shared`. The snapshot
    // lists a unit once for each connection leading to it, so three units give four nodes and
    // `shared` appears twice.
    ASSERT_EQ(DSPI::publicHandle(mHead)->addInput(first, nullptr, 0), ZEVO_OK);
    ASSERT_EQ(DSPI::publicHandle(mHead)->addInput(shared, nullptr, 0), ZEVO_OK);
    ASSERT_EQ(first->addInput(shared, nullptr, 0), ZEVO_OK);
    ASSERT_EQ(first->setActive(true), ZEVO_OK);
    ASSERT_EQ(shared->setActive(true), ZEVO_OK);
    // The active flag reports that a unit ran in the last mix, so the engine has to update before
    // the snapshot is taken.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);

    const std::vector<ReadNode> nodes = snapshot();
    ASSERT_EQ(nodes.size(), 4u);
    const uint64_t expected[] = { (uint64_t)(uintptr_t)DSPI::publicHandle(mHead), (uint64_t)(uintptr_t)first,
        (uint64_t)(uintptr_t)shared, (uint64_t)(uintptr_t)shared };
    const uint16_t inputs[] = { 2, 1, 0, 0 };
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(nodes[i].handle, expected[i]) << "node " << i;
        EXPECT_EQ(nodes[i].inputs, inputs[i]) << "node " << i;
    }
    EXPECT_EQ(nodes[1].label, "Zevo Lowpass Simple");
    EXPECT_EQ(nodes[2].label, "Zevo Highpass Simple");
    EXPECT_NE(nodes[1].flags & PROFILE_DSP_NODE_ACTIVE, 0) << "the filter ran in the last mix";

    // While a snapshot waits, none is taken; once sent, the next one shows a bypass.
    ASSERT_EQ(shared->setBypass(true), ZEVO_OK);
    ASSERT_EQ(mModule->capture(), ZEVO_OK);
    uint32_t rate = 0, block = 0;
    // The bypass is already set, but the pending snapshot was taken before it and capture must
    // leave that one alone, so the flag is still clear here.
    std::vector<ReadNode> waiting = parse(mModule->pending(), &rate, &block);
    EXPECT_EQ(waiting[2].flags & PROFILE_DSP_NODE_BYPASS, 0);
    send();
    const std::vector<ReadNode> after = snapshot();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_NE(after[2].flags & PROFILE_DSP_NODE_BYPASS, 0);
    EXPECT_EQ(first->release(), ZEVO_OK);
    EXPECT_EQ(shared->release(), ZEVO_OK);
}

TEST_F(ProfileDspPackets, LabelsShowDelaysOnRequest)
{
    DSP* unit = nullptr;
    ASSERT_EQ(mSystem->createDSPByType(ZEVO_DSP_TYPE_LOWPASS_SIMPLE, &unit), ZEVO_OK);
    ASSERT_EQ(DSPI::publicHandle(mHead)->addInput(unit, nullptr, 0), ZEVO_OK);
    // The label shows delays in units of 2 to the power 20: 3 << 20 is 3145728 and is printed as
    // 3, giving "[3 9]".
    ASSERT_EQ((DSPI::resolve(unit))->setDelay(3ull << 20, 9ull << 20, false), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    const char delays[] = "Show Delays";
    // sizeof counts the terminator, which has to be inside the packet for the text to be accepted.
    ASSERT_EQ(deliver(request(PROFILE_DSP_SUBTYPE_LABELS, delays, sizeof(delays))), ZEVO_OK);
    std::vector<ReadNode> nodes = snapshot();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1].label, "Zevo Lowpass Simple [3 9]");
    send();
    const char none[] = "Show None";
    ASSERT_EQ(deliver(request(PROFILE_DSP_SUBTYPE_LABELS, none, sizeof(none))), ZEVO_OK);
    nodes = snapshot();
    EXPECT_EQ(nodes[1].label, "Zevo Lowpass Simple");
    // Without this the next snapshot() would return the old pending packet, and the cut text below
    // would not really be tested.
    send();
    // A text without its terminator inside the packet is ignored.
    const char cut[] = { 'S', 'h', 'o', 'w', ' ', 'D' };
    ASSERT_EQ(deliver(request(PROFILE_DSP_SUBTYPE_LABELS, cut, sizeof(cut))), ZEVO_OK);
    nodes = snapshot();
    EXPECT_EQ(nodes[1].label, "Zevo Lowpass Simple");
    EXPECT_EQ(unit->release(), ZEVO_OK);
}

TEST_F(ProfileDspPackets, SwitchesOnlyUnitsOfTheLastSnapshotSent)
{
    DSP* shown = nullptr;
    DSP* hidden = nullptr;
    ASSERT_EQ(mSystem->createDSPByType(ZEVO_DSP_TYPE_LOWPASS_SIMPLE, &shown), ZEVO_OK);
    ASSERT_EQ(mSystem->createDSPByType(ZEVO_DSP_TYPE_HIGHPASS_SIMPLE, &hidden), ZEVO_OK);
    // Only `shown` is connected to the head. `hidden` stays outside the network, so it is a real
    // unit that appears in no snapshot.
    ASSERT_EQ(DSPI::publicHandle(mHead)->addInput(shown, nullptr, 0), ZEVO_OK);
    ASSERT_EQ(shown->setActive(true), ZEVO_OK);
    ASSERT_EQ(hidden->setActive(true), ZEVO_OK);

    // Before anything was sent, no unit can be named.
    EXPECT_EQ(deliver(request(PROFILE_DSP_SUBTYPE_ACTIVE, unitBody(shown, 0).data(), 12)), ZEVO_OK);
    bool active = false;
    (DSPI::resolve(shown))->getActive(&active);
    EXPECT_TRUE(active);

    ASSERT_EQ(mSystem->update(), ZEVO_OK); // the mixer takes the new input
    // Sending this snapshot is what makes `shown` available to the requests below; it serves all
    // the cases.
    snapshot();
    send();
    struct RequestCase
    {
        const char* name;
        DSP* unit;
        uint8_t subtype;
        uint32_t on;
        // How much of the 12-byte body goes into the packet; 11 cuts off the last byte of the
        // switch.
        size_t bodySize;
        uint8_t version;
        // Expected state of the case's own unit after the request.
        bool activeAfter, bypassAfter;
    };
    // The cases run in order and build on each other. "deactivate" turns `shown` off and the short
    // packet leaves it off; version 5 is still accepted and turns it on; version 4 is ignored, so
    // bypass stays off until the version 6 request sets it. The `hidden` case expects the state
    // set up before the loop.
    const RequestCase cases[] = {
        { "deactivate", shown, PROFILE_DSP_SUBTYPE_ACTIVE, 0, 12, 6, false, false },
        { "short packet", shown, PROFILE_DSP_SUBTYPE_ACTIVE, 1, 11, 6, false, false },
        { "old version", shown, PROFILE_DSP_SUBTYPE_ACTIVE, 1, 12, 5, true, false },
        { "unknown version", shown, PROFILE_DSP_SUBTYPE_BYPASS, 1, 12, 4, true, false },
        { "bypass", shown, PROFILE_DSP_SUBTYPE_BYPASS, 1, 12, 6, true, true },
        { "unit not shown", hidden, PROFILE_DSP_SUBTYPE_BYPASS, 1, 12, 6, true, false },
        { "address not a unit", (DSP*)(uintptr_t)0x1000, PROFILE_DSP_SUBTYPE_ACTIVE, 0, 12, 6, true, false },
    };
    for (const RequestCase& c : cases) {
        const std::vector<uint8_t> body = unitBody(c.unit, c.on);
        ASSERT_EQ(deliver(request(c.subtype, body.data(), c.bodySize, c.version)), ZEVO_OK) << c.name;
        DSPI* unit = DSPI::resolve(c.unit);
        // There is no unit behind this address whose state could be read, so the case only
        // requires that the request returns ZEVO_OK.
        if (c.unit == (DSP*)(uintptr_t)0x1000)
            continue;
        ASSERT_NE(unit, nullptr) << c.name;
        bool isActive = false, isBypassed = false;
        unit->getActive(&isActive);
        unit->getBypass(&isBypassed);
        EXPECT_EQ(isActive, c.activeAfter) << c.name;
        EXPECT_EQ(isBypassed, c.bypassAfter) << c.name;
    }
    EXPECT_EQ(shown->release(), ZEVO_OK);
    EXPECT_EQ(hidden->release(), ZEVO_OK);
}

TEST_F(ProfileDspPackets, NodesNameTheChannelOrGroupThatOwnsTheUnit)
{
    ChannelGroup* group = nullptr;
    ASSERT_EQ(mSystem->createChannelGroup("Music", &group), ZEVO_OK);
    DSP* groupFilter = nullptr;
    DSP* channelFilter = nullptr;
    DSP* loose = nullptr;
    ASSERT_EQ(mSystem->createDSPByType(ZEVO_DSP_TYPE_LOWPASS_SIMPLE, &groupFilter), ZEVO_OK);
    ASSERT_EQ(mSystem->createDSPByType(ZEVO_DSP_TYPE_HIGHPASS_SIMPLE, &channelFilter), ZEVO_OK);
    ASSERT_EQ(mSystem->createDSPByType(ZEVO_DSP_TYPE_LOWPASS_SIMPLE, &loose), ZEVO_OK);
    ASSERT_EQ(group->addDSP(0, groupFilter), ZEVO_OK);
    // `loose` is wired straight to the head, so it is in the network without belonging to any
    // chain.
    ASSERT_EQ(DSPI::publicHandle(mHead)->addInput(loose, nullptr, 0), ZEVO_OK);

    // One second of silence as a mono 16-bit WAV file in memory.
    const uint32_t dataBytes = 44100 * 2;
    // The zero fill supplies the silent samples, so only the 44 header bytes are written: 44 +
    // 88200 = 88244 bytes in all.
    std::vector<uint8_t> wav(44 + dataBytes, 0);
    auto put32 = [&](size_t at, uint32_t v) { memcpy(wav.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { memcpy(wav.data() + at, &v, 2); };
    memcpy(wav.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 88244 - 8 = 88236, which is 36 + dataBytes.
    put32(4, 36 + dataBytes);
    memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 44100);
    put32(28, 44100 * 2);
    put16(32, 2);
    put16(34, 16);
    memcpy(wav.data() + 36, "data", 4);
    put32(40, dataBytes);
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    // The sound is given as a bare pointer, so its length has to be passed here.
    exinfo.length = (unsigned int)wav.size();
    Sound* sound = nullptr;
    // Looping keeps the channel playing however far the mixer gets, so its filter is still in the
    // network when the snapshot is taken.
    ASSERT_EQ(mSystem->createSound((const char*)wav.data(), ZEVO_OPENMEMORY | ZEVO_LOOP_FORWARD, &exinfo, &sound),
              ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(mSystem->playSound(sound, group, false, &channel), ZEVO_OK);
    ASSERT_EQ(channel->addDSP(0, channelFilter), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);

    const std::vector<ReadNode> nodes = snapshot();
    auto ownerOf = [&](const void* unit) {
        for (const ReadNode& n : nodes)
            if (n.handle == (uint64_t)(uintptr_t)unit)
                return n.owner;
        ADD_FAILURE() << "unit not in the snapshot";
        // All bits set matches neither "no owner" nor a real handle, so the caller's comparison
        // fails as well. The cast gives both returns the same type, which the lambda's deduced
        // return type requires.
        return (uint64_t)~0ull;
    };
    ChannelGroup* master = nullptr;
    ASSERT_EQ(mSystem->getMasterChannelGroup(&master), ZEVO_OK);
    EXPECT_EQ(ownerOf(DSPI::publicHandle(mHead)), (uint64_t)(uintptr_t)master)
        << "a group is named by its handle";
    EXPECT_EQ(ownerOf(groupFilter), (uint64_t)(uintptr_t)group);
    EXPECT_EQ(ownerOf(channelFilter), (uint64_t)(uintptr_t)channel) << "a channel is named by its handle";
    EXPECT_EQ(ownerOf(loose), 0u) << "a unit in no chain has no owner";
    send();

    // A unit taken out of a chain has no owner any more.
    ASSERT_EQ(group->removeDSP(groupFilter), ZEVO_OK);
    // Connected straight to the head again, because a unit outside the network would not be listed
    // and its owner could not be checked.
    ASSERT_EQ(DSPI::publicHandle(mHead)->addInput(groupFilter, nullptr, 0), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    const std::vector<ReadNode> after = snapshot();
    // Without this the test would pass unnoticed if the unit were missing from the snapshot.
    bool seen = false;
    for (const ReadNode& n : after) {
        if (n.handle == (uint64_t)(uintptr_t)groupFilter) {
            seen = true;
            EXPECT_EQ(n.owner, 0u);
        }
    }
    EXPECT_TRUE(seen);
    ASSERT_EQ(sound->release(), ZEVO_OK);
    for (DSP* unit : { groupFilter, channelFilter, loose })
        EXPECT_EQ(unit->release(), ZEVO_OK);
    EXPECT_EQ(group->release(), ZEVO_OK);
}

TEST(ProfilePeak, WholeDecibelsTowardZero)
{
    struct Case
    {
        float peak;
        int db;
    };
    // The values follow 20 * log10(peak), cut toward zero and held between -80 and 10. 0.5 gives
    // -6.02 and so -6, 0.9 gives -0.92 and so 0, 100 gives 40 and is held at 10, and 1e-6 gives
    // -120 and is held at -80. Zero and negative peaks have no logarithm and give -80.
    const Case cases[] = { { 1.0f, 0 }, { 0.5f, -6 }, { 0.0f, -80 }, { -1.0f, -80 }, { 1e-6f, -80 },
                           { 2.0f, 6 },  { 100.0f, 10 }, { 0.9f, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(profilePeakDb(c.peak), c.db) << c.peak;
}

} // namespace
