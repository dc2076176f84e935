// The audition heard: a project's sound system on the non-real-time WAV writer, chosen through
// the audio settings, writes "zevooutput.wav" into the current folder while the test steps it.
// An event with a generated file on its timeline plays as the engine alone plays that file, and
// edits made while it plays (volume, pitch) change what is heard when it plays again; a moved
// automation point reaches the runtime curve. The runtime is left empty when the sound system goes.
#include "RuntimeEventTestSupport.h"

#include "AudioSettings.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/Runtime/RuntimeAutomationCurve.h"
#include "ModelManager.h"

#include "zevo.h"
#include "zevo_manager_models.h"
#include "zevo_runtime_manager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <map>

namespace {

// The audio settings' class, bound before the shared schema is first read.
class AudioSettingsRegistration : public ::testing::Environment
{
public:
    void SetUp() override { ModelManager::registerManagedObjectMetaObject(&AudioSettings::staticMetaObject); }
};
::testing::Environment* const sAudioSettingsRegistration
    = ::testing::AddGlobalTestEnvironment(new AudioSettingsRegistration);

const int kRate = 48000;
// A tone of 100 samples per period.
const double kFrequency = 480.0;

double tone(int frame)
{
    return 0.5 * std::sin(2.0 * M_PI * kFrequency * frame / kRate);
}

// The left channel of the WAV writer's file: 16-bit integer or 32-bit float frames.
std::vector<float> leftChannel(const QString& path)
{
    QFile file(path);
    std::vector<float> left;
    if (!file.open(QIODevice::ReadOnly))
        return left;
    const QByteArray bytes = file.readAll();
    int channels = 0, bits = 0;
    for (int at = 12; at + 8 <= bytes.size();) {
        quint32 size = 0;
        std::memcpy(&size, bytes.constData() + at + 4, 4);
        const char* body = bytes.constData() + at + 8;
        size = quint32(std::min<qint64>(size, bytes.size() - at - 8));
        if (bytes.mid(at, 4) == "fmt ") {
            quint16 c = 0, b = 0;
            std::memcpy(&c, body + 2, 2);
            std::memcpy(&b, body + 14, 2);
            channels = c, bits = b;
        } else if (bytes.mid(at, 4) == "data" && channels > 0) {
            const int frameBytes = channels * bits / 8;
            for (quint32 i = 0; i + quint32(frameBytes) <= size; i += quint32(frameBytes)) {
                if (bits == 32) {
                    float v = 0.0f;
                    std::memcpy(&v, body + i, 4);
                    left.push_back(v);
                } else {
                    qint16 v = 0;
                    std::memcpy(&v, body + i, 2);
                    left.push_back(float(v) / 32768.0f);
                }
            }
        }
        at += 8 + int(size) + int(size & 1);
    }
    return left;
}

long firstSound(const std::vector<float>& samples, size_t from = 0)
{
    for (size_t i = from; i < samples.size(); i++)
        if (std::fabs(samples[i]) > 1e-4f)
            return long(i);
    return -1;
}

long lastSound(const std::vector<float>& samples)
{
    for (size_t i = samples.size(); i > 0; i--)
        if (std::fabs(samples[i - 1]) > 1e-4f)
            return long(i - 1);
    return -1;
}

double rms(const std::vector<float>& samples, long from, long frames)
{
    double sum = 0.0;
    for (long i = from; i < from + frames; i++)
        sum += double(samples[size_t(i)]) * samples[size_t(i)];
    return std::sqrt(sum / double(frames));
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

class RuntimeEventAuditionAudioTest : public RuntimeEventTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
        // The settings are read from the shared schema, with every class bound first.
        registerWorkspaceModelClasses();
        registerEventModelClasses();
        persistence_test::modelManager();
        AudioSettings* settings = AudioSettings::instance();
        ASSERT_NE(settings, nullptr);
        settings->setDriverName(QStringLiteral("Zevo WavWriter Output - Non real-time"));
        RuntimeEventTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(sound->outputPlugins().value(sound->currentOutputPlugin()),
            QStringLiteral("Zevo WavWriter Output - Non real-time"));
        file = generatedAudioFile(QStringLiteral("tone.wav"), kFrames, tone);
        ASSERT_NE(file, nullptr);
        single = placeSingleSound(0.0, double(kFrames) / kRate, file);
        ASSERT_NE(single, nullptr);
        ASSERT_TRUE(single->runtimeModule()->isValid());
        ASSERT_TRUE(twin->isValid());
    }

    void TearDown() override
    {
        RuntimeEventTest::TearDown();
        if (AudioSettings* settings = AudioSettings::instance())
            settings->setDriverName(QString());
        QDir::setCurrent(previousFolder);
    }

