#pragma once

#include "RuntimeObject.h"

#include "zevo_modelhandle.h"

#include <QString>

class RuntimeTimeline;

// The twin base of the markers and regions of an event's timeline (or of one of its transition
// timelines). It keeps every value its marker tells it, in seconds, whether or not the twin is
// valid; each kind creates its runtime objects on the event's main timeline and pushes the
// values there, in samples. A marker is valid while its timeline twin is (and, for transition
// markers and regions, their destination marker's twin).
class RuntimeMarker : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeMarker(const QUuid& id, QObject* owner)
        : RuntimeObject(id, owner)
    {
        registerLink("timeline", mTimeline);
    }

    RuntimeLinkTo<RuntimeObject> mTimeline;
    // The timeline twin the marker lies on.
    RuntimeTimeline* runtimeTimeline() const;

    // The runtime transition region of a loop region, transition marker or region, through
    // which its transition timeline is addressed; the empty handle for every other marker.
    virtual Zevo::TransitionRegionHandle transitionRegionHandle() const { return Zevo::TransitionRegionHandle(); }

    double position() const { return mPosition; }
    virtual void setPosition(double seconds) { mPosition = seconds; }
    int priority() const { return mPriority; }
    virtual void setPriority(int priority) { mPriority = priority; }
    // Regions only.
    double length() const { return mLength; }
    virtual void setLength(double seconds) { mLength = seconds; }
    // Named markers only.
    QString name() const { return mName; }
    virtual void setName(const QString& name) { mName = name; }
    // Tempo markers only: beats per minute and the time signature.
    float tempo() const { return mTempo; }
    virtual void setTempo(float bpm) { mTempo = bpm; }
    int numerator() const { return mNumerator; }
    int denominator() const { return mDenominator; }
    virtual void setTimeSignature(int numerator, int denominator)
    {
        mNumerator = numerator;
        mDenominator = denominator;
    }
    // Loop regions, transition markers and regions: the chance of jumping, in percent.
    // Pushed to the runtime region while valid.
    bool isTriggerProbabilityEnabled() const { return mProbabilityEnabled; }
    void setTriggerProbabilityEnabled(bool enabled);
    float triggerProbability() const { return mProbability; }
    void setTriggerProbability(float probability);
    // The probability while it is enabled, else 100.
    float transitionChance() const { return mProbabilityEnabled ? mProbability : 100.0f; }

protected:
    // The main timeline of the event, on which every marker's runtime objects lie.
    Zevo::TimelineHandle timelineHandle() const;
    quint32 samples(double seconds) const { return samplePosition(seconds); }
    // Pushes the chance to the runtime region, for the kinds that have one.
    void updateTransitionChance();

private:
    double mPosition = 0.0;
    double mLength = 0.0;
    int mPriority = 0;
    QString mName;
    float mTempo = 0.0f;
    int mNumerator = 4;
    int mDenominator = 4;
    bool mProbabilityEnabled = true;
    float mProbability = 100.0f;
};

// A named marker: the destination of transitions.
class RuntimeNamedMarker : public RuntimeMarker
{
    Q_OBJECT
public:
    using RuntimeMarker::RuntimeMarker;

    const Zevo::NamedMarkerHandle& namedMarkerHandle() const { return mNamedMarkerHandle; }
    void setPosition(double seconds) override;
    void setName(const QString& name) override;

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private:
    Zevo::NamedMarkerHandle mNamedMarkerHandle;
};

// Tempo and time signature from the marker's position on.
class RuntimeTempoMarker : public RuntimeMarker
{
    Q_OBJECT
public:
    using RuntimeMarker::RuntimeMarker;

    const Zevo::TempoMarkerHandle& tempoMarkerHandle() const { return mMarkerHandle; }
    void setPosition(double seconds) override;
    void setTempo(float bpm) override;
    void setTimeSignature(int numerator, int denominator) override;

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private:
    Zevo::TempoMarkerHandle mMarkerHandle;
};

// A place where playback holds until a key-off: one entry of the timeline's sustain points.
class RuntimeSustainPoint : public RuntimeMarker
{
    Q_OBJECT
public:
    using RuntimeMarker::RuntimeMarker;

    void setPosition(double seconds) override;

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;
};

// A loop region: a destination marker at its start and a zero-length transition region at
// its end that jumps back to it, both under the region's id.
class RuntimeLoopRegion : public RuntimeMarker
{
    Q_OBJECT
public:
    using RuntimeMarker::RuntimeMarker;

    Zevo::TransitionRegionHandle transitionRegionHandle() const override { return mTransitionRegionHandle; }
    const Zevo::NamedMarkerHandle& namedMarkerHandle() const { return mMarkerHandle; }
    void setPosition(double seconds) override;
    void setLength(double seconds) override;
    void setPriority(int priority) override;

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private:
    void pushEnd();

    Zevo::NamedMarkerHandle mMarkerHandle;
    Zevo::TransitionRegionHandle mTransitionRegionHandle;
};
