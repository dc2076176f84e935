/*
 * Feeds scripted records and messages to the result handlers of the Perforce commands and checks
 * what they make of them: per-file results, statuses, signals, names and path mappings. sendRecord
 * delivers one tagged result and sendMessage one server message with a severity; the test then
 * reads the handler's getters or the lists that its signals filled. Handlers that assign messages
 * to files need setFiles before the first message. Paths meant to take on their spelling on disk
 * point to a real file in a temporary folder, the others to files that do not exist.
 */
#include "ScriptedP4Server.h"

#include "SourceControl/Perforce/P4CollectorClientUsers.h"
#include "SourceControl/Perforce/P4FileCmdClientUser.h"
#include "SourceControl/Perforce/P4FileSignalClientUsers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Server = ScriptedP4Server;

namespace
{
// Paths that do not exist below a folder that does, so their letter case stays as written.
const QString FileA = QDir::tempPath() + QStringLiteral("/p4-no-such-root/Game/a.txt");
const QString FileB = QDir::tempPath() + QStringLiteral("/p4-no-such-root/Game/b.txt");
} // namespace

TEST(P4FileResultTest, ErrorsAreAttributedToTheFilesTheyName)
{
    // In the text, %a and %b stand for the two test files, whose paths depend on the machine and
    // are filled in by the loop.
    struct Case
    {
        const char* text;
        int severity;
        int resultA;
        int resultB;
    };
    const QByteArray a = FileA.toUtf8();
    const QByteArray b = FileB.toUtf8();
    // The wording picks the result, not the severity. A message that names both files marks both,
    // a named file with an unfamiliar phrase gets the general error, and a familiar phrase without
    // a known path marks neither file.
    const QList<Case> cases = {
        {"%a - no such file(s).", Error::E_WARN, P4FileResultNoSuchFile, P4FileResultNone},
        {"%a - file(s) not on client.", Error::E_FAILED, P4FileResultNotOnClient, P4FileResultNone},
        {"Path '%a' is not under client's root '/c'.", Error::E_FAILED, P4FileResultNotUnderRoot, P4FileResultNone},
        {"%a, %b - can't edit exclusive file.", Error::E_WARN, P4FileResultOtherError, P4FileResultOtherError},
        // The first phrase in the order of the tests wins.
        {"%a - file(s) not on client, no such file(s).", Error::E_WARN, P4FileResultNoSuchFile, P4FileResultNone},
        {"some other path - no such file(s).", Error::E_WARN, P4FileResultNone, P4FileResultNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        P4FileCmdClientUser handler;
        handler.setFiles({FileA, FileB});
        QByteArray text(c.text);
        text.replace("%a", a).replace("%b", b);
        Server::sendMessage(&handler, c.severity, text);
        EXPECT_EQ(handler.fileResult(FileA), c.resultA);
        EXPECT_EQ(handler.fileResult(FileB), c.resultB);
        // The text is kept even when no file could be matched, and warnings are kept like
        // failures.
        EXPECT_EQ(handler.errorText(), QString::fromUtf8(text + '\n'));
    }
    // Without setFiles the handler knows no files, and asking for a result gives None instead of
    // failing.
    P4FileCmdClientUser handler;
    EXPECT_FALSE(handler.hasFile(FileA));
    EXPECT_EQ(handler.fileResult(FileA), P4FileResultNone);
}

TEST(P4FstatTest, AnUnknownFileGetsAStatusWithoutDepotFileAndNoError)
{
    P4CmdFstat fstat;
    fstat.setFiles({FileA});
    int received = 0;
    QObject::connect(&fstat, &P4CmdFstat::statReceived, [&](const SourceControlFileStat&) { ++received; });
    // For fstat, a file unknown to the server is an answer and not an error. The message becomes a
    // status with the local path and a time, and neither the file result nor the error text is
    // touched.
    Server::sendMessage(&fstat, Error::E_WARN, FileA.toUtf8() + " - no such file(s).");
    EXPECT_EQ(received, 1);
    ASSERT_EQ(fstat.fileStats().size(), 1);
    EXPECT_EQ(fstat.fileStats().at(0).clientFile, FileA);
    EXPECT_EQ(fstat.fileStats().at(0).action, int(SourceControlFileStat::None));
    EXPECT_TRUE(fstat.fileStats().at(0).depotFile.isEmpty());
    EXPECT_TRUE(fstat.fileStats().at(0).statTime.isValid());
    EXPECT_EQ(fstat.fileResult(FileA), P4FileResultNone);
    EXPECT_TRUE(fstat.errorText().isEmpty());

    // The plain status handler ignores messages entirely.
    P4FileStatCmdClientUser opened;
    opened.setFiles({FileA});
    Server::sendMessage(&opened, Error::E_WARN, FileA.toUtf8() + " - file(s) not opened on this client.");
    EXPECT_TRUE(opened.errorText().isEmpty());
    EXPECT_EQ(opened.fileResult(FileA), P4FileResultNone);
}

TEST(P4FstatTest, RecordsMapToStatuses)
{
    // The record mixes the awkward inputs: "3x" counts as 3 from its leading digits, ourLock and
    // isMapped are true by being present although their values are empty, and the head revision is
    // missing so that movedRev can take its place.
    const Server::Fields record = {{"depotFile", "//depot/Game/a.txt"},
                                   {"clientFile", FileA.toUtf8()},
                                   {"movedFile", "//depot/Game/old.txt"},
                                   {"movedRev", "7"},
                                   {"haveRev", "3x"},
                                   {"resolveBaseRev0", "2"},
                                   {"headChange", "1234"},
                                   {"headAction", "delete"},
                                   {"action", "edit"},
                                   {"ourLock", ""},
                                   {"isMapped", ""},
                                   {"otherOpen", "2"},
                                   {"otherOpen0", "bob@ws"},
                                   {"otherAction0", "move/add"},
                                   {"otherChange0", "default"},
                                   {"otherOpen1", "carol@ws2"},
                                   {"otherLock1", ""}};
    // Both handlers get the same record, so the differences checked below are exactly what fstat
    // adds to the plain status handler: the moved revision and the conflict flag.
    P4CmdFstat fstat;
    Server::sendRecord(&fstat, record);
    P4FileStatCmdClientUser plain;
    Server::sendRecord(&plain, record);
    ASSERT_EQ(fstat.fileStats().size(), 1);
    ASSERT_EQ(plain.fileStats().size(), 1);
    const SourceControlFileStat s = fstat.fileStats().at(0);
    EXPECT_EQ(s.depotFile, QStringLiteral("//depot/Game/a.txt"));
    EXPECT_EQ(s.movedFile, QStringLiteral("//depot/Game/old.txt"));
    EXPECT_EQ(s.headRevision, 7);
    EXPECT_EQ(plain.fileStats().at(0).headRevision, 0) << "movedRev is read by fstat only";
    EXPECT_EQ(s.haveRevision, 3);
    EXPECT_EQ(s.baseRevision, 2);
    EXPECT_EQ(s.headChange, QStringLiteral("1234"));
    EXPECT_EQ(s.headAction, int(SourceControlFileStat::Delete));
    EXPECT_EQ(s.action, int(SourceControlFileStat::Edit));
    EXPECT_TRUE(s.locked);
    EXPECT_TRUE(s.isMapped);
    EXPECT_TRUE(s.hasUnresolvedConflicts) << "edited while deleted at head";
    EXPECT_FALSE(plain.fileStats().at(0).hasUnresolvedConflicts);
    // otherOpen gives the count, and the numbered fields from 0 to 1 are collected per user. The
    // second user has no otherAction1, which leaves the action at None, while the empty otherLock1
    // still counts as a lock.
    ASSERT_EQ(s.otherUserStats.size(), 2);
    EXPECT_EQ(s.otherUserStats.at(0).otherUser, QStringLiteral("bob@ws"));
    EXPECT_EQ(s.otherUserStats.at(0).otherAction, int(SourceControlFileStat::MovedTo));
    EXPECT_FALSE(s.otherUserStats.at(0).otherLocked);
    EXPECT_EQ(s.otherUserStats.at(0).otherChangelist, QStringLiteral("default"));
    EXPECT_EQ(s.otherUserStats.at(1).otherAction, int(SourceControlFileStat::None));
    EXPECT_TRUE(s.otherUserStats.at(1).otherLocked);

    struct ConflictCase
    {
        const char* headAction;
        const char* action;
        bool conflict;
    };
    // A conflict needs a head that was deleted or moved away and a local edit or add. So
    // "move/delete" with "add" is one, deleting what is already deleted is not, "branch" is no
    // action the handler knows, and an edit on top of an edited head is no conflict here.
    const QList<ConflictCase> conflicts = {{"delete", "delete", false}, {"move/delete", "add", true},
                                           {"delete", "branch", false}, {"edit", "edit", false}};
    for (const ConflictCase& c : conflicts)
    {
        P4CmdFstat handler;
        Server::sendRecord(&handler, {{"clientFile", FileB.toUtf8()}, {"headAction", c.headAction}, {"action", c.action}});
        EXPECT_EQ(handler.fileStats().at(0).hasUnresolvedConflicts, c.conflict) << c.headAction << " " << c.action;
    }
}

TEST(P4FstatTest, StatusesAreKeyedByLocalElseDepotPathAndRepeatedOnesStillSignal)
{
    P4CmdFstat fstat;
    int received = 0;
    QObject::connect(&fstat, &P4CmdFstat::statReceived, [&](const SourceControlFileStat&) { ++received; });
    Server::sendRecord(&fstat, {{"clientFile", FileA.toUtf8()}, {"headRev", "1"}});
    // A second record under the same key signals again but does not replace the stored status: the
    // revision stays 1, not 2. Three records therefore give three signals and two list entries.
    Server::sendRecord(&fstat, {{"clientFile", FileA.toUtf8()}, {"headRev", "2"}});
    // An empty clientFile counts as missing, so this status is stored under its depot path.
    Server::sendRecord(&fstat, {{"clientFile", ""}, {"depotFile", "//depot/x.txt"}, {"headRev", "4"}});
    EXPECT_EQ(received, 3);
    ASSERT_EQ(fstat.fileStats().size(), 2);
    EXPECT_EQ(fstat.fileStat(FileA).headRevision, 1);
    EXPECT_EQ(fstat.fileStat(QStringLiteral("//depot/x.txt")).headRevision, 4);
    // Reading an unknown key enters a default, but not into the list.
    EXPECT_EQ(fstat.fileStat(FileB).headRevision, 0);
    EXPECT_EQ(fstat.fileStats().size(), 2);
    fstat.clearFileStats();
    EXPECT_TRUE(fstat.fileStats().isEmpty());
}

TEST(P4FstatTest, ActionWords)
{
    // Words are compared with their case, so "Edit" is unknown. Branch and integrate are valid
    // Perforce actions, but map to None like an unknown word.
    const QList<std::pair<QByteArray, int>> words = {
        {"edit", SourceControlFileStat::Edit},          {"add", SourceControlFileStat::Add},
        {"delete", SourceControlFileStat::Delete},      {"move/add", SourceControlFileStat::MovedTo},
        {"move/delete", SourceControlFileStat::MovedFrom}, {"branch", SourceControlFileStat::None},
        {"integrate", SourceControlFileStat::None},     {"Edit", SourceControlFileStat::None},
    };
    for (const auto& word : words)
        EXPECT_EQ(actionFromP4Name(word.first), word.second) << word.first.constData();
}

TEST(P4FilesTest, DepotRevisionsMapToHeadFields)
{
    P4CmdFiles files;
    // The record describes a revision in the depot, not an open file. Its plain "rev", "change"
    // and "action" therefore go to the head fields, and the status's own action stays None.
    Server::sendRecord(&files, {{"depotFile", "//depot/a.txt"}, {"rev", "5"}, {"change", "77"}, {"action", "add"},
                                {"type", "text"}});
    ASSERT_EQ(files.fileStats().size(), 1);
    const SourceControlFileStat s = files.fileStats().at(0);
    EXPECT_EQ(s.headRevision, 5);
    EXPECT_EQ(s.headChange, QStringLiteral("77"));
    EXPECT_EQ(s.headAction, int(SourceControlFileStat::Add));
    EXPECT_EQ(s.action, int(SourceControlFileStat::None));
}

TEST(P4FileSignalTest, ResolveRevertAndSyncNameTheirFilesInTheCaseOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString onDisk = dir.filePath(QStringLiteral("Sound.wav"));
    QFile file(onDisk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Differs from the file on disk in letter case alone. The handlers receive this spelling and
    // have to report the one on disk.
    const QString otherCase = dir.filePath(QStringLiteral("SOUND.WAV"));

    P4CmdResolve resolve;
    QStringList resolved;
    QObject::connect(&resolve, &P4CmdResolve::conflictResolved, [&](const QString& f) { resolved << f; });
    // The action has no influence on the resolve signal. What counts is clientFile, so the record
    // after this one, with a depot path alone, signals nothing.
    Server::sendRecord(&resolve, {{"clientFile", otherCase.toUtf8()}, {"action", "ignored"}});
    Server::sendRecord(&resolve, {{"depotFile", "//depot/x"}});
    EXPECT_EQ(resolved, QStringList{onDisk});

    P4CmdRevert revert;
    // The file is registered in the other spelling too, as a caller might pass it, while the
    // signal has to name it as it is on disk.
    revert.setFiles({otherCase, FileB});
    QList<std::pair<QString, bool>> reverted;
    int completed = 0;
    QObject::connect(&revert, &P4CmdRevert::fileReverted, [&](const QString& f, bool r) { reverted.append({f, r}); });
    QObject::connect(&revert, &P4CmdRevert::fileRevertCompleted, [&] { ++completed; });
    Server::sendRecord(&revert, {{"clientFile", otherCase.toUtf8()}});
    // For revert, a file that was not opened is signalled as not reverted, and the message also
    // stays in the error text.
    Server::sendMessage(&revert, Error::E_WARN, FileB.toUtf8() + " - file(s) not opened on this client.");
    // Completion is tied to Finished, so it has to be called by hand here. It signals once for the
    // whole command, not once per file.
    revert.Finished();
    ASSERT_EQ(reverted.size(), 2);
    EXPECT_EQ(reverted.at(0), std::make_pair(onDisk, true));
    EXPECT_EQ(reverted.at(1), std::make_pair(FileB, false));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(revert.errorText().isEmpty());
    EXPECT_EQ(revert.fileResult(FileB), P4FileResultNone) << "revert records no per-file results";

    P4CmdSync sync;
    QStringList added, updated, deleted;
    QObject::connect(&sync, &P4CmdSync::fileAdded, [&](const QString& f) { added << f; });
    QObject::connect(&sync, &P4CmdSync::fileUpdated, [&](const QString& f) { updated << f; });
    QObject::connect(&sync, &P4CmdSync::fileDeleted, [&](const QString& f) { deleted << f; });
    // The action word selects the signal. Of the five records, "refreshed" matches none and the
    // last has no clientFile, so each list ends up with a single file.
    Server::sendRecord(&sync, {{"clientFile", FileA.toUtf8()}, {"action", "added"}});
    Server::sendRecord(&sync, {{"clientFile", otherCase.toUtf8()}, {"action", "updated"}});
    Server::sendRecord(&sync, {{"clientFile", FileB.toUtf8()}, {"action", "deleted"}});
    Server::sendRecord(&sync, {{"clientFile", FileB.toUtf8()}, {"action", "refreshed"}});
    Server::sendRecord(&sync, {{"action", "added"}});
    // Sync takes this warning as information: the depot path goes into the opened files without
    // its "#4" revision, and no error is recorded.
    Server::sendMessage(&sync, Error::E_WARN, "//depot/Game/c.txt#4 - is opened and not being changed");
    // Being up to date is no error for sync, even when the server sends it as a failure, so the
    // error text stays empty.
    Server::sendMessage(&sync, Error::E_FAILED, "File(s) up-to-date.");
    EXPECT_EQ(added, QStringList{FileA});
    EXPECT_EQ(updated, QStringList{onDisk});
    EXPECT_EQ(deleted, QStringList{FileB});
    EXPECT_EQ(sync.openedFiles(), QSet<QString>{QStringLiteral("//depot/Game/c.txt")});
    EXPECT_TRUE(sync.errorText().isEmpty());
}

TEST(P4CollectorTest, ChangeFormAndNumber)
{
    P4ChangeClientUser change(QStringLiteral("Line one\nLine two"));
    QByteArray form;
    Error error;
    change.InputData(&form, &error);
    // Further lines of the description get a tab in front, because an unindented line would start
    // a new field of the form. The first line follows the colon directly.
    EXPECT_EQ(form, QByteArray("Change: new\nDescription:Line one\n\tLine two"));
    // The number is taken only from a message that says the change was created. "submitted" leaves
    // it at 0 although it carries a number, and so does a created message whose number cannot be
    // read.
    const QList<std::pair<QByteArray, int>> lines = {
        {"Change 123 submitted.", 0}, {"Change 123 created.", 123}, {"Change abc created.", 0}};
    for (const auto& line : lines)
    {
        P4ChangeClientUser handler(QString{});
        Server::sendMessage(&handler, Error::E_INFO, line.first);
        EXPECT_EQ(handler.changeNumber(), line.second) << line.first.constData();
    }
}

TEST(P4CollectorTest, ClientsUsersDepotsDirsAndDiffStatus)
{
    // The flag turns on the filter by host. "pc1" matches "PC1" regardless of case, and clients
    // with an empty or missing Host are kept because they are not bound to another machine. The
    // last record has the right host but no client name, so it adds nothing.
    P4ClientsClientUser clients(QStringLiteral("PC1"), true);
    Server::sendRecord(&clients, {{"client", "same"}, {"Host", "pc1"}});
    Server::sendRecord(&clients, {{"client", "empty"}, {"Host", ""}});
    Server::sendRecord(&clients, {{"client", "none"}});
    Server::sendRecord(&clients, {{"client", "other"}, {"Host", "PC2"}});
    Server::sendRecord(&clients, {{"Host", "PC1"}});
    EXPECT_EQ(clients.clientNames(), (QStringList{"same", "empty", "none"}));
    // With the filter off, the host given here has no effect and the client of PC2 is listed.
    P4ClientsClientUser unfiltered(QStringLiteral("PC1"), false);
    Server::sendRecord(&unfiltered, {{"client", "other"}, {"Host", "PC2"}});
    EXPECT_EQ(unfiltered.clientNames(), QStringList{"other"});

    P4UsersClientUser users;
    Server::sendRecord(&users, {{"User", "alice"}});
    Server::sendRecord(&users, {{"Email", "x"}});
    EXPECT_EQ(users.userNames(), QStringList{"alice"});
    // A failure without any text must still leave something to show, so the handler falls back to
    // a fixed sentence. A failure with text, as in the next handler, keeps its own words.
    Error silent;
    silent.SetSeverity(Error::E_FAILED);
    users.Message(&silent);
    EXPECT_EQ(users.errorText(), QStringLiteral("Unknown error has occurred. Please try a different settings."));
    P4UsersClientUser refused;
    Server::sendMessage(&refused, Error::E_FAILED, "Access denied.");
    EXPECT_EQ(refused.errorText(), QStringLiteral("Access denied.\n"));

    P4DepotsClientUser depots;
    Server::sendRecord(&depots, {{"map", "depot/..."}, {"name", "depot"}});
    Server::sendRecord(&depots, {{"name", "nomap"}});
    // The root is built from the map and not from the name: "depot/..." loses its "/..." and gains
    // the leading slashes. A depot without a map is left out.
    EXPECT_EQ(depots.depotRoots(), QStringList{"//depot"});

    P4DirsClientUser dirs;
    Server::sendRecord(&dirs, {{"dir", "//depot/Game"}});
    EXPECT_EQ(dirs.directories(), QStringList{"//depot/Game"});

    struct DiffCase
    {
        Server::Fields record;
        P4DiffStatus status;
    };
    // The not-on-client status is recognized inside a longer text. A word that is not recognized,
    // or a record without a status field, counts as the same.
    const QList<DiffCase> diffs = {{{{"status", "diff"}}, P4DiffStatusDiffers},
                                   {{{"status", "missing"}}, P4DiffStatusMissing},
                                   {{{"status", "a.txt - file(s) not on client"}}, P4DiffStatusNotOnClient},
                                   {{{"status", "same"}}, P4DiffStatusSame},
                                   {{{"depotFile", "x"}}, P4DiffStatusSame}};
    for (const DiffCase& c : diffs)
    {
        // Starting from a status other than Same shows that the last two rows are set by the
        // record and are not just the initial value.
        P4DiffStatusClientUser diff(P4DiffStatusNotOnClient);
        Server::sendRecord(&diff, c.record);
        EXPECT_EQ(diff.status(), c.status);
    }
    // Without a record the status given at construction remains, so it serves as the result when
    // the command returns nothing.
    EXPECT_EQ(P4DiffStatusClientUser(P4DiffStatusNotOnClient).status(), P4DiffStatusNotOnClient);
}

TEST(P4CollectorTest, WhereRecordsMappedAndUnmappedPaths)
{
    P4WhereClientUser where;
    Server::sendRecord(&where, {{"depotFile", "//depot/Game/a.txt"}, {"clientFile", "//ws/Game/a.txt"},
                                {"path", FileA.toUtf8()}});
    // The presence of "unmap" marks the path as excluded, although its value is empty. The entry
    // is kept under its local path with mapped set to false.
    Server::sendRecord(&where, {{"unmap", ""}, {"depotFile", "//depot/Game/b.txt"}, {"path", FileB.toUtf8()}});
    const QString outside = QDir::tempPath() + QStringLiteral("/p4-no-such/c.txt");
    // Paths outside the view arrive as messages. This one yields the text before the dash as the
    // path, the next one the text between the quotes, and both become unmapped entries.
    Server::sendMessage(&where, Error::E_WARN, outside.toUtf8() + " - file(s) not in client view.");
    const QString notUnder = QDir::tempPath() + QStringLiteral("/p4-no-such/d.txt");
    Server::sendMessage(&where, Error::E_FAILED, "Path '" + notUnder.toUtf8() + "' is not under client's root '/c'.");
    const QHash<QString, P4WhereMapping> mappings = where.mappings();
    // Two entries come from the records and two from the messages, each under its local path.
    ASSERT_EQ(mappings.size(), 4);
    EXPECT_TRUE(mappings.value(FileA).mapped);
    EXPECT_EQ(mappings.value(FileA).clientPath, QStringLiteral("//ws/Game/a.txt"));
    EXPECT_FALSE(mappings.value(FileB).mapped);
    ASSERT_TRUE(mappings.contains(outside)) << where.localPaths().join(",").toStdString();
    EXPECT_FALSE(mappings.value(outside).mapped);
    EXPECT_TRUE(mappings.contains(notUnder));
    // Recording the unmapped paths does not swallow the messages; they can still be read as error
    // text.
    EXPECT_FALSE(where.errorText().isEmpty());
}
