// A project's sound system linked to a game over 127.0.0.1: the game loads the master bank that
// the tool's bank builder wrote from the project, the tool's fader edits reach the game while the
// link runs (and not while it is paused), and the game's metering reaches the tool's meters while
// linked; unlinked, the tool's own records drive them.
#include "../model/ProjectModelTestSupport.h"
#include "../model/Runtime/RuntimeEventTestSupport.h"

#include "BankBuildWait.h"
#include "BankBuilder.h"
#include "Model/Bank.h"
#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerGroup.h"
#include "Model/Platform.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "LoggingHistory.h"
#include "LoopbackPort.h"
#include "Profiler/ProfilerAudioCapture.h"
#include "Profiler/ProfilerSessionData.h"
#include "SoundSystemInstrumentation.h"
#include "SoundSystemProfiler.h"
#include "SoundSystemMetering.h"
#include "Workspace/LiveUpdateIndicator.h"

#include "zevo.h"
#include "zevo_profile.h"
#include "zevo_busmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"
#include "zevo_weakhandle_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

/// A stereo game on the public interface, listening for the tool on 127.0.0.1 at `port`. It lives and updates
/// on a thread of its own, as a game process would: on the tool's thread, a packet that one end could send
/// only in part (its socket's send buffer was full) would wait for that end's next update while the other end
/// waits for the rest inside its own update, and then drops the link. The test steps the game along with the
/// tool; unstepped, the game still updates once a millisecond, its own frame clock. Every query runs on the
/// game's thread between two of its updates; the asking thread runs `whileWaiting` (the tool's update) until
/// the answer is in.
class Game
{
public:
    Game(quint16 port, std::function<void()> whileWaiting)
        : mWhileWaiting(std::move(whileWaiting))
        , mThread([this, port] { run(port); })
    {
    }
    ~Game()
    {
        call([this] { mStopping = true; });
        mThread.join();
        EXPECT_EQ(mUpdateResult, ZEVO_OK) << "the first failed update of the game";
    }

    ZEVO_RESULT load(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        return call([&] {
            Zevo::Sarnel::Bank* bank = nullptr;
            return mSystem->loadBankFile(name.constData(), 0, &bank);
        });
    }
    // Keeps the bus's mix alive without anything playing, so that the game reports the bus.
    ZEVO_RESULT lockBus(const QUuid& id)
    {
        return call([&] {
            const ZEVO_GUID guid = QUuid_toZevoGuid(id);
            Zevo::Sarnel::Bus* bus = nullptr;
            ZEVO_RESULT result = mSystem->getBusByID(&guid, &bus);
            if (result == ZEVO_OK)
                result = bus->lockChannelGroup();
            if (result == ZEVO_OK)
                result = mSystem->flushCommands();
            return result;
        });
    }
    // Starts an instance of the event with that id; it plays once its sample data is in.
    ZEVO_RESULT play(const QUuid& id)
    {
        return call([&] {
            const ZEVO_GUID guid = QUuid_toZevoGuid(id);
            Zevo::Sarnel::EventDescription* description = nullptr;
            Zevo::Sarnel::EventInstance* instance = nullptr;
            ZEVO_RESULT result = mSystem->getEventByID(&guid, &description);
            if (result == ZEVO_OK)
                result = description->createInstance(&instance);
            if (result == ZEVO_OK)
                result = instance->start();
            if (result == ZEVO_OK)
                result = instance->release();
            return result;
        });
    }
    // Instances of the event with that id that play now, as the game's playback system holds them.
    int playingInstances(const QUuid& id)
    {
        return call([&] {
            const ZEVO_GUID guid = QUuid_toZevoGuid(id);
            Zevo::PlaybackSystem* playback = mManager->playbackSystem();
            int playing = 0;
            for (int i = 0; i < playback->containerCount(); ++i) {
                Zevo::EventInstanceContainer* container = playback->container(i);
                if (!(container->model()->id() == guid))
                    continue;
                container->forEachStarted([&](Zevo::EventInstance* instance) {
                    playing += instance->playbackState() == Zevo::PlaybackState_Playing ? 1 : 0;
                });
            }
            return playing;
        });
    }
    bool linked()
    {
        return call([&] { return mManager && mManager->liveUpdate()->isConnected(); });
    }
    // The fader of the bus with that id as the game's model holds it; NaN when it has no such bus.
    float busVolume(const QUuid& id)
    {
        return call([&] {
            auto* bus = mManager->models().lookup()->get<Zevo::GroupBusModel>(QUuid_toZevoGuid(id));
            return bus ? bus->mVolume : NAN;
        });
    }
    // Runs `check` on the game's thread after each of its updates from now on; null stops it.
    void afterEachUpdate(std::function<void()> check)
    {
        call([&] { mAfterEachUpdate = std::move(check); });
    }
    // Lets the game make its next update now. Steps do not pile up: a game slower than the tool makes fewer
    // updates, never a burst of them between two looks at it.
    void step()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStepped = true;
        }
        mWake.notify_one();
    }

