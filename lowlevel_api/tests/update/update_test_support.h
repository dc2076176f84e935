// Helpers of the update-service tests: a temporary folder, the float frames of a written WAV file and an
// engine that mixes into the non-real-time WAV writer.
#pragma once

#include "zevo.h"
#include "zevo_dsp_description.h"
#include "zevo_test_support.h"

#include <string>
#include <vector>

namespace UpdateTest {

constexpr int kRate = 48000;
constexpr unsigned int kBlock = 1024; // the engine's default mix block

using ZevoTest::readFloatData;
using ZevoTest::TempFolder;

/// A stereo unit without inputs whose every frame is (left, right); `slot` (0..3) keeps units of one test apart.
ZEVO_DSP_DESCRIPTION constantDescription(int slot, float left, float right);

/// An engine set up for a stereo 32-bit float file at `rate`, initialised with `maxChannels`; released at
/// the end.
class WavEngine
{
public:
    WavEngine(const std::string& path, int maxChannels, unsigned int flags = 0, int rate = kRate);
    ~WavEngine();
    WavEngine(const WavEngine&) = delete;
    WavEngine& operator=(const WavEngine&) = delete;
    /// Releases the engine now (the file is complete afterwards).
    ZEVO_RESULT release();
    Zevo::System* system = nullptr;
    ZEVO_RESULT initResult = ZEVO_ERR_NOT_STARTED;
};

} // namespace UpdateTest

namespace Zevo {
class SystemI;
}

namespace UpdateTest {

/// The engine instance behind a public handle (null when the handle is not one).
Zevo::SystemI* internalOf(Zevo::System* system);

/// Keeps the processor busy for `microseconds` (work a meter must see, not a wait).
void spinFor(unsigned int microseconds);

} // namespace UpdateTest
