#pragma once

#include "zevo_liveupdate.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QUuid>

#include <cstdint>

class ManagedObject;
class SoundSystemInstrumentation;
class SoundSystemMetering;
class SoundSystemProfiler;
class WorkspacePlugins;

struct ZEVO_ADVANCEDSETTINGS;

namespace Zevo {
class Manager;
class System;
namespace Sarnel {
class System;
}
} // namespace Zevo

// The tool's owner of a runtime: one per open project (parented by its data set) and one
// parentless instance that only opens and decodes files. It chooses the output plug-in and
// device from the audio settings, runs the engine at 48 kHz, steps the runtime every 20 ms on
// the GUI thread and writes the engine's log lines into the tool's log.
class SoundSystem : public QObject, public Zevo::LiveUpdate::LiveUpdateObserver
{
    Q_OBJECT

public:
    explicit SoundSystem(QObject* parent = nullptr);
    ~SoundSystem() override;

    void uninitialize();
    void setSpeakerMode(int mode);
    // A runtime that only writes banks plays nothing: its engine runs on the no-sound output and
    // looks for no output devices, neither at its start nor while it runs. Set before the start.
    void setPlaysNothing(bool playsNothing) { mPlaysNothing = playsNothing; }
    bool playsNothing() const { return mPlaysNothing; }

    int speakerMode() const { return mSpeakerMode; }
    int outputSampleRate() const { return mOutputSampleRate; }
    Zevo::Manager* runtime() const { return mManager; }
    // Held by whoever uses the runtime off the GUI thread (bank writing); the periodic update
    // skips while it is held, since the engine is not thread-safe.
    QMutex& runtimeLock() { return mRuntimeLock; }
    // The runtime's engine; null while uninitialised.
    Zevo::System* system() const;
    QMap<QString, QUuid> drivers() const { return mDrivers; }
    QMap<int, float> speakerAngles() const { return mSpeakerAngles; }
    qint64 secondsToSamples(double seconds) const;

    // Output plug-in handles and names of the running engine; empty without one.
    QMap<unsigned int, QString> outputPlugins() const;
    unsigned int currentOutputPlugin() const;
    QUuid currentDriverId() const;

    // A further runtime system for the sandbox, the repacker or capture replay, on the tool's
    // output and device at the tool's rate, with 256 channels. The caller releases it. A failed
    // step is logged and the system still returned (null only when none could be made).
    Zevo::Sarnel::System* createOtherSystem(int speakerMode, unsigned int initFlags,
                                            const ZEVO_ADVANCEDSETTINGS* advancedSettings);

    // Live update with a running game: while linked, every edit of the project is sent to it.
    bool connectToGame(const QString& address, bool autoReconnect);
    void disconnectFromGame();
    QString connectionStatus() const;
    bool isConnected() const { return mConnected; }
    bool autoReconnect() const { return mAutoReconnect; }
    // The game turned the last attempt away because another tool is connected to it; true until
    // a connection is made or the user connects or disconnects anew.
    bool isRefused() const { return mRefused; }
    bool isLiveUpdatePaused() const { return mLiveUpdatePaused; }
    QString lastAddress() const { return mLastAddress; }
    // Why the last connectToGame() failed, as a designer is told; empty after one that did not.
    QString connectFailure() const { return mConnectFailure; }
    // Host and port of an address text: "localhost" is 127.0.0.1, the port defaults to 9264; the
    // port is -1 when the text after the colon is no number from 1 to 65535.
    static QPair<QString, int> parseGameAddress(const QString& address);

    SoundSystemProfiler* profiler() const { return mProfiler; }
    SoundSystemMetering* metering() const { return mMetering; }
    SoundSystemInstrumentation* instrumentation() const { return mInstrumentation; }
    WorkspacePlugins* plugins() const { return mPlugins; }

    // Speaker modes, channel formats and channel counts; the numbers are the engine's speaker
    // modes and the mixer effect's channel formats.
    int speakerModeForChannelFormat(int channelFormat) const;
    int channelCountForChannelFormat(int channelFormat) const;
    static int channelCountForSpeakerMode(int speakerMode);
    static int channelFormatForSpeakerMode(int speakerMode);
    static int speakerModeForChannelCount(int channelCount);
    static uint32_t channelMaskForChannelCount(int channelCount);
    static bool isSurroundSpeakerMode(int speakerMode);
    int pannerFormatForChannelFormat(int channelFormat) const;
    // The stored output a start runs: the audio page's WAV writer, offered under test automation,
    // is none for a start without it (it would write a file into the working folder unasked).
    static QString outputToStart(const QString& storedName, bool testAutomation);

    // The engine's log lines: errors and warnings always, the rest only with verbose logging.
    static ZEVO_RESULT engineLogCallback(uint32_t flags, const char* file, int line, const char* function,
                                         const char* message);
    // Sends the engine's log lines, of every engine of the process, to engineLogCallback.
    static void routeEngineLog();

    // Chooses output plug-in and driver on an engine before it starts; with `noSound` the
    // no-sound output. Fills `drivers` (name to id) when given.
    static void selectOutputAndDriver(Zevo::System* system, QMap<QString, QUuid>* drivers, bool noSound);
    static QMap<unsigned int, QString> listOutputPlugins(Zevo::System* system);

    // Hands a monitoring record (a packet of the runtime's monitoring module) to the profiler,
    // the instrumentation and the metering; `local` for the own runtime's records. Returns 0.
    static ZEVO_RESULT monitoringCallback(const void* packet, bool local, void* userData);

    // The runtime's live-update observer.
    ZEVO_RESULT connected(Zevo::ProfileClient* client) override;
    ZEVO_RESULT disconnected(Zevo::ProfileClient* client) override;
    ZEVO_RESULT refused(Zevo::ProfileClient* client) override;

public slots:
    void reinitialize();
    void pauseLiveUpdate(bool paused);

signals:
    void initialized();
    // Emitted while the old runtime still exists.
    void uninitialized();
    void connectionStateChanged(bool connected);
    void speakerFormatChanged();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QString addressText() const;

    SoundSystemProfiler* mProfiler = nullptr;
    SoundSystemMetering* mMetering = nullptr;
    SoundSystemInstrumentation* mInstrumentation = nullptr;
    WorkspacePlugins* mPlugins = nullptr;
    Zevo::Manager* mManager = nullptr;
    QMutex mRuntimeLock;
    bool mLiveUpdatePaused = false;
    bool mConnected = false;
    bool mRefused = false;
    QString mConnectFailure;
    QString mLastAddress;
    bool mAutoReconnect = false;
    int mTimerId = 0;
    bool mPlaysNothing = false;
    int mSpeakerMode = 6;
    QMap<int, float> mSpeakerAngles;
    QMap<QString, QUuid> mDrivers;
    int mOutputSampleRate = 0;
};

// The sound system of the project that holds the object; null outside a project.
SoundSystem* soundSystemForObject(const ManagedObject* object);

// The process-wide sound system without audio output that opens and decodes files for the
// asset code; created on first use, from any thread. Its engine takes calls from several
// threads at once.
SoundSystem* globalSoundSystem();
