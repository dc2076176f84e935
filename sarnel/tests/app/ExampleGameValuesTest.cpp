// Values a game sets on the bundled example's banks: the command line builds the example's banks for both
// platforms, and a game runtime sets a timeline position into each event that plays sample data (looping and
// one-shot sounds, a nested event, both codecs) or a stream, before the start and while it plays, where what is
// heard from there is the rest of the event as it sounds when played from its start; and a game registers a
// plug-in of the name a bank's effect uses but without the parameters the bank sets on it.
#include "CommandLineRunner.h"
#include "ExampleBuild.h"
#include "ExampleProjectWriter.h"
#include "ExampleRender.h"
#include "ExampleValues.h"
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace {

using namespace example_render;
namespace values = example;

// Desktop encodes the effects as PCM and the rest as ZADPCM; Mobile encodes all as Vorbis.
const char* const Platforms[] = { "Desktop", "Mobile" };

struct SeekEvent
{
    const char* path;
    // The event's length as authored, in seconds: positions before it are set.
    double seconds;
    // Calls scattered at random over the region: each take's calls fall elsewhere, so only the region's end
    // bounds what is heard, not the event played from its start.
    bool scattered = false;
};

const SeekEvent Events[] = {
    // A one-second sound looping over its eight-second region, and its fountain a four-second one.
    { "event:/Vehicles/Engine", values::EngineSoundSeconds },
    { "event:/Ambience/Fountain", 4.0 },
    // One-shot sounds.
    { "event:/Music/Theme", values::ThemeSeconds },
    { "event:/SFX/Swell", values::Swell.seconds },
    { "event:/SFX/Whoosh", values::WhooshSeconds },
    { "event:/Ambience/Wind Gust", values::GustSeconds },
    // The scatterer of bird calls, a multi instrument of one sound.
    { "event:/Ambience/Birds", values::BirdsSeconds, true },
    // The beep nested at half a second.
    { "event:/Music/Stinger", values::StingerBeepAt + values::Beep.seconds },
    // The stream.
    { "event:/Ambience/Wind", values::WindSeconds },
};

const double Positions[] = { 0.5, 1.0, 2.0, 5.0 };

// How long after the start the position is set to an instance that plays.
const double PlayingFor = 0.25;

double seconds(long frames)
{
    return double(frames) / Rate;
}

long ticks(double seconds)
{
    return long(std::lround(seconds * Rate));
}

// One start of an instance in the game's output: when it started, when the position was set (-1: before the
// start) and to what.
struct Take
{
    double position;
    long start;
    long setAt;
};

class ExampleGameValues : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sUserData = new QTemporaryDir;
        sRuntime = new QTemporaryDir;
        sProject = new QTemporaryDir;
        sBuild = buildExampleCopy(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH),
            QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES),
            sUserData->path(), sRuntime->path(), sProject->path());
    }

    static void TearDownTestSuite()
    {
        delete sBuild;
        delete sProject;
        delete sRuntime;
        delete sUserData;
        sBuild = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(sBuild) << "the example or its plug-ins could not be copied";
        ASSERT_EQ(sBuild->exitCode, 0) << sBuild->out.toStdString();
        ASSERT_TRUE(mOutput.isValid());
    }

    // A game on the platform's banks that loads sample data and services streams in its own update, so that what
    // it mixes does not depend on the machine's speed.
    std::unique_ptr<Game> game(const char* platform)
    {
        QStringList plugins;
        for (const char* name : values::PluginLibraries)
            plugins.append(QDir(sProject->path()).filePath(QStringLiteral("Plugins/") + QString::fromUtf8(name)));
        auto made = std::make_unique<Game>(
            QDir(sProject->path()).filePath(QStringLiteral("Build/") + QString::fromLatin1(platform)),
            QDir(mOutput.path()).filePath(QStringLiteral("take%1.wav").arg(++mTakes)), plugins,
            ZEVO_SARNEL_INIT_NO_LOADER_THREADS, ZEVO_INIT_STREAM_FROM_UPDATE);
        EXPECT_TRUE(made->error().isEmpty()) << made->error().toStdString();
        return made;
    }

    static inline QTemporaryDir* sUserData = nullptr;
    static inline QTemporaryDir* sRuntime = nullptr;
    static inline QTemporaryDir* sProject = nullptr;
    static inline CommandLineResult* sBuild = nullptr;

    QTemporaryDir mOutput;
    int mTakes = 0;
};

