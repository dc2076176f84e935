// Real-signal FFT object and the plain forms of its transform kernels.
#include "zevo_fft.h"

#include "zevo_debug.h"
#include "zevo_kernels.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"

#include <math.h>
#include <new>
#include <stdint.h>

namespace Zevo {

namespace {

void freeMemory(void* memory)
{
    if (memory)
        ZEVO_Memory_Free(memory);
}

float* align16(void* memory)
{
    return (float*)(((uintptr_t)memory + 15) & ~(uintptr_t)15);
}

// The conjugate-pair split-radix input order: `c` entries starting at `a` in steps of `b`, indices masked.
void buildOrder(int* out, unsigned int a, unsigned int b, unsigned int c, unsigned int mask)
{
    while (c > 2) {
        buildOrder(out, a, 2 * b, c / 2, mask);
        buildOrder(out + c / 2, a + b, 4 * b, c / 4, mask);
        out += 3 * c / 4;
        a += (c - 1) * b;
        b *= 4;
        c /= 4;
    }
    if (c == 2) {
        out[0] = (int)(a & mask);
        out[1] = (int)((a + b) & mask);
    } else if (c == 1) {
        out[0] = (int)(a & mask);
    }
}

// One split-radix level: `sign` +1 for the forward direction, -1 for the inverse one.
void complexTransform(float* data, const float* twiddles, int n, float sign)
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

    for (int k = 0; k < quarter; k++) {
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

class FFTLock
{
public:
    explicit FFTLock(ZEVO_OS_CRITICALSECTION* lock) : mLock(lock) { ZEVO_OS_CriticalSection_Enter(mLock); }
    ~FFTLock() { ZEVO_OS_CriticalSection_Leave(mLock); }
    FFTLock(const FFTLock&) = delete;
    FFTLock& operator=(const FFTLock&) = delete;

private:
    ZEVO_OS_CRITICALSECTION* mLock;
};

} // namespace

namespace FFTKernels {

void complexForward(float* data, const float* twiddles, int n, int)
{
    complexTransform(data, twiddles, n, 1.0f);
}

void complexInverse(float* data, const float* twiddles, int n, int)
{
    complexTransform(data, twiddles, n, -1.0f);
}

void realPostProcess(const float* input, float* output, const float* twiddles, int size)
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

void realPreProcess(const float* input, float* output, const float* twiddles, int size)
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

} // namespace FFTKernels

FFT::FFT()
    : mReserved(nullptr), mSize(0), mWork(nullptr), mTwiddles(nullptr), mOrder(nullptr), mWorkMemory(nullptr),
      mTwiddleMemory(nullptr), mOrderMemory(nullptr), mLock(nullptr)
{
    mNode.setData(this);
}

FFT* FFT::create()
{
    void* memory = ZEVO_Memory_Calloc(sizeof(FFT));
    return memory ? new (memory) FFT() : nullptr;
}

ZEVO_RESULT FFT::init(unsigned int size)
{
    if (mSize || size < MIN_SIZE || size > MAX_SIZE || (size & (size - 1)))
        return ZEVO_ERR_INVALID_PARAM;
    if (!mLock)
        ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mLock, false));

    const unsigned int n = size;
    const unsigned int m = n / 2;
    mWorkMemory = ZEVO_Memory_Calloc(8 * n + 16);
    mTwiddleMemory = ZEVO_Memory_Calloc((n / 2 + n / 4) * 8 + 16);
    mOrderMemory = ZEVO_Memory_Calloc(2 * n);
    if (!mWorkMemory || !mTwiddleMemory || !mOrderMemory) {
        freeMemory(mWorkMemory);
        freeMemory(mTwiddleMemory);
        freeMemory(mOrderMemory);
        mWorkMemory = mTwiddleMemory = mOrderMemory = nullptr;
        return ZEVO_ERR_MEMORY;
    }
    mWork = align16(mWorkMemory);
    mTwiddles = align16(mTwiddleMemory);
    mOrder = (int*)mOrderMemory;

