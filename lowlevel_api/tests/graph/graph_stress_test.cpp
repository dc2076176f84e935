// Graph edits from several API threads while a mixer thread runs blocks: the graph ends consistent and
// every edit is carried out exactly once. Bounded in edits and in time; the sanitizer builds run it too.
#include "graph_test_support.h"

#include "zevo_dsp_graph.h"
#include "zevo_expandingpool.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace Zevo;
using namespace GraphTest;

namespace {

const int kThreads = 4;
const int kRounds = 150;

class GraphStress : public GraphFixture
{
};

TEST_F(GraphStress, EditsFromSeveralThreadsWhileMixingLeaveAConsistentGraph)
{
    DSPI* head = makeMixer();
    ASSERT_EQ(head->setChannelFormat(0, 2, 0), ZEVO_OK);
    TestUnit sources[kThreads];
    TestUnit effects[kThreads];
    DSPI* generators[kThreads];
    DSPI* gains[kThreads];
    for (int t = 0; t < kThreads; t++) {
        sources[t].channels = 2;
        sources[t].value = (float)(t + 1) * 0.01f;
        effects[t].kind = TestUnit::Gain;
        generators[t] = makeUnit(generatorDescription(), &sources[t]);
        gains[t] = makeUnit(gainDescription(), &effects[t]);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // The editors start once the mixer has mixed its first block, so that edits and mixing overlap even
    // when the mixer thread is scheduled late on a loaded machine.
    std::promise<void> mixing;
    std::shared_future<void> mixingStarted = mixing.get_future().share();
    std::thread mixer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int pass = 1000;
        while (!stop.load() && std::chrono::steady_clock::now() < deadline) {
            DSPBufferHandle result;
            if (mixDSPGraph(s, head, 256, ++pass, &result) != ZEVO_OK)
                break;
            if (blocks++ == 0)
                mixing.set_value();
        }
        if (blocks.load() == 0)
            mixing.set_value();
    });

    std::atomic<int> failures { 0 };
    std::vector<std::thread> editors;
    for (int t = 0; t < kThreads; t++) {
        editors.emplace_back([&, t] {
            mixingStarted.wait();
            DSP* gen = DSPI::publicHandle(generators[t]);
            DSP* gain = DSPI::publicHandle(gains[t]);
            DSP* mix = DSPI::publicHandle(head);
            for (int round = 0; round < kRounds; round++) {
                DSPConnection* inner = nullptr;
                DSPConnection* outer = nullptr;
                if (gain->addInput(gen, &inner, 0) != ZEVO_OK || mix->addInput(gain, &outer, 0) != ZEVO_OK)
                    failures++;
                const float w = (float)(round % 7 + 1) * 0.125f;
                float matrix[4] = { w, 0.0f, 0.0f, w };
                if (outer->setMixMatrix(matrix, 2, 2, 0) != ZEVO_OK)
                    failures++;
                // Every queued command is carried out once and in order: the positions arrive as sent.
                if (gains[t]->setPosition((unsigned int)round, true) != ZEVO_OK)
                    failures++;
                gain->setActive(round % 3 != 0);
                gain->setActive(true);
                const bool last = round == kRounds - 1;
                if (!last) {
                    if (mix->disconnectFrom(gain, outer) != ZEVO_OK || gain->disconnectFrom(gen, nullptr) != ZEVO_OK)
                        failures++;
                }
            }
        });
    }
    for (std::thread& e : editors)
        e.join();
    stop = true;
    mixer.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(blocks.load(), 0);

    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(s->mDSPQueueCmdOffset, 0);
    int count = -1;
    ASSERT_EQ(head->getNumInputs(&count, false, true), ZEVO_OK);
    EXPECT_EQ(count, kThreads);
    for (int t = 0; t < kThreads; t++) {
        ASSERT_EQ(gains[t]->getNumInputs(&count, false, true), ZEVO_OK);
        EXPECT_EQ(count, 1);
        ASSERT_EQ(gains[t]->getNumOutputs(&count, false, true), ZEVO_OK);
        EXPECT_EQ(count, 1);
        ASSERT_EQ(generators[t]->getNumOutputs(&count, false, true), ZEVO_OK);
        EXPECT_EQ(count, 1);
        DSPI* input = nullptr;
        ASSERT_EQ(gains[t]->getInput(0, &input, nullptr, false, true), ZEVO_OK);
        EXPECT_EQ(input, generators[t]);
    }
    for (int t = 0; t < kThreads; t++) {
        ASSERT_EQ(effects[t].positions.size(), (size_t)kRounds) << "thread " << t;
        for (int round = 0; round < kRounds; round++)
            ASSERT_EQ(effects[t].positions[round], (unsigned int)round) << "thread " << t;
    }
    int used = -1;
    ASSERT_EQ(s->mConnectionPool->getUsed(&used), ZEVO_OK);
    EXPECT_EQ(used, poolBaseline() + 2 * kThreads) << "every disconnected edge went back to the pool, once";

    // The last matrix of every thread is the one the mixer uses: the sum is exact once the ramps are over.
    const float lastWeight = (float)((kRounds - 1) % 7 + 1) * 0.125f;
    float expected = 0.0f;
    for (int t = 0; t < kThreads; t++)
        expected += sources[t].value * lastWeight;
    mix(head, 256);
    std::vector<float> out = mix(head, 256);
    ASSERT_EQ(out.size(), 512u);
    EXPECT_NEAR(out[0], expected, 1e-5f);
    EXPECT_NEAR(out[511], expected, 1e-5f);
}

} // namespace
