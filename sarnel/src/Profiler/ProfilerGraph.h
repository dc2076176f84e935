#pragma once

#include "Model/AutomationTrack.h"

// A data graph of a profiler track: an automation lane that shows one recorded quantity of the
// automated object (a strip, or a parameter of one event instance).
class ProfilerGraph : public AutomationTrack
{
    Q_OBJECT
public:
    enum GraphType
    {
        None = -1,
        CPU = 0,
        Memory = 1,
        Levels = 2,
        VoicesTotal = 3,
        InstancesTotal = 4,
        Lifespans = 5,
        VoicesSelf = 6,
        InstancesSelf = 7,
        FileIO = 8,
        ParameterValue = 100
    };
    Q_ENUM(GraphType)

    Q_INVOKABLE ProfilerGraph() = default;

    int graphType() const { return intPropertyValue("graphType"); }
    int instanceId() const { return intPropertyValue("instanceId"); }
    // Automates the object (its "cursorPosition" for a parameter value), then sets the type and
    // the event instance (-1 for strip graphs).
    void initialize(AutomatableObject* object, int graphType, int instanceId);

    // "A: Name" for a parameter value graph (the instance's letter label), else the type's name.
    QString displayName() const;
    QString name() const override { return displayName(); }
    static QString graphTypeName(int graphType);
};
