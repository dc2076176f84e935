// A tree of channel groups as an event runtime builds it (one group per voice below a bus, more voices than
// real channels, groups left empty) rendered through the WAV writer: the mix must not depend on how the
// mixer gets through the groups it has nothing to mix for, with every group feature in use, and groups at
// unit volume must mix exactly what the same voices mix without them.
#include "zevo.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

using namespace Zevo;

namespace {

// The engine's connection behind a public connection handle.
DSPConnectionI* internalConnection(DSPConnection* handle)
{
    DSPConnectionI* connection = nullptr;
    EXPECT_EQ(DSPConnectionI::validate(handle, &connection, nullptr), ZEVO_OK);
    return connection;
}


const int kRealChannels = 6;

struct Render
{
    std::vector<float> samples;
    int channels = 0;
    /// Audibility of chosen groups after each update (what picks the virtual voices).
    std::vector<float> audibility;
};

class GroupTreeRender
{
public:
    GroupTreeRender(bool emptyFadersSkipRun)
    {
        output = folder.file("mix.wav");
        EXPECT_EQ(createSystem(&system), ZEVO_OK);
        if (!system)
            return;
        ((SystemI*)system)->mEmptyFadersSkipRun = emptyFadersSkipRun;
        EXPECT_EQ(system->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ((SystemI*)system)->mNumSoftwareChannels = kRealChannels;
        EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        EXPECT_EQ(system->init(64, ZEVO_INIT_STREAM_FROM_UPDATE, (void*)output.c_str()), ZEVO_OK);
        std::vector<float> tone(48000);
        for (size_t i = 0; i < tone.size(); i++)
            tone[i] = 0.2f * (float)sin(2.0 * M_PI * 440.0 * (double)i / 48000.0);
        const std::string source = folder.file("tone.wav");
        EXPECT_TRUE(ZevoTest::writeMonoFloatWav(source, 48000, tone));
        EXPECT_EQ(system->createSound(source.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD, nullptr, &sound),
                  ZEVO_OK);
    }
    ~GroupTreeRender()
    {
        if (sound)
            sound->release();
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }

    ChannelGroup* group(const char* name, ChannelGroup* parent, DSPConnection** connection = nullptr)
    {
        ChannelGroup* made = nullptr;
        EXPECT_EQ(system->createChannelGroup(name, &made), ZEVO_OK);
        if (made && parent) {
            EXPECT_EQ(parent->addGroup(made, true, connection), ZEVO_OK);
        }
        return made;
    }
    Channel* play(ChannelGroup* into, float pitch)
    {
        Channel* channel = nullptr;
        EXPECT_EQ(system->playSound(sound, into, true, &channel), ZEVO_OK);
        if (channel) {
            EXPECT_EQ(channel->setPitch(pitch), ZEVO_OK);
            EXPECT_EQ(channel->setPaused(false), ZEVO_OK);
        }
        return channel;
    }
    unsigned long long clockOf(ChannelGroup* group)
    {
        unsigned long long clock = 0;
        EXPECT_EQ(group->getDSPClock(&clock, nullptr), ZEVO_OK);
        return clock;
    }
    void update(int times = 1)
    {
        for (int i = 0; i < times; i++)
            ASSERT_EQ(system->update(), ZEVO_OK);
    }
    /// Closes the instance (which ends the file) and reads what it wrote.
    Render finish()
    {
        if (sound)
            sound->release();
        sound = nullptr;
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
        system = nullptr;
        Render render;
        render.samples = ZevoTest::readWavSamples(output, &render.channels);
        return render;
    }

    ZevoTest::TempFolder folder;
    std::string output;
    System* system = nullptr;
    Sound* sound = nullptr;
};

// 18 voices in groups of their own below a bus (only some of them real at a time), 8 groups that start empty,
// and every group feature changed while the mix runs, on groups with voices and on empty ones.
Render renderTree(bool emptyFadersSkipRun)
{
    GroupTreeRender r(emptyFadersSkipRun);
    if (!r.system)
        return Render();
    ChannelGroup* bus = r.group("bus", nullptr);
    std::vector<ChannelGroup*> groups;
    std::vector<DSPConnection*> connections;
    std::vector<Channel*> voices;
    for (int i = 0; i < 26; i++) {
        DSPConnection* connection = nullptr;
        groups.push_back(r.group("instance", bus, &connection));
        connections.push_back(connection);
    }
    for (int i = 0; i < 18; i++)
        voices.push_back(r.play(groups[i], 0.5f + 0.05f * (float)i));
    std::vector<float> audibilities;
    DSP* lowPass = nullptr;
    DSP* echo = nullptr;
    EXPECT_EQ(r.system->createDSPByType(ZEVO_DSP_TYPE_LOWPASS, &lowPass), ZEVO_OK);
    EXPECT_EQ(r.system->createDSPByType(ZEVO_DSP_TYPE_ECHO, &echo), ZEVO_OK);

    for (int step = 0; step < 80; step++) {
        switch (step) {
        case 2:
            // Quieter groups lose their real channels to louder ones, and get them back below.
            EXPECT_EQ(groups[1]->setVolume(0.5f), ZEVO_OK);
            EXPECT_EQ(groups[10]->setVolume(0.05f), ZEVO_OK);
            EXPECT_EQ(groups[19]->setVolume(0.5f), ZEVO_OK);
            break;
        case 4: {
            const unsigned long long now = r.clockOf(groups[4]);
            EXPECT_EQ(groups[4]->addFadePoint(now, 1.0f), ZEVO_OK);
            EXPECT_EQ(groups[4]->addFadePoint(now + 6000, 0.1f), ZEVO_OK);
            // A fade on an empty group ends while it is empty: a voice started later plays at its end.
            EXPECT_EQ(groups[20]->addFadePoint(r.clockOf(groups[20]), 1.0f), ZEVO_OK);
            EXPECT_EQ(groups[20]->addFadePoint(r.clockOf(groups[20]) + 3000, 0.3f), ZEVO_OK);
            const unsigned long long delayed = r.clockOf(groups[6]);
            EXPECT_EQ(groups[6]->setDelay(delayed + 5000, delayed + 40000, false), ZEVO_OK);
            break;
        }
        case 6:
            EXPECT_EQ(groups[7]->addDSP(0, lowPass), ZEVO_OK);
            EXPECT_EQ(groups[22]->addDSP(0, echo), ZEVO_OK);
            // Bus connections of empty groups change: a ramped matrix and a queued volume.
            {
                float half[4] = { 0.5f, 0.0f, 0.0f, 0.5f };
                EXPECT_EQ(connections[23]->setMixMatrix(half, 2, 2, 2), ZEVO_OK);
                EXPECT_EQ(internalConnection(connections[21])->setMix(0.6f, 64, true, false), ZEVO_OK);
            }
            break;
        case 8:
            EXPECT_EQ(groups[2]->setPaused(true), ZEVO_OK);
            EXPECT_EQ(groups[3]->setMute(true), ZEVO_OK);
            EXPECT_EQ(groups[5]->setPitch(1.5f), ZEVO_OK);
            EXPECT_EQ(groups[9]->set3DOcclusion(0.5f, 0.5f), ZEVO_OK);
            break;
        case 10:
            // A delay on a unit makes the mixer walk the graph anew each block; once it is gone, the mixer
            // re-clocks the jobs it has, which is where the empty groups' blocks are done.
            EXPECT_EQ(groups[6]->setDelay(0, 0, false), ZEVO_OK);
            break;
        case 12:
            EXPECT_EQ(voices[8]->setChannelGroup(groups[18]), ZEVO_OK);
            EXPECT_EQ(groups[10]->setVolume(1.0f), ZEVO_OK);
            break;
        case 16:
            EXPECT_EQ(groups[2]->setPaused(false), ZEVO_OK);
            EXPECT_EQ(groups[3]->setMute(false), ZEVO_OK);
            EXPECT_EQ(groups[21]->setVolume(0.0f), ZEVO_OK);
            break;
        case 20:
            // Seven voices are left for six real channels: the quietest, by the level its group's fade
            // ended at while it was empty, is the virtual one.
            for (int i = 0; i < 16; i++)
                EXPECT_EQ(voices[(size_t)i]->stop(), ZEVO_OK);
            break;
        case 24:
            // The groups that were empty get voices: their volume, fade end, effect and bus connection hold.
            for (int i = 19; i < 24; i++)
                voices.push_back(r.play(groups[i], 1.1f + 0.05f * (float)i));
            break;
        case 26:
            // A long ramp on a bus connection, cut short while its group gets nothing (its voice paused).
            EXPECT_EQ(internalConnection(connections[19])->setMix(0.3f, 20000, true, false), ZEVO_OK);
            break;
        case 28:
            EXPECT_EQ(voices[18]->setPaused(true), ZEVO_OK);
            break;
        case 30:
            EXPECT_EQ(groups[21]->setVolume(0.8f), ZEVO_OK);
            break;
        case 32:
            EXPECT_EQ(voices[18]->setPaused(false), ZEVO_OK);
            break;
        case 40: {
            // The same on groups still empty while the graph stays as it is, so that the mixer re-clocks it
            // block after block; playing groups move below them at step 50.
            EXPECT_EQ(groups[24]->setVolume(0.4f), ZEVO_OK);
            const unsigned long long now = r.clockOf(groups[25]);
            EXPECT_EQ(groups[25]->addFadePoint(now, 1.0f), ZEVO_OK);
            EXPECT_EQ(groups[25]->addFadePoint(now + 2000, 0.3f), ZEVO_OK);
            break;
        }
        case 50:
            // Playing groups move below them: their output reaches the two faders in the very next block.
            EXPECT_EQ(groups[24]->addGroup(groups[16], false, nullptr), ZEVO_OK);
            EXPECT_EQ(groups[25]->addGroup(groups[17], false, nullptr), ZEVO_OK);
            break;
        default:
            break;
        }
        r.update();
        for (int i : { 19, 20, 24, 25 }) {
            float audibility = -1.0f;
            EXPECT_EQ(groups[(size_t)i]->getAudibility(&audibility), ZEVO_OK);
            audibilities.push_back(audibility);
        }
    }
    // The fade that ended while the group was empty left it at its last level.
    EXPECT_FLOAT_EQ(audibilities[49 * 4 + 3], 0.3f);
    EXPECT_FLOAT_EQ(audibilities[49 * 4 + 2], 0.4f);
    EXPECT_EQ(groups[7]->removeDSP(lowPass), ZEVO_OK);
    EXPECT_EQ(groups[22]->removeDSP(echo), ZEVO_OK);
    EXPECT_EQ(lowPass->release(), ZEVO_OK);
    EXPECT_EQ(echo->release(), ZEVO_OK);
    Render render = r.finish();
    render.audibility = audibilities;
    return render;
}

// The same voices with the same pitches, each under the master or each in a unit-volume group of its own.
Render renderVoices(bool inGroups)
{
    GroupTreeRender r(true);
    if (!r.system)
        return Render();
    ChannelGroup* bus = inGroups ? r.group("bus", nullptr) : nullptr;
    for (int i = 0; i < 12; i++)
        r.play(inGroups ? r.group("instance", bus) : nullptr, 0.5f + 0.1f * (float)i);
    if (inGroups)
        for (int i = 0; i < 12; i++)
            r.group("empty", bus);
    r.update(40);
    return r.finish();
}

// Voices in groups with start and end delays that all pass within the first blocks, and a volume change
// after them. With `keepWalking` an empty group's delay ends far ahead, so the mixer walks the graph anew
// every block. `rebuilt` gets, for each update, whether the mixer walked the graph in it.
Render renderDelays(bool keepWalking, std::vector<int>* rebuilt)
{
    GroupTreeRender r(true);
    if (!r.system)
        return Render();
    ChannelGroup* bus = r.group("bus", nullptr);
    std::vector<ChannelGroup*> groups;
    for (int i = 0; i < 4; i++) {
        groups.push_back(r.group("instance", bus));
        r.play(groups.back(), 0.6f + 0.2f * (float)i);
    }
    ChannelGroup* keeper = r.group("keeper", bus);
    r.update(2);
    const unsigned long long now = r.clockOf(bus);
    // A start within a block after every other edge, an end within a block, both, and an end on a
    // block's edge.
    EXPECT_EQ(groups[0]->setDelay(now + 16000, 0, false), ZEVO_OK);
    EXPECT_EQ(groups[1]->setDelay(0, now + 5500, false), ZEVO_OK);
    EXPECT_EQ(groups[2]->setDelay(now + 1500, now + 7000, true), ZEVO_OK);
    EXPECT_EQ(groups[3]->setDelay(0, now + 4 * 1024, false), ZEVO_OK);
    if (keepWalking) {
        EXPECT_EQ(keeper->setDelay(0, now + 48000 * 60, false), ZEVO_OK);
    }
    for (int step = 0; step < 40; step++) {
        if (step == 20) {
            EXPECT_EQ(groups[0]->setVolume(0.5f), ZEVO_OK);
        }
        r.update();
        rebuilt->push_back(((SystemI*)r.system)->mDSPJobList.mRebuilt);
    }
    return r.finish();
}

double energyOf(const std::vector<float>& samples)
{
    double energy = 0.0;
    for (float v : samples)
        energy += (double)v * v;
    return energy;
}

void expectIdentical(const Render& a, const Render& b)
{
    ASSERT_EQ(a.channels, 2);
    ASSERT_EQ(b.channels, 2);
    ASSERT_EQ(a.samples.size(), b.samples.size());
    // 40 blocks of 1,024 frames or more.
    ASSERT_GE(a.samples.size(), (size_t)2 * 40 * 1024);
    size_t differing = 0, first = 0;
    for (size_t k = 0; k < a.samples.size(); k++) {
        if (memcmp(&a.samples[k], &b.samples[k], sizeof(float)) != 0 && differing++ == 0)
            first = k;
    }
    EXPECT_EQ(differing, 0u) << "first at frame " << first / 2 << " channel " << first % 2 << ": "
                             << a.samples[first] << " against " << b.samples[first];
}

TEST(GroupTreeRender, GroupsWithNothingToMixLeaveTheMixAsTheFullRunMakesIt)
{
    const Render quick = renderTree(true);
    const Render full = renderTree(false);
    expectIdentical(quick, full);
    EXPECT_EQ(quick.audibility, full.audibility);
    // The scene is heard throughout: silence would hide a dropped or doubled group.
    const size_t third = full.samples.size() / 3;
    for (int part = 0; part < 3; part++) {
        const std::vector<float> slice(full.samples.begin() + (long)(third * (size_t)part),
                                       full.samples.begin() + (long)(third * (size_t)(part + 1)));
        EXPECT_GT(energyOf(slice), 10.0) << "part " << part;
    }
}

TEST(GroupTreeRender, UnitGroupsMixWhatTheVoicesMixWithoutThem)
{
    const Render flat = renderVoices(false);
    const Render grouped = renderVoices(true);
    expectIdentical(grouped, flat);
    EXPECT_GT(energyOf(flat.samples), 10.0);
}

TEST(GroupTreeRender, DelaysThatHavePassedLeaveTheJobListAsItIs)
{
    std::vector<int> walked, reclocked;
    const Render reference = renderDelays(true, &walked);
    const Render render = renderDelays(false, &reclocked);
    expectIdentical(render, reference);
    EXPECT_GT(energyOf(render.samples), 10.0);
    // The reference walks the graph every block; once the delays have passed (by the 16th update) the mixer
    // re-clocks the list it has, walking it once more at most after the volume change.
    int walks = 0, afterDelays = 0;
    for (size_t i = 0; i < walked.size(); i++) {
        walks += walked[i];
        if (i >= 16)
            afterDelays += reclocked[i];
    }
    EXPECT_EQ(walks, 40);
    EXPECT_LE(afterDelays, 1);
}

/// What keeps a group of the crowd silent: no voice, voices that are all virtual, a pause or a mute.
enum class Silence { Empty, Virtual, Paused, Muted };
const Silence kSilences[] = { Silence::Empty, Silence::Virtual, Silence::Paused, Silence::Muted };

/// Six audible voices, each in a group of its own below a bus, their groups' volumes changed as the mix runs.
/// With `crowd` the bus also holds that many silent groups (the four kinds in turn, two more of them started
/// each update); with `walkEachBlock` an empty group joins the bus before every update, so that the mixer walks
/// the graph anew in each block, otherwise only the first updates change it and the mixer re-clocks the list.
Render renderBesideCrowd(int crowd, bool walkEachBlock)
{
    GroupTreeRender r(true);
    if (!r.system)
        return Render();
    ChannelGroup* bus = r.group("bus", nullptr);
    std::vector<ChannelGroup*> audible;
    for (int i = 0; i < kRealChannels; i++) {
        audible.push_back(r.group("audible", bus));
        r.play(audible.back(), 0.7f + 0.1f * (float)i);
    }
    std::vector<ChannelGroup*> silent;
    auto addSilent = [&](Silence kind) {
        ChannelGroup* group = r.group("silent", bus);
        silent.push_back(group);
        switch (kind) {
        case Silence::Empty:
            break;
        case Silence::Virtual:
            // Below every audible voice: the voice never gets a real channel.
            EXPECT_EQ(group->setVolume(0.01f), ZEVO_OK);
            r.play(group, 1.3f);
            break;
        case Silence::Paused:
            EXPECT_EQ(group->setPaused(true), ZEVO_OK);
            break;
        case Silence::Muted:
            EXPECT_EQ(group->setMute(true), ZEVO_OK);
            break;
        }
    };
    for (int i = 0; i < crowd / 2; i++)
        addSilent(kSilences[i % 4]);
    for (int step = 0; step < 48; step++) {
        if ((int)silent.size() < crowd)
            addSilent(kSilences[silent.size() % 4]);
        if ((int)silent.size() < crowd)
            addSilent(kSilences[silent.size() % 4]);
        if (walkEachBlock)
            r.group("late", bus);
        if (step % 8 == 3) {
            EXPECT_EQ(audible[(size_t)(step / 8) % audible.size()]->setVolume(0.3f + 0.1f * (float)(step / 8)),
                      ZEVO_OK);
        }
        r.update();
    }
    return r.finish();
}

TEST(GroupTreeRender, SilentGroupsBesideAudibleOnesLeaveTheMixAsWithoutThem)
{
    for (bool walkEachBlock : { true, false }) {
        SCOPED_TRACE(walkEachBlock ? "graph walked each block" : "jobs re-clocked");
        const Render alone = renderBesideCrowd(0, walkEachBlock);
        EXPECT_GT(energyOf(alone.samples), 10.0);
        for (int crowd : { 8, 200 }) {
            SCOPED_TRACE("silent groups: " + std::to_string(crowd));
            expectIdentical(renderBesideCrowd(crowd, walkEachBlock), alone);
        }
    }
}

/// How a silent group of `kind` is made audible again: its voice made real, the group unpaused or unmuted.
/// `kind` Empty gets its first voice.
void makeAudible(GroupTreeRender& r, ChannelGroup* group, Silence kind, std::vector<ChannelGroup*>& rivals)
{
    switch (kind) {
    case Silence::Empty:
        r.play(group, 1.9f);
        break;
    case Silence::Virtual:
        // Louder than the quietest real voice, which gives up its channel.
        EXPECT_EQ(group->setVolume(1.0f), ZEVO_OK);
        EXPECT_EQ(rivals.front()->setVolume(0.001f), ZEVO_OK);
        break;
    case Silence::Paused:
        EXPECT_EQ(group->setPaused(false), ZEVO_OK);
        break;
    case Silence::Muted:
        EXPECT_EQ(group->setMute(false), ZEVO_OK);
        break;
    }
}

/// One silent group of `kind` (with a voice, but for Empty) among 100 empty ones and six audible voices; it is
/// made audible before update `wake` unless `wake` is negative. `block` gets the mixer's block length.
Render renderWaking(Silence kind, int wake, bool walkEachBlock, unsigned int* block, bool emptyFadersSkipRun = true)
{
    GroupTreeRender r(emptyFadersSkipRun);
    if (!r.system)
        return Render();
    int blocks = 0;
    EXPECT_EQ(r.system->getDSPBufferSize(block, &blocks), ZEVO_OK);
    ChannelGroup* bus = r.group("bus", nullptr);
    std::vector<ChannelGroup*> rivals;
    for (int i = 0; i < kRealChannels; i++) {
        rivals.push_back(r.group("audible", bus));
        r.play(rivals.back(), 0.7f + 0.1f * (float)i);
    }
    // The quietest rival is the one to give up its channel: its level drops to nothing either way.
    EXPECT_EQ(rivals.front()->setVolume(0.05f), ZEVO_OK);
    for (int i = 0; i < 100; i++)
        r.group("empty", bus);
    DSPConnection* toBus = nullptr;
    ChannelGroup* sleeper = r.group("sleeper", bus, &toBus);
    switch (kind) {
    case Silence::Empty:
        break;
    case Silence::Virtual:
        EXPECT_EQ(sleeper->setVolume(0.01f), ZEVO_OK);
        break;
    case Silence::Paused:
        EXPECT_EQ(sleeper->setPaused(true), ZEVO_OK);
        break;
    case Silence::Muted:
        EXPECT_EQ(sleeper->setMute(true), ZEVO_OK);
        break;
    }
    if (kind != Silence::Empty)
        r.play(sleeper, 1.9f);
    for (int step = 0; step < 40; step++) {
        if (walkEachBlock)
            r.group("late", bus);
        // A ramp on its bus connection starts while the group is silent and ends before it wakes.
        if (step == 5) {
            EXPECT_EQ(internalConnection(toBus)->setMix(0.6f, 64, true, false), ZEVO_OK);
        }
        if (step == wake)
            makeAudible(r, sleeper, kind, rivals);
        r.update();
    }
    return r.finish();
}

TEST(GroupTreeRender, ASilentGroupMadeAudibleIsMixedFromTheBlockItsUpdateMixes)
{
    const char* const names[] = { "empty", "virtual", "paused", "muted" };
    const int wake = 20;
    for (bool walkEachBlock : { true, false }) {
        for (Silence kind : kSilences) {
            SCOPED_TRACE(std::string(names[(int)kind]) + (walkEachBlock ? ", walked" : ", re-clocked"));
            unsigned int length = 0;
            const Render asleep = renderWaking(kind, -1, walkEachBlock, &length);
            const Render woken = renderWaking(kind, wake, walkEachBlock, &length);
            ASSERT_EQ(woken.channels, 2);
            ASSERT_EQ(woken.samples.size(), asleep.samples.size());
            // One block per update.
            const size_t frames = woken.samples.size() / 2, block = length;
            ASSERT_GT(block, 0u);
            ASSERT_GE(frames, block * 40);
            size_t first = frames;
            for (size_t k = 0; k < woken.samples.size(); k++) {
                if (memcmp(&woken.samples[k], &asleep.samples[k], sizeof(float)) != 0) {
                    first = k / 2;
                    break;
                }
            }
            // Alike up to the update that woke the group; its voice is heard in the block that update mixed,
            // as the full run of every empty group's block mixes it.
            EXPECT_EQ(first / block, (size_t)wake) << "first differing frame " << first;
            expectIdentical(woken, renderWaking(kind, wake, walkEachBlock, &length, false));
            // And the rest of the render holds it: the woken voice adds energy in every later block.
            for (size_t b = (size_t)wake + 1; b < 40; b++) {
                const std::vector<float> a(asleep.samples.begin() + (long)(b * block * 2),
                                           asleep.samples.begin() + (long)((b + 1) * block * 2));
                const std::vector<float> w(woken.samples.begin() + (long)(b * block * 2),
                                           woken.samples.begin() + (long)((b + 1) * block * 2));
                std::vector<float> difference(a.size());
                for (size_t k = 0; k < a.size(); k++)
                    difference[k] = w[k] - a[k];
                EXPECT_GT(energyOf(difference), 0.5) << "block " << b;
            }
        }
    }
}

} // namespace
