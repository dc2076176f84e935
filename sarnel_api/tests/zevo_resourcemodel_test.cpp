// Waveform resources: the path of a loose resource (from its tool callback when it has one), the sources of
// a waveform that several banks bring, and the tool bank's string table.
#include "runtime_test_support.h"

#include "zevo_bankmodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_runtime_encoder.h"

using namespace Zevo;
using RuntimeTest::guid;

namespace {

/// The tool's audio-file side of a loose waveform, through the public callback interface.
class ToolCallback : public RuntimeAPI::WaveformCallbackInterface
{
public:
    // The text is handed out even when failWith is an error, so a test can pair a null or non-null
    // text with success or failure.
    ZEVO_RESULT getFilePath(const char** path) override
    {
        *path = text;
        return failWith;
    }
    bool embedInBank() override { return embed; }
    const char* text = "tool/current.wav";
    bool embed = true;
    ZEVO_RESULT failWith = ZEVO_OK;
};

} // namespace

// Without a callback, getPath() returns the stored mPath, which starts out empty. With one,
// getPath() asks the callback each time and leaves mPath alone, while refreshPath() copies the
// callback's answer into mPath.
TEST(ResourceModelTest, LoosePathComesFromTheCallbackWhenThereIsOne)
{
    LooseWaveformResourceModel resource(guid(1));
    RuntimeString path;
    ASSERT_EQ(resource.getPath(&path), ZEVO_OK);
    EXPECT_STREQ(path.c_str(), "");
    resource.mPath.assign("audio/kick.wav");
    ASSERT_EQ(resource.getPath(&path), ZEVO_OK);
    EXPECT_STREQ(path.c_str(), "audio/kick.wav");
    EXPECT_FALSE(resource.embedInBank()) << "nothing embeds without a callback";
    // With no callback there is nothing to refresh from, so this succeeds and leaves the stored
    // path as it was.
    EXPECT_EQ(resource.refreshPath(), ZEVO_OK);
    EXPECT_STREQ(resource.mPath.c_str(), "audio/kick.wav");

    ToolCallback callback;
    resource.mCallbackInterface = &callback;
    ASSERT_EQ(resource.getPath(&path), ZEVO_OK);
    EXPECT_STREQ(path.c_str(), "tool/current.wav");
    EXPECT_STREQ(resource.mPath.c_str(), "audio/kick.wav") << "reading the path keeps the stored one";
    EXPECT_TRUE(resource.embedInBank());
    callback.embed = false;
    EXPECT_FALSE(resource.embedInBank());
    callback.text = "tool/renamed.wav";
    EXPECT_EQ(resource.refreshPath(), ZEVO_OK);
    EXPECT_STREQ(resource.mPath.c_str(), "tool/renamed.wav");
    callback.text = nullptr;
    ASSERT_EQ(resource.getPath(&path), ZEVO_OK);
    EXPECT_STREQ(path.c_str(), "") << "no text is an empty path";
    // The text is still null here, and the step above showed that null alone gives ZEVO_OK, so
    // these errors come from failWith.
    callback.failWith = ZEVO_ERR_FILE_NOTFOUND;
    EXPECT_EQ(resource.getPath(&path), ZEVO_ERR_FILE_NOTFOUND);
    EXPECT_EQ(resource.refreshPath(), ZEVO_ERR_FILE_NOTFOUND);
    EXPECT_STREQ(resource.mPath.c_str(), "tool/renamed.wav") << "a failed refresh keeps the stored path";
    EXPECT_EQ(resource.source(), nullptr);
}

// The resource has one source in use, and addSource() registers further ones that can take over
// when its bank is removed. The third member of each source is the subsound index (4, 5 and 6
// here), which shows later which source took over.
TEST(ResourceModelTest, BankResourceSourcesAndUnloadingBanks)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    RuntimeBankModel bankA(nullptr), bankB(nullptr), bankC(nullptr);
    BankWaveformResourceModel resource;
    EXPECT_EQ(resource.source(), nullptr);
    RuntimeString path;
    EXPECT_EQ(resource.getPath(&path), ZEVO_ERR_UNSUPPORTED);
    resource.mSource = { &bankA, 0, 4 };
    BankWaveformResourceModel fromB, fromC, noBank;
    fromB.mSource = { &bankB, 1, 5 };
    fromC.mSource = { &bankC, 2, 6 };
    ASSERT_EQ(resource.addSource(&fromB), ZEVO_OK);
    ASSERT_EQ(resource.addSource(&fromC), ZEVO_OK);
    // Refused sources are a model that was already added and a model whose own source has no bank.
    // The second also logs the failed assertion checked below.
    EXPECT_EQ(resource.addSource(&fromB), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(resource.addSource(&noBank), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("model->mSource.mBank != 0"));
    EXPECT_GE(resource.mSourceList.capacity(), 4);

    EXPECT_EQ(resource.source()->mBank, &bankA);
    // Removal is traced through three states: taking out B leaves A in use, taking out A promotes
    // C together with its index 6, and taking out C leaves no source, so source() is null again.
    ASSERT_EQ(resource.removeBank(&bankB), ZEVO_OK);
    EXPECT_EQ(resource.source()->mBank, &bankA) << "a further source went; the one in use stays";
    ASSERT_EQ(resource.removeBank(&bankA), ZEVO_OK);
    EXPECT_EQ(resource.source()->mBank, &bankC);
    EXPECT_EQ(resource.source()->mSubsoundIndex, 6u);
    ASSERT_EQ(resource.removeBank(&bankC), ZEVO_OK);
    EXPECT_EQ(resource.source(), nullptr);
}

TEST(ResourceModelTest, ToolBankStringsAreCopiedAndFreed)
{
    // Baseline for the leak check. The bank lives in the inner scope so that its destructor has
    // run before the pool is measured again.
    const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    {
        ToolBankModel bank(guid(1));
        char path[] = "event:/music/boss";
        ASSERT_EQ(bank.addString(guid(2), path), ZEVO_OK);
        // Changing the caller's buffer after the call shows whether the table holds its own copy
        // or just the pointer.
        path[0] = 'X';
        ASSERT_EQ(bank.mStrings.count(), 1);
        EXPECT_STREQ(bank.mStrings[0].path, "event:/music/boss");
        EXPECT_TRUE(bank.mStringsDirty);
        ASSERT_EQ(bank.clearStrings(), ZEVO_OK);
        EXPECT_EQ(bank.mStrings.count(), 0);
        EXPECT_FALSE(bank.mStringsDirty);
        // This string is left in the table on purpose, so the destructor has to free it;
        // clearStrings() has already covered the explicit route.
        ASSERT_EQ(bank.addString(guid(3), "bus:/sfx"), ZEVO_OK);
    }
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before);
}
