// Progress records of builds and cancellation from another thread.
#include "vqzbank.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace ZevoTest;

namespace {

// Copy of the three fields the tests compare, taken because an item goes back to the library
// straight after it is read.
struct Posted
{
    int subSound;
    int worker;
    int stage;
};

// The descriptors point into mPaths, whose entries point into the strings of mPathText, so all
// three vectors must stay unchanged while a build runs. TearDown releases the library even when a
// failed assertion leaves a test early.
class BankProgressTest : public ::testing::Test
{
protected:
    void TearDown() override { VQZBank_Release(); }

    /// Writes `count` mono WAV files of `frames` frames.
    void makeSources(int count, unsigned int frames)
    {
        for (int i = 0; i < count; i++) {
            mPathText.push_back(mFolder.file("p" + std::to_string(i) + ".wav"));
            ASSERT_TRUE(writeFile(mPathText.back(), riffWave({ fmtChunk(1, 1, 48000, 16),
                                                               chunk("data", patternBytes(frames, 1, 2, (unsigned)i)) })));
        }
        // Pointers are taken in a second pass, once mPathText has stopped growing: a push_back
        // that reallocates would move the strings and leave earlier c_str() results dangling. The
        // addresses of mPaths elements below wait for the same reason.
        for (const std::string& p : mPathText)
            mPaths.push_back(p.c_str());
        mDescs.resize(mPaths.size());
        for (size_t i = 0; i < mPaths.size(); i++) {
            memset(&mDescs[i], 0, sizeof(mDescs[i]));
            mDescs[i].sourcePaths = &mPaths[i];
            mDescs[i].sourceCount = 1;
        }
    }

    // Empties the progress queue in posting order, stopping at the first fetch that fails or
    // yields no item. Each item is copied before it is released.
    std::vector<Posted> drain()
    {
        std::vector<Posted> out;
        const VQZBANK_PROGRESSITEM* item = nullptr;
        while (VQZBank_FetchNextProgressItem(&item) == VQZBANK_RESULT_OK && item) {
            out.push_back({ item->subSound, item->worker, item->stage });
            EXPECT_EQ(VQZBank_ReleaseProgressItem(item), VQZBANK_RESULT_OK);
        }
        return out;
    }

    TempFolder mFolder;
    std::vector<std::string> mPathText;
    std::vector<const char*> mPaths;
    std::vector<VQZBANK_SUBSOUND_DESC> mDescs;
};

TEST_F(BankProgressTest, OneWorkerPostsEveryStagePerSubSoundThenWritingAndDone)
{
    ASSERT_NO_FATAL_FAILURE(makeSources(3, 300));
    // A single worker makes the order of the records predictable, so they can be compared position
    // by position.
    ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_PROGRESS, 1, mFolder.file("c").c_str()), VQZBANK_RESULT_OK);
    ASSERT_EQ(VQZBank_Build(mDescs.data(), 3, VQZBANK_FORMAT_PCM, 0, 0, nullptr, mFolder.file("o.vqz").c_str()),
              VQZBANK_RESULT_OK);
    std::vector<Posted> posted = drain();
    std::vector<std::vector<int>> want;
    for (int i = 0; i < 3; i++)
        for (int stage : { VQZBANK_STAGE_DECODING, VQZBANK_STAGE_ANALYSING, VQZBANK_STAGE_PREPARING, VQZBANK_STAGE_ENCODING,
                           VQZBANK_STAGE_DONE })
            want.push_back({ i, 0, stage });
    // The records of the whole bank carry -1 as sub-sound and worker. With 3 sub-sounds of 5
    // stages each, 17 records are expected.
    want.push_back({ -1, -1, VQZBANK_STAGE_WRITING });
    want.push_back({ -1, -1, VQZBANK_STAGE_DONE });
    ASSERT_EQ(posted.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(posted[i].subSound, want[i][0]) << i;
        EXPECT_EQ(posted[i].worker, want[i][1]) << i;
        EXPECT_EQ(posted[i].stage, want[i][2]) << i;
    }
}

TEST_F(BankProgressTest, CancelFromAnotherThreadEndsTheBuildAndTheNextBuildIsClean)
{
    ASSERT_NO_FATAL_FAILURE(makeSources(64, 48000));
    ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_PROGRESS, 2, mFolder.file("c").c_str()), VQZBANK_RESULT_OK);
    const std::string out = mFolder.file("o.vqz");
    auto running = std::async(std::launch::async, [&] {
        return VQZBank_Build(mDescs.data(), (unsigned)mDescs.size(), VQZBANK_FORMAT_ZADPCM, 0, 0, nullptr,
                             out.c_str());
    });
    // Cancel once the first sub-sound is being encoded.
    bool encoding = false;
    // The wait with zero seconds polls the build: should it end before an encoding record is seen,
    // the loop still stops, and the assertion below reports it.
    while (!encoding && running.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        const VQZBANK_PROGRESSITEM* item = nullptr;
        VQZBank_FetchNextProgressItem(&item);
        if (item) {
            encoding = item->stage == VQZBANK_STAGE_ENCODING;
            VQZBank_ReleaseProgressItem(item);
        } else {
            std::this_thread::yield();
        }
    }
    // If this assertion returns early, the future's destructor waits for the build thread, so the
    // captured descriptors and path outlive it.
    ASSERT_TRUE(encoding);
    EXPECT_EQ(VQZBank_BuildCancel(), VQZBANK_RESULT_OK);
    EXPECT_EQ(running.get(), VQZBANK_RESULT_CANCELLED);
    int done = 0;
    // The test on subSound leaves out the closing record of the whole bank, which also has the
    // done stage but carries -1.
    for (const Posted& p : drain())
        done += p.stage == VQZBANK_STAGE_DONE && p.subSound >= 0;
    EXPECT_LT(done, 64) << "the cancel stopped the build before every sub-sound was done";

    // Built without a new init, so this shows that the earlier cancel request does not carry over
    // into the next build.
    ASSERT_EQ(VQZBank_Build(mDescs.data(), 2, VQZBANK_FORMAT_PCM, 0, 0, nullptr, out.c_str()), VQZBANK_RESULT_OK);
}

} // namespace