private:
    static bool& onAGameThread()
    {
        thread_local bool onIt = false;
        return onIt;
    }

    template <typename Task> auto call(Task task) -> decltype(task())
    {
        if (onAGameThread())
            return task();
        auto job = std::make_shared<std::packaged_task<decltype(task())()>>(std::move(task));
        auto answer = job->get_future();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mTasks.push_back([job] { (*job)(); });
        }
        mWake.notify_one();
        while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            mWhileWaiting();
        return answer.get();
    }

    void run(quint16 port)
    {
        onAGameThread() = true;
        EXPECT_EQ(Zevo::Sarnel::System::create(&mSystem), ZEVO_OK);
        Zevo::System* engine = nullptr;
        EXPECT_EQ(mSystem->getLowLevelSystem(&engine), ZEVO_OK);
        EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        EXPECT_EQ(engine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ZEVO_ADVANCEDSETTINGS settings;
        std::memset(&settings, 0, sizeof(settings));
        settings.cbSize = sizeof(settings);
        EXPECT_EQ(engine->getAdvancedSettings(&settings), ZEVO_OK);
        settings.profilerPort = port;
        settings.profilerBindAddress = "127.0.0.1";
        EXPECT_EQ(engine->setAdvancedSettings(&settings), ZEVO_OK);
        EXPECT_EQ(mSystem->initialize(
                      32, ZEVO_SARNEL_INIT_LIVE_CONNECTION | ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr),
            ZEVO_OK);
        EXPECT_EQ(Zevo::WeakHandleSystem::lookupManager(uint32_t(uintptr_t(mSystem)), &mManager), ZEVO_OK);
        auto nextFrame = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (!mStopping) {
            std::vector<std::function<void()>> tasks;
            bool update = false;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mWake.wait_until(lock, nextFrame, [this] { return mStepped || !mTasks.empty(); });
                tasks.swap(mTasks);
                update = mStepped || std::chrono::steady_clock::now() >= nextFrame;
                mStepped = false;
            }
            for (const std::function<void()>& task : tasks)
                task();
            if (!update || mStopping)
                continue;
            nextFrame = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
            const ZEVO_RESULT result = mSystem->update();
            if (mUpdateResult == ZEVO_OK)
                mUpdateResult = result;
            if (mAfterEachUpdate)
                mAfterEachUpdate();
        }
        EXPECT_EQ(mSystem->release(), ZEVO_OK);
    }

    const std::function<void()> mWhileWaiting;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::vector<std::function<void()>> mTasks;
    bool mStepped = false;
    // The rest belongs to the game's thread.
    Zevo::Sarnel::System* mSystem = nullptr;
    Zevo::Manager* mManager = nullptr;
    std::function<void()> mAfterEachUpdate;
    bool mStopping = false;
    ZEVO_RESULT mUpdateResult = ZEVO_OK;
    std::thread mThread;
};

