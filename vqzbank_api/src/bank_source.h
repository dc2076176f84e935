// Source decoder: reads source audio files (or memory images of them) through a private engine into 16-bit
// interleaved frames with their rate, loop and markers.
#pragma once

#include "vqzbank.h"

#include <atomic>
#include <mutex>
#include <stdint.h>
#include <string>
#include <vector>

namespace Zevo {
class Sound;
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

/// What a source holds, as the decoder opens it.
struct BankSourceInfo
{
    int channels = 0;
    int rate = 0;
    uint32_t frames = 0;
};

class BankDecoder
{
public:
    /// Starts the private engine (no sound, non-real-time); 9 when it cannot start.
    VQZBANK_RESULT init();
    void release();
    /// Decodes and interleaves the sources of one sub-sound, a piece at a time (2 when `cancel` is set after
    /// a piece). Serialised: the engine is shared by the workers.
    VQZBANK_RESULT decode(const VQZBANK_SUBSOUND_DESC& desc, BankRawSound* out, std::string* message,
                          const std::atomic<bool>* cancel = nullptr);
    /// Opens source `index` of a sub-sound as `decode` does and gives its channels, rate and length.
    VQZBANK_RESULT probe(const VQZBANK_SUBSOUND_DESC& desc, unsigned int index, BankSourceInfo* info,
                         std::string* message);

private:
    /// Bytes of a source read at a time.
    static constexpr size_t kReadBytes = 65536;
    /// The largest source file the engine reads whole.
    static constexpr uint64_t kMaxSourceBytes = 0xFFFFFFFFull;

    struct OpenSource
    {
        Zevo::Sound* sound = nullptr;
        // The file's path; null for a source in memory.
        const char* path = nullptr;
        int format = 0;
        int channels = 0;
        int bytes = 0;
        float rate = 0;
        unsigned int frames = 0;
    };
    /// Opens one source as a stream and takes its format, rate and length. `passing`, when given, is set where the
    /// engine failed a read of the file that reads whole when read again (a disk's passing error).
    VQZBANK_RESULT openOne(const VQZBANK_SUBSOUND_DESC& desc, unsigned int index, OpenSource* out,
                           std::string* message, bool* passing = nullptr);
    /// Reads a source's frames as 16-bit into its channels' columns from `column` on, in frames of `stride`
    /// samples, growing `samples` as frames come; `frames` receives how many it held. `passing` as at the open.
    VQZBANK_RESULT readOne(const OpenSource& source, std::vector<int16_t>& samples, int stride, int column,
                           const std::atomic<bool>* cancel, uint32_t* frames, std::string* message, bool* passing);
    /// One decode of a sub-sound's sources, from their opens on; `passing` as at the open.
    VQZBANK_RESULT decodeOnce(const VQZBANK_SUBSOUND_DESC& desc, BankRawSound* out, std::string* message,
                              const std::atomic<bool>* cancel, bool* passing);

    Zevo::System* mSystem = nullptr;
    std::mutex mLock;
};

} // namespace VqzBank
