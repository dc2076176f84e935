// Free names for new objects and workspaces: the counter rules and the workspace that
// already carries the base name.
#include "BuildTestProject.h"

#include "Framework/MakeUniqueName.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <gtest/gtest.h>

namespace {

TEST(UniqueNamesTest, CountersAndCases)
{
    struct Case
    {
        const char* base;
        QStringList inUse;
        const char* pattern;
        int options;
        const char* expected;
    };
    // Comparison ignores case, so "group" already occupies the base "Group"; counting then starts
    // at 2, and with "Group 2" also taken the answer is "Group 3". With the number-first option
    // even a free base gets a counter, hence "Group 1" for an empty list. The last row keeps the
    // base's own "%2" as plain text, so only the pattern's marker receives the number.
    const Case cases[] = {
        {"Group", {QStringLiteral("group"), QStringLiteral("Group 2")}, "%1 %2", 0, "Group 3"},
        {"Group", {}, "%1 %2", MakeUniqueNameNumberFirst, "Group 1"},
        {"Take", {QStringLiteral("Take A")}, "%1 %2", MakeUniqueNameNumberFirst | MakeUniqueNameAlphabetic, "Take B"},
        {"Bus", {}, "%1 %2", 0, "Bus"},
        {"Odd %2", {QStringLiteral("odd %2")}, "%1 (%2)", 0, "Odd %2 (2)"},
    };
    for (const Case& c : cases) {
        // The rows share one assertion, so the trace names the failing base; the two "Group" rows
        // differ only in the expected text.
        SCOPED_TRACE(c.base);
        EXPECT_EQ(makeUniqueName(QString::fromUtf8(c.base), c.inUse, QString::fromUtf8(c.pattern), c.options),
            QString::fromUtf8(c.expected));
    }
}

class UniqueWorkspaceNameTest : public BuildTestProjectTest
{
};

TEST_F(UniqueWorkspaceNameTest, ThePointerReceivesTheLastWorkspaceShownAsTheBase)
{
    WorkspaceDataSet first, second, other;
    // Two names that differ from the base only in case, so both match and the later one in the
    // list has to win the pointer.
    first.workspace()->setUntitledName(QStringLiteral("untitled"));
    second.workspace()->setUntitledName(QStringLiteral("UNTITLED"));
    other.workspace()->setUntitledName(QStringLiteral("Mix"));
    const QList<Workspace*> open{first.workspace(), second.workspace(), other.workspace()};
    Workspace* matching = nullptr;
    EXPECT_EQ(uniqueWorkspaceName(QStringLiteral("Untitled"), open, QStringLiteral("%1 (%2)"), 0, &matching),
        QStringLiteral("Untitled (2)"));
    EXPECT_EQ(matching, second.workspace());

    // Without a match the pointer keeps what the caller put there.
    Workspace* kept = other.workspace();
    EXPECT_EQ(uniqueWorkspaceName(QStringLiteral("Song"), open, QStringLiteral("%1 (%2)"), 0, &kept),
        QStringLiteral("Song"));
    EXPECT_EQ(kept, other.workspace());
    EXPECT_EQ(uniqueWorkspaceName(QStringLiteral("Untitled"), {}, QStringLiteral("%1 (%2)")), QStringLiteral("Untitled"));
}

} // namespace
