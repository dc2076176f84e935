/*
 * Scoped objects hook the engine's log and error callbacks, swap its wait step or own a temporary
 * folder, and free functions handle WAV files and engine start-up. The capture objects hold no
 * data of their own: the callbacks append to file-scope lists, each under its mutex, and the
 * objects read copies of them. Two captures of one kind alive together therefore share a list, and
 * creating the second empties it. Destroying either one removes the callback for both.
 */
#include "zevo_test_support.h"

#include "zevo.h"

#include "zevo_debug.h"
#include "zevo_errors.h"
#include "zevo_sound.h"
#include "zevo_statewait.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace ZevoTest {

namespace {

std::mutex sLogMutex;
std::vector<LogLine> sLines;
std::mutex sErrorMutex;
std::vector<ErrorReport> sReports;

ZEVO_RESULT captureLine(uint32_t flags, const char* file, int line, const char* func, const char* message)
{
    std::lock_guard<std::mutex> guard(sLogMutex);
    // A null pointer becomes an empty string here, because building a std::string from null is
    // undefined.
    sLines.push_back({ flags, file ? file : "", line, func ? func : "", message ? message : "" });
    return ZEVO_OK;
}

ZEVO_RESULT captureError(ZEVO_SYSTEM*, uint32_t type, void* data1, void*, void*)
{
    // Other callback types leave before the cast, since data1 is read as error information only
    // for this type.
    if (type != ZEVO_CALLBACK_TYPE_ERROR)
        return ZEVO_OK;
    const ZEVO_ERROR_INFO* info = (const ZEVO_ERROR_INFO*)data1;
    std::lock_guard<std::mutex> guard(sErrorMutex);
    sReports.push_back({ info->result, (int)info->objectType, info->object, info->functionName, info->arguments });
    return ZEVO_OK;
}

} // namespace

LogCapture::LogCapture(unsigned int flags)
{
    // Emptying the list before the callback goes in keeps lines logged during installation.
    clear();
    Zevo::initializeDebug(flags, ZEVO_DEBUG_MODE_CALLBACK, captureLine, nullptr);
}

// Sets fixed values rather than those in force before the capture. The captured lines stay until
// the next clear.
LogCapture::~LogCapture() { Zevo::initializeDebug(ZEVO_DEBUG_WARNING, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr); }

std::vector<LogLine> LogCapture::lines() const
{
    std::lock_guard<std::mutex> guard(sLogMutex);
    return sLines;
}

bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

// Counts matching messages, not occurrences: a message holding the text twice adds one, and an
// empty text matches every line.
int LogCapture::count(const std::string& text) const
{
    std::lock_guard<std::mutex> guard(sLogMutex);
    int n = 0;
    for (const LogLine& l : sLines)
        if (l.message.find(text) != std::string::npos)
            n++;
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> guard(sLogMutex);
    sLines.clear();
}

ErrorCapture::ErrorCapture()
{
    clear();
    Zevo::setErrorCallback(captureError, ZEVO_CALLBACK_TYPE_ERROR, nullptr);
}

ErrorCapture::~ErrorCapture() { Zevo::setErrorCallback(nullptr, 0, nullptr); }

std::vector<ErrorReport> ErrorCapture::reports() const
{
    std::lock_guard<std::mutex> guard(sErrorMutex);
    return sReports;
}

void ErrorCapture::clear()
{
    std::lock_guard<std::mutex> guard(sErrorMutex);
    sReports.clear();
}

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    // Returning 0 keeps nftw walking, so one entry that cannot be removed does not stop the rest.
    remove(path);
    return 0;
}

} // namespace

TempFolder::TempFolder()
{
    // mkdtemp overwrites the X's in place and returns the same buffer, so it needs a writable
    // string, and the result is copied to mPath before that string goes.
    std::string patternText = zevoTempPath("zevo_test_XXXXXX");
    char* pattern = &patternText[0];
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    mPath = made ? made : "";
    mOwner = (int)getpid();
}

TempFolder::~TempFolder()
{
    // FTW_DEPTH visits contents before their folder, which remove needs since it takes only empty
    // folders. FTW_PHYS does not follow symbolic links, so their targets outside the folder stay.
    if (!mPath.empty() && mOwner == (int)getpid())
        nftw(mPath.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempFolder::file(const std::string& name) const
{
    return mPath + "/" + name;
}

std::vector<float> readFloatData(const std::string& path)
{
    std::vector<unsigned char> d;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return {};
    unsigned char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), f)) > 0)
        d.insert(d.end(), buffer, buffer + got);
    fclose(f);
    size_t at = 12;
    while (at + 8 <= d.size()) {
        const uint32_t size = d[at + 4] | (d[at + 5] << 8) | (d[at + 6] << 16) | ((uint32_t)d[at + 7] << 24);
        if (memcmp(&d[at], "data", 4) == 0) {
            // A declared size beyond the end of the file is cut to what is there: with 4000
            // declared and 1002 bytes left, 250 samples result and the last 2 bytes are dropped.
            const size_t bytes = std::min<size_t>(size, d.size() - at - 8);
            std::vector<float> samples(bytes / 4);
            memcpy(samples.data(), &d[at + 8], samples.size() * 4);
            return samples;
        }
        // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + (size_t)size + (size & 1);
    }
    return {};
}

