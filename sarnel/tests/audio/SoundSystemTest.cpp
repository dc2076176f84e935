// The sound system over a real runtime on the no-sound outputs: output and driver choice from
// the audio settings, speaker modes, the order of its signals around the runtime, the game link
// (refused and made over loopback), the engine's log lines and the speaker-mode conversions.
#include "SoundSystem.h"

#include "Framework/Environment.h"
#include "Log.h"
#include "LoopbackPort.h"
#include "LoggingHistory.h"
#include "../framework/LogWatch.h"
#include "ToolSettingsTestSupport.h"
#include "UnitOfWork.h"
#include "WarningCatcher.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include "zevo.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace {

using SoundSystemTest = ToolSettingsTest;

// Outputs are chosen and compared by plug-in name, so these strings must match the engine's
// spelling exactly.
const char* const kNoSound = "Zevo NoSound Output";
const char* const kNoSoundNonRealTime = "Zevo NoSound Output - Non real-time";

QString outputName(const SoundSystem& sound)
{
    // The running plug-in's handle is the key into the list of outputs. A handle that is not
    // listed gives an empty name, so the comparison in the test fails instead of crashing.
    return sound.outputPlugins().value(sound.currentOutputPlugin());
}

/// A game runtime listening for the tool on 127.0.0.1 at `port`, updated by the test.
Zevo::Manager* startGame(quint16 port)
{
    Zevo::Manager* game = nullptr;
    // Returns null on failure. On success the caller owns the runtime and has to release it.
    if (Zevo::Manager::create(false, &game) != ZEVO_OK)
        return nullptr;
    ZEVO_ADVANCEDSETTINGS settings;
    memset(&settings, 0, sizeof(settings));
    settings.cbSize = sizeof(settings);
    // The current settings are read first, with cbSize already filled in, so writing them back
    // changes the port and the bind address and nothing else.
    game->system()->getAdvancedSettings(&settings);
    settings.profilerPort = port;
    // Bound to loopback, the game's port cannot be reached from other machines.
    settings.profilerBindAddress = "127.0.0.1";
    // The settings and the output have to be in place before init starts the runtime. The chain
    // stops at the first step that fails, and the half-built runtime is released.
    if (game->system()->setAdvancedSettings(&settings) != ZEVO_OK
        || game->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK
        || game->init(32, ZEVO_SARNEL_INIT_LIVE_CONNECTION | ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr) != ZEVO_OK) {
        game->release();
        return nullptr;
    }
    return game;
}

/// Updates both runtimes until `condition` holds, at most 5 s.
bool updateUntil(SoundSystem& sound, Zevo::Manager* game, const std::function<bool()>& condition)
{
    // A steady clock keeps the limit at five seconds even if the system time is changed during the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the first update, so one that already holds costs no update
    // at all.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The link has two ends and both run on this thread, so each round updates the tool and
        // then the game. Updating one alone would leave the other end without a turn to answer.
        EXPECT_EQ(sound.runtime()->update(), ZEVO_OK);
        EXPECT_EQ(game->update(), ZEVO_OK);
    }
    return true;
}

} // namespace

TEST_F(SoundSystemTest, AParentlessSoundSystemRunsTheNoSoundOutputWithoutServices)
{
    // The setting names the non-real-time output, yet the plain one is expected below: without a
    // parent the stored choice is not applied.
    audio->setDriverName(QString::fromLatin1(kNoSoundNonRealTime));
    SoundSystem sound;
    // Construction starts nothing. There is no runtime and no sample rate until reinitialize is
    // called.
    EXPECT_EQ(sound.runtime(), nullptr);
    EXPECT_EQ(sound.outputSampleRate(), 0);
    sound.reinitialize();
    ASSERT_NE(sound.runtime(), nullptr);
    ASSERT_NE(sound.system(), nullptr);
    EXPECT_EQ(outputName(sound), QString::fromLatin1(kNoSound));
    EXPECT_EQ(sound.outputSampleRate(), 48000);
    // 6 is the 5.1 mode, the one a sound system has before another is set.
    EXPECT_EQ(sound.speakerMode(), 6);
    // These services are missing because there is no parent. The last test of this file finds the
    // profiler and the plug-ins on a project's sound system.
    EXPECT_EQ(sound.profiler(), nullptr);
    EXPECT_EQ(sound.metering(), nullptr);
    EXPECT_EQ(sound.instrumentation(), nullptr);
    EXPECT_EQ(sound.plugins(), nullptr);
    EXPECT_FALSE(sound.runtime()->monitoring()->isRequested(2));
    EXPECT_FALSE(sound.runtime()->monitoring()->isRequested(6));
}

