#pragma once

#include "RuntimeObject.h"

class RuntimeEventHost;

// The twin of an event, which would play the tool's audition instance. Stand-in until the
// runtime bridge exists: it keeps what the event tells it and plays nothing, so every
// transport request is refused (the queries answer false and the counts stay 0).
class RuntimeEvent : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeEvent(const QUuid& id, RuntimeEventHost* host, QObject* owner);

    RuntimeEventHost* host() const { return mHost; }
    bool isPlaying() const { return false; }
    bool isStopping() const { return false; }
    bool isRecording() const { return false; }
    int instanceUseCount() const { return 0; }
    bool isLooping() const { return mLooping; }

    // Transport: nothing plays without a runtime; each call is counted as refused.
    void play() { ++mRefusedRequests; }
    void beginStopAction() { ++mRefusedRequests; }
    void endStopAction() { ++mRefusedRequests; }
    void stopNonImmediate() { ++mRefusedRequests; }
    void keyOff() { ++mRefusedRequests; }
    void toggleRecording() { ++mRefusedRequests; }
    void beginPeriodicPauseAction() { ++mRefusedRequests; }
    void beginPauseAction() { ++mRefusedRequests; }
    void endPauseAction() { ++mRefusedRequests; }
    void returnToStart() { ++mRefusedRequests; }
    int refusedRequests() const { return mRefusedRequests; }

public slots:
    void setLooping(bool looping) { mLooping = looping; }

signals:
    void playStateChanged();
    void parameterPlayheadsReturnedToStart();
    void parameterCursorsReturnedToStart();
    void position3DChanged();

public:
    RuntimeLinkTo<RuntimeObject> mInput;

private:
    RuntimeEventHost* mHost;
    bool mLooping = false;
    int mRefusedRequests = 0;
};

// What an event's twin asks of its event.
class RuntimeEventHost
{
public:
    virtual ~RuntimeEventHost() = default;
    virtual QString objectPath() const = 0;
    virtual RuntimeObject* programmerSoundRuntimeObject(const QUuid& instrumentId) const = 0;
};
