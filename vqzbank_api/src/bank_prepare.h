// Sample preparation before encoding: the rate and length an encoder wants (a looping sound stretched to whole
// blocks, a non-looping one padded with silence), resampled through a wrap-around buffer with a zero-phase
// low-pass before downsampling, with loop points and markers moved along.
#pragma once

#include "bank_source.h"
#include "vqzbank.h"

#include <stdint.h>

namespace VqzBank {

/// Resamples `sourceBytes` of interleaved frames into exactly `destinationBytes` of the same format, reading
/// around both ends as if the sound looped; `lowpass` filters before downsampling.
VQZBANK_RESULT resampleSamples(const void* source, uint64_t sourceBytes, int format, int channels, float sourceRate,
                               void* destination, uint64_t destinationBytes, bool lowpass);

/// Frames the preparation filters and resamples at a time.
constexpr uint32_t kResampleBlockFrames = 65536;

/// `resampleSamples` in blocks of `blockFrames` frames: the same bytes for any block size, holding blocks and
/// one saved filter state per block besides the source and the destination.
VQZBANK_RESULT resampleSamplesInBlocks(const void* source, uint64_t sourceBytes, int format, int channels,
                                       float sourceRate, void* destination, uint64_t destinationBytes, bool lowpass,
                                       uint32_t blockFrames);

struct PrepareRequest
{
    /// The rate the encoder stores the analysed rate at.
    float targetRate = 0;
    /// The encoder's block granularity in frames.
    uint32_t samplesPerBlock = 1;
    /// Warnings are errors.
    bool strict = false;
};

/// Brings a 16-bit sound to the target rate and to a whole number of blocks. `flags` are the sub-sound's
/// effective build flags (a sound too short for seamless looping gets VQZBANK_BUILD_NOSEAMLESSLOOP); `warning`
/// receives the text of a warning or error record to post, with its code in `warningCode`.
VQZBANK_RESULT prepareSamples(BankRawSound& sound, const PrepareRequest& request, unsigned int* flags,
                              int* warningCode, std::string* warning);

} // namespace VqzBank
