/*
 * Checks how file suffixes map to bits and how a path is tested against a mask of them. Each known
 * suffix has its own power of two, so several types can be joined with | and asked about in one
 * call.
 */
#include "SourceControl/ProjectFileTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(ProjectFileTypesTest, SuffixesGiveTheirBitsAndLetterCaseCounts)
{
    struct Case
    {
        const char* suffix;
        int bit;
    };
    // The whole suffix must match: "kav", the start of "kavro", gives 0, and so does the empty
    // suffix.
    const Case cases[] = {
        { "zjm", 1 }, { "vkr", 2 }, { "kavrox", 4 }, { "kavro", 8 },
        { "KAVRO", 0 }, { "Kavrox", 0 }, { "xml", 0 }, { "", 0 }, { "kav", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(projectFileTypeOf(QString::fromLatin1(c.suffix)), c.bit) << c.suffix;
    EXPECT_EQ(projectFileTypes().size(), 4);
}

TEST(ProjectFileTypesTest, PathIsTestedByTheTextAfterItsLastDot)
{
    const int project = ProjectFile | ProjectFileSecond;
    const int legacy = LegacyWorkspaceFile | LegacyProjectFile;
    EXPECT_TRUE(isProjectFileOfType(QStringLiteral("/p/Game.kavro"), project));
    EXPECT_TRUE(isProjectFileOfType(QStringLiteral("/p/Game.v2.kavrox"), project));
    EXPECT_FALSE(isProjectFileOfType(QStringLiteral("/p/Game.kavro"), legacy));
    EXPECT_TRUE(isProjectFileOfType(QStringLiteral("/p/Old.vkr"), legacy));
    // The same file passes or fails by the mask alone, so zjm carries the first legacy bit and not
    // the second.
    EXPECT_TRUE(isProjectFileOfType(QStringLiteral("/p/Old.zjm"), LegacyWorkspaceFile));
    EXPECT_FALSE(isProjectFileOfType(QStringLiteral("/p/Old.zjm"), LegacyProjectFile));
    // The suffix of a folder name does not count when the last dot is in it.
    EXPECT_FALSE(isProjectFileOfType(QStringLiteral("/p/Game.kavro.bak"), project));
    // Without a dot there is no suffix, hence no bit that could match.
    EXPECT_FALSE(isProjectFileOfType(QStringLiteral("/p/Game"), project));
    EXPECT_FALSE(isProjectFileOfType(QStringLiteral("/p/Game.KAVRO"), project));
}

} // namespace
