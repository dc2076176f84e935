/*
 * Owns the audio runtime of one project, or of the whole process when made without a parent, and
 * rebuilds it whenever a setting it depends on changes. reinitialize tears the old runtime down,
 * creates the manager, picks output and driver, starts the engine and relinks to the game;
 * uninitialize undoes this in reverse. While it runs, a timer steps the manager, and the
 * live-update link reports back through the observer methods, which keep the connection flags that
 * reinitialize reads. The remaining functions translate between channel formats, speaker modes and
 * channel counts.
 */
#include "SoundSystem.h"

#include "AudioSettings.h"
#include "Framework/CommandLineOutput.h"
#include "Framework/Environment.h"
#include "Log.h"
#include "LoggingHistory.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "ScopedLoadTimer.h"
#include "SoundSystemInstrumentation.h"
#include "SoundSystemMetering.h"
#include "SoundSystemProfiler.h"
#include "UnitOfWork.h"
#include "WorkspacePlugins.h"
#include "ZevoErrors.h"

#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_monitoring_module.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimerEvent>

#include <cmath>
#include <cstring>

namespace {

const int kOutputSampleRate = 48000;
const int kToolChannels = 1024;
const int kOtherSystemChannels = 256;
// The runtime interface version the tool is built against.
const unsigned int kOtherSystemHeaderVersion = 0x10906;
// About 50 steps a second.
const int kUpdatePeriodMs = 20;
// Used when a game address names no port.
const quint16 kDefaultGamePort = 9264;

// The chosen output plug-in's name and device; none without audio settings.
QString settingsDriverName()
{
    AudioSettings* settings = AudioSettings::instance();
    return settings ? settings->driverName() : QString();
}

QUuid settingsDeviceId()
{
    AudioSettings* settings = AudioSettings::instance();
    return settings ? settings->deviceId() : QUuid();
}

} // namespace

SoundSystem::SoundSystem(QObject* parent)
    : QObject(parent)
{
    // Without a parent there are no profiler, metering, instrumentation or plug-ins and no
    // reaction to changed audio settings, so the code below tests those pointers before use.
    // Either way the runtime is not started here; that takes a call to reinitialize.
    if (!parent)
        return;
    mProfiler = new SoundSystemProfiler(this, this);
    mMetering = new SoundSystemMetering(this);
    mInstrumentation = new SoundSystemInstrumentation(this);
    mPlugins = new WorkspacePlugins(this);
    if (auto* set = qobject_cast<ManagedObjectDataSet*>(parent)) {
        if (UnitOfWork* unit = set->unitOfWork())
            connect(unit, &UnitOfWork::ignoringChanges, this, &SoundSystem::pauseLiveUpdate);
    }
    if (AudioSettings* settings = AudioSettings::instance()) {
        connect(settings, &AudioSettings::driverNameChanged, this, &SoundSystem::reinitialize);
        connect(settings, &AudioSettings::deviceChanged, this, &SoundSystem::reinitialize);
    }
}

SoundSystem::~SoundSystem()
{
    // The helper objects are still alive here, because QObject deletes its children after this
    // body has run; uninitialize relies on that to unload the plug-ins.
    uninitialize();
}

Zevo::System* SoundSystem::system() const
{
    // Null while no runtime is up. The pointer must not be kept across reinitialize, which
    // releases this engine and makes another.
    return mManager ? mManager->system() : nullptr;
}

QString SoundSystem::addressText() const
{
    return QStringLiteral("0x%1").arg(quintptr(this), 16, 16, QLatin1Char('0'));
}

