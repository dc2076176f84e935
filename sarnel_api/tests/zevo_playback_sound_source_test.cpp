// Instruments that play a sound source: a programmer instrument plays the sound the game hands over like the
// engine plays it, once, and gives it back to the game when it ends (a game that gives no sound gets a silent
// instrument); an effect instrument plays its effect as a generator for its placement and then destroys it.
#include "playback_test_support.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_monitoring_builder.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_instrument.h"
#include "zevo_playbacksystem.h"
#include "zevo_bankmodel.h"
#include "zevo_dsp.h"
#include "zevo_effect.h"
#include "zevo_factories.h"
#include "zevo_playback_effect.h"
#include "zevo_playback_effect_factory.h"
#include "zevo_serialization.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

/// Frames of the game's sound.
const unsigned int kSoundFrames = 2400;
/// Frames of the bank's waveforms.
const unsigned int kWaveformFrames = 4800;
/// Silence between the event's own waveform and the programmer sound, and after it.
const unsigned long long kGapTicks = 24000;

int gNextFrame = 0;

/// A saw that never reaches 0, so that its stretch is found whole.
ZEVO_RESULT fillSaw(ZEVO_SOUND*, void* data, unsigned int bytes)
{
    float* samples = (float*)data;
    for (unsigned int i = 0; i < bytes / sizeof(float); i++, gNextFrame++)
        samples[i] = 0.25f + 0.5f * (float)(gNextFrame % 60) / 60.0f;
    return ZEVO_OK;
}

/// Answers programmer-sound requests with `sound` (may be null) and records the hand-backs.
struct Game : CallbackRecorder
{
    ZEVO_RESULT eventCallback(EventInstance* instance, uint32_t type, void* parameter) override
    {
        if (type == EventCallback_SoundPlayed || type == EventCallback_SoundStopped)
            reported.push_back({ type, (Sound*)parameter });
        return CallbackRecorder::eventCallback(instance, type, parameter);
    }
    /// Sound-played and sound-stopped reports with their sounds.
    int reports(uint32_t type, Sound* sound) const
    {
        int n = 0;
        for (const auto& r : reported)
            n += r.first == type && r.second == sound ? 1 : 0;
        return n;
    }
    ZEVO_RESULT createProgrammerSound(EventInstance*, const ZEVO_GUID& instrument, const char* name, Sound** out,
                                      int* subsoundIndex) override
    {
        requests++;
        requested = instrument;
        requestedName = name;
        EXPECT_EQ(*subsoundIndex, -1) << "the whole sound unless the game says otherwise";
        *out = sound;
        *subsoundIndex = index;
        return ZEVO_OK;
    }
    ZEVO_RESULT destroyProgrammerSound(EventInstance*, const ZEVO_GUID&, const char* name, Sound* back,
                                       int subsoundIndex) override
    {
        returned.push_back(back);
        returnedName = name;
        returnedIndex = subsoundIndex;
        return ZEVO_OK;
    }
    Sound* sound = nullptr;
    /// The subsound the game names (-1: the sound itself).
    int index = -1;
    int requests = 0;
    ZEVO_GUID requested = NULL_GUID;
    std::string requestedName, returnedName;
    std::vector<Sound*> returned;
    int returnedIndex = 0;
    std::vector<std::pair<uint32_t, Sound*>> reported;
};

