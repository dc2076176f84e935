// The engine's cache of FFT objects, one per size, and the DFT entries of the DSP state.
#include "zevo_debug.h"
#include "zevo_dspi.h"
#include "zevo_fft.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

namespace Zevo {

namespace {

// Holds the FFT critical section for a scope. mSystem is set only when the section was really
// entered, so the destructor leaves exactly what the constructor entered.
class FFTCacheLock
{
public:
    explicit FFTCacheLock(SystemI* system) : mSystem(nullptr)
    {
        // Without a created critical section the scope simply runs unlocked.
        if (system->mCrit[ZEVO_CRIT_FFT] && system->enterCrit(ZEVO_CRIT_FFT) == ZEVO_OK)
            mSystem = system;
    }
    ~FFTCacheLock()
    {
        if (mSystem)
            mSystem->leaveCrit(ZEVO_CRIT_FFT);
    }
    // A copy would leave the section a second time.
    FFTCacheLock(const FFTCacheLock&) = delete;
    FFTCacheLock& operator=(const FFTCacheLock&) = delete;

private:
    SystemI* mSystem;
};

ZEVO_RESULT fftOfState(ZEVO_DSP_STATE* state, int size, FFT** fft)
{
    if (!state || !state->instance)
        return ZEVO_ERR_INVALID_PARAM;
    SystemI* system = ((DSPI*)state->instance)->mSystem;
    if (!system)
        return ZEVO_ERR_INVALID_PARAM;
    // Checked before the cast to unsigned, where -1 would become 4294967295.
    if (size <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    return system->getFFT((unsigned int)size, fft);
}

} // namespace

// The cache keeps ownership of what it returns, so callers must not release it. The lock spans
// both search and insertion; otherwise two threads asking for the same new size could each add
// one.
ZEVO_RESULT SystemI::getFFT(unsigned int size, FFT** fft)
{
    if (!fft)
        return ZEVO_ERR_INVALID_PARAM;
    *fft = nullptr;
    FFTCacheLock lock(this);
    for (LinkedListNode* node = mFFTHead.getNext(); node != &mFFTHead; node = node->getNext()) {
        FFT* cached = (FFT*)node->getData();
        if (cached->getSize() == size) {
            *fft = cached;
            return ZEVO_OK;
        }
    }
    FFT* made = FFT::create();
    if (!made)
        return ZEVO_ERR_MEMORY;
    // Linked into the list only after init succeeds, so a size that init refuses leaves no entry
    // behind.
    ZEVO_RESULT result = made->init(size);
    if (result != ZEVO_OK) {
        made->release();
        return result;
    }
    mFFTHead.addHead(&made->mNode);
    *fft = made;
    return ZEVO_OK;
}

void SystemI::releaseFFTs()
{
    // The loop ends only because release takes the object off the list, so that must stay part of
    // release.
    while (!mFFTHead.isEmpty())
        ((FFT*)mFFTHead.getNext()->getData())->release();
}

// Reaches the engine through the state's unit, since a plain function pointer carries no instance.
ZEVO_RESULT SystemI::fftReal(ZEVO_DSP_STATE* state, int size, const float* signal, float* dft, const float* window,
                             int signalHop)
{
    if (!state || !signal || !dft)
        return ZEVO_ERR_INVALID_PARAM;
    FFT* fft = nullptr;
    ZEVO_CHECK_RESULT(fftOfState(state, size, &fft));
    return fft->forward(signal, dft, window, signalHop);
}

ZEVO_RESULT SystemI::inverseFftReal(ZEVO_DSP_STATE* state, int size, const float* dft, float* signal,
                                    const float* window, int signalHop)
{
    if (!state || !signal || !dft)
        return ZEVO_ERR_INVALID_PARAM;
    FFT* fft = nullptr;
    ZEVO_CHECK_RESULT(fftOfState(state, size, &fft));
    // Source comes first in both directions, so dft and signal swap places compared with forward.
    return fft->inverse(dft, signal, window, signalHop);
}

void SystemI::wireDFTFunctions()
{
    mDSPDFTFunctions.fftreal = fftReal;
    mDSPDFTFunctions.inversefftreal = inverseFftReal;
}

} // namespace Zevo
