#pragma once

// Declarations of the kernel implementations behind the three tables. The SSE3 and AVX ones live in sources
// compiled for those instruction sets and must only be called through a table chosen for the processor.

#include "zevo_kernels.h"

#define ZEVO_MIX_KERNEL_ARGS                                                                                      \
    const float *input, float *output, unsigned int length, const float *matrix, int inChannels, int outChannels, \
        int replace

namespace Zevo {
namespace Kernels {

// One implementation used by every table.
namespace Shared {
void mix2To2(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix2To6(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix6To6FirstRow(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix6To6FirstTwoRows(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix6To6(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mixMatrix(ZEVO_MIX_KERNEL_ARGS) noexcept;
// Used by the SSE3 and scalar tables.
void mix2To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix8To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
} // namespace Shared

namespace Scalar {
void convertFloatToPcm16(int16_t* destination, const float* source, unsigned int length, int destinationStride,
                         int sourceStride, float scale) noexcept;
void mix1To1(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To2(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To6(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix6To6Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix8To8Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
} // namespace Scalar

namespace SSE3 {
void convertFloatToPcm16(int16_t* destination, const float* source, unsigned int length, int destinationStride,
                         int sourceStride, float scale) noexcept;
void mix1To1(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To2(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix2To2Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To6(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix6To6Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix8To8Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
} // namespace SSE3

namespace AVX {
void convertFloatToPcm16(int16_t* destination, const float* source, unsigned int length, int destinationStride,
                         int sourceStride, float scale) noexcept;
void mix1To1(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix2To2Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix1To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix2To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix8To8Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept;
void mix8To8(ZEVO_MIX_KERNEL_ARGS) noexcept;
} // namespace AVX

} // namespace Kernels
} // namespace Zevo
