#include "RuntimeProfilerSession.h"

#include "ManagedObjectDataSet.h"
#include "Model/Platform.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeEventMasterBus.h"
#include "Model/Runtime/RuntimeTimeline.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerSessionFile.h"
#include "ProfilerSession.h"
#include "SoundSystem.h"
#include "Workspace.h"
#include "ZevoErrors.h"

#include "zevo.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_sarnel.h"

#include <QDir>
#include <QTimerEvent>

#include <algorithm>

const QUuid RuntimeProfilerSession::inputBusRole(QStringLiteral("{b855cf6e-b302-483b-a8fe-d6771f92fffe}"));

namespace {

// The replay system steps at about 60 updates per second.
constexpr int kReplayUpdateMs = 16;
// The playhead is polled at this pace (RuntimeParameter); the end of the data is looked for as often.
constexpr int kEndWatchMs = 25;
// Tolerate missing plug-ins: a replay goes on without the effects it cannot make.
constexpr unsigned int kReplayInitFlags = ZEVO_SARNEL_INIT_TOLERATE_MISSING_PLUGINS;

Zevo::ChannelGroup* masterTrackGroup(Zevo::EventInstance* instance)
{
    Zevo::BusInstance* track = instance ? instance->masterTrack() : nullptr;
    return track ? track->channelGroup() : nullptr;
}

} // namespace

RuntimeProfilerSession::RuntimeProfilerSession(const QUuid& id, RuntimeEventHost* host, QObject* owner)
    : RuntimeEvent(id, host, owner)
    , mInputBus(new RuntimeInputBus(QUuid_munge(id, inputBusRole), this))
{
    mInput.setTarget(mInputBus);
    connect(this, &RuntimeEvent::playStateChanged, this, &RuntimeProfilerSession::updateCommandPlayback);
}

// A replay still running (the twin goes with its session while it plays) is released here: the
// second system holds threads and the output device.
RuntimeProfilerSession::~RuntimeProfilerSession()
{
    releaseReplaySystem();
    updateEndWatch(false);
    mInput.setTarget(nullptr);
}

void RuntimeProfilerSession::createRuntime(Zevo::Manager* manager)
{
    RuntimeEvent::createRuntime(manager);
    setChannelCount(mChannelCount);
}

void RuntimeProfilerSession::setChannelCount(int count)
{
    mChannelCount = count;
    if (!isValid())
        return;
    const int format
        = SoundSystem::channelFormatForSpeakerMode(SoundSystem::speakerModeForChannelCount(count));
    mInputBus->setInputChannelFormat(format);
    mInputBus->setOutputChannelFormat(format);
    if (RuntimeEventMasterBus* bus = eventMasterBus()) {
        bus->setInputChannelFormat(format);
        bus->setOutputChannelFormat(format);
    }
}

bool RuntimeProfilerSession::isMasterTrackMuted() const
{
    bool muted = false;
    if (Zevo::ChannelGroup* group = masterTrackGroup(eventInstance()))
        LOG_ZEVO_ERROR(group->getMute(&muted));
    return muted;
}

void RuntimeProfilerSession::setApiPlaybackEnabled(bool enabled)
{
    if (enabled == mApiPlayback)
        return;
    mApiPlayback = enabled;
    updateCommandPlayback();
}

void RuntimeProfilerSession::updateCommandPlayback()
{
    Zevo::EventInstance* instance = eventInstance();
    const bool recording = isRecording();
    // The recorded audio gives way to the replay and is not heard while it is being recorded.
    if (Zevo::ChannelGroup* group = masterTrackGroup(instance))
        LOG_ZEVO_ERROR(group->setMute(mApiPlayback || recording));
    const bool active = instance && instance->playbackState() != Zevo::PlaybackState_Stopped;
    updateEndWatch(active && !instance->isPaused() && !recording);
    const bool replays = active && mApiPlayback && !recording;
    if (!replays) {
        releaseReplaySystem();
        return;
    }
    if (!mReplaySystem)
        startReplaySystem();
    if (!mReplaySystem)
        return;
    for (Zevo::Sarnel::CommandReplay* commandReplay : qAsConst(mCommandReplays))
        LOG_ZEVO_ERROR(commandReplay->setPaused(instance->isPaused()));
    seekReplays(timelinePosition());
}

QVector<RuntimeProfilerSession::CommandFile> RuntimeProfilerSession::sessionCommandFiles() const
{
    QVector<CommandFile> files;
    auto* session = qobject_cast<ProfilerSession*>(parent());
    if (!session)
        return files;
    for (const ProfilerSessionFile* file : session->sessionData()->commandFiles())
        files.append({ file->path(), file->startTime() });
    // Recorded in order; a file read from elsewhere may list them otherwise.
    std::stable_sort(files.begin(), files.end(),
        [](const CommandFile& a, const CommandFile& b) { return a.startTime < b.startTime; });
    return files;
}