class SoundSystemGameLinkTest : public ProjectMixerTest
{
protected:
    bool runsSoundSystem() const override { return true; }

    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(output.isValid());
        platform = qobject_cast<Platform*>(workspace->platforms().value(0));
        ASSERT_NE(platform, nullptr);
        edit([&] { workspace->setPropertyValue("builtBanksOutputDirectory", output.path()); });
        sfx = mixer->createGroupBus(QStringLiteral("SFX"));
        ASSERT_NE(sfx, nullptr);
        MasterBank* bank = nullptr;
        for (Bank* candidate : qobject_cast<MasterBankFolder*>(workspace->masterBankFolder())->banks())
            bank = bank ? bank : qobject_cast<MasterBank*>(candidate);
        ASSERT_NE(bank, nullptr);
        ASSERT_EQ(bank->build(platform, 88, 1), 0);
        bankPath = platform->builtBanksDirectory().value().filePath(QStringLiteral("Master Bank.bank"));
        ASSERT_TRUE(QFile::exists(bankPath));
        sfxMeterData = sfx->createMeterData();
        ASSERT_NE(sfxMeterData, nullptr);
    }

    // Steps the tool's runtime, and the game's when given, until the condition holds; at most 20 s, since a
    // packet may wait on the loopback connection's delayed acknowledgement.
    bool stepUntil(Game* game, const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool met = false;
        while (!(met = done()) && std::chrono::steady_clock::now() < deadline) {
            if (game)
                game->step();
            stepTool();
        }
        return met;
    }

    void stepTool() { EXPECT_EQ(sound->runtime()->update(), ZEVO_OK); }

    void setSfxVolume(float decibels)
    {
        edit([&] { sfx->setVolume(decibels); });
    }

    QTemporaryDir output;
    Platform* platform = nullptr;
    MixerGroup* sfx = nullptr;
    QString bankPath;
    MixerBusMeterData* sfxMeterData = nullptr;
};

} // namespace

TEST_F(SoundSystemGameLinkTest, AGameOnTheToolsBankFollowsItsEditsAndFeedsItsMetersWhileLinked)
{
    const quint16 port = freeLoopbackPort();
    Game game(port, [&] { stepTool(); });
    ASSERT_EQ(game.load(bankPath), ZEVO_OK);
    EXPECT_EQ(game.busVolume(sfx->id()), 0.0f) << "the game holds the bus the tool wrote";

    // The game reports the bus; the tool's own runtime plays nothing and reports no bus. Unlinked, the game's
    // records do not reach the tool.
    ASSERT_EQ(game.lockBus(sfx->id()), ZEVO_OK);
    QSignalSpy sfxMeters(sfxMeterData, &MixerBusMeterData::meterUpdated);
    for (int i = 0; i < 20; ++i) {
        game.step();
        ASSERT_EQ(sound->runtime()->update(), ZEVO_OK);
    }
    EXPECT_FALSE(sound->metering()->records().contains(sfx->id()));
    EXPECT_EQ(sfxMeters.count(), 0);

    ASSERT_TRUE(sound->connectToGame(QStringLiteral("localhost:%1").arg(port), false));
    ASSERT_TRUE(stepUntil(&game, [&] { return sound->isConnected() && game.linked(); }));
    EXPECT_EQ(sound->connectionStatus(), QStringLiteral("Connected"));

    // Linked, the game's records reach the tool's metering and the bus's meter.
    ASSERT_TRUE(stepUntil(&game, [&] { return sfxMeters.count() > 0; }));
    EXPECT_EQ(sound->metering()->records().value(sfx->id()).kind, int(SoundSystemMetering::BusKind));

    // A fader edit in the tool reaches the game's bus.
    setSfxVolume(-10.0f);
    ASSERT_TRUE(stepUntil(&game, [&] { return game.busVolume(sfx->id()) == -10.0f; }));

    // Paused, an edit is not sent: the next edit after the pause is the next the game sees. The look at the
    // bus runs after each of the game's updates, so that no value the bus takes goes unseen; what it holds
    // outlives a failed assertion here, until the game stops.
    auto sawPausedEdit = std::make_shared<std::atomic<bool>>(false);
    game.afterEachUpdate([&game, sawPausedEdit, id = sfx->id()] {
        if (game.busVolume(id) == -20.0f)
            *sawPausedEdit = true;
    });
    sound->pauseLiveUpdate(true);
    setSfxVolume(-20.0f);
    // Both sides go on updating while paused, so a paused edit that was sent would arrive.
    int pausedUpdates = 0;
    ASSERT_TRUE(stepUntil(&game, [&] { return ++pausedUpdates > 30; }));
    EXPECT_EQ(game.busVolume(sfx->id()), -10.0f) << "the edit made while paused reached the game";
    sound->pauseLiveUpdate(false);
    setSfxVolume(-30.0f);
    ASSERT_TRUE(stepUntil(&game, [&] { return game.busVolume(sfx->id()) == -30.0f; }));
    game.afterEachUpdate(nullptr);
    EXPECT_FALSE(*sawPausedEdit);

    // Once the link is down the tool's own records count again: stepping the tool alone still passes the
    // stored bus to its meter.
    sound->disconnectFromGame();
    ASSERT_TRUE(stepUntil(&game, [&] { return !sound->isConnected() && !game.linked(); }));
    sfxMeters.clear();
    ASSERT_TRUE(stepUntil(nullptr, [&] { return sfxMeters.count() > 0; }));
}

