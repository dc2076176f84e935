// The platform's output back-ends and its default choice.
#pragma once

#include "zevo_output.h"

namespace Zevo {

/// The DirectSound output (its library does not ship here: no drivers).
ZEVO_OUTPUT_DESCRIPTION* getDSoundOutputDescription();
/// The Atmos bitstream output (no endpoint here takes the bitstream: no drivers).
ZEVO_OUTPUT_DESCRIPTION* getAtmosOutputDescription();
/// The audio-endpoint output (shared-mode playback on the system's audio devices).
ZEVO_OUTPUT_DESCRIPTION* getWASAPIOutputDescription();
/// The wave-out output (a looping wave-out buffer; wave-in recording).
ZEVO_OUTPUT_DESCRIPTION* getWinMMOutputDescription();
/// The ASIO output (drivers listed in the registry, created by class id).
ZEVO_OUTPUT_DESCRIPTION* getASIOOutputDescription();

} // namespace Zevo
