#pragma once

#include "RuntimeAutomatableObject.h"

#include <QString>

// The twins of parameters. Stand-ins until the runtime bridge exists: they keep what the
// parameter tells them; the playhead is only what the model last sent, since no runtime
// moves it.
class RuntimeAutomationCurve;
class RuntimeModule;

class RuntimeParameter : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeParameter(const QUuid& id, QObject* owner)
        : RuntimeAutomatableObject(id, owner)
    {
        registerLink("owner", mOwner);
    }

    double cursorPosition() const { return mCursor; }
    // Keeps the cursor and moves the playhead to it.
    void setCursorPosition(double position)
    {
        mCursor = position;
        setPlayheadPosition(position);
    }
    double playheadPosition() const { return mPlayhead; }
    void setPlayheadPosition(double position)
    {
        if (position == mPlayhead)
            return;
        mPlayhead = position;
        emit playheadPositionChanged(position);
    }
    // The event twin that owns the parameter.
    // Create and destroy the controller of an automation curve drawn on the parameter.
    virtual void addCurve(RuntimeAutomationCurve*) { }
    virtual void removeCurve(RuntimeAutomationCurve*) { }
    // Place, remove and move an instrument twin's runtime instrument on the parameter;
    // moduleChanged covers changes other than placement.
    virtual void addModule(RuntimeModule*) { }
    virtual void removeModule(RuntimeModule*) { }
    virtual void repositionModule(RuntimeModule*) { }
    virtual void moduleChanged(RuntimeModule*) { }
    // Timelines take curve positions in samples, other parameters in their own units.
    virtual bool isTimeline() const { return false; }

    void setOwner(RuntimeObject* event) { mOwner.setTarget(event); }
    RuntimeObject* ownerEvent() const { return mOwner.target(); }

    RuntimeLinkTo<RuntimeObject> mOwner;

signals:
    void playheadPositionChanged(double position);

private:
    double mCursor = 0.0;
    double mPlayhead = 0.0;
};

// The twin of a game parameter of an event (kind 0, a value the game sets; 1 to 5, the
// built-in distance, angle, event orientation, direction and elevation): a runtime parameter
// with its parameter layout, carrying the parameter's settings. The layout joins its event's
// runtime event once the event twin creates one.
class RuntimeGameParameter : public RuntimeParameter
{
    Q_OBJECT
public:
    RuntimeGameParameter(const QUuid& id, int kind, QObject* owner)
        : RuntimeParameter(id, owner)
        , mKind(kind)
    {
    }

    // The runtime's parameter type of a kind: 1 to 6 as they are, anything else 0.
    static int toRuntimeParameterType(int kind) { return kind >= 1 && kind <= 6 ? kind : 0; }
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;
    const Zevo::ParameterHandle& parameterHandle() const { return mParameterHandle; }
    const Zevo::ParameterLayoutHandle& parameterLayoutHandle() const { return mParameterLayoutHandle; }

    int kind() const { return mKind; }
    bool isBuiltIn() const { return mKind != 0; }
    void addCurve(RuntimeAutomationCurve* curve) override;
    void removeCurve(RuntimeAutomationCurve* curve) override;
    // Instruments on a game parameter (RuntimeGameParameterModules.cpp).
    void addModule(RuntimeModule* module) override;
    void removeModule(RuntimeModule* module) override;
    void repositionModule(RuntimeModule* module) override;
    void moduleChanged(RuntimeModule* module) override;
    QString name() const { return mName; }
    void setName(const QString& name);
    // An empty range (minimum above maximum) bounds nothing.
    double minimum() const { return mMinimum; }
    double maximum() const { return mMaximum; }
    void setRange(double minimum, double maximum);
    double initialValue() const { return mInitialValue; }
    // Pushed bounded by the range.
    void setInitialValue(double value);
    bool isHeld() const { return mHeld; }
    void setIsHeld(bool held);
    double velocity() const { return mVelocity; }
    void setVelocity(double velocity);
    double seekSpeed() const { return mSeekSpeed; }
    void setSeekSpeed(double speed);
    double seekSpeedDescending() const { return mSeekSpeedDescending; }
    void setSeekSpeedDescending(double speed);
    bool isSeekSpeedAsymmetric() const { return mAsymmetric; }
    void setSeekSpeedAsymmetric(bool asymmetric);

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    double bound(double value) const;

    int mKind;
    Zevo::ParameterHandle mParameterHandle;
    Zevo::ParameterLayoutHandle mParameterLayoutHandle;
    QString mName;
    double mMinimum = 0.0;
    double mMaximum = -1.0;
    double mInitialValue = 3.4028234663852886e+38;
    bool mHeld = false;
    double mVelocity = 0.0;
    double mSeekSpeed = 0.0;
    double mSeekSpeedDescending = 0.0;
    bool mAsymmetric = false;
};