TEST_F(SoundSystemGameLinkTest, ASecondToolIsToldThatTheGameRefusedItAndLinksOnceTheFirstHasGone)
{
    const quint16 port = freeLoopbackPort();
    Game game(port, [&] { stepTool(); });
    ASSERT_EQ(game.load(bankPath), ZEVO_OK);

    // Another tool holds the game: a peer that sent the handshake.
    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(first.waitForConnected(10000));
    QByteArray init(21, '\0');
    const Zevo::ProfilePacketHeader header { 21, 0, 6, 1, 1, 0 };
    std::memcpy(init.data(), &header, sizeof header);
    const quint32 commands = 1;
    const quint32 stereo = 2;
    std::memcpy(init.data() + 12, &commands, 4);
    std::memcpy(init.data() + 16, &stereo, 4);
    first.write(init);
    ASSERT_TRUE(first.waitForBytesWritten(10000));
    ASSERT_TRUE(stepUntil(&game, [&] { return game.linked(); }));

    // This tool is turned away: it says so in its log and its status bar, and keeps retrying.
    LiveUpdateIndicator indicator(sound);
    QSignalSpy messages(LoggingHistory::instance(), &LoggingHistory::messageAdded);
    ASSERT_TRUE(sound->connectToGame(QStringLiteral("localhost:%1").arg(port), true));
    ASSERT_TRUE(stepUntil(&game, [&] { return sound->isRefused(); }));
    EXPECT_FALSE(sound->isConnected());
    EXPECT_TRUE(indicator.toolTip().startsWith(QStringLiteral("The game refused the connection: another tool is connected to it.")))
        << indicator.toolTip().toStdString();
    int refusals = 0;
    for (const QList<QVariant>& message : messages) {
        if (message.first().value<LoggingHistory::Message>().text.contains(QStringLiteral("refused live update: another tool is connected")))
            ++refusals;
    }
    EXPECT_EQ(refusals, 1);
    indicator.resize(indicator.sizeHint());
    indicator.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../live-update-refused.png")));

    // The first tool goes; the retry links this one, and the refusal is over.
    first.abort();
    ASSERT_TRUE(stepUntil(&game, [&] { return sound->isConnected(); }));
    EXPECT_FALSE(sound->isRefused());
    EXPECT_EQ(indicator.toolTip(), QStringLiteral("Click to Disconnect from Game"));
    sound->disconnectFromGame();
    ASSERT_TRUE(stepUntil(&game, [&] { return !sound->isConnected() && !game.linked(); }));
}

