// Helpers of the output tests: an engine instance, a mix-step counter and temporary folders.
#pragma once

#include "zevo.h"
#include "zevo_output.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ZevoOutputTest {

/// An engine instance released at the end of the scope.
struct Instance
{
    Instance() { EXPECT_EQ(Zevo::createSystem(&system), ZEVO_OK); }
    ~Instance()
    {
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    Zevo::SystemI* operator->() const { return (Zevo::SystemI*)system; }
    Zevo::SystemI* get() const { return (Zevo::SystemI*)system; }
    Zevo::System* system = nullptr;
};

/// Counts the engine's mix steps through the user callbacks before (0x20) and after (0x40) each block.
class MixCounter
{
public:
    explicit MixCounter(Zevo::SystemI* system);
    ~MixCounter();
    int preMix() const;
    int postMix() const;
    /// Waits until `count` blocks were mixed; false after `timeout` without that.
    bool waitForPostMix(int count, std::chrono::milliseconds timeout);
    /// From `count` blocks on, every block waits a millisecond (for devices that take data as fast as it comes).
    void throttleAfter(int count);
    /// Forgets the engine (call after releasing it); the counts stay readable.
    void detach() { mSystem = nullptr; }

private:
    static ZEVO_RESULT callback(ZEVO_SYSTEM* system, uint32_t type, void* a, void* b, void* user);
    Zevo::SystemI* mSystem;
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    int mPre = 0;
    int mPost = 0;
    int mThrottleAfter = -1;
};

/// Runs an engine on a WAV writer output (file name as driver data unless empty), updates it `updates` times
/// and releases it; returns the number of blocks mixed, those of the release included.
int runWavWriter(int outputType, int driver, const std::string& path, int updates);

/// A zero-filled sample sound of `frames` frames (created by the caller's code, as a record sound is); null and a
/// test failure when the engine refuses it.
Zevo::SoundI* makeSampleSound(Zevo::SystemI* system, ZEVO_SOUND_FORMAT format, int channels, int rate,
                              unsigned int frames, unsigned int extraMode = 0);

/// A folder below the system's temporary folder, removed with its files at the end of the scope.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

std::vector<unsigned char> readFile(const std::string& path);

/// Points the ALSA configuration at a file of the test's own (the "plug" and "null" devices plus `text`) for
/// the lifetime of the object. Each configuration is a file of its own: the library notices a changed path at
/// once, while a file rewritten within the same second may look unchanged to it.
class AlsaConfig
{
public:
    AlsaConfig(const TempDir& dir, const std::string& text);
    ~AlsaConfig();
    AlsaConfig(const AlsaConfig&) = delete;
    AlsaConfig& operator=(const AlsaConfig&) = delete;
    const std::string& path() const { return mPath; }
    /// Rewrites the file in place and moves its modification time on, so that the library reads it again
    /// without a change of the environment (safe while other threads read the device list).
    void rewrite(const std::string& text);

private:
    static int sCount;
    std::string mPath;
    std::string mPrevious;
    bool mHadPrevious = false;
};

/// A device over the discarding "null" device that writes what it plays into `file` and, when `input` is
/// given, records the raw float frames of that file.
std::string fileDevice(const std::string& name, const std::string& file, const std::string& description,
                       const std::string& input = "");
/// "default" as a plug over `slave`.
std::string defaultDevice(const std::string& slave);

/// Sets the interval of the device watch for the lifetime of the object (0: no watch thread, so that the
/// environment may change while an output is registered for device notices).
class WatchInterval
{
public:
    explicit WatchInterval(int milliseconds);
    ~WatchInterval();
};

inline unsigned int le32(const std::vector<unsigned char>& d, size_t at)
{
    return (unsigned int)d[at] | ((unsigned int)d[at + 1] << 8) | ((unsigned int)d[at + 2] << 16)
           | ((unsigned int)d[at + 3] << 24);
}

inline unsigned int le16(const std::vector<unsigned char>& d, size_t at)
{
    return (unsigned int)d[at] | ((unsigned int)d[at + 1] << 8);
}

} // namespace ZevoOutputTest
