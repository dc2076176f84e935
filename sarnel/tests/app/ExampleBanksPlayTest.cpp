// The whole road from a project to sound: the command line builds every bank of the bundled
// example for both of its platforms, a second unchanged build writes the same bytes, every model
// chunk type the bank format writes occurs in a bank, and a game runtime loads the banks through
// the public interface and plays each event into the WAV writer. What each event must sound like
// comes from the values the example is authored with (levels, lengths, curves, frequencies), or
// from its source file played through the engine alone; the test prints a table of the checks
// with what each measured.
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ExampleRender.h"
#include "ExampleValues.h"
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace {

using namespace example_render;
namespace values = example;

// Desktop encodes the effects as PCM and the rest as ZADPCM; Mobile encodes all as Vorbis.
struct PlatformCase
{
    const char* name;
    bool lossless; // the SFX folder's PCM
    double levelTolerance; // dB, for lossy encodings
};
const PlatformCase Platforms[] = { { "Desktop", true, 0.25 }, { "Mobile", false, 0.5 } };

// The runtime's update threads: loader threads (bank and sample loads on their own threads, streams opened on
// the engine's), or none, with the update loading in place and the engine's streams serviced by the update.
struct LoaderMode
{
    const char* name;
    unsigned int sarnelFlags;
    unsigned int engineFlags;
};
const LoaderMode LoaderModes[] = { { "threads", 0u, 0u },
    { "none", ZEVO_SARNEL_INIT_NO_LOADER_THREADS, ZEVO_INIT_STREAM_FROM_UPDATE } };

// A mono signal panned to the centre of a stereo output: each side at half its power.
const double CentrePanDb = -3.0103;

QMap<QString, QByteArray> bankFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("*.bank") }, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

struct Row
{
    QString platform, event, check, expected, measured;
    bool pass;
};

double seconds(long frames)
{
    return double(frames) / Rate;
}

long frames(double seconds)
{
    return long(std::lround(seconds * Rate));
}

QString number(double value, int decimals = 3)
{
    return QString::number(value, 'f', decimals);
}

// A game's answer to the programmer instrument: the announcer line read from the assets.
struct ProgrammerLine
{
    Zevo::System* engine = nullptr;
    QByteArray path;
    int created = 0;
};

// Counts the sounds an instance started.
ZEVO_RESULT soundPlayedCallback(uint32_t type, Zevo::Sarnel::EventInstance* event, void*)
{
    void* data = nullptr;
    event->getUserData(&data);
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED && data)
        ++*static_cast<int*>(data);
    return ZEVO_OK;
}

ZEVO_RESULT programmerCallback(uint32_t type, Zevo::Sarnel::EventInstance* event, void* parameters)
{
    void* data = nullptr;
    event->getUserData(&data);
    auto* line = static_cast<ProgrammerLine*>(data);
    auto* record = static_cast<ZEVO_SARNEL_PROGRAMMER_SOUND_RECORD*>(parameters);
    if (!line || !record)
        return ZEVO_OK;
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND) {
        ++line->created;
        return line->engine->createSound(line->path.constData(), ZEVO_CREATESAMPLE, nullptr, &record->sound);
    }
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND && record->sound)
        return record->sound->release();
    return ZEVO_OK;
}

class ExampleBanksPlayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sUserData = new QTemporaryDir;
        sRuntime = new QTemporaryDir;
        sProject = new QTemporaryDir;
        sRows = new QList<Row>;
        if (!copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), sProject->path()))
            return;
        // The project's plug-in folder holds the libraries of its plug-in effect and sound.
        QString error;
        if (!placeExamplePlugins(sProject->path(), QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
        sFirstBuild = new CommandLineResult(build());
        for (const PlatformCase& p : Platforms)
            sBuilt.insert(QString::fromLatin1(p.name), bankFiles(banks(p)));
    }

    static void TearDownTestSuite()
    {
        std::printf("\n%-8s %-34s %-40s %-26s %-26s %s\n", "Platform", "Event", "Check", "Expected", "Measured", "");
        for (const Row& row : qAsConst(*sRows)) {
            std::printf("%-8s %-34s %-40s %-26s %-26s %s\n", qPrintable(row.platform), qPrintable(row.event),
                qPrintable(row.check), qPrintable(row.expected), qPrintable(row.measured), row.pass ? "ok" : "FAILED");
        }
        std::fflush(stdout);
        delete sRows;
        delete sFirstBuild;
        delete sProject;
        delete sRuntime;
        delete sUserData;
        sBuilt.clear();
    }

    void SetUp() override
    {
        ASSERT_TRUE(sFirstBuild) << "the example or its plug-ins could not be copied";
        ASSERT_EQ(sFirstBuild->exitCode, 0) << sFirstBuild->out.toStdString();
        ASSERT_TRUE(output.isValid());
    }

    static CommandLineResult build()
    {
        return runCommandLineTool(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), sUserData->path(),
            sRuntime->path(), QStringList { QStringLiteral("-build"), exampleProjectFile(sProject->path()) });
    }

    static QString banks(const PlatformCase& p)
    {
        return QDir(sProject->path()).filePath(QStringLiteral("Build/") + QString::fromLatin1(p.name));
    }

    static QString asset(const char* path)
    {
        return QDir(sProject->path()).filePath(QStringLiteral("Assets/") + QString::fromUtf8(path));
    }

    // The instance answers its programmer instrument with the announcer line, or counts the sounds it plays.
    static void listen(Zevo::Sarnel::EventInstance* instance, const struct EventCase& e, Game& g, ProgrammerLine& line,
        int& played);

    // The plug-in libraries a game of the example ships: those of the project's plug-in folder.
    static QStringList pluginLibraries()
    {
        QStringList files;
        for (const char* name : values::PluginLibraries)
            files.append(QDir(sProject->path()).filePath(QStringLiteral("Plugins/") + QString::fromUtf8(name)));
        return files;
    }

    // A fresh game on the platform's banks with the example's plug-ins, writing its own WAV file.
    std::unique_ptr<Game> game(const PlatformCase& p)
    {
        auto made = gameWith(p, pluginLibraries());
        EXPECT_TRUE(made->error().isEmpty()) << made->error().toStdString();
        return made;
    }

    std::unique_ptr<Game> gameWith(const PlatformCase& p, const QStringList& plugins)
    {
        return std::make_unique<Game>(
            banks(p), QDir(output.path()).filePath(QStringLiteral("take%1.wav").arg(++mTakes)), plugins);
    }

    // Plays the source file through the engine alone, to its end; its start time.
    static long playSource(Game& game, const char* path)
    {
        Zevo::Sound* sound = nullptr;
        const QByteArray file = asset(path).toUtf8();
        if (game.engine()->createSound(file.constData(), ZEVO_CREATESAMPLE, nullptr, &sound) != ZEVO_OK)
            return -1;
        const long start = game.now();
        Zevo::Channel* voice = nullptr;
        bool playing = game.engine()->playSound(sound, nullptr, false, &voice) == ZEVO_OK;
        for (int i = 0; i < 10000 && playing; i++) {
            game.update();
            if (voice->isPlaying(&playing) != ZEVO_OK)
                playing = false;
        }
        game.run(0.05);
        sound->release();
        return start;
    }

    void record(const PlatformCase& p, const char* event, const QString& check, const QString& expected,
        const QString& measured, bool pass)
    {
        EXPECT_TRUE(pass) << p.name << " " << event << ": " << check.toStdString() << " expected "
                          << expected.toStdString() << ", measured " << measured.toStdString();
        sRows->append({ QString::fromLatin1(p.name), QString::fromLatin1(event), check, expected, measured, pass });
    }

    // Nothing at all is heard in [from, to).
    void expectSilence(const PlatformCase& p, const char* event, const Signal& heard, long from, long to)
    {
        float peak = 0.0f;
        for (long i = std::max(0L, from); i < std::min(to, heard.frames()); ++i)
            peak = std::max({ peak, std::fabs(heard.left[size_t(i)]), std::fabs(heard.right[size_t(i)]) });
        // Below -120 dB: an equaliser's filters ring down far below anything heard.
        record(p, event, QStringLiteral("silence after its end (peak)"), QStringLiteral("< 1e-6"), QString::number(peak),
            peak < 1e-6f);
    }

    // The sounding length from the onset at or after `from` checks against `expected` seconds, within
    // one mixer block (and `slack` seconds more, for a release); returns the onset.
    long expectLength(const PlatformCase& p, const char* event, const Signal& heard, long from, double expected,
        long block, double slack = 0.0)
    {
        const long onset = firstAbove(heard.left, from);
        const long end = endOfSound(heard.left, onset);
        const double measured = onset < 0 ? 0.0 : seconds(end - onset);
        // One mixer block either way, and the 5 ms ramp that ends the generated files.
        const double within = seconds(block) + 0.005;
        record(p, event, QStringLiteral("sounds for its length (s)"),
            QStringLiteral("%1 +-%2").arg(number(expected), number(within + slack)), number(measured),
            onset >= 0 && std::fabs(measured - expected) <= within + slack);
        // A block after its end nothing at all is heard.
        if (onset >= 0)
            expectSilence(p, event, heard, end + block, end + block + frames(0.02));
        return onset;
    }

    // The gain in dB of the heard stretch against the source's own playback, fitted over the source.
    static double gainAgainstSource(const Signal& heard, long event, long source, long length, double* residualDb)
    {
        double gain = 0.0;
        // The event's master track ramps its volume in over the first frames.
        const long skip = 64;
        const long onsetEvent = firstAbove(heard.left, event);
        const long onsetSource = firstAbove(heard.left, source);
        if (onsetEvent < 0 || onsetSource < 0 || onsetSource + length > heard.frames())
            return -200.0;
        // A lossy encoding blurs the onset by a few frames: the best alignment near it counts.
        *residualDb = 1e9;
        for (long shift = -24; shift <= 24; ++shift) {
            double g = 0.0, r = 0.0;
            fit(heard.left, onsetEvent + skip + shift, heard.left, onsetSource + skip, length - 2 * skip, &g, &r);
            if (r < *residualDb)
                *residualDb = r, gain = g;
        }
        return decibels(gain);
    }

    static int stepOf(double frequency, const std::vector<double>& candidates)
    {
        int best = -1;
        double distance = 1e9;
        for (int i = 0; i < int(candidates.size()); ++i) {
            if (std::fabs(candidates[size_t(i)] - frequency) < distance) {
                distance = std::fabs(candidates[size_t(i)] - frequency);
                best = i;
            }
        }
        return distance < 0.05 * candidates[size_t(best)] ? best : -1;
    }

    static inline QTemporaryDir* sUserData = nullptr;
    static inline QTemporaryDir* sRuntime = nullptr;
    static inline QTemporaryDir* sProject = nullptr;
    static inline CommandLineResult* sFirstBuild = nullptr;
    static inline QMap<QString, QMap<QString, QByteArray>> sBuilt;
    static inline QList<Row>* sRows = nullptr;

    QTemporaryDir output;
    int mTakes = 0;
};

} // namespace