// The first frame above the threshold on either side, from `from` on; -1 when none.
long onsetOf(const Signal& heard, long from)
{
    const long left = firstAbove(heard.left, from), right = firstAbove(heard.right, from);
    if (left < 0 || right < 0)
        return std::max(left, right);
    return std::min(left, right);
}

// The end of the sound from `onset` on either side: the frame after the last one above the threshold before
// 10 ms of nothing above it on both.
long endOf(const Signal& heard, long onset)
{
    return std::max(endOfSound(heard.left, onset), endOfSound(heard.right, onset));
}

TEST_F(ExampleGameValues, APositionSetBeforeTheStartOrWhilePlayingIsHeardFromThereToTheEnd)
{
    for (const char* platform : Platforms) {
        for (const SeekEvent& e : Events) {
            SCOPED_TRACE(std::string(platform) + " " + e.path);
            auto g = game(platform);
            ASSERT_TRUE(g->error().isEmpty());
            // The reverb return would carry the ambience past its end.
            Zevo::Sarnel::Bus* reverb = nullptr;
            ASSERT_EQ(g->system()->getBus("bus:/Reverb", &reverb), ZEVO_OK);
            ASSERT_EQ(reverb->setMute(true), ZEVO_OK);
            // The event from its start, then a take for each position: set before the start, and set while the
            // instance plays.
            const long whole = g->play(e.path);
            ASSERT_GE(whole, 0) << g->error().toStdString();
            g->run(0.1);
            std::vector<Take> takes;
            for (double position : Positions) {
                if (position >= e.seconds)
                    continue;
                for (bool playing : { false, true }) {
                    Zevo::Sarnel::EventInstance* instance = g->create(e.path);
                    ASSERT_NE(instance, nullptr) << g->error().toStdString();
                    Take take { position, -1, -1 };
                    if (!playing) {
                        ASSERT_EQ(instance->setTimelinePosition(int(position * 1000.0)), ZEVO_OK);
                    }
                    take.start = g->now();
                    ASSERT_EQ(instance->start(), ZEVO_OK);
                    if (playing) {
                        g->run(PlayingFor);
                        take.setAt = g->now();
                        ASSERT_EQ(instance->setTimelinePosition(int(position * 1000.0)), ZEVO_OK);
                    }
                    g->finishPlaying(instance);
                    g->run(0.1);
                    takes.push_back(take);
                }
            }
            ASSERT_TRUE(g->error().isEmpty()) << g->error().toStdString();
            const long block = g->block();
            const Signal heard = g->finish();

            const long onset = onsetOf(heard, whole);
            ASSERT_GE(onset, 0) << "the event is heard from its start";
            // Where the event played from its start ends, counted from its start call.
            const long length = e.scattered ? ticks(e.seconds) : endOf(heard, onset) - whole;
            // Within two mixer blocks: the position takes effect in the update after the call, and a stream is read
            // ahead by blocks.
            const long within = 2 * block + ticks(0.01);
            for (size_t k = 0; k < takes.size(); ++k) {
                const Take& t = takes[k];
                const long rest = length - ticks(t.position);
                const long expected = (t.setAt < 0 ? t.start : t.setAt) + rest;
                // What the take made heard: up to the next take's start. (A sound that restarts its envelope
                // from silence at the position leaves a short quiet stretch where the position is set.)
                const long until = k + 1 < takes.size() ? takes[k + 1].start : heard.frames();
                const long from = onsetOf(heard, t.start);
                long end = -1;
                for (long i = std::max(0L, from); from >= 0 && i < until; ++i) {
                    if (std::max(std::fabs(heard.left[size_t(i)]), std::fabs(heard.right[size_t(i)])) > 1e-4f)
                        end = i + 1;
                }
                std::printf("%-8s %-26s %4.1f s %-14s ends %7.3f s after its start, expected %7.3f s\n", platform,
                    e.path, t.position, t.setAt < 0 ? "before start" : "while playing", seconds(end - t.start),
                    seconds(expected - t.start));
                if (!(from >= 0 && from < std::min(until, expected - ticks(0.05)))) {
                    ADD_FAILURE() << t.position << (t.setAt < 0 ? " s before the start" : " s while playing")
                                  << ": nothing is heard";
                    continue;
                }
                if (e.scattered) {
                    // The last call starts within the scatterer's longest interval before the region's end and
                    // plays out.
                    EXPECT_GE(end, expected - ticks(values::BirdsMaxIntervalMs / 1000.0 + values::Bird.seconds))
                        << t.position << (t.setAt < 0 ? " s before the start" : " s while playing")
                        << ": heard on to the region's end";
                    EXPECT_LE(end, expected + ticks(values::Bird.seconds) + within)
                        << t.position << (t.setAt < 0 ? " s before the start" : " s while playing")
                        << ": nothing past the region's end";
                    continue;
                }
                EXPECT_NEAR(double(end), double(expected), double(within))
                    << t.position << (t.setAt < 0 ? " s before the start" : " s while playing")
                    << ": the rest of the event from there";
            }
        }
    }
}

