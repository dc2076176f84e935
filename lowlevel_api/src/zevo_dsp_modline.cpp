/*
 * Keeps interleaved 16-bit samples in a ring of whole mixer blocks: allocate sizes it, write
 * converts frames into it at mWrite, and clear empties it. Writing leaves mWrite where it is, so
 * advancing and wrapping it is up to the caller.
 */
#include "zevo_dsp_modline.h"

#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

int16_t modulatedLineSample(float x) noexcept
{
    const float v = x * 16384.0f;
    if (v >= 32767.0f)
        return 32767;
    if (v <= -32768.0f)
        return -32768;
    // NaN fails both range tests above, and converting it to int would be undefined.
    if (v != v)
        return 0;
    return (int16_t)(int)v;
}

ZEVO_RESULT ModulatedLine::allocate(SystemI* system, int rate, float ms, int channels) noexcept
{
    release();
    mChannels = channels;
    unsigned int block = 1024;
    int buffers = 0;
    system->getDSPBufferSize(&block, &buffers);
    if (block == 0)
        block = 1024;
    const int n = (int)((float)rate * ms) / 1000;
    const int blocks = n / (int)block + 1;
    // At 48000 Hz, 40 ms and blocks of 1024, n is 1920 and blocks is 2, so the line holds 2048
    // frames.
    mLength = (blocks > 2 ? blocks : 2) * (int)block;
    const size_t bytes = (size_t)channels * (size_t)mLength * sizeof(int16_t);
    void* memory = bytes < ZEVO_MEMORY_MAX_BLOCK - 16 ? ZEVO_Memory_Calloc(bytes + 16) : nullptr;
    if (!memory)
        return ZEVO_ERR_MEMORY;
    mMemory = memory;
    // Rounds up to a 16-byte boundary, which the 16 spare bytes make room for; mMemory keeps the
    // allocated pointer for freeing.
    mLine = (int16_t*)(((uintptr_t)memory + 15) & ~(uintptr_t)15);
    mBytes = (unsigned int)bytes;
    mWrite = 0;
    return ZEVO_OK;
}

void ModulatedLine::release() noexcept
{
    if (mMemory)
        ZEVO_Memory_Free(mMemory);
    mMemory = nullptr;
    mLine = nullptr;
    mBytes = 0;
}

void ModulatedLine::clear() noexcept
{
    mWrite = 0;
    if (mLine)
        memset(mLine, 0, mBytes);
}

float ModulatedLine::wrapLimit() const noexcept
{
    const float length = (float)mLength;
    int32_t bits;
    memcpy(&bits, &length, sizeof(bits));
    // For a positive float, a bit pattern one lower is the next smaller value: 2048 becomes about
    // 2047.9999.
    bits -= 1;
    float limit;
    memcpy(&limit, &bits, sizeof(limit));
    return limit;
}

void ModulatedLine::write(const float* input, unsigned int frames) noexcept
{
    int16_t* to = mLine + (size_t)mWrite * (size_t)mChannels;
    const size_t samples = (size_t)frames * (size_t)mChannels;
    for (size_t k = 0; k < samples; k++)
        to[k] = modulatedLineSample(input[k]);
}

} // namespace Zevo