TEST_F(ExampleBanksPlayTest, TheCommandLineBuildsEveryBankOfBothPlatformsAndASecondBuildWritesTheSameBytes)
{
    EXPECT_TRUE(sFirstBuild->out.endsWith(QStringLiteral("Build completed successfully.\n")))
        << sFirstBuild->out.toStdString();
    const QStringList expected { QStringLiteral("Ambience.bank"), QStringLiteral("Dialogue.bank"),
        QStringLiteral("Master Bank.bank"), QStringLiteral("Master Bank.strings.bank"), QStringLiteral("Music.bank"),
        QStringLiteral("SFX.bank") };
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(sBuilt.value(QString::fromLatin1(p.name)).keys(), expected);
        for (auto it = sBuilt.value(QString::fromLatin1(p.name)).cbegin();
             it != sBuilt.value(QString::fromLatin1(p.name)).cend(); ++it)
            std::printf("%s/%s: %d bytes\n", p.name, qPrintable(it.key()), int(it.value().size()));
    }
    // The two platforms encode differently: their sample data differ.
    EXPECT_NE(sBuilt.value(QStringLiteral("Desktop")).value(QStringLiteral("SFX.bank")),
        sBuilt.value(QStringLiteral("Mobile")).value(QStringLiteral("SFX.bank")));

    // The strings bank names every bus and VCA by its routing path.
    for (const PlatformCase& p : Platforms) {
        auto g = game(p);
        for (const char* bus : { "bus:/", "bus:/SFX", "bus:/SFX/Vehicles", "bus:/Music", "bus:/Ambience", "bus:/Dialogue",
                 "bus:/Reverb" }) {
            Zevo::Sarnel::Bus* found = nullptr;
            EXPECT_EQ(g->system()->getBus(bus, &found), ZEVO_OK) << p.name << " " << bus;
        }
        Zevo::Sarnel::VCA* vca = nullptr;
        EXPECT_EQ(g->system()->getVCA("vca:/Gameplay", &vca), ZEVO_OK) << p.name;
    }

    const CommandLineResult second = build();
    ASSERT_EQ(second.exitCode, 0) << second.out.toStdString();
    for (const PlatformCase& p : Platforms)
        EXPECT_EQ(bankFiles(banks(p)), sBuilt.value(QString::fromLatin1(p.name))) << p.name;
}

TEST_F(ExampleBanksPlayTest, AGameLoadsTheBanksOfPluginsOnlyWithTheirLibraries)
{
    // The effects bank holds the beep's plug-in effect and the drone's plug-in sound, the music bank
    // the beep nested in the stinger: without the libraries loaded those two do not load, and every
    // other bank does.
    for (const PlatformCase& p : Platforms) {
        auto g = gameWith(p, {});
        record(p, "bank:/SFX, bank:/Music", QStringLiteral("load without the plug-ins"), QStringLiteral("no"),
            g->error().isEmpty() ? QStringLiteral("all load") : g->error(),
            g->error() == QStringLiteral("bank \"Music.bank\" does not load; bank \"SFX.bank\" does not load; "));
    }
}

namespace {

// The chunks of a RIFF body: for every list, the chunk ids found directly inside it.
void listChunks(const QByteArray& bytes, int from, int to, const QByteArray& list, QMap<QByteArray, QSet<QByteArray>>* out)
{
    for (int at = from; at + 8 <= to;) {
        const QByteArray id = bytes.mid(at, 4);
        quint32 size = 0;
        std::memcpy(&size, bytes.constData() + at + 4, 4);
        if (at + 8 + qint64(size) > to)
            return;
        if (id == "RIFF" || id == "LIST") {
            const QByteArray type = bytes.mid(at + 8, 4);
            (*out)[list].insert(type);
            listChunks(bytes, at + 12, at + 8 + int(size), type, out);
        } else {
            (*out)[list].insert(id);
        }
        at += 8 + int(size) + int(size & 1);
    }
}

} // namespace

