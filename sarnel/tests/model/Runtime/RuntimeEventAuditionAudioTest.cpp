// The audition heard: a project's sound system on the non-real-time WAV writer, chosen through
// the audio settings, writes "zevooutput.wav" into the current folder while the test steps it.
// An event with a generated file on its timeline plays as the engine alone plays that file, and
// edits made while it plays (volume, pitch, a volume automation point) are heard in the running
// sound. The runtime is left empty when the sound system goes.
#include "AuditionWavTestSupport.h"

#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/Runtime/RuntimeAutomationCurve.h"

#include "zevo.h"
#include "zevo_manager_models.h"
#include "zevo_runtime_manager.h"

#include <cmath>
#include <map>

namespace {

using audition_wav::kRate;

// A tone of 100 samples per period.
const double kFrequency = 480.0;

double tone(int frame)
{
    return 0.5 * std::sin(2.0 * M_PI * kFrequency * frame / kRate);
}

using audition_wav::firstSound;
using audition_wav::rms;

long lastSound(const std::vector<float>& samples)
{
    for (size_t i = samples.size(); i > 0; i--)
        if (std::fabs(samples[i - 1]) > 1e-4f)
            return long(i - 1);
    return -1;
}

// Rising zero crossings per second over the stretch.
double frequency(const std::vector<float>& samples, long from, long frames)
{
    int crossings = 0;
    for (long i = from + 1; i < from + frames; i++)
        if (samples[size_t(i - 1)] < 0.0f && samples[size_t(i)] >= 0.0f)
            ++crossings;
    return crossings * double(kRate) / double(frames);
}

// Start of the first tone period from `from` whose level is below `level` (-1: none).
long firstPeriodBelow(const std::vector<float>& samples, long from, double level)
{
    const long period = long(kRate / kFrequency);
    for (long at = from; at + period <= long(samples.size()); at += period / 4)
        if (rms(samples, at, period) < level)
            return at;
    return -1;
}

// The first rising zero crossing from `from` after which the next comes within three quarters of
// the tone's period: where the pitch rose (-1: never).
long firstShortPeriod(const std::vector<float>& samples, long from)
{
    const double period = kRate / kFrequency;
    long previous = -1;
    for (long i = from + 1; i < long(samples.size()); i++) {
        if (!(samples[size_t(i - 1)] < 0.0f && samples[size_t(i)] >= 0.0f))
            continue;
        if (previous >= 0 && double(i - previous) < 0.75 * period)
            return previous;
        previous = i;
    }
    return -1;
}

// The count of every model repository of the runtime.
std::map<std::string, int> repositoryCounts(Zevo::Manager* runtime)
{
    std::map<std::string, int> counts;
#define ZEVO_COUNT_REPOSITORY(T) counts[#T] = runtime->models().repository<Zevo::T>().count();
    ZEVO_REPOSITORY_ORDER(ZEVO_COUNT_REPOSITORY)
#undef ZEVO_COUNT_REPOSITORY
    return counts;
}

int engineMemory()
{
    int current = 0, most = 0;
    EXPECT_EQ(Zevo::getMemoryStats(&current, &most, true), ZEVO_OK);
    return current;
}

class RuntimeEventAuditionAudioTest : public AuditionWavTest
{
protected:
    void SetUp() override
    {
        AuditionWavTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        file = generatedAudioFile(QStringLiteral("tone.wav"), kFrames, tone);
        ASSERT_NE(file, nullptr);
        single = placeSingleSound(0.0, double(kFrames) / kRate, file);
        ASSERT_NE(single, nullptr);
        ASSERT_TRUE(single->runtimeModule()->isValid());
        ASSERT_TRUE(twin->isValid());
    }

    // Plays the audition from the start until it ends by itself after its content. With an
    // edit, the edit is made once the timeline has passed `at` seconds, while the sound plays.
    void audition(double at = -1.0, const std::function<void()>& edit = nullptr)
    {
        twin->acquireEventInstance();
        ASSERT_NE(twin->eventInstance(), nullptr);
        twin->play();
        Zevo::TimelineInstance& line = twin->eventInstance()->timeline();
        const auto past = [&](double seconds) {
            return updateUntil([&] { return line.getPosition() > quint32(seconds * kRate); }, 5000);
        };
        if (edit) {
            ASSERT_TRUE(past(at)) << line.getPosition();
            edit();
        }
        // The audition ends by itself with its content.
        ASSERT_TRUE(updateUntil([&] { return twin->eventInstance()->playbackState() == Zevo::PlaybackState_Stopped; }, 5000))
            << line.getPosition();
        twin->stopImmediate();
        twin->releaseEventInstance();
        step(8);
    }

    // The tone played through the engine alone, into the same output.
    void engineAlone() { AuditionWavTest::engineAlone(file); }

    // The recorder listens on the runtime that goes.
    void uninitialize()
    {
        recorder.reset();
        sound->uninitialize();
    }

