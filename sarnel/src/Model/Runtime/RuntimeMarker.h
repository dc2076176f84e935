#pragma once

#include "RuntimeObject.h"

#include "zevo_modelhandle.h"

#include <QString>

// The twins of markers in the event's runtime timeline. Stand-ins until the runtime bridge
// exists: each keeps what its marker tells it.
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

    // The runtime transition region of a transition marker or region, through which its
    // transition timeline is addressed; the empty handle for every other marker, and for all
    // of them while the stand-in creates no runtime markers.
    virtual Zevo::TransitionRegionHandle transitionRegionHandle() const { return Zevo::TransitionRegionHandle(); }

    double position() const { return mPosition; }
    void setPosition(double seconds) { mPosition = seconds; }
    double length() const { return mLength; }
    void setLength(double seconds) { mLength = seconds; }
    int priority() const { return mPriority; }
    void setPriority(int priority) { mPriority = priority; }
    QString name() const { return mName; }
    void setName(const QString& name) { mName = name; }
    float tempo() const { return mTempo; }
    void setTempo(float tempo) { mTempo = tempo; }
    int numerator() const { return mNumerator; }
    int denominator() const { return mDenominator; }
    void setTimeSignature(int numerator, int denominator)
    {
        mNumerator = numerator;
        mDenominator = denominator;
    }
    bool isTriggerProbabilityEnabled() const { return mProbabilityEnabled; }
    void setTriggerProbabilityEnabled(bool enabled) { mProbabilityEnabled = enabled; }
    float triggerProbability() const { return mProbability; }
    void setTriggerProbability(float probability) { mProbability = probability; }

private:
    double mPosition = 0.0;
    double mLength = 0.0;
    int mPriority = 0;
    QString mName;
    float mTempo = 120.0f;
    int mNumerator = 4;
    int mDenominator = 4;
    bool mProbabilityEnabled = false;
    float mProbability = 100.0f;
};
