// Forwarding of event edits and of what events are built from: parameters, parameter layouts, curves,
// controller lists and mappings.
#include "zevo_liveupdate_forwarding.h"

#include "zevo_curvemodel.h"
#include "zevo_eventmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_parametermodel.h"
#include "zevo_runtimestring.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

using namespace Forwarding;

ZEVO_RESULT LiveUpdateEventObserver::onAddParameterLayout(EventModel* e, const ZEVO_GUID& layout)
{
    return send<EventParameterLayoutListAddCommand>(mLiveUpdate, sent(e->id()), sent(layout));
}

ZEVO_RESULT LiveUpdateEventObserver::onRemoveParameterLayout(EventModel* e, const ZEVO_GUID& layout)
{
    return send<EventParameterLayoutListRemoveCommand>(mLiveUpdate, sent(e->id()), sent(layout));
}

ZEVO_RESULT LiveUpdateEventObserver::onAssignTimeline(EventModel* e, const ZEVO_GUID& timeline)
{
    return send<EventAssignTimelineCommand>(mLiveUpdate, sent(e->id()), sent(timeline));
}

ZEVO_RESULT LiveUpdateEventObserver::onAssignInputBus(EventModel* e, const ZEVO_GUID& bus)
{
    return send<EventAssignInputBusCommand>(mLiveUpdate, sent(e->id()), sent(bus));
}

ZEVO_RESULT LiveUpdateEventObserver::onAssignMasterTrack(EventModel* e, const ZEVO_GUID& bus)
{
    return send<EventAssignMasterTrackCommand>(mLiveUpdate, sent(e->id()), sent(bus));
}

ZEVO_RESULT LiveUpdateEventObserver::onSetUserPropertyFloat(EventModel* e, const char* key, float value)
{
    return send<EventUserPropertyFloatListSetCommand>(mLiveUpdate, sent(e->id()), text(key), value);
}

ZEVO_RESULT LiveUpdateEventObserver::onRemoveUserPropertyFloat(EventModel* e, const char* key)
{
    return send<EventUserPropertyFloatListRemoveCommand>(mLiveUpdate, sent(e->id()), text(key));
}

ZEVO_RESULT LiveUpdateEventObserver::onSetUserPropertyString(EventModel* e, const char* key,
                                                             const RuntimeString* value)
{
    return send<EventUserPropertyStringListSetCommand>(mLiveUpdate, sent(e->id()), text(key),
                                                       value ? value->c_str() : "");
}

ZEVO_RESULT LiveUpdateEventObserver::onRemoveUserPropertyString(EventModel* e, const char* key)
{
    return send<EventUserPropertyStringListRemoveCommand>(mLiveUpdate, sent(e->id()), text(key));
}

ZEVO_RESULT LiveUpdateEventObserver::onSetMaximumPolyphony(EventModel* e, int count)
{
    return send<EventSetMaximumPolyphonyCommand>(mLiveUpdate, sent(e->id()), count);
}

ZEVO_RESULT LiveUpdateEventObserver::onSetTriggerCooldown(EventModel* e, float seconds)
{
    return send<EventSetTriggerCooldownCommand>(mLiveUpdate, sent(e->id()), seconds);
}

ZEVO_RESULT LiveUpdateEventObserver::onSetPriority(EventModel* e, int priority)
{
    return send<EventSetPriorityCommand>(mLiveUpdate, sent(e->id()), priority);
}

ZEVO_RESULT LiveUpdateEventObserver::onSetDopplerScale(EventModel* e, float scale)
{
    return send<EventSetDopplerScaleCommand>(mLiveUpdate, sent(e->id()), scale);
}

ZEVO_RESULT LiveUpdateEventObserver::onSetSchedulingMode(EventModel* e, int mode)
{
    return send<EventSetSchedulingModeCommand>(mLiveUpdate, sent(e->id()), mode);
}

ZEVO_RESULT LiveUpdateEventObserver::onSetPolyphonyLimitBehavior(EventModel* e, int behavior)
{
    return send<EventSetPolyphonyLimitBehaviorCommand>(mLiveUpdate, sent(e->id()), behavior);
}

ZEVO_RESULT LiveUpdateParameterObserver::onSetRange(ParameterModel* p, float min, float max)
{
    return send<ParameterSetRangeCommand>(mLiveUpdate, sent(p->id()), min, max);
}

ZEVO_RESULT LiveUpdateParameterObserver::onSetDefaultValue(ParameterModel* p, float value)
{
    return send<ParameterSetDefaultValueCommand>(mLiveUpdate, sent(p->id()), value);
}

ZEVO_RESULT LiveUpdateParameterObserver::onSetVelocity(ParameterModel* p, float velocity)
{
    return send<ParameterSetVelocityCommand>(mLiveUpdate, sent(p->id()), velocity);
}

ZEVO_RESULT LiveUpdateParameterObserver::onSetSeekSpeed(ParameterModel* p, float speed)
{
    return send<ParameterSetSeekSpeedCommand>(mLiveUpdate, sent(p->id()), speed);
}