TEST_F(SoundSystemTest, TheChosenOutputIsTakenByNameAndItsDeviceOnlyThen)
{
    // Even a plain QObject as parent makes the sound system follow the audio settings. It must be
    // declared before the sound system: the child is then destroyed first and leaves its parent,
    // which would otherwise delete an object on the stack.
    QObject owner;
    struct Case {
        const char* driverName;
        const char* runningOutput;
        bool listsDrivers; // the chosen output's drivers; the device-less default has none
    } cases[] = {
        { kNoSoundNonRealTime, kNoSoundNonRealTime, true },
        { kNoSound, kNoSound, true },
        // No plug-in of that name: the platform's default output, which finds no device here
        // and leaves the tool on the no-sound output.
        { "No Such Output", kNoSound, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driverName);
        audio->setDriverName(QString::fromLatin1(c.driverName));
        // A device no driver has: driver 0 is taken.
        audio->setDevice(QUuid::createUuid(), QStringLiteral("Gone"));
        SoundSystem sound(&owner);
        sound.reinitialize();
        ASSERT_NE(sound.system(), nullptr);
        EXPECT_EQ(outputName(sound), QString::fromLatin1(c.runningOutput));
        // Starts at -1 so that the expected 0 can only come from the engine.
        int driver = -1;
        ASSERT_EQ(sound.system()->getDriver(&driver), ZEVO_OK);
        EXPECT_EQ(driver, 0);
        // In the third case the running output lists no drivers although the engine still reports
        // driver 0, so the list and the index are checked separately.
        EXPECT_EQ(!sound.drivers().isEmpty(), c.listsDrivers);
        if (c.listsDrivers) {
            EXPECT_TRUE(sound.drivers().values().contains(sound.currentDriverId()));
        }
    }
}