/// A playing event (its waveform first) and a programmer instrument its own manager schedules into the
/// event's master track.
struct SourcePlayback
{
    SourcePlayback()
    {
        ok = runtime.loadEventBank(2, kWaveformFrames) && runtime.holdWaveform(0);
        ObjectLookup* lookup = ok ? runtime.manager()->models().lookup() : nullptr;
        EventModel* event = lookup ? lookup->get<EventModel>(eventId(0)) : nullptr;
        TimelineModel* timeline = event ? lookup->get<TimelineModel>(event->timeline()) : nullptr;
        ok = timeline && timeline->mTimeLockedInstruments.count() == 1;
        if (!ok)
            return;
        // The event keeps playing for longer than the test renders.
        timeline->mTimeLockedInstruments[0].length = 48000 * 4;
        programmer.mInstrumentName.assign("line");
        ok = runtime.playback()->createEventInstance(eventId(0), &instance) == ZEVO_OK
             && instance->setCallbackInterface(&game) == ZEVO_OK && instance->start() == ZEVO_OK;
        manager.mOwner = instance;
        manager.mCountsInstances = false;
    }
    ~SourcePlayback() { release(); }
    void release()
    {
        manager.close();
        if (instance)
            instance->destroy();
        instance = nullptr;
        if (game.sound)
            game.sound->release();
        game.sound = nullptr;
    }
    /// Ends the event and the game's sound, then returns the first channel of the render.
    std::vector<float> finish()
    {
        release();
        return runtime.finish();
    }
    /// A float sound of the saw, opened as a game would, without a loop mode.
    void makeSound()
    {
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.format = ZEVO_SOUND_FORMAT_PCMFLOAT;
        exinfo.numchannels = 1;
        exinfo.defaultfrequency = 48000;
        exinfo.length = kSoundFrames * sizeof(float);
        exinfo.pcmreadcallback = fillSaw;
        gNextFrame = 0;
        ASSERT_EQ(runtime.playback()->mSystem->createSound(nullptr, ZEVO_OPENUSER | ZEVO_CREATESAMPLE | ZEVO_LOOP_DISABLED,
                                                          &exinfo, &game.sound),
                  ZEVO_OK);
    }
    /// The bank's sample container, opened from the loaded bank's bytes as a game would open a sound bank:
    /// its subsounds are the bank's waveforms.
    void openContainer()
    {
        const SampleDataLocation& location = runtime.mBank->mSoundBankOffsets[0];
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.fileoffset = location.offset;
        exinfo.length = location.size;
        exinfo.suggestedsoundtype = ZEVO_SOUND_TYPE_VQZ;
        ASSERT_EQ(runtime.playback()->mSystem->createSound((const char*)runtime.mBlocks[0],
                                                          ZEVO_OPENMEMORY | ZEVO_CREATESAMPLE, &exinfo, &game.sound),
                  ZEVO_OK);
    }
    ChannelGroup* group() const { return instance->masterTrack()->channelGroup(); }
    unsigned long long clock() const
    {
        unsigned long long now = 0;
        EXPECT_EQ(group()->getDSPClock(&now, nullptr), ZEVO_OK);
        return now;
    }
    /// Renders until the group's clock has passed `until`, updating the instrument manager as the event does.
    void renderTo(unsigned long long until)
    {
        for (int i = 0; i < 1000 && clock() < until; i++) {
            runtime.update();
            ASSERT_EQ(manager.update(clock()), ZEVO_OK);
        }
    }
    /// Schedules `instrument` a gap after the event's waveform (until `length` ticks later; 0: its own end).
    InstrumentInstance* schedule(InstrumentModel* instrument = nullptr, unsigned long long length = 0)
    {
        InstrumentInstance* played = nullptr;
        start = clock() + kGapTicks;
        EXPECT_EQ(manager.scheduleInstrument(instrument ? instrument : &programmer, -1, start, length ? start + length : 0,
                                             0, 0.0f, &played),
                  ZEVO_OK);
        return played;
    }
    /// Frames of the render from the second stretch that differ from the third (over the second's length),
    /// after checking that there are three stretches, of which the second is `frames` long.
    int secondDiffersFromThird(const std::vector<float>& left, long frames)
    {
        const std::vector<long> found = onsets(left, 4800);
        EXPECT_EQ(found.size(), 3u) << "the event's waveform, the instrument, the engine's reference";
        if (found.size() != 3u)
            return -1;
        const long secondEnd = stretchEnd(left, found[1], 4800);
        const long thirdEnd = stretchEnd(left, found[2], 4800);
        EXPECT_NEAR(secondEnd - found[1] + 1, frames, 1) << "played once";
        EXPECT_EQ(secondEnd - found[1], thirdEnd - found[2]);
        int mismatched = 0;
        for (long i = 0; i <= secondEnd - found[1]; i++)
            mismatched += std::fabs(left[(size_t)(found[1] + i)] - left[(size_t)(found[2] + i)]) > 1e-6f ? 1 : 0;
        int differsFromEvent = 0;
        for (long i = 0; i < frames; i++)
            differsFromEvent += std::fabs(left[(size_t)(found[1] + i)] - left[(size_t)(found[0] + i)]) > 1e-4f ? 1 : 0;
        EXPECT_GT(differsFromEvent, frames / 2) << "not the event's own waveform";
        return mismatched;
    }

