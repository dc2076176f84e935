// Sound groups: the master group, the limit on how many of a group's sounds play (refuse, mute, take the
// quietest channel), the update's fades of muted channels, and release. The engine mixes into the
// non-real-time WAV writer, whose updates move on by the block they mixed: at 32 kHz, 32 ms each.
#include "update_test_support.h"

#include "zevo.h"
#include "zevo_channeli.h"
#include "zevo_sound.h"
#include "zevo_soundgroupi.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using namespace Zevo;
using namespace UpdateTest;

namespace {

constexpr int kGroupRate = 32000;
constexpr unsigned int kBlockMs = kBlock * 1000 / kGroupRate;
static_assert(kBlock * 1000 % kGroupRate == 0, "a block lasts whole milliseconds");
/// A mute fade of five blocks, a fifth of the way each update.
constexpr float kFiveBlocks = 5 * kBlockMs / 1000.0f;

void put(std::vector<unsigned char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

// A 16-bit stereo PCM file of `frames` frames, each (value, value).
void writeConstantWav(const std::string& path, unsigned int frames, float value)
{
    std::vector<unsigned char> out = { 'R', 'I', 'F', 'F' };
    put(out, 36 + frames * 4, 4);
    out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 2, 2);
    put(out, kGroupRate, 4);
    put(out, kGroupRate * 4, 4);
    put(out, 4, 2);
    put(out, 16, 2);
    out.insert(out.end(), { 'd', 'a', 't', 'a' });
    put(out, frames * 4, 4);
    const uint16_t sample = (uint16_t)(int16_t)(value * 32768.0f);
    for (unsigned int i = 0; i < frames * 2; i++)
        put(out, sample, 2);
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(out.data(), 1, out.size(), f), out.size());
    fclose(f);
}

ChannelI* channelOf(Channel* channel)
{
    ChannelI* channeli = nullptr;
    return ChannelI::validate((uintptr_t)channel, &channeli, nullptr) == ZEVO_OK ? channeli : nullptr;
}

class SoundGroups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mMix = mFolder.file("mix.wav");
        mEngine.reset(new WavEngine(mMix, 8, 0, kGroupRate));
        ASSERT_EQ(mEngine->initResult, ZEVO_OK);
        mSystem = internalOf(mEngine->system);
        ASSERT_NE(mSystem, nullptr);
    }
    void TearDown() override
    {
        for (Sound* sound : mSounds)
            sound->release();
        mEngine.reset();
    }

    // A looping constant sound of level `value`, in `group` (null: left in the master group).
    Sound* makeSound(float value, SoundGroupI* group)
    {
        const std::string path = mFolder.file(("s" + std::to_string(mSounds.size()) + ".wav").c_str());
        writeConstantWav(path, kGroupRate / 4, value);
        Sound* sound = nullptr;
        EXPECT_EQ(mEngine->system->createSound(path.c_str(), ZEVO_MODE_2D | ZEVO_LOOP_FORWARD, nullptr, &sound),
                  ZEVO_OK);
        if (!sound)
            return nullptr;
        mSounds.push_back(sound);
        SoundI* soundi = nullptr;
        EXPECT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
        if (group) {
            EXPECT_EQ(SoundGroupI::assignGroup(mSystem, soundi, group), ZEVO_OK);
        }
        return sound;
    }
    SoundGroupI* makeGroup(const char* name, int maxAudible, int behavior, float fadeSeconds = 0.0f)
    {
        SoundGroupI* group = nullptr;
        EXPECT_EQ(mSystem->createSoundGroup(name, &group), ZEVO_OK);
        if (group) {
            group->mMaxAudible = maxAudible;
            group->mMaxAudibleBehavior = behavior;
            group->mMuteFadeSpeed = fadeSeconds;
        }
        return group;
    }
    // One update: one block mixed, and (after the engine's first) kBlockMs milliseconds on.
    void update() { ASSERT_EQ(mEngine->system->update(), ZEVO_OK); }
    static bool isPlaying(Channel* channel)
    {
        bool playing = false;
        return channel->isPlaying(&playing) == ZEVO_OK && playing;
    }

    TempFolder mFolder;
    std::string mMix;
    std::unique_ptr<WavEngine> mEngine;
    SystemI* mSystem = nullptr;
    std::vector<Sound*> mSounds;
};

