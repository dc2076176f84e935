// Test support for the public runtime interface: a bank written by the tool's bank writer from models made
// through the creation handles (one event "event:/Test" playing one PCM waveform on its timeline, its master
// track at -6 dB), and a recorder of public event callbacks.
#pragma once

#include "zevo_common.h"
#include "zevo_sarnel.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PublicApiTest {

/// Ids of the test bank's models.
ZEVO_GUID bankId();
ZEVO_GUID eventId();
/// With `mixer` set: the group bus "bus:/Group" between the event and the master bus, the VCA "vca:/Fader"
/// controlling it, and the event parameter "Speed" (range 0 to 10, default 2).
ZEVO_GUID groupBusId();
ZEVO_GUID vcaId();
ZEVO_GUID masterBusId();

struct TestBank
{
    /// The bank file and the WAV file its waveform was built from.
    std::string bankPath, wavPath;
    /// The waveform's frames (mono, 48 kHz, each exactly a 16-bit value).
    std::vector<float> samples;
};

/// Ids of the streamed additions of the test bank.
ZEVO_GUID otherEventId();

/// With `effects` set (and `mixer`): a reverb after the fader of "bus:/Group", whose tail rings on after the
/// event, and an echo before the fader of the event's master track.
ZEVO_GUID reverbId();
ZEVO_GUID echoId();

/// Writes the test bank into `folder`; false (with gtest failures) when any step fails. With `streamed` set,
/// "event:/Test" also streams the waveform from the bank file, and "event:/Other" plays the waveform from
/// memory alone.
/// With `sustainAt` above 0, the timeline of "event:/Test" holds at that frame until a cue.
/// With `panner` set, the master track of "event:/Test" pans it in 3D (a built-in panner before its fader).
/// With `mixer` and a `busDepth` above 1, "bus:/Group" is the top of a chain of that many group buses
/// ("bus:/Group/1", "bus:/Group/1/2", ...), the event's input feeding the deepest.
/// With `limits` (and `streamed`), the timeline of "event:/Test" has a tempo marker at its start (120 beats a
/// minute in 4/4, a beat every half second), and "event:/Other" a limit of one instance: a start while
/// another instance plays (or waits for its sample data) fails.
bool writeTestBank(const std::string& folder, int frames, TestBank* out, bool mixer = false, bool streamed = false,
    bool effects = false, uint32_t sustainAt = 0, bool panner = false, int busDepth = 1, bool limits = false);

/// Whether the system mixes in its updates (a non-real-time output): there every update plays a block, so a wait
/// runs them back to back; elsewhere the runtime's own thread and the mixer carry the time.
bool mixesInItsUpdates(Zevo::Sarnel::System* system);

/// Runs the system's updates until `done` holds or `seconds` have passed; false when it did not hold or an
/// update failed. Where time passes on its own (a real-time output), the game's frames come a millisecond apart,
/// leaving the cores to the runtime's threads and the mixer instead of spinning on updates.
template <typename F> bool updateUntil(Zevo::Sarnel::System* system, F done, double seconds = 20.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const bool paced = !mixesInItsUpdates(system);
    while (std::chrono::steady_clock::now() < end) {
        if (system->update() != ZEVO_OK)
            return false;
        if (done())
            return true;
        if (paced)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

/// Records the types of public event callbacks in order, from any thread, and lets a test wait for one.
class CallbackLog
{
public:
    static ZEVO_RESULT callback(uint32_t type, Zevo::Sarnel::EventInstance* event, void* parameters);
    /// The log that `callback` writes to, emptied.
    static CallbackLog& reset();
    std::vector<uint32_t> types();
    /// Waits until `type` has arrived; false after `seconds`.
    bool waitFor(uint32_t type, double seconds);

private:
    std::mutex mMutex;
    std::condition_variable mArrived;
    std::vector<uint32_t> mTypes;
};

} // namespace PublicApiTest