void SoundSystem::reinitialize()
{
    // Read before uninitialize, because dropping the link there reaches disconnected(), which
    // clears mConnected.
    const bool reconnect = mConnected || mAutoReconnect;
    uninitialize();
    ScopedLoadTimer timer(QStringLiteral("Initialize Sound System %1").arg(addressText()));

    LOG_ZEVO_ERROR(Zevo::Manager::create(true, &mManager));
    if (!mManager)
        return;
    Zevo::System* engine = mManager->system();
    // The plug-ins go in before the output is selected, since the selection searches the engine's
    // plug-in list by name.
    if (mPlugins)
        mPlugins->loadInto(engine);
    // The command line has no one to hear a project (its scripts cannot play): it opens no device, whose
    // enumeration alone costs each run more than a small project's load.
    selectOutputAndDriver(engine, &mDrivers, parent() == nullptr || mPlaysNothing || isCommandLineMode());

    mOutputSampleRate = kOutputSampleRate;
    LOG_ZEVO_ERROR(engine->setSoftwareFormat(kOutputSampleRate, mSpeakerMode, 0));
    ZEVO_ADVANCEDSETTINGS advanced;
    std::memset(&advanced, 0, sizeof(advanced));
    advanced.cbSize = int(sizeof(advanced));
    advanced.virtualVolumeThreshold = -1.0f;
    LOG_ZEVO_ERROR(engine->setAdvancedSettings(&advanced));

    // Project runtimes are reached from the GUI thread only; the file-reading one serves
    // the asset threads too and keeps the engine's lock.
    const unsigned int engineFlags = parent() ? ZEVO_INIT_THREAD_UNSAFE : ZEVO_INIT_NORMAL;
    if (LOG_ZEVO_ERROR(mManager->init(kToolChannels, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, engineFlags, nullptr))
        != ZEVO_OK) {
        // A failed init has torn the runtime down already; only the object is left to free.
        LOG_ZEVO_ERROR(mManager->release());
        mManager = nullptr;
        // No timer, observer or signal exists for a runtime that failed to start, and system()
        // returns null until a later reinitialize succeeds.
        return;
    }

    ZEVO_SPEAKERMODE running = ZEVO_SPEAKERMODE_DEFAULT;
    int rate = 0;
    int raw = 0;
    // A mode of 0 leaves the choice to the engine, and its answer is kept. If it runs with 3,
    // channel format 2 then resolves to mode 3 and 2 channels; with 0 left in place,
    // channelCountForSpeakerMode would answer 16.
    if (LOG_ZEVO_ERROR(engine->getSoftwareFormat(&rate, &running, &raw)) == ZEVO_OK && mSpeakerMode == 0)
        mSpeakerMode = int(running);

    routeEngineLog();
    // A project's runtime hands its monitoring records (and, while linked, the game's) to the
    // profiler, metering and instrumentation.
    if (mMetering && mManager->monitoring()) {
        // The callback is static, so this object travels along as its user data. A sound system
        // without a parent has no metering and skips the block.
        Zevo::Monitoring::Module* monitoring = mManager->monitoring();
        LOG_ZEVO_ERROR(monitoring->setDataCallback(&SoundSystem::monitoringCallback, this));
        LOG_ZEVO_ERROR(monitoring->setDataSubTypeEnabled(Zevo::Monitoring::Buses, true));
        LOG_ZEVO_ERROR(monitoring->setDataSubTypeEnabled(Zevo::Monitoring::EventInstances, true));
    }
    // A rebuilt runtime keeps sending nothing while the unit of work still ignores changes.
    if (mLiveUpdatePaused)
        LOG_ZEVO_ERROR(mManager->setLiveUpdatePaused(true));

    // The timer runs in the thread the sound system lives in; the file-reading instance may
    // be made on a thread without an event loop, where stepping its runtime serves nothing.
    if (QThread::currentThread() == thread() && thread()->eventDispatcher())
        mTimerId = startTimer(kUpdatePeriodMs, Qt::CoarseTimer);

    mSpeakerAngles.clear();
    for (int speaker = 0; speaker < 8; ++speaker) {
        float x = 0.0f;
        float y = 0.0f;
        bool active = false;
        if (engine->getSpeakerPosition(speaker, &x, &y, &active) != ZEVO_OK || !active)
            continue;
        // The arguments are swapped on purpose of the zero point: the angle is measured from the y
        // axis, in degrees. A speaker at x 0, y 1 gets 0, one at x 1, y 0 gets 90 and one at x -1,
        // y 0 gets -90. Inactive speakers have no entry.
        mSpeakerAngles.insert(speaker, std::atan2(x, y) * 57.295776f);
    }

    if (mManager->liveUpdate())
        LOG_ZEVO_ERROR(mManager->liveUpdate()->registerObserver(this));
    // Sent once the runtime is fully set up, and before the relink below, so listeners are ready
    // when the connection state changes.
    emit speakerFormatChanged();
    emit initialized();
    if (reconnect)
        connectToGame(mLastAddress, mAutoReconnect);
}