TEST_F(SoundSystemTest, AStartOnAnOutputWithoutDevicesChoosesNoDriverAndLogsNoFailure)
{
    QObject owner;
    // No plug-in of that name: the platform's default output, which finds no device here.
    audio->setDriverName(QStringLiteral("No Such Output"));
    // Created before the sound system, so that warnings from its construction and its start are
    // caught.
    WarningCatcher warnings;
    SoundSystem sound(&owner);
    sound.reinitialize();
    ASSERT_NE(sound.system(), nullptr);
    // With a real device a driver may rightly be chosen, so the check below would say nothing
    // about an output without devices.
    if (!sound.drivers().isEmpty())
        GTEST_SKIP() << "this machine has a sound device";
    EXPECT_FALSE(warnings.caught().join(QLatin1Char('\n')).contains(QLatin1String("setDriver")))
        << warnings.caught().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SoundSystemTest, AWavWriterChosenUnderTestAutomationIsNoOutputForAStartWithoutIt)
{
    // Only the plain WAV writer depends on the automation flag. The other names come back as
    // stored, and none of these outputs has to exist on the machine, because this is a mapping of
    // names.
    const struct {
        const char* stored;
        bool automation;
        const char* started;
    } cases[] = {
        { "Zevo WavWriter Output", false, "" },
        // The non-real-time writer is chosen by code that renders, not on the audio page.
        { "Zevo WavWriter Output - Non real-time", false, "Zevo WavWriter Output - Non real-time" },
        { "Zevo WavWriter Output", true, "Zevo WavWriter Output" },
        { kNoSound, false, kNoSound },
        { "Zevo WASAPI Output", false, "Zevo WASAPI Output" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundSystem::outputToStart(QString::fromLatin1(c.stored), c.automation), QString::fromLatin1(c.started))
            << c.stored << " " << c.automation;

    // This run: the WAV writer runs, writing its file, only under test automation.
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    const QString previous = QDir::currentPath();
    // The writer creates its file in the current folder, so the test moves to a temporary one and
    // remembers the old path.
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    {
        // The inner scope destroys the sound system before the folder is listed, so a writer that
        // ran has let go of its file by then.
        QObject owner;
        audio->setDriverName(QStringLiteral("Zevo WavWriter Output"));
        SoundSystem sound(&owner);
        sound.reinitialize();
        ASSERT_NE(sound.system(), nullptr);
        // Comparing two truth values lets one line serve both kinds of run: the writer must run
        // under automation and must not run without it.
        EXPECT_EQ(outputName(sound) == QStringLiteral("Zevo WavWriter Output"), isTestAutomationEnabled());
    }
    audio->setDriverName(QString::fromLatin1(kNoSound));
    // Left before the temporary folder is destroyed, because some platforms refuse to remove the
    // current folder of a process.
    QDir::setCurrent(previous);
    if (!isTestAutomationEnabled()) {
        EXPECT_TRUE(QDir(working.path()).entryList(QDir::Files).isEmpty()) << "the writer wrote into the working folder";
    }
}

TEST_F(SoundSystemTest, ANewOutputOrDeviceStartsTheRuntimeAgain)
{
    QObject owner;
    audio->setDriverName(QString::fromLatin1(kNoSoundNonRealTime));
    SoundSystem sound(&owner);
    sound.reinitialize();
    // The spies are attached after the first start, so they count restarts alone. Two setting
    // changes give two stops and two starts, even though no driver has the new device id.
    QSignalSpy stops(&sound, &SoundSystem::uninitialized);
    QSignalSpy starts(&sound, &SoundSystem::initialized);
    audio->setDriverName(QString::fromLatin1(kNoSound));
    audio->setDevice(QUuid::createUuid(), QStringLiteral("Other"));
    EXPECT_EQ(stops.count(), 2);
    EXPECT_EQ(starts.count(), 2);
    EXPECT_EQ(outputName(sound), QString::fromLatin1(kNoSound));

    // A parentless one does not follow the settings.
    SoundSystem parentless;
    parentless.reinitialize();
    QSignalSpy parentlessStops(&parentless, &SoundSystem::uninitialized);
    // The first sound system follows this change as well. The spy watches the parentless one,
    // which must not stop.
    audio->setDriverName(QString::fromLatin1(kNoSoundNonRealTime));
    EXPECT_EQ(parentlessStops.count(), 0);
}

TEST_F(SoundSystemTest, UninitializedIsEmittedWhileTheOldRuntimeStillExists)
{
    QObject owner;
    SoundSystem sound(&owner);
    sound.reinitialize();
    // Kept for comparing addresses. After the restart it points to a released runtime and must not
    // be dereferenced.
    Zevo::Manager* old = sound.runtime();
    QList<Zevo::Manager*> seen;
    // The lambda asks for the runtime at the moment of the signal. Seeing the old pointer proves
    // that listeners can still let go of things that belong to it.
    QObject::connect(&sound, &SoundSystem::uninitialized, [&] { seen << sound.runtime(); });
    QStringList order;
    QObject::connect(&sound, &SoundSystem::speakerFormatChanged, [&] { order << "speakerFormatChanged"; });
    QObject::connect(&sound, &SoundSystem::initialized, [&] { order << "initialized"; });
    sound.reinitialize();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first(), old);
    // Compared with null and not with the old pointer, since a new runtime may be given the same
    // address.
    EXPECT_NE(sound.runtime(), nullptr);
    // Listeners hear of the speaker format before they are told that the runtime is ready, and
    // they hear of it on a restart with an unchanged mode too.
    EXPECT_EQ(order, (QStringList { "speakerFormatChanged", "initialized" }));

    // Emits the signal a second time and leaves the getters at null, zero or empty values. The
    // repeated call below finds no runtime and emits nothing, so the count stays at 2.
    sound.uninitialize();
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(sound.runtime(), nullptr);
    EXPECT_EQ(sound.system(), nullptr);
    EXPECT_TRUE(sound.outputPlugins().isEmpty());
    EXPECT_EQ(sound.currentOutputPlugin(), 0u);
    EXPECT_TRUE(sound.currentDriverId().isNull());
    // Nothing to release a second time.
    sound.uninitialize();
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(SoundSystemTest, OtherSystemsRunOnTheToolsOutputWithTheirOwnFormatAndSettings)
{
    QObject owner;
    audio->setDriverName(QString::fromLatin1(kNoSoundNonRealTime));
    SoundSystem sound(&owner);
    sound.reinitialize();
    ZEVO_ADVANCEDSETTINGS advanced {};
    advanced.cbSize = int(sizeof(advanced));
    // A recognisable value to look for in the created system. It shows whether the caller's
    // settings arrived.
    advanced.vorbisCodecPoolSize = 7;
    struct Case {
        int speakerMode;
        unsigned int flags;
        const ZEVO_ADVANCEDSETTINGS* settings;
    } cases[] = {
        { 3, 2, &advanced }, // as the sandbox asks, without serving live update
        { 7, 6, nullptr },   // as the repacker asks, on a 7.1 platform
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speakerMode);
        // A new catcher for each case, so that a warning is charged to the case that caused it.
        WarningCatcher failures;
        Zevo::Sarnel::System* other = sound.createOtherSystem(c.speakerMode, c.flags, c.settings);
        ASSERT_NE(other, nullptr);
        Zevo::System* engine = nullptr;
        ASSERT_EQ(other->getLowLevelSystem(&engine), ZEVO_OK);
        ASSERT_NE(engine, nullptr);
        // The other system has an engine of its own. It takes over the tool's choice of output,
        // not the tool's running engine.
        EXPECT_NE(engine, sound.system());
        unsigned int plugin = 0;
        ASSERT_EQ(engine->getOutputByPlugin(&plugin), ZEVO_OK);
        char name[256] = {};
        ASSERT_EQ(engine->getPluginInfo(plugin, nullptr, name, int(sizeof(name)), nullptr), ZEVO_OK);
        EXPECT_STREQ(name, kNoSoundNonRealTime);
        int rate = 0;
        ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_DEFAULT;
        int raw = -1;
        ASSERT_EQ(engine->getSoftwareFormat(&rate, &mode, &raw), ZEVO_OK);
        EXPECT_EQ(rate, 48000);
        EXPECT_EQ(int(mode), c.speakerMode);
        ZEVO_ADVANCEDSETTINGS read {};
        read.cbSize = int(sizeof(read));
        ASSERT_EQ(engine->getAdvancedSettings(&read), ZEVO_OK);
        // True on both sides for the first case and false on both for the second: the 7 must be
        // there exactly when settings were passed. This relies on the engine's default being a
        // different number.
        EXPECT_EQ(read.vorbisCodecPoolSize == 7, c.settings != nullptr);
        EXPECT_EQ(failures.caught(), QStringList());
        // The caller owns the system it is given and has to release it.
        EXPECT_EQ(other->release(), ZEVO_OK);
    }

    // A step that fails is logged, and the system still comes back for its caller to find out.
    WarningCatcher failures;
    // 99 is no speaker mode. The result is not null even so, which means a caller cannot take a
    // returned system as proof that its format was accepted, and it has to release this one too.
    Zevo::Sarnel::System* odd = sound.createOtherSystem(99, 2, nullptr);
    ASSERT_NE(odd, nullptr);
    ASSERT_EQ(failures.caught().size(), 2);
    EXPECT_TRUE(failures.caught().at(1).contains(QStringLiteral("setSoftwareFormat")));
    EXPECT_EQ(odd->release(), ZEVO_OK);
}