    // The real steps' table: (sin t, cos t), t = -2 pi i / N in single precision.
    const float step = 1.0f / (float)n;
    for (unsigned int i = 0; i < m; i++) {
        const float theta = (float)i * -6.2831855f * step;
        mTwiddles[2 * i] = sinf(theta);
        mTwiddles[2 * i + 1] = cosf(theta);
    }
    // Then each complex size's (cos p, sin p), p = 2 pi i / d, largest size first.
    float* level = mTwiddles + n;
    for (unsigned int d = m; d >= 1; d /= 2) {
        for (unsigned int i = 0; i < d / 4; i++) {
            const double phi = 6.283185307179586 * (double)i / (double)d;
            *level++ = (float)cos(phi);
            *level++ = (float)sin(phi);
        }
    }
    buildOrder(mOrder, 0, 1, m, m - 1);
    mSize = n;
    return ZEVO_OK;
}

ZEVO_RESULT FFT::forward(const float* samples, float* spectrum, const float* window, int stride)
{
    if (!mSize)
        return ZEVO_ERR_NOT_STARTED;
    if (stride == 0)
        return ZEVO_ERR_INVALID_PARAM;
    if (!samples || !spectrum)
        return ZEVO_ERR_INVALID_PARAM;
    FFTLock lock(mLock);
    const unsigned int m = mSize / 2;
    const long s = stride;
    for (unsigned int i = 0; i < m; i++) {
        const long k = mOrder[i];
        float even = samples[s * 2 * k];
        float odd = samples[s * (2 * k + 1)];
        if (window) {
            even *= window[2 * k];
            odd *= window[2 * k + 1];
        }
        mWork[2 * i] = even;
        mWork[2 * i + 1] = odd;
    }
    FFTComplexKernel complexKernel =
        gVectorKernels.fftComplexForward ? gVectorKernels.fftComplexForward : FFTKernels::complexForward;
    FFTRealKernel postKernel =
        gVectorKernels.fftRealPostProcess ? gVectorKernels.fftRealPostProcess : FFTKernels::realPostProcess;
    complexKernel(mWork, mTwiddles + mSize, (int)m, 0);
    postKernel(mWork, spectrum, mTwiddles, (int)mSize);
    return ZEVO_OK;
}

ZEVO_RESULT FFT::inverse(const float* spectrum, float* samples, const float* window, int stride)
{
    if (!mSize)
        return ZEVO_ERR_NOT_STARTED;
    if (stride == 0)
        return ZEVO_ERR_INVALID_PARAM;
    if (!samples || !spectrum)
        return ZEVO_ERR_INVALID_PARAM;
    // The work buffer is shared by every user of a cached object: two inverse transforms at once would mix
    // their data, so the inverse holds the lock as the forward transform does.
    FFTLock lock(mLock);
    const unsigned int n = mSize;
    const unsigned int m = n / 2;
    FFTRealKernel preKernel =
        gVectorKernels.fftRealPreProcess ? gVectorKernels.fftRealPreProcess : FFTKernels::realPreProcess;
    FFTComplexKernel complexKernel =
        gVectorKernels.fftComplexInverse ? gVectorKernels.fftComplexInverse : FFTKernels::complexInverse;
    preKernel(spectrum, mWork, mTwiddles, (int)n);
    float* second = mWork + n;
    for (unsigned int i = 0; i < m; i++) {
        second[2 * i] = mWork[2 * mOrder[i]];
        second[2 * i + 1] = mWork[2 * mOrder[i] + 1];
    }
    complexKernel(second, mTwiddles + n, (int)m, 0);
    // The pre-processing doubles and the unnormalised transform multiplies by N/2: scale by 1/N.
    const float scale = 1.0f / (float)n;
    const long s = stride;
    for (unsigned int k = 0; k < n; k++) {
        float v = second[k] * scale;
        if (window)
            v *= window[k];
        samples[s * (long)k] = v;
    }
    return ZEVO_OK;
}

void FFT::release()
{
    freeMemory(mWorkMemory);
    freeMemory(mTwiddleMemory);
    freeMemory(mOrderMemory);
    mWorkMemory = mTwiddleMemory = mOrderMemory = nullptr;
    mWork = mTwiddles = nullptr;
    mOrder = nullptr;
    mSize = 0;
    mNode.removeNode();
    if (mLock)
        ZEVO_OS_CriticalSection_Free(mLock, false);
    mLock = nullptr;
    this->~FFT();
    ZEVO_Memory_Free(this);
}

} // namespace Zevo