void SoundSystem::uninitialize()
{
    // Makes a second call harmless: it returns before the signal, so listeners hear of each
    // teardown once.
    if (!mManager)
        return;
    ScopedLoadTimer timer(QStringLiteral("Uninitialize Sound System %1").arg(addressText()));
    // Emitted while the manager still exists, so a listener can still reach the engine through
    // system() to let go of what it holds there.
    emit uninitialized();
    if (mTimerId) {
        killTimer(mTimerId);
        mTimerId = 0;
    }
    // The link goes down first, so that the sound system hears of it while it still listens.
    if (mManager->liveUpdate()) {
        if (mManager->liveUpdate()->isConnected() || mManager->liveUpdate()->isConnecting())
            LOG_ZEVO_ERROR(mManager->liveUpdate()->disconnect());
        LOG_ZEVO_ERROR(mManager->liveUpdate()->unregisterObserver(this));
    }
    LOG_ZEVO_ERROR(mManager->release());
    mManager = nullptr;
    // The plug-ins are forgotten only once the engine that held their units is gone: it unloaded their libraries
    // with itself, after their units, where unloading one first finds its units still in the mix.
    if (mPlugins)
        mPlugins->unload();
}

void SoundSystem::setSpeakerMode(int mode)
{
    // reinitialize may have replaced a mode of 0 with the one the engine runs with, so asking for
    // that same mode restarts nothing. A real change restarts the whole runtime, because the
    // format is set before the engine's init.
    if (mode == mSpeakerMode)
        return;
    mSpeakerMode = mode;
    reinitialize();
}

qint64 SoundSystem::secondsToSamples(double seconds) const
{
    // Rounds to the nearest sample, halves upwards: at 48000, 0.00002 s is 0.96 samples and gives
    // 1. A plain cast would cut it to 0.
    return qint64(std::floor(seconds * mOutputSampleRate + 0.5));
}

// Maps plug-in handles to names, so the order is that of the handles and not of the engine's
// indexes. A plug-in whose handle or info cannot be read is left out, and a null system gives an
// empty map.
QMap<unsigned int, QString> SoundSystem::listOutputPlugins(Zevo::System* system)
{
    QMap<unsigned int, QString> plugins;
    if (!system)
        return plugins;
    int count = 0;
    LOG_ZEVO_ERROR(system->getNumPlugins(ZEVO_PLUGINTYPE_OUTPUT, &count));
    for (int index = 0; index < count; ++index) {
        unsigned int handle = 0;
        if (LOG_ZEVO_ERROR(system->getPluginHandle(ZEVO_PLUGINTYPE_OUTPUT, index, &handle)) != ZEVO_OK)
            continue;
        char name[256] = {};
        int type = 0;
        unsigned int version = 0;
        if (LOG_ZEVO_ERROR(system->getPluginInfo(handle, &type, name, int(sizeof(name)), &version)) == ZEVO_OK)
            plugins.insert(handle, QString::fromUtf8(name));
    }
    return plugins;
}

QMap<unsigned int, QString> SoundSystem::outputPlugins() const
{
    return listOutputPlugins(system());
}

unsigned int SoundSystem::currentOutputPlugin() const
{
    unsigned int handle = 0;
    if (Zevo::System* engine = system())
        LOG_ZEVO_ERROR(engine->getOutputByPlugin(&handle));
    // 0 without an engine or when the query fails.
    return handle;
}

QUuid SoundSystem::currentDriverId() const
{
    Zevo::System* engine = system();
    if (!engine)
        return QUuid();
    int driver = 0;
    ZEVO_GUID guid = {};
    // The second call needs the index from the first and is skipped when that one fails; either
    // failure gives a null id.
    if (LOG_ZEVO_ERROR(engine->getDriver(&driver)) != ZEVO_OK
        || LOG_ZEVO_ERROR(engine->getDriverInfo(driver, nullptr, 0, &guid, nullptr, nullptr, nullptr)) != ZEVO_OK)
        return QUuid();
    return ZevoGuid_toQUuid(guid);
}

