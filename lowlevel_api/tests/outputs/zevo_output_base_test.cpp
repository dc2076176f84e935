// The output base: polling loop, mixer thread, mix step, ring buffer, ports and plug-in mix stages.
#include "zevo_debug.h"
#include "zevo_output.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"

#include "zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

using namespace ZevoOutputTest;
using Zevo::Output;
using Zevo::SystemI;

// A polling back-end whose play cursor and lock answers the test sets.
struct ScriptedPolling
{
    // Holds the arguments of one lock call in the order received, so a test can check which blocks
    // were filled and in what order.
    struct Lock
    {
        // Byte offset into the ring, not frames: block 1 of 1024 stereo 16-bit frames starts at
        // 4096.
        unsigned int offset;
        unsigned int length;
    };
    // Play cursor in PCM frames, handed out unchanged by position(). It may lie past the end of
    // the ring; the caller has to wrap it.
    static unsigned int sPosition;
    // When true, lock() returns a non-null second pointer while still giving it a length of 0.
    static bool sSplit;
    static std::vector<Lock> sLocks;
    static std::vector<unsigned int> sUnlocks;
    static char sRing[64 * 1024];

    static ZEVO_RESULT numDrivers(ZEVO_OUTPUT_STATE*, int* n)
    {
        *n = 1;
        return ZEVO_OK;
    }
    // Overrides whatever mode, channel count and format were asked for, so a frame is always 2
    // channels of 2 bytes. The byte offsets and the 1024 * 4 lock length in the tests depend on
    // that.
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE*, int, unsigned int, int*, ZEVO_SPEAKERMODE* mode, int* channels,
                            ZEVO_SOUND_FORMAT* format, int, int, void*)
    {
        *mode = ZEVO_SPEAKERMODE_STEREO;
        *channels = 2;
        *format = ZEVO_SOUND_FORMAT_PCM16;
        return ZEVO_OK;
    }
    static ZEVO_RESULT position(ZEVO_OUTPUT_STATE*, unsigned int* pcm)
    {
        *pcm = sPosition;
        return ZEVO_OK;
    }
    // The whole length goes to the first part even when a second pointer is returned. The modulo
    // keeps the start of that part inside sRing.
    static ZEVO_RESULT lock(ZEVO_OUTPUT_STATE*, unsigned int offset, unsigned int length, void** p1, void** p2,
                            unsigned int* l1, unsigned int* l2)
    {
        sLocks.push_back({ offset, length });
        *p1 = sRing + (offset % sizeof(sRing));
        *l1 = length;
        *p2 = sSplit ? sRing : nullptr;
        *l2 = 0;
        return ZEVO_OK;
    }
    static ZEVO_RESULT unlock(ZEVO_OUTPUT_STATE*, void*, void*, unsigned int l1, unsigned int)
    {
        sUnlocks.push_back(l1);
        return ZEVO_OK;
    }
    // Registers the back-end and returns the handle for setOutputByPlugin, so it has to run before
    // System::init. The recorded state is static and outlives each test, which is why it is reset
    // here first. If registration fails, the test is marked failed and the handle stays 0.
    static unsigned int install(SystemI* s)
    {
        sPosition = 0;
        sSplit = false;
        sLocks.clear();
        sUnlocks.clear();
        EXPECT_EQ(s->initPlugins(), ZEVO_OK);
        ZEVO_OUTPUT_DESCRIPTION d;
        // Zeroing leaves the callbacks not assigned below null. With no mixer callback, polling is
        // the one way this back-end is driven.
        memset(&d, 0, sizeof(d));
        d.apiversion = 2;
        d.name = "Scripted Polling Output";
        d.polling = 1;
        d.getnumdrivers = numDrivers;
        d.init = init;
        d.getposition = position;
        d.lock = lock;
        d.unlock = unlock;
        d.outputtype = 101;
        unsigned int handle = 0;
        EXPECT_EQ(s->mPluginFactory->registerOutputEx(&d, &handle), ZEVO_OK);
        return handle;
    }
};
unsigned int ScriptedPolling::sPosition;
bool ScriptedPolling::sSplit;
std::vector<ScriptedPolling::Lock> ScriptedPolling::sLocks;
std::vector<unsigned int> ScriptedPolling::sUnlocks;
char ScriptedPolling::sRing[64 * 1024];

