/*
 * Builds the surroundings the output tests run in: scratch folders, ALSA configuration files,
 * counted mix callbacks and finished WAV files to read back. Text from the device helpers goes to
 * AlsaConfig, which writes it into a TempDir and points ALSA_CONFIG_PATH at it until its own end,
 * so the folder has to outlive it. MixCounter hooks into an engine and shares its counts with the
 * mixing thread under one mutex. A caller that releases the engine first must detach the counter
 * before the counter is destroyed, as runWavWriter does.
 */
#include "zevo_output_test_support.h"

#include "zevo_os_audio_endpoint.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace ZevoOutputTest {

namespace {

// ALSA_CONFIG_PATH replaces the library's standard configuration, so the names the test devices
// build on, such as the slave "null", have to be defined here.
const char* const kPlug = "pcm.plug {\n"
                          "    @args [ SLAVE ]\n"
                          "    @args.SLAVE { type string }\n"
                          "    type plug\n"
                          "    slave.pcm $SLAVE\n"
                          "}\n"
                          "pcm.null { type null }\n";

// Mode "w" truncates, so a rewrite leaves nothing of the earlier text. A failed open is a test
// failure and writes nothing.
void writeConfig(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (!f)
        return;
    fputs(kPlug, f);
    fputs(text.c_str(), f);
    fclose(f);
}

} // namespace

int AlsaConfig::sCount = 0;

AlsaConfig::AlsaConfig(const TempDir& dir, const std::string& text)
    : mPath(dir.file("asound-" + std::to_string(sCount++) + ".conf"))
{
    const char* previous = getenv("ALSA_CONFIG_PATH");
    // A variable set to an empty string differs from an unset one, so a flag is kept beside the
    // value. The value is copied because the later setenv may invalidate the pointer from getenv.
    mHadPrevious = previous != nullptr;
    if (previous)
        mPrevious = previous;
    writeConfig(mPath, text);
    setenv("ALSA_CONFIG_PATH", mPath.c_str(), 1);
}

AlsaConfig::~AlsaConfig()
{
    if (mHadPrevious)
        setenv("ALSA_CONFIG_PATH", mPrevious.c_str(), 1);
    else
        unsetenv("ALSA_CONFIG_PATH");
}

void AlsaConfig::rewrite(const std::string& text)
{
    struct stat before;
    const bool had = stat(mPath.c_str(), &before) == 0;
    writeConfig(mPath, text);
    if (had) {
        struct timeval times[2];
        // Counting from the old stamp keeps repeated rewrites apart however fast they come: a file
        // stamped 100 becomes 102, then 104.
        times[0].tv_sec = times[1].tv_sec = before.st_mtime + 2;
        times[0].tv_usec = times[1].tv_usec = 0;
        EXPECT_EQ(utimes(mPath.c_str(), times), 0);
    }
}

std::string fileDevice(const std::string& name, const std::string& file, const std::string& description,
                       const std::string& input)
{
    return "pcm." + name + " {\n    type file\n    slave.pcm \"null\"\n    file \"" + file + "\"\n"
           + (input.empty() ? std::string() : "    infile \"" + input + "\"\n")
           + "    format \"raw\"\n    hint { show on description \"" + description + "\" }\n}\n";
}

WatchInterval::WatchInterval(int milliseconds) { Zevo::ZEVO_OS_AudioEndpoint_SetWatchInterval(milliseconds); }

// Ends at a fixed 1000 ms, not at the interval found on construction, so these objects are not
// meant to be nested.
WatchInterval::~WatchInterval() { Zevo::ZEVO_OS_AudioEndpoint_SetWatchInterval(1000); }

std::string defaultDevice(const std::string& slave)
{
    return "pcm.default {\n    type plug\n    slave.pcm \"" + slave
           + "\"\n    hint { show on description \"Default device\" }\n}\n";
}

// The two bits are added to the mask, but callback and user data are replaced, so an engine serves
// one counter at a time. Construct it before init to count from the first block.
MixCounter::MixCounter(Zevo::SystemI* system) : mSystem(system)
{
    system->mCallback = callback;
    system->mCallbackMask |= 0x20 | 0x40;
    system->mCallbackUserData = this;
}

