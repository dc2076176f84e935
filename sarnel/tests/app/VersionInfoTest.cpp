/*
 * Checks that versionInfo() composes its texts and number from its parts: 1, 9 and 6 give
 * "1.09.06" and 1 * 10000 + 9 * 100 + 6 = 10906.
 */
#include "VersionInfo.h"

#include <gtest/gtest.h>

TEST(VersionInfoTest, TextsComposeTheBuildNumbers)
{
    const VersionInfo info = versionInfo();
    EXPECT_EQ(info.productVersion, 1);
    EXPECT_EQ(info.majorVersion, 9);
    EXPECT_EQ(info.minorVersion, 6);
    EXPECT_EQ(info.changelist, 88495);
    EXPECT_EQ(info.bits, 64);
    EXPECT_EQ(info.versionText, QStringLiteral("1.09.06"));
    EXPECT_EQ(info.buildText, QStringLiteral("1.09.06.88495.64-bit"));
    EXPECT_EQ(info.displayText, QStringLiteral("Version 1.09.06, 64-bit, Build #88495"));
    EXPECT_EQ(info.versionNumber(), 10906);
}
