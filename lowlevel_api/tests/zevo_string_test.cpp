/*
 * Checks the engine's string helpers on short literals and small stack buffers, mostly through
 * tables of input and expected result. The sizes given to the writing helpers count the whole
 * buffer, terminator included, and the cases sit right at those limits. Two tests look beyond the
 * text itself: one captures the log to see a complaint about bad UTF-8, the other compares the
 * global pool's byte count before and after a copy.
 */
#include "zevo_string.h"

#include "zevo_memory.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(StringCopy, NeverSplitsAUtf8Sequence)
{
    const char emoji[] = "\xF0\x9F\x98\x80"; // U+1F600
    struct Case
    {
        const char* source;
        int size;
        const char* expected;
    };
    // The emoji takes four bytes, so it needs size 5 with the terminator. At size 4 the copy ends
    // before the sequence and leaves an empty string instead of three stray bytes.
    const Case cases[] = {
        { emoji, 4, "" },
        { emoji, 5, emoji },
        { "abc", 1, "" },
        { "abc", 3, "ab" },
        { "a\xC3\xA9z", 3, "a" },       // the two-byte sequence does not fit with the terminator
        { "a\xC3\xA9z", 4, "a\xC3\xA9" },
        { "hello", 64, "hello" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[64];
        memset(buffer, 'Z', sizeof(buffer));
        EXPECT_EQ(Zevo::stringCopy(buffer, c.source, c.size), buffer);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_LE((int)strlen(buffer), c.size - 1);
    }
}

TEST(StringCopy, SizeZeroWritesNothing)
{
    char buffer[4] = { 'Z', 'Z', 'Z', 0 };
    Zevo::stringCopy(buffer, "abc", 0);
    EXPECT_STREQ(buffer, "ZZZ");
}

TEST(StringCopy, InvalidSourceIsLoggedAndCopiedByteByByte)
{
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    char buffer[8];
    // The literal is split because a hex escape takes as many hex digits as follow: written in one
    // piece, the b would become part of the escape.
    Zevo::stringCopy(buffer, "a\x80" "b", sizeof(buffer));
    EXPECT_STREQ(buffer, "a\x80" "b");
    EXPECT_TRUE(capture.contains("ZEVO_validate_utf8(src)"));
}

TEST(StringAppend, BoundedByTheWholeBuffer)
{
    char buffer[8] = "abc";
    // Of the 8 bytes, 3 hold "abc" and 1 the terminator, which leaves room for "defg". In the
    // second call the count of 3 is the tighter limit.
    Zevo::stringAppend(buffer, "defghij", sizeof(buffer));
    EXPECT_STREQ(buffer, "abcdefg");
    char second[16] = "ab";
    Zevo::stringAppendN(second, sizeof(second), "cdefgh", 3);
    EXPECT_STREQ(second, "abcde");
}

TEST(Utf8Validation, Cases)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        { "", true },
        { "plain", true },
        { "\xC3\xA9", true },
        { "\xF0\x9F\x98\x80", true },
        { "\x80", false },
        { "\xC3", false },
        { "\xE2\x82", false },
        { "\xF8\x80\x80\x80\x80", false },
        { "\xC3\x41", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZEVO_validate_utf8(c.text), c.valid) << testing::PrintToString(std::string(c.text));
}

TEST(StringCompare, Variants)
{
    EXPECT_EQ(Zevo::stringCompare("abc", "abc"), 0);
    EXPECT_LT(Zevo::stringCompare("abc", "abd"), 0);
    EXPECT_GT(Zevo::stringCompare("abc", "ab"), 0);
    // Signed characters: a high byte sorts below ASCII.
    EXPECT_LT(Zevo::stringCompare("\xC3", "a"), 0);
    EXPECT_EQ(Zevo::stringCompareN("abcX", "abcY", 3), 0);
    EXPECT_NE(Zevo::stringCompareN("xa", "ya", 0), 0) << "the first byte is compared even for count 0";
    EXPECT_EQ(Zevo::stringCompareNoCase("HeLLo", "hello"), 0);
    EXPECT_EQ(Zevo::stringCompareNoCaseN("HELLOx", "helloy", 5), 0);
    EXPECT_NE(Zevo::stringCompareNoCaseN("HELLOx", "helloy", 6), 0);
}

TEST(StringSearch, FindAndCase)
{
    const char* text = "a/b/c";
    EXPECT_EQ(Zevo::stringFindChar(text, '/'), text + 1);
    EXPECT_EQ(Zevo::stringFindLastChar(text, '/'), text + 3);
    // Unlike strchr, a search for the terminator finds nothing.
    EXPECT_EQ(Zevo::stringFindChar(text, '\0'), nullptr);
    EXPECT_EQ(Zevo::stringFindChar(text, 'x'), nullptr);
    EXPECT_EQ(Zevo::stringFind(text, "b/c"), text + 2);
    EXPECT_EQ(Zevo::stringFind(text, ""), text);
    EXPECT_EQ(Zevo::stringFind(text, "c/d"), nullptr);
    char upper[] = "mixed Case 9";
    EXPECT_STREQ(Zevo::stringToUpper(upper), "MIXED CASE 9");
    EXPECT_EQ(Zevo::charToLower('Q'), 'q');
    EXPECT_EQ(Zevo::charToLower('1'), '1');
    EXPECT_STREQ(Zevo::skipWhitespace(" \t\nx"), "x");
    EXPECT_STREQ(Zevo::skipWhitespace(" \rx"), "\rx");
}

TEST(ParseHex, Cases)
{
    struct Case
    {
        const char* text;
        uint32_t value;
    };
    // Parsing does not stop at a character that is no hex digit; it takes up a place as zero, so
    // "1x" gives 0x10. With nine digits the first is shifted out of the 32 bits.
    const Case cases[] = {
        { "0x1F", 31 }, { "ff", 255 }, { "1x", 0x10 }, { "DEADbeef", 0xDEADBEEF }, { "123456789", 0x23456789 }, { "", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zevo::parseHex(c.text), c.value) << c.text;
    EXPECT_EQ(Zevo::parseHex(nullptr), 0u);
}

TEST(Latin1, ConvertsHighBytes)
{
    char out[16];
    Zevo::latin1ToUtf8(out, sizeof(out), "caf\xE9");
    EXPECT_STREQ(out, "caf\xC3\xA9");
    // Bounded: stops before size - 2 bytes are written.
    char small[4];
    Zevo::latin1ToUtf8(small, sizeof(small), "abcdef");
    EXPECT_STREQ(small, "ab");
}

TEST(FormatString, ReportsCutText)
{
    char buffer[8];
    EXPECT_EQ(Zevo::formatString(buffer, sizeof(buffer), "%d", 42), 2);
    // Cut text returns the buffer size, 8, neither the 7 characters stored nor the 10 that
    // snprintf would report.
    EXPECT_EQ(Zevo::formatString(buffer, sizeof(buffer), "%s", "0123456789"), 8);
    EXPECT_STREQ(buffer, "0123456");
    EXPECT_EQ(Zevo::formatString(buffer, 0, "%s", "x"), 0);
}

TEST(StringDuplicate, ComesFromThePool)
{
    unsigned int before = Zevo::gGlobals->mMemPool->getCurrentAlloced();
    char* copy = Zevo::stringDuplicate("copy me");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "copy me");
    // "copy me" takes 8 bytes with its terminator; the pool counts 8 more for the block.
    EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), before + 8 + 8);
    ZEVO_Memory_Free(copy);
    EXPECT_EQ(Zevo::gGlobals->mMemPool->getCurrentAlloced(), before);
}

} // namespace
