#pragma once

#include "AutomatableObject.h"

#include <memory>

// A parameter axis of an event (the timeline, a game parameter) with its playhead. Only
// what automation needs of it so far: the playhead, the root and active parameters of
// transitions and the runtime twin that curves link to.
class Parameter : public AutomatableObject
{
    Q_OBJECT
public:
    Parameter();
    ~Parameter() override;

    void initialized() override;

    QString name() const { return stringPropertyValue("name"); }
    double playheadPosition() const { return mPlayheadPosition; }
    // Moves the playhead; the root parameter announces that its active playhead moved.
    void setPlayheadPosition(double position);

    // For a timeline, the timeline whose playhead runs now (itself or a transition).
    virtual Parameter* activeParameter();
    // For a transition timeline, the timeline that holds it.
    virtual Parameter* rootParameter();
    virtual double sourcePosition() const;
    virtual double destinationPosition() const;
    virtual double transitionLength() const;
    // The length along the axis a playhead runs through (the transition's length).
    double length() const { return transitionLength(); }
    bool isActive();

    RuntimeObject* runtimeObject() const override;

signals:
    void activePlayheadPositionChanged(Parameter* parameter);
    void lengthChanged();
    void nameChanged(const QString& name);

private:
    double mPlayheadPosition = 0.0;
    std::unique_ptr<RuntimeObject> mRuntimeObject;
};
