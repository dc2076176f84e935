/*
 * Runs the Team Foundation Server operations against the fake component and checks which calls
 * they make, with which arguments, and what they report as results, errors and signals. The
 * fixture keeps the fake registered for the length of a test and checks at its end that no
 * instance is left. Replies must be registered before the operation that needs them runs. Recorded
 * calls pile up until they are cleared, so the indexes used in the checks depend on the operations
 * run earlier in the same test.
 */
#include "TfsTestSupport.h"

#include "SourceControl/Tfs/TfsOperations.h"
#include "SourceControl/Tfs/TfsSyncFilesOperation.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace
{
// Warnings written while it lives.
class WarningCapture
{
public:
    // The message handler is global to the process and takes no context, so the lines are reached
    // through a static pointer. It is set before the handler is installed, so that the first
    // message already finds it. Only one capture may live at a time, because the end of an inner
    // one would clear the pointer of the outer one.
    WarningCapture()
    {
        sLines = &lines;
        mPrevious = qInstallMessageHandler(&WarningCapture::handle);
    }
    ~WarningCapture()
    {
        // The old handler comes back before the pointer is cleared.
        qInstallMessageHandler(mPrevious);
        sLines = nullptr;
    }
    QStringList lines;

private:
    // Messages of other types are swallowed while a capture lives, as the previous handler is not
    // called.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (sLines && type == QtWarningMsg)
            sLines->append(text);
    }
    static QStringList* sLines;
    QtMessageHandler mPrevious;
};
QStringList* WarningCapture::sLines = nullptr;

// Used by tests that need both a server and a workspace. Tests for missing settings build their
// own.
const TfsConnectionSettings Settings(QString::fromLatin1(TestServer), QStringLiteral("ws"));

class TfsOperationsTest : public ::testing::Test
{
protected:
    // The body of the destructor runs before the members are destroyed, so the server can still be
    // asked here.
    ~TfsOperationsTest() override { EXPECT_EQ(server.alive(), 0) << "every execute releases its component"; }

    QString makeFile(const QString& relative)
    {
        const QString path = dir.filePath(relative);
        // Creates missing parent folders, since opening a file for writing does not.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        // The file is closed when the function returns, so its content is on disk before an
        // operation looks at it.
        return QFileInfo(path).absoluteFilePath();
    }

    QTemporaryDir dir;
    // Each test gets a new fixture, so handlers, calls and files do not carry over from one test
    // to the next.
    FakeTfsServer server;
};
} // namespace

// Does not use the fixture, because the fixture's server would register the class and the creation
// would succeed.
TEST(TfsUnregisteredTest, CheckoutFailsWithTheCreationTextAsAWarning)
{
    WarningCapture warnings;
    TfsCheckoutFilesOperation checkout({ QStringLiteral("/p/a.wav") }, false, Settings);
    runTfsOperation(checkout);
    // The code is 0x80040154, class not registered, written as a signed decimal number. The line
    // and type numbers are part of the expected text and do not follow the position of the code,
    // so the whole message must stay as it is.
    const QString text = QStringLiteral(
        "Failed to initialize TFS COM interface at line 343 for operation type 8. Error code: -2147221164");
    EXPECT_EQ(checkout.errorText(), text);
    EXPECT_TRUE(warnings.lines.contains(text));
    EXPECT_FALSE(TfsCom::isInitialized()) << "the apartment is closed again";
}