    // Ends the output, which completes its file, and reads the left channel of what was heard.
    std::vector<float> heard() { return AuditionWavTest::heard().channel(0); }

    // Where the one pass of the audition begins and ends in what was heard.
    static void pass(const std::vector<float>& left, long* first, long* last)
    {
        *first = firstSound(left);
        ASSERT_GE(*first, 0) << "the WAV writer wrote " << left.size() << " frames";
        *last = lastSound(left);
        ASSERT_GT(*last, *first + kRate / 2);
    }

    // One and a half seconds of the tone.
    static constexpr double kSeconds = 1.5;
    static constexpr int kFrames = int(kSeconds * kRate);

    AudioFile* file = nullptr;
    SingleSound* single = nullptr;
};

} // namespace

TEST_F(RuntimeEventAuditionAudioTest, TheAuditionSoundsAsTheEngineAlonePlayingTheFile)
{
    ASSERT_NO_FATAL_FAILURE(audition());
    ASSERT_NO_FATAL_FAILURE(engineAlone());
    const std::vector<float> left = heard();
    const long event = firstSound(left);
    ASSERT_GE(event, 0) << "the WAV writer wrote " << left.size() << " frames";
    const long reference = firstSound(left, size_t(event + kFrames + 64));
    ASSERT_GE(reference, 0) << "the engine alone";
    ASSERT_LE(reference + kFrames, long(left.size()));

    // After the event's 64-frame fade-in the two agree sample for sample, bar 16-bit rounding.
    double cross = 0.0, power = 0.0, rest = 0.0;
    const long frames = kFrames - 64 - 256;
    for (long i = 64; i < 64 + frames; i++) {
        cross += double(left[size_t(event + i)]) * left[size_t(reference + i)];
        power += double(left[size_t(reference + i)]) * left[size_t(reference + i)];
    }
    const double gain = cross / power;
    for (long i = 64; i < 64 + frames; i++) {
        const double d = left[size_t(event + i)] - gain * left[size_t(reference + i)];
        rest += d * d;
    }
    EXPECT_NEAR(20.0 * std::log10(gain), 0.0, 0.01);
    EXPECT_LT(rest / power, 1e-6) << "the same samples";
    EXPECT_GT(rms(left, event + kFrames - kRate / 10, kRate / 20), 0.2) << "heard to the end of the file";
}

TEST_F(RuntimeEventAuditionAudioTest, LoweringTheVolumeBy6DecibelsWhilePlayingHalvesTheLevelOfTheRunningSound)
{
    ASSERT_NO_FATAL_FAILURE(audition(0.5, [&] { edit([&] { single->setVolume(-6.0f); }); }));
    const std::vector<float> left = heard();
    long first = 0, last = 0;
    ASSERT_NO_FATAL_FAILURE(pass(left, &first, &last));
    const double before = rms(left, first + kRate / 10, kRate / 5);
    EXPECT_GT(before, 0.2) << "the tone is heard";
    // The level drops while the sound plays, soon after the edit.
    const long drop = firstPeriodBelow(left, first, 0.75 * before);
    ASSERT_GE(drop, 0) << "the level never dropped";
    EXPECT_GT(drop - first, long(0.5 * kRate));
    EXPECT_LT(drop - first, long(0.75 * kRate));
    EXPECT_NEAR(rms(left, drop + kRate / 20, last - drop - kRate / 10) / before, 0.5012, 0.002);
    EXPECT_NEAR(double(last - first), double(kFrames), kRate / 50.0) << "one pass, not restarted";
}

TEST_F(RuntimeEventAuditionAudioTest, RaisingThePitchAnOctaveWhilePlayingDoublesTheFrequencyAndHalvesWhatIsLeft)
{
    ASSERT_NO_FATAL_FAILURE(audition(0.5, [&] { edit([&] { single->setPitch(12.0f); }); }));
    const std::vector<float> left = heard();
    long first = 0, last = 0;
    ASSERT_NO_FATAL_FAILURE(pass(left, &first, &last));
    EXPECT_NEAR(frequency(left, first + kRate / 10, kRate / 5), kFrequency, 10.0);
    const long change = firstShortPeriod(left, first);
    ASSERT_GE(change, 0) << "the pitch never rose";
    EXPECT_GT(change - first, long(0.5 * kRate));
    EXPECT_LT(change - first, long(0.75 * kRate));
    EXPECT_NEAR(frequency(left, change + kRate / 20, kRate / 5), 2.0 * kFrequency, 10.0);
    // The rest of the file plays in half its time.
    const double played = double(change - first);
    EXPECT_NEAR(double(last - first), played + (kFrames - played) / 2.0, kRate / 50.0);
}