TEST_F(SoundSystemTest, SpeakerModesReinitialiseOnlyWhenTheyChange)
{
    QObject owner;
    SoundSystem sound(&owner);
    sound.reinitialize();
    QSignalSpy formats(&sound, &SoundSystem::speakerFormatChanged);
    QSignalSpy starts(&sound, &SoundSystem::initialized);
    // 6 is already the mode, so nothing restarts. Going to 3 restarts once and announces one new
    // format.
    sound.setSpeakerMode(6);
    EXPECT_EQ(starts.count(), 0);
    sound.setSpeakerMode(3);
    EXPECT_EQ(sound.speakerMode(), 3);
    EXPECT_EQ(starts.count(), 1);
    EXPECT_EQ(formats.count(), 1);
    ZEVO_SPEAKERMODE running = ZEVO_SPEAKERMODE_DEFAULT;
    ASSERT_EQ(sound.system()->getSoftwareFormat(nullptr, &running, nullptr), ZEVO_OK);
    EXPECT_EQ(int(running), 3);

    // The default mode is replaced by the one the engine runs with.
    sound.setSpeakerMode(0);
    ASSERT_EQ(sound.system()->getSoftwareFormat(nullptr, &running, nullptr), ZEVO_OK);
    EXPECT_NE(sound.speakerMode(), 0);
    // The stored mode is read back from the engine after the start. Keeping 0 would leave the
    // conversions based on the speaker mode without a real layout to work from.
    EXPECT_EQ(sound.speakerMode(), int(running));
}