TEST_F(SoundGroups, TheMasterGroupHoldsEverySoundNotMovedAndCannotBeReleased)
{
    SoundGroupI* master = mSystem->mMasterSoundGroup;
    ASSERT_NE(master, nullptr);
    ASSERT_NE(master->mName, nullptr);
    EXPECT_STREQ(master->mName, "Zevo master");
    EXPECT_EQ(master->mMaxAudible, -1);
    EXPECT_EQ(master->mMaxAudibleBehavior, 0);
    EXPECT_EQ(master->mVolume, 1.0f);
    EXPECT_EQ(master->release(), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(mSystem->mMasterSoundGroup, master);

    Sound* sound = makeSound(0.25f, nullptr);
    ASSERT_NE(sound, nullptr);
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    EXPECT_EQ(SoundGroupI::groupOf(mSystem, soundi), master);
    // Without a limit the master group lets every play through.
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(mEngine->system->playSound(sound, nullptr, false, nullptr), ZEVO_OK) << "play " << i;
}

TEST_F(SoundGroups, CreationCopiesTheNameAndStartsIdle)
{
    EXPECT_EQ(mSystem->createSoundGroup("x", nullptr), ZEVO_ERR_INVALID_PARAM);
    char name[] = "Footsteps";
    SoundGroupI* group = nullptr;
    ASSERT_EQ(mSystem->createSoundGroup(name, &group), ZEVO_OK);
    ASSERT_NE(group, nullptr);
    name[0] = 'X';
    EXPECT_STREQ(group->mName, "Footsteps");
    EXPECT_EQ(group->mMaxAudible, -1);
    EXPECT_EQ(group->mNode.getPrev(), &mSystem->mSoundGroupHead) << "a new group heads the idle list";
    SoundGroupI* unnamed = nullptr;
    ASSERT_EQ(mSystem->createSoundGroup(nullptr, &unnamed), ZEVO_OK);
    EXPECT_EQ(unnamed->mName, nullptr);
    EXPECT_EQ(unnamed->release(), ZEVO_OK);
    EXPECT_EQ(group->release(), ZEVO_OK);
}

TEST_F(SoundGroups, AFailingGroupRefusesThePlayBeyondItsMaximum)
{
    SoundGroupI* group = makeGroup("refuse", 2, SOUNDGROUP_BEHAVIOR_FAIL);
    ASSERT_NE(group, nullptr);
    Sound* sound = makeSound(0.1f, group);
    Sound* outsider = makeSound(0.1f, nullptr);
    ASSERT_NE(sound, nullptr);
    Channel* first = nullptr;
    Channel* second = nullptr;
    ASSERT_EQ(mEngine->system->playSound(sound, nullptr, false, &first), ZEVO_OK);
    ASSERT_EQ(mEngine->system->playSound(sound, nullptr, false, &second), ZEVO_OK);
    Channel* third = (Channel*)(uintptr_t)0x1;
    EXPECT_EQ(mEngine->system->playSound(sound, nullptr, false, &third), ZEVO_ERR_MAX_AUDIBLE);
    EXPECT_EQ(third, nullptr);
    int playing = 0;
    ASSERT_EQ(group->getNumPlaying(&playing), ZEVO_OK);
    EXPECT_EQ(playing, 2);
    EXPECT_EQ(group->getNumPlaying(nullptr), ZEVO_ERR_INVALID_PARAM);
    // Other groups are not limited by it.
    EXPECT_EQ(mEngine->system->playSound(outsider, nullptr, false, nullptr), ZEVO_OK);
    // A stopped channel makes room again.
    ASSERT_EQ(first->stop(), ZEVO_OK);
    ASSERT_EQ(group->getNumPlaying(&playing), ZEVO_OK);
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(mEngine->system->playSound(sound, nullptr, false, &third), ZEVO_OK);
}

TEST_F(SoundGroups, AStealingGroupTakesOverItsQuietestChannel)
{
    SoundGroupI* group = makeGroup("steal", 2, SOUNDGROUP_BEHAVIOR_STEALLOWEST);
    ASSERT_NE(group, nullptr);
    Sound* sound = makeSound(0.1f, group);
    ASSERT_NE(sound, nullptr);
    Channel* loud = nullptr;
    Channel* quiet = nullptr;
    ASSERT_EQ(mEngine->system->playSound(sound, nullptr, false, &loud), ZEVO_OK);
    ASSERT_EQ(mEngine->system->playSound(sound, nullptr, false, &quiet), ZEVO_OK);
    ASSERT_EQ(quiet->setVolume(0.2f), ZEVO_OK);
    ASSERT_EQ(mEngine->system->update(), ZEVO_OK);
    float loudLevel = 0, quietLevel = 0;
    ASSERT_EQ(loud->getAudibility(&loudLevel), ZEVO_OK);
    ASSERT_EQ(quiet->getAudibility(&quietLevel), ZEVO_OK);
    ASSERT_LT(quietLevel, loudLevel) << "the fixture needs one quieter channel";
    int quietIndex = -1;
    ASSERT_EQ(quiet->getIndex(&quietIndex), ZEVO_OK);

    Channel* third = nullptr;
    ASSERT_EQ(mEngine->system->playSound(sound, nullptr, false, &third), ZEVO_OK);
    int thirdIndex = -2;
    ASSERT_EQ(third->getIndex(&thirdIndex), ZEVO_OK);
    EXPECT_EQ(thirdIndex, quietIndex) << "the new play reuses exactly the quietest channel";
    EXPECT_TRUE(isPlaying(loud));
    EXPECT_FALSE(isPlaying(quiet));
    EXPECT_TRUE(isPlaying(third));
    int playing = 0;
    ASSERT_EQ(group->getNumPlaying(&playing), ZEVO_OK);
    EXPECT_EQ(playing, 2);
}

TEST_F(SoundGroups, AMutingGroupStartsTheSurplusSilentAndFadesItInWhenThereIsRoom)
{
    SoundGroupI* group = makeGroup("mute", 1, SOUNDGROUP_BEHAVIOR_MUTE, kFiveBlocks);
    ASSERT_NE(group, nullptr);
    Sound* first = makeSound(0.25f, group);
    Sound* second = makeSound(0.5f, group);
    ASSERT_NE(second, nullptr);
    Channel* a = nullptr;
    Channel* b = nullptr;
    ASSERT_EQ(mEngine->system->playSound(first, nullptr, false, &a), ZEVO_OK);
    ASSERT_EQ(mEngine->system->playSound(second, nullptr, false, &b), ZEVO_OK);
    ChannelI* bi = channelOf(b);
    ASSERT_NE(bi, nullptr);
    EXPECT_EQ(bi->mSoundGroupFade, 0.0f) << "the surplus starts muted";
    EXPECT_TRUE(isPlaying(b)) << "muted, not refused";
    for (int i = 0; i < 2; i++) {
        ASSERT_NO_FATAL_FAILURE(update());
        EXPECT_EQ(bi->mSoundGroupFadeTarget, 0.0f);
        EXPECT_EQ(bi->mSoundGroupFade, 0.0f);
        EXPECT_EQ(group->mPlayCount, 2);
    }

    // Room again: five blocks of fade, one block an update.
    ASSERT_EQ(a->stop(), ZEVO_OK);
    const float expected[] = { 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f };
    for (float fade : expected) {
        ASSERT_NO_FATAL_FAILURE(update());
        EXPECT_EQ(bi->mSoundGroupFadeTarget, 1.0f);
        EXPECT_NEAR(bi->mSoundGroupFade, fade, 1e-4f);
    }
    ASSERT_EQ(b->stop(), ZEVO_OK);
    for (Sound* sound : mSounds)
        ASSERT_EQ(sound->release(), ZEVO_OK);
    mSounds.clear();
    ASSERT_EQ(mEngine->release(), ZEVO_OK);

    // The written mix, one block per update (a voice is first heard in the block after its start): the first
    // sound alone while the second is muted, then the second fading in, then the second alone at full level.
    const std::vector<float> samples = readFloatData(mMix);
    ASSERT_GE(samples.size(), (size_t)8 * kBlock * 2);
    auto level = [&](unsigned int block, unsigned int frame) { return samples[(block * kBlock + frame) * 2]; };
    EXPECT_NEAR(level(1, kBlock / 2), 0.25f, 2e-3f) << "the muted sound is not heard";
    EXPECT_NEAR(level(2, kBlock - 1), 0.5f * 0.2f, 2e-3f) << "a fifth of the way in after one block";
    EXPECT_NEAR(level(4, kBlock - 1), 0.5f * 0.6f, 2e-3f);
    EXPECT_NEAR(level(7, kBlock / 2), 0.5f, 2e-3f);
}

TEST_F(SoundGroups, AMoreImportantSoundTakesTheMutingGroupsPlaceAndTheOtherFadesOut)
{
    SoundGroupI* group = makeGroup("mute", 1, SOUNDGROUP_BEHAVIOR_MUTE, kFiveBlocks);
    ASSERT_NE(group, nullptr);
    Sound* sound = makeSound(0.25f, group);
    ASSERT_NE(sound, nullptr);
    // The engine's first update has no mix behind it: from the next on, each moves the fades on a block.
    ASSERT_NO_FATAL_FAILURE(update());
    Channel* older = nullptr;
    Channel* urgent = nullptr;
    ASSERT_EQ(mEngine->system->playSound(sound, nullptr, false, &older), ZEVO_OK);
    ASSERT_EQ(mEngine->system->playSound(sound, nullptr, false, &urgent), ZEVO_OK);
    ASSERT_EQ(urgent->setPriority(0), ZEVO_OK);
    ChannelI* olderI = channelOf(older);
    ChannelI* urgentI = channelOf(urgent);
    ASSERT_NE(olderI, nullptr);
    ASSERT_NE(urgentI, nullptr);
    float previous = 1.0f;
    for (int step = 1; step <= 5; step++) {
        ASSERT_NO_FATAL_FAILURE(update());
        EXPECT_EQ(olderI->mSoundGroupFadeTarget, 0.0f);
        EXPECT_LT(olderI->mSoundGroupFade, previous) << "step " << step;
        previous = olderI->mSoundGroupFade;
        EXPECT_NEAR(urgentI->mSoundGroupFade, 0.2f * step, 1e-4f) << "step " << step;
    }
    EXPECT_NEAR(olderI->mSoundGroupFade, 0.0f, 1e-6f) << "silent after five blocks";
    EXPECT_TRUE(isPlaying(older));
}

TEST_F(SoundGroups, TheUpdateWalksOnlyMutingGroupsThatPlay)
{
    SoundGroupI* refusing = makeGroup("refuse", 4, SOUNDGROUP_BEHAVIOR_FAIL);
    SoundGroupI* muting = makeGroup("mute", 4, SOUNDGROUP_BEHAVIOR_MUTE);
    ASSERT_NE(muting, nullptr);
    Sound* a = makeSound(0.1f, refusing);
    Sound* b = makeSound(0.1f, muting);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(refusing->mNode.isLinked());
    Channel* channel = nullptr;
    ASSERT_EQ(mEngine->system->playSound(a, nullptr, false, nullptr), ZEVO_OK);
    ASSERT_EQ(mEngine->system->playSound(b, nullptr, false, &channel), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(update());
    auto inList = [](LinkedListNode* head, SoundGroupI* group) {
        for (LinkedListNode* n = head->getNext(); n != head; n = n->getNext())
            if (n == &group->mNode)
                return true;
        return false;
    };
    EXPECT_TRUE(inList(&mSystem->mSoundGroupHead, refusing)) << "only muting groups need the update";
    EXPECT_TRUE(inList(&mSystem->mSoundGroupUsedHead, muting));
    EXPECT_EQ(muting->mPlayCount, 1);
    // A muting group with nothing playing goes idle, and comes back when it plays again.
    ASSERT_EQ(channel->stop(), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(update());
    EXPECT_TRUE(inList(&mSystem->mSoundGroupHead, muting));
    ASSERT_EQ(mEngine->system->playSound(b, nullptr, false, &channel), ZEVO_OK);
    EXPECT_TRUE(inList(&mSystem->mSoundGroupUsedHead, muting));
}

TEST_F(SoundGroups, ReleasingAGroupGivesItsSoundsAndChannelsBack)
{
    SoundGroupI* group = makeGroup("gone", 1, SOUNDGROUP_BEHAVIOR_MUTE, 0.0f);
    ASSERT_NE(group, nullptr);
    Sound* sound = makeSound(0.25f, group);
    ASSERT_NE(sound, nullptr);
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    Channel* a = nullptr;
    Channel* b = nullptr;
    ASSERT_EQ(mEngine->system->playSound(sound, nullptr, false, &a), ZEVO_OK);
    ASSERT_EQ(mEngine->system->playSound(sound, nullptr, false, &b), ZEVO_OK);
    ChannelI* bi = channelOf(b);
    ASSERT_NE(bi, nullptr);
    ASSERT_EQ(bi->mSoundGroupFade, 0.0f);

    ASSERT_EQ(group->release(), ZEVO_OK);
    EXPECT_EQ(SoundGroupI::groupOf(mSystem, soundi), mSystem->mMasterSoundGroup);
    EXPECT_FALSE(bi->mSoundGroupNode.mNode.isLinked());
    EXPECT_EQ(bi->mSoundGroupFade, 1.0f) << "no longer muted by a group that is gone";
    EXPECT_TRUE(isPlaying(a));
    EXPECT_TRUE(isPlaying(b));
    // The channels now count in the master group's limit-free list after their next play only; the update
    // runs without the freed group.
    ASSERT_NO_FATAL_FAILURE(update());
    EXPECT_EQ(mEngine->system->playSound(sound, nullptr, false, nullptr), ZEVO_OK);
}

TEST_F(SoundGroups, AReleasedSoundLeavesItsGroupAndTheEngineClosesWithGroupsInUse)
{
    SoundGroupI* group = makeGroup("kept", 2, SOUNDGROUP_BEHAVIOR_MUTE);
    ASSERT_NE(group, nullptr);
    Sound* sound = makeSound(0.25f, group);
    Sound* other = makeSound(0.25f, group);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(group->mSoundHead.count(), 2);
    Channel* channel = nullptr;
    ASSERT_EQ(mEngine->system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    ASSERT_EQ(sound->release(), ZEVO_OK);
    mSounds.erase(mSounds.begin());
    EXPECT_EQ(group->mSoundHead.count(), 1) << "the released sound left its group";
    EXPECT_FALSE(isPlaying(channel));
    int playing = -1;
    ASSERT_EQ(group->getNumPlaying(&playing), ZEVO_OK);
    EXPECT_EQ(playing, 0);

    // The engine goes while a group still has a member and a counted channel (the memory checks of the test
    // build see anything left behind).
    ASSERT_EQ(mEngine->system->playSound(other, nullptr, false, nullptr), ZEVO_OK);
    ASSERT_EQ(mSystem->close(false), ZEVO_OK);
    EXPECT_EQ(mSystem->mMasterSoundGroup, nullptr);
    EXPECT_TRUE(mSystem->mSoundGroupHead.isEmpty());
    EXPECT_TRUE(mSystem->mSoundGroupUsedHead.isEmpty());
}

/// When a sound of a group goes, relative to its group.
enum class Leaving
{
    /// Released while its group lives on, until the engine closes.
    FromItsGroup,
    /// Moved into a second group, then released.
    AfterAMove,
    /// Released after its group was (its sounds are back in the master group).
    AfterItsGroup,
};

struct ReleaseCase
{
    const char* name;
    Leaving when;
    /// Through the public handle, or as the engine frees its own sounds (no public release around it).
    bool publicHandle;
};

void PrintTo(const ReleaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundGroupRelease : public SoundGroups, public ::testing::WithParamInterface<ReleaseCase>
{
};

TEST_P(SoundGroupRelease, AReleasedSoundLeavesItsGroupAndTheCloseTouchesNothingFreed)
{
    const ReleaseCase& c = GetParam();
    SoundGroupI* first = makeGroup("first", 4, SOUNDGROUP_BEHAVIOR_MUTE);
    SoundGroupI* second = makeGroup("second", 4, SOUNDGROUP_BEHAVIOR_MUTE);
    ASSERT_NE(second, nullptr);
    Sound* leaving = makeSound(0.25f, first);
    Sound* staying = makeSound(0.25f, first);
    ASSERT_NE(staying, nullptr);
    SoundI* leavingi = nullptr;
    SoundI* stayingi = nullptr;
    ASSERT_EQ(SoundI::validate(leaving, &leavingi), ZEVO_OK);
    ASSERT_EQ(SoundI::validate(staying, &stayingi), ZEVO_OK);
    // Both play, so that the groups are ones the update walks and the close finds in use.
    Channel* channel = nullptr;
    ASSERT_EQ(mEngine->system->playSound(leaving, nullptr, false, &channel), ZEVO_OK);
    ASSERT_EQ(mEngine->system->playSound(staying, nullptr, false, nullptr), ZEVO_OK);
    ASSERT_EQ(first->mSoundHead.count(), 2);

    if (c.when == Leaving::AfterAMove) {
        ASSERT_EQ(SoundGroupI::assignGroup(mSystem, leavingi, second), ZEVO_OK);
        EXPECT_EQ(SoundGroupI::groupOf(mSystem, leavingi), second);
        EXPECT_EQ(first->mSoundHead.count(), 1) << "the moved sound left its first group";
        EXPECT_EQ(second->mSoundHead.count(), 1);
    } else if (c.when == Leaving::AfterItsGroup) {
        ASSERT_EQ(first->release(), ZEVO_OK);
        first = nullptr;
        EXPECT_EQ(SoundGroupI::groupOf(mSystem, leavingi), mSystem->mMasterSoundGroup);
        EXPECT_EQ(SoundGroupI::groupOf(mSystem, stayingi), mSystem->mMasterSoundGroup);
    }

    if (c.publicHandle) {
        ASSERT_EQ(leaving->release(), ZEVO_OK);
    } else {
        ASSERT_EQ(leavingi->release(), ZEVO_OK);
    }
    mSounds.erase(mSounds.begin());
    EXPECT_FALSE(isPlaying(channel));
    int playing = -1;
    if (first) {
        EXPECT_EQ(first->mSoundHead.count(), 1) << "only the sound that stays is a member";
        ASSERT_EQ(first->getNumPlaying(&playing), ZEVO_OK);
        EXPECT_EQ(playing, 1) << "only the channel of the sound that stays counts";
    }
    EXPECT_EQ(second->mSoundHead.count(), 0);
    ASSERT_EQ(second->getNumPlaying(&playing), ZEVO_OK);
    EXPECT_EQ(playing, 0);

    // The update and the close walk the groups and their members (the memory checks of the test build see a
    // write into the released sound).
    ASSERT_NO_FATAL_FAILURE(update());
    ASSERT_EQ(mSystem->close(false), ZEVO_OK);
    EXPECT_TRUE(mSystem->mSoundGroupHead.isEmpty());
    EXPECT_TRUE(mSystem->mSoundGroupUsedHead.isEmpty());
    EXPECT_EQ(SoundGroupI::groupOf(mSystem, stayingi), nullptr) << "the sound that stays is in no group";
}

const ReleaseCase kReleaseCases[] = {
    { "released_before_the_close", Leaving::FromItsGroup, true },
    { "released_by_the_engine_before_the_close", Leaving::FromItsGroup, false },
    { "moved_then_released", Leaving::AfterAMove, true },
    { "moved_then_released_by_the_engine", Leaving::AfterAMove, false },
    { "released_after_its_group", Leaving::AfterItsGroup, true },
    { "released_by_the_engine_after_its_group", Leaving::AfterItsGroup, false },
};

INSTANTIATE_TEST_SUITE_P(Order, SoundGroupRelease, ::testing::ValuesIn(kReleaseCases),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

} // namespace
