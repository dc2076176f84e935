// Seeded random sequences of channel traffic (plays, pauses, resumes, stops, priority, volume and mute changes,
// group pauses) against more voices than real channels, with an update between bursts. After every update the
// engine must answer OK and its channel lists must hold together: the in-use, free and importance lists, the
// real voices given out, and the importance order itself.
//
// ZEVO_VOICE_SEQUENCE_SEEDS=<n> runs n seeds per case instead of the short form (a soak).
#include "update_test_support.h"

#include "zevo.h"
#include "zevo_channel_real.h"
#include "zevo_channeli.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Zevo;
using namespace UpdateTest;

namespace {

// Runs one engine per SequenceCase through seeded random traffic and inspects its internals from
// outside. The VoiceSequence fixture builds the engine, three groups and three sounds in start();
// the test body then draws its operations from a generator seeded by the case and a seed index.
// channelListFaults() reads the engine's lists after an update and answers with text, so that a
// failure names the broken rule and the channel. The seeds of a case share the engine, groups and
// sounds, which is why a seed ends by lifting group pauses and stopping the master group.
struct SequenceCase
{
    const char* name;
    int realChannels;
    int maxChannels;
    int output; // ZEVO_OUTPUTTYPE_NOSOUND_NRT mixes in the update; ZEVO_OUTPUTTYPE_NOSOUND on its own thread
    int updates;
    int opsPerUpdate; // the most operations between two updates
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

int seedCount()
{
    // Unset, non-numeric, zero and negative values fall back to two seeds: "50" gives 50, while
    // "abc" makes atoi return 0 and so gives 2.
    const char* text = getenv("ZEVO_VOICE_SEQUENCE_SEEDS");
    const int n = text ? atoi(text) : 0;
    return n > 0 ? n : 2;
}

/// What is wrong with the engine's channel bookkeeping; empty when it holds together.
std::string channelListFaults(SystemI* s)
{
    std::ostringstream out;
    const int n = s->mNumChannels;
    std::vector<int> inUse((size_t)n, 0), inFree((size_t)n, 0), inSorted((size_t)n, 0);
    auto indexOf = [&](const void* data) -> int {
        const ChannelI* c = (const ChannelI*)data;
        // A null or out-of-pool pointer becomes -1, so that a damaged entry is reported and not
        // used as an index into the counters.
        if (!c || c < s->mChannelPool || c >= s->mChannelPool + n)
            return -1;
        return (int)(c - s->mChannelPool);
    };
    // Each list is walked at most once around (a broken link could make it circle forever).
    auto walk = [&](LinkedListNode* head, std::vector<int>& seen, const char* name, bool sorted) {
        int count = 0;
        unsigned int lastKey = 0;
        for (LinkedListNode* node = head->getNext(); node != head; node = node->getNext()) {
            // A next link without the matching prev link means a damaged ring. The walk ends here
            // with later entries uncounted, so faults reported further down may just follow from
            // this one.
            if (node->getNext()->getPrev() != node) {
                out << name << ": broken link after entry " << count << "\n";
                return;
            }
            const int i = indexOf(node->getData());
            if (i < 0) {
                out << name << ": entry " << count << " is no channel\n";
                return;
            }
            if (seen[(size_t)i]++) {
                out << name << ": channel " << i << " listed twice\n";
                return;
            }
            if (sorted) {
                const unsigned int key = (unsigned int)s->mChannelPool[i].mSortKey;
                // Keys must not fall along the list, but equal ones may stand in either order: 5,
                // 5, 9 passes, 9 then 5 is reported. The walk goes on, so later inversions show
                // too.
                if (count > 0 && key < lastKey)
                    out << name << ": channel " << i << " (key " << key << ") after key " << lastKey << "\n";
                lastKey = key;
            }
            if (++count > n) {
                out << name << ": more entries than channels\n";
                return;
            }
        }
    };
    walk(&s->mChannelUsedHead, inUse, "in-use list", false);
    walk(&s->mChannelFreeHead, inFree, "free list", false);
    walk(&s->mChannelSortedHead, inSorted, "importance list", true);

    int used = 0;
    int realVoices = 0;
    std::vector<const ChannelReal*> voices;
    for (int i = 0; i < n; i++) {
        const ChannelI& c = s->mChannelPool[i];
        used += inUse[(size_t)i];
        // A sum of 0 is a channel lost to both lists, which could not be handed out again; 2 is
        // one that could be handed out while it plays.
        if (inUse[(size_t)i] + inFree[(size_t)i] != 1)
            out << "channel " << i << " is on " << inUse[(size_t)i] + inFree[(size_t)i] << " of in-use and free\n";
        if (inSorted[(size_t)i] && !inUse[(size_t)i])
            out << "channel " << i << " is ranked but not in use\n";
        if (inUse[(size_t)i] && !c.mRealChannel)
            out << "channel " << i << " is in use without a voice\n";
        // The checks below read through mRealChannel, so a channel without one, reported above if
        // it is in use, must not reach them.
        if (!inUse[(size_t)i] || !c.mRealChannel)
            continue;
        if (c.mRealChannel->loadFlags() & CHANNELREAL_FLAG_STOPPED)
            out << "channel " << i << " is in use on a stopped voice\n";
        // The voice must point back at the channel that holds it. A stopped voice is exempt,
        // having been reported just above.
        if (c.mRealChannel->mParent != &c && !(c.mRealChannel->loadFlags() & CHANNELREAL_FLAG_STOPPED))
            out << "channel " << i << "'s playing voice belongs to another channel\n";
        bool isVirtual = true;
        ChannelI& mutableChannel = s->mChannelPool[i];
        // A voice counts as real when isVirtual() succeeds and answers false; virtual ones stay
        // out of the sharing check and the limit below.
        if (mutableChannel.isVirtual(&isVirtual) == ZEVO_OK && !isVirtual) {
            realVoices++;
            for (const ChannelReal* v : voices)
                if (v == c.mRealChannel)
                    out << "channel " << i << " shares its real voice\n";
            voices.push_back(c.mRealChannel);
        }
    }
    if (used != s->mNumChannelsPlaying)
        out << used << " channels in use, " << s->mNumChannelsPlaying << " counted\n";
    if (realVoices > s->mNumSoftwareChannels)
        out << realVoices << " real voices of " << s->mNumSoftwareChannels << "\n";
    return out.str();
}

class VoiceSequence : public ::testing::TestWithParam<SequenceCase>
{
protected:
    // A fatal assertion leaves just this function, so the caller wraps it in
    // ASSERT_NO_FATAL_FAILURE. The format, voice limit and output are set before init().
    void start(const SequenceCase& c)
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        internal = internalOf(system);
        ASSERT_NE(internal, nullptr);
        internal->mNumSoftwareChannels = c.realChannels;
        ASSERT_EQ(system->setOutput(c.output), ZEVO_OK);
        ASSERT_EQ(system->init(c.maxChannels, ZEVO_INIT_VOL0_BECOMES_VIRTUAL | ZEVO_INIT_STREAM_FROM_UPDATE, nullptr),
                  ZEVO_OK);
        for (int g = 0; g < 3; g++) {
            ChannelGroup* group = nullptr;
            ASSERT_EQ(system->createChannelGroup(("bus" + std::to_string(g)).c_str(), &group), ZEVO_OK);
            groups.push_back(group);
        }
        // A loop, a one-shot that ends within two mix blocks and a longer one-shot.
        const struct
        {
            int frames;
            unsigned int mode;
        } shapes[] = { { 4800, ZEVO_LOOP_FORWARD }, { 1500, ZEVO_LOOP_DISABLED }, { 24000, ZEVO_LOOP_DISABLED } };
        for (size_t k = 0; k < sizeof(shapes) / sizeof(shapes[0]); k++) {
            std::vector<float> tone((size_t)shapes[k].frames);
            // The sounds get 220, 440 and 660 Hz. The looped one holds 220 * 4800 / 48000 = 22
            // whole periods, so its end joins its start without a step.
            for (size_t i = 0; i < tone.size(); i++)
                tone[i] = 0.25f * (float)sin(2.0 * M_PI * (220.0 * (double)(k + 1)) * (double)i / kRate);
            const std::string path = folder.file("tone" + std::to_string(k) + ".wav");
            ASSERT_TRUE(ZevoTest::writeMonoFloatWav(path, kRate, tone));
            Sound* sound = nullptr;
            ASSERT_EQ(system->createSound(path.c_str(), ZEVO_CREATESAMPLE | shapes[k].mode, nullptr, &sound),
                      ZEVO_OK);
            sounds.push_back(sound);
        }
    }
    void TearDown() override
    {
        // Also runs after a failed start(), when the engine may be missing. The sounds go before
        // the engine that created them; the groups are left to the engine's release.
        for (Sound* sound : sounds)
            EXPECT_EQ(sound->release(), ZEVO_OK);
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }

