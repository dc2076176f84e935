// Sample conversion kernels in plain C++.

#include "zevo_kernels_internal.h"

namespace Zevo {
namespace Kernels {
namespace Scalar {

// Truncates toward zero, then clamps. A NaN sample gives the lower limit, as in the vector variants.
void convertFloatToPcm16(int16_t* destination, const float* source, unsigned int length, int destinationStride,
                         int sourceStride, float scale) noexcept
{
    for (unsigned int k = 0; k < length; ++k, destination += destinationStride, source += sourceStride) {
        const float v = *source * scale;
        if (!(v > -32768.0f))
            *destination = -32768;
        else if (v >= 32767.0f)
            *destination = 32767;
        else
            *destination = static_cast<int16_t>(static_cast<int>(v));
    }
}

} // namespace Scalar
} // namespace Kernels
} // namespace Zevo