TEST_F(SoundSystemTest, SpeakerAnglesAreTakenFromTheActiveSpeakers)
{
    QObject owner;
    SoundSystem sound(&owner);
    sound.setSpeakerMode(3);
    QMap<int, float> stereo = sound.speakerAngles();
    // The keys are speaker indices: 0 is left, with a negative angle, and 1 is right, at the
    // mirrored positive one.
    ASSERT_EQ(stereo.keys(), (QList<int> { 0, 1 }));
    EXPECT_LT(stereo.value(0), 0.0f);
    EXPECT_GT(stereo.value(1), 0.0f);
    EXPECT_FLOAT_EQ(stereo.value(0), -stereo.value(1));

    sound.setSpeakerMode(6);
    const QMap<int, float> surround = sound.speakerAngles();
    EXPECT_TRUE(surround.contains(2));
    EXPECT_FLOAT_EQ(surround.value(2), 0.0f);
    // 5.1 has six channels. At least five must have an angle, and it is left open whether the
    // sixth has one.
    EXPECT_GE(surround.size(), 5);
}

TEST_F(SoundSystemTest, AGameLinkIsRefusedAndForgottenSoNoReinitialiseRetriesIt)
{
    QObject owner;
    SoundSystem sound(&owner);
    sound.reinitialize();
    QSignalSpy state(&sound, &SoundSystem::connectionStateChanged);
    // Nothing listens on this port, so the attempt is refused and connectToGame returns false.
    const QString closed = QStringLiteral("localhost:%1").arg(freeLoopbackPort());
    EXPECT_FALSE(sound.connectToGame(closed, true));
    EXPECT_EQ(sound.connectionStatus(), QStringLiteral("Socket Error"));
    ASSERT_EQ(state.count(), 1);
    EXPECT_FALSE(state.takeFirst().at(0).toBool());
    // The refused address is dropped and reconnecting is switched off although true was passed.
    // The restart below therefore makes no attempt, which shows as no further signal.
    EXPECT_TRUE(sound.lastAddress().isEmpty());
    EXPECT_FALSE(sound.autoReconnect());
    sound.reinitialize();
    EXPECT_EQ(state.count(), 0);

    // While the runtime reports a link, a restart connects again.
    EXPECT_EQ(sound.connected(nullptr), ZEVO_OK);
    ASSERT_EQ(state.count(), 1);
    EXPECT_TRUE(state.takeFirst().at(0).toBool());
    EXPECT_TRUE(sound.isConnected());
    sound.reinitialize();
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(sound.disconnected(nullptr), ZEVO_OK);
    EXPECT_FALSE(sound.isConnected());
    EXPECT_FALSE(state.last().at(0).toBool());

    sound.disconnectFromGame();
    EXPECT_FALSE(sound.autoReconnect());
    EXPECT_FALSE(state.last().at(0).toBool());
}

