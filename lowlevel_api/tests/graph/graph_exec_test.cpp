// Graph execution: chains, fan-in and fan-out with known gains and matrices give exact blocks; ramps,
// delays, bypass, idle skipping, the job list and the final channel conversion.
#include "graph_test_support.h"

#include "zevo_expandingpool.h"
#include "zevo_dsp_graph.h"
#include "zevo_test_support.h"

#include <cmath>
#include <cstring>

using namespace Zevo;
using namespace GraphTest;

namespace {

// Allows for float rounding in sums and products of values near one; checks that add up several
// coefficients or ramp steps use a looser 1e-5.
const float kTolerance = 1e-6f;
const float kHalfPower = 0.7071f;

// Tests that mix a head built by makeMixer or stereoHead. Edits are queued on the calling thread,
// and the fixture's mix runs one block and returns its interleaved samples.
class GraphExec : public GraphFixture
{
protected:
    // Connects `input` into `output` and returns the connection (queued; the next mix links it).
    DSPConnectionI* connect(DSPI* output, DSPI* input, int type = ZEVO_DSPCONNECTION_TYPE_STANDARD)
    {
        // Starts null, so a refused connection comes back as null, because addInput writes nothing
        // out when it refuses. EXPECT is used since a fatal ASSERT needs a function that returns
        // void.
        DSPConnectionI* c = nullptr;
        EXPECT_EQ(output->addInput(input, &c, type, true, nullptr), ZEVO_OK);
        return c;
    }
    // A head that keeps two channels whatever it is fed.
    DSPI* stereoHead()
    {
        DSPI* head = makeMixer();
        // Fixing two channels matters for mono sources and for heads without inputs: a head left
        // at its default takes on the channel count it is fed.
        EXPECT_EQ(head->setChannelFormat(0, 2, 0), ZEVO_OK);
        return head;
    }
};

TEST_F(GraphExec, ChainOfSineThroughGainAndVolumesGivesTheExactBlock)
{
    TestUnit sine;
    sine.kind = TestUnit::Sine;
    TestUnit gain;
    gain.kind = TestUnit::Gain;
    gain.gain = 0.5f;
    DSPI* source = makeUnit(generatorDescription(), &sine);
    DSPI* effect = makeUnit(gainDescription(), &gain);
    DSPI* head = stereoHead();
    connect(effect, source);
    DSPConnectionI* toHead = connect(head, effect);
    // A ramp length of 0 applies the volume at once. With a ramp, the first frames of block 0
    // would differ from the constant level expected below.
    ASSERT_EQ(toHead->setMix(0.25f, 0, true, false), ZEVO_OK);

    for (int block = 0; block < 3; block++) {
        int channels = 0;
        std::vector<float> out = mix(head, 256, &channels);
        ASSERT_EQ(channels, 2);
        ASSERT_EQ(out.size(), 512u);
        for (unsigned int k = 0; k < 256; k++) {
            // The sine runs on across blocks: frame 0 of block 1 is sample 256, not sample 0. The
            // mono signal reaches each side at 0.5 * 0.25 * 0.7071, about 0.0884 of full scale.
            const float expected = sineAt(1000.0f, block * 256ull + k) * 0.5f * 0.25f * kHalfPower;
            ASSERT_NEAR(out[k * 2], expected, kTolerance) << "block " << block << " frame " << k;
            ASSERT_NEAR(out[k * 2 + 1], expected, kTolerance);
        }
    }
    // One process call per block for each unit. The query calls that precede processing are not
    // counted by the test callbacks.
    EXPECT_EQ(sine.processCount, 3);
    EXPECT_EQ(gain.processCount, 3);
}

TEST_F(GraphExec, FanInSumsInputsWithTheirVolumes)
{
    TestUnit a, b;
    a.value = 0.25f;
    b.value = 0.5f;
    a.channels = b.channels = 2;
    DSPI* head = stereoHead();
    connect(head, makeUnit(generatorDescription(), &a));
    DSPConnectionI* second = connect(head, makeUnit(generatorDescription(), &b));
    // Only the second connection is changed; the first stays at its default level. The sum is
    // therefore 0.25 + 0.5 * 0.5 = 0.5 in every sample.
    ASSERT_EQ(second->setMix(0.5f, 0, true, false), ZEVO_OK);

    std::vector<float> out = mix(head, 128);
    ASSERT_EQ(out.size(), 256u);
    for (float v : out)
        ASSERT_NEAR(v, 0.25f + 0.5f * 0.5f, kTolerance);
}

TEST_F(GraphExec, FanOutRunsTheSharedSourceOnceAndFeedsEveryReader)
{
    // The impulse appears only in the first frame the generator ever produces. If the source ran
    // again for its second reader, that run would start past the impulse, and the sum would miss
    // either the 2 or the 3.
    TestUnit impulse;
    impulse.kind = TestUnit::Impulse;
    impulse.channels = 2;
    TestUnit twice, thrice;
    twice.kind = thrice.kind = TestUnit::Gain;
    twice.gain = 2.0f;
    thrice.gain = 3.0f;
    DSPI* source = makeUnit(generatorDescription(), &impulse);
    DSPI* left = makeUnit(gainDescription(), &twice);
    DSPI* right = makeUnit(gainDescription(), &thrice);
    DSPI* head = stereoHead();
    connect(left, source);
    connect(right, source);
    connect(head, left);
    connect(head, right);

    std::vector<float> out = mix(head, 64);
    ASSERT_EQ(out.size(), 128u);
    EXPECT_NEAR(out[0], 5.0f, kTolerance);
    EXPECT_NEAR(out[1], 5.0f, kTolerance);
    for (size_t k = 2; k < out.size(); k++)
        ASSERT_EQ(out[k], 0.0f) << k;
    EXPECT_EQ(impulse.processCount, 1) << "a unit with two readers is processed once per block";
    // Having two readers marks the source as a unit whose output must be kept for more than one
    // consumer.
    EXPECT_TRUE(source->flags() & DSP_FLAG_MULTIPLE_OUTPUTS);
}

TEST_F(GraphExec, MixMatrixRoutesChannels)
{
    // A stereo source whose right channel is silent, crossed over and mixed: out L = 0.25 R, out R = 0.5 L.
    TestUnit source;
    source.channels = 2;
    source.value = 1.0f;
    DSPI* gen = makeUnit(generatorDescription(), &source);
    DSPI* head = stereoHead();
    DSPConnectionI* c = connect(head, gen);
    // Rows are outputs and columns are inputs. The generator writes 1.0 to both channels, so each
    // output shows its one non-zero entry: 0.25 on the left and 0.5 on the right.
    const float matrix[4] = { 0.0f, 0.25f, 0.5f, 0.0f };
    ASSERT_EQ(c->setMixMatrix(matrix, 2, 2, 0, 0, true), ZEVO_OK);
    std::vector<float> out = mix(head, 64);
    for (unsigned int k = 0; k < 64; k++) {
        ASSERT_NEAR(out[k * 2], 0.25f, kTolerance);
        ASSERT_NEAR(out[k * 2 + 1], 0.5f, kTolerance);
    }
}

TEST_F(GraphExec, VolumeChangeRampsOverSixtyFourSamplesAcrossShortBlocks)
{
    TestUnit one;
    one.channels = 2;
    DSPI* head = stereoHead();
    DSPConnectionI* c = connect(head, makeUnit(generatorDescription(), &one));
    // A first block at full level settles the connection, so the ramp below starts from a known
    // 1.0.
    std::vector<float> before = mix(head, 32);
    ASSERT_NEAR(before[0], 1.0f, kTolerance);

    // The ramp lasts 64 samples but the blocks hold 32, so its progress must carry over from one
    // mix to the next. Frame 0 is still 1.0, frame 32 is 0.5, frame 63 is 1/64, and the third
    // block is exactly zero.
    ASSERT_EQ(c->setMix(0.0f, 64, true, false), ZEVO_OK);
    std::vector<float> first = mix(head, 32);
    std::vector<float> second = mix(head, 32);
    std::vector<float> after = mix(head, 32);
    for (unsigned int k = 0; k < 32; k++) {
        ASSERT_NEAR(first[k * 2], 1.0f - (float)k / 64.0f, 1e-5f) << k;
        ASSERT_NEAR(second[k * 2], 1.0f - (float)(k + 32) / 64.0f, 1e-5f) << k;
        ASSERT_EQ(after[k * 2], 0.0f);
    }
    // Both channels must step together. Frame 31 is compared because an offset between the two
    // sides would show in the middle of the ramp.
    EXPECT_NEAR(first[31 * 2 + 1], first[31 * 2], kTolerance);
}

TEST_F(GraphExec, ConnectingAUnitToItselfOrIntoACycleIsRefused)
{
    TestUnit ga, gb, gc;
    ga.kind = gb.kind = gc.kind = TestUnit::Gain;
    DSPI* a = makeUnit(gainDescription(), &ga);
    DSPI* b = makeUnit(gainDescription(), &gb);
    DSPI* c = makeUnit(gainDescription(), &gc);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // A non-null marker that is never dereferenced. It reveals any write to the out parameter,
    // including one that stores null.
    DSPConnectionI* connection = (DSPConnectionI*)1;
    EXPECT_EQ(a->addInput(a, &connection, 0, true, nullptr), ZEVO_ERR_DSP_CONNECTION);
    EXPECT_EQ(connection, (DSPConnectionI*)1) << "a refused connection hands nothing out";

    // After these two edits b reads a and c reads b, so the signal runs from a through b to c.
    connect(b, a);
    connect(c, b);
    // c already reads a through b: a reading c would close the loop, even though the edits are still queued.
    EXPECT_EQ(a->addInput(c, nullptr, 0, true, nullptr), ZEVO_ERR_DSP_CONNECTION);
    EXPECT_EQ(b->addInput(c, nullptr, 0, true, nullptr), ZEVO_ERR_DSP_CONNECTION);
    EXPECT_TRUE(log.contains("that it is fed by"));
    // Starting at -1 keeps a call that fails to fill in the count from passing as zero inputs.
    int count = -1;
    ASSERT_EQ(a->getNumInputs(&count, false, true), ZEVO_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(b->getNumInputs(&count, false, true), ZEVO_OK);
    EXPECT_EQ(count, 1);
    int used = -1;
    ASSERT_EQ(s->mConnectionPool->getUsed(&used), ZEVO_OK);
    // Only the two accepted connections may be counted on top of those the instance made for
    // itself. A refused addInput that kept its connection would raise the number.
    EXPECT_EQ(used, poolBaseline() + 2) << "refused connections go back to the pool";

    // The same pair the other way round is a plain chain and is accepted.
    EXPECT_EQ(c->addInput(a, nullptr, 0, true, nullptr), ZEVO_OK);
}

// The cycle check judges a connection on the graph as the queue will leave it, and runs the queue (which waits
// for the mixer's block) only where a path may close: a connection no path can close leaves the queue as it is;
// a loop closed through queued connections is refused; a path a queued removal cuts is accepted.
TEST_F(GraphExec, TheCycleCheckRunsTheQueueOnlyWhereALoopMayClose)
{
    TestUnit units[4];
    DSPI* u[4];
    for (int i = 0; i < 4; i++) {
        units[i].kind = TestUnit::Gain;
        u[i] = makeUnit(gainDescription(), &units[i]);
    }
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // A chain u0 -> u1 -> u2 -> u3, every edit still queued.
    for (int i = 1; i < 4; i++) {
        // The offset grows while commands pile up and returns to zero when the queue is run, so a
        // larger value after the call shows that the edit was added without a flush.
        const int before = s->mDSPQueueCmdOffset;
        connect(u[i], u[i - 1]);
        EXPECT_GT(s->mDSPQueueCmdOffset, before) << "connection " << i << " ran the queue";
    }
    // Every unit upstream of another, at any distance along the queued chain, is refused as its reader.
    for (int from = 0; from < 4; from++)
        for (int to = from + 1; to < 4; to++)
            EXPECT_EQ(u[from]->addInput(u[to], nullptr, 0, true, nullptr), ZEVO_ERR_DSP_CONNECTION)
                << from << " reading " << to;
    EXPECT_TRUE(log.contains("that it is fed by"));

    // The queue ran for the refusals; a connection down the chain (no loop) leaves the next edits queued.
    const int before = s->mDSPQueueCmdOffset;
    // This adds a second, direct path from u0 to u3. Two paths in the same direction form no loop,
    // so it must be accepted.
    EXPECT_EQ(u[3]->addInput(u[0], nullptr, 0, true, nullptr), ZEVO_OK);
    EXPECT_GT(s->mDSPQueueCmdOffset, before);

    // The link u1 -> u2 is removed (queued): u0 reading u3 no longer closes a loop through it, but does through
    // the direct u0 -> u3 connection just made; once that goes too the connection is taken.
    ASSERT_EQ(u[2]->disconnectFrom(u[1], nullptr), ZEVO_OK);
    // The refused call must not leave a link behind, otherwise the input counts at the end would
    // be wrong.
    EXPECT_EQ(u[0]->addInput(u[3], nullptr, 0, true, nullptr), ZEVO_ERR_DSP_CONNECTION);
    ASSERT_EQ(u[3]->disconnectFrom(u[0], nullptr), ZEVO_OK);
    EXPECT_EQ(u[0]->addInput(u[3], nullptr, 0, true, nullptr), ZEVO_OK);
    int count = -1;
    ASSERT_EQ(u[0]->getNumInputs(&count, false, true), ZEVO_OK);
    // The single input of u0 is u3, taken by the last addInput.
    EXPECT_EQ(count, 1);
    ASSERT_EQ(u[3]->getNumInputs(&count, false, true), ZEVO_OK);
    // Only u2 still feeds u3, since the direct link from u0 was removed.
    EXPECT_EQ(count, 1);
}

TEST_F(GraphExec, GeneratorWithAStartDelayFillsOnlyTheSecondHalf)
{
    TestUnit one;
    one.channels = 2;
    DSPI* gen = makeUnit(generatorDescription(), &one);
    DSPI* head = stereoHead();
    connect(head, gen);
    mix(head, 64); // clocks start at 0; the next block starts at 64 samples
    // Clocks count 1/2^20 of a sample, hence the shift by 20. The second block covers samples 64
    // to 127, so a start at sample 96 falls on its frame 32.
    ASSERT_EQ(gen->setDelay((64ull + 32ull) << 20, 0, false), ZEVO_OK);
    std::vector<float> out = mix(head, 64);
    for (unsigned int k = 0; k < 64; k++)
        ASSERT_EQ(out[k * 2], k < 32 ? 0.0f : 1.0f) << k;
}

TEST_F(GraphExec, GeneratorEndClockStopsItAndStopAtEndKeepsItInTheGraph)
{
    // Each pass builds its own generator and head, so the ended state of the first generator
    // cannot affect the second case.
    for (bool stopAtEnd : { true, false }) {
        TestUnit one;
        one.channels = 2;
        DSPI* gen = makeUnit(generatorDescription(), &one);
        DSPI* head = stereoHead();
        connect(head, gen);
        mix(head, 64);
        // The head's clock after a block is where its next block starts, so the end time below is
        // relative to it and does not depend on what was mixed earlier.
        const unsigned long long start = head->mDSPClockEnd;
        // A start of 0 means no delay. The end lies 16 samples into the next block, so frames 0 to
        // 15 sound and the rest are silent.
        ASSERT_EQ(gen->setDelay(0, start + (16ull << 20), stopAtEnd), ZEVO_OK);
        std::vector<float> out = mix(head, 64);
        for (unsigned int k = 0; k < 64; k++)
            ASSERT_EQ(out[k * 2], k < 16 ? 1.0f : 0.0f) << "stop at end " << stopAtEnd << " frame " << k;
        // Taken after the block in which the end falls, so the comparison covers only a block that
        // lies wholly past it.
        const int processedBefore = one.processCount;
        out = mix(head, 64);
        for (float v : out)
            ASSERT_EQ(v, 0.0f);
        if (stopAtEnd) {
            EXPECT_TRUE(gen->mEnded);
            EXPECT_EQ(one.processCount, processedBefore + 1) << "an ended unit is still run, producing silence";
        } else {
            EXPECT_EQ(one.processCount, processedBefore) << "past its end the unit is left out";
        }
    }
}

TEST_F(GraphExec, BypassedUnitPassesItsInputThrough)
{
    TestUnit one, gain;
    one.channels = 2;
    one.value = 0.5f;
    gain.kind = TestUnit::Gain;
    gain.gain = 4.0f;
    DSPI* effect = makeUnit(gainDescription(), &gain);
    DSPI* head = stereoHead();
    connect(effect, makeUnit(generatorDescription(), &one));
    connect(head, effect);
    EXPECT_NEAR(mix(head, 32)[0], 2.0f, kTolerance);
    // Before the bypass the output is 0.5 * 4 = 2.0; afterwards the 0.5 of the source arrives
    // unchanged. The process count stays at 1, so a bypassed unit is not called to process at all.
    ASSERT_EQ(effect->setBypass(true), ZEVO_OK);
    EXPECT_NEAR(mix(head, 32)[0], 0.5f, kTolerance);
    EXPECT_EQ(gain.processCount, 1);
}

TEST_F(GraphExec, IdleInputsKeepAFilterRunningForOneBlockLengthThenSkipIt)
{
    // The source stops after one block; the filter follows the shared tail rule.
    TestUnit one, filter;
    one.channels = 2;
    filter.kind = TestUnit::Gain;
    // Makes the gain callback answer its query through processCheckTail instead of refusing as
    // soon as its inputs are idle.
    filter.useTail = true;
    DSPI* gen = makeUnit(generatorDescription(), &one);
    DSPI* effect = makeUnit(gainDescription(), &filter);
    DSPI* head = stereoHead();
    connect(effect, gen);
    connect(head, effect);
    mix(head, 1024);
    // While the input is active the tail is set to the block length. It is then used up by idle
    // blocks: 1024 to 512 to 0 over two blocks of 512.
    EXPECT_EQ(effect->mTailSamples, 1024);
    ASSERT_EQ(gen->setActive(false, true), ZEVO_OK);
    const int processed = filter.processCount;
    mix(head, 512);
    EXPECT_EQ(effect->mTailSamples, 512);
    mix(head, 512);
    EXPECT_EQ(effect->mTailSamples, 0);
    EXPECT_EQ(filter.processCount, processed + 2) << "one more block length of processing";
    mix(head, 512);
    // With the tail at 0 the query refuses, so a third idle block adds no process call.
    EXPECT_EQ(filter.processCount, processed + 2) << "then the filter is skipped";
}

TEST_F(GraphExec, ChainHandsTheSameBufferOnByReference)
{
    TestUnit one, pass;
    one.channels = 2;
    pass.kind = TestUnit::Gain;
    DSPI* gen = makeUnit(generatorDescription(), &one);
    DSPI* effect = makeUnit(gainDescription(), &pass);
    // A plain mixer is used because stereoHead sets a channel format, and this test needs a head
    // that has nothing to convert.
    DSPI* head = makeMixer();
    connect(effect, gen);
    connect(head, effect);
    // The head has no processing: it hands on the buffer it was given, which came from the effect by reference.
    int channels = 0;
    std::vector<float> out = mix(head, 64, &channels);
    ASSERT_EQ(channels, 2);
    EXPECT_NEAR(out[0], 1.0f, kTolerance);
    // Every buffer was given back: the pool's free list holds all of them again.
    int free = 0;
    // The walk starts after mix has returned and its result handle is gone. A reference still held
    // would show as a missing entry or as a count other than zero.
    for (DSPBuffer* b = s->mBufferFreeList; b; b = b->mNext) {
        EXPECT_EQ(b->mRefCount, 0);
        free++;
    }
    EXPECT_EQ(free, s->mBuffersPerBlock);
}

TEST_F(GraphExec, EightChannelHeadIsMixedDownToTheOutputChannels)
{
    TestUnit eight;
    eight.channels = 8;
    eight.value = 1.0f;
    // The head keeps the eight channels it is fed, so the reduction to two happens in the final
    // conversion after the graph.
    DSPI* head = makeMixer();
    connect(head, makeUnit(generatorDescription(), &eight));
    int channels = 0;
    std::vector<float> out = mix(head, 16, &channels);
    ASSERT_EQ(channels, 2);
    // 7.1 into stereo: front 1.0, centre 0.7071, surround 0.7071, back 0.596 on each side; the LFE is dropped.
    EXPECT_NEAR(out[0], 1.0f + 0.7071f + 0.7071f + 0.596f, 1e-5f);
    EXPECT_NEAR(out[1], 1.0f + 0.7071f + 0.7071f + 0.596f, 1e-5f);
}

TEST_F(GraphExec, SilentGraphGivesSilence)
{
    DSPI* head = stereoHead();
    int channels = 0;
    // A head without inputs must still hand out a full block in its own format, not an empty
    // result.
    std::vector<float> out = mix(head, 32, &channels);
    ASSERT_EQ(channels, 2);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

TEST(GraphJobList, FixedListStoresSixteenAndRefusesTheSeventeenth)
{
    DSPJobList list = {};
    // Room for 16 entries and a growth step of 0, so the list can never expand.
    ASSERT_EQ(list.init(nullptr, 16, 0), ZEVO_OK);
    std::vector<DSPI> units(17);
    for (int i = 0; i < 15; i++)
        ASSERT_EQ(list.addJob(&units[i]), ZEVO_OK);
    // The sixteenth job is stored although the call reports an error: the count reaches 16. A
    // caller must not take ZEVO_ERR_MEMORY to mean that the unit was left out.
    EXPECT_EQ(list.addJob(&units[15]), ZEVO_ERR_MEMORY) << "the list is now full and cannot grow";
    EXPECT_EQ(list.mCount, 16);
    EXPECT_EQ(list.addJob(&units[16]), ZEVO_ERR_MEMORY);
    EXPECT_EQ(list.mCount, 16);
    // A unit that was not stored must not be marked as listed, or later code would believe it is
    // already scheduled.
    EXPECT_EQ(units[16].mInJobList, 0u);
    list.close();
}

TEST(GraphJobList, GrowingListKeepsItsJobsInOrder)
{
    DSPJobList list = {};
    // Starts with 4 entries and grows by 4, so ten jobs need two expansions, to 8 and then to 12.
    ASSERT_EQ(list.init(nullptr, 4, 4), ZEVO_OK);
    std::vector<DSPI> units(10);
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    for (DSPI& u : units)
        ASSERT_EQ(list.addJob(&u), ZEVO_OK);
    EXPECT_TRUE(log.contains("DSP JobList expanding job from 4 entries to 8 entries."));
    ASSERT_EQ(list.mCount, 10);
    // Expanding moves the entries to a larger array, so both the pointers and their order must
    // survive. Order matters because the mixer works through the jobs in sequence.
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(list.mJobs[i], &units[i]);
    EXPECT_EQ((uintptr_t)list.mJobs % 16, 0u);
    list.close();
}

} // namespace

namespace {

// Plain globals, because the hook is a bare function pointer and is called without an instance
// that could lead to test data.
std::vector<int> gStages;
int gStageSystem = -1;
bool gStageInstanceNull = true;

ZEVO_RESULT recordStage(ZEVO_DSP_STATE* state, int stage)
{
    gStages.push_back(stage);
    gStageSystem = state->systemobject;
    // Combines all calls: one call with an instance turns the flag false for good.
    gStageInstanceNull = gStageInstanceNull && state->instance == nullptr;
    return ZEVO_OK;
}

TEST_F(GraphExec, DescriptionMixHooksRunInStagesZeroTwoOne)
{
    // Works on a copy, so the hook does not end up in the static description that the other tests
    // share.
    ZEVO_DSP_DESCRIPTION hooked = *gainDescription();
    strcpy(hooked.name, "Test Hooked");
    hooked.sys_mix = recordStage;
    unsigned int handle = 0;
    ASSERT_EQ(system->registerDSP(&hooked, &handle), ZEVO_OK);
    // Registration alone enables the hook; no unit of this description is created. Clearing here
    // leaves only the stages of the mixes below.
    gStages.clear();
    DSPI* head = stereoHead();
    mix(head, 64);
    EXPECT_EQ(gStages, (std::vector<int> { 0, 2, 1 }));
    EXPECT_EQ(gStageSystem, s->mIndex);
    EXPECT_TRUE(gStageInstanceNull);
    mix(head, 64);
    EXPECT_EQ(gStages.size(), 6u) << "three calls every block";
}

TEST_F(GraphExec, ReclockedBlocksAdvanceClocksByTheUnitsRate)
{
    TestUnit one;
    one.channels = 2;
    DSPI* gen = makeUnit(generatorDescription(), &one);
    DSPI* head = stereoHead();
    connect(head, gen);
    // At half pitch the generator's own clock moves half as fast, while it still produces one
    // frame per output frame.
    ASSERT_EQ(gen->setPitch(0.5f, true), ZEVO_OK);
    mix(head, 256);
    // The first mix follows queued edits, so the job list has to be built; later blocks reuse it.
    EXPECT_EQ(s->mDSPJobList.mRebuilt, 1);
    mix(head, 256);
    mix(head, 256);
    EXPECT_EQ(s->mDSPJobList.mRebuilt, 0) << "an unchanged graph is only re-clocked";
    // Three blocks of 256 make 768 samples. The shift applies to the whole product, and a shift of
    // 19 instead of 20 gives half of it.
    EXPECT_EQ(head->mDSPClockEnd, 3ull * 256 << 20);
    EXPECT_EQ(gen->mDSPClockEnd, 3ull * 256 << 19) << "half a sample of clock per output sample";
    EXPECT_EQ(one.processCount, 3);
}

} // namespace

namespace {

int gReadChecks = 0;

// Duplicates a mono input into two channels at half level, the way a simple read-based effect would.
ZEVO_RESULT monoToStereoRead(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels,
                             int* outChannels)
{
    // Accepts mono only, so a wrong channel count reaching the callback shows as an error instead
    // of misread samples.
    if (inChannels != 1)
        return ZEVO_ERR_DSP_FORMAT;
    for (unsigned int k = 0; k < length; k++)
        out[k * 2] = out[k * 2 + 1] = in[k] * 0.5f;
    *outChannels = 2;
    return ZEVO_OK;
}

ZEVO_RESULT countCheck(ZEVO_DSP_STATE*, int, unsigned int, unsigned int, int, int)
{
    gReadChecks++;
    return ZEVO_OK;
}

TEST_F(GraphExec, ReadCallbackUnitsMayChangeTheChannelCount)
{
    ZEVO_DSP_DESCRIPTION reader = *gainDescription();
    strcpy(reader.name, "Test Reader");
    // With no process callback the unit falls back to read, which is called through
    // dspReadAdapter.
    reader.process = nullptr;
    reader.read = monoToStereoRead;
    reader.shouldiprocess = countCheck;
    TestUnit mono;
    mono.kind = TestUnit::Sine;
    DSPI* source = makeUnit(generatorDescription(), &mono);
    DSPI* effect = makeUnit(&reader, nullptr);
    EXPECT_EQ(effect->mProcess, &dspReadAdapter);
    // A head without a fixed format shows the two channels reported by the read callback;
    // stereoHead would give two in any case.
    DSPI* head = makeMixer();
    connect(effect, source);
    connect(head, effect);
    gReadChecks = 0;
    int channels = 0;
    std::vector<float> out = mix(head, 128, &channels);
    ASSERT_EQ(channels, 2);
    for (unsigned int k = 0; k < 128; k++) {
        ASSERT_NEAR(out[k * 2], sineAt(1000.0f, k) * 0.5f, 1e-6f) << k;
        ASSERT_NEAR(out[k * 2 + 1], sineAt(1000.0f, k) * 0.5f, 1e-6f) << k;
    }
    EXPECT_GT(gReadChecks, 0) << "the query goes to the description's check";
    EXPECT_EQ(effect->mLastChannels, 2);
}

TEST_F(GraphExec, FadePointPoolGrowsByBlocksOfTwoHundredFiftySix)
{
    EXPECT_EQ(s->allocateFadePointBlock(), ZEVO_OK);
    EXPECT_EQ(s->allocateFadePointBlock(), ZEVO_OK);
    // Two blocks of 256 points each are on the free list.
    EXPECT_EQ(s->mFadePointFreeHead.count(), 512);
    DSPFadePoint* first = (DSPFadePoint*)s->mFadePointFreeHead.getNext()->getData();
    // A free point holds the largest 64-bit clock value, which lies later than any time the mixer
    // reaches.
    EXPECT_EQ(first->mClock, ~0ull);
    s->freeFadePointBlocks();
    EXPECT_TRUE(s->mFadePointFreeHead.isEmpty());
    EXPECT_TRUE(s->mFadePointBlockHead.isEmpty());
}

} // namespace

namespace {

// Outputs its side-chain input in place of its main input.
ZEVO_RESULT sideChainToOutput(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                              ZEVO_DSP_BUFFER_ARRAY* out, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    // The query only announces the output format and whether the unit wants to run; no samples are
    // touched. The format follows the main input, not the side chain.
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (in && out) {
            out->buffernumchannels[0] = in->buffernumchannels[0];
            out->bufferchannelmask[0] = 0;
            out->speakermode = in->speakermode;
        }
        return inputsIdle ? ZEVO_ERR_DSP_DONTPROCESS : ZEVO_OK;
    }
    const int channels = out->buffernumchannels[0];
    // Samples are read with the main output's index, so the side chain must have the same channel
    // count. The -1 marks a missing or mismatched side chain, a value neither test source
    // produces.
    for (unsigned int k = 0; k < length * (unsigned int)channels; k++)
        out->buffers[0][k] = state->sidechaindata && state->sidechainchannels == channels ? state->sidechaindata[k] : -1.0f;
    return ZEVO_OK;
}

TEST_F(GraphExec, SideChainInputArrivesInItsOwnBuffer)
{
    // Static, because the description refers to the table by pointer and the fixture releases the
    // units only after the test body has ended.
    static ZEVO_DSP_PARAMETER_DESC sideChain = [] {
        ZEVO_DSP_PARAMETER_DESC p;
        memset(&p, 0, sizeof(p));
        p.type = ZEVO_DSP_PARAMETER_TYPE_DATA;
        strcpy(p.name, "Use sidechain");
        // This data type is what makes the unit declare a side-chain input, checked through its
        // flags below.
        p.datadesc.datatype = ZEVO_DSP_DATA_SIDECHAIN;
        return p;
    }();
    static ZEVO_DSP_PARAMETER_DESC* table[] = { &sideChain };
    ZEVO_DSP_DESCRIPTION keyed = *gainDescription();
    strcpy(keyed.name, "Test Keyed");
    keyed.process = sideChainToOutput;
    keyed.numparameters = 1;
    keyed.paramdesc = table;

    TestUnit main, key;
    main.channels = key.channels = 2;
    // The two inputs have different levels, so the output tells which one arrived: 0.25 is the
    // side chain alone, and a main input mixed in would raise it.
    main.value = 1.0f;
    key.value = 0.25f;
    DSPI* unit = makeUnit(&keyed, nullptr);
    EXPECT_TRUE(unit->flags() & DSP_FLAG_SIDECHAIN_INPUT);
    DSPI* head = stereoHead();
    connect(unit, makeUnit(generatorDescription(), &main));
    connect(unit, makeUnit(generatorDescription(), &key), ZEVO_DSPCONNECTION_TYPE_SIDECHAIN);
    connect(head, unit);
    std::vector<float> out = mix(head, 64);
    for (float v : out)
        ASSERT_NEAR(v, 0.25f, 1e-6f);
    out = mix(head, 64);
    EXPECT_NEAR(out[0], 0.25f, 1e-6f) << "the side-chain buffer is renewed every block";

    // A reader that does not run keeps no buffer: every pooled buffer is free after the block.
    ASSERT_EQ(unit->setActive(false, true), ZEVO_OK);
    mix(head, 64);
    EXPECT_TRUE(unit->mSideChainBuffer.isEmpty());
    int free = 0;
    for (DSPBuffer* b = s->mBufferFreeList; b; b = b->mNext)
        free++;
    EXPECT_EQ(free, s->mBuffersPerBlock);
}

} // namespace