namespace {

// An event of the project whose single sound plays a 4 s tone, in a bank of its own, built with the master
// bank into a folder of the test's own.
class SoundSystemGameInstrumentTest : public RuntimeEventTest
{
protected:
    void SetUp() override
    {
        RuntimeEventTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(output.isValid());
        Platform* platform = qobject_cast<Platform*>(workspace->platforms().value(0));
        ASSERT_NE(platform, nullptr);
        edit([&] { workspace->setPropertyValue("builtBanksOutputDirectory", output.path()); });
        AudioFile* tone = generatedAudioFile(QStringLiteral("tone.wav"), 4 * 48000,
            [](int frame) { return 0.5 * std::sin(2.0 * M_PI * 440.0 * frame / 48000.0); });
        ASSERT_NE(tone, nullptr);
        single = placeSingleSound(0.0, 4.0, tone);
        ASSERT_NE(single, nullptr);
        auto* folder = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder());
        ASSERT_NE(folder, nullptr);
        Bank* sfx = make<Bank>("Bank");
        ASSERT_NE(sfx, nullptr);
        edit([&] {
            sfx->setName(QStringLiteral("SFX"));
            folder->addItem(sfx);
            sfx->addEvent(event);
        });
        // The builder encodes the tone into the bank's sample data; the master bank comes with it.
        BankBuilder builder(workspace, { sfx }, { platform });
        QStringList errors;
        ASSERT_TRUE(buildAndWait(builder, &errors));
        ASSERT_TRUE(errors.isEmpty()) << errors.value(0).toStdString();
        for (const char* name : { "Master Bank.bank", "SFX.bank" })
            banks.append(platform->builtBanksDirectory().value().filePath(QString::fromLatin1(name)));
    }

    // Steps the game and the tool until `done` holds, at most 30 s for each wait. The game also moves on by
    // itself: what the condition saw last is the answer.
    bool stepBothUntil(Game& game, const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool met = false;
        while (!(met = done()) && std::chrono::steady_clock::now() < deadline) {
            game.step();
            EXPECT_EQ(sound->runtime()->update(), ZEVO_OK);
        }
        return met;
    }

    QTemporaryDir output;
    SingleSound* single = nullptr;
    QStringList banks;
};

} // namespace

// Over the link the game plays the event, but a game builds no instrument entries into its event records (only
// the tool's own runtime, or a host reading its records in process, does), so the game leaves the sound's
// progress empty. The tool's own audition of the same event drives it while the game's records keep
// arriving: after every one of the tool's updates it reads a value between 0 and 1, growing as the audition plays.
TEST_F(SoundSystemGameInstrumentTest, ProgressComesFromTheToolsOwnAuditionNotFromTheLinkedGame)
{
    const quint16 port = freeLoopbackPort();
    Game game(port, [&] { EXPECT_EQ(sound->runtime()->update(), ZEVO_OK); });
    for (const QString& path : qAsConst(banks))
        ASSERT_EQ(game.load(path), ZEVO_OK) << path.toStdString();
    SoundSystemInstrumentation* instrumentation = sound->instrumentation();
    ASSERT_NE(instrumentation, nullptr);
    ASSERT_TRUE(sound->connectToGame(QStringLiteral("localhost:%1").arg(port), false));
    auto stepUntil = [&](const std::function<bool()>& done) { return stepBothUntil(game, done); };
    ASSERT_TRUE(stepUntil([&] { return sound->isConnected() && game.linked(); }));

    ASSERT_EQ(game.play(event->id()), ZEVO_OK);
    ASSERT_TRUE(stepUntil([&] { return game.playingInstances(event->id()) == 1; }));
    int updates = 0;
    stepUntil([&] { return ++updates > 50; });
    EXPECT_TRUE(instrumentation->instrumentMonitoring(single).isEmpty()) << "the game sends no instrument entries";

    twin->acquireEventInstance();
    ASSERT_NE(twin->eventInstance(), nullptr);
    twin->play();
    // The sound's data may still be loading; progress is read once the audition plays.
    ASSERT_TRUE(stepUntil([&] { return state() == Zevo::PlaybackState_Playing; })) << state();
    QList<double> progress;
    ASSERT_TRUE(stepUntil([&] {
        const QList<double> values = instrumentation->instrumentMonitoring(single);
        if (!values.isEmpty())
            progress.append(values.first());
        // The tool's runtime mixes in real time: the audition moves on with the clock, not with the updates.
        return !progress.isEmpty() && progress.last() > progress.first() + 0.05;
    })) << progress.size();
    EXPECT_TRUE(sound->isConnected()) << "the game's records kept arriving; the link says "
                                      << sound->connectionStatus().toStdString();
    EXPECT_GT(progress.last(), progress.first()) << "the progress grows as the audition plays";
    for (double value : qAsConst(progress)) {
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 1.0);
    }
    twin->stopImmediate();
    twin->releaseEventInstance();
}

