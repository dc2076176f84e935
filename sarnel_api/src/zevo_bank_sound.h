// Engine sounds made from the sample data inside a bank file, and the callbacks through which every sound
// of one sample-loading batch reads through the batch's one open bank file.
#pragma once

#include "zevo_sound_types.h"

namespace Zevo {

/// What `System::createSound` is given for one sub-sound of a bank.
struct SoundLoadRequest
{
    const char* name;
    unsigned int mode;
    ZEVO_CREATESOUNDEXINFO exinfo;
    int inclusion;
};

ZEVO_RESULT sharedFileOpen(const char* name, unsigned int* size, void** handle, void* userData);
ZEVO_RESULT sharedFileClose(void* handle, void* userData);
ZEVO_RESULT sharedFileRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void* userData);
ZEVO_RESULT sharedFileSeek(void* handle, unsigned int position, void* userData);
/// Seeks the shared-file callbacks have made on their files so far (reads that did not follow on).
unsigned long long sharedFileSeekCount();

} // namespace Zevo
