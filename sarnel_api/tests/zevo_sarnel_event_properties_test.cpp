// Every event instance property the public header declares, set by a game through setProperty before the start and
// observed in what the instance plays, on the example project's banks: the channel priority on the instance's
// voices, the schedule delay and look-ahead in the onset of its first sample, the minimum and maximum distance in
// the level its 3D panner gives it. The output is read at the head of the engine's master group, every block.
#include "example_game_support.h"
#include "zevo.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace Zevo;

namespace {

const float SilencePeak = 1e-5f;

/// Every block the master group mixes: the loudest channel of each frame.
struct Tap
{
    static Tap* current;
    std::mutex lock;
    std::vector<float> frames;
    static ZEVO_RESULT read(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int channels, int* outChannels)
    {
        std::memcpy(out, in, sizeof(float) * length * unsigned(channels));
        *outChannels = channels;
        if (!current)
            return ZEVO_OK;
        std::lock_guard<std::mutex> hold(current->lock);
        for (unsigned int f = 0; f < length; f++) {
            float loudest = 0.0f;
            for (int c = 0; c < channels; c++)
                loudest = std::max(loudest, std::fabs(in[f * unsigned(channels) + unsigned(c)]));
            current->frames.push_back(loudest);
        }
        return ZEVO_OK;
    }
};
Tap* Tap::current = nullptr;

class EventProperties : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(ExampleGame::start(&mSystem, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE), "");
        ASSERT_EQ(mSystem->getLowLevelSystem(&mEngine), ZEVO_OK);
        ASSERT_EQ(mEngine->getMasterChannelGroup(&mMaster), ZEVO_OK);
        ZEVO_DSP_DESCRIPTION d;
        std::memset(&d, 0, sizeof(d));
        d.sdkversion = 110;
        std::strcpy(d.name, "Test Tap");
        d.numinputbuffers = 1;
        d.numoutputbuffers = 1;
        d.read = Tap::read;
        ASSERT_EQ(mEngine->createDSP(&d, &mUnit), ZEVO_OK);
        ASSERT_EQ(mMaster->addDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, mUnit), ZEVO_OK);
        Tap::current = &mTap;
    }
    void TearDown() override
    {
        Tap::current = nullptr;
        if (mUnit) {
            EXPECT_EQ(mMaster->removeDSP(mUnit), ZEVO_OK);
            EXPECT_EQ(mUnit->release(), ZEVO_OK);
        }
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    /// Whether the last two blocks mixed were silent.
    bool quiet()
    {
        std::lock_guard<std::mutex> hold(mTap.lock);
        const size_t span = 2048;
        if (mTap.frames.size() < span)
            return false;
        return std::all_of(mTap.frames.end() - long(span), mTap.frames.end(), [](float f) { return f <= SilencePeak; });
    }
    size_t mixed()
    {
        std::lock_guard<std::mutex> hold(mTap.lock);
        return mTap.frames.size();
    }
    /// What one instance of `path` plays over `updates` from its start, placed `distance` ahead of the listener,
    /// with `set` applied in the start's frame, before the start. `voice` is told of its first voice.
    std::vector<float> play(const char* path, float distance, const std::function<void(Sarnel::EventInstance*)>& set,
        int updates = 40, const std::function<void(Channel*)>& voice = nullptr)
    {
        Sarnel::EventDescription* description = nullptr;
        EXPECT_EQ(mSystem->getEvent(path, &description), ZEVO_OK);
        if (!description)
            return {};
        // Its sample data in memory first: the start waits for nothing.
        EXPECT_EQ(description->loadSampleData(), ZEVO_OK);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int state = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
            EXPECT_EQ(description->getSampleLoadingState(&state), ZEVO_OK);
            if (state == ZEVO_SARNEL_LOADING_STATE_LOADED)
                break;
        }
        EXPECT_EQ(state, ZEVO_SARNEL_LOADING_STATE_LOADED);
        // What an earlier play left ringing (a reverb's tail) has died away.
        while (std::chrono::steady_clock::now() < deadline && !quiet())
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
        EXPECT_TRUE(quiet());
        Sarnel::EventInstance* instance = nullptr;
        EXPECT_EQ(description->createInstance(&instance), ZEVO_OK);
        if (!instance)
            return {};
        ZEVO_3D_ATTRIBUTES place {};
        place.position = { 0.0f, 0.0f, distance };
        place.forward = { 0.0f, 0.0f, 1.0f };
        place.up = { 0.0f, 1.0f, 0.0f };
        EXPECT_EQ(instance->set3DAttributes(&place), ZEVO_OK);
        set(instance);
        EXPECT_EQ(instance->start(), ZEVO_OK);
        const size_t from = mixed();
        for (int i = 0; i < updates; i++) {
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
            if (i == 2 && voice) {
                ChannelGroup* group = nullptr;
                EXPECT_EQ(instance->getChannelGroup(&group), ZEVO_OK);
                Channel* channel = nullptr;
                int channels = 0;
                if (group && group->getNumChannels(&channels) == ZEVO_OK && channels > 0)
                    group->getChannel(0, &channel);
                // The event's voices sit in groups of their tracks and instruments below its own.
                for (ChannelGroup* at = group; !channel && at;) {
                    int groups = 0;
                    ChannelGroup* child = nullptr;
                    if (at->getNumGroups(&groups) != ZEVO_OK || groups == 0 || at->getGroup(0, &child) != ZEVO_OK)
                        break;
                    at = child;
                    if (at->getNumChannels(&channels) == ZEVO_OK && channels > 0)
                        at->getChannel(0, &channel);
                }
                voice(channel);
            }
        }
        EXPECT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
        EXPECT_EQ(instance->release(), ZEVO_OK);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
        std::lock_guard<std::mutex> hold(mTap.lock);
        return std::vector<float>(mTap.frames.begin() + long(from), mTap.frames.end());
    }

    Sarnel::System* mSystem = nullptr;
    System* mEngine = nullptr;
    ChannelGroup* mMaster = nullptr;
    DSP* mUnit = nullptr;
    Tap mTap;
};