// A game fires every event of the example and forgets it, a thousand times over: each instance ends and is
// destroyed by itself (the events listed through the banks the game loaded). The three the example holds by
// design get what lets them go right after their start: the charge its cue past the sustain point, the
// arrangement "Loop Music" 0 to leave its loop region, the snapshot a stop (it lasts until stopped).
TEST_F(ExampleBanksPlayTest, EveryEventFiredAndForgottenAThousandTimesIsDestroyed)
{
    const PlatformCase& p = Platforms[0];
    auto g = game(p);
    Zevo::Sarnel::Bank* loaded[32] = {};
    int bankCount = 0;
    ASSERT_EQ(g->system()->getBankList(loaded, 32, &bankCount), ZEVO_OK);
    ASSERT_GT(bankCount, 1);
    int events = 0;
    for (int b = 0; b < bankCount; b++) {
        Zevo::Sarnel::EventDescription* descriptions[64] = {};
        int count = 0;
        ASSERT_EQ(loaded[b]->getEventList(descriptions, 64, &count), ZEVO_OK);
        for (int e = 0; e < count; e++) {
            Zevo::Sarnel::EventDescription* description = descriptions[e];
            QString name = QStringLiteral("bank %1, event %2").arg(b).arg(e);
            for (const char* path : { "event:/Ambience/Birds", "event:/Ambience/Fountain", "event:/Ambience/Wind",
                     "event:/Ambience/Wind Gust", "event:/Dialogue/Announcer", "event:/Music/Arrangement",
                     "event:/Music/Stinger", "event:/Music/Theme", "event:/SFX/Beep", "event:/SFX/Charge Up",
                     "event:/SFX/Drone", "event:/SFX/Footsteps/Footstep Surface", "event:/SFX/Footsteps/Footsteps Sequence",
                     "event:/SFX/Footsteps/Footsteps Shuffle", "event:/SFX/Impact", "event:/SFX/Swell", "event:/SFX/Whoosh",
                     "event:/Vehicles/Engine", "snapshot:/Pause Menu" }) {
                Zevo::Sarnel::EventDescription* known = nullptr;
                if (g->system()->getEvent(path, &known) == ZEVO_OK && known == description)
                    name = QString::fromUtf8(path);
            }
            ASSERT_NE(g->create(description, name), nullptr) << name.toStdString();
            // The first instance from create() is fired like the others.
            int live = 0;
            ASSERT_EQ(description->getInstanceCount(&live), ZEVO_OK);
            Zevo::Sarnel::EventInstance* first = nullptr;
            ASSERT_EQ(description->getInstanceList(&first, 1, &live), ZEVO_OK);
            auto fire = [&](Zevo::Sarnel::EventInstance* instance) {
                ASSERT_EQ(instance->start(), ZEVO_OK);
                if (name == QStringLiteral("event:/SFX/Charge Up")) {
                    ASSERT_EQ(instance->triggerCue(), ZEVO_OK);
                } else if (name == QStringLiteral("event:/Music/Arrangement")) {
                    ASSERT_EQ(instance->setParameterValue("Loop Music", 0.0f), ZEVO_OK);
                } else if (name == QStringLiteral("snapshot:/Pause Menu")) {
                    ASSERT_EQ(instance->stop(ZEVO_SARNEL_STOP_ALLOWFADEOUT), ZEVO_OK);
                }
                ASSERT_EQ(instance->release(), ZEVO_OK);
            };
            fire(first);
            for (int i = 1; i < 1000; i++) {
                Zevo::Sarnel::EventInstance* instance = nullptr;
                ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
                fire(instance);
            }
            // Bounded in wall time: a thousand instances mix far slower than one on a loaded machine.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            // A thousand instances on the game's 64 channels: the engine steals voices, and an instance whose
            // voice was stolen plays on without it.
            do {
                const ZEVO_RESULT updated = g->system()->update();
                ASSERT_EQ(updated, ZEVO_OK) << name.toStdString() << " with " << live << " live";
                ASSERT_EQ(description->getInstanceCount(&live), ZEVO_OK);
            } while (live > 0 && std::chrono::steady_clock::now() < giveUp);
            ASSERT_EQ(description->unloadSampleData(), ZEVO_OK);
            record(p, "every event", QStringLiteral("%1: instances left of 1000").arg(name), QStringLiteral("0"),
                QString::number(live), live == 0);
            EXPECT_EQ(live, 0) << name.toStdString();
            events++;
        }
    }
    EXPECT_GT(events, 10) << "the example's events were all listed";
    EXPECT_TRUE(g->error().isEmpty()) << g->error().toStdString();
}

TEST_F(ExampleBanksPlayTest, EveryModelChunkTypeTheBankFormatWritesOccursInABankOfTheExample)
{
    // The project's model lists in the order the format writes them, each with the chunk of one
    // object. The plug-in effect on the beep and the generator plug-in of the drone write the
    // plug-in effects ("PEFX") and plug-in instruments ("EFIS").
    const struct
    {
        const char* list;
        const char* object;
    } types[] = { { "IBSS", "IBUS" }, { "GBSS", "GBUS" }, { "RBSS", "RBUS" }, { "MBSS", "MBUS" }, { "BEFX", "BEFF" },
        { "PEFX", "PEFF" }, { "SEFX", "SEFF" }, { "SCFX", "SCEF" }, { "VCAS", "VCA " }, { "EVTS", "EVNT" },
        { "TLNS", "TMLN" }, { "PMLS", "PMLO" }, { "PRMS", "PARM" }, { "CTRS", "CTRL" }, { "CRVS", "CURV" },
        { "MPGS", "MAP " }, { "MUIS", "MUIT" }, { "SPIS", "SPIT" }, { "PRIS", "PRIT" }, { "EVIS", "EVIT" },
        { "WAIS", "WAIT" }, { "EFIS", "EFIT" }, { "WAVS", "WAV " }, { "SNAS", "SNAP" }, { "MODS", "MODU" } };
    QMap<QByteArray, QSet<QByteArray>> found;
    for (const PlatformCase& p : Platforms) {
        for (const QByteArray& bytes : sBuilt.value(QString::fromLatin1(p.name)))
            listChunks(bytes, 0, bytes.size(), QByteArray(), &found);
    }
    QStringList present, missing;
    for (const auto& t : types) {
        const bool has = found.value(t.list).contains(t.object);
        (has ? present : missing).append(QString::fromLatin1(t.list));
    }
    std::printf("Model chunk types found in the example's banks: %s\n", qPrintable(present.join(QLatin1Char(' '))));
    EXPECT_TRUE(missing.isEmpty()) << "no bank holds an object of " << missing.join(QLatin1Char(' ')).toStdString();

    // The one list left out, loose waveform resources ("LWVS"): a bank keeps a loose resource only
    // when its waveform asks not to be embedded, and the tool's audio files, the only loose
    // resources it makes, always ask to be embedded, so a build turns each into a bank waveform.
    // Every bank writes the list, and it is empty in each.
    for (const PlatformCase& p : Platforms) {
        const QMap<QString, QByteArray>& built = sBuilt[QString::fromLatin1(p.name)];
        for (auto it = built.cbegin(); it != built.cend(); ++it) {
            if (it.key().endsWith(QStringLiteral(".strings.bank")))
                continue;
            QMap<QByteArray, QSet<QByteArray>> chunks;
            listChunks(it.value(), 0, it.value().size(), QByteArray(), &chunks);
            EXPECT_TRUE(chunks.value("PROJ").contains("LWVS")) << p.name << "/" << it.key().toStdString();
            EXPECT_TRUE(chunks.value("LWVS").isEmpty()) << p.name << "/" << it.key().toStdString() << " holds a loose waveform";
        }
    }
}

TEST_F(ExampleBanksPlayTest, SingleSoundsPlayAtTheirLevelsAndLengthsThroughTheVca)
{
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        // The beep: its track at -6 dB after the gain plug-in's -5 dB, under the Gameplay VCA at -4 dB.
        // Without the plug-in's processing (a unit that passes the signal unchanged) it would be 5 dB
        // louder.
        {
            auto g = game(p);
            const long event = g->play("event:/SFX/Beep");
            g->run(0.2);
            const long source = playSource(*g, values::Beep.path);
            const long block = g->block();
            const Signal heard = g->finish();
            const long onset = expectLength(p, "event:/SFX/Beep", heard, event, values::Beep.seconds, block);
            // Nor until the source file plays.
            expectSilence(p, "event:/SFX/Beep", heard, onset + frames(values::Beep.seconds) + block, source);
            double residual = 0.0;
            const double gain = gainAgainstSource(heard, event, source, frames(values::Beep.seconds), &residual);
            const double expected = values::BeepPluginGainDb + values::BeepTrackDb + values::GameplayVcaDb;
            record(p, "event:/SFX/Beep", QStringLiteral("against its file, plug-in+track+VCA (dB)"), number(expected, 2),
                number(gain, 2), std::fabs(gain - expected) < (p.lossless ? 0.05 : p.levelTolerance));
            record(p, "event:/SFX/Beep", QStringLiteral("shape against its file (residual dB)"),
                p.lossless ? QStringLiteral("< -80") : QStringLiteral("< -20"), number(residual, 1),
                residual < (p.lossless ? -80.0 : -20.0));
        }
        // The drone: the generator plug-in holds one steady level for its instrument's length.
        {
            auto g = game(p);
            const long event = g->play("event:/SFX/Drone");
            const long block = g->block();
            const Signal heard = g->finish();
            const long onset = expectLength(p, "event:/SFX/Drone", heard, event, values::DroneSeconds, block);
            // Past the master track's ramp in and before the end, every frame is the same.
            float lowest = 1.0f, highest = 0.0f;
            for (long i = onset + block; onset >= 0 && i < onset + frames(values::DroneSeconds) - block; ++i) {
                lowest = std::min(lowest, heard.left[size_t(i)]);
                highest = std::max(highest, heard.left[size_t(i)]);
            }
            record(p, "event:/SFX/Drone", QStringLiteral("steady level: lowest..highest"), QStringLiteral("one level"),
                QStringLiteral("%1..%2").arg(number(lowest, 5), number(highest, 5)),
                lowest > 0.0f && highest - lowest < 1e-5f);
            // The generator's level under the VCA, a mono signal panned to the centre of stereo.
            const double expected = decibels(values::ToneLevel) + values::GameplayVcaDb + CentrePanDb;
            record(p, "event:/SFX/Drone", QStringLiteral("level: generator + VCA + centre pan (dB)"),
                number(expected, 2), number(decibels(highest), 2), std::fabs(decibels(highest) - expected) < 0.05);
        }
        // The whoosh: a chirp whose envelope modulator hears nothing on the dialogue's side chain.
        {
            auto g = game(p);
            const long event = g->play("event:/SFX/Whoosh");
            const long block = g->block();
            const Signal heard = g->finish();
            expectLength(p, "event:/SFX/Whoosh", heard, event, values::WhooshSeconds, block);
        }
        // The impact: a random modulator lowers each start by up to its amount.
        {
            auto g = game(p);
            std::vector<long> starts;
            for (int i = 0; i < 8; ++i) {
                starts.push_back(g->play("event:/SFX/Impact"));
                g->run(0.05);
            }
            const long source = playSource(*g, values::ImpactPath);
            const Signal heard = g->finish();
            double lowest = 0.0, highest = -200.0;
            const long length = frames(values::ImpactSeconds);
            const double sourceLevel = rmsDb(heard.left, firstAbove(heard.left, source), length);
            for (long start : starts) {
                const double gain = rmsDb(heard.left, firstAbove(heard.left, start), length) - sourceLevel;
                lowest = std::min(lowest, gain - double(values::GameplayVcaDb));
                highest = std::max(highest, gain - double(values::GameplayVcaDb));
            }
            record(p, "event:/SFX/Impact", QStringLiteral("random level over 8 starts (dB)"),
                QStringLiteral("within -%1..0, not all one").arg(number(values::ImpactRandomDb, 1)),
                QStringLiteral("%1..%2").arg(number(lowest, 2), number(highest, 2)),
                lowest >= -values::ImpactRandomDb - p.levelTolerance && highest <= p.levelTolerance
                    && highest - lowest > 0.1);
        }
    }
}

