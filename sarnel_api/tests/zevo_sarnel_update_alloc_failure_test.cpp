// A game whose every allocation inside a few hundred updates fails once in turn, on the example project's banks
// (events of each kind started together: samples, a stream, a nested event, a scatterer, effects): what is heard
// may change, but never with nothing said. The output of each run is compared block by block with the run in
// which nothing failed; where it differs, a call returned an error or a callback came that the clean run did not
// give (START_FAILED, a sound or instance stopped early, a sound played late), or an event's sample loading state
// read ERROR.
#include "example_game_support.h"
#include "runtime_test_support.h"
#include "traffic_game.h"
#include "zevo.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace Zevo;

namespace UpdateAllocationFailureTest {

const char* const Events[] = { "event:/SFX/Beep", "event:/SFX/Impact", "event:/Music/Theme", "event:/Music/Stinger",
    "event:/Ambience/Wind", "event:/Ambience/Birds", "event:/Ambience/Fountain", "event:/SFX/Whoosh" };
const int EventCount = int(sizeof Events / sizeof Events[0]);
/// Updates played after the starts (one mixer block each: 6.8 s at 48 kHz).
const int Updates = 320;

/// The loudest sample of each block the master group mixes.
struct Tap
{
    static std::vector<float>* blocks;
    static ZEVO_RESULT read(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int channels, int* outChannels)
    {
        std::memcpy(out, in, sizeof(float) * length * unsigned(channels));
        *outChannels = channels;
        if (!blocks)
            return ZEVO_OK;
        float loudest = 0.0f;
        for (unsigned int i = 0; i < length * unsigned(channels); i++)
            loudest = std::max(loudest, std::fabs(in[i]));
        blocks->push_back(loudest);
        return ZEVO_OK;
    }
};
std::vector<float>* Tap::blocks = nullptr;

/// The callbacks of one run: (event, type, update).
struct Heard
{
    std::mutex lock;
    std::set<std::tuple<int, uint32_t, int>> calls;
    int update = 0;
};
struct Caller
{
    Heard* heard;
    int event;
    static ZEVO_RESULT callback(uint32_t type, Sarnel::EventInstance* instance, void*)
    {
        void* data = nullptr;
        if (instance->getUserData(&data) != ZEVO_OK || !data)
            return ZEVO_OK;
        Caller* self = static_cast<Caller*>(data);
        std::lock_guard<std::mutex> hold(self->heard->lock);
        self->heard->calls.insert({ self->event, type, self->heard->update });
        return ZEVO_OK;
    }
};

struct Played
{
    std::vector<float> blocks;
    std::set<std::tuple<int, uint32_t, int>> calls;
    std::vector<std::string> codes; // calls that did not return ZEVO_OK, and events whose sample loading state
                                    // read ERROR
    int allocations = 0; // inside the updates
    bool failed = false;
};

/// Plays every event of `Events` from one frame for `Updates` updates, the allocation numbered `failAt` (1-based,
/// counted from the first update) failing, none for 0.
Played play(RuntimeTest::PoolSpy& pool, int failAt)
{
    Played run;
    auto check = [&run](ZEVO_RESULT r, const std::string& what) {
        if (r != ZEVO_OK)
            run.codes.push_back(what + " " + std::to_string(int(r)));
    };
    Sarnel::System* system = nullptr;
    EXPECT_EQ(Sarnel::System::create(&system), ZEVO_OK);
    if (!system)
        return run;
    System* engine = nullptr;
    EXPECT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    // Loads and refills in the update, one block mixed by each: nothing but the failure decides what plays when.
    EXPECT_EQ(system->initialize(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS,
                  ZEVO_INIT_MIX_FROM_UPDATE | ZEVO_INIT_STREAM_FROM_UPDATE, nullptr),
        ZEVO_OK);
    const std::string folder = traffic::exampleFolder();
    ExampleGame::loadPlugins(engine, folder);
    for (const std::string& name : traffic::bankNames()) {
        Sarnel::Bank* bank = nullptr;
        EXPECT_EQ(system->loadBankFile((folder + "/Build/Desktop/" + name + ".bank").c_str(), 0, &bank), ZEVO_OK)
            << name;
    }
    ChannelGroup* master = nullptr;
    EXPECT_EQ(engine->getMasterChannelGroup(&master), ZEVO_OK);
    ZEVO_DSP_DESCRIPTION d;
    std::memset(&d, 0, sizeof(d));
    d.sdkversion = 110;
    std::strcpy(d.name, "Test Tap");
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    d.read = Tap::read;
    DSP* unit = nullptr;
    EXPECT_EQ(engine->createDSP(&d, &unit), ZEVO_OK);
    EXPECT_EQ(master->addDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, unit), ZEVO_OK);
    Heard heard;
    std::vector<Caller> callers;
    callers.reserve(EventCount);
    std::vector<Sarnel::EventDescription*> descriptions(EventCount, nullptr);
    for (int e = 0; e < EventCount; e++) {
        Sarnel::EventDescription*& description = descriptions[size_t(e)];
        Sarnel::EventInstance* instance = nullptr;
        EXPECT_EQ(system->getEvent(Events[e], &description), ZEVO_OK) << Events[e];
        if (!description || description->createInstance(&instance) != ZEVO_OK || !instance)
            continue;
        callers.push_back({ &heard, e });
        EXPECT_EQ(instance->setUserData(&callers.back()), ZEVO_OK);
        EXPECT_EQ(instance->setCallback(Caller::callback, ZEVO_SARNEL_EVENT_CALLBACK_ALL), ZEVO_OK);
        EXPECT_EQ(instance->start(), ZEVO_OK);
        EXPECT_EQ(instance->release(), ZEVO_OK);
    }
    Tap::blocks = &run.blocks;
    const int before = pool.allocations();
    pool.failAt(failAt);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int u = 0; u < Updates && std::chrono::steady_clock::now() < deadline; u++) {
        {
            std::lock_guard<std::mutex> hold(heard.lock);
            heard.update = u;
        }
        check(system->update(), "update " + std::to_string(u));
        for (int e = 0; e < EventCount; e++) {
            int state = 0;
            if (descriptions[size_t(e)] && descriptions[size_t(e)]->getSampleLoadingState(&state) == ZEVO_OK
                && state == ZEVO_SARNEL_LOADING_STATE_ERROR)
                run.codes.push_back(std::string(Events[e]) + " sample data ERROR");
        }
    }
    run.allocations = pool.allocations() - before;
    run.failed = pool.failed();
    pool.failAt(0);
    Tap::blocks = nullptr;
    {
        std::lock_guard<std::mutex> hold(heard.lock);
        run.calls = heard.calls;
    }
    EXPECT_EQ(master->removeDSP(unit), ZEVO_OK);
    EXPECT_EQ(unit->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    return run;
}