TEST_F(TfsOperationsTest, CallsCarryTheirArgumentsInOrderWithEmptyListsAsNullArrays)
{
    const QString a = QStringLiteral("/p/a.wav");
    const QString b = QStringLiteral("/p/b.wav");
    // This reply stays in force for both checkouts in the test.
    server.answer(QStringLiteral("checkoutFiles"),
        fakeStats({ fakeStatus(QStringLiteral("$/P/a.wav"), a, SourceControlFileStat::Edit) }));
    // The second parameter is the flag for adding new files. It arrives as "1" here and as "0" for
    // the plain checkout below.
    TfsCheckoutFilesOperation checkout({ a, b }, true, Settings);
    QSignalSpy modified(&checkout, &SourceControlOperation::modifiedFileStatAdded);
    runTfsOperation(checkout);
    EXPECT_TRUE(checkout.errorText().isEmpty());
    ASSERT_EQ(modified.count(), 1);
    // The leading "$" of the server path is replaced by the server address, so operations report
    // depot paths under the server.
    EXPECT_EQ(modified.at(0).at(0).value<SourceControlFileStat>().depotFile,
        QStringLiteral("http://tfs:8080/Collection/P/a.wav"));
    TfsCheckoutFilesOperation plain({ a }, false, Settings);
    runTfsOperation(plain);
    const auto calls = server.callsOf(QStringLiteral("checkoutFiles"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].arguments, QStringList({ TestServer, "ws", "[/p/a.wav|/p/b.wav]", "1" }));
    EXPECT_EQ(calls[1].arguments.last(), QStringLiteral("0"));

    // An empty file list does not stop this operation: the call is made, with a null array in
    // place of the files.
    TfsRemoveFilesOperation remove({}, Settings);
    runTfsOperation(remove);
    TfsRenameFileOperation rename(a, b, Settings);
    runTfsOperation(rename);
    TfsUnlockPendingChangesOperation unlock({ QStringLiteral("/p/") }, {}, QStringLiteral("/p/G.kavro"), Settings);
    runTfsOperation(unlock);
    TfsLockFilesOperation lock({ a }, Settings);
    runTfsOperation(lock);
    TfsIdentifyLocalChangesOperation identify({ a }, Settings);
    runTfsOperation(identify);
    // The two checkouts take the indexes 0 and 1, so the remove is found at 2, the rename at 3,
    // the unlock at 4, the lock at 5 and the identify at 6.
    const auto all = server.calls();
    ASSERT_EQ(all.size(), 7);
    EXPECT_EQ(all[2].method, QStringLiteral("removeFiles"));
    EXPECT_EQ(all[2].arguments, QStringList({ TestServer, "ws", "null" }));
    EXPECT_EQ(all[3].arguments, QStringList({ TestServer, "ws", a, b }));
    EXPECT_EQ(all[4].method, QStringLiteral("unlockPendingChanges"));
    EXPECT_EQ(all[4].arguments, QStringList({ TestServer, "ws", "[/p/]", "null", "/p/G.kavro" }));
    EXPECT_EQ(all[5].method, QStringLiteral("lockFiles"));
    EXPECT_EQ(all[6].method, QStringLiteral("identifyLocalChanges"));
    // Seven calls and seven instances: an operation creates its own component and does not reuse
    // an earlier one.
    EXPECT_EQ(server.created(), 7);
    EXPECT_TRUE(server.callsInApartment());
}

TEST_F(TfsOperationsTest, FailingCallsAndErrorTexts)
{
    WarningCapture warnings;
    // The reply fails without a text of its own, so the operation has to build one from the result
    // code.
    FakeTfsAnswer failing;
    failing.result = TfsCom::E_FAIL;
    server.answer(QStringLiteral("checkoutFiles"), failing);
    TfsCheckoutFilesOperation checkout({ QStringLiteral("/p/a.wav") }, false, Settings);
    runTfsOperation(checkout);
    const QString text = QStringLiteral(
        "Error invoking TFS COM function at line 349 for operation type 8. Unknown error 0x80004005");
    EXPECT_EQ(checkout.errorText(), text);
    EXPECT_TRUE(warnings.lines.contains(text));

    // Here the call succeeds but carries a text, which must reach the user unchanged, without the
    // prefix used for failed calls.
    server.answer(QStringLiteral("lockFiles"), fakeStats({}, QStringLiteral("TF10188: locked by anna")));
    TfsLockFilesOperation lock({ QStringLiteral("/p/a.wav") }, Settings);
    runTfsOperation(lock);
    EXPECT_EQ(lock.errorText(), QStringLiteral("TF10188: locked by anna")) << "the component's own text";

    FakeTfsAnswer mappingFails;
    // This code lies one above 0x80040200 and so ends up as error #1 in the message.
    mappingFails.result = TfsCom::HRESULT(0x80040201u);
    server.answer(QStringLiteral("getMapping"), mappingFails);
    TfsDetermineFileMappingOperation mapping({ QStringLiteral("/p/") }, Settings);
    QSignalSpy mapped(&mapping, &DetermineFileMappingOperation::filesMapping);
    // Counted before the run, because the failed checkout above has already left a warning.
    const int warned = warnings.lines.size();
    runTfsOperation(mapping);
    EXPECT_EQ(mapping.errorText(), QStringLiteral("Error invoking TFS getMapping function in ::getFileMapping. "
                                                  "IDispatch error #1"));
    EXPECT_EQ(warnings.lines.size(), warned) << "not logged";
    // The signal comes even though the call failed, with the requested path in the second list,
    // that of the unmapped files. A receiver waiting for the mapping therefore still gets an
    // answer.
    ASSERT_EQ(mapped.count(), 1);
    EXPECT_EQ(mapped.at(0).at(1).toStringList(), QStringList({ "/p/" }));
}