// Works in two steps: first the output, then a driver of that output, since the drivers counted
// below are those of the output just set. It runs before the engine's init, both for the main
// runtime and for createOtherSystem.
void SoundSystem::selectOutputAndDriver(Zevo::System* system, QMap<QString, QUuid>* drivers, bool noSound)
{
    QUuid device;
    if (noSound) {
        LOG_ZEVO_ERROR(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND));
    } else {
        QString wanted = settingsDriverName();
        // The automation switch is read (and fixed for the run) only when it decides something.
        if (wanted == QLatin1String("Zevo WavWriter Output"))
            wanted = outputToStart(wanted, isTestAutomationEnabled());
        const QMap<unsigned int, QString> plugins = listOutputPlugins(system);
        // Stays 0 when no listed plug-in has the wanted name, and is passed on as it is.
        unsigned int handle = 0;
        for (auto it = plugins.cbegin(); it != plugins.cend(); ++it) {
            if (it.value() == wanted) {
                handle = it.key();
                break;
            }
        }
        LOG_ZEVO_ERROR(system->setOutputByPlugin(handle));
        // The stored device counts only together with the stored output. If that output was not
        // found, the device stays null and the first driver is taken.
        if (handle)
            device = settingsDeviceId();
    }

    int count = 0;
    LOG_ZEVO_ERROR(system->getNumDrivers(&count));
    // createOtherSystem passes null here, which leaves the main runtime's list alone. The list is
    // keyed by name, so of two drivers with the same name the later one remains.
    if (drivers) {
        drivers->clear();
        for (int index = 0; index < count; ++index) {
            char name[256] = {};
            ZEVO_GUID guid = {};
            if (LOG_ZEVO_ERROR(system->getDriverInfo(index, name, int(sizeof(name)), &guid, nullptr, nullptr, nullptr))
                == ZEVO_OK)
                drivers->insert(QString::fromUtf8(name), ZevoGuid_toQUuid(guid));
        }
    }
    // Index 0 is the fallback when no device is stored or the stored one is not present now.
    int chosen = 0;
    if (!device.isNull()) {
        for (int index = 0; index < count; ++index) {
            ZEVO_GUID guid = {};
            if (system->getDriverInfo(index, nullptr, 0, &guid, nullptr, nullptr, nullptr) == ZEVO_OK
                && ZevoGuid_toQUuid(guid) == device) {
                chosen = index;
                break;
            }
        }
    }
    // An output without devices (no sound card, a no-sound output) has no driver to choose.
    if (count > 0)
        LOG_ZEVO_ERROR(system->setDriver(chosen));
}

// Static and free of settings, so the rule can be applied to any name: the one writer name is
// blanked while test automation is off, and every other name passes unchanged.
QString SoundSystem::outputToStart(const QString& storedName, bool testAutomation)
{
    // Only the real-time writer is offered by the audio page; the non-real-time one is chosen
    // by code (renders), never by a designer.
    if (!testAutomation && storedName == QLatin1String("Zevo WavWriter Output"))
        return QString();
    return storedName;
}

// Builds a second, independent runtime with the same plug-ins, output and sample rate as this one.
// It is not kept here, so releasing it falls to the caller. Null means that creation failed; later
// errors are logged and the system is returned all the same.
Zevo::Sarnel::System* SoundSystem::createOtherSystem(int speakerMode, unsigned int initFlags,
                                                     const ZEVO_ADVANCEDSETTINGS* advancedSettings)
{
    Zevo::Sarnel::System* other = nullptr;
    LOG_ZEVO_ERROR(Zevo::Sarnel::System::create(&other, kOtherSystemHeaderVersion));
    if (!other)
        return nullptr;
    Zevo::System* engine = nullptr;
    LOG_ZEVO_ERROR(other->getLowLevelSystem(&engine));
    if (engine) {
        if (mPlugins)
            mPlugins->loadInto(engine);
        // Never asks for the no-sound output, unlike reinitialize, which does so for a command
        // line run.
        selectOutputAndDriver(engine, nullptr, false);
        if (advancedSettings)
            LOG_ZEVO_ERROR(engine->setAdvancedSettings(const_cast<ZEVO_ADVANCEDSETTINGS*>(advancedSettings)));
        // Before the first start the rate is the one every start sets.
        const int rate = mOutputSampleRate > 0 ? mOutputSampleRate : kOutputSampleRate;
        LOG_ZEVO_ERROR(engine->setSoftwareFormat(rate, speakerMode, 0));
    }
    LOG_ZEVO_ERROR(other->initialize(kOtherSystemChannels, initFlags, ZEVO_INIT_NORMAL, nullptr));
    return other;
}