// A plug-in registered under the name of the beep's gain plug-in, without the gain parameter its bank sets: the
// bank does not load and says why, unless the game tolerates missing plug-ins, when the effect passes the signal
// on unchanged and the beep is heard at its track's and VCA's levels without the plug-in's gain.
TEST_F(ExampleGameValues, APluginWithoutTheParametersItsBankSetsFailsTheBankOrPlaysAsAStub)
{
    for (bool tolerate : { false, true }) {
        SCOPED_TRACE(tolerate ? "tolerating missing plug-ins" : "not tolerating them");
        const QByteArray wav = QDir(mOutput.path()).filePath(QStringLiteral("plugin%1.wav").arg(tolerate)).toUtf8();
        Zevo::Sarnel::System* system = nullptr;
        Zevo::System* engine = nullptr;
        ASSERT_EQ(Zevo::Sarnel::System::create(&system), ZEVO_OK);
        ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
        ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        ASSERT_EQ(engine->setDriver(FloatDriver), ZEVO_OK);
        ASSERT_EQ(engine->setSoftwareFormat(Rate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        const unsigned int flags = ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS
            | (tolerate ? ZEVO_SARNEL_INIT_TOLERATE_MISSING_PLUGINS : 0u);
        ASSERT_EQ(system->initialize(64, flags, ZEVO_INIT_STREAM_FROM_UPDATE, (void*)wav.constData()), ZEVO_OK);
        // The example's other plug-in as a game ships it, so that only the gain's parameters are missing.
        unsigned int tone = 0;
        ASSERT_EQ(engine->loadPlugin(
                      QDir(sProject->path()).filePath(QStringLiteral("Plugins/") + QString::fromUtf8(values::TonePluginLibrary)).toUtf8().constData(),
                      &tone, 0),
            ZEVO_OK);
        ZEVO_DSP_DESCRIPTION bare;
        std::memset(&bare, 0, sizeof(bare));
        bare.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
        std::strncpy(bare.name, values::GainPlugin, sizeof(bare.name) - 1);
        bare.version = 1;
        bare.numinputbuffers = 1;
        bare.numoutputbuffers = 1;
        ASSERT_EQ(system->registerPlugin(&bare), ZEVO_OK);
        ASSERT_EQ(system->flushCommands(), ZEVO_OK);
        const QDir folder(QDir(sProject->path()).filePath(QStringLiteral("Build/Desktop")));
        QStringList names = folder.entryList({ QStringLiteral("*.bank") }, QDir::Files, QDir::Name);
        std::stable_partition(names.begin(), names.end(),
            [](const QString& name) { return name.startsWith(QStringLiteral("Master Bank")); });
        int failed = 0;
        for (const QString& name : names) {
            Zevo::Sarnel::Bank* bank = nullptr;
            const ZEVO_RESULT loaded = system->loadBankFile(folder.filePath(name).toUtf8().constData(), 0, &bank);
            if (loaded != ZEVO_OK) {
                EXPECT_EQ(loaded, ZEVO_ERR_PLUGIN) << name.toStdString() << ": the mismatch is the reason";
                failed++;
            }
        }
        Zevo::Sarnel::EventDescription* beep = nullptr;
        const ZEVO_RESULT found = system->getEvent("event:/SFX/Beep", &beep);
        if (!tolerate) {
            EXPECT_GT(failed, 0) << "the beep's bank does not load";
            EXPECT_NE(found, ZEVO_OK);
            EXPECT_EQ(system->release(), ZEVO_OK);
            continue;
        }
        EXPECT_EQ(failed, 0);
        ASSERT_EQ(found, ZEVO_OK);
        Zevo::Sarnel::EventInstance* instance = nullptr;
        ASSERT_EQ(beep->loadSampleData(), ZEVO_OK);
        ASSERT_EQ(system->flushSampleLoading(), ZEVO_OK);
        ASSERT_EQ(beep->createInstance(&instance), ZEVO_OK);
        Zevo::ChannelGroup* master = nullptr;
        ASSERT_EQ(engine->getMasterChannelGroup(&master), ZEVO_OK);
        auto now = [&] {
            unsigned long long clock = 0;
            master->getDSPClock(&clock, nullptr);
            return long(clock);
        };
        auto run = [&](double seconds) {
            const long until = now() + ticks(seconds);
            for (int i = 0; i < 100000 && now() < until; ++i)
                ASSERT_EQ(system->update(), ZEVO_OK);
        };
        const long event = now();
        ASSERT_EQ(instance->start(), ZEVO_OK);
        run(values::Beep.seconds + 0.2);
        ASSERT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
        ASSERT_EQ(instance->release(), ZEVO_OK);
        run(0.1);
        // The source file through the engine alone.
        Zevo::Sound* sound = nullptr;
        const QByteArray source = QDir(sProject->path()).filePath(QStringLiteral("Assets/") + QString::fromUtf8(values::Beep.path)).toUtf8();
        ASSERT_EQ(engine->createSound(source.constData(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_OK);
        const long alone = now();
        Zevo::Channel* voice = nullptr;
        ASSERT_EQ(engine->playSound(sound, nullptr, false, &voice), ZEVO_OK);
        run(values::Beep.seconds + 0.1);
        ASSERT_EQ(sound->release(), ZEVO_OK);
        ASSERT_EQ(system->release(), ZEVO_OK);
        const Signal heard = Signal::fromWav(QString::fromUtf8(wav));
        const long onsetEvent = firstAbove(heard.left, event), onsetAlone = firstAbove(heard.left, alone);
        ASSERT_GE(onsetEvent, 0) << "the beep is heard through the stub";
        ASSERT_GE(onsetAlone, 0);
        ASSERT_LT(onsetEvent, alone);
        // Past the master track's ramp in and before the ramp out of the file.
        const long length = ticks(values::Beep.seconds) - 2 * 1024;
        const double gain = rmsDb(heard.left, onsetEvent + 1024, length) - rmsDb(heard.left, onsetAlone + 1024, length);
        EXPECT_NEAR(gain, double(values::BeepTrackDb + values::GameplayVcaDb), 0.1)
            << "the track and the VCA, without the plug-in's gain";
    }
}

// A value a project file gives outside its range is built as the range's end, and a game hears it so: the beep
// event's master track at 1e12 dB, whose range ends at +10 dB, plays the beep 10 dB up, with the plug-in's gain
// and the VCA's as authored.
TEST_F(ExampleGameValues, AVolumeAboveItsRangeIsBuiltAsTheRangesEndAndHeardSo)
{
    QTemporaryDir project;
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), project.path()));
    QString error;
    ASSERT_TRUE(placeExamplePlugins(project.path(), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
        << error.toStdString();
    // The beep event's file: its master track's volume, as authored, made huge.
    QString beepFile;
    for (const QString& name : QDir(project.path() + QStringLiteral("/Metadata/Event")).entryList({ QStringLiteral("*.xml") })) {
        QFile file(project.path() + QStringLiteral("/Metadata/Event/") + name);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("<value>Beep</value>"))
            beepFile = file.fileName();
    }
    ASSERT_FALSE(beepFile.isEmpty());
    QFile file(beepFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QRegularExpression volume(QStringLiteral(
        "(<object class=\"EventMixerMaster\" id=\"\\{[^}]*\\}\">\\s*<property name=\"volume\">\\s*<value>)%1(</value>)")
                                        .arg(double(values::BeepTrackDb)));
    const QRegularExpressionMatch authored = volume.match(text);
    ASSERT_TRUE(authored.hasMatch()) << "the example's beep track is not as authored";
    text.replace(authored.capturedEnd(1), authored.capturedStart(2) - authored.capturedEnd(1), QStringLiteral("1e12"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_GT(file.write(text.toUtf8()), 0);
    file.close();

    const CommandLineResult built = runCommandLineTool(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH),
        sUserData->path(), sRuntime->path(), { QStringLiteral("-build"), exampleProjectFile(project.path()) });
    ASSERT_EQ(built.exitCode, 0) << built.said().toStdString();
    EXPECT_TRUE(built.said().contains(QStringLiteral("the value 1e+12, outside its range -80 to 10: 10 is used.")))
        << built.said().toStdString();

    QStringList plugins;
    for (const char* name : values::PluginLibraries)
        plugins.append(QDir(project.path()).filePath(QStringLiteral("Plugins/") + QString::fromUtf8(name)));
    const QString wav = QDir(mOutput.path()).filePath(QStringLiteral("huge.wav"));
    Game g(QDir(project.path()).filePath(QStringLiteral("Build/Desktop")), wav, plugins, ZEVO_SARNEL_INIT_NO_LOADER_THREADS,
        ZEVO_INIT_STREAM_FROM_UPDATE);
    ASSERT_TRUE(g.error().isEmpty()) << g.error().toStdString();
    const long event = g.play("event:/SFX/Beep");
    ASSERT_TRUE(g.error().isEmpty()) << g.error().toStdString();
    g.run(0.1);
    // The source file through the engine alone.
    Zevo::Sound* sound = nullptr;
    const QByteArray source = QDir(project.path()).filePath(QStringLiteral("Assets/") + QString::fromUtf8(values::Beep.path)).toUtf8();
    ASSERT_EQ(g.engine()->createSound(source.constData(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_OK);
    const long alone = g.now();
    Zevo::Channel* voice = nullptr;
    ASSERT_EQ(g.engine()->playSound(sound, nullptr, false, &voice), ZEVO_OK);
    g.run(values::Beep.seconds + 0.1);
    ASSERT_EQ(sound->release(), ZEVO_OK);
    const Signal heard = g.finish();
    const long onsetEvent = firstAbove(heard.left, event), onsetAlone = firstAbove(heard.left, alone);
    ASSERT_GE(onsetEvent, 0) << "the beep is not heard";
    ASSERT_GE(onsetAlone, 0);
    ASSERT_LT(onsetEvent, alone);
    // Past the master track's ramp in and before the ramp out of the file.
    const long length = ticks(values::Beep.seconds) - 2 * 1024;
    const double gain = rmsDb(heard.left, onsetEvent + 1024, length) - rmsDb(heard.left, onsetAlone + 1024, length);
    EXPECT_NEAR(gain, 10.0 + double(values::BeepPluginGainDb + values::GameplayVcaDb), 0.1)
        << "the track at the end of its range, the plug-in's gain and the VCA's";
}

} // namespace
