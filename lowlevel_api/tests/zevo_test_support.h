// Helpers shared by the engine core tests: capture of debug lines and of error reports.
#pragma once

#include "zevo_common.h"

#include <functional>
#include <string>
#include <vector>

namespace Zevo {
class System;
}

namespace ZevoTest {

/// Creates an engine that mixes one block per update and plays to no device, and initialises it; `sampleRate`
/// 0 keeps the default format. Gtest failures and a null `*system` on failure.
void startNoSoundEngine(Zevo::System** system, int maxChannels = 4, int sampleRate = 0);

/// A step for the engine's waits that never runs out: a wait given it ends only because what it waits for happened.
const unsigned int kNeverEndingStepMs = 3600u * 1000u;

/// Runs `work` on a thread of its own. Should a wait in it be left to run out its step, the work stalls: after a
/// minute the test fails and `unstick` gives the waits their usual step back, so that the thread can end.
void finishesOnSignalsAlone(const std::function<void()>& work, const std::function<void()>& unstick);

/// Gives the waits for sounds' background work (an open, a reposition, the stream service) the never-ending step
/// for the lifetime of the object, then the usual one back.
class NeverEndingSoundWaits
{
public:
    NeverEndingSoundWaits();
    ~NeverEndingSoundWaits();
    NeverEndingSoundWaits(const NeverEndingSoundWaits&) = delete;
    NeverEndingSoundWaits& operator=(const NeverEndingSoundWaits&) = delete;
    /// `finishesOnSignalsAlone` for these waits.
    void finishesOnSignalsAlone(const std::function<void()>& work);

private:
    unsigned int mUsualStep;
};

struct LogLine
{
    unsigned int level;
    std::string file;
    int line;
    std::string function;
    std::string message;
};

/// Routes the debug logger to a callback for the lifetime of the object; restores the defaults after.
class LogCapture
{
public:
    explicit LogCapture(unsigned int flags = ZEVO_DEBUG_LOG);
    ~LogCapture();
    std::vector<LogLine> lines() const;
    /// True when some captured message contains `text`.
    bool contains(const std::string& text) const;
    int count(const std::string& text) const;
    void clear();
};

struct ErrorReport
{
    ZEVO_RESULT result;
    int objectType;
    void* object;
    std::string function;
    std::string arguments;
};

/// Installs a global error callback for the lifetime of the object.
class ErrorCapture
{
public:
    ErrorCapture();
    ~ErrorCapture();
    std::vector<ErrorReport> reports() const;
    void clear();
};

/// A fresh folder under /tmp, removed with everything in it at the end of its scope.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    /// A path inside the folder.
    std::string file(const std::string& name) const;
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
    // The process that made the folder: a forked child that ends (a death test's) runs the destructors of the
    // statics it inherited, and must leave its parent's folder in place.
    int mOwner = 0;
};

/// The float samples of a WAV file's "data" chunk (interleaved); empty when the file or the chunk is missing.
std::vector<float> readFloatData(const std::string& path);

/// The samples of a 16-bit or 32-bit float WAV file as floats (interleaved); `channels` receives the channel
/// count (0 when the file or its chunks are missing).
std::vector<float> readWavSamples(const std::string& path, int* channels);

/// Writes a mono 32-bit float WAV file; false when it cannot be written.
bool writeMonoFloatWav(const std::string& path, int rate, const std::vector<float>& samples);

} // namespace ZevoTest