void SoundSystem::timerEvent(QTimerEvent*)
{
    // If another holder has the runtime, this step is skipped and the next tick tries again;
    // waiting would block the event loop of this thread. The unlock below is done by hand, so a
    // return added in between would leave the lock held and stop all later steps.
    if (!mManager || !mRuntimeLock.tryLock())
        return;
    LOG_ZEVO_ERROR(mManager->update());
    mRuntimeLock.unlock();
}

void SoundSystem::routeEngineLog()
{
    LOG_ZEVO_ERROR(Zevo::initializeDebug(
        ZEVO_DEBUG_LOG, ZEVO_DEBUG_MODE_CALLBACK, &SoundSystem::engineLogCallback, nullptr));
}

// Static and without an instance, so it can use nothing of a particular sound system. A message
// flagged both error and warning is logged as an error.
ZEVO_RESULT SoundSystem::engineLogCallback(uint32_t flags, const char* file, int line, const char* function,
                                           const char* message)
{
    LogLevel level = LogLevelVerbose;
    if (flags & ZEVO_DEBUG_ERROR)
        level = LogLevelError;
    else if (flags & ZEVO_DEBUG_WARNING)
        level = LogLevelWarning;
    // The engine's plain log lines are many and kept only in verbose logging: left out, they
    // are not formatted either.
    else if (!LoggingHistory::instance()->isVerboseLoggingEnabled())
        return ZEVO_OK;
    const QString text = QStringLiteral("%1(%2), %3(): %4")
                             .arg(QFileInfo(QString::fromUtf8(file ? file : "")).fileName())
                             .arg(line)
                             .arg(QString::fromUtf8(function ? function : ""))
                             .arg(QString::fromUtf8(message ? message : ""))
                             .trimmed();
    writeLog(LogCategoryRuntime, level, text);
    return ZEVO_OK;
}

namespace {

// An address's host and the text of its port (null when it names none): "host:port", "[v6]:port",
// "[v6]" or a bare IPv6 address, whose colons separate no port.
QPair<QString, QString> splitGameAddress(const QString& address)
{
    // "[::1]:9300" has its closing bracket at 4, which gives host "::1" and port text "9300".
    // Without a closing bracket the text goes on to the colon rules below.
    if (address.startsWith(QLatin1Char('['))) {
        const int close = address.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = address.mid(close + 1);
            // Anything but ":port" after the bracket is no port.
            return qMakePair(address.mid(1, close - 1),
                rest.isEmpty() ? QString() : rest.startsWith(QLatin1Char(':')) ? rest.mid(1) : rest);
        }
    }
    // More than one colon means a bare IPv6 address, so "fe80::1" is returned whole and without a
    // port.
    if (address.count(QLatin1Char(':')) > 1)
        return qMakePair(address, QString());
    const int colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return qMakePair(address, QString());
    return qMakePair(address.left(colon), address.mid(colon + 1));
}

} // namespace

QPair<QString, int> SoundSystem::parseGameAddress(const QString& address)
{
    const QPair<QString, QString> parts = splitGameAddress(address);
    QString host = parts.first;
    int port = kDefaultGamePort;
    if (!parts.second.isEmpty()) {
        bool ok = false;
        const int value = parts.second.toInt(&ok, 10);
        port = ok && value >= 1 && value <= 65535 ? value : -1;
    }
    if (host.toLower() == QLatin1String("localhost"))
        host = QStringLiteral("127.0.0.1");
    return qMakePair(host, port);
}