MixCounter::~MixCounter()
{
    // After detach the engine may be gone, so nothing of it is touched.
    if (!mSystem)
        return;
    mSystem->mCallbackMask &= ~(0x20u | 0x40u);
    if (!mSystem->mCallbackMask)
        mSystem->mCallback = nullptr;
}

int MixCounter::preMix() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPre;
}

int MixCounter::postMix() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPost;
}

bool MixCounter::waitForPostMix(int count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, timeout, [&] { return mPost >= count; });
}

void MixCounter::throttleAfter(int count)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mThrottleAfter = count;
}

ZEVO_RESULT MixCounter::callback(ZEVO_SYSTEM*, uint32_t type, void*, void*, void* user)
{
    MixCounter* counter = (MixCounter*)user;
    std::unique_lock<std::mutex> lock(counter->mMutex);
    if (type == 0x20)
        counter->mPre++;
    else if (type == 0x40)
        counter->mPost++;
    counter->mChanged.notify_all();
    // The wait gives up the mutex, so readers can go on meanwhile. The count is already raised
    // here: with a limit of 4 the fourth block is the first to wait, and -1 turns this off.
    if (type == 0x40 && counter->mThrottleAfter >= 0 && counter->mPost >= counter->mThrottleAfter)
        counter->mChanged.wait_for(lock, std::chrono::milliseconds(1));
    return ZEVO_OK;
}

int runWavWriter(int outputType, int driver, const std::string& path, int updates)
{
    Instance s;
    EXPECT_EQ(s.system->setOutput(outputType), ZEVO_OK);
    EXPECT_EQ(s.system->setDriver(driver), ZEVO_OK);
    MixCounter counter(s.get());
    EXPECT_EQ(s.system->init(0, 0, path.empty() ? nullptr : (void*)path.c_str()), ZEVO_OK);
    for (int i = 0; i < updates; i++)
        EXPECT_EQ(s.system->update(), ZEVO_OK);
    EXPECT_EQ(s.system->release(), ZEVO_OK);
    // Clearing the pointer keeps Instance from releasing twice, and detaching keeps the counter's
    // destructor off the freed engine. The count is read last to include blocks mixed by the
    // release.
    s.system = nullptr;
    counter.detach();
    return counter.postMix();
}

TempDir::TempDir()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zevo-outputs-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated buffer. On
    // failure mPath stays empty and the destructor does nothing.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()))
        mPath = buffer.data();
    EXPECT_FALSE(mPath.empty());
}

TempDir::~TempDir()
{
    if (mPath.empty())
        return;
    // Removal is not recursive: a subfolder survives unlink and makes rmdir fail, so tests should
    // put plain files directly in here.
    if (DIR* dir = opendir(mPath.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                unlink((mPath + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(mPath.c_str());
}

// A missing file and an empty one both give an empty vector, so check the size where the
// difference matters.
std::vector<unsigned char> readFile(const std::string& path)
{
    std::vector<unsigned char> data;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return data;
    unsigned char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    fclose(f);
    return data;
}

Zevo::SoundI* makeSampleSound(Zevo::SystemI* system, ZEVO_SOUND_FORMAT format, int channels, int rate,
                              unsigned int frames, unsigned int extraMode)
{
    ZEVO_CREATESOUNDEXINFO ex;
    memset(&ex, 0, sizeof(ex));
    ex.cbsize = (int)sizeof(ex);
    ex.format = format;
    ex.numchannels = channels;
    ex.defaultfrequency = rate;
    // The length is in bytes: 48000 mono frames of two-byte samples give 96000.
    ex.length = frames * (unsigned int)(Zevo::outputBytesPerSample(format) * channels);
    Zevo::SoundI* sound = nullptr;
    EXPECT_EQ(system->createSound(nullptr, ZEVO_OPENUSER | ZEVO_CREATESAMPLE | extraMode, &ex, &sound), ZEVO_OK);
    return sound;
}

} // namespace ZevoOutputTest
