// A game moving the timeline of the bundled example's events: the command line builds the example's banks for
// both platforms, and a game runtime sets a timeline position into each event that plays sample data (looping and
// one-shot sounds, a nested event, both codecs) or a stream, before the start and while it plays. What is heard
// from there is the rest of the event as it sounds when played from its start.
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ExampleRender.h"
#include "ExampleValues.h"
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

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

class ExampleTimelinePositionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sUserData = new QTemporaryDir;
        sRuntime = new QTemporaryDir;
        sProject = new QTemporaryDir;
        if (!copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), sProject->path()))
            return;
        QString error;
        if (!placeExamplePlugins(sProject->path(), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
        sBuild = new CommandLineResult(runCommandLineTool(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH),
            sUserData->path(), sRuntime->path(),
            QStringList { QStringLiteral("-build"), exampleProjectFile(sProject->path()) }));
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

TEST_F(ExampleTimelinePositionTest, APositionSetBeforeTheStartOrWhilePlayingIsHeardFromThereToTheEnd)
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
            const long length = endOf(heard, onset) - whole;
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
                EXPECT_NEAR(double(end), double(expected), double(within))
                    << t.position << (t.setAt < 0 ? " s before the start" : " s while playing")
                    << ": the rest of the event from there";
            }
        }
    }
}

} // namespace
