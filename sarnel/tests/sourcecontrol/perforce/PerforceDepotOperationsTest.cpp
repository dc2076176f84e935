/*
 * Tests the operations that look into the depot: listing depots and folders, finding files by
 * name, mapping local files, printing revisions and detecting work done offline. The fixture
 * connects to a scripted server that knows two depots, and each test adds handlers for the further
 * commands its operation sends. Results are read from the operation's fields or through signal
 * spies, which have to be attached before runOperation because the signals are sent during the
 * run. The last test also needs real files on disk, as it compares a local folder with what the
 * server reports.
 */
#include "PerforceTestSupport.h"
#include "ScriptedP4Server.h"

#include "SourceControl/Perforce/PerforceDepotOperations.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Server = ScriptedP4Server;

namespace
{
class PerforceDepotOperationsTest : public ::testing::Test
{
protected:
    PerforceDepotOperationsTest()
    {
        info = testConnectionInfo(&connection);
        info.connectToServer();
        server.clearCalls();
        server.on("depots", [](const QByteArrayList&, ClientUser* ui) {
            // The answer is a pattern without leading slashes; the operation turns "depot/..."
            // into "//depot".
            Server::sendRecord(ui, {{"map", "depot/..."}});
            Server::sendRecord(ui, {{"map", "assets/..."}});
        });
    }

    Server server;
    P4Connection connection;
    P4ConnectionInfo info;
};
} // namespace

TEST_F(PerforceDepotOperationsTest, DepotsAndSubfoldersWithTheirWildcards)
{
    PerforceDepotsOperation depots(info);
    runOperation(depots);
    EXPECT_EQ(depots.depots, (QStringList{"//depot", "//assets"}));

    server.on("dirs", [](const QByteArrayList& arguments, ClientUser* ui) {
        Server::sendRecord(ui, {{"dir", arguments.value(0).replace("*", "Game")}});
    });
    // Three spellings of the same folder, with a wildcard, with a closing slash and bare, must
    // lead to one and the same question.
    const QList<std::pair<QString, QByteArray>> cases = {
        {QStringLiteral("//depot/..."), "dirs //depot/*"},
        {QStringLiteral("//depot/"), "dirs //depot/*"},
        {QStringLiteral("//depot"), "dirs //depot/*"},
    };
    for (const auto& c : cases)
    {
        server.clearCalls();
        PerforceSubdirectoriesOperation dirs(c.first, info);
        runOperation(dirs);
        EXPECT_EQ(server.commands(), QByteArrayList{c.second});
        EXPECT_EQ(dirs.subdirectories, QStringList{"//depot/Game"});
    }
}

TEST_F(PerforceDepotOperationsTest, FindFilesSearchesEveryDepotOrTheWorkspaceView)
{
    server.on("files", [](const QByteArrayList&, ClientUser* ui) {
        Server::sendRecord(ui, {{"depotFile", "//depot/Game/Game.zproj"}, {"rev", "2"}, {"action", "edit"}});
        Server::sendRecord(ui, {{"depotFile", "//assets/Game.zproj"}, {"rev", "3"}, {"action", "delete"}});
    });
    PerforceFindFilesOperation everywhere(QStringLiteral("Game.zproj"), info);
    QSignalSpy found(&everywhere, &SourceControlFindFilesOperation::fileFound);
    runOperation(everywhere);
    // Without a workspace the depots are asked for first, and then a single "files" command
    // carries one pattern for each of them.
    EXPECT_EQ(server.commands(),
              (QByteArrayList{"depots", "files //depot/.../Game.zproj //assets/.../Game.zproj"}));
    EXPECT_EQ(found.size(), 1) << "deleted files are no finds";

    // With a workspace named, the search takes another path: it looks for the name among the
    // user's own workspaces and then searches that workspace's view.
    info.client = QStringLiteral("ws");
    server.on("clients", [](const QByteArrayList&, ClientUser* ui) {
        Server::sendRecord(ui, {{"client", "ws"}, {"Host", "PC1"}});
    });
    server.on("client", [](const QByteArrayList&, ClientUser* ui) {
        // The second view line starts with a minus and excludes its folder, so no search pattern
        // may come from it.
        Server::sendRecord(ui, {{"Client", "ws"},
                                {"View0", "//depot/Game/... //ws/Game/..."},
                                {"View1", "-//depot/Game/Cache/... //ws/Game/Cache/..."}});
    });
    server.clearCalls();
    PerforceFindFilesOperation inView(QStringLiteral("Game.zproj"), info);
    runOperation(inView);
    // The one including view line gives two patterns. "//depot/Game/.../Game.zproj" needs a folder
    // between the two slashes, so a file directly in Game has to be named by itself.
    EXPECT_EQ(server.commands(), (QByteArrayList{"clients -u alice", "client -o",
                                                 "fstat -Or //depot/Game/.../Game.zproj //depot/Game/Game.zproj"}));

    // This name is not in the answer to "clients", so the operation stops there and neither reads
    // a view nor searches.
    info.client = QStringLiteral("someone-elses");
    server.clearCalls();
    PerforceFindFilesOperation notMine(QStringLiteral("Game.zproj"), info);
    runOperation(notMine);
    EXPECT_EQ(server.commands(), QByteArrayList{"clients -u alice"});
}

