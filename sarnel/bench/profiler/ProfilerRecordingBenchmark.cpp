// The processor share of a recording in the profiler window: a copy of the example project opened as
// the tool opens one, its profiler window shown, a new session made with the browser's button and
// recorded with the transport's Record button, while a game's monitoring stream is fed to the profiler
// at the game's own pace: every update (20 ms) one update's system figures, the playing instances of eight of
// the project's events, the levels of its buses and the update's stereo output. The share is the process's
// processor seconds over the wall seconds of the recording, against the same window shown for as long
// without recording. The tool's own runtime is kept from monitoring, so that only the fed stream is
// recorded. SARNEL_BENCH_RECORD_SECONDS sets the recording's length (default 20).
//
// The example game's recording: the example's banks built by the command-line tool, the example game
// (a process of its own) plays them and the tool links to it over live update on 127.0.0.1, as a user
// connects to a game; the session records the game's own monitoring stream at its own rate. The share is
// the tool's process alone: linked and not recording, recording (over the whole and in its worst minute),
// and after the recording stopped.
#include "../BenchFiles.h"
#include "../../tests/app/ProjectTestSupport.h"
#include "AppController.h"
#include "Editor/ProfilerView.h"
#include "Entity.h"
#include "ManagedObjectSelectionModel.h"
#include "Model.h"
#include "Model/Event.h"
#include "Model/MixerStrip.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Profiler/ProfilerBrowserController.h"
#include "ProfilerSession.h"
#include "Browser/BrowserWidget.h"
#include "SimpleButton.h"
#include "SoundSystem.h"
#include "SoundSystemProfiler.h"
#include "Transport/TransportBar.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "WorkspaceWindowEvent.h"
#include "bench_minimal.h"

#include "../ProcessorTime.h"

#include "zevo_monitoring_module.h"
#include "zevo_monitoring_records.h"
#include "zevo_runtime_manager.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QMessageBox>
#include <QProcess>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char COMMAND_LINE_TOOL_PATH[];
extern const char MAKE_EXAMPLE_PROJECT_PATH[];
extern const char EXAMPLE_GAME_PATH[];
}

