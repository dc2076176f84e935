/*
 * Tests the operations that change files in a workspace: check-out, lock, unlock, remove, rename
 * and revert. A test creates the local files it needs in a temporary folder, scripts the server's
 * answers, runs the operation and compares the whole list of commands, since their order is part
 * of the behaviour. Effects on disk, such as write permission and deletion, are checked on the
 * real files. Handlers stay in place until they are set again, so a test with several rounds sets
 * the answers anew where they differ and clears the recorded calls before each round.
 */
#include "PerforceTestSupport.h"
#include "ScriptedP4Server.h"

#include "SourceControl/Perforce/PerforceFileOperations.h"
#include "SourceControl/SourceControlProvider.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Server = ScriptedP4Server;

namespace
{
class PerforceFileOperationsTest : public ::testing::Test
{
protected:
    PerforceFileOperationsTest()
    {
        info = testConnectionInfo(&connection);
        info.connectToServer();
        // Whatever connecting has recorded is dropped, as the tests compare complete command
        // lists.
        server.clearCalls();
    }

    // Creates the file with a short content, or empties and rewrites it if it exists. With
    // readOnly set, the owner keeps read permission and nobody may write.
    QString makeFile(const QString& name, bool readOnly = false)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("local content");
        file.close();
        if (readOnly)
            QFile::setPermissions(path, QFileDevice::ReadOwner);
        return path;
    }

    // fstat answers each path with a status built by the function.
    void answerStatus(std::function<Server::Fields(const QByteArray& path)> fields)
    {
        server.on("fstat", [fields](const QByteArrayList& arguments, ClientUser* ui) {
            // The first argument is the flag "-Or" and not a path, so it gets no record.
            for (const QByteArray& path : arguments.mid(1))
                Server::sendRecord(ui, fields(path));
        });
    }

    static QByteArray joined(const QStringList& paths) { return paths.join(QLatin1Char(' ')).toUtf8(); }

    QTemporaryDir dir;
    Server server;
    P4Connection connection;
    P4ConnectionInfo info;
};
} // namespace

TEST_F(PerforceFileOperationsTest, CheckoutEditsAddsUnknownFilesReopensTypedOnesAndMakesThemWritable)
{
    const QString text = makeFile(QStringLiteral("notes.txt"), true);
    const QString wave = makeFile(QStringLiteral("hit.wav"));
    const QString other = makeFile(QStringLiteral("data.bin"));
    // The reply is a warning about data.bin and silence about the others, so data.bin is the one
    // file the operation can take as unknown to the server.
    server.on("edit", [other](const QByteArrayList&, ClientUser* ui) {
        Server::sendMessage(ui, Error::E_WARN, other.toUtf8() + " - file(s) not on client.");
    });
    answerStatus([](const QByteArray& path) { return Server::Fields{{"clientFile", path}}; });
    const SuffixTypes types;
    const QStringList files = {text, wave, other};
    struct Case
    {
        bool add;
        QByteArrayList commands;
    };
    // The flag decides about the unknown file alone: when it is set, an "add" follows the "edit".
    // In both cases .txt is reopened as text and .wav as binary, while .bin has no type and is
    // left out.
    const QList<Case> cases = {
        {false, {"edit " + joined(files), "reopen -t text " + text.toUtf8(), "reopen -t binary " + wave.toUtf8(),
                 "fstat -Or " + joined(files)}},
        {true, {"edit " + joined(files), "add " + other.toUtf8(), "reopen -t text " + text.toUtf8(),
                "reopen -t binary " + wave.toUtf8(), "fstat -Or " + joined(files)}},
    };
    for (const Case& c : cases)
    {
        // The round before has made the file writable, so it is set back; otherwise the check
        // below would hold without the operation doing anything.
        QFile::setPermissions(text, QFileDevice::ReadOwner);
        server.clearCalls();
        PerforceCheckoutFilesOperation checkout(files, c.add, info, &types);
        runOperation(checkout);
        EXPECT_EQ(server.commands(), c.commands);
        EXPECT_TRUE(QFile::permissions(text) & QFileDevice::WriteUser);
        // One status for each of the three files, including the unknown one in the round that does
        // not add it.
        EXPECT_EQ(checkout.modifiedFileStats().size(), 3);
        // That a file is not on the client is an expected answer and must not be reported as an
        // error.
        EXPECT_TRUE(checkout.errorText().isEmpty());
    }

    server.clearCalls();
    // Without a table of types there is nothing to reopen, so only the edit and the closing query
    // remain.
    PerforceCheckoutFilesOperation untyped({text}, false, info, nullptr);
    runOperation(untyped);
    EXPECT_EQ(server.commands(), (QByteArrayList{"edit " + text.toUtf8(), "fstat -Or " + text.toUtf8()}));
}

