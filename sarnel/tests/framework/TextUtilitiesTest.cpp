/*
 * Pins down the exact results of small text, number and variant helpers, mostly through tables of
 * input and expected output. Two groups depend on the process environment: variable expansion sets
 * up its own variables first, and the automation switches, which are cached after the first read,
 * are checked in child processes.
 */
#include "TextUtilities.h"
#include "Environment.h"
#include "ValueUtilities.h"

#include "EnvironmentScope.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QVariant>

#include <cstdlib>

#include <gtest/gtest.h>

TEST(TextUtilities, ArticlesAndPlurals)
{
    // The flag capitalises the article and has nothing to do with the case of the noun. "hour"
    // takes "an" in spite of its first letter, and an empty noun falls back to "a".
    EXPECT_EQ(indefiniteArticle(QStringLiteral("hour"), false), QStringLiteral("an"));
    EXPECT_EQ(indefiniteArticle(QStringLiteral("Unit"), false), QStringLiteral("an"));
    EXPECT_EQ(indefiniteArticle(QStringLiteral("year"), false), QStringLiteral("a"));
    EXPECT_EQ(indefiniteArticle(QStringLiteral("apple"), true), QStringLiteral("An"));
    EXPECT_EQ(indefiniteArticle(QStringLiteral("bus"), true), QStringLiteral("A"));
    EXPECT_EQ(indefiniteArticle(QString(), false), QStringLiteral("a"));

    // The plural starts at 2; zero and negative counts keep the singular.
    const struct
    {
        int count;
        const char* expected;
    } plurals[] = { { -3, "file" }, { 0, "file" }, { 1, "file" }, { 2, "files" }, { 10, "files" } };
    for (const auto& c : plurals)
        EXPECT_EQ(pluralize(QStringLiteral("file"), c.count), QLatin1String(c.expected)) << c.count;
}

TEST(TextUtilities, AlphabeticLabels)
{
    // Labels count like spreadsheet columns, with no zero digit: 26 single letters, then 26 * 26 =
    // 676 pairs. The pairs therefore end at index 701, and 702 is the first label of three
    // letters.
    const struct
    {
        int index;
        const char* label;
    } cases[] = { { 0, "A" }, { 25, "Z" }, { 26, "AA" }, { 27, "AB" }, { 51, "AZ" }, { 52, "BA" },
        { 701, "ZZ" }, { 702, "AAA" } };
    for (const auto& c : cases)
        EXPECT_EQ(alphabeticLabel(c.index), QLatin1String(c.label)) << c.index;
}