TEST_F(ExampleBanksPlayTest, PlaylistsKeepTheirOrderOrNeverRepeatAnEntry)
{
    const std::vector<double> steps { values::Steps[0].frequency, values::Steps[1].frequency,
        values::Steps[2].frequency };
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        for (const bool shuffled : { false, true }) {
            const char* path = shuffled ? "event:/SFX/Footsteps/Footsteps Shuffle" : "event:/SFX/Footsteps/Footsteps Sequence";
            auto g = game(p);
            std::vector<long> starts;
            for (int i = 0; i < (shuffled ? 12 : 6); ++i) {
                starts.push_back(g->play(path));
                g->run(0.05);
            }
            const Signal heard = g->finish();
            QStringList order;
            std::vector<int> picked;
            for (long start : starts) {
                const long onset = firstAbove(heard.left, start);
                picked.push_back(onset < 0 ? -1 : stepOf(frequency(heard.left, onset + 480, 4800), steps));
                order.append(QString::number(picked.back() + 1));
            }
            if (!shuffled) {
                record(p, path, QStringLiteral("entries in the authored order"), QStringLiteral("1 2 3 1 2 3"),
                    order.join(QLatin1Char(' ')), order.join(QLatin1Char(' ')) == QStringLiteral("1 2 3 1 2 3"));
            } else {
                bool repeats = false, unknown = false;
                for (size_t i = 0; i < picked.size(); ++i) {
                    unknown |= picked[i] < 0;
                    repeats |= i > 0 && picked[i] == picked[i - 1];
                }
                record(p, path, QStringLiteral("no entry twice in a row"), QStringLiteral("12 entries of 1-3"),
                    order.join(QLatin1Char(' ')), !repeats && !unknown);
            }
        }
    }
}

TEST_F(ExampleBanksPlayTest, TheSurfaceParameterPicksItsSoundByTheTriggerConditions)
{
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        for (const float value : { 0.0f, 1.0f }) {
            auto g = game(p);
            Zevo::Sarnel::EventInstance* instance = g->create("event:/SFX/Footsteps/Footstep Surface");
            ASSERT_NE(instance, nullptr);
            ASSERT_EQ(instance->setParameterValue("Surface", value), ZEVO_OK);
            const long start = g->playToEnd(instance);
            const long block = g->block();
            const Signal heard = g->finish();
            const values::Tone& tone = value < 0.5f ? values::Grass : values::Gravel;
            const long onset = expectLength(p, "event:/SFX/Footsteps/Footstep Surface", heard, start, tone.seconds, block);
            const double measured = frequency(heard.left, onset + 480, frames(tone.seconds) - 960);
            record(p, "event:/SFX/Footsteps/Footstep Surface", QStringLiteral("Surface %1 plays (Hz)").arg(value),
                number(tone.frequency, 0), number(measured, 1), std::fabs(measured - tone.frequency) < 0.01 * tone.frequency);
        }
    }
}

TEST_F(ExampleBanksPlayTest, TheSustainPointHoldsTheLoopUntilTheCue)
{
    const char* path = "event:/SFX/Charge Up";
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        auto g = game(p);
        Zevo::Sarnel::EventInstance* instance = g->create(path);
        ASSERT_NE(instance, nullptr);
        const long start = g->now();
        ASSERT_EQ(instance->start(), ZEVO_OK);
        g->run(1.5);
        const long cue = g->now();
        ASSERT_EQ(instance->triggerCue(), ZEVO_OK);
        g->finishPlaying(instance);
        const long block = g->block();
        const Signal heard = g->finish();
        const long onset = firstAbove(heard.left, start);
        ASSERT_GE(onset, 0);
        // The cue takes effect as late after its call as the start did after its own.
        const long latency = onset - start;
        const double held = frequency(heard.left, cue - frames(0.15), frames(0.1));
        record(p, path, QStringLiteral("hum held past the sustain point (Hz)"), number(values::ChargeHum.frequency, 0),
            number(held, 1), std::fabs(held - values::ChargeHum.frequency) < 0.01 * values::ChargeHum.frequency);
        // After the cue the cursor moves on from the sustain point to the release tone.
        const long release = cue + latency + frames(values::ChargeReleaseAt - values::ChargeSustainAt);
        const double tone = frequency(heard.left, release + frames(0.05), frames(0.15));
        record(p, path, QStringLiteral("release tone after the cue (Hz)"), number(values::ChargeRelease.frequency, 0),
            number(tone, 1), std::fabs(tone - values::ChargeRelease.frequency) < 0.01 * values::ChargeRelease.frequency);
        const long end = endOfSound(heard.left, onset);
        const double after = seconds(end - cue - latency);
        const double expected = values::ChargeReleaseAt - values::ChargeSustainAt + values::ChargeRelease.seconds;
        record(p, path, QStringLiteral("ends after the cue (s)"), QStringLiteral("%1 +-%2").arg(number(expected), number(seconds(block))),
            number(after), std::fabs(after - expected) <= seconds(block));
    }
}

TEST_F(ExampleBanksPlayTest, TheEnvelopeRaisesTheSwellOverItsAttack)
{
    const char* path = "event:/SFX/Swell";
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        auto g = game(p);
        const long start = g->play(path);
        const long block = g->block();
        const Signal heard = g->finish();
        const long onset = expectLength(p, path, heard, start, values::Swell.seconds, block);
        const double attack = values::SwellAttackMs / 1000.0;
        const double early = rmsDb(heard.left, onset, frames(attack / 8));
        const double full = rmsDb(heard.left, onset + frames(attack + 0.1), frames(0.3));
        const double later = rmsDb(heard.left, onset + frames(attack + 0.5), frames(0.3));
        record(p, path, QStringLiteral("rise over the attack (dB)"), QStringLiteral("> 10"), number(full - early, 1),
            full - early > 10.0);
        record(p, path, QStringLiteral("held at its peak after it (dB)"), QStringLiteral("0 +-0.5"),
            number(later - full, 2), std::fabs(later - full) < 0.5);
    }
}