TEST_F(PerforceFileOperationsTest, LockReportsFilesLeftUnlockedAndUnlockOnlyTouchesLockedOnes)
{
    const QString mine = makeFile(QStringLiteral("a.txt"));
    const QString theirs = makeFile(QStringLiteral("b.txt"));
    answerStatus([theirs](const QByteArray& path) {
        Server::Fields fields = {{"clientFile", path}};
        // The field is left out for the second file, which therefore counts as not locked by the
        // user. Its empty value has no meaning; its presence does.
        if (path != theirs.toUtf8())
            fields.append(std::make_pair(QByteArray("ourLock"), QByteArray()));
        return fields;
    });
    PerforceLockFilesOperation lock({mine, theirs}, info);
    runOperation(lock);
    EXPECT_EQ(lock.errorText(), QStringLiteral("Failed to lock %1.\n").arg(theirs));
    const QByteArray both = joined({mine, theirs});
    // Success is judged by the status asked after the lock. As one file is still unlocked, both
    // are released again, the obtained lock included, and a second query reports the state after
    // that.
    EXPECT_EQ(server.commands(),
              (QByteArrayList{"lock " + both, "fstat -Or " + both, "unlock " + both, "fstat -Or " + both}));

    server.clearCalls();
    PerforceUnlockFilesOperation unlock({mine, theirs}, info);
    QSignalSpy added(&unlock, &SourceControlOperation::modifiedFileStatAdded);
    runOperation(unlock);
    // The first query finds out which files are locked, and just those are named in "unlock". The
    // closing query covers both files again.
    EXPECT_EQ(server.commands(),
              (QByteArrayList{"fstat -Or " + both, "unlock " + mine.toUtf8(), "fstat -Or " + both}));
    // The two queries return four records in all, but each file is announced once.
    EXPECT_EQ(added.size(), 2);

    // From here on no file has a lock, so the "unlock" command is left out while both queries are
    // still sent.
    answerStatus([](const QByteArray& path) { return Server::Fields{{"clientFile", path}}; });
    server.clearCalls();
    PerforceUnlockFilesOperation none({mine}, info);
    runOperation(none);
    EXPECT_EQ(server.commands(), (QByteArrayList{"fstat -Or " + mine.toUtf8(), "fstat -Or " + mine.toUtf8()}));
}

TEST_F(PerforceFileOperationsTest, RemoveDeletesLocalFilesAndReportsAMoveTargetUnderItsPath)
{
    const QString plain = makeFile(QStringLiteral("plain.txt"));
    const QString target = makeFile(QStringLiteral("moved.txt"));
    server.on("fstat", [plain, target](const QByteArrayList& arguments, ClientUser* ui) {
        for (const QByteArray& path : arguments.mid(1))
        {
            // The target of a move that is not submitted: its status names the file it came from,
            // and that source has a depot revision of its own.
            if (path == target.toUtf8())
                Server::sendRecord(ui, {{"clientFile", path}, {"depotFile", "//depot/moved.txt"},
                                        {"movedFile", "//depot/source.txt"}, {"action", "move/add"}});
            else if (path == "//depot/source.txt")
                Server::sendRecord(ui, {{"clientFile", "/elsewhere/source.txt"}, {"depotFile", path},
                                        {"headRev", "4"}, {"action", "move/delete"}});
            else
                Server::sendRecord(ui, {{"clientFile", path}, {"depotFile", "//depot/plain.txt"}});
        }
    });
    PerforceRemoveFilesOperation remove({plain, target}, info);
    runOperation(remove);
    // After the "revert -k", which leaves the local files alone, the plain file is deleted by its
    // local path. For the moved file the source is deleted by its depot path instead, because the
    // target has not reached the depot yet. Each of the two is then queried on its own.
    EXPECT_EQ(server.commands(), (QByteArrayList{"fstat -Or " + joined({plain, target}),
                                                 "revert -k " + joined({plain, target}), "delete -v " + plain.toUtf8(),
                                                 "delete -v //depot/source.txt", "fstat -Or " + plain.toUtf8(),
                                                 "fstat -Or //depot/source.txt"}));
    EXPECT_FALSE(QFile::exists(plain));
    EXPECT_FALSE(QFile::exists(target));
    bool sourceReported = false;
    for (const SourceControlFileStat& stat : remove.modifiedFileStats())
        if (stat.depotFile == QLatin1String("//depot/source.txt"))
        {
            sourceReported = true;
            // The record of the source says "/elsewhere/source.txt", but the caller knows the file
            // under the target's path, so the status has to carry that one. The revision 4 stays
            // the one of the source.
            EXPECT_EQ(stat.clientFile, target);
            EXPECT_EQ(stat.headRevision, 4);
        }
    EXPECT_TRUE(sourceReported);
    EXPECT_TRUE(remove.errorText().isEmpty());

    // Refused by the server: the local file is deleted all the same.
    const QString refused = makeFile(QStringLiteral("refused.txt"));
    server.on("delete", [](const QByteArrayList&, ClientUser* ui) {
        Server::sendMessage(ui, Error::E_FAILED, "no permission for operation on file(s).");
    });
    PerforceRemoveFilesOperation again({refused}, info);
    runOperation(again);
    EXPECT_FALSE(QFile::exists(refused));
}

