// The audition transport of an event twin: play, the stop control's press and hold, pauses
// held or repeated while scrubbing, key-off, recording, loop playback, seeking and the
// audition's 3D position.
#include "RuntimeEvent.h"

#include "RuntimeTimeline.h"
#include "ZevoErrors.h"

#include "zevo_playback_event.h"

#include <QSet>
#include <QTimer>

#include <cmath>

namespace {

const int kStopHoldMs = 500;
const int kPeriodicPauseMs = 100;
const float kDegreesToRadians = 3.1415927f / 180.0f;

// The event twins inside set3DPosition: a nested call on the same twin is dropped.
QSet<RuntimeEvent*>& twinsSetting3DPosition()
{
    static QSet<RuntimeEvent*> twins;
    return twins;
}

class Setting3DPositionScope
{
public:
    explicit Setting3DPositionScope(RuntimeEvent* twin)
        : mTwin(twin)
    {
        twinsSetting3DPosition().insert(twin);
    }
    ~Setting3DPositionScope() { twinsSetting3DPosition().remove(mTwin); }
    Setting3DPositionScope(const Setting3DPositionScope&) = delete;
    Setting3DPositionScope& operator=(const Setting3DPositionScope&) = delete;

private:
    RuntimeEvent* mTwin;
};

} // namespace

bool RuntimeEvent::isActive() const
{
    return mEventInstance && mEventInstance->playbackState() != Zevo::PlaybackState_Stopped;
}

bool RuntimeEvent::isPaused() const
{
    return mEventInstance && mEventInstance->isPaused();
}

bool RuntimeEvent::isPlaying() const
{
    return isActive() && !isPaused();
}

bool RuntimeEvent::isStopping() const
{
    return mEventInstance && mEventInstance->playbackState() >= Zevo::PlaybackState_Releasing;
}

bool RuntimeEvent::isPausedByStopAction() const
{
    return mPausedByStopAction && isActive() && isPaused();
}

bool RuntimeEvent::isRecording() const
{
    return mEventInstance && mRecording;
}

// Play restarts a playing audition, resumes one the stop control paused, and starts a
// stopped one.
void RuntimeEvent::play()
{
    if (mPausedByStopAction) {
        mPausedByStopAction = false;
        if (!mPeriodicPauseTimer->isActive() && !mPauseHeld && isPaused()) {
            mEventInstance->setPaused(false);
            emit playStateChanged();
        }
    } else if (isActive()) {
        returnToStart();
    } else if (mEventInstance) {
        mEventInstance->start();
        emit parameterPlayheadsReturnedToStart();
    }
    emit playStateChanged();
}

void RuntimeEvent::stopImmediate()
{
    mStoppingImmediately = true;
    mStopHoldTimer->stop();
    if (mEventInstance)
        mEventInstance->stop(Zevo::StopMode_Immediate, false);
    mPausedByStopAction = false;
    mRecording = false;
    if (mEventInstance)
        mEventInstance->setPaused(false);
    emit playStateChanged();
    mStoppingImmediately = false;
}

void RuntimeEvent::returnToStart()
{
    const bool wasPlaying = isPlaying();
    const bool wasActive = isActive();
    stopImmediate();
    if (wasActive)
        emit parameterPlayheadsReturnedToStart();
    else
        emit parameterCursorsReturnedToStart();
    if (wasPlaying)
        play();
}

bool RuntimeEvent::pauseForStopAction()
{
    if (!isPlaying())
        return false;
    mRecording = false;
    mEventInstance->setPaused(true);
    // Set before the signal, so that whoever shows the state reads it paused by Stop.
    mPausedByStopAction = true;
    emit playStateChanged();
    return true;
}

// Released within 500 ms the stop control pauses, held it stops with fade-out, pressed on a
// fading, stopped or paused audition it returns to start.
void RuntimeEvent::beginStopAction()
{
    if (!mEventInstance)
        return;
    if (isPlaying() && isStopping()) {
        mPausedByStopAction = pauseForStopAction();
        returnToStart();
    } else if (isPlaying() && !mStopHoldTimer->isActive()) {
        mStopHoldTimer->start(kStopHoldMs);
    } else {
        returnToStart();
    }
}

void RuntimeEvent::endStopAction()
{
    if (!mEventInstance || mEventInstance->playbackState() > Zevo::PlaybackState_Playing)
        return;
    if (mStopHoldTimer->isActive()) {
        mStopHoldTimer->stop();
        mPausedByStopAction = pauseForStopAction();
    }
}

