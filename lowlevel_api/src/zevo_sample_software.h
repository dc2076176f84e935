// Software sample: sample memory with guard areas of 8 frames around the data, so that interpolating
// playback can read past the ends and across a loop's end without a branch.
#pragma once

#include "zevo_sound.h"

struct ZEVO_CODEC_WAVEFORMAT;

namespace Zevo {

class SampleSoftware : public SoundI
{
public:
    SampleSoftware();

    /// Makes (or fills, when `*sample` is set) a software sample for `format`; without a format an empty one.
    /// The data is zeroed unless `clearData` is false: then only the guard areas are, and the caller overwrites
    /// the data at once (see clearDataFrom for what a short read leaves).
    static ZEVO_RESULT create(SystemI* system, unsigned int mode, const ZEVO_CODEC_WAVEFORMAT* format,
                              SampleSoftware** sample, bool clearData = true);
    /// Zeroes the data from byte `offset` to its end, so nothing but silence follows a short read.
    void clearDataFrom(unsigned int offset);

    /// Frees the sample memory, then the sound.
    ZEVO_RESULT release() override;
    ZEVO_RESULT setMode(unsigned int mode);
    /// Loop start and length in frames.
    ZEVO_RESULT setLoopPoints(unsigned int start, unsigned int length);
    /// One or two pieces of the data covering [offset, offset + length) bytes, the second wrapping to the start.
    ZEVO_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                     unsigned int* len2);
    ZEVO_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    /// Plays the caller's memory in place.
    ZEVO_RESULT setData(void* data);

    /// Bytes of 8 frames (0 for compressed samples).
    unsigned int guardSize() const;
    void prepareLoopGuard();
    void restoreLoopGuard();
    bool savedLoopGuard(const uint8_t** bytes, unsigned int* offset, unsigned int* length) const override;

    void* mRawBlock;
    uint8_t* mGuardSave;
    uint8_t mGuardInline[8];
    unsigned int mGuardSaveOffset;
    unsigned int mGuardBytes;
};

} // namespace Zevo
