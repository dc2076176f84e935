#include "zevo_output_test_support.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace ZevoOutputTest {

MixCounter::MixCounter(Zevo::SystemI* system) : mSystem(system)
{
    system->mCallback = callback;
    system->mCallbackMask |= 0x20 | 0x40;
    system->mCallbackUserData = this;
}

MixCounter::~MixCounter()
{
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
    s.system = nullptr;
    counter.detach();
    return counter.postMix();
}

TempDir::TempDir()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zevo-outputs-XXXXXX";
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

} // namespace ZevoOutputTest