TEST_F(TfsOperationsTest, AnEmptyServerEndsEveryMemberButDepotsAndPrintAtOnce)
{
    // A workspace is set, so the missing server alone must be what ends the operations.
    const TfsConnectionSettings none(QString(), QStringLiteral("ws"));
    std::vector<std::unique_ptr<SourceControlOperation>> operations;
    operations.emplace_back(new TfsFindFilesOperation(QStringLiteral("P"), none));
    operations.emplace_back(new TfsSubdirectoriesOperation(QStringLiteral("P"), none));
    operations.emplace_back(new TfsRemoveFilesOperation({ "/a" }, none));
    operations.emplace_back(new TfsRenameFileOperation("/a", "/b", none));
    operations.emplace_back(new TfsCheckoutFilesOperation({ "/a" }, true, none));
    operations.emplace_back(new TfsSubmitChangesOperation("d", { "/a" }, {}, "/G.kavro", none));
    operations.emplace_back(new TfsRevertFilesOperation({ "/a" }, false, none));
    operations.emplace_back(new TfsSyncFilesOperation({ "/a" }, QString(), false, none, nullptr));
    operations.emplace_back(new TfsLockFilesOperation({ "/a" }, none));
    operations.emplace_back(new TfsUnlockFilesOperation({ "/a" }, none));
    operations.emplace_back(new TfsFileStatusOperation({ "/a" }, none));
    operations.emplace_back(new TfsPendingFileStatusOperation({ "/a" }, none));
    operations.emplace_back(new TfsIdentifyLocalChangesOperation({ "/a" }, none));
    operations.emplace_back(new TfsLockPendingChangesOperation({ "/a" }, {}, "/G.kavro", true, none));
    operations.emplace_back(new TfsUnlockPendingChangesOperation({ "/a" }, {}, "/G.kavro", none));
    operations.emplace_back(new TfsPendingChangesQueryOperation({ "/a" }, none));
    operations.emplace_back(new TfsDetermineFileMappingOperation({ "/a" }, none));
    operations.emplace_back(new TfsUpdateAvailableWorkspaceOperation(none));
    operations.emplace_back(new TfsGetWorkspaceDescriptionOperation("ws", none));
    operations.emplace_back(new TfsCreateWorkspaceOperation(TfsWorkspaceDescription(), none));
    operations.emplace_back(new TfsUpdateWorkspaceOperation(TfsWorkspaceDescription(), none));
    // None of them may report an error or create a component. The type is printed so that a
    // failure tells which entry of the list caused it.
    for (const auto& operation : operations) {
        runTfsOperation(*operation);
        EXPECT_TRUE(operation->errorText().isEmpty()) << operation->type();
    }
    EXPECT_EQ(server.created(), 0);

    // The depot list is simply the server name from the settings. Without a server it holds one
    // empty entry and is not an empty list.
    TfsDepotsOperation depots(none);
    runTfsOperation(depots);
    EXPECT_EQ(depots.depots, QStringList({ QString() }));
    TfsDepotsOperation named(Settings);
    runTfsOperation(named);
    EXPECT_EQ(named.depots, QStringList({ TestServer }));

    // Members that need a workspace test it too; the others do not.
    const TfsConnectionSettings noWorkspace(QString::fromLatin1(TestServer), QString());
    // Without a workspace the checkout ends silently: no error and no component.
    TfsCheckoutFilesOperation checkout({ "/a" }, false, noWorkspace);
    runTfsOperation(checkout);
    EXPECT_TRUE(checkout.errorText().isEmpty());
    EXPECT_EQ(server.created(), 0);
    // Listing the workspaces must work without one, as this is how a user finds a workspace to
    // choose.
    TfsUpdateAvailableWorkspaceOperation list(noWorkspace);
    runTfsOperation(list);
    EXPECT_EQ(server.methods(), QStringList({ "getWorkspaces" }));
}

