/*
 * Runs the operations behind a check-in against a scripted server and compares the commands they
 * send, and the results they leave, with the expected ones. The fixture answers "opened", "where"
 * and "fstat" from three fields, opened, actions and lockedByOthers, which a test changes to put
 * the server into another state. A test builds an operation, hands it to runOperation and then
 * reads the operation's lists, statuses and error text. The server's record of commands grows
 * until clearCalls, so it has to be cleared before a further run whose commands are checked.
 */
#include "PerforceTestSupport.h"
#include "ScriptedP4Server.h"

#include "SourceControl/Perforce/PerforceCheckinOperations.h"
#include "SourceControl/SourceControlProvider.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Server = ScriptedP4Server;

namespace
{
// Local paths below a folder that exists, so that their letter case is kept.
QString local(const char* name)
{
    return QDir::tempPath() + QStringLiteral("/p4-no-such-project/") + QLatin1String(name);
}

class PerforceCheckinOperationsTest : public ::testing::Test
{
protected:
    PerforceCheckinOperationsTest()
    {
        info = testConnectionInfo(&connection);
        info.connectToServer();
        // Drops whatever connecting has recorded, so that commands() begins with the first command
        // of the tested operation.
        server.clearCalls();
        // Two opened files; "where" maps depot path and local path into each other.
        server.on("opened", [this](const QByteArrayList&, ClientUser* ui) {
            // The list is read when the command arrives, so a test may change it after
            // construction. Each file is reported as "edit" here whatever actions holds; the
            // differing action comes from "fstat".
            for (const QByteArray& depot : opened)
                Server::sendRecord(ui, {{"depotFile", depot}, {"action", "edit"}});
        });
        server.on("where", [](const QByteArrayList& arguments, ClientUser* ui) {
            // The part after the last slash is the key: "//depot/a.txt" and a local path ending in
            // "/a.txt" both give "a.txt", so one answer serves both directions. Just the first
            // argument is answered.
            const QByteArray name = arguments.value(0).mid(arguments.value(0).lastIndexOf('/') + 1);
            Server::sendRecord(ui, {{"depotFile", "//depot/" + name}, {"clientFile", "//ws/" + name},
                                    {"path", local(name.constData()).toUtf8()}});
        });
        server.on("fstat", [this](const QByteArrayList& arguments, ClientUser* ui) {
            // The first argument is the flag "-Or", so the paths start at the second.
            for (const QByteArray& path : arguments.mid(1))
            {
                const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
                Server::Fields fields = {{"clientFile", local(name.constData()).toUtf8()},
                                         {"depotFile", "//depot/" + name},
                                         {"action", actions.value(name, "edit")}};
                // The lock is told by the presence of the field, not by its value, which is empty.
                // A file counts as locked by the user unless its name is listed here, even before
                // a "lock" command.
                if (!lockedByOthers.contains(name))
                    fields.append(std::make_pair(QByteArray("ourLock"), QByteArray()));
                Server::sendRecord(ui, fields);
            }
        });
    }

    Server server;
    P4Connection connection;
    P4ConnectionInfo info;
    QByteArrayList opened = {"//depot/a.txt", "//depot/b.wav"};
    // Bare file names such as "b.wav", without a folder.
    QSet<QByteArray> lockedByOthers;
    // Open action by bare file name; a name that is missing here is answered as "edit".
    QHash<QByteArray, QByteArray> actions;
};
} // namespace

TEST_F(PerforceCheckinOperationsTest, PendingChangesAreSortedByActionOnceEach)
{
    actions = {{"a.txt", "add"}, {"b.wav", "delete"}};
    // The server now lists a.txt twice, and the result must still hold it once.
    opened << "//depot/a.txt";
    PerforcePendingChangesQueryOperation query({local("")}, info);
    runOperation(query);
    EXPECT_EQ(query.openedForAdd, QStringList{local("a.txt")});
    EXPECT_EQ(query.openedForDelete, QStringList{local("b.wav")});
    EXPECT_TRUE(query.openedForEdit.isEmpty());
    EXPECT_TRUE(query.modifiedFileStats().isEmpty());
}

