// Source decoder: reads source audio files (or memory images of them) through a private engine into 16-bit
// interleaved frames with their rate, loop and markers.
#pragma once

#include "vqzbank.h"

#include <mutex>
#include <stdint.h>
#include <string>
#include <vector>

namespace Zevo {
class System;
}

namespace VqzBank {

struct BankMarker
{
    uint32_t frame;
    std::string name;
};

struct BankRawSound
{
    int channels = 0;
    int rate = 0;
    uint32_t frames = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0; // inclusive; frames - 1 when the source has no loop
    std::vector<int16_t> samples;
    std::vector<BankMarker> markers;
};

class BankDecoder
{
public:
    /// Starts the private engine (no sound, non-real-time); 9 when it cannot start.
    VQZBANK_RESULT init();
    void release();
    /// Decodes and interleaves the sources of one sub-sound. Serialised: the engine is shared by the workers.
    VQZBANK_RESULT decode(const VQZBANK_SUBSOUND_DESC& desc, BankRawSound* out, std::string* message);

private:
    VQZBANK_RESULT decodeOne(const VQZBANK_SUBSOUND_DESC& desc, unsigned int index, BankRawSound* out,
                             std::string* message);

    Zevo::System* mSystem = nullptr;
    std::mutex mLock;
};

} // namespace VqzBank