TEST_F(TfsOperationsTest, ACheckinWithoutWorkspaceFailsAndAFailedCheckinReopensNothing)
{
    // Unlike a checkout, a check-in without a workspace reports an error.
    TfsSubmitChangesOperation noWorkspace(
        "d", { "/a" }, {}, "/G.kavro", TfsConnectionSettings(QString::fromLatin1(TestServer), QString()));
    runTfsOperation(noWorkspace);
    EXPECT_EQ(noWorkspace.errorText(), QStringLiteral("No Team Foundation Server workspace is set."));
    EXPECT_EQ(server.created(), 0);

    server.answer(QStringLiteral("checkinFiles"), fakeStats({}, QStringLiteral("TF10139: nothing to check in")));
    // The second list names the files to check in and the third those to open again afterwards.
    // With the check-in refused, the second step must not run, so only one call is recorded.
    TfsSubmitChangesOperation failing("fix", { "/a", "/b" }, { "/b" }, "/G.kavro", Settings);
    runTfsOperation(failing);
    EXPECT_EQ(failing.errorText(), QStringLiteral("TF10139: nothing to check in"));
    EXPECT_EQ(server.methods(), QStringList({ "checkinFiles" }));
    EXPECT_EQ(server.calls()[0].arguments, QStringList({ TestServer, "ws", "[/a|/b]", "fix" }));

    server.clearCalls();
    // Clearing the calls keeps the handlers, so the refusal from above has to be replaced by an
    // empty, successful answer.
    server.answer(QStringLiteral("checkinFiles"), FakeTfsAnswer());
    server.answer(QStringLiteral("checkoutFiles"), fakeStats({}, QStringLiteral("reopen failed")));
    TfsSubmitChangesOperation kept("fix", { "/a", "/b" }, { "/b" }, "/G.kavro", Settings);
    runTfsOperation(kept);
    EXPECT_EQ(server.methods(), QStringList({ "checkinFiles", "checkoutFiles" }));
    // Only the file to be kept open is checked out again, without the flag for adding new files.
    EXPECT_EQ(server.calls()[1].arguments, QStringList({ TestServer, "ws", "[/b]", "0" }));
    // The check-in itself went through, but the error of the second call still becomes the error
    // of the operation.
    EXPECT_EQ(kept.errorText(), QStringLiteral("reopen failed"));
}

TEST_F(TfsOperationsTest, LockingPendingChangesWithNothingPending)
{
    // Both passes of the loop get the same reply. Whether its text counts as an error depends on
    // the required flag alone.
    server.answer(QStringLiteral("lockPendingChanges"), fakeStats({}, QStringLiteral("No pending changes")));
    for (const bool required : { false, true }) {
        TfsLockPendingChangesOperation lock({ "/p/" }, { "/p/x.xml" }, "/p/G.kavro", required, Settings);
        runTfsOperation(lock);
        EXPECT_EQ(lock.errorText(), required ? QStringLiteral("No pending changes") : QString()) << required;
    }
    // The second argument list names the locked paths and travels as an array of its own, followed
    // by the project file.
    EXPECT_EQ(server.calls()[0].arguments, QStringList({ TestServer, "ws", "[/p/]", "[/p/x.xml]", "/p/G.kavro" }));
}