TEST_F(ExampleBanksPlayTest, TheRpmParameterMovesLevelAndPitchAsItsAutomationSays)
{
    const char* path = "event:/Vehicles/Engine";
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        auto g = game(p);
        Zevo::Sarnel::EventInstance* instance = g->create(path);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        std::vector<long> ends;
        for (int i = 0; i < values::EnginePoints; ++i) {
            ASSERT_EQ(instance->setParameterValue("RPM", float(values::EngineRpm[i])), ZEVO_OK);
            g->run(0.3);
            ends.push_back(g->now());
        }
        instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE);
        instance->release();
        g->run(0.2);
        const long source = playSource(*g, values::Engine.path);
        const Signal heard = g->finish();
        std::vector<double> levels;
        for (long end : ends)
            levels.push_back(rmsDb(heard.left, end - frames(0.15), frames(0.15)));
        const double sourceLevel = rmsDb(heard.left, firstAbove(heard.left, source) + frames(0.2), frames(0.5));
        for (int i = 0; i < values::EnginePoints; ++i) {
            const double expectedLevel = sourceLevel + values::EngineVolumeDb[i] + values::GameplayVcaDb;
            record(p, path, QStringLiteral("RPM %1: level against its file (dB)").arg(values::EngineRpm[i]),
                number(expectedLevel, 2), number(levels[size_t(i)], 2),
                std::fabs(levels[size_t(i)] - expectedLevel) < 0.5);
            // Within 1 %: ZADPCM stretches a seamlessly looping source to whole blocks of 128 frames,
            // 0.27 % for the engine's one-second loop.
            const double expectedPitch = values::Engine.frequency * std::pow(2.0, values::EnginePitch[i] / 12.0);
            const double pitch = frequency(heard.left, ends[size_t(i)] - frames(0.15), frames(0.15));
            record(p, path, QStringLiteral("RPM %1: pitch (Hz)").arg(values::EngineRpm[i]), number(expectedPitch, 1),
                number(pitch, 1), std::fabs(pitch - expectedPitch) < 0.01 * expectedPitch);
        }
    }
}

TEST_F(ExampleBanksPlayTest, TheLoopRepeatsWhileItsConditionHoldsAndTheTransitionJumpsToItsMarker)
{
    const char* path = "event:/Music/Arrangement";
    std::vector<double> steps;
    for (int i = 0; i < values::MarkerSteps; ++i)
        steps.push_back(values::MarkerStepBase + i * values::MarkerStepSpacing);
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        auto g = game(p);
        Zevo::Sarnel::EventInstance* instance = g->create(path);
        ASSERT_NE(instance, nullptr);
        const long start = g->now();
        ASSERT_EQ(instance->start(), ZEVO_OK);
        g->run(2.1);
        const long leave = g->now();
        ASSERT_EQ(instance->setParameterValue("Loop Music", 0.0f), ZEVO_OK);
        g->finishPlaying(instance);
        const long block = g->block();
        const Signal heard = g->finish();
        const long onset = firstAbove(heard.left, start);
        ASSERT_GE(onset, 0);
        // Each quarter second of what was heard is one step of the arrangement.
        const long step = frames(values::MarkerStepSeconds);
        QStringList heardSteps;
        for (long at = onset; rmsDb(heard.left, at + step / 4, step / 2) > -40.0; at += step)
            heardSteps.append(QString::number(stepOf(frequency(heard.left, at + step / 5, step * 3 / 5), steps)));
        // The loop region (steps 2 and 3) plays until the parameter leaves its condition, checked at
        // the region's end; then steps 4 and 5, the jump from the transition marker, and the coda.
        const double left = seconds(leave - onset);
        const int passes = int(std::ceil((left - values::LoopStart) / (values::LoopEnd - values::LoopStart)));
        QStringList expected { QStringLiteral("0"), QStringLiteral("1") };
        for (int i = 0; i < passes; ++i)
            expected << QStringLiteral("2") << QStringLiteral("3");
        expected << QStringLiteral("4") << QStringLiteral("5") << QStringLiteral("8") << QStringLiteral("9");
        record(p, path, QStringLiteral("steps heard, each 0.25 s"), expected.join(QLatin1Char(' ')),
            heardSteps.join(QLatin1Char(' ')), heardSteps == expected);
        expectLength(p, path, heard, start, expected.size() * values::MarkerStepSeconds, block);
    }
}

TEST_F(ExampleBanksPlayTest, TheNestedEventPlaysAtItsPlaceAndTheProgrammerInstrumentPlaysTheGamesLine)
{
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        {
            auto g = game(p);
            const long beep = g->play("event:/SFX/Beep");
            g->run(0.2);
            const long stinger = g->play("event:/Music/Stinger");
            const long block = g->block();
            const Signal heard = g->finish();
            const long beepOnset = firstAbove(heard.left, beep);
            const long onset = expectLength(p, "event:/Music/Stinger", heard, stinger, values::Beep.seconds, block);
            const double delay = seconds((onset - stinger) - (beepOnset - beep));
            record(p, "event:/Music/Stinger", QStringLiteral("nested beep later than the beep (s)"),
                number(values::StingerBeepAt), number(delay), std::fabs(delay - values::StingerBeepAt) <= seconds(block));
            const double tone = frequency(heard.left, onset + 480, frames(values::Beep.seconds) - 960);
            record(p, "event:/Music/Stinger", QStringLiteral("plays the beep (Hz)"), number(values::Beep.frequency, 0),
                number(tone, 1), std::fabs(tone - values::Beep.frequency) < 0.01 * values::Beep.frequency);
        }
        {
            auto g = game(p);
            ProgrammerLine line;
            line.engine = g->engine();
            line.path = asset(values::AnnouncerLine.path).toUtf8();
            Zevo::Sarnel::EventInstance* instance = g->create("event:/Dialogue/Announcer");
            ASSERT_NE(instance, nullptr);
            ASSERT_EQ(instance->setUserData(&line), ZEVO_OK);
            ASSERT_EQ(instance->setCallback(programmerCallback,
                          ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND | ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND),
                ZEVO_OK);
            const long start = g->playToEnd(instance);
            const long block = g->block();
            const Signal heard = g->finish();
            record(p, "event:/Dialogue/Announcer", QStringLiteral("asks the game for its line"), QStringLiteral("1"),
                QString::number(line.created), line.created == 1);
            const long onset = expectLength(p, "event:/Dialogue/Announcer", heard, start, values::AnnouncerLine.seconds, block);
            const double tone = frequency(heard.left, onset + 480, frames(values::AnnouncerLine.seconds) - 960);
            record(p, "event:/Dialogue/Announcer", QStringLiteral("plays the line (Hz)"),
                number(values::AnnouncerLine.frequency, 0), number(tone, 1),
                std::fabs(tone - values::AnnouncerLine.frequency) < 0.01 * values::AnnouncerLine.frequency);
        }
    }
}

TEST_F(ExampleBanksPlayTest, TheScattererSpreadsItsCallsOverItsRegion)
{
    const char* path = "event:/Ambience/Birds";
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        auto g = game(p);
        Zevo::Sarnel::Bus* reverb = nullptr;
        ASSERT_EQ(g->system()->getBus("bus:/Reverb", &reverb), ZEVO_OK);
        ASSERT_EQ(reverb->setMute(true), ZEVO_OK);
        // An event sounds this long after its start: the beep's own onset tells.
        const long beep = g->play("event:/SFX/Beep");
        g->run(0.1);
        const long start = g->play(path);
        const long block = g->block();
        const Signal heard = g->finish();
        const long latency = firstAbove(heard.left, beep) - beep;
        std::vector<long> onsets;
        for (long at = start; (at = firstAbove(heard.left, at)) >= 0; at += frames(0.1))
            onsets.push_back(at);
        ASSERT_FALSE(onsets.empty());
        double shortest = 1e9, longest = 0.0;
        for (size_t i = 1; i < onsets.size(); ++i) {
            shortest = std::min(shortest, seconds(onsets[i] - onsets[i - 1]) * 1000.0);
            longest = std::max(longest, seconds(onsets[i] - onsets[i - 1]) * 1000.0);
        }
        const double blockMs = seconds(block) * 1000.0;
        record(p, path, QStringLiteral("time between calls (ms)"),
            QStringLiteral("%1..%2 +-%3").arg(values::BirdsMinIntervalMs).arg(values::BirdsMaxIntervalMs).arg(number(blockMs, 1)),
            QStringLiteral("%1..%2").arg(number(shortest, 1), number(longest, 1)),
            shortest >= values::BirdsMinIntervalMs - blockMs && longest <= values::BirdsMaxIntervalMs + blockMs);
        // The last call starts before the region ends; the calls and the beep that gave the latency
        // are each placed in mixer blocks.
        const double last = seconds(onsets.back() - start - latency);
        record(p, path, QStringLiteral("last call within its region (s)"),
            QStringLiteral("< %1").arg(number(values::BirdsSeconds + seconds(2 * block))), number(last),
            last < values::BirdsSeconds + seconds(2 * block) && onsets.size() >= 5);
    }
}

