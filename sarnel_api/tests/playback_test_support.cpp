/*
 * Drives a runtime manager through a chosen output and measures what it rendered. The constructor
 * configures the engine before it initialises the manager; banks then go through loadBankFrom,
 * whether built in memory here or supplied by the caller, and update advances the mix. finish
 * releases the manager before it reads the WAV file, so rendering ends there. The free functions
 * need no runtime and locate or compare sounds in plain sample vectors.
 */
#include "playback_test_support.h"

#include "manager_bank_support.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_bankmodel.h"
#include "zevo_banksource.h"
#include "zevo_playbacksystem.h"
#include "zevo_resource_loader.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"
#include "zevo_waveform_instance.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

using namespace Zevo;

namespace PlaybackTest {

namespace {
/// The engine's 32-bit float WAV driver.
const int kFloatDriver = 4;
} // namespace

ZEVO_GUID eventId(int waveform) { return RuntimeTest::guid(2000 + 4 * (uint32_t)waveform); }

PlaybackRuntime::PlaybackRuntime(int rate, bool wav, unsigned int extraFlags, unsigned short liveUpdatePort,
                                 bool realTime)
{
    mPath = mFolder.file("mix.wav");
    EXPECT_FALSE(wav && realTime) << "the WAV writer renders once per update";
    EXPECT_EQ(Manager::create(false, &mManager), ZEVO_OK);
    if (!mManager)
        return;
    System* system = mManager->system();
    const ZEVO_OUTPUTTYPE output =
        wav ? ZEVO_OUTPUTTYPE_WAVWRITER_NRT : realTime ? ZEVO_OUTPUTTYPE_NOSOUND : ZEVO_OUTPUTTYPE_NOSOUND_NRT;
    EXPECT_EQ(system->setOutput(output), ZEVO_OK);
    if (wav) {
        EXPECT_EQ(system->setDriver(kFloatDriver), ZEVO_OK);
    }
    EXPECT_EQ(system->setSoftwareFormat(rate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    if (liveUpdatePort != 0) {
        ZEVO_ADVANCEDSETTINGS settings;
        memset(&settings, 0, sizeof(settings));
        // The size goes in after the memset, which would clear it, and before the engine sees the
        // structure. Reading the current settings first means that only the two profiler fields
        // change.
        settings.cbSize = sizeof(settings);
        EXPECT_EQ(system->getAdvancedSettings(&settings), ZEVO_OK);
        settings.profilerPort = liveUpdatePort;
        settings.profilerBindAddress = "127.0.0.1";
        EXPECT_EQ(system->setAdvancedSettings(&settings), ZEVO_OK);
        extraFlags |= ZEVO_SARNEL_INIT_LIVE_CONNECTION;
    }
    // Rendering faster than real time, streams are read in the update rather than by their thread.
    EXPECT_EQ(mManager->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | extraFlags, ZEVO_INIT_STREAM_FROM_UPDATE,
                             wav ? (void*)mPath.c_str() : nullptr),
              ZEVO_OK);
}

PlaybackRuntime::~PlaybackRuntime()
{
    // A finish call by the test leaves mManager null, so the release happens once. The blocks are
    // freed after it because bank loads were given pointers to them.
    if (mManager)
        finish();
    for (void* block : mBlocks)
        free(block);
}

bool PlaybackRuntime::loadBank(const SampleBankTest::SampleBankSpec& spec)
{
    const std::vector<uint8_t> bytes = SampleBankTest::sampleBankFile(spec);
    // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes become 131 / 32
    // * 32 = 128. The bank source still gets the unrounded length.
    void* block = aligned_alloc(32, (bytes.size() + 31) / 32 * 32);
    memcpy(block, bytes.data(), bytes.size());
    mBlocks.push_back(block);
    BankSource source;
    source.location = BankSource::MemoryPoint;
    source.memory.buffer = block;
    source.memory.length = (int32_t)bytes.size();
    return loadBankFrom(source);
}

bool PlaybackRuntime::loadEventBank(int waveforms, uint32_t frames, int instrumentsPerEvent)
{
    SampleBankTest::SampleBankSpec spec;
    spec.instrumentsPerEvent = instrumentsPerEvent;
    spec.waveforms = waveforms;
    spec.frames = frames;
    spec.events = true;
    return loadBank(spec);
}

bool PlaybackRuntime::loadBankFrom(const BankSource& source)
{
    ShadowBank* shadow = BankTest::queueBank(mManager, source, 7);
    if (!shadow || !BankTest::settleBankLoads(mManager))
        return false;
    // mBank is set before the load result is examined, so rely on it only when this returns true.
    mBank = shadow->mBank;
    return shadow->mLoadResult == ZEVO_OK;
}

void PlaybackRuntime::update(int count)
{
    for (int i = 0; i < count; i++)
        ASSERT_EQ(mManager->update(), ZEVO_OK);
}

// The reference goes into mHeld before the wait, so finish releases it even when no sound has
// appeared after 1000 updates and the caller gets null. The updates also mix, so the wait takes up
// time in the rendered file.
SampleWaveformResourceInstance* PlaybackRuntime::holdWaveform(int w)
{
    WaveformResourceInstance* instance = nullptr;
    if (playback()->getWaveformResourceInstance(mManager->models().lookup(), RuntimeTest::guid(100 + (uint32_t)w),
                                                &instance)
            != ZEVO_OK
        || instance->addReference() != ZEVO_OK)
        return nullptr;
    SampleWaveformResourceInstance* sample = static_cast<SampleWaveformResourceInstance*>(instance);
    mHeld.push_back(sample);
    for (int i = 0; i < 1000 && !sample->sound(); i++)
        update();
    return sample->sound() ? sample : nullptr;
}

std::vector<float> PlaybackRuntime::finish()
{
    // References are given back while the manager still exists. A second call finds mHeld empty
    // and no manager, and just reads the file again.
    for (SampleWaveformResourceInstance* held : mHeld)
        EXPECT_EQ(held->releaseReference(0), ZEVO_OK);
    mHeld.clear();
    if (mManager) {
        EXPECT_EQ(mManager->release(), ZEVO_OK);
    }
    mManager = nullptr;
    mStereo = ZevoTest::readFloatData(mPath);
    std::vector<float> left;
    for (size_t i = 0; i + 1 < mStereo.size(); i += 2)
        left.push_back(mStereo[i]);
    return left;
}

PlaybackSystem* PlaybackRuntime::playback() const { return mManager->playbackSystem(); }

int PlaybackRuntime::blockLength() const
{
    unsigned int length = 0;
    mManager->system()->getDSPBufferSize(&length, nullptr);
    return (int)length;
}

std::vector<long> onsets(const std::vector<float>& samples, long gap)
{
    std::vector<long> found;
    // Starting at -gap - 1 lets a sound at index 0 count as an onset. With a gap of 2, sounds at 1
    // and 4 are two onsets, since 4 - 1 = 3 exceeds 2; sounds at 1 and 3 are one.
    long lastSound = -gap - 1;
    for (long i = 0; i < (long)samples.size(); i++) {
        if (fabsf(samples[i]) <= 1e-6f)
            continue;
        if (i - lastSound > gap)
            found.push_back(i);
        lastSound = i;
    }
    return found;
}

long stretchEnd(const std::vector<float>& samples, long start, long gap)
{
    long last = start;
    for (long i = start; i < (long)samples.size() && i - last <= gap; i++)
        if (fabsf(samples[i]) > 1e-6f)
            last = i;
    return last;
}

long firstSound(const std::vector<float>& samples, float threshold)
{
    for (size_t i = 0; i < samples.size(); i++)
        if (samples[i] > threshold || samples[i] < -threshold)
            return (long)i;
    return -1;
}

} // namespace PlaybackTest

namespace PlaybackTest {

int mismatchedMixFrames(const std::vector<float>& samples, long start, int waveform, int channels,
                        const std::vector<float>& row, long frames)
{
    // The caller must ensure that start + frames lies within samples and that row has a gain for
    // each channel.
    int mismatches = 0;
    for (long f = 0; f < frames; f++) {
        double expected = 0.0;
        for (int k = 0; k < channels; k++) {
            // The waveform's tone over its interleaved samples, as the sample bank writes it.
            const long i = f * channels + k;
            // For two channels, frame 1 of channel 1 is i = 3; waveform 0 then gives 111 - 1000 =
            // -889, divided by 32768.
            expected += row[(size_t)k] * (double)(int16_t)((int)((i * (waveform + 1) * 37) % 2000) - 1000) / 32768.0;
        }
        const float heard = samples[(size_t)(start + f)];
        // The count goes on after the five reported frames, so the result covers the whole range.
        if (fabs(heard - expected) > 1e-4 && mismatches++ < 5)
            ADD_FAILURE() << "frame " << f << ": " << heard << " against " << expected;
    }
    return mismatches;
}

} // namespace PlaybackTest