// True means that the link accepted the request, not that a game has answered; that news comes
// later through connected() or refused(). The signal therefore carries mConnected as it stands.
bool SoundSystem::connectToGame(const QString& address, bool autoReconnect)
{
    writeLog(LogCategoryRuntime, LogLevelVerbose, QStringLiteral("SoundSystem::connectToGame()"));
    const QPair<QString, int> target = parseGameAddress(address);
    // The result that remains when there is no runtime or no link to ask.
    int result = ZEVO_ERR_RUNTIME_UNINITIALIZED;
    if (target.second < 0)
        result = ZEVO_ERR_INVALID_PARAM;
    else if (mManager && mManager->liveUpdate())
        result = LOG_ZEVO_ERROR(mManager->liveUpdate()->connect(
            quint16(target.second), target.first.toLatin1().constData(), autoReconnect));
    // A new attempt may log its first refusal again.
    mRefused = false;
    if (result == ZEVO_OK) {
        // Kept for reinitialize, which uses the address and the flag to restore the link on the
        // new runtime.
        mLastAddress = address;
        mAutoReconnect = autoReconnect;
        mConnectFailure.clear();
    } else {
        mLastAddress.clear();
        mAutoReconnect = false;
        // The text is split again because the parsed port is just -1 here, while the message
        // should quote what was typed.
        if (target.second < 0)
            mConnectFailure = tr("the port \"%1\" is no number from 1 to 65535").arg(splitGameAddress(address).second);
        else if (result == ZEVO_ERR_NET_URL)
            mConnectFailure = tr("the host \"%1\" is unknown").arg(target.first);
        else if (result == ZEVO_ERR_NET_CONNECT)
            mConnectFailure = tr("nothing accepted a connection on port %1 of \"%2\"").arg(target.second).arg(target.first);
        else
            mConnectFailure = zevoErrorText(result);
    }
    emit connectionStateChanged(mConnected);
    return result == ZEVO_OK;
}

void SoundSystem::disconnectFromGame()
{
    writeLog(LogCategoryRuntime, LogLevelVerbose, QStringLiteral("SoundSystem::disconnectFromGame()"));
    // Cleared so that a later reinitialize does not bring the link back through this flag.
    mAutoReconnect = false;
    mRefused = false;
    // mConnected has not changed yet at this point; disconnected() clears it and signals again
    // once the link reports the end.
    emit connectionStateChanged(mConnected);
    if (mManager && mManager->liveUpdate())
        LOG_ZEVO_ERROR(mManager->liveUpdate()->disconnect());
}

// Asks the link itself and not mConnected. The order matters: an established link wins, syncing
// counts as connecting, and in any other state the link's own text is shown.
QString SoundSystem::connectionStatus() const
{
    const Zevo::LiveUpdate* link = mManager ? mManager->liveUpdate() : nullptr;
    if (!link)
        return QStringLiteral("Disconnected");
    if (link->isConnected())
        return QStringLiteral("Connected");
    if (link->isConnecting() || link->isSyncing())
        return QStringLiteral("Connecting");
    return QString::fromLatin1(link->statusString());
}

void SoundSystem::pauseLiveUpdate(bool paused)
{
    // Remembered even without a runtime, so that reinitialize can apply it to the next one.
    mLiveUpdatePaused = paused;
    if (mManager)
        LOG_ZEVO_ERROR(mManager->setLiveUpdatePaused(paused));
}

ZEVO_RESULT SoundSystem::connected(Zevo::ProfileClient*)
{
    writeLog(LogCategoryRuntime, LogLevelVerbose, QStringLiteral("SoundSystem::connectionEstablished()"));
    mConnected = true;
    // Ends the run of refusals, so the next one is logged again.
    mRefused = false;
    emit connectionStateChanged(true);
    return ZEVO_OK;
}

ZEVO_RESULT SoundSystem::refused(Zevo::ProfileClient*)
{
    // Said once for each run of refusals, not at every retry.
    if (!mRefused) {
        writeLog(LogCategoryRuntime, LogLevelWarning,
            QStringLiteral("The game at %1 refused live update: another tool is connected to it.").arg(mLastAddress));
    }
    mRefused = true;
    emit connectionStateChanged(false);
    return ZEVO_OK;
}

