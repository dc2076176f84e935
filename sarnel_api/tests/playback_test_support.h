// A game runtime that renders into the non-real-time WAV writer (one mixer block per update) with a loaded
// bank whose events each play one PCM waveform, and a recorder of event callbacks.
#pragma once

#include "sample_bank_support.h"
#include "zevo_runtime_manager.h"
#include "zevo_playback_event.h"
#include "zevo_test_support.h"

#include <string>
#include <vector>

namespace Zevo {
class Manager;
class ShadowBank;
class PlaybackSystem;
class RuntimeBankModel;
struct BankSource;
class SampleWaveformResourceInstance;
} // namespace Zevo

namespace PlaybackTest {

/// Records every event callback type in order.
struct CallbackRecorder : Zevo::EventInstance::CallbackInterface
{
    ZEVO_RESULT eventCallback(Zevo::EventInstance*, uint32_t type, void*) override
    {
        types.push_back(type);
        return ZEVO_OK;
    }
    std::vector<uint32_t> types;
};

/// Event ids of the sample bank: event w plays waveform w.
ZEVO_GUID eventId(int waveform);

class PlaybackRuntime
{
public:
    /// The runtime at `rate` Hz writing into a WAV file (a silent output when `wav` is false).
    /// With `liveUpdatePort`, the runtime also accepts a tool's live-update link on 127.0.0.1 at that port.
    /// With `realTime` (and no WAV), the silent output is mixed in real time by the engine's mixer thread
    /// instead of once per update.
    explicit PlaybackRuntime(int rate, bool wav = true, unsigned int extraFlags = ZEVO_SARNEL_INIT_NO_LOADER_THREADS,
                             unsigned short liveUpdatePort = 0, bool realTime = false);
    /// Releases the runtime when still running and deletes the file.
    ~PlaybackRuntime();

    /// Loads a sample bank; false on failure.
    bool loadBank(const SampleBankTest::SampleBankSpec& spec);
    /// Loads the sample bank with `waveforms` events, each playing one waveform of `frames` frames (with
    /// `instrumentsPerEvent` instruments of that waveform, the first placed at 0).
    bool loadEventBank(int waveforms = 1, uint32_t frames = 4800, int instrumentsPerEvent = 1);
    /// Loads a bank from any source.
    bool loadBankFrom(const Zevo::BankSource& source);
    /// Runs `count` runtime updates (each mixes one block).
    void update(int count = 1);
    /// Releases the runtime and returns the first channel of the rendered file (both, interleaved, in `mStereo`).
    std::vector<float> finish();
    /// Holds a reference on waveform `w`'s sample data and updates until it is loaded; null on failure.
    Zevo::SampleWaveformResourceInstance* holdWaveform(int w);

    Zevo::PlaybackSystem* playback() const;
    Zevo::Manager* manager() const { return mManager; }
    int blockLength() const;

    Zevo::Manager* mManager = nullptr;
    ZevoTest::TempFolder mFolder;
    std::string mPath;
    std::vector<void*> mBlocks;
    /// The rendered file's two channels, interleaved, once finished.
    std::vector<float> mStereo;
    std::vector<Zevo::SampleWaveformResourceInstance*> mHeld;
    /// The bank model of the last load.
    Zevo::RuntimeBankModel* mBank = nullptr;
};

/// The playback core's random recurrence written out independently of it: the draws a seed gives.
struct ReferenceDraws
{
    explicit ReferenceDraws(uint32_t seed)
    {
        x = seed ^ 0xF55EED01u;
        y = ~x;
        z = x * 0x2220C267u;
        w = y * 0xA8215EC9u;
    }
    uint32_t nextWord()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    float next(float minimum, float maximum)
    {
        return (float)(nextWord() & 0x7FFFFFFFu) * (1.0f / 2147483648.0f) * (maximum - minimum) + minimum;
    }
    uint32_t x, y, z, w;
};

/// Start indices of the sounding stretches (separated by more than `gap` silent samples).
std::vector<long> onsets(const std::vector<float>& samples, long gap);
/// Index of the last sample of the stretch that starts at `start` (ends before `gap` silent samples).
long stretchEnd(const std::vector<float>& samples, long start, long gap);

/// Index of the first sample whose magnitude exceeds `threshold`, or -1.
long firstSound(const std::vector<float>& samples, float threshold = 1e-6f);

/// Frames of `samples` from `start` that differ by more than 1e-4 from the sample bank's waveform `waveform`
/// (`channels` interleaved) mixed by `row` (one gain per channel), over `frames` frames; the first few
/// mismatches are reported as test failures.
int mismatchedMixFrames(const std::vector<float>& samples, long start, int waveform, int channels,
                        const std::vector<float>& row, long frames);

} // namespace PlaybackTest
