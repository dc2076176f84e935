#pragma once

#include "CurveStrategy.h"
#include "Model/AudioTrack.h"
#include "Model/AutomatableObject.h"
#include "Model/Modulator.h"
#include "Model/Module.h"
#include "Model/Parameter.h"
#include "Model/Runtime/RuntimeAutomatableObject.h"

#include <QVariant>

#include <QPointer>

#include <memory>

class RuntimeAutomationScale;
class RuntimeObject;

// The test effect's twin: the runtime reports `liveValue` for every property of its playback
// instance (nothing while it is invalid).
class TestEffectTwin : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    using RuntimeAutomatableObject::RuntimeAutomatableObject;
    bool livePropertyValue(int, float* value) override
    {
        if (!liveValue.isValid())
            return false;
        *value = liveValue.toFloat();
        return true;
    }
    QVariant liveValue;
};

// A track whose bus is a plain strip object.
class TestTrack : public AudioTrack
{
    Q_OBJECT
public:
    Q_INVOKABLE TestTrack();
    ~TestTrack() override;

    ManagedObject* bus() const override;
    Event* event() const override { return nullptr; }
    RuntimeObject* runtimeObject() const override { return mRuntime.get(); }
    RuntimeObject* createRuntimeObject() override;

private:
    std::unique_ptr<RuntimeObject> mRuntime;
};

// An effect with one float property per combining behaviour, shown on its track.
class TestEffect : public AutomatableObject
{
    Q_OBJECT
public:
    Q_INVOKABLE TestEffect();
    ~TestEffect() override;

    void initialized() override;
    QString uiName() const override { return QStringLiteral("Test Effect"); }
    AudioTrack* audioTrack() const override;
    RuntimeObject* runtimeObject() const override { return mRuntime.get(); }
    TestEffectTwin* twin() const { return mRuntime.get(); }
    // One scale from 0 to 1 for every property.
    RuntimeObject* builtInAutomationScale(const QString& propertyName) const override;

private:
    std::unique_ptr<TestEffectTwin> mRuntime;
    std::unique_ptr<RuntimeAutomationScale> mScale;
};

// A timeline whose running transition the test chooses.
class TestTimeline : public Parameter
{
    Q_OBJECT
public:
    Q_INVOKABLE TestTimeline() = default;
    Parameter* activeParameter() override { return mActive ? mActive : this; }
    void setActive(Parameter* parameter) { mActive = parameter; }

private:
    Parameter* mActive = nullptr;
};

// A transition timeline of a TestTimeline, leaving it at `source`, arriving at
// `destination`, running for `length`.
class TestTransition : public Parameter
{
    Q_OBJECT
public:
    Q_INVOKABLE TestTransition() = default;
    void setTransition(TestTimeline* root, double source, double destination, double length)
    {
        mRoot = root;
        mSource = source;
        mDestination = destination;
        mLength = length;
    }
    Parameter* rootParameter() override { return mRoot; }
    double sourcePosition() const override { return mSource; }
    double destinationPosition() const override { return mDestination; }
    double transitionLength() const override { return mLength; }

private:
    // Follows the timeline's lifetime, as a link to it would.
    QPointer<TestTimeline> mRoot;
    double mSource = 0.0;
    double mDestination = 0.0;
    double mLength = 0.0;
};

// The bus of a TestTrack; counts how often it re-derives its input format.
class TestStrip : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE TestStrip() = default;
    int inputFormatUpdates = 0;

public slots:
    void updateAutomaticInputFormat() { ++inputFormatUpdates; }
};

// An instrument that plays sound, with an output format.
class TestSound : public Module
{
    Q_OBJECT
public:
    Q_INVOKABLE TestSound() = default;

signals:
    void outputFormatChanged(int format);
};

class TestInstrument : public Module
{
    Q_OBJECT
public:
    Q_INVOKABLE TestInstrument() = default;
};

class TestModulator : public Modulator
{
    Q_OBJECT
public:
    Q_INVOKABLE TestModulator() = default;
};

// The volume scale of the effect: -80 dB at 0, -20 dB at 0.5, 0 dB at 0.8, +10 dB at 1.
CurveStrategyPointer testVolumeCurve();
