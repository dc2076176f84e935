/*
 * Checks the status record of a single file as a plain value, without a provider or a project. The
 * merge and file-spec rules are run as tables, one fresh record per row, with the row's text in
 * the failure message. The tests on equality, copying and QVariant start from one filled record
 * made by fullStat(). They lean on equality leaving out the time of the status, as two calls of
 * that function may give different times.
 */
#include "SourceControl/SourceControlFileStat.h"

#include <QMetaEnum>
#include <QVariant>

#include <functional>

#include <gtest/gtest.h>

namespace {

using Stat = SourceControlFileStat;

TEST(SourceControlFileStatRecordTest, DefaultStatusHasNoActionsNoTimeAndNeedsNoMerge)
{
    const Stat stat;
    EXPECT_EQ(stat.action, Stat::None);
    EXPECT_EQ(stat.headAction, Stat::None);
    EXPECT_TRUE(stat.statTime.isNull());
    EXPECT_FALSE(stat.needsMerge());
}

TEST(SourceControlFileStatRecordTest, NeedsMergeFollowsActionsRevisionsAndConflicts)
{
    struct Case
    {
        const char* what;
        int head, have, action, headAction;
        bool unresolved;
        bool needsMerge;
    };
    // An unresolved conflict is enough by itself, at 5 of 5 as well as for an add at revision 0,
    // unless the file is going away: deleted on both sides or moved away. Without a conflict,
    // having 4 of 5 asks for a merge only for Edit, Delete, MovedTo and MoveEdit. A head revision
    // of 0 or below gives nothing to merge with, although it differs from the 4 at hand.
    const Case cases[] = {
        { "edit on an old revision", 5, 4, Stat::Edit, Stat::Edit, false, true },
        { "edit on the head", 5, 5, Stat::Edit, Stat::Edit, false, false },
        { "edit on the head, unresolved", 5, 5, Stat::Edit, Stat::Edit, true, true },
        { "delete on both sides, unresolved", 5, 4, Stat::Delete, Stat::Delete, true, false },
        { "deleted locally, moved away at head", 5, 4, Stat::Delete, Stat::MovedFrom, true, false },
        { "delete on an old revision", 5, 4, Stat::Delete, Stat::Edit, false, true },
        { "moved away, unresolved", 5, 4, Stat::MovedFrom, Stat::Edit, true, false },
        { "add on an old revision", 5, 4, Stat::Add, Stat::Edit, false, false },
        { "add, unresolved", 0, 0, Stat::Add, Stat::None, true, true },
        { "moved here on an old revision", 5, 4, Stat::MovedTo, Stat::Edit, false, true },
        { "moved and edited on an old revision", 5, 4, Stat::MoveEdit, Stat::Edit, false, true },
        { "move reverted on an old revision", 5, 4, Stat::MoveRevert, Stat::Edit, false, false },
        { "submit-key lock on an old revision", 5, 4, Stat::SubmitKeyLock, Stat::Edit, false, false },
        { "not opened, out of date", 5, 4, Stat::None, Stat::Edit, false, false },
        { "no head revision", 0, 4, Stat::Edit, Stat::None, false, false },
        { "negative head revision", -1, 4, Stat::Edit, Stat::None, false, false },
    };
    for (const Case& c : cases) {
        Stat s;
        s.headRevision = c.head;
        s.haveRevision = c.have;
        s.action = c.action;
        s.headAction = c.headAction;
        s.hasUnresolvedConflicts = c.unresolved;
        EXPECT_EQ(s.needsMerge(), c.needsMerge) << c.what;
    }
}

// Fills the record so that each single change in the equality test gives a different value. The
// three revisions are 7, 6 and 5, so that mixing them up shows, and the two other users differ so
// that swapping them counts.
Stat fullStat()
{
    Stat s;
    s.depotFile = QStringLiteral("//depot/a.txt");
    s.movedFile = QStringLiteral("//depot/b.txt");
    s.clientFile = QStringLiteral("/work/a.txt");
    s.headRevision = 7;
    s.haveRevision = 6;
    s.baseRevision = 5;
    s.headAction = Stat::Edit;
    s.action = Stat::Edit;
    s.headChange = QStringLiteral("123");
    s.locked = true;
    s.isMapped = true;
    s.hasUnresolvedConflicts = true;
    s.otherUserStats = { { QStringLiteral("ann@ws"), Stat::Edit, false, QStringLiteral("12") },
        { QStringLiteral("bob@ws"), Stat::Delete, true, QStringLiteral("13") } };
    s.statTime = QDateTime::currentDateTime();
    s.baseFileSpec = QStringLiteral("//depot/base.txt#3");
    s.headFileSpec = QStringLiteral("//depot/head.txt#7");
    return s;
}

TEST(SourceControlFileStatRecordTest, EqualityIgnoresTimeHeadChangeAndHeadSpecOnly)
{
    const Stat base = fullStat();
    Stat copy = base;
    EXPECT_EQ(copy, base);
    // The three ignored fields are changed together; if one of them were compared, the check below
    // would fail.
    copy.statTime = copy.statTime.addSecs(-60);
    copy.headChange = QStringLiteral("999");
    copy.headFileSpec.clear();
    EXPECT_EQ(copy, base);

    // Each function changes one compared field. Upper and lower case matter in the client path,
    // and the order of the other users matters as well as their content.
    const std::function<void(Stat&)> changes[] = {
        [](Stat& s) { s.depotFile += QLatin1Char('x'); },
        [](Stat& s) { s.movedFile.clear(); },
        [](Stat& s) { s.clientFile = QStringLiteral("/work/A.txt"); },
        [](Stat& s) { s.headRevision = 8; },
        [](Stat& s) { s.haveRevision = 7; },
        [](Stat& s) { s.baseRevision = 4; },
        [](Stat& s) { s.baseFileSpec.clear(); },
        [](Stat& s) { s.action = Stat::Delete; },
        [](Stat& s) { s.headAction = Stat::Add; },
        [](Stat& s) { s.locked = false; },
        [](Stat& s) { s.isMapped = false; },
        [](Stat& s) { s.hasUnresolvedConflicts = false; },
        [](Stat& s) { s.otherUserStats.removeLast(); },
        [](Stat& s) { s.otherUserStats.swapItemsAt(0, 1); },
        [](Stat& s) { s.otherUserStats[0].otherUser = QStringLiteral("cy@ws"); },
        [](Stat& s) { s.otherUserStats[0].otherAction = Stat::Add; },
        [](Stat& s) { s.otherUserStats[0].otherLocked = true; },
        [](Stat& s) { s.otherUserStats[0].otherChangelist = QStringLiteral("14"); },
    };
    int index = 0;
    for (const auto& change : changes) {
        // Starts from base again, so that an earlier change cannot hide a field that is not
        // compared.
        Stat changed = base;
        change(changed);
        // The functions have no names, so the failure text gives their position counted from 0:
        // "change 2" is the client path.
        EXPECT_NE(changed, base) << "change " << index;
        ++index;
    }
}

TEST(SourceControlFileStatRecordTest, CopiesOwnTheirOtherUserEntries)
{
    Stat original = fullStat();
    Stat copy = original;
    // Qt containers share their data until one side writes. This write has to detach the copy's
    // list and leave the original's alone.
    copy.otherUserStats[0].otherUser = QStringLiteral("changed");
    EXPECT_EQ(original.otherUserStats[0].otherUser, QStringLiteral("ann@ws"));
}

TEST(SourceControlFileStatRecordTest, FileSpecsSplitAtTheFirstAndLastHash)
{
    struct Case
    {
        const char* spec;
        const char* path;
        int revision;
    };
    // The path ends at the first hash and the revision follows the last, so "//depot/a#b.txt#7"
    // gives "//depot/a" and 7. Without a hash the whole text serves as both: "42" is path "42" and
    // revision 42. A revision that is not a number, such as "head", reads as 0.
    const Case cases[] = {
        { "//depot/a.txt#7", "//depot/a.txt", 7 },
        { "//depot/a#b.txt#7", "//depot/a", 7 },
        { "//depot/a.txt", "//depot/a.txt", 0 },
        { "42", "42", 42 },
        { "//depot/a.txt#head", "//depot/a.txt", 0 },
        { "", "", 0 },
    };
    for (const Case& c : cases) {
        Stat s;
        s.headFileSpec = QString::fromUtf8(c.spec);
        // Both specs get the same text, as the head and base accessors must follow the same rule.
        s.baseFileSpec = s.headFileSpec;
        EXPECT_EQ(s.headFileSpecPath(), QString::fromUtf8(c.path)) << c.spec;
        EXPECT_EQ(s.headFileSpecRevision(), c.revision) << c.spec;
        EXPECT_EQ(s.baseFileSpecPath(), QString::fromUtf8(c.path)) << c.spec;
        EXPECT_EQ(s.baseFileSpecRevision(), c.revision) << c.spec;
    }
}

// Qt can deliver a signal argument across threads only if its type is registered, and it finds the
// type by name.
TEST(SourceControlFileStatRecordTest, IsRegisteredForQueuedSignalsAtLoad)
{
    // No registration call here: loading the library registered the names.
    EXPECT_NE(QMetaType::type("SourceControlFileStat"), static_cast<int>(QMetaType::UnknownType));
    EXPECT_NE(QMetaType::type("QList<SourceControlFileStat>"), static_cast<int>(QMetaType::UnknownType));
    const QVariant value = QVariant::fromValue(fullStat());
    // The two records come from separate calls and may differ in statTime, which equality ignores.
    EXPECT_EQ(value.value<Stat>(), fullStat());
}

TEST(SourceControlFileStatRecordTest, FileTypesHaveTheirNumbersAndNames)
{
    // Lookup goes through the Qt meta-enum, so Binary and Text are checked by name as well as by
    // number.
    const QMetaEnum types = QMetaEnum::fromType<SourceControlFileType::Type>();
    EXPECT_EQ(types.keyToValue("Auto"), -1);
    EXPECT_EQ(types.keyToValue("Binary"), 0);
    EXPECT_EQ(types.keyToValue("Text"), 1);
}

} // namespace
