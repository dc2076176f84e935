#pragma once

#include "RuntimeAutomatableObject.h"

#include <QPair>

class RuntimeParameter;

// The twin base of every instrument: it mirrors the settings every instrument has (timing,
// cut-off, placement on its parameter, trigger chance, delay and quantization, start offset,
// left trim, voice limit and stealing) into the runtime instrument, and places the instrument
// on the twin of the parameter it sits on. It creates no runtime object itself: the concrete
// twins create their instrument and expose it through `instrumentHandle`.
class RuntimeModule : public RuntimeAutomatableObject
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeModule, RuntimeAutomatableObject, ModuleKind)
public:
    RuntimeModule(const QUuid& id, QObject* parent);

    // The runtime instrument, seen through the concrete twin's own handle. A module kind whose
    // concrete twin is not built has the empty handle and makes no instrument.
    virtual const Zevo::InstrumentHandle& instrumentHandle() const;
    // Snapshot modules are always cut off, and do not count towards an event's scheduling.
    virtual bool isSnapshotModule() const { return false; }
    // "triggerProbability" and "startOffset"; the empty handle for other names.
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

    void setAsync(bool async);
    void setCutoff(bool cutoff);
    void setStart(double start);
    void setLength(double length);
    void setTriggerProbabilityEnabled(bool enabled);
    void setTriggerProbability(float probability);
    void setDelayType(int type);
    void setMinimumTimeDelay(double delay);
    void setMaximumTimeDelay(double delay);
    void setQuantizationInterval(int interval);
    void setStartOffsetPercent(float percent);
    void setLeftTrim(double seconds);
    void setVoiceStealing(int behavior);
    void setMaxVoices(int voices);

    bool isAsync() const { return mAsync; }
    bool isCutoff() const { return mCutoff; }
    double start() const { return mStart; }
    double length() const { return mLength; }
    // The placement before the last setStart and setLength: where the parameter finds it.
    double oldStart() const { return mOldStart; }
    double oldLength() const { return mOldLength; }
    double previousStart() const { return mOldStart; }
    double previousLength() const { return mOldLength; }
    float startOffsetPercent() const { return mStartOffset; }
    double leftTrim() const { return mLeftTrim; }
    RuntimeParameter* parameterTwin() const;

    // What the runtime instrument is given.
    float triggerChance() const { return mTriggerProbabilityEnabled ? mTriggerProbability : 100.0f; }
    // (minimum, maximum): the delay range for a time delay, 0 to 0 for a tempo delay.
    QPair<double, double> triggerDelay() const;
    // (unit, multiplier): none for a time delay, the interval's for a tempo delay.
    QPair<int, int> quantization() const;
    // In samples at the output rate, halves rounded up; 0 while asynchronous.
    qint64 leftTrimSamples() const;
    // The largest 32-bit integer for 65 voices and more (unlimited).
    int maximumPolyphony() const { return maximumPolyphonyFor(mMaxVoices); }
    int polyphonyLimitBehavior() const;

    // The runtime's quantization (unit, multiplier) of the model's interval: unit 1 counts
    // bars, 2 eighth notes; (0, 0) for "Off" and unknown intervals.
    static QPair<int, int> quantizationForInterval(int interval);
    static int maximumPolyphonyFor(int voices);

protected:
    // The parameter and track links are valid.
    bool computeValidity() override;
    // Places the instrument on its parameter, then pushes every module setting.
    void createRuntime(Zevo::Manager* manager) override;
    // Takes the instrument off its parameter.
    void destroyRuntime() override;
    void pushModuleProperties();
    // The concrete twin's instrument, for the setters.
    Zevo::InstrumentHandle& instrument();

    RuntimeLinkTo<RuntimeParameter> mParameter;
    RuntimeLinkTo<RuntimeObject> mAudioTrack;

private:
    void pushTriggerChance();
    void pushTriggerDelayAndQuantization();
    void pushLeftTrim();
    // The parameter twin, when this twin and its parameter link are valid.
    RuntimeParameter* validParameter();

    bool mAsync = false;
    bool mCutoff = false;
    double mStart = 0.0;
    double mLength = 0.0;
    double mOldStart = 0.0;
    double mOldLength = 0.0;
    bool mTriggerProbabilityEnabled = true;
    float mTriggerProbability = 100.0f;
    int mDelayType = 1;
    double mMinimumDelayTime = 0.0;
    double mMaximumDelayTime = 0.0;
    int mQuantizationInterval = 0;
    float mStartOffset = 0.0f;
    double mLeftTrim = 0.0;
    int mVoiceStealing = 0;
    int mMaxVoices = 65;
};