TEST_F(ExampleBanksPlayTest, TheFountainFallsWithDistanceAsItsRollOffSaysAndFollowsTheListener)
{
    const char* path = "event:/Ambience/Fountain";
    const auto attributes = [](float x, float z, float forwardZ) {
        ZEVO_3D_ATTRIBUTES a {};
        a.position = { x, 0.0f, z };
        a.forward = { 0.0f, 0.0f, forwardZ };
        a.up = { 0.0f, 1.0f, 0.0f };
        return a;
    };
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        auto g = game(p);
        Zevo::Sarnel::Bus* reverb = nullptr;
        ASSERT_EQ(g->system()->getBus("bus:/Reverb", &reverb), ZEVO_OK);
        ASSERT_EQ(reverb->setMute(true), ZEVO_OK);
        const ZEVO_3D_ATTRIBUTES listener = attributes(0.0f, 0.0f, 1.0f);
        ASSERT_EQ(g->system()->setListenerAttributes(0, &listener), ZEVO_OK);
        Zevo::Sarnel::EventInstance* instance = g->create(path);
        ASSERT_NE(instance, nullptr);
        const ZEVO_3D_ATTRIBUTES first = attributes(0.0f, values::FountainMinDistance, 1.0f);
        ASSERT_EQ(instance->set3DAttributes(&first), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        const float distances[] = { 1.0f, 6.0f, 11.0f, 16.0f };
        std::vector<long> ends;
        for (float d : distances) {
            const ZEVO_3D_ATTRIBUTES at = attributes(0.0f, d, 1.0f);
            ASSERT_EQ(instance->set3DAttributes(&at), ZEVO_OK);
            g->run(0.3);
            ends.push_back(g->now());
        }
        // To the listener's right, then with the listener turned round.
        const ZEVO_3D_ATTRIBUTES right = attributes(5.0f, 0.0f, 1.0f);
        ASSERT_EQ(instance->set3DAttributes(&right), ZEVO_OK);
        g->run(0.3);
        const long facing = g->now();
        const ZEVO_3D_ATTRIBUTES turned = attributes(0.0f, 0.0f, -1.0f);
        ASSERT_EQ(g->system()->setListenerAttributes(0, &turned), ZEVO_OK);
        g->run(0.3);
        const long away = g->now();
        instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE);
        instance->release();
        g->run(0.1);
        const Signal heard = g->finish();
        const double nearest = rmsDb(heard.left, ends[0] - frames(0.15), frames(0.15));
        const auto rolloff = [](float d) {
            return 1.0 - (d - values::FountainMinDistance) / (values::FountainMaxDistance - values::FountainMinDistance);
        };
        for (size_t i = 1; i < ends.size(); ++i) {
            const double expected = decibels(rolloff(distances[i]) / rolloff(distances[0]));
            const double measured = rmsDb(heard.left, ends[i] - frames(0.15), frames(0.15)) - nearest;
            record(p, path, QStringLiteral("at %1 m against 1 m (dB)").arg(distances[i]), number(expected, 2),
                number(measured, 2), std::fabs(measured - expected) < 0.5);
        }
        const double rightSide = rmsDb(heard.right, facing - frames(0.15), frames(0.15))
            - rmsDb(heard.left, facing - frames(0.15), frames(0.15));
        const double turnedSide = rmsDb(heard.right, away - frames(0.15), frames(0.15))
            - rmsDb(heard.left, away - frames(0.15), frames(0.15));
        record(p, path, QStringLiteral("to the right: right - left (dB)"), QStringLiteral("> 6"), number(rightSide, 1),
            rightSide > 6.0);
        record(p, path, QStringLiteral("listener turned: right - left (dB)"), QStringLiteral("< -6"),
            number(turnedSide, 1), turnedSide < -6.0);
    }
}

TEST_F(ExampleBanksPlayTest, TheStreamedWindMixesAsTheGustInMemoryAndOnlyTheSendReachesTheReverb)
{
    for (const PlatformCase& p : Platforms) {
        for (const LoaderMode& mode : LoaderModes) {
            SCOPED_TRACE(std::string(p.name) + " " + mode.name);
            // Dry, each on its own: the first seconds of the streamed wind are the gust's. With loader threads the
            // stream opens on the engine's own thread, in wall-clock time, while the writer mixes far faster: until
            // the sound has started the game mixes no faster than real time, as a game's output does (mixing
            // freely, a few milliseconds of a loaded machine are seconds of game time, and a stream that opens
            // after its sound's end rightly never plays). Without them the update opens it, and it starts there.
            double gain = 0.0, residual = 1e9;
            {
                // The take goes on until the runtime says the sound has started.
                Signal takes[2];
                long starts[2] = {};
                for (int i = 0; i < 2; ++i) {
                    auto g = std::make_unique<Game>(banks(p),
                        QDir(output.path()).filePath(QStringLiteral("take%1.wav").arg(++mTakes)), pluginLibraries(),
                        mode.sarnelFlags, mode.engineFlags);
                    ASSERT_TRUE(g->error().isEmpty()) << g->error().toStdString();
                    Zevo::Sarnel::Bus* reverb = nullptr;
                    ASSERT_EQ(g->system()->getBus("bus:/Reverb", &reverb), ZEVO_OK);
                    ASSERT_EQ(reverb->setMute(true), ZEVO_OK);
                    Zevo::Sarnel::EventInstance* instance = g->create(i == 0 ? "event:/Ambience/Wind" : "event:/Ambience/Wind Gust");
                    ASSERT_NE(instance, nullptr);
                    int played = 0;
                    ASSERT_EQ(instance->setUserData(&played), ZEVO_OK);
                    ASSERT_EQ(instance->setCallback(soundPlayedCallback, ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED), ZEVO_OK);
                    starts[i] = g->now();
                    ASSERT_EQ(instance->start(), ZEVO_OK);
                    const auto begun = std::chrono::steady_clock::now();
                    const auto giveUp = begun + std::chrono::seconds(30);
                    while (played == 0 && std::chrono::steady_clock::now() < giveUp) {
                        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
                        if (mode.sarnelFlags != 0 || g->now() < starts[i] + long(elapsed * Rate))
                            g->update();
                        else
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    ASSERT_EQ(played, 1) << "after " << seconds(g->now() - starts[i]) << " s";
                    // The stream service runs after each mix of the update: its reading keeps up with any pace.
                    g->run(values::GustSeconds + 0.5);
                    instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE);
                    instance->release();
                    g->run(0.1);
                    takes[i] = g->finish();
                }
                const long wind = firstAbove(takes[0].left, starts[0]);
                const long gust = firstAbove(takes[1].left, starts[1]);
                ASSERT_GE(wind, 0);
                ASSERT_GE(gust, 0);
                const long compared = frames(values::GustSeconds - 0.2);
                ASSERT_LE(wind + compared, takes[0].frames());
                ASSERT_LE(gust + compared, takes[1].frames());
                // A lossy encoding blurs the onsets by a few frames: the best alignment near them counts.
                residual = 1e9;
                gain = 0.0;
                for (long shift = -64; shift <= 64; ++shift) {
                    double g = 0.0, r = 0.0;
                    fit(takes[0].left, wind + shift, takes[1].left, gust, compared, &g, &r);
                    if (r < residual)
                        residual = r, gain = g;
                }
            }
            record(p, mode.sarnelFlags ? "event:/Ambience/Wind (none)" : "event:/Ambience/Wind (threads)",
                QStringLiteral("streamed against the gust in memory (dB)"), QStringLiteral("0, residual < -30"),
                QStringLiteral("%1, residual %2").arg(number(decibels(gain), 2), number(residual, 1)),
                std::fabs(decibels(gain)) < 0.1 && residual < -30.0);
        }

        // With the reverb heard: after the gust its return goes on; after the beep, whose bus sends
        // nothing, all is silent; with the return muted the gust leaves silence too.
        const auto tailAfter = [&](const char* path, double length, bool muted) {
            auto g = game(p);
            Zevo::Sarnel::Bus* reverb = nullptr;
            EXPECT_EQ(g->system()->getBus("bus:/Reverb", &reverb), ZEVO_OK);
            if (reverb)
                reverb->setMute(muted);
            const long start = g->play(path);
            g->run(1.0);
            const Signal heard = g->finish();
            const long end = start + frames(length) + 2 * g->block();
            return rmsDb(heard.left, end, frames(0.5));
        };
        const double gustTail = tailAfter("event:/Ambience/Wind Gust", values::GustSeconds, false);
        const double mutedTail = tailAfter("event:/Ambience/Wind Gust", values::GustSeconds, true);
        const double beepTail = tailAfter("event:/SFX/Beep", values::Beep.seconds, false);
        record(p, "event:/Ambience/Wind Gust", QStringLiteral("reverb after the gust (dB)"), QStringLiteral("> -80"),
            number(gustTail, 1), gustTail > -80.0);
        record(p, "event:/Ambience/Wind Gust", QStringLiteral("reverb muted: after the gust (dB)"), QStringLiteral("silence"),
            number(mutedTail, 1), mutedTail < -200.0);
        record(p, "event:/SFX/Beep", QStringLiteral("no send: after the beep (dB)"), QStringLiteral("silence"),
            number(beepTail, 1), beepTail < -200.0);
    }
}