bool writeMonoFloatWav(const std::string& path, int rate, const std::vector<float>& samples)
{
    std::vector<uint8_t> file;
    auto put32 = [&file](uint32_t v) {
        for (int k = 0; k < 4; k++)
            file.push_back((uint8_t)(v >> (8 * k)));
    };
    auto put16 = [&file](uint16_t v) {
        file.push_back((uint8_t)v);
        file.push_back((uint8_t)(v >> 8));
    };
    const uint32_t bytes = (uint32_t)(samples.size() * 4);
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. 100 samples give 436 in a file of 444 bytes.
    put32(36 + bytes);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(3); // IEEE float
    put16(1);
    put32((uint32_t)rate);
    put32((uint32_t)rate * 4);
    put16(4);
    put16(32);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    put32(bytes);
    const size_t at = file.size();
    file.resize(at + bytes);
    memcpy(file.data() + at, samples.data(), bytes);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose comes first so that the file is closed even after a short write; it also reports a
    // failure to flush buffered bytes.
    return fclose(f) == 0 && written;
}

void finishesOnSignalsAlone(const std::function<void()>& work, const std::function<void()>& unstick)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::thread worker([&] {
        work();
        std::lock_guard<std::mutex> guard(mutex);
        done = true;
        cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers work that ended before the wait began, as well as spurious
        // wake-ups.
        if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
            ADD_FAILURE() << "a wait was left to run out its step";
            // The worker needs this mutex to set done, so it is released before unstick runs.
            lock.unlock();
            unstick();
        }
    }
    // Joined on both paths: destroying a joinable std::thread terminates the program, and the
    // worker uses this function's locals.
    worker.join();
}

NeverEndingSoundWaits::NeverEndingSoundWaits() : mUsualStep(Zevo::soundWaits().stepMs)
{
    Zevo::soundWaits().setStep(kNeverEndingStepMs);
}

NeverEndingSoundWaits::~NeverEndingSoundWaits() { Zevo::soundWaits().setStep(mUsualStep); }

void NeverEndingSoundWaits::finishesOnSignalsAlone(const std::function<void()>& work)
{
    // The qualifier is needed because the member of the same name hides the namespace function.
    ZevoTest::finishesOnSignalsAlone(work, [this] { Zevo::soundWaits().setStep(mUsualStep); });
}


void startNoSoundEngine(Zevo::System** system, int maxChannels, int sampleRate)
{
    *system = nullptr;
    Zevo::System* made = nullptr;
    // A failed ASSERT returns from this function only, so the caller carries on and has to check
    // for itself.
    ASSERT_EQ(Zevo::createSystem(&made), ZEVO_OK);
    *system = made;
    if (sampleRate) {
        ASSERT_EQ(made->setSoftwareFormat(sampleRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    }
    ASSERT_EQ(made->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(made->init(maxChannels, 0, nullptr), ZEVO_OK);
}

std::vector<float> readWavSamples(const std::string& path, int* channels)
{
    std::vector<float> out;
    *channels = 0;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return out;
    std::vector<unsigned char> b;
    unsigned char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), file)) > 0)
        b.insert(b.end(), chunk, chunk + n);
    fclose(file);
    int format = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | (uint32_t)b[at + 7] << 24;
        if (!memcmp(&b[at], "fmt ", 4) && at + 24 <= b.size()) {
            format = b[at + 8] | b[at + 9] << 8;
            *channels = b[at + 10] | b[at + 11] << 8;
            bits = b[at + 22] | b[at + 23] << 8;
        } else if (!memcmp(&b[at], "data", 4) && bits >= 8) {
            // Reached only once a format chunk has given at least 8 bits, which also keeps the
            // loop's step above zero.
            const size_t end = std::min(b.size(), at + 8 + (size_t)size);
            for (size_t p = at + 8; p + (size_t)bits / 8 <= end; p += (size_t)bits / 8) {
                // Other widths, and 32-bit data with format 1, add no samples, though the channel
                // count is still reported.
                if (bits == 32 && format != 1) {
                    float f;
                    memcpy(&f, &b[p], 4);
                    out.push_back(f);
                } else if (bits == 16) {
                    // The cast restores the sign: bytes 00 C0 form 0xC000, which is -16384 and
                    // gives -0.5.
                    out.push_back((float)(int16_t)(b[p] | b[p + 1] << 8) / 32768.0f);
                }
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

} // namespace ZevoTest
