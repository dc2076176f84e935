/*
 * Runs the sync operation against a fake server and compares the calls it makes, their order and
 * their arguments. A scripted resolver takes the user's place: it supplies the collided files to
 * repair and answers the merge question for each conflicting file. A real sync asks for the file
 * status first, makes its repairs before it downloads any copy, and reports the answered conflicts
 * in one resolveConflicts call. The files lie in a temporary folder, with a working folder and a
 * folder for base and head copies, so that the effect on disk can be checked as well.
 */
#include "TfsTestSupport.h"

#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/Tfs/TfsSyncFilesOperation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{
// Server and workspace come first in the recorded arguments of calls such as syncFiles, which is
// why the tests read the paths from index 2.
const TfsConnectionSettings Settings(QString::fromLatin1(TestServer), QStringLiteral("ws"));

// Answers by file name and hands out the conflict records it was given.
class RecordingResolver : public SourceControlConflictResolver
{
public:
    // Returns the prepared records whatever stats it is given; the count shows whether it was
    // asked at all.
    QList<QPair<SourceControlFileStat, SourceControlFileStat>> collectConflicts(
        const QList<SourceControlFileStat>& stats) override
    {
        ++collected;
        collectedStats = stats;
        return records;
    }
    int resolveConflict(const QString& path, const QString& basePath, const QString& headPath,
        const SourceControlFileStat&) override
    {
        questions << QStringList { path, basePath, headPath };
        // Answers are looked up by the bare file name, without its folder. A file without an entry
        // gets 3, which leaves its conflict unresolved.
        return answers.value(QFileInfo(path).fileName(), 3);
    }

    int collected = 0;
    QList<SourceControlFileStat> collectedStats;
    // In each pair the first is the user's own change, the second the file it collided with.
    QList<QPair<SourceControlFileStat, SourceControlFileStat>> records;
    QHash<QString, int> answers;
    // One entry per question: the file, its base copy and its head copy. Entries pile up over
    // several syncs of one test.
    QList<QStringList> questions;
};

class TfsSyncTest : public ::testing::Test
{
protected:
    // Both folders are created up front, because the operation makes no copies when the copy
    // folder does not exist.
    TfsSyncTest()
    {
        copies = dir.filePath(QStringLiteral("cache"));
        QDir().mkpath(copies);
        work = dir.filePath(QStringLiteral("work"));
        QDir().mkpath(work);
    }
    // The operations are local to the test bodies and already destroyed here, so the fake's count
    // has to be back at zero.
    ~TfsSyncTest() override { EXPECT_EQ(server.alive(), 0); }

    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = QDir(work).filePath(name);
        QFile out(path);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. The content is
        // on disk when the caller gets the path, since `out` closes on return.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile in(path);
        // The marker keeps a missing file apart from an empty one.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
    // An edited file with head 8, have 6, base 6: needs a merge.
    FakeTfsStatus edited(const QString& name) const
    {
        // With these revisions the base copy of a.xml is named "a.xml#6" and the head copy
        // "a.xml#8".
        FakeTfsStatus status = fakeStatus("$/P/" + name, QDir(work).filePath(name), SourceControlFileStat::Edit, 8, 6);
        status.baseRevision = 6;
        return status;
    }

    QTemporaryDir dir;
    QString copies;
    QString work;
    FakeTfsServer server;
    RecordingResolver resolver;
};
} // namespace

TEST_F(TfsSyncTest, APreviewAsksNothingBeforeAndResolvesNothing)
{
    FakeTfsAnswer synced = fakeStats({ edited(QStringLiteral("a.xml")) });
    // The four lists come out as added, updated, deleted and unhandled files, in this order. a.xml
    // is listed twice and must be reported once.
    synced.lists = { { "/w/new.xml" }, { "/w/a.xml", "/w/a.xml" }, { "/w/gone.xml" }, { "/w/odd.xml" } };
    server.answer(QStringLiteral("syncFiles"), synced);
    TfsSyncFilesOperation preview({ work + "/" }, copies, true, Settings, &resolver);
    runTfsOperation(preview);
    // The status request that opens a real sync is absent here. The two downloads are the base and
    // the head copy of a.xml.
    EXPECT_EQ(server.methods(), QStringList({ "syncFiles", "downloadFileRevision", "downloadFileRevision" }))
        << "copies are still made in a preview";
    EXPECT_EQ(server.calls()[0].arguments, QStringList({ TestServer, "ws", "[" + work + "/]", "nullptr", "1" }));
    EXPECT_EQ(resolver.collected, 0);
    EXPECT_TRUE(resolver.questions.isEmpty());
    EXPECT_EQ(preview.added, QStringList({ "/w/new.xml" }));
    EXPECT_EQ(preview.updated, QStringList({ "/w/a.xml" }));
    EXPECT_EQ(preview.deleted, QStringList({ "/w/gone.xml" }));
    EXPECT_EQ(preview.unhandled, QStringList({ "/w/odd.xml" }));
}