TEST(UpdateAllocationFailures, EachChangeInWhatIsHeardComesWithACodeOrACallback)
{
    ASSERT_FALSE(traffic::exampleFolder().empty());
    RuntimeTest::PoolSpy pool;
    const Played clean = play(pool, 0);
    ASSERT_TRUE(clean.codes.empty()) << clean.codes.front();
    ASSERT_EQ(int(clean.blocks.size()), Updates);
    ASSERT_GT(*std::max_element(clean.blocks.begin(), clean.blocks.end()), 0.05f) << "the events are heard";
    ASSERT_GT(clean.allocations, 0);
    int changed = 0, unexplained = 0;
    for (int failAt = 1; failAt <= clean.allocations; failAt++) {
        const Played run = play(pool, failAt);
        if (!run.failed)
            continue;
        size_t block = 0;
        const size_t blocks = std::min(run.blocks.size(), clean.blocks.size());
        while (block < blocks && std::fabs(run.blocks[block] - clean.blocks[block]) <= 1e-6f)
            block++;
        if (block == blocks && run.blocks.size() == clean.blocks.size())
            continue;
        changed++;
        std::vector<std::tuple<int, uint32_t, int>> news;
        std::set_difference(run.calls.begin(), run.calls.end(), clean.calls.begin(), clean.calls.end(),
            std::back_inserter(news));
        if (!run.codes.empty() || !news.empty())
            continue;
        unexplained++;
        ADD_FAILURE() << "allocation " << failAt << " of " << clean.allocations << " failed: the output differs from "
                      << "block " << block << " (peak " << (block < run.blocks.size() ? run.blocks[block] : 0.0f)
                      << " against " << (block < clean.blocks.size() ? clean.blocks[block] : 0.0f)
                      << "), every call returned 0 and no callback said so";
    }
    std::printf("%d allocations inside %d updates failed in turn: %d changed what is heard, %d without a word\n",
        clean.allocations, Updates, changed, unexplained);
}

} // namespace UpdateAllocationFailureTest
