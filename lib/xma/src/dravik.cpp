// The XMA encoder library's two entry points: argument checks, the kit's encoder object, the quality retries on
// an unspecified failure, and buffers of this library's own heap.
#include "xma_kit.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

// These codes have the top bit set, so they are negative as int32_t; the encoder tests the sign to
// tell failure from success.
const int32_t kInvalidArgument = (int32_t)0x80070057u;
const int32_t kOutOfMemory = (int32_t)0x8007000Eu;
const int32_t kLoopOutside = (int32_t)0x88890001u;
const int32_t kQualityOutOfRange = (int32_t)0x88890003u;

/// The 64-byte stream descriptor.
struct StreamDescriptor
{
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
    // The fields above take 18 bytes; these 22 bring the pointer to offset 40, where an 8-byte
    // pointer is aligned without padding.
    uint8_t rest[22];
    const void* samples;
    uint32_t bytes;
    uint32_t loopStart;
    uint32_t loopLength;
    uint32_t reserved;
};
static_assert(sizeof(StreamDescriptor) == 64, "the descriptor layout is the contract with the sample-bank library");

// Returns 0 or the code of the first check that fails, so the order decides which error a caller
// sees when several apply. The null checks come before the first read of a descriptor.
int32_t checkArguments(uint32_t streams, const StreamDescriptor* d, uint32_t quality, uint32_t flags, void** data,
                       uint32_t* dataSize, void** seekTable, uint32_t* seekTableSize)
{
    // Flags may combine 1, 2, 8 and 16; bit 4 is refused.
    if (streams == 0 || streams > 8 || !d || flags >= 32 || (flags & 4) || !data || !dataSize || !seekTable
        || !seekTableSize)
        return kInvalidArgument;
    if (quality < 1 || quality > 100)
        return kQualityOutOfRange;
    if (d[0].channels > 2 || d[0].bitsPerSample != 16)
        return kInvalidArgument;
    for (uint32_t i = 0; i < streams; i++) {
        if (d[i].sampleRate != d[0].sampleRate)
            return kInvalidArgument;
        // A block size of zero counts as no frames, which avoids the division and refuses a loop
        // that isn't empty. With 4,096 bytes in blocks of 4 there are 1,024 frames: a loop from
        // 1,000 of length 24 passes, one of length 25 does not.
        const uint32_t frames = d[i].blockAlign ? d[i].bytes / d[i].blockAlign : 0;
        // The sum is 64-bit because in 32 bits 0xFFFFFFFF + 2 would wrap to 1 and pass as a short
        // loop.
        const uint64_t end = (uint64_t)d[i].loopStart + d[i].loopLength;
        if (end > frames || end > 0xFFFFFFFFu)
            return kLoopOutside;
    }
    return 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t
ZEVO_XMA2InMemoryEncoder(uint32_t streams, const void* descriptors, uint32_t quality, uint32_t flags,
                         uint32_t blockSize, void** data, uint32_t* dataSize, void** format, uint32_t* formatSize,
                         void** seekTable, uint32_t* seekTableSize)
{
    if (blockSize == 0)
        return kInvalidArgument;
    Dravik::KitEncoder* encoder = Dravik::createKitEncoder();
    if (!encoder)
        return kOutOfMemory;
    const StreamDescriptor* d = static_cast<const StreamDescriptor*>(descriptors);
    int32_t result = checkArguments(streams, d, quality, flags, data, dataSize, seekTable, seekTableSize);
    if (result >= 0) {
        // The setting belongs to the process and stays after this call, so it is changed only once
        // the arguments have passed.
        Dravik::setKitProcessFlag((flags & 8) != 0);
        result = Dravik::kitEncode(encoder, streams, descriptors, quality, flags, blockSize);
        // An unspecified failure is retried one quality step up, up to the top quality.
        while (result == Dravik::kUnspecifiedFailure && quality < 100) {
            // A call at quality 98 tries 98, 99 and 100, then keeps the last result. A different
            // result ends the retries early.
            quality++;
            result = Dravik::kitEncode(encoder, streams, descriptors, quality, flags, blockSize);
        }
    }
    // The kit produced nothing: every output is empty.
    if (data)
        *data = nullptr;
    if (dataSize)
        *dataSize = 0;
    // Refused arguments reach this point too, so each output pointer is tested before the write.
    // The two format pointers are not among the checked arguments and may be null.
    if (format)
        *format = nullptr;
    if (formatSize)
        *formatSize = 0;
    if (seekTable)
        *seekTable = nullptr;
    if (seekTableSize)
        *seekTableSize = 0;
    Dravik::releaseKitEncoder(encoder);
    // A result that isn't negative becomes a failure as well, so a caller never gets success
    // together with empty outputs.
    return result < 0 ? result : Dravik::kUnspecifiedFailure;
}

// A null buffer is accepted, as free ignores it.
extern "C" __attribute__((visibility("default"))) void ZEVO_XMA2Free(void* buffer) { free(buffer); }