    PlaybackRuntime runtime { 48000 };
    Game game;
    ProgrammerInstrumentModel programmer { RuntimeTest::guid(7100) };
    EventInstance* instance = nullptr;
    InstrumentInstanceManager manager;
    unsigned long long start = 0;
    bool ok = false;
};

// The game's sound (or the subsound it names) plays once from its scheduled clock exactly as the engine plays it
// into the same track, whatever loop mode the game opened it with, and comes back to the game once, after it has
// ended.
TEST(ProgrammerInstruments, TheGamesSoundPlaysAsTheEnginePlaysItAndIsHandedBackOnce)
{
    struct Case
    {
        const char* name;
        int index;
        long frames;
    } cases[] = { { "the sound itself", -1, (long)kSoundFrames }, { "subsound 1 of a sound bank", 1, (long)kWaveformFrames } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourcePlayback p;
        ASSERT_TRUE(p.ok);
        if (c.index < 0)
            p.makeSound();
        else
            p.openContainer();
        ASSERT_NE(p.game.sound, nullptr);
        p.game.index = c.index;
        Sound* heard = p.game.sound;
        if (c.index >= 0) {
            ASSERT_EQ(p.game.sound->getSubSound(c.index, &heard), ZEVO_OK);
        }
        p.runtime.update();
        InstrumentInstance* played = p.schedule();
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(p.game.requests, 1);
        EXPECT_TRUE(p.game.requested == p.programmer.id());
        EXPECT_EQ(p.game.requestedName, "line");
        p.renderTo(p.start + (unsigned long long)c.frames + kGapTicks);
        EXPECT_EQ(p.manager.count(), 0) << "the instrument ended with its sound";
        ASSERT_EQ(p.game.returned.size(), 1u);
        EXPECT_EQ(p.game.returned[0], p.game.sound) << "the same sound";
        EXPECT_EQ(p.game.returnedName, "line");
        EXPECT_EQ(p.game.returnedIndex, c.index);
        EXPECT_EQ(p.game.reports(EventCallback_SoundPlayed, heard), 1);
        EXPECT_EQ(p.game.reports(EventCallback_SoundStopped, heard), 1);
        unsigned int mode = 0;
        ASSERT_EQ(heard->getMode(&mode), ZEVO_OK);
        EXPECT_EQ(mode & (ZEVO_LOOP_DISABLED | ZEVO_LOOP_FORWARD | ZEVO_LOOP_PINGPONG), ZEVO_LOOP_FORWARD);
        // The reference: the engine plays the same sound itself into the event's track.
        Channel* direct = nullptr;
        ASSERT_EQ(p.runtime.playback()->mSystem->playSound(heard, p.group(), false, &direct), ZEVO_OK);
        ASSERT_EQ(direct->setLoopCount(0), ZEVO_OK);
        p.renderTo(p.clock() + (unsigned long long)c.frames + kGapTicks);
        EXPECT_EQ(p.secondDiffersFromThird(p.finish(), c.frames), 0);
    }
}

// The tool's instrument progress: a programmer instrument reports where the game's sound plays and how long it
// is, as a waveform instrument does.
TEST(ProgrammerInstruments, TheEventRecordCarriesThePositionAndLengthOfTheGamesSound)
{
    SourcePlayback p;
    ASSERT_TRUE(p.ok);
    p.makeSound();
    ASSERT_NE(p.game.sound, nullptr);
    p.runtime.update();
    InstrumentInstance* played = nullptr;
    p.start = p.clock() + kGapTicks;
    ASSERT_EQ(p.instance->timelocked().scheduleInstrument(&p.programmer, -1, p.start, 0, 0, 0.0f, &played), ZEVO_OK);
    ASSERT_NE(played, nullptr);
    // Just after its start: the sound has begun and not yet ended.
    for (int i = 0; i < 1000 && p.clock() <= p.start; i++)
        p.runtime.update();

    Monitoring::EventDataBuilder builder;
    builder.init(0, true, 0);
    ASSERT_EQ(Monitoring::visitEventInstances(p.runtime.playback(), p.runtime.manager()->models().lookup(), &builder),
              ZEVO_OK);
    const InstrumentData* record = nullptr;
    for (int i = 0; i < builder.mData.instruments.count(); i++)
        if (builder.mData.instruments[i].instrumentId == p.programmer.id())
            record = &builder.mData.instruments[i];
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->secondValue, kSoundFrames) << "the game's sound's length in samples";
    EXPECT_GT(record->firstValue, 0u);
    EXPECT_LT(record->firstValue, kSoundFrames);
    builder.release();
}