void RuntimeEvent::stopNonImmediate()
{
    if (!isPlaying())
        return;
    mStopNonImmediatePending = true;
    mEventInstance->stop(Zevo::StopMode_AllowFadeOut, false);
    emit playStateChanged();
}

void RuntimeEvent::beginPauseAction()
{
    mPauseHeld = true;
    if (mPausedByStopAction || !isPlaying())
        return;
    mRecording = false;
    mEventInstance->setPaused(true);
    emit playStateChanged();
}

void RuntimeEvent::endPauseAction()
{
    mPauseHeld = false;
    if (mPausedByStopAction || mPeriodicPauseTimer->isActive() || mPauseHeld || !isPaused())
        return;
    mEventInstance->setPaused(false);
    emit playStateChanged();
}

// Scrubbing calls this before every cursor move: the audition stays paused while moves keep
// coming and resumes 100 ms after the last.
void RuntimeEvent::beginPeriodicPauseAction()
{
    if (mPausedByStopAction)
        return;
    mPeriodicPauseTimer->start(kPeriodicPauseMs);
    if (!isPlaying())
        return;
    mRecording = false;
    mEventInstance->setPaused(true);
    emit playStateChanged();
}

void RuntimeEvent::endPeriodicPauseAction()
{
    if (mPausedByStopAction || mPeriodicPauseTimer->isActive() || mPauseHeld || !isPaused())
        return;
    mEventInstance->setPaused(false);
    emit playStateChanged();
}

void RuntimeEvent::keyOff()
{
    if (mEventInstance)
        mEventInstance->timeline().triggerCue();
}

void RuntimeEvent::toggleRecording()
{
    mRecording = !mRecording;
    emit playStateChanged();
    if (mRecording && !isPlaying())
        play();
}

LoopPlaybackSetting* LoopPlaybackSetting::instance()
{
    static LoopPlaybackSetting* setting = new LoopPlaybackSetting;
    return setting;
}

void LoopPlaybackSetting::setOn(bool on)
{
    if (on == mOn)
        return;
    mOn = on;
    emit changed(on);
}

void RuntimeEvent::setLooping(bool looping)
{
    mLooping = looping;
    updateInstanceLooping();
}

// An audition ends with its timeline's content, and with loop playback the stopped callback
// starts it again; on an empty timeline there is no end to reach, so it runs until stopped.
void RuntimeEvent::updateInstanceLooping()
{
    if (!mEventInstance)
        return;
    RuntimeTimeline* line = timeline();
    const quint32 contentEnd = line ? line->timelineHandle().calculateLength() : 0;
    // An event ends with its content; a profiler session's replay (which cannot loop) runs on to the end of
    // the recording, past its last capture.
    mEventInstance->timeline().setLoopCount(canLoop() && contentEnd != 0 ? 0 : -1);
}

void RuntimeEvent::setTimelinePosition(double seconds)
{
    if (!mEventInstance)
        return;
    const bool wasPaused = mEventInstance->isPaused();
    if (!wasPaused)
        mEventInstance->setPaused(true);
    mEventInstance->setTimelinePosition(samplePosition(seconds));
    if (!wasPaused)
        mEventInstance->setPaused(false);
}

void RuntimeEvent::set3DPosition(float radialDistance, float azimuth, float height, float rotation)
{
    RuntimeEvent3DAttributes a;
    a.radialDistance = radialDistance;
    a.azimuth = azimuth;
    a.height = height;
    a.rotation = rotation;
    a.elevation = radialDistance == 0.0f ? 0.0f : std::atan(height / radialDistance) * 57.295776f;
    set3DPosition(a);
}

void RuntimeEvent::set3DPosition(const RuntimeEvent3DAttributes& a)
{
    if (twinsSetting3DPosition().contains(this))
        return;
    const Setting3DPositionScope scope(this);
    const float azimuth = a.azimuth * kDegreesToRadians;
    const float rotation = a.rotation * kDegreesToRadians;
    ZEVO_3D_ATTRIBUTES attributes = {};
    attributes.position = { a.radialDistance * std::sin(azimuth), a.height, a.radialDistance * std::cos(azimuth) };
    attributes.forward = { std::sin(rotation), 0.0f, std::cos(rotation) };
    if (mEventInstance) {
        LOG_ZEVO_ERROR(eventInstance()->set3DAttributes(attributes));
        LOG_ZEVO_ERROR(eventInstance()->update3DAttributes());
        emit builtInParametersChanged();
    }
    m3DAttributes = a;
    emit position3DChanged(a.radialDistance, a.azimuth, a.height, a.rotation);
}