// One run of the polling loop. Block fields are indices into the ring, position is in frames and
// offsets are in bytes, so block 3 appears as frame 3072 and byte 12288.
struct PollCase
{
    const char* name;
    int startBlock;
    unsigned int position;
    // Distance by which filling trails the poll index. With 1, polling block 1 fills block 0.
    int extraBlocks;
    std::vector<unsigned int> offsets;
    int endBlock;
};

class PollMix : public ::testing::TestWithParam<PollCase>
{
};

// The play block is the cursor divided by the block size, and filling stops just before it. For
// JumpOfThreeBlocks, frame 3077 lies in block 3, so blocks 0, 1 and 2 are locked at bytes 0, 4096
// and 8192, and the poll index ends on 3.
TEST_P(PollMix, FillsEveryBlockBetweenThePollCursorAndThePlayBlock)
{
    const PollCase& c = GetParam();
    Instance s;
    ASSERT_EQ(s.system->setOutputByPlugin(ScriptedPolling::install(s.get())), ZEVO_OK);
    // Mixing from update: no mixer thread, the test drives the polling loop itself.
    ASSERT_EQ(s.system->init(0, ZEVO_INIT_MIX_FROM_UPDATE, nullptr), ZEVO_OK);
    Output* output = s->mOutput;
    EXPECT_FALSE(output->mMixerThread.isRunning());
    MixCounter counter(s.get());
    // The poll index and the recorded calls are set after init, so nothing that happened during
    // start-up can affect the expected offsets.
    output->mPollBlock = c.startBlock;
    output->mExtraBlocks = c.extraBlocks;
    ScriptedPolling::sLocks.clear();
    ScriptedPolling::sUnlocks.clear();
    ScriptedPolling::sPosition = c.position;

    ASSERT_EQ(output->pollMix(), ZEVO_OK);
    std::vector<unsigned int> offsets;
    for (auto& lock : ScriptedPolling::sLocks) {
        offsets.push_back(lock.offset);
        EXPECT_EQ(lock.length, 1024u * 4u) << "one block of 16-bit stereo";
    }
    EXPECT_EQ(offsets, c.offsets);
    EXPECT_EQ(output->mPollBlock, c.endBlock);
    EXPECT_EQ(counter.postMix(), (int)c.offsets.size()) << "one mix step per filled block";
    // Each lock must be matched by an unlock, also when several blocks are filled in one call.
    EXPECT_EQ(ScriptedPolling::sUnlocks.size(), c.offsets.size());
}

// Without extra blocks the ring has four blocks: from block 3 to play block 1, blocks 3 and 0 are
// filled, and a cursor at 6 * 1024 wraps to play block 2. With one extra block, poll index 0 fills
// block 4 at byte 16384 and poll index 1 fills block 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PollMix,
    ::testing::Values(PollCase{ "PlayBlockNotMoved", 2, 2 * 1024 + 100, 0, {}, 2 },
                      PollCase{ "JumpOfThreeBlocks", 0, 3 * 1024 + 5, 0, { 0, 4096, 8192 }, 3 },
                      PollCase{ "WrapsFromTheLastBlock", 3, 1 * 1024, 0, { 12288, 0 }, 1 },
                      PollCase{ "CursorBeyondTheRingWraps", 1, 6 * 1024, 0, { 4096 }, 2 },
                      PollCase{ "ExtraBlocksFillBehindThePollIndex", 0, 2 * 1024, 1, { 16384, 0 }, 2 }),
    [](const ::testing::TestParamInfo<PollCase>& info) { return std::string(info.param.name); });

