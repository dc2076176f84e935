/*
 * Gives transition modules a fade curve on their track's bus where other modules have an
 * instrument. Building a twin looks up the bus and then registers with the timeline parameter,
 * which calls back into createFadeCurve and resetFadeCurvePoints. Source modules use the lead-in
 * curve and destination modules the lead-out curve.
 */
#include "RuntimeTransitionModule.h"

#include "RuntimeGuid.h"
#include "RuntimeParameter.h"
#include "RuntimeStrip.h"
#include "ZevoErrors.h"

const Zevo::InstrumentHandle& RuntimeTransitionModule::instrumentHandle() const
{
    // Static because the caller gets a reference; one empty handle serves all transition modules.
    static const Zevo::WaveformInstrumentHandle none;
    return none;
}

// The bus of the track that holds the module (a group bus or the event's master bus), then
// the placement on the transition timeline.
void RuntimeTransitionModule::createRuntime(Zevo::Manager*)
{
    RuntimeObject* track = mAudioTrack.target();
    auto* bus = qobject_cast<RuntimeGroupBus*>(track ? track->linkTarget("mixerStrip") : nullptr);
    // Set before addModule, since the fade curve is created on this bus. It is kept through
    // destroyRuntime, because the curve is also destroyed by bus.
    mBusHandle = bus ? bus->busWithInputsHandle() : Zevo::BusWithInputsHandle();
    if (auto* parameter = twinCast<RuntimeParameter>(mParameter.target()))
        parameter->addModule(this);
}

void RuntimeTransitionModule::destroyRuntime()
{
    if (auto* parameter = twinCast<RuntimeParameter>(mParameter.target()))
        parameter->removeModule(this);
}

void RuntimeTransitionModule::clearFadeCurvePoints()
{
    mFadeCurveHandle.points().clear();
}

void RuntimeTransitionModule::insertFadePoint(quint32 position, float value)
{
    int index = -1;
    mFadeCurveHandle.points().insert(uint32_t(position), value, 0.0f, 0, &index);
}

void RuntimeTransitionSourceModule::createFadeCurve(Zevo::TransitionTimelineHandle transitionTimelineHandle)
{
    LOG_ZEVO_ERROR(
        transitionTimelineHandle.createLeadInCurve(busWithInputsHandle(), QUuid_toZevoGuid(id()), &mFadeCurveHandle));
}

void RuntimeTransitionSourceModule::destroyFadeCurve(Zevo::TransitionTimelineHandle transitionTimelineHandle)
{
    LOG_ZEVO_ERROR(transitionTimelineHandle.destroyLeadInCurve(busWithInputsHandle()));
}

void RuntimeTransitionSourceModule::resetFadeCurvePoints()
{
    const quint32 end = samplePosition(start() + length());
    // For a module ending at sample 96000 the points are (95999, 1) and (96000, 0). An end of 0
    // stays at 0, as the unsigned subtraction would otherwise wrap round.
    insertFadePoint(end > 0 ? end - 1 : 0, 1.0f);
    insertFadePoint(end, 0.0f);
}

void RuntimeTransitionDestinationModule::createFadeCurve(Zevo::TransitionTimelineHandle transitionTimelineHandle)
{
    LOG_ZEVO_ERROR(
        transitionTimelineHandle.createLeadOutCurve(busWithInputsHandle(), QUuid_toZevoGuid(id()), &mFadeCurveHandle));
}

void RuntimeTransitionDestinationModule::destroyFadeCurve(Zevo::TransitionTimelineHandle transitionTimelineHandle)
{
    LOG_ZEVO_ERROR(transitionTimelineHandle.destroyLeadOutCurve(busWithInputsHandle()));
}

void RuntimeTransitionDestinationModule::resetFadeCurvePoints()
{
    const quint32 begin = samplePosition(start());
    // A module starting at sample 48000 gets (48000, 0) and (48001, 1).
    insertFadePoint(begin, 0.0f);
    insertFadePoint(begin + 1, 1.0f);
}

RuntimeTransitionFadeCurve::RuntimeTransitionFadeCurve(const QUuid& id, QObject* owner)
    : RuntimeFadeCurve(id, owner)
{
    removeLink("automationTrack");
    registerLink("owner", mOwner);
}
