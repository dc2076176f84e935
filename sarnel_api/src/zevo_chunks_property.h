// The property list "PRPS" that follows every property owner's chunk: one "PROP" per property that has
// controllers, modulators or snapshot entries.
#pragma once

#include "zevo_riffstream.h"

namespace Zevo {

class PropertyOwner;

const uint32_t ID_PRPS = RIFF::fourCC("PRPS");
const uint32_t ID_PROP = RIFF::fourCC("PROP");

/// Reading creates the owner's properties as they are met.
ZEVO_RESULT serializeProperties(RIFF::ReadStream* stream, PropertyOwner* owner);
ZEVO_RESULT serializeProperties(RIFF::WriteStream* stream, PropertyOwner* owner);

} // namespace Zevo