TEST_F(PerforceCheckinOperationsTest, LockingPendingChangesTakesTheSubmitKey)
{
    const QString key = local("Game.zproj");
    // The key file is not opened yet, so the operation opens it with "edit" and puts it last in
    // the same "lock" command as the pending files.
    PerforcePendingChangesLockOperation lock({local("")}, {}, key, true, info);
    runOperation(lock);
    EXPECT_TRUE(lock.errorText().isEmpty());
    const QByteArrayList commands = server.commands();
    EXPECT_TRUE(commands.contains("edit " + key.toUtf8()));
    EXPECT_TRUE(commands.contains("lock //depot/a.txt //depot/b.wav " + key.toUtf8()));
    EXPECT_FALSE(commands.contains(QByteArray("unlock //depot/a.txt //depot/b.wav ") + key.toUtf8()));
    // Exactly one status may carry the mark of the submit key, although three files were locked.
    int keyLocks = 0;
    for (const SourceControlFileStat& stat : lock.modifiedFileStats())
        keyLocks += stat.action == SourceControlFileStat::SubmitKeyLock ? 1 : 0;
    EXPECT_EQ(keyLocks, 1);

    // Another user holds the key: everything is given back.
    lockedByOthers = {"Game.zproj"};
    // The record still holds the "edit" and "lock" of the first run, which must not mix with the
    // commands of this one.
    server.clearCalls();
    PerforcePendingChangesLockOperation refused({local("")}, {}, key, true, info);
    runOperation(refused);
    EXPECT_EQ(refused.errorText(),
              QStringLiteral("Another user has a lock on the project at the moment. Please try again in a few minutes."));
    // The key file was opened for the lock alone, so it is reverted when the lock is refused.
    EXPECT_TRUE(server.commands().contains("revert -a " + key.toUtf8()));
    // The two pending files are released as well, although their locks were obtained.
    EXPECT_TRUE(server.commands().contains("unlock //depot/a.txt //depot/b.wav " + key.toUtf8()));
    for (const SourceControlFileStat& stat : refused.modifiedFileStats())
        EXPECT_NE(stat.action, int(SourceControlFileStat::SubmitKeyLock));

    // An ordinary file locked by someone else is no failure, and the others stay locked.
    lockedByOthers = {"b.wav"};
    server.clearCalls();
    PerforcePendingChangesLockOperation partial({local("")}, {}, key, true, info);
    runOperation(partial);
    EXPECT_TRUE(partial.errorText().isEmpty());
    for (const QByteArray& command : server.commands())
        EXPECT_FALSE(command.startsWith("unlock"));

    // Already opened by the user: not opened again, not marked.
    opened << "//depot/Game.zproj";
    lockedByOthers.clear();
    server.clearCalls();
    PerforcePendingChangesLockOperation open({local("")}, {}, key, true, info);
    runOperation(open);
    EXPECT_FALSE(server.commands().contains("edit " + key.toUtf8()));
    for (const SourceControlFileStat& stat : open.modifiedFileStats())
        EXPECT_NE(stat.action, int(SourceControlFileStat::SubmitKeyLock));
}

TEST_F(PerforceCheckinOperationsTest, NothingPendingIsReportedOnlyWhenAsked)
{
    // With an empty list the handler sends no record, so "opened" gets an empty answer.
    opened.clear();
    for (const bool report : {true, false})
    {
        server.clearCalls();
        PerforcePendingChangesLockOperation lock({local("")}, {}, local("Game.zproj"), report, info);
        runOperation(lock);
        EXPECT_EQ(lock.errorText(), report ? QStringLiteral("No pending changes") : QString());
        // The single command is the question for opened files: the key file is neither opened nor
        // locked when there is nothing to submit.
        EXPECT_EQ(server.commands().size(), 1);
    }
    server.clearCalls();
    PerforcePendingChangesUnlockOperation unlock({local("")}, {}, QString(), info);
    runOperation(unlock);
    EXPECT_EQ(server.commands().size(), 1) << "only \"opened\"";
}

TEST_F(PerforceCheckinOperationsTest, CheckInReopensByTypeSubmitsAndKeepsFilesOpen)
{
    server.on("change", [this](const QByteArrayList&, ClientUser* ui) {
        // Reading the form is what makes it show up in forms() below. The number 42 in the reply
        // is the one that the following commands carry after "-c".
        server.inputForm(ui);
        Server::sendMessage(ui, Error::E_INFO, "Change 42 created.");
    });
    const QStringList files = {local("a.txt"), local("b.wav"), local("c.bin")};
    const SuffixTypes types;
    // The second list names the files to stay open: a.txt alone is opened again by "edit" after
    // the submit.
    PerforceSubmitChangesOperation submit(QStringLiteral("Fix\nthe mix"), files, {local("a.txt")},
                                          local("Game.zproj"), info, &types);
    runOperation(submit);
    // The line break in the description becomes a line break and a tab, since an unindented line
    // would start a new field of the form.
    EXPECT_EQ(server.forms(), QByteArrayList{"Change: new\nDescription:Fix\n\tthe mix"});
    const QByteArrayList commands = server.commands();
    // The order matters: the files move into change 42 first, and the key file is reverted before
    // the submit without having been moved there. The suffix .bin has no type, so c.bin is
    // reopened without "-t". The last query covers the three files and not the key.
    const QByteArrayList expected = {
        "change -i",
        "reopen -c 42 -t text " + local("a.txt").toUtf8(),
        "reopen -c 42 -t binary " + local("b.wav").toUtf8(),
        "reopen -c 42 " + local("c.bin").toUtf8(),
        "fstat -Or " + local("Game.zproj").toUtf8(),
        "revert -a " + local("Game.zproj").toUtf8(),
        "submit -c 42",
        "edit " + local("a.txt").toUtf8(),
        "fstat -Or " + files.join(QLatin1Char(' ')).toUtf8(),
    };
    EXPECT_EQ(commands, expected);
    EXPECT_TRUE(submit.errorText().isEmpty());

    // Without a change number there is nothing to reopen or submit into, so the operation has to
    // end after this one command.
    server.on("change", [](const QByteArrayList&, ClientUser* ui) {
        Server::sendMessage(ui, Error::E_FAILED, "Error in change form.");
    });
    server.clearCalls();
    PerforceSubmitChangesOperation refused(QStringLiteral("x"), files, {}, QString(), info, &types);
    runOperation(refused);
    EXPECT_EQ(server.commands(), QByteArrayList{"change -i"});
    EXPECT_EQ(refused.errorText(), QStringLiteral("Error in change form.\n"));
}