TEST_F(TfsOperationsTest, FindFilesAndSubdirectoriesNameServerFolders)
{
    FakeTfsStatus deleted = fakeStatus(QStringLiteral("$/P/old.kavro"), QString());
    deleted.headAction = SourceControlFileStat::Delete;
    // Of the three results only the first is reported: the second is deleted at the head revision
    // and the third has no server path.
    server.answer(QStringLiteral("findFiles"),
        fakeStats({ fakeStatus(QStringLiteral("$/P/G.kavro"), QString()), deleted, fakeStatus(QString(), "/x") }));
    TfsFindFilesOperation find(QStringLiteral("*.kavro"), Settings);
    QSignalSpy found(&find, &SourceControlFindFilesOperation::fileFound);
    runTfsOperation(find);
    // The pattern is placed below the server root by putting "$/" in front.
    EXPECT_EQ(server.calls()[0].arguments, QStringList({ TestServer, "ws", "$/*.kavro" }));
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(find.foundFiles.first().depotFile, QStringLiteral("http://tfs:8080/Collection/P/G.kavro"));
    // Found files are kept apart from the modified statuses, so a search does not look like a
    // change to files.
    EXPECT_TRUE(find.modifiedFileStats().isEmpty());

    FakeTfsAnswer folders;
    folders.lists = { { QStringLiteral("$/Games/A"), QStringLiteral("$/Games/B") } };
    server.answer(QStringLiteral("getSubDirectories"), folders);
    // The depot path is turned into "$/Games" for the call, and the folders that come back are
    // turned into depot paths again.
    TfsSubdirectoriesOperation below(QStringLiteral("http://tfs:8080/Collection/Games"), Settings);
    runTfsOperation(below);
    EXPECT_EQ(server.calls()[1].arguments, QStringList({ TestServer, "$/Games" })) << "no workspace argument";
    EXPECT_EQ(below.subdirectories,
        QStringList({ "http://tfs:8080/Collection/Games/A", "http://tfs:8080/Collection/Games/B" }));
    TfsSubdirectoriesOperation top(QString::fromLatin1(TestServer), Settings);
    runTfsOperation(top);
    EXPECT_EQ(server.calls()[2].arguments.last(), QString()) << "the server itself names the top";

    // The reply keeps its two folders and only gains an error, so the check below shows that the
    // names are dropped when an error comes with them.
    folders.error = QStringLiteral("TF30063: not authorized");
    server.answer(QStringLiteral("getSubDirectories"), folders);
    TfsSubdirectoriesOperation refused(QStringLiteral("http://tfs:8080/Collection/Games"), Settings);
    runTfsOperation(refused);
    EXPECT_TRUE(refused.subdirectories.isEmpty());
    EXPECT_EQ(refused.errorText(), QStringLiteral("TF30063: not authorized"));
}

