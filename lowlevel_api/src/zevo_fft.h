// Real-signal FFT of one power-of-two size, with its tables prepared once: a split-radix complex transform of
// N/2 points over the packed even/odd samples, then a real post-processing step (and the same steps backwards).
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"

struct ZEVO_OS_CRITICALSECTION;

namespace Zevo {

class FFT
{
public:
    static const unsigned int MIN_SIZE = 16;
    static const unsigned int MAX_SIZE = 65536;

    /// Allocates an object (not initialised); null when memory runs out.
    static FFT* create();

    /// Prepares the tables for `size` samples: 31 when already initialised or the size is not a power of two
    /// from 16 to 65536, 38 when memory runs out.
    ZEVO_RESULT init(unsigned int size);
    /// Spectrum of N samples taken every `stride` floats from `samples` (one channel of interleaved ones), each
    /// multiplied by `window` when given. `spectrum` receives N complex bins (2N floats, real part first) with
    /// bin k = sum of x[j] * e^(+2 pi i j k / N). 67 before init, 31 for a stride of 0.
    ZEVO_RESULT forward(const float* samples, float* spectrum, const float* window, int stride);
    /// The N samples whose spectrum bins 0..N/2 are given (the rest is implied by symmetry), written every
    /// `stride` floats and each multiplied by `window` when given; inverse(forward(x)) gives back x.
    ZEVO_RESULT inverse(const float* spectrum, float* samples, const float* window, int stride);
    /// Frees the tables, unlinks the object and frees it.
    void release();

    unsigned int getSize() const { return mSize; }
    /// Input order of the complex transform (N/2 entries), null before init.
    const int* getOrder() const { return mOrder; }

    LinkedListNode mNode;
    void* mReserved;
    unsigned int mSize;
    float* mWork;
    float* mTwiddles;
    int* mOrder;
    void* mWorkMemory;
    void* mTwiddleMemory;
    void* mOrderMemory;
    ZEVO_OS_CRITICALSECTION* mLock;

private:
    FFT();
    ~FFT() = default;
    FFT(const FFT&) = delete;
    FFT& operator=(const FFT&) = delete;
};


} // namespace Zevo