TEST_F(RuntimeEventAuditionAudioTest, MovingAVolumeAutomationPointWhilePlayingChangesTheEnvelope)
{
    // Flat at 0 dB: points at 0, 0.75 and 1.25 s of the timeline.
    AutomationPoint* moved = nullptr;
    edit([&] {
        AutomationTrack* automation = single->createAutomationTrack(QStringLiteral("volume"));
        ASSERT_NE(automation, nullptr);
        ManagedObjectPtr made(project->create(QStringLiteral("AutomationCurve")));
        held.append(made);
        auto* curve = qobject_cast<AutomationCurve*>(made.data());
        ASSERT_NE(curve, nullptr);
        curve->setParameterAndAutomationTrack(event->timeline(), automation);
        for (double position : { 0.0, 0.75, 1.25 }) {
            ManagedObjectPtr point(project->create(QStringLiteral("AutomationPoint")));
            held.append(point);
            moved = qobject_cast<AutomationPoint*>(point.data());
            ASSERT_NE(moved, nullptr);
            moved->setPosition(position);
            moved->setValue(0.0f);
            curve->addAutomationPoint(moved);
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    RuntimeAutomationCurve* curve = moved->automationCurve()->runtimeObject();
    ASSERT_NE(curve, nullptr);
    ASSERT_TRUE(curve->isValid());
    ASSERT_TRUE(curve->controllerHandle().model()) << "on the timeline's volume controller";

    // The last point goes to -20 dB while the audition plays, before the curve reaches it.
    ASSERT_NO_FATAL_FAILURE(audition(0.3, [&] { edit([&] { moved->setValue(-20.0f); }); }));
    const std::vector<float> left = heard();
    long first = 0, last = 0;
    ASSERT_NO_FATAL_FAILURE(pass(left, &first, &last));
    const auto level = [&](double at) { return rms(left, first + long(at * kRate), kRate / 20); };
    const double full = level(0.1);
    EXPECT_GT(full, 0.2) << "the tone is heard";
    EXPECT_NEAR(level(0.6) / full, 1.0, 0.01) << "flat at 0 dB up to 0.75 s";
    // From 0.75 s the level falls to -20 dB at 1.25 s and stays there.
    double previous = level(0.75);
    for (double at = 0.8; at < 1.2; at += 0.05) {
        EXPECT_LT(level(at), previous) << "still falling at " << at << " s";
        previous = level(at);
    }
    EXPECT_NEAR(20.0 * std::log10(level(1.3) / full), -20.0, 0.3);
    EXPECT_NEAR(20.0 * std::log10(level(1.42) / full), -20.0, 0.3);
}

TEST_F(RuntimeEventAuditionAudioTest, TheRuntimeIsEmptyWhenTheSoundSystemGoesAndAfterDeleteUndoRedo)
{
    Zevo::Manager* runtime = sound->runtime();
    const std::map<std::string, int> built = repositoryCounts(runtime);
    EXPECT_GE(built.at("EventModel"), 1);
    EXPECT_GE(built.at("WaveformInstrumentModel"), 1);
    EXPECT_GE(built.at("LooseWaveformResourceModel"), 1);
    ASSERT_NO_FATAL_FAILURE(audition());

    // Deleting the event takes its runtime objects; undo and redo restore each state's counts.
    edit([&] { event->deleteObject(); });
    const std::map<std::string, int> deleted = repositoryCounts(runtime);
    EXPECT_LT(deleted.at("EventModel"), built.at("EventModel"));
    EXPECT_LT(deleted.at("WaveformInstrumentModel"), built.at("WaveformInstrumentModel"));
    EXPECT_LT(deleted.at("TimelineModel"), built.at("TimelineModel"));
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(repositoryCounts(runtime), built);
    project->dataSet->undoStack()->redo();
    EXPECT_EQ(repositoryCounts(runtime), deleted);
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(repositoryCounts(runtime), built);

    // When the sound system goes, every twin tears down while its runtime still lives: the
    // repositories are empty before the runtime is released.
    std::map<std::string, int> left;
    QObject::connect(sound, &SoundSystem::uninitialized, sound, [&] { left = repositoryCounts(sound->runtime()); });
    uninitialize();
    ASSERT_FALSE(left.empty());
    for (const auto& entry : left)
        EXPECT_EQ(entry.second, 0) << entry.first;
    EXPECT_FALSE(twin->isValid());
}

TEST_F(RuntimeEventAuditionAudioTest, TheEnginePoolIsBackWhereItWasOnceTheSoundSystemGoes)
{
    // Memory the process keeps whatever the project does: the file-reading sound system and the
    // engine's own tables, first used by the asset above.
    uninitialize();
    const int before = engineMemory();
    sound->reinitialize();
    ASSERT_TRUE(twin->isValid());
    ASSERT_NO_FATAL_FAILURE(audition());
    EXPECT_GT(engineMemory(), before);
    uninitialize();
    EXPECT_EQ(engineMemory(), before);
}