TEST_F(PerforceFileOperationsTest, RenameMovesEditedFilesAndReAddsAddedOnes)
{
    // Neither file is created on disk; this test looks at the commands alone.
    const QString from = dir.filePath(QStringLiteral("old.txt"));
    const QString to = dir.filePath(QStringLiteral("new.txt"));
    struct Case
    {
        const char* name;
        QByteArray action;
        bool editRefused;
        // The commands between the first status query and the closing one, which are the same in
        // all cases.
        QByteArrayList middle;
    };
    // A file open for add is not in the depot, so there is nothing to move: the old path is
    // reverted and the new one added. A submitted file must be open for edit before it can be
    // moved, so a refused edit ends the operation without a "move".
    const QList<Case> cases = {
        {"added", "add", false, {"revert " + from.toUtf8(), "add " + to.toUtf8()}},
        {"submitted", "", false, {"edit " + from.toUtf8(), "move " + joined({from, to})}},
        {"edit refused", "", true, {"edit " + from.toUtf8()}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QByteArray action = c.action;
        answerStatus([action](const QByteArray& path) {
            Server::Fields fields = {{"clientFile", path}, {"depotFile", "//depot/x"}};
            // A file that is not open has no action field at all, so an empty action is left out
            // and not sent as an empty value.
            if (!action.isEmpty())
                fields.append(std::make_pair(QByteArray("action"), action));
            return fields;
        });
        const bool refuse = c.editRefused;
        // Set again in each round, so that a round does not inherit the refusal of another.
        server.on("edit", [refuse, from](const QByteArrayList&, ClientUser* ui) {
            if (refuse)
                Server::sendMessage(ui, Error::E_FAILED, from.toUtf8() + " - can't edit exclusive file already opened");
        });
        server.clearCalls();
        PerforceRenameFileOperation rename(from, to, info);
        runOperation(rename);
        // The closing query names both paths even after a refused edit.
        const QByteArrayList expected =
            QByteArrayList{"fstat -Or " + from.toUtf8()} + c.middle + QByteArrayList{"fstat -Or " + joined({from, to})};
        EXPECT_EQ(server.commands(), expected);
    }
}

TEST_F(PerforceFileOperationsTest, RevertRevertsOnlyOpenedFilesAndDeletesARevertedAdd)
{
    const QString added = makeFile(QStringLiteral("new.txt"));
    server.on("opened", [](const QByteArrayList&, ClientUser* ui) {
        // The file is reported by its depot path; the "where" answer below leads back to the local
        // path that has to be deleted.
        Server::sendRecord(ui, {{"depotFile", "//depot/new.txt"}, {"action", "add"}});
    });
    server.on("where", [added](const QByteArrayList& arguments, ClientUser* ui) {
        Server::sendRecord(ui, {{"depotFile", "//depot/new.txt"}, {"path", added.toUtf8()}});
        Q_UNUSED(arguments);
    });
    server.on("revert", [added](const QByteArrayList&, ClientUser* ui) {
        Server::sendRecord(ui, {{"clientFile", added.toUtf8()}, {"action", "abandoned"}});
    });
    // After the revert the server knows nothing of the file.
    server.on("fstat", [added](const QByteArrayList&, ClientUser* ui) {
        Server::sendMessage(ui, Error::E_WARN, added.toUtf8() + " - no such file(s).");
    });
    for (const bool unchangedOnly : {true, false})
    {
        // The round before has deleted the file, so it is created again.
        makeFile(QStringLiteral("new.txt"));
        server.clearCalls();
        PerforceRevertFilesOperation revert({dir.path()}, unchangedOnly, info);
        runOperation(revert);
        const QByteArrayList commands = server.commands();
        // Entries 0 and 2 are read below, so a shorter list has to end the test here.
        ASSERT_GE(commands.size(), 3);
        // The dots follow the folder's path without a slash in between, which covers whatever lies
        // below it.
        EXPECT_EQ(commands.at(0), (dir.path() + QStringLiteral("...")).toUtf8().prepend("opened "));
        // The revert names the opened file and not the folder that was passed in. The flag "-a"
        // limits it to unchanged files.
        EXPECT_EQ(commands.at(2), unchangedOnly ? QByteArray("revert -a //depot/new.txt")
                                                : QByteArray("revert //depot/new.txt"));
        EXPECT_FALSE(QFile::exists(added));
        // The file has to be counted once, in one of the two lists; which one is left open here.
        EXPECT_EQ(revert.unchangedFiles.size() + revert.changedFiles.size(), 1);
    }

    // An empty handler means that no file is open, so the operation has nothing to map, revert or
    // query.
    server.on("opened", [](const QByteArrayList&, ClientUser*) {});
    server.clearCalls();
    PerforceRevertFilesOperation nothing({dir.path()}, false, info);
    runOperation(nothing);
    EXPECT_EQ(server.commands().size(), 1) << "only \"opened\"";
}
