/*
 * Runs PerforceSyncFilesOperation against a scripted server and checks the exact commands it
 * sends, their order and the files left on disk. The fixture answers "fstat" from a table keyed by
 * path, and other commands give no output unless a test registers a reply. A resolver that answers
 * from tables takes the place of the user's conflict decisions. Some tests run the whole operation
 * through runOperation(), others call carryOverLocalChanges() directly with file states built by
 * hand.
 */
#include "PerforceTestSupport.h"
#include "ScriptedP4Server.h"

#include "Framework/LoggingHistory.h"
#include "SourceControl/Perforce/PerforceSyncFilesOperation.h"
#include "SourceControl/SourceControlProvider.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Server = ScriptedP4Server;

namespace
{
// Answers from tables: pairs to carry over and an answer per file.
class TableResolver : public SourceControlConflictResolver
{
public:
    QList<QPair<SourceControlFileStat, SourceControlFileStat>> collectConflicts(
        const QList<SourceControlFileStat>&) override
    {
        return pairs;
    }
    // A path without an answer gives -1, for which no command follows in these tests. copies gets
    // two entries per question, base copy first.
    int resolveConflict(const QString& path, const QString& basePath, const QString& headPath,
                        const SourceControlFileStat&) override
    {
        asked << path;
        copies << basePath << headPath;
        return answers.value(path, -1);
    }

    // The first of each pair is the locally changed file, the second the file it is carried over
    // to.
    QList<QPair<SourceControlFileStat, SourceControlFileStat>> pairs;
    QHash<QString, int> answers;
    QStringList asked;
    QStringList copies;
};

class PerforceSyncFilesOperationTest : public ::testing::Test
{
protected:
    PerforceSyncFilesOperationTest()
    {
        info = testConnectionInfo(&connection);
        info.connectToServer();
        // Drops whatever was recorded while connecting, so that commands() later holds just what
        // the operation sent.
        server.clearCalls();
        server.on("fstat", [this](const QByteArrayList& arguments, ClientUser* ui) {
            // The first argument is the -Or option; each one after it is a path with its own table
            // entry, and an unknown path gives no records.
            for (const QByteArray& path : arguments.mid(1))
            {
                const QList<Server::Fields> records = status.value(path);
                for (const Server::Fields& fields : records)
                    Server::sendRecord(ui, fields);
            }
        });
    }

    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    // Declared before connection: the server installs the API backend when constructed and removes
    // it when destroyed, so the backend is in place for the connection's whole life.
    Server server;
    P4Connection connection;
    P4ConnectionInfo info;
    // fstat's records per argument.
    QHash<QByteArray, QList<Server::Fields>> status;
};
} // namespace

TEST_F(PerforceSyncFilesOperationTest, APreviewSyncsWithNOnlyAndListsOpenedFilesTheSyncWouldChange)
{
    const QByteArray folder = dir.path().toUtf8() + "/";
    // The message names the depot file with a revision; the operation has to cut off "#4" and the
    // rest to ask fstat for the path alone.
    server.on("sync", [](const QByteArrayList&, ClientUser* ui) {
        Server::sendMessage(ui, Error::E_WARN, "//depot/Game/opened.txt#4 - is opened and not being changed");
    });
    status.insert("//depot/Game/opened.txt",
                  {{{"clientFile", (dir.path() + "/opened.txt").toUtf8()}, {"headAction", "delete"}}});
    PerforceSyncFilesOperation preview({dir.path() + "/", dir.path()}, QString(), true, info, nullptr);
    runOperation(preview);
    // A folder with a closing slash becomes "folder/...", while the path without one is sent as it
    // is. The -n option makes sync report without changing files.
    EXPECT_EQ(server.commands(),
              (QByteArrayList{"sync -n " + folder + "... " + dir.path().toUtf8(), "fstat -Or //depot/Game/opened.txt",
                              "fstat -Or " + folder + "... " + dir.path().toUtf8()}));
    EXPECT_EQ(preview.deleted, QStringList{dir.path() + "/opened.txt"});
}