ZEVO_RESULT LiveUpdateParameterObserver::onSetSeekSpeedDown(ParameterModel* p, float speed)
{
    return send<ParameterSetSeekSpeedDownCommand>(mLiveUpdate, sent(p->id()), speed);
}

ZEVO_RESULT LiveUpdateParameterObserver::onSetSeekSpeedAsymmetric(ParameterModel* p, bool asymmetric)
{
    return send<ParameterSetSeekSpeedAsymmetricCommand>(mLiveUpdate, sent(p->id()), asymmetric);
}

ZEVO_RESULT LiveUpdateParameterObserver::onSetFixed(ParameterModel* p, bool fixed)
{
    return send<ParameterSetFixedCommand>(mLiveUpdate, sent(p->id()), fixed);
}

ZEVO_RESULT LiveUpdateParameterObserver::onSetName(ParameterModel* p, const RuntimeString* name)
{
    return send<ParameterSetNameCommand>(mLiveUpdate, sent(p->id()), name ? name->c_str() : "");
}

ZEVO_RESULT LiveUpdateParameterLayoutObserver::onConnectParameter(ParameterLayoutModel* l, const ZEVO_GUID& parameter)
{
    return send<ParameterLayoutConnectParameterCommand>(mLiveUpdate, sent(l->id()), sent(parameter));
}

ZEVO_RESULT LiveUpdateParameterLayoutObserver::onDisconnectParameter(ParameterLayoutModel* l)
{
    return send<ParameterLayoutDisconnectParameterCommand>(mLiveUpdate, sent(l->id()));
}

ZEVO_RESULT LiveUpdateParameterLayoutObserver::onAddInstrument(ParameterLayoutModel* l, const ZEVO_GUID& instrument,
                                                               float start, float length)
{
    return send<ParameterLayoutInstrumentListAddCommand>(mLiveUpdate, sent(l->id()), mixin<InstrumentHandle>(instrument),
                                                         start, length);
}

ZEVO_RESULT LiveUpdateParameterLayoutObserver::onRemoveInstrument(ParameterLayoutModel* l, const ZEVO_GUID& instrument,
                                                                  float start, float length)
{
    return send<ParameterLayoutInstrumentListRemoveCommand>(mLiveUpdate, sent(l->id()),
                                                            mixin<InstrumentHandle>(instrument), start, length);
}

ZEVO_RESULT LiveUpdateParameterLayoutObserver::onRepositionInstrument(ParameterLayoutModel* l,
                                                                      const ZEVO_GUID& instrument, float oldStart,
                                                                      float oldLength, float start, float length)
{
    ParameterLayoutInstrumentListRepositionCommand command(ParameterLayoutHandle(l->id(), nullptr),
                                                           mixin<InstrumentHandle>(instrument), oldStart, oldLength,
                                                           start, length);
    return mLiveUpdate->sendCommand(&command);
}

ZEVO_RESULT LiveUpdateCurveObserver::onInsertPoint(CurveModel* c, float position, float value, float shape, int type)
{
    return send<CurvePointListInsertCommand>(mLiveUpdate, sent(c->id()), position, value, shape, type);
}

ZEVO_RESULT LiveUpdateCurveObserver::onInsertPointAtSamplePosition(CurveModel* c, int position, float value,
                                                                   float shape, int type)
{
    return send<CurvePointListInsertAtSamplePositionCommand>(mLiveUpdate, sent(c->id()), position, value, shape, type);
}

ZEVO_RESULT LiveUpdateCurveObserver::onRemovePoint(CurveModel* c, int index)
{
    return send<CurvePointListRemoveCommand>(mLiveUpdate, sent(c->id()), index);
}

ZEVO_RESULT LiveUpdateCurveObserver::onClearPoints(CurveModel* c)
{
    return send<CurvePointListClearCommand>(mLiveUpdate, sent(c->id()));
}

ZEVO_RESULT LiveUpdateControllerOwnerObserver::onAddController(ControllerOwner* o, const ZEVO_GUID& controller)
{
    return send<ControllerListAddCommand>(mLiveUpdate, mixin<ControllerOwnerHandle>(o->ownerId()), sent(controller));
}

ZEVO_RESULT LiveUpdateControllerOwnerObserver::onRemoveController(ControllerOwner* o, const ZEVO_GUID& controller)
{
    return send<ControllerListRemoveCommand>(mLiveUpdate, mixin<ControllerOwnerHandle>(o->ownerId()), sent(controller));
}

ZEVO_RESULT LiveUpdateMappingObserver::onInsertPoint(MappingModel* m, float input, float output)
{
    return send<MappingPointListInsertCommand>(mLiveUpdate, sent(m->id()), input, output);
}

ZEVO_RESULT LiveUpdateMappingObserver::onRemovePoint(MappingModel* m, int index)
{
    return send<MappingPointListRemoveCommand>(mLiveUpdate, sent(m->id()), index);
}

} // namespace Zevo