TEST_F(PerforceDepotOperationsTest, FileMappingAndPrintedRevisions)
{
    const QString inside = QDir::tempPath() + QStringLiteral("/p4-no-such/in.txt");
    const QString outside = QDir::tempPath() + QStringLiteral("/p4-no-such/out.txt");
    // One file is answered with a record and the other with a warning, as the server does for a
    // path outside the workspace's view.
    server.on("where", [inside, outside](const QByteArrayList&, ClientUser* ui) {
        Server::sendRecord(ui, {{"depotFile", "//depot/in.txt"}, {"clientFile", "//ws/in.txt"}, {"path", inside.toUtf8()}});
        Server::sendMessage(ui, Error::E_WARN, outside.toUtf8() + " - file(s) not in client view.");
    });
    PerforceDetermineFileMappingOperation mapping({inside, outside}, info);
    QSignalSpy found(&mapping, &DetermineFileMappingOperation::fileFound);
    QSignalSpy result(&mapping, &SourceControlFilesOperation::filesMapping);
    runOperation(mapping);
    EXPECT_EQ(found.size(), 1);
    ASSERT_EQ(result.size(), 1);
    // One signal carries both lists: first the files that have a place in the depot, then the
    // rest.
    EXPECT_EQ(result.at(0).at(0).toStringList(), QStringList{inside});
    EXPECT_EQ(result.at(0).at(1).toStringList(), QStringList{outside});

    server.clearCalls();
    // Revision 0 asks for the head and adds nothing to the depot path, while revision 3 adds "#3".
    // The "#" in the target names is part of the file name and is passed on as it stands.
    PerforcePrintRevisionToFileOperation print(
        {{QStringLiteral("//depot/a.wav"), QStringLiteral("/tmp/a.wav#head"), 0},
         {QStringLiteral("//depot/a.wav"), QStringLiteral("/tmp/a.wav#3"), 3}},
        info);
    runOperation(print);
    EXPECT_EQ(server.commands(), (QByteArrayList{"print -q -o /tmp/a.wav#head //depot/a.wav",
                                                 "print -q -o /tmp/a.wav#3 //depot/a.wav#3"}));
    // The list runs empty as the entries are printed, so nothing may be left in it after a full
    // run.
    EXPECT_TRUE(print.entries.isEmpty());
}

