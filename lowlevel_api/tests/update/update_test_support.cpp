/*
 * Gives the update tests an engine that renders to a float WAV file, a generator DSP whose output
 * is a known constant, and a few helpers. A description made here carries only a function pointer;
 * its levels sit in a global table that the mix reads block by block. Engine setup stops at the
 * first failing call, so tests check initResult before they use the system.
 */
#include "update_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace UpdateTest {

namespace {

// Left and right level per slot. Describing a slot again also changes units already playing from
// it.
float gConstants[4][2];

template <int Slot>
ZEVO_RESULT constantProcess(ZEVO_DSP_STATE*, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY*,
                            ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    // The query pass only declares the stereo format; no samples are written.
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out) {
            out->buffernumchannels[0] = 2;
            out->bufferchannelmask[0] = 0;
            out->speakermode = ZEVO_SPEAKERMODE_STEREO;
        }
        return ZEVO_OK;
    }
    float* samples = out->buffers[0];
    for (unsigned int k = 0; k < length; k++) {
        samples[k * 2] = gConstants[Slot][0];
        samples[k * 2 + 1] = gConstants[Slot][1];
    }
    return ZEVO_OK;
}

const ZEVO_DSP_PROCESS_CALLBACK kProcess[4] = { constantProcess<0>, constantProcess<1>, constantProcess<2>,
                                                constantProcess<3> };

} // namespace

ZEVO_DSP_DESCRIPTION constantDescription(int slot, float left, float right)
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    snprintf(d.name, sizeof(d.name), "Test Constant %d", slot);
    d.numinputbuffers = 0;
    d.numoutputbuffers = 1;
    // Wraps after the name is printed: slot 5 is named "Test Constant 5" but uses entry 1.
    slot &= 3;
    gConstants[slot][0] = left;
    gConstants[slot][1] = right;
    d.process = kProcess[slot];
    return d;
}

WavEngine::WavEngine(const std::string& path, int maxChannels, unsigned int flags, int rate)
{
    if (Zevo::createSystem(&system) != ZEVO_OK) {
        system = nullptr;
        return;
    }
    if (system->setSoftwareFormat(rate, ZEVO_SPEAKERMODE_STEREO, 0) != ZEVO_OK
        || system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT) != ZEVO_OK
        || system->setDriver(4) != ZEVO_OK) // 32-bit float file
        return;
    initResult = system->init(maxChannels, flags, (void*)path.c_str());
}

WavEngine::~WavEngine()
{
    release();
}

// Clearing the pointer makes a second call, such as the destructor's, a no-op that returns
// ZEVO_OK.
ZEVO_RESULT WavEngine::release()
{
    ZEVO_RESULT result = ZEVO_OK;
    if (system)
        result = system->release();
    system = nullptr;
    return result;
}

} // namespace UpdateTest

#include "zevo_systemi.h"

#include <time.h>

namespace UpdateTest {

Zevo::SystemI* internalOf(Zevo::System* system)
{
    Zevo::SystemI* systemi = nullptr;
    return Zevo::SystemI::validate(system, &systemi, nullptr) == ZEVO_OK ? systemi : nullptr;
}

void spinFor(unsigned int microseconds)
{
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The nanosecond difference may be negative: from 1.9999 s to 2.0001 s gives 1000000 -
        // 999800 = 200 microseconds.
        const long long elapsed = (now.tv_sec - start.tv_sec) * 1000000LL + (now.tv_nsec - start.tv_nsec) / 1000;
        if (elapsed >= (long long)microseconds)
            return;
    }
}

} // namespace UpdateTest
