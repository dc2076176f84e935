#pragma once

#include "RuntimeAutomatableObject.h"

#include <QString>

// The twin of an instrument. Stand-in until the runtime bridge exists: it keeps every
// setting its instrument pushes and derives what the runtime instrument would be given
// (trigger chance, delay range, quantisation, left trim in samples, voice limit), but
// makes no runtime instrument.
class RuntimeModule : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeModule(const QUuid& id, QObject* owner)
        : RuntimeAutomatableObject(id, owner)
    {
        registerLink("parameter", mParameter);
        registerLink("audioTrack", mAudioTrack);
    }

    // The runtime instrument, seen through the concrete twin's own handle. An empty
    // handle until the concrete instrument twins create one.
    virtual const Zevo::InstrumentHandle& instrumentHandle() const;

    RuntimeLinkTo<RuntimeObject> mParameter;
    RuntimeLinkTo<RuntimeObject> mAudioTrack;

    // The output rate the left trim is counted in. Stands in for the sound system's rate.
    static constexpr double kSampleRate = 48000.0;

    void setAsync(bool async) { mAsync = async; }
    void setCutoff(bool cutoff) { mCutoff = cutoff; }
    void setStart(double start)
    {
        mPreviousStart = mStart;
        mStart = start;
    }
    void setLength(double length)
    {
        mPreviousLength = mLength;
        mLength = length;
    }
    void setTriggerProbabilityEnabled(bool enabled) { mProbabilityEnabled = enabled; }
    void setTriggerProbability(float probability) { mProbability = probability; }
    void setDelayType(int type) { mDelayType = type; }
    void setMinimumDelay(double ms) { mMinimumDelay = ms; }
    void setMaximumDelay(double ms) { mMaximumDelay = ms; }
    void setQuantizationInterval(int index) { mQuantizationInterval = index; }
    void setStartOffsetPercent(float percent) { mStartOffset = percent; }
    void setLeftTrim(double seconds) { mLeftTrim = seconds; }
    void setVoiceStealing(int stealing) { mVoiceStealing = stealing; }
    void setMaxVoices(int voices) { mMaxVoices = voices; }
    void setVolume(float volume) { mVolume = volume; }
    void setPitch(float pitch) { mPitch = pitch; }
    void setLooping(bool looping) { mLooping = looping; }
    void setHeldByScatterer(bool held) { mHeldByScatterer = held; }
    void setName(const QString& name) { mName = name; }

    bool isAsync() const { return mAsync; }
    bool isCutoff() const { return mCutoff; }
    double start() const { return mStart; }
    double length() const { return mLength; }
    double previousStart() const { return mPreviousStart; }
    double previousLength() const { return mPreviousLength; }
    float volume() const { return mVolume; }
    float pitch() const { return mPitch; }
    float startOffsetPercent() const { return mStartOffset; }
    double leftTrim() const { return mLeftTrim; }
    QString name() const { return mName; }

    // What the runtime instrument would be given.
    float triggerChance() const { return mProbabilityEnabled ? mProbability : 100.0f; }
    // (minimum, maximum) delay in milliseconds: the delay range for a time delay, 0 to 0
    // for a tempo delay.
    QPair<double, double> triggerDelay() const;
    // (unit, multiplier): none for a time delay, the interval's for a tempo delay.
    QPair<int, int> quantization() const;
    // 0 while asynchronous.
    qint64 leftTrimSamples() const;
    // -1 for unlimited (65 or more).
    int voiceLimit() const { return mMaxVoices >= 65 ? -1 : mMaxVoices; }
    // The runtime's stealing behaviour: Oldest 2, Quietest 3, Virtualize 1, None 0.
    int stealingBehaviour() const;
    // -1 loops endlessly; a scatterer's own sound never loops.
    int loopCount() const { return mLooping && !mHeldByScatterer ? -1 : 0; }

private:
    bool mAsync = false;
    bool mCutoff = false;
    double mStart = 0.0;
    double mLength = 0.0;
    double mPreviousStart = 0.0;
    double mPreviousLength = 0.0;
    bool mProbabilityEnabled = false;
    float mProbability = 100.0f;
    int mDelayType = 1;
    double mMinimumDelay = 0.0;
    double mMaximumDelay = 0.0;
    int mQuantizationInterval = 0;
    float mStartOffset = 0.0f;
    double mLeftTrim = 0.0;
    int mVoiceStealing = 0;
    int mMaxVoices = 65;
    float mVolume = 0.0f;
    float mPitch = 0.0f;
    bool mLooping = false;
    bool mHeldByScatterer = false;
    QString mName;
};