// The extra pointer only triggers a logged assertion. The poll still returns ZEVO_OK and moves
// from block 0 to block 1, so one odd answer from the back-end doesn't stall the output.
TEST(OutputPoll, ASecondPartFromLockIsReportedAndTheBlockStillMixed)
{
    Instance s;
    ASSERT_EQ(s.system->setOutputByPlugin(ScriptedPolling::install(s.get())), ZEVO_OK);
    ASSERT_EQ(s.system->init(0, ZEVO_INIT_MIX_FROM_UPDATE, nullptr), ZEVO_OK);
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    ScriptedPolling::sSplit = true;
    ScriptedPolling::sPosition = 1024;
    s->mOutput->mPollBlock = 0;
    EXPECT_EQ(s->mOutput->pollMix(), ZEVO_OK);
    EXPECT_TRUE(capture.contains("ptr2 == nullptr"));
    EXPECT_EQ(s->mOutput->mPollBlock, 1);
}

// With the poll index at 0 and the cursor at frame 2048, the first update mixes blocks 0 and 1.
// The second finds the poll index already on the play block and mixes nothing.
TEST(OutputPoll, UpdatePollsWhenTheEngineMixesFromUpdate)
{
    Instance s;
    ASSERT_EQ(s.system->setOutputByPlugin(ScriptedPolling::install(s.get())), ZEVO_OK);
    ASSERT_EQ(s.system->init(0, ZEVO_INIT_MIX_FROM_UPDATE, nullptr), ZEVO_OK);
    MixCounter counter(s.get());
    s->mOutput->mPollBlock = 0;
    ScriptedPolling::sPosition = 2 * 1024;
    ASSERT_EQ(s.system->update(), ZEVO_OK);
    EXPECT_EQ(counter.postMix(), 2);
    ASSERT_EQ(s.system->update(), ZEVO_OK);
    EXPECT_EQ(counter.postMix(), 2) << "the play block did not move";
}

// The length check comes before the pre-mix callback, so a refused call leaves both counters
// alone. Only a request of exactly one DSP block, 1024 here, goes through.
TEST(OutputMix, ALengthOtherThanTheBlockIsRefusedWithoutMixing)
{
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(s.system->init(0, 0, nullptr), ZEVO_OK);
    MixCounter counter(s.get());
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    std::vector<short> buffer(2000 * 2);
    EXPECT_EQ(s->mOutput->mix(buffer.data(), 1000), ZEVO_ERR_TOO_LONG);
    EXPECT_TRUE(capture.contains("length == mSystem->mDSPBlockSize"));
    EXPECT_EQ(counter.preMix(), 0);
    EXPECT_EQ(s->mOutput->mix(buffer.data(), 1024), ZEVO_OK);
    EXPECT_EQ(counter.preMix(), 1);
    EXPECT_EQ(counter.postMix(), 1);
    EXPECT_EQ(s->mOutput->mix(nullptr, 1024), ZEVO_ERR_INVALID_PARAM);
}

TEST(OutputMix, TheResamplerReadFunctionMixesTheFramesItIsAskedFor)
{
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(s.system->init(0, 0, nullptr), ZEVO_OK);
    MixCounter counter(s.get());
    // Filled with 1.0 so that the zeros expected later prove the mix wrote the buffer; read starts
    // at 99 for the same reason.
    std::vector<float> buffer(1024 * 2, 1.0f);
    unsigned int read = 99;
    EXPECT_EQ(Output::mixResampleCallback(s->mOutput, buffer.data(), 1024, &read), ZEVO_OK);
    EXPECT_EQ(read, 1024u);
    EXPECT_EQ(counter.postMix(), 1);
    EXPECT_EQ(buffer, std::vector<float>(1024 * 2, 0.0f)) << "an empty graph mixes silence";
    EXPECT_EQ(Output::mixResampleCallback(nullptr, buffer.data(), 1024, &read), ZEVO_ERR_INVALID_PARAM);
}