namespace {

// The samples of a 16-bit WAV file after its 44-byte header.
QVector<qint16> wavSamples(const QString& path)
{
    QFile file(path);
    QVector<qint16> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
    for (int i = 44; i + 1 < bytes.size(); i += 2)
        samples.append(qint16(quint16(quint8(bytes[i])) | quint16(quint8(bytes[i + 1])) << 8));
    return samples;
}

QByteArray streamed(const ProfilerSessionData& data)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    data.write(stream);
    return bytes;
}

} // namespace

// Unlinked, the tool's own audition is recorded: the event's instance with its lifespan, the system's series,
// and the output audio as a capture whose file holds the tone; the data written and read back holds them too.
TEST_F(SoundSystemGameInstrumentTest, TheToolsOwnAuditionIsRecorded)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ProfilerSessionData data;
    data.setFileResolver([&](const QString& name) { return folder.filePath(name); });
    SoundSystemProfiler* profiler = sound->profiler();
    ASSERT_NE(profiler, nullptr);
    profiler->startRecording(&data);
    startPlaying();
    ASSERT_FALSE(HasFatalFailure());
    // A change of the output's channel layout starts a new capture: the one being written now, begun after the
    // tone started (on a loaded machine an earlier one may be the longest, and silent), holds it.
    const auto newest = [&]() -> const ProfilerAudioCapture* {
        return data.audioCaptures().isEmpty() ? nullptr : data.audioCaptures().last();
    };
    // The mixer thread's captures reach the session through this thread's event loop.
    ASSERT_TRUE(updateWithin([&] {
        QCoreApplication::processEvents();
        return data.endTime() > 0.5 && newest() && newest()->frameCount() > 4800;
    }))
        << data.endTime() << " s, captures: " << data.audioCaptures().size();
    const ProfilerAudioCapture* toneCapture = newest();
    twin->stopImmediate();
    ASSERT_TRUE(updateWithin([&] { return state() == Zevo::PlaybackState_Stopped; }));
    profiler->stopRecording();

    ASSERT_TRUE(data.events().contains(event->id()));
    const ProfilerEventData& recorded = data.events()[event->id()];
    ASSERT_EQ(recorded.instances.size(), 1);
    const ProfilerInstanceData& instance = recorded.instances[0];
    EXPECT_FLOAT_EQ(instance.playing.samples().first().value, 1.0f);
    EXPECT_FLOAT_EQ(instance.playing.last().value, 0.0f);
    EXPECT_GT(instance.endTime, instance.startTime);
    EXPECT_FALSE(data.global().cpuDsp.isEmpty());
    EXPECT_GT(data.global().memory.last().value, 0.0f);
    EXPECT_FLOAT_EQ(data.global().instances.last().value, 0.0f);

    ASSERT_FALSE(data.audioCaptures().isEmpty());
    const ProfilerAudioCapture* capture = toneCapture;
    EXPECT_FALSE(capture->isWriting());
    EXPECT_EQ(capture->sampleRate(), 48000);
    const QVector<qint16> samples = wavSamples(folder.filePath(capture->name()));
    ASSERT_EQ(samples.size(), capture->frameCount() * capture->channelCount());
    // The tone is 0.5 of full scale; the capture keeps its level.
    const qint16 loudest = *std::max_element(samples.cbegin(), samples.cend());
    EXPECT_GT(loudest, 4000);
    EXPECT_LT(loudest, 32767);

    ProfilerSessionData read;
    QByteArray bytes = streamed(data);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    read.read(in);
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(read.events()[event->id()].instances[0].playing.count(), instance.playing.count());
    ASSERT_EQ(read.audioCaptures().size(), data.audioCaptures().size());
    for (int i = 0; i < read.audioCaptures().size(); ++i)
        EXPECT_EQ(read.audioCaptures()[i]->frameCount(), data.audioCaptures()[i]->frameCount());
}

