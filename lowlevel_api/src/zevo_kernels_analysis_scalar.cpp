// Plain level-metering and FFT kernels (entries 27 and 33 to 36): the scalar table's, and the reference the
// processor tables are held to.

#include "zevo_kernels_internal.h"

#include <math.h>

namespace Zevo {
namespace Kernels {

namespace {

// One split-radix level over data in conjugate-pair input order; `sign` +1 forward, -1 inverse.
void complexTransform(float* data, const float* twiddles, int n, float sign) noexcept
{
    if (n <= 1)
        return;
    if (n == 2) {
        const float re = data[0], im = data[1];
        data[0] = re + data[2];
        data[1] = im + data[3];
        data[2] = re - data[2];
        data[3] = im - data[3];
        return;
    }
    const int half = n / 2;
    const int quarter = n / 4;
    // Twiddles of the half size follow this size's n/4 pairs; those of the quarter size follow the half's n/8.
    const float* halfTwiddles = twiddles + 2 * quarter;
    const float* quarterTwiddles = halfTwiddles + 2 * (n / 8);
    complexTransform(data, halfTwiddles, half, sign);
    complexTransform(data + 2 * half, quarterTwiddles, quarter, sign);
    complexTransform(data + 2 * (half + quarter), quarterTwiddles, quarter, sign);
    combineSplitRadix(data, twiddles, n, sign, 0);
}

} // namespace

void combineSplitRadix(float* data, const float* twiddles, int n, float sign, int first) noexcept
{
    const int half = n / 2;
    const int quarter = n / 4;
    for (int k = first; k < quarter; k++) {
        const float c = twiddles[2 * k];
        const float s = sign * twiddles[2 * k + 1];
        float* u0 = data + 2 * k;
        float* u1 = data + 2 * (k + quarter);
        float* z = data + 2 * (k + half);
        float* zc = data + 2 * (k + half + quarter);
        // a = Z * (c + i s), b = Z' * (c - i s), with s negated for the inverse.
        const float aRe = z[0] * c - z[1] * s, aIm = z[0] * s + z[1] * c;
        const float bRe = zc[0] * c + zc[1] * s, bIm = zc[1] * c - zc[0] * s;
        const float sumRe = aRe + bRe, sumIm = aIm + bIm;
        // i * delta (forward) or -i * delta (inverse).
        const float idRe = -sign * (aIm - bIm), idIm = sign * (aRe - bRe);
        const float u0Re = u0[0], u0Im = u0[1], u1Re = u1[0], u1Im = u1[1];
        u0[0] = u0Re + sumRe;
        u0[1] = u0Im + sumIm;
        z[0] = u0Re - sumRe;
        z[1] = u0Im - sumIm;
        u1[0] = u1Re + idRe;
        u1[1] = u1Im + idIm;
        zc[0] = u1Re - idRe;
        zc[1] = u1Im - idIm;
    }
}

namespace Shared {

void fftRealPostProcess(const float* input, float* output, const float* twiddles, int size) noexcept
{
    const int m = size / 2;
    output[0] = input[0] + input[1];
    output[1] = 0.0f;
    output[2 * m] = input[0] - input[1];
    output[2 * m + 1] = 0.0f;
    for (int k = 1; k < m; k++) {
        // The table holds (sin t, cos t) with t = -phi.
        const float sinPhi = -twiddles[2 * k], cosPhi = twiddles[2 * k + 1];
        const float aRe = input[2 * k], aIm = input[2 * k + 1];
        const float bRe = input[2 * (m - k)], bIm = -input[2 * (m - k) + 1];
        const float eRe = 0.5f * (aRe + bRe), eIm = 0.5f * (aIm + bIm);
        const float dRe = 0.5f * (aRe - bRe), dIm = 0.5f * (aIm - bIm);
        // (sin phi - i cos phi) * d
        const float re = eRe + sinPhi * dRe + cosPhi * dIm;
        const float im = eIm + sinPhi * dIm - cosPhi * dRe;
        output[2 * k] = re;
        output[2 * k + 1] = im;
        output[2 * (size - k)] = re;
        output[2 * (size - k) + 1] = -im;
    }
}

void fftRealPreProcess(const float* input, float* output, const float* twiddles, int size) noexcept
{
    const int m = size / 2;
    for (int k = 0; k < m; k++) {
        const float sinPhi = -twiddles[2 * k], cosPhi = twiddles[2 * k + 1];
        const float aRe = input[2 * k], aIm = input[2 * k + 1];
        const float bRe = input[2 * (m - k)], bIm = -input[2 * (m - k) + 1];
        const float dRe = aRe - bRe, dIm = aIm - bIm;
        // (sin phi + i cos phi) * d
        output[2 * k] = aRe + bRe + sinPhi * dRe - cosPhi * dIm;
        output[2 * k + 1] = aIm + bIm + sinPhi * dIm + cosPhi * dRe;
    }
}

} // namespace Shared

void measureLevelsFrames(const float* buffer, int begin, int end, int channels, float* peaks, float* sums) noexcept
{
    for (int k = begin; k < end; k++) {
        const float* frame = buffer + (size_t)k * (size_t)channels;
        for (int c = 0; c < channels; c++) {
            const float v = frame[c];
            const float a = fabsf(v);
            // A NaN sample never becomes the peak.
            if (peaks[c] < a)
                peaks[c] = a;
            sums[c] += v * v;
        }
    }
}

namespace Scalar {

void measureLevels(const float* buffer, int length, int channels, float* peaks, float* sums) noexcept
{
    if (!buffer || length <= 0 || channels <= 0)
        return;
    measureLevelsFrames(buffer, 0, length, channels, peaks, sums);
}

void fftComplexForward(float* data, const float* twiddles, int n, int) noexcept
{
    complexTransform(data, twiddles, n, 1.0f);
}

void fftComplexInverse(float* data, const float* twiddles, int n, int) noexcept
{
    complexTransform(data, twiddles, n, -1.0f);
}

} // namespace Scalar

} // namespace Kernels
} // namespace Zevo