TEST_F(TfsOperationsTest, StatusQueriesAskOncePerFileBelowAFolderAndStopAtAnError)
{
    const QString a = makeFile(QStringLiteral("proj/a.xml"));
    const QString hidden = makeFile(QStringLiteral("proj/.hidden"));
    const QString deep = makeFile(QStringLiteral("proj/sub/deeper/c.xml"));
    const QString b = makeFile(QStringLiteral("proj/sub/b.xml"));
    // The trailing separator asks for the files below the folder. The same folder without it is
    // passed on as one plain path.
    const QString folder = dir.filePath(QStringLiteral("proj/"));
    server.on(QStringLiteral("getFileStatus"), [](const FakeTfsCall& call) {
        // The argument is the recorded array text, so "[/p/1]" becomes "/p/1" once its brackets
        // are removed. This works only because the operation asks for one file per call.
        const QString path = call.arguments[2].mid(1).chopped(1);
        return fakeStats({ fakeStatus(QStringLiteral("$/P/") + QFileInfo(path).fileName(), path) });
    });
    TfsFileStatusOperation status({ folder, dir.filePath(QStringLiteral("proj")) }, Settings);
    runTfsOperation(status);
    QStringList asked;
    for (const FakeTfsCall& call : server.calls())
        asked << call.arguments[2];
    // Four files below the folder and the one plain path make five questions.
    ASSERT_EQ(asked.size(), 5);
    // Compared as a set, because the order of files within one folder is not part of the check.
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.begin() + 2), QSet<QString>({ "[" + a + "]", "[" + hidden + "]" }))
        << "the folder's own files first, hidden ones included";
    // The file in proj/sub comes before the one in proj/sub/deeper, although the deeper one was
    // created first.
    EXPECT_EQ(asked[2], "[" + b + "]") << "breadth first";
    EXPECT_EQ(asked[3], "[" + deep + "]");
    EXPECT_EQ(asked[4], "[" + dir.filePath(QStringLiteral("proj")) + "]") << "without separator: one path";
    EXPECT_EQ(status.modifiedFileStats().size(), 5);

    server.clearCalls();
    int answered = 0;
    // The counter is captured by reference, so it must live as long as operations run with this
    // handler.
    server.on(QStringLiteral("getFileStatus"), [&answered](const FakeTfsCall& call) {
        const QString path = call.arguments[2].mid(1).chopped(1);
        return fakeStats({ fakeStatus(QStringLiteral("$/P/") + QFileInfo(path).fileName(), path) },
            ++answered == 3 ? QStringLiteral("TF14045: no such item") : QString());
    });
    TfsFileStatusOperation stops({ "/p/1", "/p/2", "/p/3", "/p/4" }, Settings);
    runTfsOperation(stops);
    EXPECT_EQ(stops.errorText(), QStringLiteral("TF14045: no such item"));
    EXPECT_EQ(server.calls().size(), 3) << "the fourth is never asked";
    // The third reply carries a status next to its error, but that status is not counted: only the
    // first two files are reported.
    EXPECT_EQ(stops.modifiedFileStats().size(), 2);
}

TEST_F(TfsOperationsTest, PendingStatusesAskForTheFilesWithChanges)
{
    // Without pending files there is nothing to ask a status for, so the second call is left out
    // and the text of the first one is reported.
    server.answer(QStringLiteral("getPendingChanges"), fakeStats({}, QStringLiteral("nothing pending")));
    TfsPendingFileStatusOperation none({ "/p/" }, Settings);
    runTfsOperation(none);
    EXPECT_EQ(server.methods(), QStringList({ "getPendingChanges" }));
    EXPECT_EQ(none.errorText(), QStringLiteral("nothing pending"));

    server.clearCalls();
    // The first call only supplies the paths for the second. Its three statuses, one of them a
    // repetition, are not reported themselves.
    server.answer(QStringLiteral("getPendingChanges"),
        fakeStats({ fakeStatus("$/P/a", "/p/a", 3), fakeStatus("$/P/b", "/p/b", 1), fakeStatus("$/P/a", "/p/a", 3) }));
    server.answer(QStringLiteral("getFileStatus"), fakeStats({ fakeStatus("$/P/a", "/p/a", 3) }));
    TfsPendingFileStatusOperation pending({ "/p/" }, Settings);
    runTfsOperation(pending);
    ASSERT_EQ(server.methods(), QStringList({ "getPendingChanges", "getFileStatus" }));
    EXPECT_EQ(server.calls()[1].arguments[2], QStringLiteral("[/p/a|/p/b|/p/a]")) << "duplicates kept";
    EXPECT_EQ(pending.modifiedFileStats().size(), 1) << "only the second call's statuses are reported";

    server.clearCalls();
    // An empty path list ends the operation before the first call.
    TfsPendingFileStatusOperation empty({}, Settings);
    runTfsOperation(empty);
    EXPECT_TRUE(server.methods().isEmpty());
}