TEST_F(PerforceSyncFilesOperationTest, MergeCopiesArePrintedOnceAndConflictsFollowTheAnswers)
{
    QTemporaryDir merge;
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    const QString third = dir.filePath(QStringLiteral("third.txt"));
    const QString added = dir.filePath(QStringLiteral("added.txt"));
    const QByteArray all = dir.path().toUtf8() + "/...";
    // The same records answer each fstat of the run. The first file has revision 2 of 3 and a
    // resolve base, the second is at its head revision, the third has head 0 and the last has no
    // depot file.
    status.insert(all, {
        {{"clientFile", first.toUtf8()}, {"depotFile", "//d/first.txt"}, {"action", "edit"}, {"haveRev", "2"},
         {"headRev", "3"}, {"resolveBaseRev0", "2"}},
        {{"clientFile", second.toUtf8()}, {"depotFile", "//d/second.txt"}, {"action", "edit"}, {"haveRev", "1"},
         {"headRev", "1"}},
        {{"clientFile", third.toUtf8()}, {"depotFile", "//d/third.txt"}, {"action", "edit"}, {"haveRev", "0"},
         {"headRev", "0"}},
        {{"clientFile", added.toUtf8()}, {"action", "add"}},
    });
    // The base copy of the first file exists already.
    QFile existing(QDir(merge.path()).filePath(QStringLiteral("first.txt#2")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    TableResolver resolver;
    // Answer 1 leads to resolve -ay and add -d for the first file, 0 to revert for the second, 2
    // to resolve -ay alone for the third. added.txt has no answer, so it gets -1 and no command.
    resolver.answers = {{first, 1}, {second, 0}, {third, 2}};
    PerforceSyncFilesOperation sync({dir.path() + "/"}, merge.path(), false, info, &resolver);
    runOperation(sync);
    const QString mergeFolder = QDir(merge.path()).absolutePath();
    const QByteArrayList expected = {
        "fstat -Or " + all,
        "sync " + all,
        "fstat -Or " + all,
        // Only head copies: the first file's base copy exists, the third has no head revision,
        // the added file gets none.
        "print -q -o " + (mergeFolder + "/first.txt#3 " + first + "#3").toUtf8(),
        "print -q -o " + (mergeFolder + "/second.txt#1 " + second + "#1").toUtf8(),
        "resolve -ay " + first.toUtf8(),
        "add -d " + first.toUtf8(),
        "revert " + second.toUtf8(),
        "resolve -ay " + third.toUtf8(),
        "fstat -Or " + all,
    };
    EXPECT_EQ(server.commands(), expected);
    EXPECT_EQ(resolver.asked.size(), 4);
    EXPECT_TRUE(resolver.copies.contains(mergeFolder + "/first.txt#2"));
}

TEST_F(PerforceSyncFilesOperationTest, AnEditIsCarriedOverToTheRelocatedFile)
{
    const QString oldPath = write(QStringLiteral("old.txt"), "my edit");
    const QString newPath = write(QStringLiteral("new.txt"), "server content");
    SourceControlFileStat a;
    a.clientFile = oldPath;
    a.depotFile = QStringLiteral("//d/old.txt");
    a.action = SourceControlFileStat::Edit;
    a.locked = true;
    SourceControlFileStat b;
    b.clientFile = newPath;
    b.depotFile = QStringLiteral("//d/new.txt");
    b.headRevision = 5;
    status.insert(newPath.toUtf8(), {{{"clientFile", newPath.toUtf8()}, {"depotFile", "//d/new.txt"}}});
    TableResolver resolver;
    resolver.pairs = {{a, b}};
    PerforceSyncFilesOperation sync({}, QString(), false, info, &resolver);
    // The second argument maps depot paths to revisions: //d/old.txt with 4 gives the base
    // //d/old.txt#4.
    const QList<SourceControlFileStat> result = sync.carryOverLocalChanges({a, b}, {{a.depotFile, 4}}, QString());
    EXPECT_EQ(server.commands(), (QByteArrayList{"edit " + newPath.toUtf8(), "lock " + newPath.toUtf8(),
                                                 "revert " + oldPath.toUtf8(), "fstat -Or " + newPath.toUtf8()}));
    EXPECT_EQ(read(newPath), QByteArray("my edit"));
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result.at(0).clientFile, newPath);
    EXPECT_EQ(result.at(0).baseFileSpec, QStringLiteral("//d/old.txt#4"));
    // No head copy is named for this edit, although b has head revision 5; a moved file does get
    // one.
    EXPECT_TRUE(result.at(0).headFileSpec.isEmpty());
    EXPECT_TRUE(result.at(0).hasUnresolvedConflicts);
    EXPECT_EQ(sync.updated, QStringList{oldPath});

    // A delete is carried over without merge specs or conflict.
    SourceControlFileStat deleted = a;
    // The copy keeps a's lock flag, yet no lock command is expected for a delete.
    deleted.action = SourceControlFileStat::Delete;
    resolver.pairs = {{deleted, b}};
    server.clearCalls();
    const QList<SourceControlFileStat> afterDelete = sync.carryOverLocalChanges({deleted, b}, {}, QString());
    EXPECT_EQ(server.commands(), (QByteArrayList{"delete " + newPath.toUtf8(), "revert " + oldPath.toUtf8(),
                                                 "fstat -Or " + newPath.toUtf8()}));
    ASSERT_EQ(afterDelete.size(), 1);
    EXPECT_FALSE(afterDelete.at(0).hasUnresolvedConflicts);
    EXPECT_TRUE(afterDelete.at(0).baseFileSpec.isEmpty());
}

TEST_F(PerforceSyncFilesOperationTest, AFailedCopyKeepsTheLocalEditAndItsConflict)
{
    const QString oldPath = write(QStringLiteral("old.txt"), "my edit");
    // The relocated file's folder does not exist, so no copy can be written there.
    const QString newPath = dir.filePath(QStringLiteral("missing/new.txt"));
    SourceControlFileStat a;
    a.clientFile = oldPath;
    a.depotFile = QStringLiteral("//d/old.txt");
    a.action = SourceControlFileStat::Edit;
    SourceControlFileStat b;
    b.clientFile = newPath;
    b.depotFile = QStringLiteral("//d/new.txt");
    TableResolver resolver;
    resolver.pairs = {{a, b}};
    PerforceSyncFilesOperation sync({}, QString(), false, info, &resolver);
    const QList<SourceControlFileStat> result = sync.carryOverLocalChanges({a, b}, {}, QString());
    // Reverting would throw away the only copy of the edit, so a failed copy must send no revert.
    for (const QByteArray& command : server.commands())
        EXPECT_FALSE(command.startsWith("revert")) << command.constData();
    EXPECT_EQ(read(oldPath), QByteArray("my edit"));
    EXPECT_TRUE(result.contains(a));
    bool warned = false;
    // The history is one shared instance and can hold messages of other tests; the temporary
    // folder in both paths ties the match to this one.
    for (const LoggingHistory::Message& message : LoggingHistory::instance()->messages())
        warned = warned || (message.text.contains(oldPath) && message.text.contains(newPath));
    EXPECT_TRUE(warned);
}

TEST_F(PerforceSyncFilesOperationTest, AMovedFilesKeptCopyGoesToATemporaryFolderWithoutMergeFolder)
{
    const QString local = write(QStringLiteral("moved.txt"), "moved edit");
    const QString other = write(QStringLiteral("target.txt"), "server");
    SourceControlFileStat a;
    a.clientFile = local;
    a.depotFile = QStringLiteral("//d/moved.txt");
    a.movedFile = QStringLiteral("//d/source.txt");
    a.action = SourceControlFileStat::MovedTo;
    SourceControlFileStat b;
    b.clientFile = other;
    b.depotFile = QStringLiteral("//d/target.txt");
    b.headRevision = 2;
    TableResolver resolver;
    resolver.pairs = {{a, b}};
    // With an empty merge folder a bare file name would land in the current folder, so that is
    // where the check looks for a stray moved.txt.
    const QString workingFolder = QDir::currentPath();
    PerforceSyncFilesOperation sync({}, QString(), false, info, &resolver);
    const QList<SourceControlFileStat> result = sync.carryOverLocalChanges({a, b}, {{a.depotFile, 1}}, QString());
    EXPECT_FALSE(QFile::exists(QDir(workingFolder).filePath(QStringLiteral("moved.txt"))));
    // The local file is reverted first, then the target is opened and moved to the local name. The
    // edit therefore has to be kept elsewhere before the revert and written back afterwards.
    EXPECT_EQ(server.commands(), (QByteArrayList{"revert " + local.toUtf8(), "edit " + other.toUtf8(),
                                                 "move " + other.toUtf8() + " " + local.toUtf8(),
                                                 "fstat -Or " + local.toUtf8()}));
    EXPECT_EQ(read(local), QByteArray("moved edit"));
    ASSERT_EQ(result.size(), 1);
    // The base uses the file moved from, //d/source.txt, with the revision listed for a.depotFile,
    // 1. The head is b's depot path with its head revision, 2.
    EXPECT_EQ(result.at(0).baseFileSpec, QStringLiteral("//d/source.txt#1"));
    EXPECT_EQ(result.at(0).headFileSpec, QStringLiteral("//d/target.txt#2"));
    EXPECT_TRUE(result.at(0).hasUnresolvedConflicts);
}