namespace {

using ZevoBench::copyFolder;

// The game's update period in milliseconds: SARNEL_BENCH_UPDATE_MS, default 20.
int updateMs()
{
    const int given = qEnvironmentVariableIntValue("SARNEL_BENCH_UPDATE_MS");
    return given > 0 ? given : 20;
}
const int kUpdateMs = updateMs();
const uint64_t kClockPerUpdate = uint64_t(48000 * kUpdateMs / 1000);
constexpr int kEvents = 8;
constexpr int kInstancesPerEvent = 2;
constexpr int kBuses = 10;
constexpr int kChannels = 2;

double recordSeconds()
{
    const int given = qEnvironmentVariableIntValue("SARNEL_BENCH_RECORD_SECONDS");
    return ZevoBench::minimal() ? 1.0 : given > 0 ? double(given) : 20.0;
}

template <typename T> void put(QByteArray& bytes, int offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// One game update's packets, made before the recording so that the feed costs only their decoding.
struct Update
{
    Zevo::SystemMonitoringData system;
    Zevo::EventMonitoringData events;
    Zevo::MixerMonitoringData buses;
    QByteArray sound;
};

// The game's stream: events start and end instances over time, levels and positions move.
class GameStream
{
public:
    GameStream(const QList<QUuid>& events, const QList<QUuid>& buses)
        : mEvents(events)
        , mBuses(buses)
    {
    }

    void make(uint64_t index, Update& update) const
    {
        const uint64_t clock = 48000 + index * kClockPerUpdate;
        const float phase = float(index % 500) / 500.0f;
        update.system.time = clock;
        update.system.cpuUsage[0] = 3.0f + 2.0f * std::sin(phase * 6.283f);
        update.system.cpuUsage[3] = 1.0f;
        update.system.memoryInUse = 8u * 1024u * 1024u + uint32_t(index % 100) * 4096u;
        update.system.mixerBufferMicroseconds = 10000;
        update.system.fileUsage[1] = index % 5 == 0 ? 65536 : 0;

        update.events.time = clock;
        for (int e = 0; e < mEvents.size(); ++e) {
            // Each event's instances live for a few seconds, then the next key starts.
            const uint64_t generation = (index + uint64_t(e) * 37) / 150;
            Zevo::ModelData model;
            model.eventId = QUuid_toZevoGuid(mEvents.at(e));
            model.instanceCount = kInstancesPerEvent;
            model.playingInstanceCount = kInstancesPerEvent;
            model.playingInstanceStartIndex = update.events.eventInstances.count();
            for (int i = 0; i < kInstancesPerEvent; ++i) {
                Zevo::EventInstanceData instance;
                instance.handle = uint32_t(1 + e * 1000 + int(generation) * kInstancesPerEvent + i);
                instance.flags = 0x1;
                instance.attributes = Zevo::defaultMonitoringAttributes();
                instance.attributes.position.x = 5.0f * std::sin(phase * 6.283f + float(e));
                instance.attributes.position.z = 5.0f * std::cos(phase * 6.283f + float(i));
                instance.timelinePositionMs = int32_t((index % 150) * kUpdateMs);
                instance.realChannels = 1;
                instance.allChannels = 2;
                instance.firstParameterValue = update.events.parameterValues.count();
                update.events.eventInstances.add(instance);
            }
            update.events.eventModels.add(model);
        }

        update.buses.time = clock;
        for (int b = 0; b < mBuses.size(); ++b) {
            Zevo::BusData bus;
            bus.busId = QUuid_toZevoGuid(mBuses.at(b));
            bus.processingTime = 5000;
            bus.ownProcessingTime = 1000;
            bus.outputLevels.numchannels = kChannels;
            for (int c = 0; c < kChannels; ++c) {
                bus.outputLevels.peaklevel[c] = 0.5f + 0.4f * std::sin(phase * 6.283f + float(b + c));
                bus.outputLevels.rmslevel[c] = 0.3f;
            }
            update.buses.buses.add(bus);
        }

        const int frames = int(kClockPerUpdate);
        update.sound = QByteArray(56 + frames * kChannels * 2, '\0');
        put<uint32_t>(update.sound, 0, uint32_t(update.sound.size()));
        put<uint8_t>(update.sound, 9, 4);
        put<uint32_t>(update.sound, 12, 2);
        put<uint64_t>(update.sound, 32, clock);
        put<uint32_t>(update.sound, 40, uint32_t(frames));
        put<int32_t>(update.sound, 44, kChannels);
        put<float>(update.sound, 48, 1.0f);
        put<int32_t>(update.sound, 52, 48000);
        auto* samples = reinterpret_cast<qint16*>(update.sound.data() + 56);
        for (int f = 0; f < frames * kChannels; ++f)
            samples[f] = qint16(8000.0 * std::sin(double(index * uint64_t(frames) + uint64_t(f / kChannels)) * 0.05));
    }

private:
    QList<QUuid> mEvents;
    QList<QUuid> mBuses;
};

// The profiler window of a copy of the example project, opened as the tool opens a project.
struct ProfilerWindow
{
    QTemporaryDir folder;
    QPointer<WorkspaceWindowController> controller;
    WorkspaceWindow* window = nullptr;
    ProfilerView* view = nullptr;
    TransportBar* bar = nullptr;
    QPointer<ProfilerSession> session;
    QList<QUuid> events;
    QList<QUuid> buses;

    bool open()
    {
        loadProjectModel();
        const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
        if (!copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder))
            return false;
        controller = AppController::instance()->openWorkspaceFile(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")));
        if (!controller || !controller->workspace())
            return false;
        sendWorkspaceWindowEvent(WorkspaceWindowEventScope(controller->workspace()), WorkspaceWindowEventRequest::ShowWindow,
            WorkspaceWindow::Profiler, {});
        const QList<WorkspaceWindow*> shown = controller->windows(WorkspaceWindow::Profiler);
        window = shown.value(0);
        if (!window)
            return false;
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        view = qobject_cast<ProfilerView*>(window->centralWidget());
        bar = window->findChild<TransportBar*>();
        if (!view || !bar)
            return false;
        SimpleButton* button = nullptr;
        for (auto* candidate : view->browserController()->browser()->findChildren<SimpleButton*>()) {
            if (candidate->objectName() == QStringLiteral("New Session") || candidate->toolTip() == QStringLiteral("New Session"))
                button = candidate;
        }
        ManagedObject* root = controller->workspace()->relationshipDestinations("profilerSessionFolder").value(0);
        if (!button || !root)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        session = qobject_cast<ProfilerSession*>(root->relationshipDestinations("items").value(0));
        if (!session)
            return false;
        view->browserSelectionModel()->setCurrentAndSelection(session);
        if (!QTest::qWaitFor([&] { return session->runtimeEvent() && session->runtimeEvent()->eventInstance(); }, 30000))
            return false;
        Model* model = controller->workspace()->dataSet()->model();
        for (ManagedObject* object : model->entity(QStringLiteral("Event"))->instances(true)) {
            if (events.size() < kEvents && qstrcmp(object->metaObject()->className(), "Event") == 0)
                events.append(object->id());
        }
        for (ManagedObject* object : model->entity(QStringLiteral("MixerBus"))->instances(true)) {
            if (buses.size() < kBuses)
                buses.append(object->id());
        }
        return events.size() == kEvents && !buses.isEmpty();
    }

    void close()
    {
        if (session && session->isRecording())
            QTest::mouseClick(bar->recordButton(), Qt::LeftButton);
        // The recording is thrown away with the project: its prompt to save is answered Discard.
        // Closed through the application, so that a later benchmark of the process opens the
        // project anew.
        QTimer discard;
        QObject::connect(&discard, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (QAbstractButton* button = box->button(QMessageBox::Discard))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        discard.start(10);
        if (controller && controller->dataSet())
            AppController::instance()->closeWorkspaceInstantly(controller->dataSet()->workspace());
        discard.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Keeps the tool's own runtime from handing its monitoring records to the profiler.
void silenceOwnRuntime(SoundSystem* sound)
{
    Zevo::Manager* runtime = sound ? sound->runtime() : nullptr;
    Zevo::Monitoring::Module* monitoring = runtime ? runtime->monitoring() : nullptr;
    if (!monitoring)
        return;
    for (int subType : { Zevo::Monitoring::SystemStatistics, Zevo::Monitoring::EventInstances, Zevo::Monitoring::OutputCapture,
             Zevo::Monitoring::CommandCapture, Zevo::Monitoring::Buses })
        monitoring->setDataSubTypeEnabled(subType, false);
}

// Runs the event loop for the seconds, calling `tick` with the number of game updates due so far
// every update period; the processor share of the process over that time.
template <typename Tick> double shareWhile(double seconds, Tick tick)
{
    QElapsedTimer clock;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { tick(uint64_t(clock.elapsed() / kUpdateMs)); });
    const double before = processorSeconds();
    clock.start();
    timer.start(kUpdateMs);
    const bool ran = QTest::qWaitFor([&] { return clock.elapsed() >= qint64(seconds * 1000.0); }, int(seconds * 1000.0) + 60000);
    timer.stop();
    if (!ran)
        return -1.0;
    const double wall = double(clock.elapsed()) / 1000.0;
    return wall > 0.0 ? (processorSeconds() - before) / wall : 0.0;
}

void BM_RecordingProcessorShare(benchmark::State& state)
{
    const double seconds = recordSeconds();
    double recordingShare = 0.0;
    double idleShare = 0.0;
    double recorded = 0.0;
    for (auto _ : state) {
        ProfilerWindow profiler;
        if (!profiler.open()) {
            profiler.close();
            state.SkipWithError("the example project's profiler window with a new session did not open");
            return;
        }
        SoundSystem* sound = soundSystemForObject(profiler.session);
        SoundSystemProfiler* intake = sound ? sound->profiler() : nullptr;
        if (!intake) {
            profiler.close();
            state.SkipWithError("the project has no profiler");
            return;
        }
        const GameStream game(profiler.events, profiler.buses);
        const auto updates = size_t(seconds * 1000.0 / kUpdateMs) + 50;
        std::vector<std::unique_ptr<Update>> stream;
        for (size_t i = 0; i < updates; ++i) {
            stream.push_back(std::make_unique<Update>());
            game.make(i, *stream.back());
        }

        // The window as it stands before the recording.
        idleShare = shareWhile(seconds, [](uint64_t) {});

        QTest::mouseClick(profiler.bar->recordButton(), Qt::LeftButton);
        if (!profiler.session->isRecording()) {
            profiler.close();
            state.SkipWithError("Record did not start a recording");
            return;
        }
        silenceOwnRuntime(sound);
        size_t fed = 0;
        recordingShare = shareWhile(seconds, [&](uint64_t due) {
            for (; fed < std::min<size_t>(due, stream.size()); ++fed) {
                const Update& update = *stream[fed];
                intake->processPacket(Zevo::Monitoring::SystemStatistics, &update.system, true);
                intake->processPacket(Zevo::Monitoring::Buses, &update.buses, true);
                intake->processPacket(Zevo::Monitoring::EventInstances, &update.events, true);
                intake->processPacket(Zevo::Monitoring::OutputCapture, update.sound.constData(), true);
            }
        });
        recorded = profiler.session->recordedLength();
        QTest::mouseClick(profiler.bar->recordButton(), Qt::LeftButton);
        profiler.close();
        if (recorded < seconds * 0.5) {
            state.SkipWithError("the fed stream was not recorded");
            return;
        }
    }
    state.counters["recording_cpu_share"] = recordingShare;
    state.counters["not_recording_cpu_share"] = idleShare;
    state.counters["recorded_s"] = recorded;
}
BENCHMARK(BM_RecordingProcessorShare)->Unit(benchmark::kSecond)->Iterations(1);

// The example's banks for the desktop platform, built by the command-line tool into a copy of the project
// that holds the example's plug-ins.
bool buildExampleBanks(const QString& folder)
{
    if (!copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), folder))
        return false;
    const auto run = [](const char* program, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QString::fromUtf8(program), arguments);
        return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    };
    return run(zevo_test_paths::MAKE_EXAMPLE_PROJECT_PATH, { QStringLiteral("--place-plugins"), folder })
        && run(zevo_test_paths::COMMAND_LINE_TOOL_PATH,
            { QStringLiteral("-build"), QDir(folder).filePath(QStringLiteral("Example.kavro")) });
}

// A loopback port that nothing listens on now.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16(0);
}

