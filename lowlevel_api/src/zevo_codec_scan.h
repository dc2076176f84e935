// Codec scan and sample creation: the choice of file object for a source, the guess of a sound type from a
// name, the trial of one registered codec on a file and the creation of one sample.
#pragma once

#include "zevo_common.h"

namespace Zevo {

/// Sound type guessed from the text after the last dot of a name (compared without regard to case), or -1.
int soundTypeFromExtension(const char* name);

/// Bytes per frame of one channel used in length conversions (compressed formats: 0).
int soundFormatBytes(int format);

} // namespace Zevo