ZEVO_RESULT SoundSystem::disconnected(Zevo::ProfileClient*)
{
    writeLog(LogCategoryRuntime, LogLevelVerbose, QStringLiteral("SoundSystem::peerDisconnected()"));
    // The address and the reconnect flag stay, so a reinitialize after a lost link still tries
    // again if automatic reconnection was asked for.
    mConnected = false;
    emit connectionStateChanged(false);
    return ZEVO_OK;
}

// Translates the tool's channel format numbers into the engine's speaker modes. Format 2 has no
// fixed mode and follows the output, so its result can change after a restart.
int SoundSystem::speakerModeForChannelFormat(int channelFormat) const
{
    switch (channelFormat) {
    case 1: return 3;            // stereo
    case 2: return mSpeakerMode; // whatever the output runs with
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    default: return 2;           // mono and unknown
    }
}

// Modes outside 2 to 7 count as 16 channels.
int SoundSystem::channelCountForSpeakerMode(int speakerMode)
{
    switch (speakerMode) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    case 5: return 5;
    case 6: return 6;
    case 7: return 8;
    default: return 16;
    }
}

int SoundSystem::channelCountForChannelFormat(int channelFormat) const
{
    return channelCountForSpeakerMode(speakerModeForChannelFormat(channelFormat));
}

// Reverses speakerModeForChannelFormat for the fixed formats: 3 becomes mode 4 and comes back as
// 3. Format 2 does not survive the trip: with the output in mode 6 it comes back as 5.
int SoundSystem::channelFormatForSpeakerMode(int speakerMode)
{
    switch (speakerMode) {
    case 2: return 0;
    case 3: return 1;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    default: return 2; // surround: whatever the output runs with
    }
}

// Counts without a layout of their own go to a larger one: 3 channels take mode 5 and 7 take mode
// 7, which hold 5 and 8. So the count read back from the mode can exceed the one given.
int SoundSystem::speakerModeForChannelCount(int channelCount)
{
    switch (channelCount) {
    case 1: return 2;
    case 2: return 3;
    case 3:
    case 5: return 5;
    case 4: return 4;
    case 6: return 6;
    case 7:
    case 8: return 7;
    default: return 1; // raw
    }
}

uint32_t SoundSystem::channelMaskForChannelCount(int channelCount)
{
    // Each mask has as many bits set as there are channels: 4 gives 0x33, bits 0, 1, 4 and 5. The
    // range test keeps the index within the table, and other counts get all bits.
    static const uint32_t masks[] = { 0x1, 0x3, 0x7, 0x33, 0x37, 0x3F, 0xF7, 0xFF };
    return channelCount >= 1 && channelCount <= 8 ? masks[channelCount - 1] : 0xFFFFFFFFu;
}

bool SoundSystem::isSurroundSpeakerMode(int speakerMode)
{
    // Mode 4, with its four channels, is not counted as surround.
    return speakerMode >= 5 && speakerMode <= 7;
}

int SoundSystem::pannerFormatForChannelFormat(int channelFormat) const
{
    const int mode = speakerModeForChannelFormat(channelFormat);
    // Mono gives 0, stereo 1 and everything wider 2. Format 2 depends on the output here too: with
    // a stereo output it gives 1.
    return mode == 2 ? 0 : (mode == 3 ? 1 : 2);
}

// Finds the sound system that was created with the object's data set as its parent. Null for a
// null object, one outside a data set, or a set without a sound system.
SoundSystem* soundSystemForObject(const ManagedObject* object)
{
    ManagedObjectDataSet* set = object ? object->dataSet() : nullptr;
    return set ? set->findChild<SoundSystem*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Made on first use and kept from then on. The mutex is held through the start, so a second thread
// waits for a started runtime instead of getting a half-built one. A failed start is not retried
// by later calls; they get the same object, whose system() is null.
SoundSystem* globalSoundSystem()
{
    static QMutex mutex;
    static SoundSystem* system = nullptr;
    QMutexLocker locker(&mutex);
    if (!system) {
        system = new SoundSystem;
        // Its timer, when it has one, belongs to the application's thread.
        system->reinitialize();
    }
    return system;
}
