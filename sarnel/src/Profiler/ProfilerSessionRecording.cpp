// The recording functions of ProfilerSession: the profiler of the project's sound system records
// into the session's data while the session records.
#include "GlobalSingleton.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/NewObject.h"
#include "Model/Ruler.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimeParameter.h"
#include "Model/Timeline.h"
#include "ProfilerSession.h"
#include "ProfilerSessionData.h"
#include "SoundSystem.h"
#include "SoundSystemProfiler.h"
#include "UndoMacroScope.h"

#include <QPointer>
#include <QTime>
#include <QTimer>

namespace {

// The pace at which a recording's views follow its recorded end: a game sends many packets per
// frame of the display, and each follow moves the playhead, the clock and the readouts, scrolls
// the tracks and the ruler and redraws the overview's navigator. Twenty times a second keeps the
// clock and the scroll smooth at a third less of that work than the display's pace.
constexpr int kFollowMs = 50;
const char* const kFollowTimerName = "recordFollowTimer";
// A follow fits the timeline's length to the recording once the recorded end and this share of it
// again no longer fit; fitting leaves room for 15 % more, so the length grows in steps of 7 % and
// more.
constexpr double kFitMargin = 1.075;

// The editor settings' class lives in the application library above this one: reached by name.
int automaticScopeInMode()
{
    ManagedObject* settings = globalSingleton("EditorSettings");
    return settings ? settings->intPropertyValue("profilerAutomaticScopeInMode") : 0;
}

} // namespace

void ProfilerSession::setRecording(bool on)
{
    RuntimeEvent* twin = runtimeEvent();
    if (twin && twin->eventInstance() && twin->isRecording() != on)
        twin->toggleRecording();
}

void ProfilerSession::updateRecordingState()
{
    RuntimeEvent* twin = runtimeEvent();
    const bool on = twin && twin->isRecording();
    if (on == mRecording)
        return;
    SoundSystem* sound = soundSystemForObject(this);
    SoundSystemProfiler* profiler = sound ? sound->profiler() : nullptr;
    if (on) {
        // Without the profiler, or while it records another session, the twin's recording is
        // turned off again; the audition plays on.
        if (!profiler || profiler->isRecording()) {
            twin->toggleRecording();
            return;
        }
        ProfilerSessionData* data = sessionData();
        Timeline* line = timeline();
        profiler->startRecording(data);
        mRecording = true;
        const QList<QUuid> heard = data->recordedEventIds();
        mScopedEvents = QSet<QUuid>(heard.cbegin(), heard.cend());
        // A lost or new game link and the two-hour limit end the recording as the stop control
        // does when pressed and released; the limit's signal comes from inside the profiler's
        // packet handling, which allows stopping there.
        const QPointer<RuntimeEvent> recorder(twin);
        const auto stop = [recorder] {
            if (!recorder)
                return;
            recorder->beginStopAction();
            recorder->endStopAction();
        };
        // The views follow the recorded end at most once per follow period, and only then: the
        // twin's audition would otherwise move the playhead at every poll in between.
        mPollHeldTimeline = line ? line->runtimeParameter() : nullptr;
        if (mPollHeldTimeline)
            mPollHeldTimeline->setPollHeld(true);
        auto* follow = new QTimer(this);
        follow->setObjectName(QLatin1String(kFollowTimerName));
        follow->setSingleShot(true);
        follow->setInterval(kFollowMs);
        connect(follow, &QTimer::timeout, this, &ProfilerSession::seekToRecordPosition);
        mRecordingConnections << connect(sound, &SoundSystem::connectionStateChanged, this, stop)
                              << connect(profiler, &SoundSystemProfiler::recordingLimitReached, this, stop)
                              << connect(data, &ProfilerSessionData::packetProcessed, follow, [follow] {
                                     if (!follow->isActive())
                                         follow->start();
                                 });
        addRecordingMarker();
        emit recordingChanged(true);
        return;
    }
    mRecording = false;
    for (const QMetaObject::Connection& connection : qAsConst(mRecordingConnections))
        disconnect(connection);
    mRecordingConnections.clear();
    if (profiler)
        profiler->stopRecording();
    if (mPollHeldTimeline)
        mPollHeldTimeline->setPollHeld(false);
    mPollHeldTimeline.clear();
    // What arrived since the last follow is followed now: the views end at the recorded end, and
    // the timeline's length fits the recording.
    if (auto* follow = findChild<QTimer*>(QLatin1String(kFollowTimerName), Qt::FindDirectChildrenOnly)) {
        const bool due = follow->isActive();
        delete follow;
        if (due)
            seekToRecordPosition();
    }
    if (Timeline* line = timeline())
        line->adjustLengthToFitContents();
    rebuildCapturePlayback();
    if (automaticScopeInMode() == 1)
        addTracksForRecordedEvents();
    emit segmentRecorded();
    emit recordingChanged(false);
}

void ProfilerSession::seekToRecordPosition()
{
    if (automaticScopeInMode() == 0) {
        QList<QUuid> fresh;
        for (const QUuid& id : sessionData()->recordedEventIds()) {
            if (!mScopedEvents.contains(id))
                fresh << id;
        }
        // Only events not seen before are looked up; while the undo manager is busy they wait.
        if (!fresh.isEmpty() && addTracksForEventIds(fresh))
            mScopedEvents.unite(QSet<QUuid>(fresh.cbegin(), fresh.cend()));
    }
    Timeline* line = timeline();
    if (!line)
        return;
    const double end = sessionData()->endTime();
    if (RuntimeParameter* twin = line->runtimeParameter())
        twin->setPlayheadPosition(end);
    else
        line->setPlayheadPosition(end);
    // The timeline's length covers the recorded length (its contents end counts it), with room to
    // spare: it is fitted anew only once the recorded end comes near its end, not at every follow,
    // since each new length lays out every track of the views at the new width and draws them anew.
    const Ruler* axis = line->ruler();
    if (!axis || end * kFitMargin > axis->maximum())
        line->adjustLengthToFitContents();
}

void ProfilerSession::addRecordingMarker()
{
    auto* timeline = qobject_cast<Timeline*>(relationshipDestinations("timeline").value(0));
    auto* track = qobject_cast<MarkerTrack*>(relationshipDestinations("markerTracks").value(0));
    if (!timeline)
        return;
    UndoMacroScope macro(QStringLiteral("Add Recording Marker"));
    const ManagedObjectPtr made = createNewObject(timeline, QStringLiteral("ProfilerRecordingMarker"));
    auto* marker = qobject_cast<NamedMarker*>(made.data());
    if (!marker) {
        macro.cancel();
        return;
    }
    marker->setName(QTime::currentTime().toString(QStringLiteral("hh:mm:ss AP")));
    marker->setPosition(sessionData()->endTime());
    timeline->addMarker(marker);
    if (track)
        marker->setMarkerTrack(track);
}

double ProfilerSession::recordPosition() const
{
    if (mRecording)
        return sessionData()->endTime();
    Parameter* line = timeline();
    return line ? line->playheadPosition() : 0.0;
}