TEST_F(PerforceDepotOperationsTest, OfflineWorkIsOpenedForAddEditAndDelete)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("Sounds")));
    // The file is closed when the local object goes out of scope, so the content is on disk before
    // the operation reads it.
    const auto write = [&](const QString& name) {
        QFile file(root + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return file.fileName();
    };
    const QString created = write(QStringLiteral("Sounds/new.wav"));
    const QString changed = write(QStringLiteral("changed.txt"));
    const QString same = write(QStringLiteral("same.txt"));
    // This path is not created on disk; the server alone knows the file, which is how a local
    // deletion looks.
    const QString deleted = root + QStringLiteral("/Sounds/gone.wav");

    server.on("where", [root](const QByteArrayList& arguments, ClientUser* ui) {
        for (const QByteArray& folder : arguments)
        {
            // Replaces the local root by its depot folder: the root followed by "/Sounds" becomes
            // "//depot/Game/Sounds".
            const QByteArray depot = "//depot/Game" + folder.mid(root.toUtf8().size());
            Server::sendRecord(ui, {{"depotFile", depot}, {"clientFile", "//ws"}, {"path", folder}});
        }
    });
    // The same four files are returned whichever folders are asked for. The last one is deleted at
    // head, so its absence on disk is no local change.
    server.on("files", [](const QByteArrayList&, ClientUser* ui) {
        Server::sendRecord(ui, {{"depotFile", "//depot/Game/changed.txt"}, {"action", "edit"}});
        Server::sendRecord(ui, {{"depotFile", "//depot/Game/same.txt"}, {"action", "add"}});
        Server::sendRecord(ui, {{"depotFile", "//depot/Game/Sounds/gone.wav"}, {"action", "add"}});
        Server::sendRecord(ui, {{"depotFile", "//depot/Game/Sounds/old.wav"}, {"action", "delete"}});
    });
    server.on("fstat", [=](const QByteArrayList& arguments, ClientUser* ui) {
        const QByteArray prefix = "//depot/Game";
        for (const QByteArray& path : arguments.mid(1))
        {
            // The new file is asked for by its local path and is unknown to the server, which is
            // what leads to "add".
            if (path == created.toUtf8())
            {
                Server::sendMessage(ui, Error::E_WARN, path + " - no such file(s).");
                continue;
            }
            // Other local paths get no answer at all; the statuses used here belong to depot
            // paths.
            if (!path.startsWith(prefix))
                continue;
            const QByteArray local = root.toUtf8() + path.mid(prefix.size());
            // Revision 2 returns in the "diff" command below as the "#2" behind the local path.
            Server::sendRecord(ui, {{"depotFile", path}, {"clientFile", local}, {"haveRev", "2"}});
        }
    });
    server.on("diff", [changed](const QByteArrayList& arguments, ClientUser* ui) {
        // The first two arguments are flags. The third is the path with its revision, such as
        // "changed.txt#2", so only its beginning is compared.
        const bool differs = arguments.value(2).startsWith(changed.toUtf8());
        Server::sendRecord(ui, {{"status", differs ? "diff" : "same"}});
    });
    // Files are examined when named; a folder contributes the server's files, so that those
    // deleted locally are found.
    PerforceIdentifyLocalChangesOperation identify({root, created, changed, same}, info);
    runOperation(identify);
    const QByteArrayList commands = server.commands();
    const auto has = [&](const QByteArray& command) { return commands.contains(command); };
    EXPECT_TRUE(has("edit " + changed.toUtf8()));
    EXPECT_TRUE(has("add " + created.toUtf8()));
    EXPECT_TRUE(has("revert -k " + deleted.toUtf8()));
    EXPECT_TRUE(has("delete " + deleted.toUtf8()));
    EXPECT_TRUE(has("unlock " + changed.toUtf8()));
    EXPECT_TRUE(has("unlock " + deleted.toUtf8()));
    // The order of the two folders is not fixed, so either one is accepted.
    EXPECT_TRUE(has("files //depot/Game/* //depot/Game/Sounds/*") || has("files //depot/Game/Sounds/* //depot/Game/*"));
    EXPECT_TRUE(has("diff -f -sl " + same.toUtf8() + "#2"));
    for (const QByteArray& command : commands)
        EXPECT_FALSE(command.contains("old.wav")) << "deleted at head: not examined";
    // The closing query takes the paths as they were given and adds the deleted file, which was
    // found through the server and not named by the caller.
    const QStringList finalQuery = {root, created, changed, same, deleted};
    EXPECT_EQ(commands.last(), "fstat -Or " + finalQuery.join(QLatin1Char(' ')).toUtf8());
}