TEST(TextUtilities, FixedPointCutsAfterSinglePrecisionHalfUnit)
{
    // Half a unit of the last decimal is added to the magnitude, then the rest is cut. That half
    // is a float: 0.005f lies slightly below 0.005, so 0.125 reaches 0.1299999 and gives 0.12,
    // while 0.05f lies slightly above and 0.05 becomes 0.1. The sign is kept even when all digits
    // are zero, as in -0.00.
    const struct
    {
        double value;
        bool sign;
        int decimals;
        const char* expected;
    } cases[] = {
        { 3.14159, true, 2, "+3.14" },
        { 0.0, true, 2, "+0.00" },
        { -0.004, false, 2, "-0.00" },
        { 2.5, false, 0, "3" },
        { -2.5, false, 0, "-3" },
        { 0.125, false, 2, "0.12" },
        { 1.005, false, 2, "1.00" },
        { 12.0, false, 3, "12.000" },
        { -7.25, true, 1, "-7.3" },
        { 0.05, false, 1, "0.1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFixedPoint(c.value, c.sign, c.decimals), QLatin1String(c.expected))
            << c.value << " " << c.decimals;
}

TEST(TextUtilities, TrimmedNumbersAndPointers)
{
    // At most six decimals remain and trailing zeros go, but only those after the point, so 100
    // stays whole. A tiny negative number rounds to zero and keeps its sign.
    const struct
    {
        double value;
        const char* expected;
    } cases[]
        = { { 1.5, "1.5" }, { 2.0, "2" }, { 0.1234567, "0.123457" }, { -0.0000001, "-0" }, { 100.0, "100" } };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumberTrimmed(c.value), QLatin1String(c.expected)) << c.value;

    // 6699 is 0x1a2b; the result is padded to 16 lower-case hex digits, for null too.
    EXPECT_EQ(
        formatPointer(reinterpret_cast<const void*>(quintptr(6699))), QStringLiteral("0x0000000000001a2b"));
    EXPECT_EQ(formatPointer(nullptr), QStringLiteral("0x0000000000000000"));
}

TEST(TextUtilities, PaddingAndReversal)
{
    // Justify means padding on both sides, with the odd blank on the right: width 5 leaves 3
    // blanks, 1 before and 2 after. AlignHCenter adds none, and text as long as the width or
    // longer is returned whole, never cut.
    const struct
    {
        int alignment;
        int width;
        const char* expected;
    } cases[] = {
        { Qt::AlignLeft, 6, "ab    " },
        { Qt::AlignRight, 6, "    ab" },
        { Qt::AlignJustify, 6, "  ab  " },
        { Qt::AlignJustify, 5, " ab  " },
        { Qt::AlignHCenter, 6, "ab" },
        { Qt::AlignLeft, 2, "ab" },
        { Qt::AlignRight, 1, "ab" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(padText(QStringLiteral("ab"), c.alignment, c.width), QLatin1String(c.expected))
            << c.alignment << " " << c.width;

    EXPECT_EQ(reverseText(QStringLiteral("abc")), QStringLiteral("cba"));
    EXPECT_EQ(reverseText(QString()), QString());
}

TEST(TextUtilities, AbbreviationDropsBlanksThenVowelsThenCuts)
{
    // Each stage runs only if the text is still too long. "Reverb Send" becomes "ReverbSend", then
    // "RvrbSnd" with 7 letters, then is cut to 6. Capital vowels stay: "AEIOU Bus" goes through
    // "AEIOUBs" to "AEIOUB". Brackets are dropped along with the blanks.
    const struct
    {
        const char* text;
        int length;
        const char* expected;
    } cases[] = {
        { "Reverb Send", 6, "RvrbSn" },
        { "Master Bus", 6, "MstrBs" },
        { "Low Pass (EQ)", 6, "LwPssE" },
        { "Volume", 6, "Volume" },
        { "Echo Delay", 9, "EchoDelay" },
        { "AEIOU Bus", 6, "AEIOUB" },
        { "abc", 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(abbreviateToLength(QLatin1String(c.text), c.length), QLatin1String(c.expected)) << c.text;
}

TEST(TextUtilities, AbbreviationByWidthFitsTheFont)
{
    const QFont font;
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("Reverb Send Level");
    // Widths depend on the font of the machine, so the limit is measured here and the checks below
    // test properties of the result instead of one fixed text.
    const int width = metrics.horizontalAdvance(QStringLiteral("Rvrb"));
    const QString result = abbreviateToWidth(text, font, width);
    EXPECT_LE(metrics.horizontalAdvance(result), width);
    EXPECT_TRUE(result.startsWith(QLatin1Char('R'))) << result.toStdString();
    EXPECT_FALSE(result.contains(QLatin1Char(' ')));
    // Text that already fits comes back untouched, blanks included.
    EXPECT_EQ(abbreviateToWidth(text, font, metrics.horizontalAdvance(text)), text);
}

TEST(ExpandEnvironmentVariables, ExpandsAllThreeFormsAndLeavesUnsetOnesAsWrittenNamingThem)
{
    EnvironmentScope env;
    env.set("ZEVO_TEST_HOME", "C:/u");
    // This name begins with the name of another variable that is set. The reference must take the
    // longest name and give "/hp", not "C:/u" followed by "PATH".
    env.set("ZEVO_TEST_HOMEPATH", "/hp");
    // The value is itself a reference, in another form than the one that leads to it, so expansion
    // has to go over its own results.
    env.set("ZEVO_TEST_NESTED", "%ZEVO_TEST_HOME%/n");
    env.set("ZEVO_TEST_LOOP", "$ZEVO_TEST_LOOP");
    env.set("ZEVO_TEST_EMPTY", "");
    env.set("ZEVO_TEST_TO_MISSING", "$ZEVO_TEST_MISSING/m");
    // Removed explicitly, so that a variable inherited from the caller's environment cannot change
    // the outcome.
    env.unset("ZEVO_TEST_MISSING");
    env.unset("ZEVO_TEST_OTHER");

    const struct
    {
        const char* text;
        const char* expected;
        // Names expected in the list, in order of first appearance and without the dollar, bracket
        // or percent signs.
        QStringList unset;
    } cases[] = {
        { "$(ZEVO_TEST_HOME)/x", "C:/u/x", {} },
        { "$ZEVO_TEST_HOME/x", "C:/u/x", {} },
        { "%ZEVO_TEST_HOME%/x", "C:/u/x", {} },
        // A folder setting whose variable is not set never becomes a folder at the root.
        { "%ZEVO_TEST_MISSING%/x", "%ZEVO_TEST_MISSING%/x", { "ZEVO_TEST_MISSING" } },
        { "$ZEVO_TEST_MISSING/Banks", "$ZEVO_TEST_MISSING/Banks", { "ZEVO_TEST_MISSING" } },
        { "$(ZEVO_TEST_MISSING)/Banks", "$(ZEVO_TEST_MISSING)/Banks", { "ZEVO_TEST_MISSING" } },
        // References after an unset one are still expanded; each unset one is named once.
        { "$ZEVO_TEST_MISSING/$ZEVO_TEST_HOME/$ZEVO_TEST_OTHER/$ZEVO_TEST_MISSING", "$ZEVO_TEST_MISSING/C:/u/$ZEVO_TEST_OTHER/$ZEVO_TEST_MISSING",
            { "ZEVO_TEST_MISSING", "ZEVO_TEST_OTHER" } },
        // Through a value that names it.
        { "$ZEVO_TEST_TO_MISSING", "$ZEVO_TEST_MISSING/m", { "ZEVO_TEST_MISSING" } },
        // Set to nothing is set.
        { "$ZEVO_TEST_EMPTY/x", "/x", {} },
        { "$ZEVO_TEST_HOMEPATH", "/hp", {} },
        { "no references", "no references", {} },
        { "%ZEVO_TEST_HOME%;%ZEVO_TEST_HOME%", "C:/u;C:/u", {} },
        { "$ZEVO_TEST_NESTED", "C:/u/n", {} },
        { "100% sure", "100% sure", {} },
    };
    for (const auto& c : cases) {
        // The old entry must be gone after the call, even when the text has no references at all.
        QStringList unset { QStringLiteral("stale") };
        EXPECT_EQ(expandEnvironmentVariables(QLatin1String(c.text), &unset), QLatin1String(c.expected)) << c.text;
        EXPECT_EQ(unset, c.unset) << c.text;
        // The message is empty exactly when no variable is unset, so callers can use it as the
        // test itself.
        EXPECT_EQ(unsetVariablesProblem(QStringLiteral("build output folder"), QLatin1String(c.text)).isEmpty(), c.unset.isEmpty())
            << c.text;
    }
    EXPECT_EQ(unsetVariablesProblem(QStringLiteral("build output folder"), QStringLiteral("$ZEVO_TEST_MISSING/Banks")),
        QStringLiteral("The build output folder \"$ZEVO_TEST_MISSING/Banks\" names the environment variable ZEVO_TEST_MISSING, "
                       "which is not set."));

    // A value that names itself stops expanding instead of looping for ever.
    EXPECT_EQ(
        expandEnvironmentVariables(QStringLiteral("$ZEVO_TEST_LOOP")), QStringLiteral("$ZEVO_TEST_LOOP"));
}

TEST(ValueUtilities, BoolFromText)
{
    // Only the exact texts "true" and "false" and the empty text turn into a bool. Other input,
    // "TRUE" included, comes back as it was.
    EXPECT_EQ(boolFromText(QVariant(true)), QVariant(true));
    EXPECT_EQ(boolFromText(QVariant(QStringLiteral("true"))), QVariant(true));
    EXPECT_EQ(boolFromText(QVariant(QStringLiteral("false"))), QVariant(false));
    EXPECT_EQ(boolFromText(QVariant(QString())), QVariant(false));
    EXPECT_EQ(boolFromText(QVariant(QStringLiteral("TRUE"))), QVariant(QStringLiteral("TRUE")));
    // Comparing variants may convert between number types, so the type is what shows that the int
    // was left alone.
    EXPECT_EQ(boolFromText(QVariant(5)).type(), QVariant::Int);
}

TEST(ValueUtilities, HashesByType)
{
    // An invalid variant hashes to the inverted seed, so seed 0 gives all bits set. A bool or an
    // int is combined with the seed directly (true with 6 gives 7, 12 with 3 gives 15); double,
    // float and text match qHash.
    EXPECT_EQ(hashVariant(QVariant(), 0), 0xffffffffu);
    EXPECT_EQ(hashVariant(QVariant(), 5u), ~5u);
    EXPECT_EQ(hashVariant(QVariant(true), 6u), 7u);
    EXPECT_EQ(hashVariant(QVariant(false), 6u), 6u);
    EXPECT_EQ(hashVariant(QVariant(12), 3u), 15u);
    EXPECT_EQ(hashVariant(QVariant(2.5), 9u), qHash(2.5, 9u));
    EXPECT_EQ(hashVariant(QVariant(QStringLiteral("x")), 9u), qHash(QStringLiteral("x"), 9u));
    EXPECT_EQ(hashVariant(QVariant(1.5f), 9u), qHash(1.5f, 9u));
    // A colour inside a variant is not looked into and gets the same result as an invalid one;
    // hashColor is the function that uses its components.
    EXPECT_EQ(hashVariant(QVariant(QColor(Qt::red)), 9u), ~9u);
    // The components 1, 2, 4 and 8 and the seed 16 occupy separate bits, so 31 shows that each of
    // them counts.
    EXPECT_EQ(hashColor(QColor(1, 2, 4, 8), 16u), 31u);
}

// The switches are read once per process, so each case runs in a fresh one.
TEST(EnvironmentSwitches, TestAutomationFollowsEitherVariable)
{
    // In this style the child starts the test program anew instead of continuing from a fork, so
    // values cached in the parent are not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        // Null stands for an unset variable and "" for one set to nothing. The second variable
        // counts as soon as it is set, even when empty, and turns on both switches; the first
        // turns on automation alone.
        const char* squish;
        const char* noNative;
        bool automation;
        bool nativeDisabled;
    } cases[] = {
        { nullptr, nullptr, false, false },
        { "1", nullptr, true, false },
        { nullptr, "", true, true },
        { "", "1", true, true },
    };
    for (const auto& c : cases) {
        // Only the exit code comes back from the child, so both rounds of checks are folded into
        // it. The first row shows the caching best: both switches must stay false after both
        // variables are set to "1".
        EXPECT_EXIT(
            {
                auto apply = [](const char* name, const char* value) {
                    // Unsetting matters as much as setting, since the child inherits the
                    // environment of the parent.
                    if (value)
                        qputenv(name, value);
                    else
                        qunsetenv(name);
                };
                apply("SQUISH_TESTABLE", c.squish);
                apply("QT_NO_NATIVE_DIALOGS", c.noNative);
                const bool ok = isTestAutomationEnabled() == c.automation
                    && isNativeDialogsDisabled() == c.nativeDisabled;
                // Cached: a later change of the environment does not count.
                qputenv("SQUISH_TESTABLE", "1");
                qputenv("QT_NO_NATIVE_DIALOGS", "1");
                const bool cached = isTestAutomationEnabled() == c.automation
                    && isNativeDialogsDisabled() == c.nativeDisabled;
                std::exit(ok && cached ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << (c.squish ? c.squish : "unset") << " " << (c.noNative ? c.noNative : "unset");
    }
}