TEST_F(SoundSystemTest, TheToolLinksToAGameAndReportsTheLinkAsItChanges)
{
    const quint16 port = freeLoopbackPort();
    Zevo::Manager* game = startGame(port);
    ASSERT_NE(game, nullptr);
    QObject owner;
    SoundSystem sound(&owner);
    sound.reinitialize();
    ASSERT_NE(sound.runtime(), nullptr);
    QSignalSpy state(&sound, &SoundSystem::connectionStateChanged);
    const QString address = QStringLiteral("LocalHost:%1").arg(port);
    ASSERT_TRUE(sound.connectToGame(address, false));
    EXPECT_EQ(sound.lastAddress(), address) << "kept as given";
    ASSERT_EQ(state.count(), 1);
    // A true result means that the attempt has begun. The link itself comes with later updates of
    // both runtimes.
    EXPECT_FALSE(state.takeFirst().at(0).toBool()) << "not linked until the runtime says so";
    EXPECT_EQ(sound.connectionStatus(), QStringLiteral("Connecting"));
    ASSERT_TRUE(updateUntil(sound, game, [&] { return sound.isConnected(); }));
    EXPECT_EQ(sound.connectionStatus(), QStringLiteral("Connected"));
    // How many signals a handshake takes is not fixed, so the test asks for at least one and looks
    // at the last.
    ASSERT_GE(state.count(), 1);
    EXPECT_TRUE(state.last().at(0).toBool());
    EXPECT_TRUE(game->liveUpdate()->isConnected());

    // Pausing reaches the runtime, and a rebuilt runtime starts paused while the pause stands.
    sound.pauseLiveUpdate(true);
    // The pause is kept by the sound system and not just by the runtime, which is replaced in the
    // restart below.
    EXPECT_TRUE(sound.runtime()->liveUpdate()->isPaused());
    state.clear();
    sound.reinitialize();
    EXPECT_TRUE(sound.runtime()->liveUpdate()->isPaused());
    // The new runtime starts without a link, so both sides need updates again before the tool
    // counts as connected.
    ASSERT_TRUE(updateUntil(sound, game, [&] { return sound.isConnected(); })) << "the restart links again";
    sound.pauseLiveUpdate(false);
    EXPECT_FALSE(sound.runtime()->liveUpdate()->isPaused());

    state.clear();
    sound.disconnectFromGame();
    // The tool's side is closed at once, without an update. The game learns of it only while being
    // updated, hence the wait before its release.
    EXPECT_FALSE(sound.isConnected());
    EXPECT_EQ(sound.connectionStatus(), QStringLiteral("Disconnected"));
    ASSERT_GE(state.count(), 1);
    EXPECT_FALSE(state.last().at(0).toBool());
    ASSERT_TRUE(updateUntil(sound, game, [&] { return !game->liveUpdate()->isConnected(); }));
    EXPECT_EQ(game->release(), ZEVO_OK);
}

