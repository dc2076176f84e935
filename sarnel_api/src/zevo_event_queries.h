// Facts about an event computed from its loaded model: the smallest and largest 3D distance of the panners on
// its master track, whether it is 3D and whether it ends by itself. Nested events are followed at most
// `MAX_NESTING` deep, so that events that contain each other give 28 instead of recursing for ever.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class EventModel;
class ObjectLookup;

namespace EventQueries {

/// The smallest "3D Min Distance" of the master track's 3D panners, 0 when there is none.
ZEVO_RESULT minimumDistance(EventModel* event, ObjectLookup* lookup, float* distance);
/// The largest "3D Max Distance" of the master track's 3D panners, 0 when there is none.
ZEVO_RESULT maximumDistance(EventModel* event, ObjectLookup* lookup, float* distance);
/// 3D when a master track panner is 3D, an effect takes 3D attributes, a parameter is a built-in 3D one, or
/// a nested event is 3D.
ZEVO_RESULT is3D(EventModel* event, ObjectLookup* lookup, bool* result);
/// Not a oneshot when it is a snapshot, an instrument on a parameter sheet loops for ever or never stops
/// spawning, or the timeline can hold or go back (a sustain point, a transition to an earlier marker).
ZEVO_RESULT isOneshot(EventModel* event, ObjectLookup* lookup, bool* result);

const int MAX_NESTING = 32;

} // namespace EventQueries

} // namespace Zevo