// A game that gives no sound gets an instrument that plays nothing and ends without failing the event; nothing
// is handed back.
TEST(ProgrammerInstruments, NoSoundFromTheGameIsASilentInstrument)
{
    SourcePlayback p;
    ASSERT_TRUE(p.ok);
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING | ZEVO_DEBUG_ERROR);
    p.runtime.update();
    InstrumentInstance* played = p.schedule();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(p.game.requests, 1);
    EXPECT_EQ(log.count("returned no sound"), 1);
    p.renderTo(p.start + kSoundFrames + kGapTicks);
    EXPECT_EQ(p.manager.count(), 0);
    EXPECT_TRUE(p.game.returned.empty());
    const std::vector<float> left = p.finish();
    EXPECT_EQ(onsets(left, 4800).size(), 1u) << "only the event's own waveform";
}

// An effect instrument plays a new instance of its effect as the channel's source from its scheduled clock to
// its end, sample for sample as the engine plays the same kind of unit, and destroys that instance when it ends.
TEST(EffectInstruments, TheEffectPlaysAsAGeneratorForItsPlacementAndIsDestroyedAfter)
{
    SourcePlayback p;
    ASSERT_TRUE(p.ok);
    const ZEVO_GUID effectId = RuntimeTest::guid(7200);
    BuiltInEffectModel* tone = nullptr;
    ASSERT_EQ(p.runtime.manager()->models().mBuiltInEffectFactory->create(effectId, ZEVO_DSP_TYPE_OSCILLATOR, &tone),
              ZEVO_OK);
    EffectInstrumentModel instrument(RuntimeTest::guid(7201), effectId);
    EffectInstanceFactory* effects = p.runtime.playback()->effectFactory();
    p.runtime.update();
    const unsigned long long length = 4800;
    InstrumentInstance* played = p.schedule(&instrument, length);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->startClock(), p.start);
    int live = 0;
    for (int index = 1; index <= 4; index++)
        live += effects->find(effectId, index) ? 1 : 0;
    EXPECT_EQ(live, 1) << "one instance of the effect while it plays";
    p.renderTo(p.start + length + kGapTicks);
    EXPECT_EQ(p.manager.count(), 0) << "the instrument ended with its placement";
    live = 0;
    for (int index = 1; index <= 4; index++)
        live += effects->find(effectId, index) ? 1 : 0;
    EXPECT_EQ(live, 0) << "its effect instance went with it";
    EXPECT_EQ(p.game.reports(EventCallback_SoundPlayed, nullptr), 0) << "an effect plays no sound to report";
    EXPECT_EQ(p.game.reported.size(), 2u) << "only the event's own waveform, played and stopped";
    // The reference: the engine plays a unit of the same kind into the event's track for as long.
    DSP* reference = nullptr;
    ASSERT_EQ(p.runtime.playback()->mSystem->createDSPByType(ZEVO_DSP_TYPE_OSCILLATOR, &reference), ZEVO_OK);
    Channel* direct = nullptr;
    ASSERT_EQ(p.runtime.playback()->mSystem->playDSP(reference, p.group(), true, &direct), ZEVO_OK);
    const unsigned long long from = p.clock() + 2048;
    ASSERT_EQ(direct->setDelay(from, from + length, true), ZEVO_OK);
    ASSERT_EQ(direct->setPaused(false), ZEVO_OK);
    p.renderTo(from + length + kGapTicks);
    EXPECT_EQ(reference->release(), ZEVO_OK);
    EXPECT_EQ(p.secondDiffersFromThird(p.finish(), (long)length), 0);
}

} // namespace