TEST(OutputMix, TheMixTickCountsBlocksAndSurvivesAnOutputChange)
{
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    // Mixing from update keeps the polling output that follows without a mixer thread.
    ASSERT_EQ(s.system->init(0, ZEVO_INIT_MIX_FROM_UPDATE, nullptr), ZEVO_OK);
    // The tick is compared with its value after init, so the test doesn't assume that it starts at
    // 0.
    const unsigned int first = s->mOutput->mMixTick;
    MixCounter counter(s.get());
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(s.system->update(), ZEVO_OK);
    EXPECT_EQ(s->mOutput->mMixTick, first + 3);
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    // mOutput is read again after the change, so the tick has to carry over to whichever output is
    // now current. Comparing with the counter rather than a fixed 3 allows for blocks mixed during
    // the switch.
    EXPECT_EQ(s->mOutput->mMixTick, first + (unsigned int)counter.postMix()) << "blocks mixed while changing count";
}

// A back-end that mixes from its own "device wait", called over and over by the mixer thread.
struct MixerDriven
{
    // Guards sCalls, which the mixer thread increments while the test thread resets and reads it.
    static std::mutex sMutex;
    static std::condition_variable sCalled;
    static int sCalls;
    static ZEVO_RESULT numDrivers(ZEVO_OUTPUT_STATE*, int* n)
    {
        *n = 1;
        return ZEVO_OK;
    }
    // wait_for gives up the mutex while it sleeps, which lets the test thread look at sCalls
    // between calls. The 1 ms limit keeps the thread from spinning, since no one else signals the
    // condition.
    static ZEVO_RESULT mixer(ZEVO_OUTPUT_STATE*)
    {
        std::unique_lock<std::mutex> lock(sMutex);
        sCalls++;
        sCalled.notify_all();
        // Stands for the wait on the device's event.
        sCalled.wait_for(lock, std::chrono::milliseconds(1));
        return ZEVO_OK;
    }
};
std::mutex MixerDriven::sMutex;
std::condition_variable MixerDriven::sCalled;
int MixerDriven::sCalls;

// Combines the inputs that decide whether a mixer thread exists; the last field is the expected
// answer.
struct ThreadCase
{
    const char* name;
    int polling;
    bool mixer;
    unsigned int flags;
    bool thread;
};

class OutputMixerThread : public ::testing::TestWithParam<ThreadCase>
{
};

// A thread is needed when the base has to call the back-end repeatedly, either to poll it or to
// run its mixer callback. Mixing from update removes that need for a polling back-end, and one
// with neither has nothing to call.
TEST_P(OutputMixerThread, IsCreatedOnlyWhenTheBaseDrivesTheBackEnd)
{
    const ThreadCase& c = GetParam();
    Instance s;
    ASSERT_EQ(s->initPlugins(), ZEVO_OK);
    ZEVO_OUTPUT_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.apiversion = 2;
    d.name = "Thread Rule Output";
    d.polling = c.polling;
    d.getnumdrivers = MixerDriven::numDrivers;
    d.init = ScriptedPolling::init;
    d.getposition = ScriptedPolling::position;
    d.lock = ScriptedPolling::lock;
    d.mixer = c.mixer ? MixerDriven::mixer : nullptr;
    d.outputtype = 102;
    unsigned int handle = 0;
    ASSERT_EQ(s->mPluginFactory->registerOutputEx(&d, &handle), ZEVO_OK);
    ASSERT_EQ(s.system->setOutputByPlugin(handle), ZEVO_OK);
    ScriptedPolling::sPosition = 0;
    {
        // Reset under the mutex and before init, because the mixer thread may start counting as
        // soon as init creates it.
        std::lock_guard<std::mutex> lock(MixerDriven::sMutex);
        MixerDriven::sCalls = 0;
    }
    ZevoTest::LogCapture capture(ZEVO_DEBUG_LOG);
    ASSERT_EQ(s.system->init(0, c.flags, nullptr), ZEVO_OK);
    EXPECT_EQ(s->mOutput->mMixerThread.isRunning(), c.thread);
    EXPECT_EQ(capture.contains("Init Zevo mixer thread"), c.thread);
    if (c.mixer) {
        std::unique_lock<std::mutex> lock(MixerDriven::sMutex);
        // The predicate covers calls made before the wait begins as well as spurious wake-ups.
        // Requiring three calls shows that the thread loops rather than calling the mixer once.
        EXPECT_TRUE(MixerDriven::sCalled.wait_for(lock, std::chrono::seconds(10),
                                                  [] { return MixerDriven::sCalls >= 3; }));
    }
    if (c.thread && c.polling) {
        // 1024 / 48000 s is 21.33 ms, taken as 21, and a third of that is 7.
        EXPECT_TRUE(capture.contains("Priority: 3") && capture.contains("Sleep Time: 7"))
            << "1024 samples at 48000 Hz give a third of 21 ms";
    }
    // Released by hand while capture still exists: it is declared after s and would otherwise be
    // destroyed first, with the engine still running.
    EXPECT_EQ(s.system->release(), ZEVO_OK);
    s.system = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputMixerThread,
    ::testing::Values(ThreadCase{ "Polling", 1, false, 0, true },
                      ThreadCase{ "PollingMixedFromUpdate", 1, false, ZEVO_INIT_MIX_FROM_UPDATE, false },
                      ThreadCase{ "OwnMixer", 0, true, 0, true },
                      ThreadCase{ "NeitherPollingNorMixer", 0, false, 0, false }),
    [](const ::testing::TestParamInfo<ThreadCase>& info) { return std::string(info.param.name); });

