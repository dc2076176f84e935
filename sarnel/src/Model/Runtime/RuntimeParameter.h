#pragma once

#include "RuntimeAutomatableObject.h"

#include <QPointer>
#include <QSet>
#include <QString>

class TimerWithTimeElapsed;
class RuntimeAutomationCurve;
class RuntimeEvent;
class RuntimeModule;

namespace Zevo {
class ParameterInstance;
}

// The twins of the axes of an event (its timeline and its game parameters): instruments and
// automation curves are placed on them, and they keep the tool's cursor and the audition
// instance's value in step in both directions. While the event twin has an audition instance
// the cursor is applied to it, and a shared 25 ms poll reports the instance's value back as
// the playhead.
class RuntimeParameter : public RuntimeAutomatableObject
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeParameter, RuntimeAutomatableObject, ParameterKind)
public:
    RuntimeParameter(const QUuid& id, QObject* owner);

    double cursorPosition() const { return mCursorPosition; }
    // Keeps the cursor and moves the playhead to it.
    void setCursorPosition(double position);
    double playheadPosition() const { return mLastPlayheadPosition; }
    // Applies the value to the audition instance when there is one and reports what the
    // instance took; without one, reports the value itself.
    void setPlayheadPosition(double position);
    // While held, the poll reports nothing: the playhead moves only when it is set, as a
    // recording's views move it to the recorded end at the display's pace.
    void setPollHeld(bool held) { mPollHeld = held; }
    bool isPollHeld() const { return mPollHeld; }

    // Create and destroy the controller of an automation curve drawn on the parameter.
    virtual void addCurve(RuntimeAutomationCurve*) { }
    virtual void removeCurve(RuntimeAutomationCurve*) { }
    // Place, remove and move an instrument twin's runtime instrument on the parameter;
    // moduleChanged covers changes other than placement.
    virtual void addModule(RuntimeModule*) { }
    virtual void removeModule(RuntimeModule*) { }
    virtual void repositionModule(RuntimeModule*) { }
    virtual void moduleChanged(RuntimeModule*) { }
    // Built-in kinds are driven by the event's 3D position, not by the cursor.
    virtual bool isBuiltIn() const { return false; }
    // Makes the audition instance's value this one; reads it back.
    virtual void applyValue(double) { }
    virtual double instanceValue() { return mLastPlayheadPosition; }
    // Timelines take curve positions in samples, other parameters in their own units.
    virtual bool isTimeline() const { return false; }
    virtual bool isTransitionTimeline() const { return false; }

    // The instrument twins placed on this parameter that are valid.
    QSet<RuntimeModule*> validModules() const;

    void setOwner(RuntimeObject* event) { mOwner.setTarget(event); }
    RuntimeObject* ownerEvent() const { return mOwner.target(); }
    // The owner as an event twin, or none.
    RuntimeEvent* eventTwin() const;

    RuntimeLinkTo<RuntimeObject> mOwner;

public slots:
    // Follows the event twin's audition instance: applies the cursor to a new one and polls it.
    void connectToParameterInstance();
    void checkForPlayheadPositionChange();

signals:
    void playheadPositionChanged(double position);

protected:
    // The part shared by every parameter twin: follows the event twin's audition instance.
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;
    // The process-wide poll, started on first use and never stopped.
    static TimerWithTimeElapsed* pollTimer();

private:
    void reportPlayhead(double position);

    double mCursorPosition = 0.0;
    double mLastPlayheadPosition = 0.0;
    // The event twin whose instance signals reach this twin, and whether the poll does.
    QPointer<RuntimeEvent> mFollowedEvent;
    bool mPolling = false;
    bool mPollHeld = false;
};

// The twin of a game parameter of an event (kind 0, a value the game sets; 1 to 5, the
// built-in distance, angle, event orientation, direction and elevation): a runtime parameter
// with its parameter layout, which joins the event's runtime event, carrying the parameter's
// settings, instruments and automation controllers.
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
    // The audition instance's instance of this parameter, or none.
    Zevo::ParameterInstance* parameterInstance();

    int kind() const { return mKind; }
    bool isBuiltIn() const override { return mKind != 0; }
    void addCurve(RuntimeAutomationCurve* curve) override;
    void removeCurve(RuntimeAutomationCurve* curve) override;
    // Instruments on a game parameter (RuntimeGameParameterModules.cpp).
    void addModule(RuntimeModule* module) override;
    void removeModule(RuntimeModule* module) override;
    void repositionModule(RuntimeModule* module) override;
    void moduleChanged(RuntimeModule* module) override;
    void applyValue(double value) override;
    double instanceValue() override;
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
    // Sets the value on the audition instance: the user value, or the event's 3D position
    // for the built-in kinds.
    void setInstanceValue(double value);
    void moveEventIn3D(double value);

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
