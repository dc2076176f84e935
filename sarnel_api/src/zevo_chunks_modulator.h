// The modulator chunk "MODU": before version 85 one atomic chunk with a size-prefixed body; from 85 a list
// with the header element and body in "MODB", then the modulator's own properties.
#pragma once

#include "zevo_riffstream.h"

namespace Zevo {

class ModulatorModel;

const uint32_t ID_MODU = RIFF::fourCC("MODU");
const uint32_t ID_MODB = RIFF::fourCC("MODB");
const uint32_t ID_MODS = RIFF::fourCC("MODS");

/// Reading fills an empty slot with a model of the stored kind (an unknown kind is skipped and leaves the slot
/// empty); writing takes the slot's model.
ZEVO_RESULT serializeModulator(RIFF::ReadStream* stream, ModulatorModel** slot);
ZEVO_RESULT serializeModulator(RIFF::WriteStream* stream, ModulatorModel** slot);

} // namespace Zevo
