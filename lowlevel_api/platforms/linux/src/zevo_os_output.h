// The platform's output back-ends and its default choice.
#pragma once

#include "zevo_output.h"

namespace Zevo {

/// The audio-endpoint output (shared-mode playback on the system's audio devices).
ZEVO_OUTPUT_DESCRIPTION* getWASAPIOutputDescription();
/// The wave-out output (a looping wave-out buffer; wave-in recording).
ZEVO_OUTPUT_DESCRIPTION* getWinMMOutputDescription();

} // namespace Zevo
