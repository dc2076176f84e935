/*
 * Chooses the storage rate of a decoded sound and measures its peak. An explicit target rate wins,
 * then the optimising search if its flag is set, then the sound's own rate. The search low-passes
 * the whole sound forward and backward for each candidate, compares the result with the source and
 * halves the interval accordingly. Working state lives in locals, so calls share nothing but the
 * caller's cancel flag.
 */
#include "bank_analyser.h"

#include "bank_lowpass.h"
#include "zevo_common.h"

#include <new>
#include <stdlib.h>
#include <vector>

namespace VqzBank {

namespace {

const float kLowestRate = 3000.0f;
// Each step halves the interval: for a 48000 Hz sound the 45000 Hz span shrinks to about 703 Hz.
const int kSearchSteps = 6;
const float kSearchThresholdDb = 60.0f;

} // namespace

VQZBANK_RESULT BankAnalyser::analyse(const BankRawSound& sound, unsigned int flags, float targetRate, float percent,
                                     const std::atomic<bool>* cancel, BankAnalysis* out)
{
    if (!out)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    float rate = (float)sound.rate;
    if (targetRate != 0) {
        rate = targetRate;
    } else if (flags & VQZBANK_BUILD_AUTORATE) {
        VQZBANK_RESULT r = findOptimisedRate(sound, kSearchThresholdDb, cancel, &rate);
        if (r != VQZBANK_RESULT_OK)
            return r;
        if (percent != 0)
            rate *= percent * 0.01f;
    }
    // The output is written only from here on, so a failed or cancelled search leaves it
    // untouched.
    out->rate = rate;
    out->peak = measurePeak(sound);
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankAnalyser::findOptimisedRate(const BankRawSound& sound, float thresholdDb,
                                               const std::atomic<bool>* cancel, float* rate)
{
    if (!rate || sound.channels <= 0 || sound.rate <= 0)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    const float source = (float)sound.rate;
    // More channels than the filter takes: the encoder refuses such a sound with its own message.
    if (sound.channels > BankLowpass::kMaxChannels) {
        *rate = source;
        return VQZBANK_RESULT_OK;
    }
    std::vector<float> filtered;
    try {
        filtered.resize((size_t)sound.frames * (size_t)sound.channels);
    } catch (const std::bad_alloc&) {
        return VQZBANK_RESULT_OUT_OF_MEMORY;
    }
    float hi = source, lo = kLowestRate, candidate = (source + kLowestRate) * 0.5f;
    for (int step = 0; step < kSearchSteps; step++) {
        // A rate can carry frequencies up to half its value, so candidate 25500 Hz is tested with
        // a 12750 Hz cutoff.
        const float cutoff = candidate * 0.5f;
        BankLowpass filter;
        bool within = false;
        VQZBANK_RESULT r = filter.init(cutoff, source, ZEVO_SOUND_FORMAT_PCM16, sound.channels);
        if (r == VQZBANK_RESULT_OK)
            r = filter.processForward(sound.samples.data(), filtered.data(), sound.frames);
        // The filter is set up again because the second pass reads the first pass's float output
        // instead of 16-bit samples; that pass works in place.
        if (r == VQZBANK_RESULT_OK)
            r = filter.init(cutoff, source, ZEVO_SOUND_FORMAT_PCMFLOAT, sound.channels);
        if (r == VQZBANK_RESULT_OK)
            r = filter.processBackward(filtered.data(), filtered.data(), sound.frames);
        if (r == VQZBANK_RESULT_OK)
            r = filter.init(cutoff, source, ZEVO_SOUND_FORMAT_PCM16, sound.channels);
        if (r == VQZBANK_RESULT_OK)
            r = filter.compareToSource(sound.samples.data(), filtered.data(), sound.frames, thresholdDb, &within);
        if (r != VQZBANK_RESULT_OK)
            return r;
        // hi is the source rate or a candidate that passed, so it is what gets returned. From
        // 48000 Hz the first candidate is 25500; a pass leads to 14250, a failure to 36750.
        if (within) {
            hi = candidate;
            candidate = (lo + candidate) * 0.5f;
        } else {
            lo = candidate;
            candidate = (candidate + hi) * 0.5f;
        }
        // Checked once per step, so a cancel takes effect after the current candidate is finished,
        // with the caller's rate unchanged.
        if (cancel && cancel->load(std::memory_order_acquire))
            return VQZBANK_RESULT_CANCELLED;
    }
    *rate = hi;
    return VQZBANK_RESULT_OK;
}

float BankAnalyser::measurePeak(const BankRawSound& sound)
{
    // Held as int because the magnitude of -32768 does not fit in 16 bits. An empty sound gives 0.
    int peak = 0;
    for (int16_t v : sound.samples)
        peak = abs((int)v) > peak ? abs((int)v) : peak;
    return (float)peak / 32768.0f;
}

} // namespace VqzBank