// The example game, a process of its own that listens on 127.0.0.1 at `port`; it ends when its input pipe
// closes (with this object or this process) or after its given seconds, whichever comes first.
class ExampleGame
{
public:
    bool start(const QString& project, quint16 port, double seconds)
    {
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QString::fromUtf8(zevo_test_paths::EXAMPLE_GAME_PATH),
            { QStringLiteral("--banks"), QDir(project).filePath(QStringLiteral("Build/Desktop")),
                QStringLiteral("--plugins"), QDir(project).filePath(QStringLiteral("Plugins")),
                QStringLiteral("--port"), QString::number(port), QStringLiteral("--seconds"),
                QString::number(seconds) });
        if (!mProcess.waitForStarted(30000))
            return false;
        // It says so once its banks are in and it listens.
        return QTest::qWaitFor(
            [&] { return mProcess.canReadLine() || mProcess.state() == QProcess::NotRunning; }, 60000)
            && mProcess.readLine().startsWith("listening");
    }
    ~ExampleGame()
    {
        mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(10000))
            mProcess.kill();
        mProcess.waitForFinished(10000);
    }

private:
    QProcess mProcess;
};

void BM_RecordingTheExampleGame(benchmark::State& state)
{
    const double seconds = recordSeconds();
    const double settle = ZevoBench::minimal() ? 1.0 : 10.0;
    double idleShare = 0.0;
    double recordingShare = 0.0;
    double stoppedShare = 0.0;
    double worstMinuteShare = 0.0;
    double recorded = 0.0;
    for (auto _ : state) {
        QTemporaryDir built;
        const QString project = QDir(built.path()).filePath(QStringLiteral("Example"));
        if (!built.isValid() || !buildExampleBanks(project)) {
            state.SkipWithError("the example's banks were not built");
            return;
        }
        const quint16 port = freeLoopbackPort();
        ExampleGame game;
        if (port == 0 || !game.start(project, port, 3.0 * seconds + settle + 300.0)) {
            state.SkipWithError("the example game did not start");
            return;
        }
        ProfilerWindow profiler;
        if (!profiler.open()) {
            profiler.close();
            state.SkipWithError("the example project's profiler window with a new session did not open");
            return;
        }
        SoundSystem* sound = soundSystemForObject(profiler.session);
        if (!sound || !sound->connectToGame(QStringLiteral("127.0.0.1:%1").arg(port), false)
            || !QTest::qWaitFor([&] { return sound->isConnected(); }, 30000)) {
            profiler.close();
            state.SkipWithError("the tool did not link to the example game");
            return;
        }
        // Linked, the window as it stands before the recording.
        idleShare = shareWhile(settle, [](uint64_t) {});

        QTest::mouseClick(profiler.bar->recordButton(), Qt::LeftButton);
        if (!profiler.session->isRecording()) {
            profiler.close();
            state.SkipWithError("Record did not start a recording");
            return;
        }
        // A minute at a time, so that a share that grows as the recording does shows in its last minutes.
        recordingShare = 0.0;
        worstMinuteShare = 0.0;
        for (double done = 0.0; done < seconds - 1e-6;) {
            const double stretch = std::min(60.0, seconds - done);
            const double share = shareWhile(stretch, [](uint64_t) {});
            recordingShare += share * stretch / seconds;
            worstMinuteShare = std::max(worstMinuteShare, share);
            done += stretch;
        }
        recorded = profiler.session->recordedLength();
        QTest::mouseClick(profiler.bar->recordButton(), Qt::LeftButton);
        stoppedShare = shareWhile(settle, [](uint64_t) {});
        sound->disconnectFromGame();
        profiler.close();
        if (recorded < seconds * 0.5) {
            state.SkipWithError("the game's stream was not recorded");
            return;
        }
    }
    state.counters["recording_cpu_share"] = recordingShare;
    state.counters["linked_not_recording_cpu_share"] = idleShare;
    state.counters["stopped_cpu_share"] = stoppedShare;
    state.counters["recording_worst_minute_cpu_share"] = worstMinuteShare;
    state.counters["recorded_s"] = recorded;
}
BENCHMARK(BM_RecordingTheExampleGame)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