TEST(SoundSystemAddress, HostAndPortComeFromTheAddressText)
{
    // 9264 is used when no port is given, also after a lone colon as in "game-pc:". Port text
    // outside 1 to 65535, or not a number, gives -1: 65535 passes while 70000 and 0 do not. The
    // host is returned even then, so callers must check the port before connecting.
    struct Case {
        const char* address;
        const char* host;
        int port;
    } cases[] = {
        { "localhost", "127.0.0.1", 9264 },
        { "LocalHost:1234", "127.0.0.1", 1234 },
        { "game-pc:", "game-pc", 9264 },
        { "10.0.0.2:abc", "10.0.0.2", -1 },
        { "10.0.0.2:70000", "10.0.0.2", -1 },
        { "10.0.0.2:0", "10.0.0.2", -1 },
        { "10.0.0.2:-5", "10.0.0.2", -1 },
        { "10.0.0.2:65535", "10.0.0.2", 65535 },
        { "10.0.0.2:1", "10.0.0.2", 1 },
        { "", "", 9264 },
        // IPv6: a port only after the bracketed address; a bare one's colons separate none.
        { "[::1]:1", "::1", 1 },
        { "[::1]", "::1", 9264 },
        { "::1", "::1", 9264 },
        { "[fe80::2]:9000", "fe80::2", 9000 },
        { "[::1]:abc", "::1", -1 },
        { "[::1]x", "::1", -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const auto target = SoundSystem::parseGameAddress(QString::fromLatin1(c.address));
        EXPECT_EQ(target.first, QString::fromLatin1(c.host));
        EXPECT_EQ(target.second, c.port);
    }
}

TEST_F(SoundSystemTest, EngineLogLinesKeepTheirLevelAndVerboseOnesNeedVerboseLogging)
{
    LoggingHistory* history = LoggingHistory::instance();
    // The history is shared by the whole process, so its verbose switch is saved here and put back
    // at the end.
    const bool wasVerbose = history->isVerboseLoggingEnabled();
    // With both flags set the error wins over the warning. A plain log line is dropped unless
    // verbose logging is on.
    struct Case {
        uint32_t flags;
        bool verbose;
        int level; // -1: no line
    } cases[] = {
        { ZEVO_DEBUG_ERROR, false, LogLevelError },
        { ZEVO_DEBUG_WARNING, false, LogLevelWarning },
        { ZEVO_DEBUG_ERROR | ZEVO_DEBUG_WARNING, false, LogLevelError },
        { ZEVO_DEBUG_LOG, false, -1 },
        { ZEVO_DEBUG_LOG, true, LogLevelVerbose },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        history->setVerboseLoggingEnabled(c.verbose);
        // The two leading spaces must survive and the line break at the end must go. The index is
        // raised here, which is why the expected text uses index - 1.
        const QByteArray message = QStringLiteral("  line %1 of the engine\n").arg(index++).toUtf8();
        QList<LoggingHistory::Message> added;
        {
            // The watch lives just for this block, so its messages are copied out before it ends.
            const LogWatch log;
            EXPECT_EQ(SoundSystem::engineLogCallback(c.flags, "/src/engine/zevo_mixer.cpp", 42, "Mixer::run",
                                                     message.constData()),
                      ZEVO_OK);
            added = log.messages();
        }
        if (c.level < 0) {
            EXPECT_TRUE(added.isEmpty());
            continue;
        }
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(added.first().category, int(LogCategoryRuntime));
        EXPECT_EQ(added.first().level, c.level);
        // The folder is cut from the path and brackets are added to the function name. One space
        // follows the colon, then the message's own two, which makes three.
        EXPECT_EQ(added.first().text,
                  QStringLiteral("zevo_mixer.cpp(42), Mixer::run():   line %1 of the engine").arg(index - 1));
    }
    history->setVerboseLoggingEnabled(wasVerbose);
}

TEST(SoundSystemConversions, SpeakerModesChannelFormatsAndCounts)
{
    SoundSystem sound; // never started: its speaker mode is 5.1
    // Channel formats: Unknown -1, Mono 0, Stereo 1, Surround 2, Quad 3, 5.0 4, 5.1 5, 7.1 6.
    const int formatModes[][2] = { { -1, 2 }, { 0, 2 }, { 1, 3 }, { 2, 6 }, { 3, 4 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 9, 2 } };
    for (const auto& c : formatModes)
        EXPECT_EQ(sound.speakerModeForChannelFormat(c[0]), c[1]) << c[0];
    // Modes 0, 1 and 8 have no fixed layout in this table and count as 16 channels.
    const int modeCounts[][2] = { { 0, 16 }, { 1, 16 }, { 2, 1 }, { 3, 2 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 8 }, { 8, 16 } };
    for (const auto& c : modeCounts)
        EXPECT_EQ(SoundSystem::channelCountForSpeakerMode(c[0]), c[1]) << c[0];
    const int formatCounts[][2] = { { -1, 1 }, { 0, 1 }, { 1, 2 }, { 2, 6 }, { 3, 4 }, { 4, 5 }, { 5, 6 }, { 6, 8 } };
    for (const auto& c : formatCounts)
        EXPECT_EQ(sound.channelCountForChannelFormat(c[0]), c[1]) << c[0];
    // Not a full inverse of the first table: modes 0, 1 and 8 have no format of their own and come
    // back as Surround.
    const int modeFormats[][2] = { { 0, 2 }, { 1, 2 }, { 2, 0 }, { 3, 1 }, { 4, 3 }, { 5, 4 }, { 6, 5 }, { 7, 6 }, { 8, 2 } };
    for (const auto& c : modeFormats)
        EXPECT_EQ(SoundSystem::channelFormatForSpeakerMode(c[0]), c[1]) << c[0];
    // Counts without an exact mode get a larger one: 3 channels take mode 5 with five, and 7 take
    // mode 7 with eight. The counts 0 and 9 fall outside and give mode 1.
    const int countModes[][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 5 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 7 }, { 8, 7 }, { 9, 1 } };
    for (const auto& c : countModes)
        EXPECT_EQ(SoundSystem::speakerModeForChannelCount(c[0]), c[1]) << c[0];
    // Indexed by channel count. From 1 to 8 a mask has as many bits set as there are channels:
    // 0x33 has four, and 0xF7 has seven, leaving out bit 3. Counts outside that range give a mask
    // with every bit set.
    const uint32_t masks[] = { 0xFFFFFFFFu, 0x1, 0x3, 0x7, 0x33, 0x37, 0x3F, 0xF7, 0xFF, 0xFFFFFFFFu };
    for (int count = 0; count <= 9; ++count)
        EXPECT_EQ(SoundSystem::channelMaskForChannelCount(count), masks[count]) << count;
    // Quad, mode 4, does not count as surround although it has four channels.
    for (int mode = 0; mode <= 8; ++mode)
        EXPECT_EQ(SoundSystem::isSurroundSpeakerMode(mode), mode >= 5 && mode <= 7) << mode;
    // Mono and unknown formats share panner format 0, stereo has 1, and the wider formats tested
    // here use 2.
    const int panners[][2] = { { 0, 0 }, { -1, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 6, 2 } };
    for (const auto& c : panners)
        EXPECT_EQ(sound.pannerFormatForChannelFormat(c[0]), c[1]) << c[0];
    // Surround follows the output.
    sound.setSpeakerMode(7);
    EXPECT_EQ(sound.speakerModeForChannelFormat(2), 7);
    EXPECT_EQ(sound.channelCountForChannelFormat(2), 8);
}

