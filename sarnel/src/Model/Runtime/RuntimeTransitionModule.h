#pragma once

#include "RuntimeModule.h"

// The twins of transition sounds, each a lead-in (source) or lead-out (destination) curve of
// the runtime transition timeline for the bus of its track. Stand-ins until the runtime
// bridge builds those curves: they keep the sound's placement and create nothing.
class RuntimeTransitionModule : public RuntimeModule
{
    Q_OBJECT
public:
    using RuntimeModule::RuntimeModule;
    // Where the curve sits: the sound's end for a source, its start for a destination.
    virtual double curvePosition() const = 0;
};

class RuntimeTransitionSourceModule : public RuntimeTransitionModule
{
    Q_OBJECT
public:
    using RuntimeTransitionModule::RuntimeTransitionModule;
    double curvePosition() const override { return start() + length(); }
};

class RuntimeTransitionDestinationModule : public RuntimeTransitionModule
{
    Q_OBJECT
public:
    using RuntimeTransitionModule::RuntimeTransitionModule;
    double curvePosition() const override { return start(); }
};

// The twins of transition fades, which give the lead-in or lead-out curve its points.
class RuntimeTransitionFadeCurve : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeTransitionFadeCurve(const QUuid& id, QObject* owner)
        : RuntimeObject(id, owner)
    {
        registerLink("transitionModule", mModule);
    }
    ~RuntimeTransitionFadeCurve() override { mModule.setTarget(nullptr); }

    RuntimeLinkTo<RuntimeTransitionModule> mModule;
};

class RuntimeTransitionSourceFadeOutCurve : public RuntimeTransitionFadeCurve
{
    Q_OBJECT
public:
    using RuntimeTransitionFadeCurve::RuntimeTransitionFadeCurve;
};

class RuntimeTransitionDestinationFadeInCurve : public RuntimeTransitionFadeCurve
{
    Q_OBJECT
public:
    using RuntimeTransitionFadeCurve::RuntimeTransitionFadeCurve;
};