TEST_F(ExampleBanksPlayTest, ThePauseSnapshotLowersTheMusicBusByItsValue)
{
    const char* path = "event:/Music/Theme";
    for (const PlatformCase& p : Platforms) {
        SCOPED_TRACE(p.name);
        auto g = game(p);
        const long plain = g->play(path);
        g->run(0.2);
        Zevo::Sarnel::EventInstance* pause = g->create("snapshot:/Pause Menu");
        ASSERT_NE(pause, nullptr);
        ASSERT_EQ(pause->start(), ZEVO_OK);
        g->run(0.2);
        const long paused = g->play(path);
        pause->stop(ZEVO_SARNEL_STOP_IMMEDIATE);
        pause->release();
        g->run(0.1);
        const long block = g->block();
        const Signal heard = g->finish();
        const long onset = expectLength(p, path, heard, plain, values::ThemeSeconds, block);
        const long pausedOnset = firstAbove(heard.left, paused);
        ASSERT_GE(pausedOnset, 0);
        const double lowered = rmsDb(heard.left, pausedOnset + frames(0.1), frames(1.7))
            - rmsDb(heard.left, onset + frames(0.1), frames(1.7));
        record(p, "snapshot:/Pause Menu", QStringLiteral("Music bus lowered (dB)"), number(values::PauseSnapshotMusicDb, 1),
            number(lowered, 2), std::fabs(lowered - values::PauseSnapshotMusicDb) < 0.5);
    }
}


namespace {

// When an event of the example sounds, as its model places it: offsets in DSP ticks from the clock at which the
// game started it. The tool gives an event with one plain sound scheduling kind 0, which schedules it at the
// clock of the update that starts it, without delay: that block is already mixed, so the engine starts it with
// the next one. Kind 1 (nested events, scatterers, several sounds) schedules two blocks ahead in a synchronous
// runtime, kind 2 (streamed sounds) 8192 ticks ahead; both start exactly there.
struct Timing
{
    long first; // first tick sounding
    long end; // tick after the last one sounding
    long endSlack = 0; // the end may come this many ticks earlier (a scatterer's last call)
    long firstSlack = 0; // the first sound may come this many ticks later (an envelope rising from silence)
    long endLate = 0; // the end may come this many ticks later (a bus equaliser ringing down)
};

struct EventCase
{
    const char* path;
    // Its timing, from the mixer block, and the clock of the cue (when it takes one) after the start.
    Timing (*model)(long block, long cue);
    bool streamed = false;
    bool cued = false;
    bool programmer = false;
    // Parameter values set before the start.
    const char* parameter = nullptr;
    float value = 0.0f;
};

void ExampleBanksPlayTest::listen(Zevo::Sarnel::EventInstance* instance, const EventCase& e, Game& g,
    ProgrammerLine& line, int& played)
{
    if (e.programmer) {
        line.engine = g.engine();
        line.path = asset(values::AnnouncerLine.path).toUtf8();
        ASSERT_EQ(instance->setUserData(&line), ZEVO_OK);
        ASSERT_EQ(instance->setCallback(programmerCallback,
                      ZEVO_SARNEL_EVENT_CALLBACK_CREATE_PROGRAMMER_SOUND | ZEVO_SARNEL_EVENT_CALLBACK_DESTROY_PROGRAMMER_SOUND),
            ZEVO_OK);
    } else {
        ASSERT_EQ(instance->setUserData(&played), ZEVO_OK);
        ASSERT_EQ(instance->setCallback(soundPlayedCallback, ZEVO_SARNEL_EVENT_CALLBACK_SOUND_PLAYED), ZEVO_OK);
    }
}

long ticks(double seconds)
{
    return long(std::lround(seconds * Rate));
}

const EventCase ExampleEvents[] = {
    // Sounds that play to their natural end: the whole file from the block after the start.
    { "event:/SFX/Beep", [](long b, long) { return Timing { b, b + ticks(values::Beep.seconds) }; } },
    { "event:/SFX/Footsteps/Footsteps Shuffle", [](long b, long) { return Timing { b, b + ticks(values::Steps[0].seconds) }; } },
    { "event:/SFX/Footsteps/Footsteps Sequence", [](long b, long) { return Timing { b, b + ticks(values::Steps[0].seconds) }; } },
    { "event:/SFX/Impact", [](long b, long) { return Timing { b, b + ticks(values::ImpactSeconds) }; } },
    { "event:/SFX/Whoosh", [](long b, long) { return Timing { b, b + ticks(values::WhooshSeconds) }; } },
    { "event:/Music/Theme", [](long b, long) { return Timing { b, b + ticks(values::ThemeSeconds) }; } },
    { "event:/Ambience/Wind Gust", [](long b, long) { return Timing { b, b + ticks(values::GustSeconds) }; } },
    // The game's line through the dialogue bus, whose equaliser rings on for a few milliseconds.
    { "event:/Dialogue/Announcer", [](long b, long) { return Timing { b, b + ticks(values::AnnouncerLine.seconds), 0, 0, 256 }; },
        false, false, true },
    // The envelope's attack rises from silence through the volume's decibel range: over the first block after
    // the channel's start it stays near -65 dB, where the tone's peaks barely reach the threshold.
    { "event:/SFX/Swell", [](long b, long) { return Timing { b, b + ticks(values::Swell.seconds), 0, b + 128 }; } },
    // Cut at its region's end, which the start fixes: the plug-in sound has no end of its own.
    { "event:/SFX/Drone", [](long b, long) { return Timing { b, ticks(values::DroneSeconds) }; } },
    // Looping sounds end with the loop pass that runs at their region's end, counted from the start: their
    // regions hold whole passes.
    { "event:/Vehicles/Engine", [](long b, long) { return Timing { b, ticks(values::EngineSoundSeconds) }; } },
    { "event:/Ambience/Fountain", [](long b, long) { return Timing { b, ticks(4.0) }; } },
    // Without "Loop Music" the loop region plays once; the transition at 1.5 s on the timeline, which runs from
    // the start's clock, jumps to the coda at 2.0 s, whose half second ends the sound: the block the first sound
    // started late is missing from the end of the stretch before the jump.
    { "event:/Music/Arrangement",
        [](long b, long) {
            return Timing { b, ticks(values::TransitionAt) + ticks(values::MarkerSteps * values::MarkerStepSeconds - values::CodaAt) };
        },
        false, false, false, "Loop Music", 0.0f },
    // Kind 1: two blocks ahead.
    { "event:/SFX/Footsteps/Footstep Surface", [](long b, long) { return Timing { 2 * b, 2 * b + ticks(values::Grass.seconds) }; },
        false, false, false, "Surface", 0.0f },
    { "event:/Music/Stinger",
        [](long b, long) {
            return Timing { 2 * b + ticks(values::StingerBeepAt), 2 * b + ticks(values::StingerBeepAt) + ticks(values::Beep.seconds) };
        } },
    // The last call starts within the region, at most the longest interval before its end.
    { "event:/Ambience/Birds",
        [](long b, long) {
            return Timing { 2 * b, 2 * b + ticks(values::BirdsSeconds) + ticks(values::Bird.seconds),
                ticks(values::BirdsMaxIntervalMs / 1000.0) + ticks(values::Bird.seconds) };
        } },
    // The hum holds at the sustain point until the cue; the cursor then moves on to the release tone, two blocks
    // after the cue's update like the start.
    { "event:/SFX/Charge Up",
        [](long b, long cue) {
            return Timing { 2 * b,
                cue + 2 * b + ticks(values::ChargeReleaseAt - values::ChargeSustainAt) + ticks(values::ChargeRelease.seconds) };
        },
        false, true },
    // Kind 2: 8192 ticks ahead, the whole file.
    { "event:/Ambience/Wind", [](long, long) { return Timing { 8192, 8192 + ticks(values::WindSeconds) }; }, true },
};

} // namespace