TEST_F(TfsOperationsTest, RevertsFolderEditsByDepotPathAndSortsTheRevertedFiles)
{
    // Uses a folder that exists on disk, unlike the loose path given next to it, so the operation
    // can tell the two apart.
    const QString folder = QFileInfo(makeFile(QStringLiteral("proj/a.xml"))).absolutePath();
    // Of the three pending changes, the edit and the delete are expected in the revert call, and
    // the added file is left alone.
    server.answer(QStringLiteral("getPendingChanges"),
        fakeStats({ fakeStatus("$/P/a.xml", folder + "/a.xml", SourceControlFileStat::Edit),
            fakeStatus("$/P/new.xml", folder + "/new.xml", SourceControlFileStat::Add),
            fakeStatus("$/P/gone.xml", folder + "/gone.xml", SourceControlFileStat::Delete) }));
    FakeTfsAnswer reverted;
    // The first list holds the files that had changes and the second those without. One path is in
    // both on purpose.
    reverted.lists = { { "/p/a.xml" }, { "/p/gone.xml", "/p/a.xml" } };
    server.answer(QStringLiteral("revertFiles"), reverted);
    TfsRevertFilesOperation revert({ folder, QStringLiteral("/p/loose.wav") }, false, Settings);
    runTfsOperation(revert);
    ASSERT_EQ(server.methods(), QStringList({ "getPendingChanges", "revertFiles" }));
    EXPECT_EQ(server.calls()[0].arguments[2], "[" + folder + "]");
    // The loose file keeps its local path and comes first, followed by the depot paths of the
    // folder's changes. The last argument is "0" because unchanged files were not asked for alone.
    EXPECT_EQ(server.calls()[1].arguments,
        QStringList({ TestServer, "ws",
            "[/p/loose.wav|http://tfs:8080/Collection/P/a.xml|http://tfs:8080/Collection/P/gone.xml]", "1", "0" }));
    EXPECT_EQ(revert.changedFiles, QStringList({ "/p/a.xml" }));
    EXPECT_EQ(revert.unchangedFiles, QStringList({ "/p/gone.xml", "/p/a.xml" }));

    TfsRevertFilesOperation unchanged({ QStringLiteral("/p/a.xml") }, true, Settings);
    runTfsOperation(unchanged);
    EXPECT_EQ(server.calls().last().arguments.last(), QStringLiteral("1"));
    EXPECT_TRUE(unchanged.changedFiles.isEmpty());
    // When only unchanged files are reverted, both lists of the reply are joined into this one.
    // The path that occurs in both is kept once, at its first place.
    EXPECT_EQ(unchanged.unchangedFiles, QStringList({ "/p/a.xml", "/p/gone.xml" }));

    server.clearCalls();
    // The only pending change is an added file, so nothing remains to be reverted.
    server.answer(QStringLiteral("getPendingChanges"), fakeStats({ fakeStatus("$/P/new.xml", "/n", 1) }));
    TfsRevertFilesOperation nothing({ folder }, false, Settings);
    runTfsOperation(nothing);
    EXPECT_EQ(server.methods(), QStringList({ "getPendingChanges" })) << "an empty revert list makes no call";
}

TEST_F(TfsOperationsTest, MappingReportsMappedAndUnmappedFiles)
{
    FakeTfsStatus inside = fakeStatus("$/P/G.kavro", "/p/G.kavro");
    // The second status leaves this flag alone, and that is what sends its file to the unmapped
    // list.
    inside.isMapped = 1;
    server.answer(QStringLiteral("getMapping"), fakeStats({ inside, fakeStatus("$/Q/x", "/q/x") }));
    TfsDetermineFileMappingOperation mapping({ "/p/G.kavro", "/q/x" }, Settings);
    QSignalSpy mapped(&mapping, &DetermineFileMappingOperation::filesMapping);
    QSignalSpy found(&mapping, &DetermineFileMappingOperation::fileFound);
    runTfsOperation(mapping);
    // Both lists come in one signal, mapped files first and unmapped files second.
    ASSERT_EQ(mapped.count(), 1);
    EXPECT_EQ(mapped.at(0).at(0).toStringList(), QStringList({ "/p/G.kavro" }));
    EXPECT_EQ(mapped.at(0).at(1).toStringList(), QStringList({ "/q/x" }));
    EXPECT_EQ(found.count(), 1);
}