TEST(SoundSystemTime, SecondsBecomeWholeSamplesAtTheOutputRate)
{
    SoundSystem sound;
    EXPECT_EQ(sound.secondsToSamples(1.0), 0); // no rate before the first start
    sound.reinitialize();
    EXPECT_EQ(sound.secondsToSamples(1.0), 48000);
    EXPECT_EQ(sound.secondsToSamples(0.25), 12000);
    // The length is given as a fraction of the rate, so the product is 1.5 samples. Cutting off
    // the fraction would give 1.
    EXPECT_EQ(sound.secondsToSamples(1.5 / 48000.0), 2); // 1.5 samples: halves go up
    EXPECT_EQ(sound.secondsToSamples(0.0), 0);
}

TEST_F(SoundSystemTest, AProjectsObjectsReachItsSoundSystemWhichPausesWhileChangesAreIgnored)
{
    WorkspaceDataSet project;
    ASSERT_NE(project.workspace(), nullptr);
    // The data set has already created and started this one, so the runtime is there without a
    // call to reinitialize.
    SoundSystem* sound = project.soundSystem();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->parent(), &project);
    EXPECT_NE(sound->runtime(), nullptr);
    EXPECT_NE(sound->profiler(), nullptr);
    EXPECT_NE(sound->plugins(), nullptr);
    EXPECT_EQ(soundSystemForObject(project.workspace()), sound);
    EXPECT_EQ(soundSystemForObject(nullptr), nullptr);

    // The sound system follows the unit of work by itself: live update is paused while changes are
    // ignored and resumes afterwards, with no call on the sound system.
    project.unitOfWork()->setIgnoringChanges(true);
    EXPECT_TRUE(sound->isLiveUpdatePaused());
    project.unitOfWork()->setIgnoringChanges(false);
    EXPECT_FALSE(sound->isLiveUpdatePaused());
}