// Sizes multiply: 4 * 2 gives an 8-byte block and three of them give 24 bytes. The ring starts out
// full of zeros, so a reader gets silence before the first block is written, and other tests must
// drain it first.
TEST(OutputRingBuffer, AFreshRingReadsAsFull)
{
    Output::RingBuffer ring;
    ASSERT_EQ(ring.init(4, 3, 2), ZEVO_OK);
    EXPECT_EQ(ring.mSizeBytes, 24);
    EXPECT_EQ(ring.mBlockSizeBytes, 8);
    EXPECT_EQ(ring.getAvailable(), 24u);
    std::vector<char> out(24, 'x');
    EXPECT_EQ(ring.read(out.data(), 24), ZEVO_OK);
    EXPECT_EQ(out, std::vector<char>(24, 0));
    EXPECT_EQ(ring.getAvailable(), 0u);
    ring.release();
}

// After the first read one 'b' is left. Block 'c' takes the third slot and 'd' wraps to the first,
// so the 5-byte read takes 1 + 2 + 2 bytes and crosses the end of the buffer.
TEST(OutputRingBuffer, BlocksWrittenAreReadBackInOrderAcrossTheWrap)
{
    Output::RingBuffer ring;
    ASSERT_EQ(ring.init(2, 3, 1), ZEVO_OK); // three 2-byte blocks
    std::vector<char> out(6);
    ASSERT_EQ(ring.read(out.data(), 6), ZEVO_OK); // drain the initial fill
    // getWriteBlock returns the next slot and already counts it as available, so each call must be
    // followed by filling the slot before anything is read.
    for (char block = 0; block < 2; block++)
        memset(ring.getWriteBlock(), 'a' + block, 2);
    char one[3] = {};
    ASSERT_EQ(ring.read(one, 3), ZEVO_OK);
    EXPECT_EQ(std::string(one, 3), "aab");
    memset(ring.getWriteBlock(), 'c', 2);
    memset(ring.getWriteBlock(), 'd', 2); // lands at the start again
    char rest[5] = {};
    ASSERT_EQ(ring.read(rest, 5), ZEVO_OK);
    EXPECT_EQ(std::string(rest, 5), "bccdd");
    ring.release();
}

