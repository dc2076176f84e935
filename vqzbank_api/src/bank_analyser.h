// Analyser: the rate a sub-sound is asked to be stored at (its target rate, the lowest rate at which a low-pass
// leaves it practically unchanged when the build optimises rates, or its own rate) and its peak level.
#pragma once

#include "bank_source.h"
#include "vqzbank.h"

#include <atomic>

namespace VqzBank {

struct BankAnalysis
{
    float rate = 0;
    float peak = 0;
};

class BankAnalyser
{
public:
    /// Analyses a decoded 16-bit sound for a sub-sound with these effective flags, target rate and
    /// optimised-rate percentage; 2 when `cancel` is set during the rate search.
    static VQZBANK_RESULT analyse(const BankRawSound& sound, unsigned int flags, float targetRate, float percent,
                                  const std::atomic<bool>* cancel, BankAnalysis* out);
    /// Bisection between 3000 Hz and the sound's rate in six steps: the lowest candidate whose Nyquist
    /// low-pass stays within `thresholdDb` of the sound, or the sound's rate.
    static VQZBANK_RESULT findOptimisedRate(const BankRawSound& sound, float thresholdDb,
                                            const std::atomic<bool>* cancel, float* rate);
    /// Largest magnitude of any sample relative to full scale (-32768 counts as 1.0).
    static float measurePeak(const BankRawSound& sound);
};

} // namespace VqzBank