TEST_F(TfsOperationsTest, WorkspaceOperations)
{
    FakeTfsAnswer names;
    names.lists = { { "A", "B c" } };
    // The reply carries names and an error together. The error wins: no list is announced, so
    // receivers do not take the names for a valid result.
    names.error = QStringLiteral("TF30063");
    server.answer(QStringLiteral("getWorkspaces"), names);
    TfsUpdateAvailableWorkspaceOperation refused(Settings);
    QSignalSpy refusedList(&refused, &TfsUpdateAvailableWorkspaceOperation::availableWorkspacesUpdated);
    runTfsOperation(refused);
    EXPECT_EQ(refusedList.count(), 0);
    EXPECT_EQ(refused.errorText(), QStringLiteral("TF30063"));

    TfsWorkspaceDescription description = newWorkspaceDescription(QStringLiteral("W"));
    TfsCreateWorkspaceOperation create(description, Settings);
    runTfsOperation(create);
    // The first entry comes from the refused listing above, and the other two belong to the
    // creation, which asks for the existing workspaces first.
    EXPECT_EQ(server.methods(), QStringList({ "getWorkspaces", "getWorkspaces", "createOrUpdateWorkspace" }))
        << "a failed list does not stop the creation";
    EXPECT_EQ(server.calls()[2].arguments, QStringList({ TestServer, formatWorkspaceDescription(description) }));
    // The refused listing inside the creation must not show up as its error either.
    EXPECT_TRUE(create.errorText().isEmpty());

    // The server holds its own copy of the answer, so the changed one has to be registered again.
    names.error.clear();
    server.answer(QStringLiteral("getWorkspaces"), names);
    TfsUpdateAvailableWorkspaceOperation list(Settings);
    QSignalSpy listed(&list, &TfsUpdateAvailableWorkspaceOperation::availableWorkspacesUpdated);
    runTfsOperation(list);
    ASSERT_EQ(listed.count(), 1);
    EXPECT_EQ(listed.at(0).at(0).toStringList(), QStringList({ "A", "B c" }));

    FakeTfsAnswer read;
    read.text = QStringLiteral("WorkspaceName: B c\nOwner: anna");
    // A readable text together with an error must be ignored: no signal is sent and the
    // description keeps its default value.
    read.error = QStringLiteral("TF14061: no such workspace");
    server.answer(QStringLiteral("getWorkspaceDescription"), read);
    TfsGetWorkspaceDescriptionOperation failed(QStringLiteral("B c"), Settings);
    QSignalSpy failedRead(&failed, &TfsGetWorkspaceDescriptionOperation::gotWorkspaceDescription);
    runTfsOperation(failed);
    EXPECT_EQ(failedRead.count(), 0);
    EXPECT_EQ(failed.description, TfsWorkspaceDescription());
    read.error.clear();
    server.answer(QStringLiteral("getWorkspaceDescription"), read);
    TfsGetWorkspaceDescriptionOperation described(QStringLiteral("B c"), Settings);
    QSignalSpy got(&described, &TfsGetWorkspaceDescriptionOperation::gotWorkspaceDescription);
    runTfsOperation(described);
    EXPECT_EQ(got.count(), 1);
    EXPECT_EQ(described.description.workspaceName, QStringLiteral("B c"));
    EXPECT_EQ(server.calls().last().arguments, QStringList({ TestServer, "B c" }));

    TfsUpdateWorkspaceOperation update(description, Settings);
    runTfsOperation(update);
    // Updating ends in the same component method as creating. The component has one method for
    // both.
    EXPECT_EQ(server.methods().last(), QStringLiteral("createOrUpdateWorkspace"));

    // The server is set here, so the empty name alone is what ends the operation.
    TfsGetWorkspaceDescriptionOperation unnamed(QString(), Settings);
    server.clearCalls();
    runTfsOperation(unnamed);
    EXPECT_TRUE(server.calls().isEmpty()) << "an empty name ends at once";
}

// Printing ends with a fixed error before a component is created, so the server is never asked and
// nothing appears at the target path, which lies in the temporary folder.
TEST_F(TfsOperationsTest, PrintingFailsWithoutWritingAFile)
{
    const QString target = dir.filePath(QStringLiteral("a.txt#3"));
    TfsPrintRevisionToFileOperation print({ { QStringLiteral("/p/a.txt"), target, 3 } }, Settings);
    runTfsOperation(print);
    EXPECT_EQ(print.errorText(), QStringLiteral("Printing file revisions is not available with Team Foundation Server."));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(server.created(), 0);
}