// A game that ends while an event plays, each event of the example in both loader modes: the release
// takes the instances, their buses and their effects down before the banks' models they read, and
// returns (under the sanitizers, with nothing reported).
TEST_F(ExampleBanksPlayTest, ReleasingTheSystemWhileEachEventPlaysEndsItWithAndWithoutLoaderThreads)
{
    const PlatformCase& p = Platforms[0];
    for (const LoaderMode& mode : LoaderModes) {
        for (const EventCase& e : ExampleEvents) {
            SCOPED_TRACE(std::string(mode.name) + " " + e.path);
            auto g = std::make_unique<Game>(banks(p),
                QDir(output.path()).filePath(QStringLiteral("take%1.wav").arg(++mTakes)), pluginLibraries(),
                mode.sarnelFlags, mode.engineFlags);
            ASSERT_TRUE(g->error().isEmpty()) << g->error().toStdString();
            Zevo::Sarnel::EventInstance* instance = g->create(e.path);
            ASSERT_NE(instance, nullptr);
            if (e.parameter) {
                ASSERT_EQ(instance->setParameterValue(e.parameter, e.value), ZEVO_OK);
            }
            ProgrammerLine line;
            int played = 0;
            ASSERT_NO_FATAL_FAILURE(listen(instance, e, *g, line, played));
            ASSERT_EQ(instance->start(), ZEVO_OK);
            // A stream opens on the engine's thread in wall-clock time: mixed until its sound has started, a frame
            // at a time (updates back to back keep the open thread from the engine for tens of seconds on a loaded
            // machine).
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (e.streamed && played == 0 && std::chrono::steady_clock::now() < giveUp) {
                g->update();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (e.streamed) {
                EXPECT_GT(played, 0) << "the stream never started";
            }
            g->run(0.5);
            EXPECT_TRUE(g->error().isEmpty()) << g->error().toStdString();
            EXPECT_EQ(g->release(), ZEVO_OK);
            EXPECT_FALSE(Zevo::Sarnel::isValidHandle(instance));
        }
    }
}

TEST_F(ExampleBanksPlayTest, EveryEventStartsAndEndsAtTheTicksItsModelGivesWithAndWithoutLoaderThreads)
{
    // Where the writer puts a tick: a source played through the engine alone with a start delay.
    long writerOffset = 0;
    {
        auto g = game(Platforms[0]);
        Zevo::Sound* sound = nullptr;
        ASSERT_EQ(g->engine()->createSound(asset(values::Beep.path).toUtf8().constData(), ZEVO_CREATESAMPLE, nullptr, &sound),
            ZEVO_OK);
        g->run(0.1);
        Zevo::Channel* voice = nullptr;
        ASSERT_EQ(g->engine()->playSound(sound, nullptr, true, &voice), ZEVO_OK);
        unsigned long long parent = 0;
        ASSERT_EQ(voice->getDSPClock(nullptr, &parent), ZEVO_OK);
        const long at = long(parent) + 10 * g->block();
        ASSERT_EQ(voice->setDelay((unsigned long long)at, 0, true), ZEVO_OK);
        ASSERT_EQ(voice->setPaused(false), ZEVO_OK);
        g->run(0.6);
        sound->release();
        const Signal heard = g->finish();
        const Signal source = Signal::fromWav(asset(values::Beep.path));
        writerOffset = firstAbove(heard.left, 0) - firstAbove(source.left, 0) - at;
    }
    // A 16-bit source's 5 ms ramp crosses the threshold within its first samples; a lossy encoding blurs both
    // edges by a few more.
    const long tolerance = 16;
    for (const PlatformCase& p : Platforms) {
        for (const LoaderMode& mode : LoaderModes) {
            for (const EventCase& e : ExampleEvents) {
                SCOPED_TRACE(std::string(p.name) + " " + mode.name + " " + e.path);
                auto g = std::make_unique<Game>(banks(p),
                    QDir(output.path()).filePath(QStringLiteral("take%1.wav").arg(++mTakes)), pluginLibraries(),
                    mode.sarnelFlags, mode.engineFlags);
                ASSERT_TRUE(g->error().isEmpty()) << g->error().toStdString();
                // The reverb return would carry the ambience past its end.
                Zevo::Sarnel::Bus* reverb = nullptr;
                ASSERT_EQ(g->system()->getBus("bus:/Reverb", &reverb), ZEVO_OK);
                ASSERT_EQ(reverb->setMute(true), ZEVO_OK);
                Zevo::Sarnel::EventInstance* instance = g->create(e.path);
                ASSERT_NE(instance, nullptr);
                ASSERT_TRUE(g->error().isEmpty()) << g->error().toStdString();
                ProgrammerLine line;
                int played = 0;
                ASSERT_NO_FATAL_FAILURE(listen(instance, e, *g, line, played));
                if (e.parameter) {
                    ASSERT_EQ(instance->setParameterValue(e.parameter, e.value), ZEVO_OK);
                }
                const long start = g->now();
                ASSERT_EQ(instance->start(), ZEVO_OK);
                if (e.streamed && mode.sarnelFlags == 0) {
                    // With loader threads the stream opens on the engine's thread in wall-clock time: until its
                    // sound has started, the game mixes no faster than real time, as a game's output does.
                    const auto begun = std::chrono::steady_clock::now();
                    const auto giveUp = begun + std::chrono::seconds(30);
                    while (played == 0 && std::chrono::steady_clock::now() < giveUp) {
                        const long due = start + long(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count() * Rate);
                        if (g->now() < due)
                            g->update();
                        else
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                }
                long cue = 0;
                if (e.cued) {
                    g->run(1.0);
                    cue = g->now() - start;
                    ASSERT_EQ(instance->triggerCue(), ZEVO_OK);
                }
                // Mixed on past its model's end. An event whose master track holds the gain plug-in (the beep, and the
                // stinger through it) waits for the plug-in to go idle, which it never does: such an event is stopped.
                const long block = g->block();
                const Timing model = e.model(block, cue);
                ASSERT_EQ(instance->release(), ZEVO_OK);
                for (const long until = start + model.end + ticks(0.3); Zevo::Sarnel::isValidHandle(instance) && g->now() < until;)
                    g->update();
                if (Zevo::Sarnel::isValidHandle(instance)) {
                    ASSERT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
                }
                g->run(0.1);
                ASSERT_TRUE(g->error().isEmpty()) << g->error().toStdString();
                const Signal heard = g->finish();
                long first = -1, last = -1;
                for (long i = std::max(0L, start + writerOffset); i < heard.frames(); ++i) {
                    if (std::max(std::fabs(heard.left[size_t(i)]), std::fabs(heard.right[size_t(i)])) > 1e-4f) {
                        if (first < 0)
                            first = i;
                        last = i;
                    }
                }
                const long firstTick = first < 0 ? -1 : first - writerOffset - start;
                const long endTick = first < 0 ? -1 : last + 1 - writerOffset - start;
                const QString event = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(e.path).mid(7), QString::fromLatin1(mode.name));
                const QByteArray eventName = event.toUtf8();
                if (e.streamed && mode.sarnelFlags == 0) {
                    // It starts at its tick when its stream opened in time, else late, but by a second at most (a
                    // small file opening on a loaded machine), and then plays the whole file.
                    const long late = ticks(1.0);
                    record(p, eventName.constData(), QStringLiteral("first sample (ticks)"),
                        QStringLiteral("%1..%2").arg(model.first).arg(model.first + late), QString::number(firstTick),
                        firstTick >= model.first - tolerance && firstTick <= model.first + late);
                    record(p, eventName.constData(), QStringLiteral("end after first (ticks)"),
                        QString::number(model.end - model.first), QString::number(endTick - firstTick),
                        std::labs(endTick - firstTick - (model.end - model.first)) <= tolerance);
                    continue;
                }
                record(p, eventName.constData(), QStringLiteral("first sample (ticks)"),
                    model.firstSlack ? QStringLiteral("%1..%2").arg(model.first).arg(model.first + model.firstSlack)
                                     : QString::number(model.first),
                    QString::number(firstTick),
                    firstTick >= model.first - tolerance && firstTick <= model.first + model.firstSlack + tolerance);
                record(p, eventName.constData(), QStringLiteral("end (ticks)"),
                    model.endSlack || model.endLate
                        ? QStringLiteral("%1..%2").arg(model.end - model.endSlack).arg(model.end + model.endLate)
                        : QString::number(model.end),
                    QString::number(endTick),
                    endTick >= model.end - model.endSlack - tolerance && endTick <= model.end + model.endLate + tolerance);
                if (e.programmer)
                    record(p, eventName.constData(), QStringLiteral("asks the game for its line"), QStringLiteral("1"),
                        QString::number(line.created), line.created == 1);
            }
        }
    }
}