TEST_F(TfsSyncTest, CopiesAreDownloadedOnlyWhenMissingAndAnswersGoBackToTheServer)
{
    server.answer(QStringLiteral("getFileStatus"), fakeStats({ edited(QStringLiteral("a.xml")) }));
    // Head and have are both 3, so there is nothing to merge: the file gets its copy c.xml#3 but
    // no question is asked about it.
    FakeTfsStatus plainEdit = fakeStatus("$/P/c.xml", QDir(work).filePath("c.xml"), SourceControlFileStat::Edit, 3, 3);
    FakeTfsAnswer synced = fakeStats({ edited("a.xml"), edited("b.xml"), edited("m.xml"), edited("n.xml"), plainEdit });
    // Set on the sync answer only. The first run ends with a resolve that has no text, so the
    // warning is replaced; the second run makes no resolve call and keeps it.
    synced.error = QStringLiteral("sync warning");
    server.answer(QStringLiteral("syncFiles"), synced);
    FakeTfsAnswer resolved;
    resolved.lists = { { "/w/a.xml" } };
    server.answer(QStringLiteral("resolveConflicts"), resolved);
    // The base copy of a.xml is there already.
    QFile existing(QDir(copies).filePath(QStringLiteral("a.xml#6")));
    // An empty file is enough, as only its presence counts: a.xml#6 is missing from the downloads
    // below.
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // 0 takes the server's version, 1 and 2 keep the local file, and 3 leaves the conflict open.
    // So a.xml and m.xml go into one list of the resolve call, b.xml into the other, and n.xml
    // into neither.
    resolver.answers = { { "a.xml", 1 }, { "b.xml", 0 }, { "m.xml", 2 }, { "n.xml", 3 } };

    TfsSyncFilesOperation sync({ work + "/" }, copies, false, Settings, &resolver);
    runTfsOperation(sync);
    const auto downloads = server.callsOf(QStringLiteral("downloadFileRevision"));
    QStringList targets;
    for (const FakeTfsCall& call : downloads)
        targets << QFileInfo(call.arguments[3]).fileName();
    EXPECT_EQ(targets, QStringList({ "a.xml#8", "b.xml#6", "b.xml#8", "m.xml#6", "m.xml#8", "n.xml#6", "n.xml#8",
                           "c.xml#3" }))
        << "an existing copy is not downloaded again; an unmerged edit gets its head copy";
    EXPECT_EQ(downloads[0].arguments, QStringList({ TestServer, "$/P/a.xml", "8", QDir(copies).filePath("a.xml#8") }));
    ASSERT_EQ(resolver.questions.size(), 4);
    EXPECT_EQ(resolver.questions[0], QStringList({ QDir(work).filePath("a.xml"), QDir(copies).filePath("a.xml#6"),
                                         QDir(copies).filePath("a.xml#8") }));
    const auto resolve = server.callsOf(QStringLiteral("resolveConflicts"));
    ASSERT_EQ(resolve.size(), 1);
    EXPECT_EQ(resolve[0].arguments[2], "[" + QDir(work).filePath("a.xml") + "|" + QDir(work).filePath("m.xml") + "]")
        << "1 and 2 (merged by the resolver) keep the local file";
    EXPECT_EQ(resolve[0].arguments[3], "[" + QDir(work).filePath("b.xml") + "]");
    // The sync answer has no lists, so this entry can only come from the answer to
    // resolveConflicts.
    EXPECT_TRUE(sync.updated.contains(QStringLiteral("/w/a.xml")));
    EXPECT_EQ(server.methods().first(), QStringLiteral("getFileStatus")) << "revisions before the sync";
    EXPECT_TRUE(sync.errorText().isEmpty()) << "the last call's text: the resolve had none";

    server.clearCalls();
    // 7 and -1 are outside the known answers and count like 3: with nothing decided, no resolve
    // call is made.
    resolver.answers = { { "a.xml", 3 }, { "b.xml", 7 }, { "m.xml", -1 }, { "n.xml", 3 } };
    TfsSyncFilesOperation unanswered({ work + "/" }, dir.filePath(QStringLiteral("absent")), false, Settings, &resolver);
    runTfsOperation(unanswered);
    EXPECT_TRUE(server.callsOf(QStringLiteral("resolveConflicts")).isEmpty());
    EXPECT_TRUE(server.callsOf(QStringLiteral("downloadFileRevision")).isEmpty()) << "no copy folder, no copies";
    // clearCalls() empties the server's log but not the resolver's, so the four new questions
    // follow the four of the first run and start at index 4.
    EXPECT_EQ(resolver.questions.size(), 8) << "still asked, with paths in the missing folder";
    EXPECT_EQ(resolver.questions[4][1], dir.filePath(QStringLiteral("absent/a.xml#6")));
    EXPECT_EQ(unanswered.errorText(), QStringLiteral("sync warning"));
}

