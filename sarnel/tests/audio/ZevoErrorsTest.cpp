// Failed engine calls become two warnings, result texts come from the engine, warnings are
// never read as formats and GUIDs print in their fixed form.
#include "ZevoErrors.h"

#include "WarningCatcher.h"

#include <QStringList>

#include <cstring>

#include <gtest/gtest.h>


TEST(ZevoErrors, AFailedCallIsLoggedAsItsCodeAndTextThenItsPlace)
{
    WarningCatcher catcher;
    // A successful result must log nothing, so the list is still empty before the failing call.
    logZevoError(ZEVO_OK, "system->update()", "Caller.cpp", 10);
    EXPECT_TRUE(catcher.caught().isEmpty());
    logZevoError(ZEVO_ERR_FILE_NOTFOUND, "system->createSound(path)", "Caller.cpp", 77);
    EXPECT_EQ(catcher.caught(),
              (QStringList { "\"ZEVO_ERROR (18): File not found.\"",
                             "\"ZEVO_ERROR Caller.cpp(77): system->createSound(path)\"" }));
}

TEST(ZevoErrors, TheMacroNamesTheExpressionAndThisFileAndPassesTheResultOn)
{
    WarningCatcher catcher;
    EXPECT_EQ(LOG_ZEVO_ERROR(ZEVO_ERR_INVALID_PARAM), int(ZEVO_ERR_INVALID_PARAM));
    // Stops the test here on a wrong count, since `at(1)` below needs a second entry.
    ASSERT_EQ(catcher.caught().size(), 2);
    // The line number is left unchecked, so the test survives edits above it; the file name must
    // come without its directory.
    EXPECT_TRUE(catcher.caught().at(1).startsWith(QStringLiteral("\"ZEVO_ERROR ZevoErrorsTest.cpp(")));
    EXPECT_TRUE(catcher.caught().at(1).endsWith(QStringLiteral("): ZEVO_ERR_INVALID_PARAM\"")));
}

TEST(ZevoErrors, ResultTextsAreTheEnginesAndUnknownOutsideItsCodes)
{
    EXPECT_EQ(zevoErrorText(0), QStringLiteral("No errors."));
    EXPECT_EQ(zevoErrorText(18), QStringLiteral("File not found."));
    EXPECT_EQ(zevoErrorText(81), QString::fromLatin1(ZEVO_ErrorString(ZEVO_RESULT(81))));
    EXPECT_NE(zevoErrorText(81), QStringLiteral("Unknown error."));
    // 81 still has a text of its own; 82 and -1 test the first value past it and a negative one.
    EXPECT_EQ(zevoErrorText(82), QStringLiteral("Unknown error."));
    EXPECT_EQ(zevoErrorText(-1), QStringLiteral("Unknown error."));
}

TEST(ZevoErrors, AWarningTextIsNeverReadAsAFormat)
{
    WarningCatcher catcher;
    // Read as a printf format, these percent signs would ask for arguments that were not passed.
    logQtWarning(QStringLiteral("100% of %s and %n"));
    EXPECT_EQ(catcher.caught(), QStringList { QStringLiteral("100% of %s and %n") });
}

TEST(ZevoErrors, GuidsPrintInLowerCaseWithTheirIntegersInValueOrder)
{
    // The leading integers print by value, so 0x0A1B2C3D gives 0a1b2c3d whatever the byte order in
    // memory; the eight bytes print in array order.
    const ZEVO_GUID guid = { 0x0A1B2C3Du, 0xBEEF, 0x00F1, { 0xDE, 0xAD, 0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF } };
    char buffer[64];
    std::memset(buffer, 'x', sizeof(buffer));
    // 32 hex digits, 4 hyphens and 2 braces make 38, without the terminator at index 38; index 39
    // must therefore keep its fill.
    EXPECT_EQ(formatGuid(guid, buffer), 38);
    EXPECT_STREQ(buffer, "{0a1b2c3d-beef-00f1-dead-01020304feff}");
    EXPECT_EQ(buffer[39], 'x'); // nothing past the terminator

    const ZEVO_GUID zero = {};
    EXPECT_EQ(formatGuid(zero, buffer), 38);
    EXPECT_STREQ(buffer, "{00000000-0000-0000-0000-000000000000}");
}