long onset(const std::vector<float>& frames)
{
    for (size_t i = 0; i < frames.size(); i++)
        if (frames[i] > SilencePeak)
            return long(i);
    return -1;
}

double levelDb(const std::vector<float>& frames)
{
    double sum = 0.0;
    for (float f : frames)
        sum += double(f) * f;
    return frames.empty() || sum == 0.0 ? -300.0 : 10.0 * std::log10(sum / double(frames.size()));
}

std::function<void(Sarnel::EventInstance*)> setting(int index, float value)
{
    return [index, value](Sarnel::EventInstance* instance) { EXPECT_EQ(instance->setProperty(index, value), ZEVO_OK); };
}

TEST_F(EventProperties, EveryPropertyTheHeaderDeclaresIsHeard)
{
    const auto none = [](Sarnel::EventInstance*) {};
    int observed = 0;
    for (int index = 0; index < ZEVO_SARNEL_EVENT_PROPERTY_MAX; index++) {
        SCOPED_TRACE(testing::Message() << "property " << index);
        switch (index) {
        case ZEVO_SARNEL_EVENT_PROPERTY_CHANNELPRIORITY: {
            int priority = -1;
            play("event:/Ambience/Fountain", 1.0f, setting(index, 7.0f), 8,
                [&](Channel* voice) { ASSERT_NE(voice, nullptr) << "a voice plays";
                    EXPECT_EQ(voice->getPriority(&priority), ZEVO_OK); });
            EXPECT_EQ(priority, 7);
            observed++;
            break;
        }
        case ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY: {
            const long base = onset(play("event:/Ambience/Fountain", 1.0f, setting(index, 0.0f)));
            ASSERT_GE(base, 0);
            for (float delay : { 1.0f, 1024.0f, 4800.0f, 48000.0f })
                EXPECT_EQ(onset(play("event:/Ambience/Fountain", 1.0f, setting(index, delay), 60)), base + long(delay))
                    << "delay " << delay;
            observed++;
            break;
        }
        case ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_LOOKAHEAD: {
            const long base = onset(play("event:/Ambience/Fountain", 1.0f, setting(ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, 0.0f)));
            for (float lookahead : { 0.0f, 4800.0f, 48000.0f }) {
                const auto both = [lookahead](Sarnel::EventInstance* instance) {
                    EXPECT_EQ(instance->setProperty(ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_LOOKAHEAD, lookahead), ZEVO_OK);
                    EXPECT_EQ(instance->setProperty(ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, 0.0f), ZEVO_OK);
                };
                EXPECT_EQ(onset(play("event:/Ambience/Fountain", 1.0f, both)), base) << "look-ahead " << lookahead;
            }
            observed++;
            break;
        }
        case ZEVO_SARNEL_EVENT_PROPERTY_MINIMUM_DISTANCE: {
            // Ten units away with a minimum distance of twenty: as loud as at its authored minimum, one unit.
            const double near = levelDb(play("event:/Ambience/Fountain", 1.0f, none));
            const double far = levelDb(play("event:/Ambience/Fountain", 10.0f, none));
            const double widened = levelDb(play("event:/Ambience/Fountain", 10.0f, setting(index, 20.0f)));
            EXPECT_LT(far, near - 3.0) << "the distance is heard";
            EXPECT_NEAR(widened, near, 0.1);
            observed++;
            break;
        }
        case ZEVO_SARNEL_EVENT_PROPERTY_MAXIMUM_DISTANCE: {
            // Ten units away with a maximum distance of five: silent, as past its authored maximum of 21 units.
            const double heard = levelDb(play("event:/Ambience/Fountain", 10.0f, none));
            const double past = levelDb(play("event:/Ambience/Fountain", 30.0f, none));
            const double beyond = levelDb(play("event:/Ambience/Fountain", 10.0f, setting(index, 5.0f)));
            EXPECT_GT(heard, -60.0) << "heard within its authored maximum";
            EXPECT_LT(past, -100.0) << "past its authored maximum, silent";
            EXPECT_LT(beyond, -100.0) << "past the maximum set, silent";
            observed++;
            break;
        }
        default:
            ADD_FAILURE() << "a property the header declares has no observation here";
        }
    }
    EXPECT_EQ(observed, ZEVO_SARNEL_EVENT_PROPERTY_MAX);
}

} // namespace
