/*
 * Defines five game parameters that share one pattern: each reports itself as built in, returns a
 * kind number of its own from 1 to 5, and sets its name and range from objectCreated. They hold no
 * state beyond what GameParameter keeps.
 */
#pragma once

#include "GameParameter.h"

// The game parameters whose values the runtime derives from the event's 3D position. Each
// kind names itself and sets its range when made new; the runtime tells them apart by kind.
class DistanceParameter : public GameParameter
{
    Q_OBJECT
public:
    Q_INVOKABLE DistanceParameter() = default;
    bool isBuiltIn() const override { return true; }
    // The number must stay unique among these classes, because a shared one would leave the
    // runtime unable to tell two kinds apart.
    int runtimeKind() const override { return 1; }
    void objectCreated() override { setNameAndRange(QStringLiteral("Distance"), 0.0, 100.0); }
};

class AngleParameter : public GameParameter
{
    Q_OBJECT
public:
    Q_INVOKABLE AngleParameter() = default;
    bool isBuiltIn() const override { return true; }
    int runtimeKind() const override { return 2; }
    // Unsigned, 0 to 180, unlike the two signed angles below that span a full turn.
    void objectCreated() override { setNameAndRange(QStringLiteral("Event Cone Angle"), 0.0, 180.0); }
};

class EventOrientationParameter : public GameParameter
{
    Q_OBJECT
public:
    Q_INVOKABLE EventOrientationParameter() = default;
    bool isBuiltIn() const override { return true; }
    int runtimeKind() const override { return 3; }
    void objectCreated() override { setNameAndRange(QStringLiteral("Event Orientation"), -180.0, 180.0); }
};

class DirectionParameter : public GameParameter
{
    Q_OBJECT
public:
    Q_INVOKABLE DirectionParameter() = default;
    bool isBuiltIn() const override { return true; }
    int runtimeKind() const override { return 4; }
    // The range equals that of the event orientation, so only the name and the kind separate the
    // two.
    void objectCreated() override { setNameAndRange(QStringLiteral("Direction"), -180.0, 180.0); }
};

class ElevationParameter : public GameParameter
{
    Q_OBJECT
public:
    Q_INVOKABLE ElevationParameter() = default;
    bool isBuiltIn() const override { return true; }
    int runtimeKind() const override { return 5; }
    void objectCreated() override { setNameAndRange(QStringLiteral("Elevation"), -90.0, 90.0); }
};
