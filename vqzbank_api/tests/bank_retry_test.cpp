// Results that need a failing allocator or a damaged cache: a sub-sound that runs out of memory is retried once,
// alone, after the others (success the second time leaves the build successful; a second failure gives 13),
// and a cached encoding that lost its format chunk gives 1.
#include "vqzbank.h"
#include "zevo_codec_test_support.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

using namespace ZevoTest;

namespace {

/// Engine allocations through malloc, of which the armed number fail.
struct FailingAllocator
{
    static std::atomic<int> sFailures;
    static std::atomic<int> sFailed;
    static void* alloc(unsigned int size, unsigned int, const char*)
    {
        if (sFailures.load() > 0 && sFailures.fetch_sub(1) > 0) {
            sFailed++;
            return nullptr;
        }
        return std::malloc(size);
    }
    static void* realloc(void* p, unsigned int size, unsigned int, const char*) { return std::realloc(p, size); }
    static void free(void* p, unsigned int, const char*) { std::free(p); }
};
std::atomic<int> FailingAllocator::sFailures { 0 };
std::atomic<int> FailingAllocator::sFailed { 0 };

class BankRetry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; i++) {
            mSources.push_back(mFolder.file("s" + std::to_string(i) + ".wav"));
            ASSERT_TRUE(writeFile(mSources.back(), riffWave({ fmtChunk(1, 1, 44100, 16),
                                                              chunk("data", patternBytes(3000, 1, 2, 7 + i)) })));
        }
        for (const std::string& s : mSources)
            mPaths.push_back(s.c_str());
        mDescs.resize(mPaths.size());
        for (size_t i = 0; i < mDescs.size(); i++) {
            memset(&mDescs[i], 0, sizeof(mDescs[i]));
            mDescs[i].sourcePaths = &mPaths[i];
            mDescs[i].sourceCount = 1;
        }
    }
    void TearDown() override
    {
        if (Zevo::gGlobals && Zevo::gGlobals->mMemPool)
            Zevo::gGlobals->mMemPool->setCallbacks(nullptr, nullptr, nullptr);
        VQZBank_Release();
    }
    int build(int format, unsigned int count)
    {
        return VQZBank_Build(mDescs.data(), count, format, 0, 50, nullptr, mFolder.file("out.vqz").c_str());
    }

    TempFolder mFolder;
    std::vector<std::string> mSources;
    std::vector<const char*> mPaths;
    std::vector<VQZBANK_SUBSOUND_DESC> mDescs;
};

TEST_F(BankRetry, RunningOutOfMemoryOnceIsRetriedAloneTwiceFails)
{
    struct Case
    {
        int failures;
        VQZBANK_RESULT result;
    };
    // The engine that decodes the sources takes its memory from the pool: one failure costs one attempt of one
    // sub-sound; a thousand exhaust the retry.
    const Case cases[] = { { 1, VQZBANK_RESULT_OK }, { 1000000, VQZBANK_RESULT_OUT_OF_MEMORY } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_NOCACHEREUSE | VQZBANK_INIT_PROGRESS, 2, mFolder.file("cache").c_str()),
                  VQZBANK_RESULT_OK);
        Zevo::gGlobals->mMemPool->setCallbacks(FailingAllocator::alloc, FailingAllocator::realloc,
                                               FailingAllocator::free);
        FailingAllocator::sFailed = 0;
        FailingAllocator::sFailures = c.failures;
        EXPECT_EQ(build(VQZBANK_FORMAT_PCM, 3), c.result);
        FailingAllocator::sFailures = 0;
        EXPECT_GE(FailingAllocator::sFailed.load(), 1);
        Zevo::gGlobals->mMemPool->setCallbacks(nullptr, nullptr, nullptr);
        // Once: the sub-sound that failed reported 13 and finished on its retry. Always: all three failed, and the
        // first retry failed again, which ends the build.
        int outOfMemory = 0, done = 0;
        const VQZBANK_PROGRESSITEM* item = nullptr;
        while (VQZBank_FetchNextProgressItem(&item) == VQZBANK_RESULT_OK && item) {
            if (item->subSound >= 0 && item->stage == VQZBANK_STAGE_FAILED && item->detail
                && item->detail->code == VQZBANK_RESULT_OUT_OF_MEMORY)
                outOfMemory++;
            if (item->subSound >= 0 && item->stage == VQZBANK_STAGE_DONE)
                done++;
            VQZBank_ReleaseProgressItem(item);
        }
        EXPECT_EQ(outOfMemory, c.result == VQZBANK_RESULT_OK ? 1 : 4);
        if (c.result == VQZBANK_RESULT_OK) {
            EXPECT_EQ(done, 3);
        }
        VQZBank_Release();
    }
}

TEST_F(BankRetry, ACachedEncodingWithoutItsFormatChunkIsReported)
{
    ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_PROGRESS, 1, mFolder.file("cache").c_str()), VQZBANK_RESULT_OK);
    ASSERT_EQ(build(VQZBANK_FORMAT_VORBIS, 1), VQZBANK_RESULT_OK);
    // The cache file holds the setup chunk last: a chunk number it does not know makes it absent.
    std::vector<std::string> files;
    DIR* dir = opendir(mFolder.file("cache").c_str());
    ASSERT_NE(dir, nullptr);
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.')
            files.push_back(mFolder.file("cache") + "/" + e->d_name);
    closedir(dir);
    ASSERT_EQ(files.size(), 1u);
    Bytes cached = readFile(files[0]);
    // Under a second at 44100 Hz: the chunk is 8 bytes, behind its number, size and count, and
    // before the file's 4-byte checksum (32-bit FNV-1a of every byte before it), which is made to
    // match again: the file is whole, only without the chunk.
    ASSERT_GT(cached.size(), 24u);
    const size_t head = cached.size() - 24;
    ASSERT_EQ(cached[head], 0x03);
    ASSERT_EQ(cached[head + 1], 0x01);
    cached[head] = 0x7F;
    uint32_t checksum = 2166136261u;
    for (size_t i = 0; i + 4 < cached.size(); i++) {
        checksum ^= cached[i];
        checksum *= 16777619u;
    }
    for (int i = 0; i < 4; i++)
        cached[cached.size() - 4 + (size_t)i] = (uint8_t)(checksum >> (8 * i));
    ASSERT_TRUE(writeFile(files[0], cached));
    EXPECT_EQ(build(VQZBANK_FORMAT_VORBIS, 1), VQZBANK_RESULT_CACHE_CHUNK_MISSING);
    const VQZBANK_PROGRESSITEM* item = nullptr;
    bool posted = false;
    while (VQZBank_FetchNextProgressItem(&item) == VQZBANK_RESULT_OK && item) {
        posted = posted
            || (item->stage == VQZBANK_STAGE_FAILED && item->detail
                && item->detail->code == VQZBANK_RESULT_CACHE_CHUNK_MISSING
                && std::string(item->detail->text)
                    == "An expected chunk is missing from the cache, perhaps try deleting cache files.");
        VQZBank_ReleaseProgressItem(item);
    }
    EXPECT_TRUE(posted);
}

} // namespace
