#pragma once

#include "RuntimeAutomatableObject.h"

#include <QString>

// The twins of parameters. Stand-ins until the runtime bridge exists: they keep what the
// parameter tells them; the playhead is only what the model last sent, since no runtime
// moves it.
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
    void setOwner(RuntimeObject* event) { mOwner.setTarget(event); }
    RuntimeObject* ownerEvent() const { return mOwner.target(); }

    RuntimeLinkTo<RuntimeObject> mOwner;

signals:
    void playheadPositionChanged(double position);

private:
    double mCursor = 0.0;
    double mPlayhead = 0.0;
};

class RuntimeGameParameter : public RuntimeParameter
{
    Q_OBJECT
public:
    RuntimeGameParameter(const QUuid& id, int kind, QObject* owner)
        : RuntimeParameter(id, owner)
        , mKind(kind)
    {
    }

    int kind() const { return mKind; }
    QString name() const { return mName; }
    void setName(const QString& name) { mName = name; }
    double minimum() const { return mMinimum; }
    double maximum() const { return mMaximum; }
    void setRange(double minimum, double maximum)
    {
        mMinimum = minimum;
        mMaximum = maximum;
    }
    double initialValue() const { return mInitialValue; }
    void setInitialValue(double value) { mInitialValue = value; }
    bool isHeld() const { return mHeld; }
    void setIsHeld(bool held) { mHeld = held; }
    double velocity() const { return mVelocity; }
    void setVelocity(double velocity) { mVelocity = velocity; }
    double seekSpeed() const { return mSeekSpeed; }
    void setSeekSpeed(double speed) { mSeekSpeed = speed; }
    double seekSpeedDescending() const { return mSeekSpeedDescending; }
    void setSeekSpeedDescending(double speed) { mSeekSpeedDescending = speed; }
    bool isSeekSpeedAsymmetric() const { return mAsymmetric; }
    void setSeekSpeedAsymmetric(bool asymmetric) { mAsymmetric = asymmetric; }

private:
    int mKind;
    QString mName;
    double mMinimum = 0.0;
    double mMaximum = 1.0;
    double mInitialValue = 0.0;
    bool mHeld = false;
    double mVelocity = 0.0;
    double mSeekSpeed = 0.0;
    double mSeekSpeedDescending = 0.0;
    bool mAsymmetric = false;
};
