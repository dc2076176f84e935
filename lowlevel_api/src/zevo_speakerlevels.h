// Speaker-level mix matrix: eight speaker levels turned into the matrix a connection installs.
#pragma once

#include "zevo_common.h"

namespace Zevo {

/// Fills `matrix` (row-major, one row per speaker of `outputSpeakerMode`, one column per input channel) from the
/// levels FL, FR, C, LFE, SL, SR, BL, BR. `inputOrder` is the sound's channel order (0 when it has none).
/// `*columns` is the input channel count, or 0 when no matrix was produced (the matrix is then untouched).
ZEVO_RESULT buildSpeakerLevelMatrix(float fl, float fr, float c, float lfe, float sl, float sr, float bl, float br,
                                    int outputSpeakerMode, int inputChannels, int inputOrder, float* matrix,
                                    int* columns);

} // namespace Zevo