// Covers a local edit, move, delete and add, each of which collided with the same file other.xml.
// The user's change is carried over to that file as a new pending change.
TEST_F(TfsSyncTest, CollidedFilesAreRepairedIntoPendingChanges)
{
    const QString edit = file(QStringLiteral("edit.xml"), "my edit");
    const QString moved = file(QStringLiteral("moved.xml"), "my move");
    const QString removed = QDir(work).filePath(QStringLiteral("removed.xml"));
    const QString other = file(QStringLiteral("other.xml"), "server");
    server.on(QStringLiteral("getFileStatus"), [this](const FakeTfsCall& call) {
        // Takes the brackets off the path list, so "[/w/a.xml]" becomes "/w/a.xml".
        const QString path = call.arguments[2].mid(1).chopped(1);
        // Several paths are joined by a bar. Only the request before the sync names more than one,
        // so this branch gives the revisions from before it; the repair asks for one file at a
        // time and gets revision 9.
        if (path.contains(QLatin1Char('|')))
            return fakeStats({ fakeStatus("$/P/edit.xml", QDir(work).filePath("edit.xml"), 3, 9, 6),
                fakeStatus("$/P/moved.xml", QDir(work).filePath("moved.xml"), 4, 9, 4) });
        return fakeStats({ fakeStatus("$/P/" + QFileInfo(path).fileName(), path, 3, 9, 9) });
    });
    SourceControlFileStat localEdit;
    localEdit.clientFile = edit;
    localEdit.depotFile = QStringLiteral("http://tfs:8080/Collection/P/edit.xml");
    localEdit.action = SourceControlFileStat::Edit;
    SourceControlFileStat otherSide;
    otherSide.clientFile = other;
    otherSide.depotFile = QStringLiteral("http://tfs:8080/Collection/P/other.xml");
    otherSide.headRevision = 9;
    SourceControlFileStat localMove;
    localMove.clientFile = moved;
    localMove.depotFile = QStringLiteral("http://tfs:8080/Collection/P/moved.xml");
    localMove.movedFile = QStringLiteral("http://tfs:8080/Collection/P/before.xml");
    localMove.action = SourceControlFileStat::MovedTo;
    SourceControlFileStat localDelete;
    localDelete.clientFile = removed;
    localDelete.action = SourceControlFileStat::Delete;
    SourceControlFileStat localAdd;
    localAdd.clientFile = QDir(work).filePath(QStringLiteral("added.xml"));
    localAdd.action = SourceControlFileStat::Add;
    resolver.records = { { localEdit, otherSide }, { localMove, otherSide }, { localDelete, otherSide },
        { localAdd, otherSide } };

    // The second path makes the first status request contain a bar, which the handler above relies
    // on.
    TfsSyncFilesOperation sync({ work + "/", QStringLiteral("/w/x|y") }, copies, false, Settings, &resolver);
    runTfsOperation(sync);
    EXPECT_TRUE(sync.errorText().isEmpty());
    QStringList repairCalls;
    for (const FakeTfsCall& call : server.calls()) {
        if (call.method != QLatin1String("syncFiles") && call.method != QLatin1String("downloadFileRevision"))
            repairCalls << call.method + " " + call.arguments.mid(2).join(QLatin1Char(' '));
    }
    repairCalls.removeFirst(); // the status before the sync
    // The edit takes the server's version of edit.xml and checks out other.xml. The move does the
    // same and then renames other.xml to the user's name. The delete removes other.xml and reverts
    // removed.xml. No call names added.xml.
    EXPECT_EQ(repairCalls, QStringList({
                               "resolveConflicts null [" + edit + "]",
                               "checkoutFiles [" + other + "] 0",
                               "getFileStatus [" + other + "]",
                               "resolveConflicts null [" + moved + "]",
                               "checkoutFiles [" + other + "] 0",
                               "renameFile " + other + " " + moved,
                               "getFileStatus [" + moved + "]",
                               "removeFiles [" + other + "]",
                               "revertFiles [" + removed + "] 1 0",
                               "getFileStatus [" + other + "]",
                               "getFileStatus [" + other + "]",
                           }));
    EXPECT_EQ(read(other), QByteArray("my edit")) << "the user's content on top of the server's version";
    EXPECT_EQ(read(moved), QByteArray("my move"));
    EXPECT_TRUE(sync.updated.contains(edit));
    EXPECT_TRUE(sync.updated.contains(other));
    EXPECT_TRUE(sync.updated.contains(moved));

    QHash<QString, SourceControlFileStat> reported;
    // A later stat for the same file replaces an earlier one, so the checks below see the last one
    // reported.
    for (const SourceControlFileStat& stat : sync.modifiedFileStats())
        reported.insert(stat.clientFile, stat);
    ASSERT_TRUE(reported.contains(other));
    ASSERT_TRUE(reported.contains(moved));
    const SourceControlFileStat fresh = reported.value(moved);
    // The head is the other side's file at its head revision 9. The base is the name before the
    // move at revision 4, which was read before the sync; asked afterwards, the server would say
    // 9.
    EXPECT_EQ(fresh.headFileSpec, QStringLiteral("http://tfs:8080/Collection/P/other.xml#9"));
    EXPECT_EQ(fresh.baseFileSpec, QStringLiteral("http://tfs:8080/Collection/P/before.xml#4"));
    EXPECT_TRUE(fresh.hasUnresolvedConflicts);
}

