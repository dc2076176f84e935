// Inverse MDCT through a DCT-IV of n/2 points, computed with a complex FFT of n/4 points.
#include "zevo_vorbis_decoder.h"

#include <math.h>

namespace Zevo {

namespace {

const int kMinLog = 6, kMaxLog = 13;

/// Twiddles of one size: pre/post rotation (n/4 complex) and the FFT's roots (n/8 complex) and bit reversal.
struct MdctTables
{
    float* rotation[kMaxLog + 1] = {};
    float* post[kMaxLog + 1] = {};
    float* roots[kMaxLog + 1] = {};
    int* reversal[kMaxLog + 1] = {};
    MdctTables()
    {
        for (int k = kMinLog; k <= kMaxLog; k++) {
            const int n = 1 << k, m = n / 2, q = n / 4;
            rotation[k] = new float[2 * q];
            for (int j = 0; j < q; j++) {
                double a = -M_PI * (4.0 * j + 1.0) / (4.0 * m);
                rotation[k][2 * j] = (float)cos(a);
                rotation[k][2 * j + 1] = (float)sin(a);
            }
            post[k] = new float[2 * q];
            for (int j = 0; j < q; j++) {
                double a = -M_PI * j / m;
                post[k][2 * j] = (float)cos(a);
                post[k][2 * j + 1] = (float)sin(a);
            }
            roots[k] = new float[q];
            for (int j = 0; j < q / 2; j++) {
                double a = -2.0 * M_PI * j / q;
                roots[k][2 * j] = (float)cos(a);
                roots[k][2 * j + 1] = (float)sin(a);
            }
            reversal[k] = new int[q];
            int bits = k - 2;
            for (int j = 0; j < q; j++) {
                int r = 0;
                for (int b = 0; b < bits; b++)
                    if (j & (1 << b))
                        r |= 1 << (bits - 1 - b);
                reversal[k][j] = r;
            }
        }
    }
};

const MdctTables& tables()
{
    static const MdctTables t;
    return t;
}

/// In-place radix-2 complex FFT, e^(-2 pi i jk/q), input already in bit-reversed order. The first two stages
/// need no multiplications; later stages read their twiddles from the table with a stride.
void fft(float* z, int q, const float* roots) noexcept
{
    for (int start = 0; start < q; start += 2) {
        float* a = z + 2 * start;
        const float br = a[2], bi = a[3];
        a[2] = a[0] - br;
        a[3] = a[1] - bi;
        a[0] += br;
        a[1] += bi;
    }
    if (q >= 4)
        for (int start = 0; start < q; start += 4) {
            float* a = z + 2 * start;
            // Twiddles 1 and -i.
            float tr = a[4], ti = a[5];
            a[4] = a[0] - tr;
            a[5] = a[1] - ti;
            a[0] += tr;
            a[1] += ti;
            tr = a[7];
            ti = -a[6];
            a[6] = a[2] - tr;
            a[7] = a[3] - ti;
            a[2] += tr;
            a[3] += ti;
        }
    for (int size = 8; size <= q; size <<= 1) {
        const int half = size >> 1, step = q / size;
        for (int start = 0; start < q; start += size) {
            float* a = z + 2 * start;
            float* b = a + 2 * half;
            const float* w = roots;
            for (int j = 0; j < half; j++, w += 2 * step) {
                const float wr = w[0], wi = w[1];
                const float tr = b[2 * j] * wr - b[2 * j + 1] * wi, ti = b[2 * j] * wi + b[2 * j + 1] * wr;
                b[2 * j] = a[2 * j] - tr;
                b[2 * j + 1] = a[2 * j + 1] - ti;
                a[2 * j] += tr;
                a[2 * j + 1] += ti;
            }
        }
    }
}

} // namespace

void vorbisInverseMdct(const float* x, float* out, int n, float* work) noexcept
{
    int k = 0;
    while ((1 << k) < n)
        k++;
    const MdctTables& t = tables();
    const int m = n / 2, q = n / 4;
    const float* rot = t.rotation[k];
    const int* rev = t.reversal[k];
    // DCT-IV of the m spectrum values: Y[j] = sum x[i] cos(pi/m (j + 1/2)(i + 1/2)).
    for (int j = 0; j < q; j++) {
        const float re = x[2 * j], im = x[m - 1 - 2 * j];
        const float cr = rot[2 * j], ci = rot[2 * j + 1];
        float* z = work + 2 * rev[j];
        z[0] = re * cr - im * ci;
        z[1] = re * ci + im * cr;
    }
    fft(work, q, t.roots[k]);
    float* y = out + n / 2; // Y lands in the second half of out, then unfolds
    for (int j = 0; j < q; j++) {
        const float zr = work[2 * j], zi = work[2 * j + 1];
        const float cr = t.post[k][2 * j], ci = t.post[k][2 * j + 1];
        y[2 * j] = zr * cr - zi * ci;
        y[m - 1 - 2 * j] = -(zr * ci + zi * cr);
    }
    // out[i] = Y[i + m/2] for i < m/2; -Y[3m/2 - 1 - i] for m/2 <= i < 3m/2; -Y[i - 3m/2] above.
    for (int i = 0; i < m; i++)
        work[i] = y[i];
    for (int i = 0; i < m / 2; i++)
        out[i] = work[i + m / 2];
    for (int i = m / 2; i < 3 * m / 2; i++)
        out[i] = -work[3 * m / 2 - 1 - i];
    for (int i = 3 * m / 2; i < n; i++)
        out[i] = -work[i - 3 * m / 2];
}

} // namespace Zevo
