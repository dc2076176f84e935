// Helpers shared by the engine's own output back-ends.
#pragma once

#include "zevo_output.h"

namespace Zevo {

/// One driver, named "NoSound Driver"; nothing else is reported.
ZEVO_RESULT noSoundGetNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers);
ZEVO_RESULT noSoundGetDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                 int* rate, ZEVO_SPEAKERMODE* mode, int* channels);

/// Play cursor of a device that plays at the real-time rate: system rate x milliseconds / 1000.
ZEVO_RESULT outputClockPosition(ZEVO_OUTPUT_STATE* state, unsigned int* pcm);

/// Lock of a ring of `size` bytes: the range wraps to the start when it passes the end.
ZEVO_RESULT outputRingLock(char* buffer, int size, unsigned int offset, unsigned int length, void** ptr1,
                           void** ptr2, unsigned int* len1, unsigned int* len2);

} // namespace Zevo
