#pragma once

#include "RuntimeObject.h"

#include "zevo_modelhandle.h"

#include <QMetaType>
#include <QPointer>

#include <memory>

class QTimer;
class RuntimeEventHost;
class RuntimeEventMasterBus;
class RuntimeTimeline;

namespace Zevo {
class EventInstance;
class Sound;
}

// The audition position of an event: distance from the listener, azimuth and rotation in
// degrees, height, and the elevation derived from height and distance.
struct RuntimeEvent3DAttributes
{
    float radialDistance = 0.0f;
    float azimuth = 0.0f;
    float height = 0.0f;
    float rotation = 0.0f;
    float elevation = 0.0f;
};
Q_DECLARE_METATYPE(RuntimeEvent3DAttributes)

// The tool's "Loop Playback" setting as the event twins see it: the tool's settings object
// sets it, and every event follows it with its twin's looping.
class LoopPlaybackSetting : public QObject
{
    Q_OBJECT
public:
    static LoopPlaybackSetting* instance();
    bool isOn() const { return mOn; }
    void setOn(bool on);

signals:
    void changed(bool on);

private:
    bool mOn = false;
};

// The twin of an event. While valid it holds the runtime event with its timeline, master track
// and input bus; while valid and shown by at least one editor it also owns the tool's audition
// instance of the event, which the transport plays, pauses, stops and seeks. Transport calls
// do nothing without an audition instance.
class RuntimeEvent : public RuntimeObject
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeEvent, RuntimeObject, EventKind)
public:
    RuntimeEvent(const QUuid& id, RuntimeEventHost* host, QObject* owner);
    ~RuntimeEvent() override;

    RuntimeEventHost* host() const { return mHost; }
    const Zevo::EventHandle& eventHandle() const { return mEventHandle; }
    Zevo::EventHandle& eventHandle() { return mEventHandle; }
    RuntimeTimeline* timeline() const;
    RuntimeEventMasterBus* eventMasterBus() const;

    // The audition instance: held while some user (an editor context) keeps it.
    virtual void acquireEventInstance();
    virtual void releaseEventInstance();
    Zevo::EventInstance* eventInstance() const { return mEventInstance; }
    int instanceUseCount() const { return mInstanceUsers; }

    bool isPlaying() const;
    bool isStopping() const;
    // Paused by a short click of the stop control: Play resumes it, and until then it holds
    // what it plays (a snapshot its effect on the mix).
    bool isPausedByStopAction() const;
    bool isRecording() const;
    bool isLooping() const { return mLooping; }
    bool noLookahead() const { return mNoLookahead; }
    void setNoLookahead(bool noLookahead);
    // Derives the runtime's scheduling mode from the event's sounds and pushes it.
    // Also reached by name from sound twins, which know the event only as a twin.
    Q_INVOKABLE void updateSchedulingMode();
    int schedulingMode() const { return mSchedulingMode; }

    // Transport of the stop control (press and release), pauses, and seeking.
    void beginStopAction();
    void endStopAction();
    void beginPauseAction();
    void endPauseAction();
    void beginPeriodicPauseAction();
    void returnToStart();
    // Seeks the audition timeline, pausing around the seek when it plays.
    virtual void setTimelinePosition(double seconds);
    const RuntimeEvent3DAttributes& attributes3D() const { return m3DAttributes; }

    // The audition instance's callbacks (type 32: the instance stopped).
    int eventCallback(Zevo::EventInstance* instance, quint32 type);
    // Lets the programmer sound with the id create the engine sound; 0 in every case.
    int createProgrammerSound(Zevo::EventInstance* instance, const QUuid& instrumentId, Zevo::Sound** sound);
    int releaseProgrammerSound(Zevo::EventInstance* instance, Zevo::Sound* sound);

public slots:
    void play();
    void keyOff();
    void stopImmediate();
    void stopNonImmediate();
    void toggleRecording();
    void setLooping(bool looping);
    void set3DPosition(float radialDistance, float azimuth, float height, float rotation);
    void set3DPosition(const RuntimeEvent3DAttributes& attributes);
    void updateInstanceLooping();
    void endPeriodicPauseAction();

signals:
    void eventInstanceChanged();
    void playStateChanged();
    void parameterPlayheadsReturnedToStart();
    void parameterCursorsReturnedToStart();
    void builtInParametersChanged();
    void position3DChanged(float radialDistance, float azimuth, float height, float rotation);

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;
    void inboundTwinBecameValid(RuntimeObject* twin) override;
    void inboundTwinBecameInvalid(RuntimeObject* twin) override;

    virtual Zevo::EventHandle createEventHandle();
    virtual Zevo::EventInstance* createEventInstance();
    virtual void destroyEventInstance(Zevo::EventInstance* instance);
    virtual bool canLoop() const { return true; }

public:
    // The snapshot twin answers true.
    virtual bool isSnapshot() const { return false; }

private:
    int derivedSchedulingMode() const;
    void updateEventInstance();
    void clearEventInstance();
    bool isActive() const;
    bool isPaused() const;
    // Pauses a playing instance for the stop control; true when it did.
    bool pauseForStopAction();
    void instanceGone(Zevo::EventInstance* instance);

    class InstanceCallbacks;

    RuntimeEventHost* mHost;
    std::unique_ptr<InstanceCallbacks> mCallbacks;
    Zevo::EventHandle mEventHandle;
    Zevo::EventInstance* mEventInstance = nullptr;
    int mInstanceUsers = 0;
    QTimer* mStopHoldTimer;
    QTimer* mPeriodicPauseTimer;
    bool mPauseHeld = false;
    bool mPausedByStopAction = false;
    bool mStoppingImmediately = false;
    bool mStopNonImmediatePending = false;
    bool mRecording = false;
    bool mLooping = false;
    bool mNoLookahead = false;
    int mSchedulingMode = 0;
    RuntimeEvent3DAttributes m3DAttributes;
    QPointer<RuntimeTimeline> mLengthSource;

public:
    RuntimeMirroredLinkTo<RuntimeTimeline> mTimeline;
    RuntimeMirroredLinkTo<RuntimeEventMasterBus> mEventMasterBus;
    RuntimeLinkTo<RuntimeObject> mInput;
};

// What an event's twin asks of its event.
class RuntimeEventHost
{
public:
    virtual ~RuntimeEventHost() = default;
    virtual QString objectPath() const = 0;
    // The twin of the programmer sound with the id, when it is one in the object graph.
    virtual RuntimeObject* programmerSoundRuntimeObject(const QUuid& instrumentId) const = 0;
};
