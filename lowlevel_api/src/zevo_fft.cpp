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
    gVectorKernels.fftComplexForward(mWork, mTwiddles + mSize, (int)m, 0);
    gVectorKernels.fftRealPostProcess(mWork, spectrum, mTwiddles, (int)mSize);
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
    gVectorKernels.fftRealPreProcess(spectrum, mWork, mTwiddles, (int)n);
    float* second = mWork + n;
    for (unsigned int i = 0; i < m; i++) {
        second[2 * i] = mWork[2 * mOrder[i]];
        second[2 * i + 1] = mWork[2 * mOrder[i] + 1];
    }
    gVectorKernels.fftComplexInverse(second, mTwiddles + n, (int)m, 0);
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