    // Plays the audition from the start until its timeline passes the content's end. With an
    // edit, the edit is made once the timeline has passed `at` seconds, and the audition then
    // plays a second time from the start, which the test compares with the first.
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
            ASSERT_TRUE(past(kSeconds + 0.1)) << line.getPosition();
            twin->play();
        }
        ASSERT_TRUE(past(kSeconds + 0.1)) << line.getPosition();
        twin->stopImmediate();
        twin->releaseEventInstance();
        step(8);
    }

    // The file played through the engine alone, into the same output.
    void engineAlone()
    {
        Zevo::System* engine = sound->system();
        Zevo::Sound* played = nullptr;
        const QByteArray path = file->absoluteAssetPath().toUtf8();
        ASSERT_EQ(engine->createSound(path.constData(), ZEVO_CREATESAMPLE, nullptr, &played), ZEVO_OK);
        Zevo::Channel* voice = nullptr;
        ASSERT_EQ(engine->playSound(played, nullptr, false, &voice), ZEVO_OK);
        bool playing = true;
        for (int i = 0; i < 500 && playing; i++) {
            sound->runtime()->update();
            if (voice->isPlaying(&playing) != ZEVO_OK)
                playing = false;
        }
        EXPECT_FALSE(playing);
        step(8);
        ASSERT_EQ(played->release(), ZEVO_OK);
    }

    // The recorder listens on the runtime that goes.
    void uninitialize()
    {
        recorder.reset();
        sound->uninitialize();
    }

    void step(int updates)
    {
        for (int i = 0; i < updates; i++)
            sound->runtime()->update();
    }

    // Ends the output, which completes its file, and reads what was heard.
    std::vector<float> heard()
    {
        uninitialize();
        return leftChannel(QDir(folder.path()).filePath(QStringLiteral("zevooutput.wav")));
    }

    // Where the two passes of an edited audition begin in what was heard.
    static void passes(const std::vector<float>& left, long* first, long* second)
    {
        *first = firstSound(left);
        ASSERT_GE(*first, 0) << "the WAV writer wrote " << left.size() << " frames";
        *second = firstSound(left, size_t(*first + kFrames + 64));
        ASSERT_GE(*second, 0);
        ASSERT_LE(*second + kFrames, long(left.size()));
    }

    // One and a half seconds of the tone.
    static constexpr double kSeconds = 1.5;
    static constexpr int kFrames = int(kSeconds * kRate);

    QTemporaryDir folder;
    QString previousFolder;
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

TEST_F(RuntimeEventAuditionAudioTest, LoweringTheVolumeBy6DecibelsWhilePlayingHalvesTheLevel)
{
    ASSERT_NO_FATAL_FAILURE(audition(0.5, [&] { edit([&] { single->setVolume(-6.0f); }); }));
    const std::vector<float> left = heard();
    long first = 0, second = 0;
    ASSERT_NO_FATAL_FAILURE(passes(left, &first, &second));
    const double before = rms(left, first + kRate / 10, kRate / 5);
    EXPECT_GT(before, 0.2) << "the tone is heard";
    EXPECT_NEAR(rms(left, second + kRate / 10, kRate / 5) / before, 0.5012, 0.002);
}

TEST_F(RuntimeEventAuditionAudioTest, RaisingThePitchAnOctaveWhilePlayingDoublesTheFrequencyAndHalvesTheLength)
{
    ASSERT_NO_FATAL_FAILURE(audition(0.5, [&] { edit([&] { single->setPitch(12.0f); }); }));
    const std::vector<float> left = heard();
    long first = 0, second = 0;
    ASSERT_NO_FATAL_FAILURE(passes(left, &first, &second));
    EXPECT_NEAR(frequency(left, first + kRate / 10, kRate / 5), kFrequency, 10.0);
    EXPECT_NEAR(frequency(left, second + kRate / 10, kRate / 5), 2.0 * kFrequency, 10.0);
    EXPECT_NEAR(double(lastSound(left) - second), kFrames / 2.0, kRate / 50.0) << "the file plays in half its time";
}

// The playback core neither evaluates automation controllers nor plays an event that has them
// yet, so the moved point is checked where it lands: in the runtime curve of the sound's volume
// controller on the timeline.
TEST_F(RuntimeEventAuditionAudioTest, MovingAVolumeAutomationPointMovesItInTheRuntimeCurve)
{
    // Flat at 0 dB: points at 0, 0.75 and 1.25 s of the timeline.
    AutomationPoint* last = nullptr;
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
            last = qobject_cast<AutomationPoint*>(point.data());
            ASSERT_NE(last, nullptr);
            last->setPosition(position);
            last->setValue(0.0f);
            curve->addAutomationPoint(last);
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    RuntimeAutomationCurve* curve = last->automationCurve()->runtimeObject();
    ASSERT_NE(curve, nullptr);
    ASSERT_TRUE(curve->isValid());
    ASSERT_TRUE(curve->controllerHandle().model()) << "on the timeline's volume controller";
    const Lines built = recorder->take();
    EXPECT_LT(lineAt(built, "insert curve point at sample 60000 0"), std::ptrdiff_t(built.size()));

    edit([&] { last->setValue(-20.0f); });
    const Lines moved = recorder->take();
    EXPECT_LT(lineAt(moved, "insert curve point at sample 60000 -20"), std::ptrdiff_t(moved.size()));
    EXPECT_EQ(lineAt(moved, "insert curve point at sample 0 -20"), std::ptrdiff_t(moved.size()))
        << "only the moved point changes";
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
