#pragma once

#include "RuntimeAutomationCurve.h"
#include "RuntimeModule.h"

// The twins of the source and destination modules of a transition timeline. They have no
// runtime instrument: each owns the lead-in or lead-out curve that fades the bus of its track
// while the transition plays, by default over one sample at its end or its start.
class RuntimeTransitionModule : public RuntimeModule
{
    Q_OBJECT
public:
    using RuntimeModule::RuntimeModule;

    const Zevo::InstrumentHandle& instrumentHandle() const override;
    const Zevo::CurveHandle& fadeCurveHandle() const { return mFadeCurveHandle; }
    const Zevo::BusWithInputsHandle& busWithInputsHandle() const { return mBusHandle; }

    virtual void createFadeCurve(Zevo::TransitionTimelineHandle transitionTimelineHandle) = 0;
    virtual void destroyFadeCurve(Zevo::TransitionTimelineHandle transitionTimelineHandle) = 0;
    // The default fade, in place of points a user drew.
    virtual void resetFadeCurvePoints() = 0;
    void clearFadeCurvePoints();

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;
    void insertFadePoint(quint32 position, float value);

    Zevo::CurveHandle mFadeCurveHandle;
    Zevo::BusWithInputsHandle mBusHandle;
};

// Fades its track out over the module's last sample.
class RuntimeTransitionSourceModule : public RuntimeTransitionModule
{
    Q_OBJECT
public:
    using RuntimeTransitionModule::RuntimeTransitionModule;
    void createFadeCurve(Zevo::TransitionTimelineHandle transitionTimelineHandle) override;
    void destroyFadeCurve(Zevo::TransitionTimelineHandle transitionTimelineHandle) override;
    void resetFadeCurvePoints() override;
};

// Fades its track in over the module's first sample.
class RuntimeTransitionDestinationModule : public RuntimeTransitionModule
{
    Q_OBJECT
public:
    using RuntimeTransitionModule::RuntimeTransitionModule;
    void createFadeCurve(Zevo::TransitionTimelineHandle transitionTimelineHandle) override;
    void destroyFadeCurve(Zevo::TransitionTimelineHandle transitionTimelineHandle) override;
    void resetFadeCurvePoints() override;
};

// The curve a user draws for a transition module's fade: its points replace the default fade.
// Its private track does not count for validity; its "owner" is the transition module.
class RuntimeTransitionFadeCurve : public RuntimeFadeCurve
{
    Q_OBJECT
public:
    RuntimeTransitionFadeCurve(const QUuid& id, QObject* owner);

    RuntimeTransitionModule* ownerModule() const { return mOwner.get(); }

    RuntimeLinkTo<RuntimeTransitionModule> mOwner;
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
