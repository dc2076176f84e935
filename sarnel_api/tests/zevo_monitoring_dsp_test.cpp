// The capture of the mix: packet layout, peak scaling and the silence threshold, and the unit a runtime puts
// at the head of its master group while the capture is asked for.
#include "net/net_test_support.h"
#include "playback_test_support.h"

#include <gtest/gtest.h>

#include "zevo_liveupdate.h"
#include "zevo_memory.h"
#include "zevo_monitoring_dsp.h"
#include "zevo_monitoring_module.h"
#include "zevo_profile.h"
#include "zevo_runtime_manager.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace Zevo;
using PlaybackTest::PlaybackRuntime;

namespace {

// The fields of a capture packet after decoding. `version` is the capture's own version, not the
// one in the packet header.
struct Capture
{
    uint32_t size, version, length, channels, rate;
    uint64_t clock;
    float peak;
    std::vector<int16_t> samples;
};

// Reads each field at a fixed byte offset instead of through a struct, so a field that moves makes
// the tests fail. memcpy also spares it any demand on alignment.
Capture decode(const ProfilePacketHeader* packet)
{
    const uint8_t* p = (const uint8_t*)packet;
    Capture c;
    memcpy(&c.size, p, 4);
    memcpy(&c.version, p + 12, 4);
    memcpy(&c.clock, p + 32, 8);
    memcpy(&c.length, p + 40, 4);
    memcpy(&c.channels, p + 44, 4);
    memcpy(&c.peak, p + 48, 4);
    memcpy(&c.rate, p + 52, 4);
    // The samples start at byte 56 and take two bytes each: a packet of 64 bytes holds (64 - 56) /
    // 2 = 4 of them.
    c.samples.resize((c.size - 56) / 2);
    memcpy(c.samples.data(), p + 56, c.samples.size() * 2);
    return c;
}

/// What reached a data callback: the capture blocks and the count of each record kind, with the threads
/// that handed them over. Only the game's packets are kept: its own (`local`) in process, or a peer's.
struct Arrivals
{
    // `remote` says whose packets count: false keeps those made in this process, true keeps those
    // that came from a peer.
    explicit Arrivals(bool remote) : remote(remote) {}

    static ZEVO_RESULT collect(const void* packet, bool local, void* user)
    {
        Arrivals* self = (Arrivals*)user;
        if (local == self->remote)
            return ZEVO_OK;
        const ProfilePacketHeader* header = (const ProfilePacketHeader*)packet;
        // With real-time mixing, captures come on the mixer thread while records come on the
        // updating thread, so everything below is changed under the lock.
        std::lock_guard<std::mutex> lock(self->mutex);
        if (header->subtype == Monitoring::OutputCapture) {
            self->captures.push_back(decode(header));
            self->captureThreads.insert(std::this_thread::get_id());
        } else if (header->subtype < Monitoring::SUB_TYPE_LIMIT) {
            // Counts by subtype. The bound in the condition keeps the index within `records`.
            self->records[header->subtype]++;
            self->recordThreads.insert(std::this_thread::get_id());
        }
        return ZEVO_OK;
    }

    /// At least `count` captures, one of them with sound, and `count` of each record kind.
    bool enough(size_t count)
    {
        // Called on the test's thread while captures may still be coming in, so it takes the same
        // lock as collect.
        std::lock_guard<std::mutex> lock(mutex);
        bool sound = false;
        // A capture with a peak above zero shows that the event was heard; a run of silent blocks
        // is not enough, however long.
        for (const Capture& c : captures)
            sound = sound || c.peak > 0.0f;
        return sound && captures.size() >= count && records[Monitoring::SystemStatistics] >= (int)count
            && records[Monitoring::EventInstances] >= (int)count && records[Monitoring::Buses] >= (int)count;
    }

    const bool remote;
    std::mutex mutex;
    std::vector<Capture> captures;
    int records[Monitoring::SUB_TYPE_LIMIT] = {};
    std::set<std::thread::id> captureThreads;
    std::set<std::thread::id> recordThreads;
};

/// Time stands still for the link's handshake and reconnection timers: a slow build must not time out.
uint32_t frozenClock() { return 1000; }

} // namespace