// The user's content has to be saved in the copy folder before the server's version may replace
// it. Here that folder does not exist, so the save fails and the record is passed over with both
// files untouched.
TEST_F(TfsSyncTest, AnEditWhoseSaveFailsIsLeftAlone)
{
    const QString edit = file(QStringLiteral("edit.xml"), "my edit");
    const QString other = file(QStringLiteral("other.xml"), "server");
    SourceControlFileStat localEdit;
    localEdit.clientFile = edit;
    localEdit.action = SourceControlFileStat::Edit;
    SourceControlFileStat otherSide;
    otherSide.clientFile = other;
    resolver.records = { { localEdit, otherSide } };
    TfsSyncFilesOperation sync({ work + "/" }, dir.filePath(QStringLiteral("no-such-folder")), false, Settings, &resolver);
    runTfsOperation(sync);
    EXPECT_TRUE(server.callsOf(QStringLiteral("resolveConflicts")).isEmpty()) << "the server version is not taken";
    EXPECT_TRUE(server.callsOf(QStringLiteral("checkoutFiles")).isEmpty());
    EXPECT_EQ(read(edit), QByteArray("my edit"));
    EXPECT_EQ(read(other), QByteArray("server"));
}

TEST_F(TfsSyncTest, AFailingCallInTheRepairEndsTheSync)
{
    const QString edit = file(QStringLiteral("edit.xml"), "my edit");
    SourceControlFileStat localEdit;
    localEdit.clientFile = edit;
    localEdit.action = SourceControlFileStat::Edit;
    SourceControlFileStat otherSide;
    otherSide.clientFile = edit;
    // The same record twice: if the repair went on after the failure, a second checkoutFiles call
    // would show it.
    resolver.records = { { localEdit, otherSide }, { localEdit, otherSide } };
    FakeTfsAnswer failing;
    failing.result = TfsCom::E_FAIL;
    server.answer(QStringLiteral("checkoutFiles"), failing);
    TfsSyncFilesOperation sync({ work + "/" }, copies, false, Settings, &resolver);
    runTfsOperation(sync);
    // The message ends with the result set above, as E_FAIL is 0x80004005.
    EXPECT_EQ(sync.errorText(),
        QStringLiteral("Error invoking TFS COM function at line 614 for operation type 11. Unknown error 0x80004005"));
    EXPECT_EQ(server.callsOf(QStringLiteral("checkoutFiles")).size(), 1) << "no later record is repaired";
    // The failure also skips the copies, which come after the repair.
    EXPECT_TRUE(server.callsOf(QStringLiteral("downloadFileRevision")).isEmpty());
}