void RuntimeProfilerSession::startReplaySystem()
{
    SoundSystem* sound = soundSystem();
    auto* session = qobject_cast<ProfilerSession*>(parent());
    const ManagedObjectDataSet* set = session ? session->dataSet() : nullptr;
    auto* workspace = qobject_cast<Workspace*>(set ? set->rootObject() : nullptr);
    if (!sound || !workspace)
        return;
    // The banks of the first desktop platform, in its sub-folder when that lies inside the
    // built-banks folder (as the bank build checks it).
    QDir buildDir = workspace->builtBanksDirectory();
    int speakerFormat = 0;
    if (auto* platform
        = qobject_cast<Platform*>(workspace->findPlatform(QString(), QString(), QVariant(0)))) {
        QString error;
        const QString folder = platform->outputFolderIn(buildDir, &error);
        if (folder.isEmpty())
            logQtWarning(error);
        else
            buildDir = QDir(folder);
        speakerFormat = platform->speakerFormat();
    }
    mReplaySystem = sound->createOtherSystem(speakerFormat, kReplayInitFlags, nullptr);
    if (!mReplaySystem)
        return;
    mReplayTimer = startTimer(kReplayUpdateMs, Qt::PreciseTimer);
    mReplayedFiles = sessionCommandFiles();
    const QByteArray bankPath = buildDir.absolutePath().toUtf8();
    for (const CommandFile& commandData : qAsConst(mReplayedFiles)) {
        Zevo::Sarnel::CommandReplay* commandReplay = nullptr;
        const QByteArray path = commandData.path.toUtf8();
        LOG_ZEVO_ERROR(mReplaySystem->loadCommandReplay(
            path.constData(), ZEVO_SARNEL_COMMANDREPLAY_NORMAL, &commandReplay));
        // A failed load keeps its place, so that indexes follow the files.
        if (commandReplay)
            LOG_ZEVO_ERROR(commandReplay->setBankPath(bankPath.constData()));
        mCommandReplays.append(commandReplay);
    }
    seekReplays(mLastSeekPosition);
}

void RuntimeProfilerSession::releaseReplaySystem()
{
    if (!mReplaySystem)
        return;
    for (Zevo::Sarnel::CommandReplay* commandReplay : qAsConst(mCommandReplays)) {
        if (!commandReplay)
            continue;
        LOG_ZEVO_ERROR(commandReplay->stop());
        LOG_ZEVO_ERROR(mReplaySystem->flushCommands());
        LOG_ZEVO_ERROR(commandReplay->release());
    }
    mCommandReplays.clear();
    mReplayedFiles.clear();
    if (mReplayTimer)
        killTimer(mReplayTimer);
    LOG_ZEVO_ERROR(mReplaySystem->release());
    mReplayTimer = 0;
    mReplaySystem = nullptr;
    mActiveReplay = -1;
    mLastPolledPosition = 0.0;
}

void RuntimeProfilerSession::seekReplays(double seconds)
{
    for (int index = mReplayedFiles.size() - 1; index >= 0; --index) {
        const double start = mReplayedFiles.at(index).startTime;
        if (start <= seconds) {
            startReplay(index, seconds - start);
            return;
        }
    }
}

void RuntimeProfilerSession::startReplay(int index, double localTime)
{
    if (mActiveReplay != -1 && mActiveReplay != index) {
        if (Zevo::Sarnel::CommandReplay* active = mCommandReplays.at(mActiveReplay))
            LOG_ZEVO_ERROR(active->stop());
    }
    mActiveReplay = index;
    Zevo::Sarnel::CommandReplay* commandReplay = mCommandReplays.at(index);
    if (!commandReplay)
        return;
    if (localTime > 0.0)
        LOG_ZEVO_ERROR(commandReplay->seekToTime(float(localTime)));
    LOG_ZEVO_ERROR(commandReplay->start());
}

double RuntimeProfilerSession::timelinePosition() const
{
    RuntimeTimeline* line = timeline();
    return line ? line->instanceValue() : mLastSeekPosition;
}

void RuntimeProfilerSession::setTimelinePosition(double seconds)
{
    if (mReplaySystem)
        seekReplays(seconds);
    mLastSeekPosition = seconds;
    RuntimeEvent::setTimelinePosition(seconds);
}

double RuntimeProfilerSession::recordedEnd() const
{
    auto* session = qobject_cast<ProfilerSession*>(parent());
    return session ? session->recordedLength() : 0.0;
}

void RuntimeProfilerSession::updateEndWatch(bool playing)
{
    if (playing && !mEndWatchTimer) {
        mEndWatchTimer = startTimer(kEndWatchMs, Qt::PreciseTimer);
    } else if (!playing && mEndWatchTimer) {
        killTimer(mEndWatchTimer);
        mEndWatchTimer = 0;
    }
}

void RuntimeProfilerSession::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == mEndWatchTimer) {
        // Past the recorded data there is nothing to show or hear: the playback ends there, the
        // playhead left at the end, or with loop playback starts again from the start. A
        // session without data has no end to reach.
        const double end = recordedEnd();
        if (end > 0.0 && isPlaying() && !isRecording() && timelinePosition() >= end) {
            if (isLooping()) {
                returnToStart();
                return;
            }
            stopImmediate();
            if (RuntimeTimeline* line = timeline())
                line->setCursorPosition(end);
        }
        return;
    }
    if (event->timerId() != mReplayTimer || !mReplaySystem) {
        RuntimeEvent::timerEvent(event);
        return;
    }
    LOG_ZEVO_ERROR(mReplaySystem->update());
    const double position = timelinePosition();
    // The next file takes over once the playhead reaches its start.
    const int next = mActiveReplay + 1;
    if (mActiveReplay != -1 && next < mReplayedFiles.size() && position >= mReplayedFiles.at(next).startTime)
        startReplay(next, 0.0);
    // The playhead went back: the file that covers the new position plays from there.
    if (position < mLastPolledPosition)
        seekReplays(position);
    mLastPolledPosition = position;
}
