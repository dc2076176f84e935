// Facts about an event computed from its loaded model: the smallest and largest 3D distance of the panners on
// its master track.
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

} // namespace EventQueries

} // namespace Zevo