    ZevoTest::TempFolder folder;
    System* system = nullptr;
    SystemI* internal = nullptr;
    std::vector<ChannelGroup*> groups;
    std::vector<Sound*> sounds;
};

// A channel call on a handle the engine took back (its voice ended or was stolen) answers
// ZEVO_ERR_INVALID_HANDLE, or ZEVO_ERR_CHANNEL_REUSED once its channel plays again; anything else is a fault.
bool acceptable(ZEVO_RESULT r)
{
    return r == ZEVO_OK || r == ZEVO_ERR_INVALID_HANDLE || r == ZEVO_ERR_CHANNEL_REUSED;
}

TEST_P(VoiceSequence, EveryUpdateSucceedsAndTheChannelListsHoldTogether)
{
    const SequenceCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(c));
    const float volumes[] = { 0.0f, 0.0005f, 0.05f, 0.3f, 1.0f, 2.0f };
    for (int seedIndex = 0; seedIndex < seedCount(); seedIndex++) {
        // 32 real channels give the seeds 32000, 32001 and so on. The trace puts the seed into
        // failure messages, from which the run can be repeated.
        const unsigned int seed = 1000u * (unsigned int)c.realChannels + (unsigned int)seedIndex;
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return (int)(rng() % (unsigned int)n); };
        std::vector<Channel*> held;
        int crowdedUpdates = 0;
        for (int u = 0; u < c.updates; u++) {
            // The + 1 makes opsPerUpdate itself reachable. A draw of 0 is possible too, so updates
            // can follow each other with nothing in between.
            const int ops = pick(c.opsPerUpdate + 1);
            for (int k = 0; k < ops; k++) {
                // Out of 100 draws, 30 play, 30 pause or resume, 10 each stop, set a priority or
                // set a volume, 4 mute, 3 pause a group, 1 is a burst and 2 are a pause menu. With
                // nothing held yet, any draw becomes a play.
                const int op = pick(100);
                Channel* ch = held.empty() ? nullptr : held[(size_t)pick((int)held.size())];
                if (op < 30 || !ch) {
                    Channel* made = nullptr;
                    const bool paused = pick(2) == 0;
                    ChannelGroup* group = pick(4) == 0 ? nullptr : groups[(size_t)pick((int)groups.size())];
                    const ZEVO_RESULT r
                        = system->playSound(sounds[(size_t)pick((int)sounds.size())], group, paused, &made);
                    // A play gets no leeway: even with the channels all in use the engine has to
                    // find one, by stealing if need be.
                    ASSERT_EQ(r, ZEVO_OK) << "play at update " << u;
                    if (pick(3) == 0) {
                        ASSERT_TRUE(acceptable(made->setPriority(pick(257))));
                    }
                    if (paused && pick(3) != 0) {
                        ASSERT_TRUE(acceptable(made->setPaused(false)));
                    }
                    // Twice the channel count (192 for 96) bounds the set yet leaves room for
                    // stale handles, whose calls are part of the test. Channels made beyond it get
                    // no further calls of their own.
                    if (held.size() < (size_t)c.maxChannels * 2)
                        held.push_back(made);
                } else if (op < 45) {
                    ASSERT_TRUE(acceptable(ch->setPaused(true)));
                } else if (op < 60) {
                    ASSERT_TRUE(acceptable(ch->setPaused(false)));
                } else if (op < 70) {
                    ASSERT_TRUE(acceptable(ch->stop()));
                } else if (op < 80) {
                    ASSERT_TRUE(acceptable(ch->setPriority(pick(257))));
                } else if (op < 90) {
                    ASSERT_TRUE(acceptable(ch->setVolume(volumes[pick(6)])));
                } else if (op < 94) {
                    ASSERT_TRUE(acceptable(ch->setMute(pick(2) == 0)));
                } else if (op < 97) {
                    ASSERT_EQ(groups[(size_t)pick((int)groups.size())]->setPaused(pick(2) == 0), ZEVO_OK);
                } else if (op < 98) {
                    // A burst that starts and stops its channels before the next update.
                    const int burst = 1 + pick(c.maxChannels / 4);
                    // With 96 channels a burst is 1 to 24 long. Its channels come and go within
                    // one gap between updates and are not added to held.
                    for (int b = 0; b < burst; b++) {
                        Channel* made = nullptr;
                        ASSERT_EQ(system->playSound(sounds[(size_t)pick((int)sounds.size())], nullptr, pick(2) == 0,
                                                    &made),
                                  ZEVO_OK);
                        ASSERT_TRUE(acceptable(made->stop()));
                    }
                } else {
                    // A pause menu: every held channel at once.
                    const bool pause = pick(2) == 0;
                    for (Channel* each : held)
                        ASSERT_TRUE(acceptable(each->setPaused(pause)));
                }
            }
            ASSERT_EQ(system->update(), ZEVO_OK) << "update " << u;
            const std::string faults = channelListFaults(internal);
            ASSERT_TRUE(faults.empty()) << "after update " << u << ":\n" << faults;
            if (internal->mNumChannelsPlaying > c.realChannels)
                crowdedUpdates++;
            // Handles of ended channels are dropped now and then, so that the set follows the game's.
            if (u % 16 == 15) {
                // Runs at u = 15, 31, 47 and so on. A handle that answers with an error counts as
                // ended.
                std::vector<Channel*> live;
                for (Channel* each : held) {
                    bool playing = false;
                    if (each->isPlaying(&playing) == ZEVO_OK && playing)
                        live.push_back(each);
                }
                held.swap(live);
            }
        }
        // Guards against a run that proves nothing: 400 updates need more than 50 crowded ones,
        // 120 more than 15. It is not fatal, so the engine is still emptied for the next seed.
        EXPECT_GT(crowdedUpdates, c.updates / 8) << "the sequence seldom had more voices than real channels";
        // Everything stops between seeds; the next seed starts from the free lists alone.
        for (ChannelGroup* group : groups)
            ASSERT_EQ(group->setPaused(false), ZEVO_OK);
        // Stopping the master group also reaches channels that held does not list. The update lets
        // the engine act on it before the lists are checked.
        ChannelGroup* master = nullptr;
        ASSERT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
        ASSERT_EQ(master->stop(), ZEVO_OK);
        ASSERT_EQ(system->update(), ZEVO_OK);
        const std::string faults = channelListFaults(internal);
        ASSERT_TRUE(faults.empty()) << "after the stop:\n" << faults;
    }
}

// Cases come in pairs that differ in the output alone. maxChannels stays well above realChannels,
// without which no update could be crowded; bigger engines get fewer updates with more operations.
const SequenceCase kCases[] = {
    { "Real32InUpdate", 32, 96, ZEVO_OUTPUTTYPE_NOSOUND_NRT, 400, 12 },
    { "Real32MixerThread", 32, 96, ZEVO_OUTPUTTYPE_NOSOUND, 400, 12 },
    { "Real128InUpdate", 128, 384, ZEVO_OUTPUTTYPE_NOSOUND_NRT, 300, 40 },
    { "Real128MixerThread", 128, 384, ZEVO_OUTPUTTYPE_NOSOUND, 300, 40 },
    { "Real1024InUpdate", 1024, 1536, ZEVO_OUTPUTTYPE_NOSOUND_NRT, 120, 200 },
    { "Real1024MixerThread", 1024, 1536, ZEVO_OUTPUTTYPE_NOSOUND, 120, 200 },
};

// googletest accepts letters, digits and underscores in these names and needs them unique within
// the suite.
INSTANTIATE_TEST_SUITE_P(Cases, VoiceSequence, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

} // namespace