// Linked, the game's packets are what a session records: its system series and its event, while the tool's
// own audition of the same event, playing meanwhile, is left out.
TEST_F(SoundSystemGameInstrumentTest, ALinkedGameIsRecordedAndTheToolsOwnRuntimeLeftOut)
{
    const quint16 port = freeLoopbackPort();
    Game game(port, [&] { EXPECT_EQ(sound->runtime()->update(), ZEVO_OK); });
    for (const QString& path : qAsConst(banks))
        ASSERT_EQ(game.load(path), ZEVO_OK) << path.toStdString();
    ASSERT_TRUE(sound->connectToGame(QStringLiteral("localhost:%1").arg(port), false));
    auto stepUntil = [&](const std::function<bool()>& done) { return stepBothUntil(game, done); };
    ASSERT_TRUE(stepUntil([&] { return sound->isConnected() && game.linked(); }));

    QTemporaryDir folder;
    ProfilerSessionData data;
    data.setFileResolver([&](const QString& name) { return folder.filePath(name); });
    sound->profiler()->startRecording(&data);
    twin->acquireEventInstance();
    twin->play();
    ASSERT_TRUE(stepUntil([&] { return state() == Zevo::PlaybackState_Playing; })) << state();
    int updates = 0;
    ASSERT_TRUE(stepUntil([&] { return ++updates > 50 && !data.global().memory.isEmpty(); }));
    EXPECT_FALSE(data.events().contains(event->id())) << "the tool's own audition was recorded";

    ASSERT_EQ(game.play(event->id()), ZEVO_OK);
    ASSERT_TRUE(stepUntil([&] { return data.events().contains(event->id()); }));
    ASSERT_TRUE(stepUntil([&] { return data.endTime() > 0.3; }));
    twin->stopImmediate();
    sound->profiler()->stopRecording();
    // Only the game's one instance, though the tool's audition played all along.
    EXPECT_EQ(data.events()[event->id()].instances.size(), 1);
    EXPECT_FALSE(data.global().cpuDsp.isEmpty());
    // The game's buses and output are recorded too: level series of its buses and an audio capture
    // of its mix.
    EXPECT_FALSE(data.buses().isEmpty()) << "no bus of the game was recorded";
    bool levels = false;
    for (const ProfilerBusData& bus : data.buses())
        levels = levels || (!bus.peakLevel.isEmpty() && !bus.rmsLevel.isEmpty());
    EXPECT_TRUE(levels) << "no level series of the game's buses";
    ASSERT_FALSE(data.audioCaptures().isEmpty()) << "the game's output was not captured";
    ProfilerAudioCapture* capture = data.audioCaptures().first();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !capture->isWriting(); }, 30000));
    EXPECT_GT(capture->frameCount(), 0);
    EXPECT_GE(capture->channelCount(), 1);
    EXPECT_TRUE(QFileInfo(folder.filePath(capture->name())).size() > 44) << "the capture file holds no audio";
    twin->releaseEventInstance();
}