// Feeds small stereo blocks straight to the packet builder and compares the decoded fields. A
// sample becomes sample ÷ peak × 32767 with the fraction cut off, where the peak is the largest
// absolute value of the block.
TEST(MonitoringCapture, SamplesAreScaledToTheBlockPeakAndTruncated)
{
    struct Case
    {
        const char* name;
        std::vector<float> in;
        float peak;
        std::vector<int16_t> out;
    };
    // In the first case -0.25 ÷ 0.5 × 32767 is -16383.5 and becomes -16383, and 0.1 gives 6553.4,
    // so 6553; rounding would miss the first. In the third, 3 ÷ 4 × 32767 is 24575.25. At a peak
    // of 1.1920929e-7 the samples are written as zeros though the peak is still reported; just
    // above it they are scaled to full range.
    const Case cases[] = {
        { "peak on a positive sample", { 0.5f, -0.25f, 0.1f, 0.0f }, 0.5f, { 32767, -16383, 6553, 0 } },
        { "peak on a negative sample", { -2.0f, 1.0f }, 2.0f, { -32767, 16383 } },
        { "loud mix keeps its peak", { 4.0f, 3.0f }, 4.0f, { 32767, 24575 } },
        { "at the silence threshold", { 1.1920929e-7f, -1.0e-8f }, 1.1920929e-7f, { 0, 0 } },
        { "just above it", { 2.4e-7f, 0.0f }, 2.4e-7f, { 32767, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfilePacketHeader* packet = nullptr;
        // The length is given in frames, so the sample count is halved for two channels. 4096 is
        // the clock of the block.
        ASSERT_EQ(Monitoring::createCapturePacket(c.in.data(), (unsigned)c.in.size() / 2, 2, 4096, 44100, NULL_GUID,
                                                  &packet),
                  ZEVO_OK);
        EXPECT_EQ(packet->type, 8);
        EXPECT_EQ(packet->subtype, 4);
        // The version in the packet header is 3, while the capture carries a field of its own with
        // the value 2, checked below. The two are separate.
        EXPECT_EQ(packet->version, 3);
        EXPECT_EQ(packet->time, 0u);
        const Capture got = decode(packet);
        EXPECT_EQ(got.size, 56 + 2 * c.in.size());
        EXPECT_EQ(got.version, 2u);
        EXPECT_EQ(got.clock, 4096u);
        EXPECT_EQ(got.length, c.in.size() / 2);
        EXPECT_EQ(got.channels, 2u);
        EXPECT_EQ(got.rate, 44100u);
        // The exact peak travels with the samples, which lets a reader undo the scaling: sample ÷
        // 32767 × peak.
        EXPECT_EQ(got.peak, c.peak);
        EXPECT_EQ(got.samples, c.out);
        ZEVO_Memory_Free(packet);
    }
}

TEST(MonitoringCapture, ARuntimeCapturesEachBlockWhileAskedAndRemovesTheUnitAfter)
{
    PlaybackRuntime rt(48000, false);
    ASSERT_TRUE(rt.loadEventBank(1, 48000));
    EventInstance* instance = nullptr;
    ASSERT_EQ(rt.playback()->createEventInstance(PlaybackTest::eventId(0), &instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    Monitoring::Module* module = rt.manager()->monitoring();
    struct Log
    {
        // Keeps the capture blocks in the order they were delivered; packets of other subtypes are
        // dropped.
        std::vector<Capture> blocks;
        static ZEVO_RESULT collect(const void* packet, bool, void* user)
        {
            const ProfilePacketHeader* header = (const ProfilePacketHeader*)packet;
            if (header->subtype == Monitoring::OutputCapture)
                ((Log*)user)->blocks.push_back(decode(header));
            return ZEVO_OK;
        }
    } log;
    ASSERT_EQ(module->setDataCallback(&Log::collect, &log), ZEVO_OK);
    ASSERT_EQ(module->setDataSubTypeEnabled(Monitoring::OutputCapture, true), ZEVO_OK);
    rt.update(6);
    // Only four of the six updates have to yield a block, which leaves room for the capture to get
    // going.
    ASSERT_GE(log.blocks.size(), 4u);
    const Capture& last = log.blocks.back();
    EXPECT_EQ(last.length, (uint32_t)rt.blockLength());
    EXPECT_EQ(last.rate, 48000u);
    EXPECT_EQ(last.samples.size(), (size_t)last.length * last.channels);
    EXPECT_GT(last.peak, 0.0f) << "the waveform plays";
    // Each clock must be the one before plus that block's length: after clock 1024 and length 512
    // comes 1536. A lost or doubled block would break the chain.
    for (size_t i = 1; i < log.blocks.size(); i++)
        EXPECT_EQ(log.blocks[i].clock, log.blocks[i - 1].clock + log.blocks[i - 1].length) << "one packet per block";

    ASSERT_EQ(module->setDataSubTypeEnabled(Monitoring::OutputCapture, false), ZEVO_OK);
    // One update passes before the count is taken, so a last block delivered while the capture is
    // being removed doesn't matter.
    rt.update(1);
    const size_t captured = log.blocks.size();
    rt.update(3);
    EXPECT_EQ(log.blocks.size(), captured) << "the unit is gone once the capture is no longer asked for";
    ASSERT_EQ(module->setDataCallback(nullptr, nullptr), ZEVO_OK);
}

TEST(MonitoringCapture, TheMixerThreadsCapturesAndTheUpdatesRecordsShareOneModule)
{
    // A game mixing in real time captures each block on its mixer thread while its update builds the records
    // and drains the module, all into one monitoring module at once: handed to a data callback in the game,
    // or queued for a tool linked over loopback that asked for them.
    const int subTypes[] = {Monitoring::SystemStatistics, Monitoring::EventInstances, Monitoring::OutputCapture,
                            Monitoring::Buses};
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "tool linked over loopback" : "data callback in the game");
        // Declared before the runtime and so destroyed after it: a callback that still runs while
        // the game shuts down finds a live object.
        Arrivals arrivals(linked);
        // Port 0 stands for a game without a link; the linked pass needs a free port that the tool
        // can connect to.
        const unsigned short port = linked ? nettest::findFreePort() : 0;
        PlaybackRuntime game(48000, false, ZEVO_SARNEL_INIT_NO_LOADER_THREADS, port, true);
        ASSERT_TRUE(game.mManager);
        ASSERT_TRUE(game.loadEventBank(1, 48000 * 4));
        EventInstance* instance = nullptr;
        ASSERT_EQ(game.playback()->createEventInstance(PlaybackTest::eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);

        Manager* tool = nullptr;
        // The module that gets the callback and the requests: the game's own, or the tool's when
        // the packets travel over the link.
        Monitoring::Module* receiver = game.manager()->monitoring();
        if (linked) {
            game.manager()->liveUpdate()->setClock(frozenClock);
            ASSERT_EQ(Manager::create(true, &tool), ZEVO_OK);
            ASSERT_EQ(tool->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
            ASSERT_EQ(tool->init(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
            tool->liveUpdate()->setClock(frozenClock);
            receiver = tool->monitoring();
        }
        // The callback and the wanted subtypes are in place before the tool connects below.
        ASSERT_EQ(receiver->setDataCallback(&Arrivals::collect, &arrivals), ZEVO_OK);
        for (int subType : subTypes)
            ASSERT_EQ(receiver->setDataSubTypeEnabled(subType, true), ZEVO_OK);
        if (tool) {
            ASSERT_EQ(tool->liveUpdate()->connect(port, "127.0.0.1", false), ZEVO_OK);
        }

        // Each poll runs one update of the game and one of the tool, so the records and the link
        // move forward only through this loop. It ends at 24 captures and 24 records of each kind,
        // or at the timeout.
        const bool arrived = nettest::waitFor(
            [&] {
                EXPECT_EQ(game.manager()->update(), ZEVO_OK);
                if (tool) {
                    EXPECT_EQ(tool->update(), ZEVO_OK);
                }
                return arrivals.enough(24);
            },
            60000);
        EXPECT_TRUE(arrived);
        if (tool) {
            EXPECT_TRUE(tool->liveUpdate()->isConnected());
        }
        // The game's mixer thread keeps capturing until the callback is taken away.
        ASSERT_EQ(receiver->setDataCallback(nullptr, nullptr), ZEVO_OK);
        if (tool) {
            EXPECT_EQ(tool->release(), ZEVO_OK);
        }

        // The vectors were filled on other threads, so they are read under the same lock.
        std::lock_guard<std::mutex> lock(arrivals.mutex);
        ASSERT_FALSE(arrivals.captures.empty());
        for (size_t i = 1; i < arrivals.captures.size(); i++)
            ASSERT_EQ(arrivals.captures[i].clock, arrivals.captures[i - 1].clock + arrivals.captures[i - 1].length)
                << "block " << i << ": every mixer block arrives once and in order";
        for (const Capture& c : arrivals.captures) {
            EXPECT_EQ(c.rate, 48000u);
            EXPECT_EQ(c.samples.size(), (size_t)c.length * c.channels);
        }
        // Threads are compared only for the direct callback. Over the link it is the tool's module
        // that hands the packets over, so the calling thread says nothing about where they were
        // made.
        if (!linked) {
            EXPECT_EQ(arrivals.recordThreads, std::set<std::thread::id>{std::this_thread::get_id()})
                << "records are built by the update";
            EXPECT_EQ(arrivals.captureThreads.count(std::this_thread::get_id()), 0u)
                << "captures come from the mixer thread";
        }
    }
}
