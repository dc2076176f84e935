// The event chunk: before version 49 one atomic "EVNT"; from 49 a list "EVNT" with the body "EVTB" and the
// event's properties. Reading checks that the event names its timeline, its bus or snapshot and its master track.
#pragma once

#include "zevo_riffstream.h"

namespace Zevo {

class EventModel;

const uint32_t ID_EVNT = RIFF::fourCC("EVNT");
const uint32_t ID_EVTS = RIFF::fourCC("EVTS");

template <typename Stream> ZEVO_RESULT serializeEvent(Stream* stream, EventModel* event);

} // namespace Zevo
