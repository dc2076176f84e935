// The capture record of a finished bank load: its call text, read back, and refusal of any other text.
#include "zevo_load_bank_finished.h"

#include <gtest/gtest.h>

#include <string.h>

using namespace Zevo;

namespace {

// Each case makes a round trip: the record is written, the text is compared with a literal, and a
// fresh record is parsed from it and compared field by field. The literal matters, since a writer
// and a parser that changed together would still agree with each other.
TEST(LoadBankFinishedCommand, CallTextCarriesIdHandleAndResultAndReadsBack)
{
    const ZEVO_GUID bank = { 0x0123abcdu, 0x4567, 0x89ef, { 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef } };
    struct Case
    {
        const char* name;
        ZEVO_GUID id;
        uint32_t handle;
        int32_t result;
        const char* text;
    } cases[] = {
        { "loaded", bank, 258, 0, "Playback::loadBankFinished, {0123abcd-4567-89ef-0123-456789abcdef}, 258, 0" },
        { "failed: null id", {}, 4294967295u, 19,
          "Playback::loadBankFinished, {00000000-0000-0000-0000-000000000000}, 4294967295, 19" },
        { "negative result", bank, 1, -3,
          "Playback::loadBankFinished, {0123abcd-4567-89ef-0123-456789abcdef}, 1, -3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadBankFinishedCommand record;
        record.mBank = c.id;
        record.mHandle = c.handle;
        record.mResult = c.result;
        char text[128];
        // The returned length leaves out the terminator. The longest text here has 82 characters,
        // so 128 bytes hold it uncut.
        EXPECT_EQ(record.writeText(text, sizeof(text)), (int)strlen(c.text));
        EXPECT_STREQ(text, c.text);
        LoadBankFinishedCommand back;
        ASSERT_EQ(LoadBankFinishedCommand::parse(text, &back), ZEVO_OK);
        EXPECT_EQ(memcmp(&back.mBank, &c.id, sizeof(ZEVO_GUID)), 0);
        EXPECT_EQ(back.mHandle, c.handle);
        EXPECT_EQ(back.mResult, c.result);
        // Both execute calls answer ZEVO_OK even for the cases with result 19 or -3: the stored
        // result is data of the record, not the outcome of running it.
        EXPECT_EQ(back.executeShadow(), ZEVO_OK);
        EXPECT_EQ(back.executeMain(), ZEVO_OK);
        EXPECT_TRUE(back.isCaptured());
        EXPECT_TRUE(back.isRecorded());
    }
    // A short buffer gets a cut, terminated text and the length the whole one needs.
    LoadBankFinishedCommand record;
    char shortText[12];
    // A fresh record writes a null id, handle 0 and result 0, 72 characters in all, of which 12
    // bytes keep 11 and the terminator.
    EXPECT_EQ(record.writeText(shortText, sizeof(shortText)),
              (int)strlen("Playback::loadBankFinished, {00000000-0000-0000-0000-000000000000}, 0, 0"));
    EXPECT_STREQ(shortText, "Playback::l");
}

TEST(LoadBankFinishedCommand, OtherTextsAreRefused)
{
    const char* const texts[] = {
        "",
        "Playback::loadBank, {0123abcd-4567-89ef-0123-456789abcdef}, 258, 0",
        "Playback::loadBankFinished",
        "Playback::loadBankFinished, {0123abcd-4567-89ef-0123-456789abcdef}, 258",
        "Playback::loadBankFinished, {0123abcd-4567-89ef-0123-456789abcdef}, 258, 0, 1",
        "Playback::loadBankFinished, {0123abcd-4567-89ef-0123456789abcdef}, 258, 0",
        "Playback::loadBankFinished, 0123abcd-4567-89ef-0123-456789abcdef, 258, 0",
        "Playback::loadBankFinished, {0123abcd-4567-89ef-0123-456789abcdef}, 258, 0x",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        LoadBankFinishedCommand back;
        // A value other than the default 0 shows whether a refused text cleared or partly filled
        // the record.
        back.mHandle = 7;
        EXPECT_EQ(LoadBankFinishedCommand::parse(text, &back), ZEVO_ERR_FILE_BAD);
        EXPECT_EQ(back.mHandle, 7u) << "left as it was";
    }
    // With both pointers null, parse must answer before it reads the text or writes the record.
    EXPECT_EQ(LoadBankFinishedCommand::parse(nullptr, nullptr), ZEVO_ERR_FILE_BAD);
}

} // namespace