// Two kinds of short data are told apart. A request larger than the ring, 6 against 4 bytes, gets
// only zeros and consumes nothing. One that fits but exceeds what is available, 3 against 2, gets
// the available bytes and then zeros.
TEST(OutputRingBuffer, ShortAndOversizedReads)
{
    Output::RingBuffer ring;
    ASSERT_EQ(ring.init(2, 2, 1), ZEVO_OK);
    std::vector<char> drain(4);
    ASSERT_EQ(ring.read(drain.data(), 4), ZEVO_OK);
    memset(ring.getWriteBlock(), 'z', 2);

    ZevoTest::LogCapture capture(ZEVO_DEBUG_WARNING);
    std::vector<char> big(6, 'x');
    EXPECT_EQ(ring.read(big.data(), 6), ZEVO_OK);
    EXPECT_EQ(big, std::vector<char>(6, 0));
    EXPECT_TRUE(capture.contains("Insufficient buffer size detected, requested 6 bytes, buffer size is 4 bytes."));
    EXPECT_EQ(ring.getAvailable(), 2u) << "an oversized read moves nothing";

    std::vector<char> three(3, 'x');
    EXPECT_EQ(ring.read(three.data(), 3), ZEVO_OK);
    // The length is passed explicitly because the expected text contains a zero byte, which would
    // otherwise end the string.
    EXPECT_EQ(std::string(three.data(), 3), std::string("zz\0", 3));
    EXPECT_TRUE(capture.contains("Buffer starvation detected, requested 3 bytes, 2 / 4 bytes available."));
    EXPECT_EQ(ring.getAvailable(), 0u) << "only the available bytes move";

    ZevoTest::LogCapture errors(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(ring.read(nullptr, 2), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(ring.read(three.data(), 0), ZEVO_ERR_INTERNAL);
    ring.release();
    // After release there is no buffer, and the read reports an error instead of touching memory.
    EXPECT_EQ(ring.read(three.data(), 1), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(errors.contains("assertion: 'mBuffer' failed"));
}

TEST(OutputPorts, ClosingWithoutSupportOrAnOpenPort)
{
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(s.system->init(0, 0, nullptr), ZEVO_OK);
    EXPECT_EQ(s->mOutput->closePort(1), ZEVO_ERR_UNSUPPORTED) << "the no-sound output has no closeport";
    // A stub callback gets closePort past the support check, so that the next failure comes from
    // the port not being open. It is removed at the end of the test, leaving the description as it
    // was before the engine shuts down.
    s->mOutput->mDescription.closeport = [](ZEVO_OUTPUT_STATE*, int) -> ZEVO_RESULT { return ZEVO_OK; };
    EXPECT_EQ(s->mOutput->closePort(1), ZEVO_ERR_INVALID_HANDLE);
    char buffer[16];
    EXPECT_EQ(s->mOutput->mState.copyport(&s->mOutput->mState, 3, buffer, 4), ZEVO_ERR_INVALID_HANDLE);
    s->mOutput->mDescription.closeport = nullptr;
}

// Stages seen by a DSP description that asks for the system-mix callback.
std::vector<int> gStages;
int gStageSystem = -1;

// Appends to gStages without a lock, so it relies on the blocks being mixed inside update, as in
// the test below.
ZEVO_RESULT recordStage(ZEVO_DSP_STATE* state, int stage)
{
    gStages.push_back(stage);
    gStageSystem = state->systemobject;
    return ZEVO_OK;
}

TEST(OutputMix, PluginsSeeTheThreeStagesOfEveryBlockInOrder)
{
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(s.system->init(0, 0, nullptr), ZEVO_OK);
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(d.name, "Stage Recorder");
    d.sys_mix = recordStage;
    unsigned int handle = 0;
    ASSERT_EQ(s.system->registerDSP(&d, &handle), ZEVO_OK);
    // Cleared after registration so that only blocks from the two updates are recorded.
    gStages.clear();
    ASSERT_EQ(s.system->update(), ZEVO_OK);
    ASSERT_EQ(s.system->update(), ZEVO_OK);
    // Each update mixes one block and reports stage 2 between stages 0 and 1, so the numbers are
    // not in ascending order.
    EXPECT_EQ(gStages, (std::vector<int>{ 0, 2, 1, 0, 2, 1 }));
    EXPECT_EQ(gStageSystem, s->mIndex);
}

} // namespace
