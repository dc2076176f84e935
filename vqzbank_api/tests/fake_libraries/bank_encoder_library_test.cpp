// Encoder libraries that are there but unusable, through whole builds: this executable lives in a folder of
// its own beside a Vorbis encoder library that lacks a function and an AT9 library that is no library at all.
#include "vqzbank.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ZevoTest;

namespace {

// Owns a copy of the message, so it stays usable after the progress item it came from is released.
struct Failure
{
    int subSound;
    int code;
    std::string text;
};

class BankEncoderLibraries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSource = mFolder.file("tone.wav");
        ASSERT_TRUE(writeFile(mSource, riffWave({ fmtChunk(1, 1, 48000, 16),
                                                  chunk("data", patternBytes(2048, 1, 2, 5)) })));
        // mDesc.sourcePaths points at mPath, which points into mSource's characters. All three are
        // members so the chain still holds when the test body builds; changing mSource after this
        // line could leave mPath dangling.
        mPath = mSource.c_str();
        memset(&mDesc, 0, sizeof(mDesc));
        mDesc.sourcePaths = &mPath;
        mDesc.sourceCount = 1;
        // The progress flag matters because failures() reads its results from the progress items.
        // The cache sits in the fixture's own folder.
        ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_PROGRESS, 2, mFolder.file("cache").c_str()), VQZBANK_RESULT_OK);
    }
    // GoogleTest runs this even after a fatal assertion in the test body, and before mFolder is
    // destroyed.
    void TearDown() override { VQZBank_Release(); }

    // Drains the queue until a fetch fails or yields no item, so each case in the loop starts
    // without the previous build's items.
    std::vector<Failure> failures()
    {
        std::vector<Failure> out;
        const VQZBANK_PROGRESSITEM* item = nullptr;
        while (VQZBank_FetchNextProgressItem(&item) == VQZBANK_RESULT_OK && item) {
            if (item->stage == VQZBANK_STAGE_FAILED && item->detail)
                out.push_back({ item->subSound, item->detail->code, item->detail->text });
            // Every fetched item is released, whatever its stage, and only after its text has been
            // copied.
            VQZBank_ReleaseProgressItem(item);
        }
        return out;
    }

    TempFolder mFolder;
    std::string mSource;
    const char* mPath = nullptr;
    VQZBANK_SUBSOUND_DESC mDesc;
};

TEST_F(BankEncoderLibraries, UnloadableOrIncompleteLibrariesFailTheBuildWithTheirOwnResult)
{
    struct Case
    {
        int format;
        VQZBANK_RESULT result;
        const char* text;
        // Null skips the log check. Only the Vorbis case sets it, as the missing symbol's name
        // appears in the log and not in the failure text.
        const char* logged;
    };
    // The two AT9 rows expect the same library file name and result but a different SDK in the
    // text.
    const Case cases[] = {
        { VQZBANK_FORMAT_AT9_PS4, VQZBANK_RESULT_ENCODER_LIBRARY_BAD,
          "Could not load encoder library 'libatrac9.so', possibly a 32bit library, please copy it from the Sony PS4 "
          "SDK to the application directory.",
          nullptr },
        { VQZBANK_FORMAT_AT9_VITA, VQZBANK_RESULT_ENCODER_LIBRARY_BAD,
          "Could not load encoder library 'libatrac9.so', possibly a 32bit library, please copy it from the Sony PS "
          "Vita SDK to the application directory.",
          nullptr },
        { VQZBANK_FORMAT_VORBIS, VQZBANK_RESULT_ENCODER_INIT_FAILED,
          "Could not load required symbols from encoder library 'libvqzvorbis64.so'.",
          "Symbol 'vorbis_bitrate_flushpacket' not found in dynamic library\n" },
        { VQZBANK_FORMAT_XMA, VQZBANK_RESULT_ENCODER_LIBRARY_MISSING,
          "Could not find encoder library 'libdravik.so', please copy it from the Zevo Xbox360 / XboxOne SDK to the "
          "application directory.",
          nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(VQZBank_Build(&mDesc, 1, c.format, 0, 0, nullptr, mFolder.file("out.vqz").c_str()), c.result);
        const std::vector<Failure> posted = failures();
        // Fatal, because posted[0] is read next. Further failures are accepted but not checked.
        ASSERT_GE(posted.size(), 1u);
        EXPECT_EQ(posted[0].subSound, 0);
        EXPECT_EQ(posted[0].code, c.result);
        EXPECT_EQ(posted[0].text, c.text);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // All cases share this output path, so a container left by one would fail the later ones
        // too.
        EXPECT_NE(access(mFolder.file("out.vqz").c_str(), F_OK), 0) << "a failed build wrote a container";
    }
}

} // namespace
