/*
 * Drives a conflict handler with hand-built file states and checks which version of a file it
 * picks. The tests follow its order of decision: a choice recorded for the path wins, a state that
 * needs no merge is declined, and the rest goes to a merge that may fail. Paths answered with the
 * depot's version collect in takenPaths. A last test feeds a whole list of states and checks which
 * are paired as two halves of one move.
 */
#include "SourceControl/SyncConflictHandler.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Stat = SourceControlFileStat;

// The depot path is the client path behind a prefix, so "/p/x.xml" becomes "//depot/p/x.xml".
// Fields not passed in, such as the lock flag and other users, keep their defaults.
Stat stat(const QString& client, int head, int have, int action, int headAction)
{
    Stat s;
    s.clientFile = client;
    s.depotFile = QStringLiteral("//depot") + client;
    s.headRevision = head;
    s.haveRevision = have;
    s.action = action;
    s.headAction = headAction;
    return s;
}

TEST(SyncConflictHandlerTest, ChoicesAnswerFirstAndFilesWithoutConflictAreLeftToTheProvider)
{
    SyncConflictHandler handler;
    handler.setChoice(QStringLiteral("/p/a.xml"), SyncConflictHandler::ChooseTheirs);
    handler.setChoice(QStringLiteral("/p/b.xml"), SyncConflictHandler::ChooseYours);
    // Head 5 over have 4 with edits on both sides needs a merge; with have 5 and no local action
    // there is nothing to merge. The two asserts below guard these premises.
    const Stat conflicting = stat(QStringLiteral("/p/x.xml"), 5, 4, Stat::Edit, Stat::Edit);
    const Stat clean = stat(QStringLiteral("/p/x.xml"), 5, 5, Stat::None, Stat::Edit);
    ASSERT_TRUE(conflicting.needsMerge());
    ASSERT_FALSE(clean.needsMerge());
    EXPECT_EQ(handler.resolveConflict(QStringLiteral("/p/a.xml"), {}, {}, conflicting), SyncConflictHandler::TakeTheirs);
    EXPECT_EQ(handler.resolveConflict(QStringLiteral("/p/b.xml"), {}, {}, conflicting), SyncConflictHandler::KeepYours);
    // A choice holds even when the file needs no merge.
    EXPECT_EQ(handler.resolveConflict(QStringLiteral("/p/a.xml"), {}, {}, clean), SyncConflictHandler::TakeTheirs);
    EXPECT_EQ(handler.resolveConflict(QStringLiteral("/p/c.xml"), {}, {}, clean), SyncConflictHandler::NotHandled);
    // Only the path answered with TakeTheirs is listed, and once although it was resolved twice.
    EXPECT_EQ(handler.takenPaths(), QSet<QString> { QStringLiteral("/p/a.xml") });
}

TEST(SyncConflictHandlerTest, AFailedMergeAnswersNotHandledAndLeavesTheFileAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString local = dir.filePath(QStringLiteral("local.xml"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an object file");
    file.close();
    SyncConflictHandler handler;
    const Stat conflicting = stat(local, 5, 4, Stat::Edit, Stat::Edit);
    // Neither version file exists and the local file holds no object, so the merge has nothing to
    // work from.
    EXPECT_EQ(handler.resolveConflict(local, dir.filePath(QStringLiteral("missing#4")), dir.filePath(QStringLiteral("missing#5")),
                  conflicting),
        SyncConflictHandler::NotHandled);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not an object file"));
    // An unknown choice value falls through to the merge as well.
    handler.setChoice(local, 7);
    // The value 7 is stored but matches neither choice, and empty version paths make the merge
    // fail again.
    EXPECT_EQ(handler.resolveConflict(local, {}, {}, conflicting), SyncConflictHandler::NotHandled);
    EXPECT_TRUE(handler.takenPaths().isEmpty());
}

TEST(SyncConflictHandlerTest, MovedObjectFilesArePairedByTheIdInTheirNames)
{
    const QString id = QStringLiteral("{8a1f0000-0000-4000-8000-000000000001}");
    const QString other = QStringLiteral("{8a1f0000-0000-4000-8000-000000000002}");
    const QString lonely = QStringLiteral("{8a1f0000-0000-4000-8000-000000000003}");
    const QList<Stat> stats {
        // A local add under the id of a live depot file at another path.
        stat(QStringLiteral("/p/Event/new") + id + QStringLiteral(".xml"), 0, 0, Stat::Add, Stat::None),
        stat(QStringLiteral("/p/Event/old") + id + QStringLiteral(".xml"), 3, 3, Stat::None, Stat::Edit),
        // A local move in progress whose other half the sync brings.
        stat(QStringLiteral("/p/Event/to") + other + QStringLiteral(".xml"), 4, 3, Stat::MovedTo, Stat::Edit),
        stat(QStringLiteral("/p/Event/from") + other + QStringLiteral(".xml"), 4, 3, Stat::None, Stat::Edit),
        // A move whose second half never got a state.
        stat(QStringLiteral("/p/Event/alone") + lonely + QStringLiteral(".xml"), 4, 3, Stat::MoveEdit, Stat::Edit),
        // No id in the name.
        stat(QStringLiteral("/p/Event/plain.xml"), 0, 0, Stat::Add, Stat::None),
    };
    SyncConflictHandler handler;
    const auto pairs = handler.collectConflicts(stats);
    ASSERT_EQ(pairs.size(), 2);
    QHash<QString, QString> found;
    // Keyed by the first half, so the order of the pairs is free, while the order inside a pair is
    // checked: the added or moved-to file comes first.
    for (const auto& pair : pairs)
        found.insert(pair.first.clientFile, pair.second.clientFile);
    EXPECT_EQ(found.value(stats[0].clientFile), stats[1].clientFile);
    EXPECT_EQ(found.value(stats[2].clientFile), stats[3].clientFile);
}

} // namespace
