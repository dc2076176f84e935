/*
 * Drives RecursiveFileSystemScanner against a real temporary folder and compares what it announces
 * with what was put on disk. The tests write files, start the scanner and block in waitFor until a
 * named notification has been appended to a list by the handlers that record installs. Paths in
 * those notifications are relative to the started root. To show that something is not reported, a
 * test makes one further change, waits to hear of it and only then looks at the list.
 */
#include "RecursiveFileSystemScanner.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A scanner of a temporary folder with every notification recorded, in arrival order, as
// "kind path"; waits on the notifications themselves.
class FolderScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        root = QDir(folder.path());
        scanner = std::make_unique<RecursiveFileSystemScanner>();
        scanner->setInterval(100);
        record(*scanner, events);
    }

    // The waker is the context object of each connection, so the handlers run in the thread it
    // lives in, the test's own, and the list needs no lock. They append through a reference, so
    // the list must outlive the source.
    void record(RecursiveFileSystemScanner& source, QStringList& into)
    {
        const auto add = [this, &into](const char* kind) {
            return [this, &into, kind](const QString& path) {
                into.append(QString::fromLatin1(kind) + QLatin1Char(' ') + path);
                // Emitting destroyed by hand borrows a ready-made QObject signal; the object lives
                // on and keeps its connections. The append must come first, because waitFor looks
                // at the list inside this signal.
                emit waker.destroyed();
            };
        };
        QObject::connect(&source, &DirectoryChangeSignaler::newDirectoryFound, &waker, add("newDirectory"));
        QObject::connect(&source, &DirectoryChangeSignaler::directoryRemoved, &waker, add("directoryRemoved"));
        QObject::connect(&source, &DirectoryChangeSignaler::newFileFound, &waker, add("newFile"));
        QObject::connect(&source, &DirectoryChangeSignaler::fileModified, &waker, add("fileModified"));
        QObject::connect(&source, &DirectoryChangeSignaler::fileRemoved, &waker, add("fileRemoved"));
    }

    // Runs the event loop until the event has arrived in the list; false after 10 s.
    bool waitFor(const QString& event, const QStringList* list = nullptr)
    {
        // The list holds everything since recording began, so an event that arrived earlier
        // satisfies the wait at once. A second occurrence of the same text cannot be waited for
        // this way.
        const QStringList& watched = list ? *list : events;
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&waker, &QObject::destroyed, &loop, [&] {
            if (watched.contains(event))
                loop.quit();
        });
        limit.start(10000);
        // An event that is already in the list may never come again, so running the loop for it
        // would last until another notification or the time limit.
        if (!watched.contains(event))
            loop.exec();
        QObject::disconnect(&waker, &QObject::destroyed, &loop, nullptr);
        return watched.contains(event);
    }

    void write(const QString& relative)
    {
        root.mkpath(QFileInfo(root.filePath(relative)).path());
        QFile file(root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }

    // Members are destroyed in reverse order: the scanner goes first, while the list and the waker
    // its handlers use still exist, and the temporary folder goes last.
    QTemporaryDir folder;
    QDir root;
    // Relays "something arrived" to waiting loops.
    QObject waker;
    QStringList events;
    std::unique_ptr<RecursiveFileSystemScanner> scanner;
};

TEST_F(FolderScannerTest, ReportsFoldersAndFilesButNotTheRoot)
{
    write(QStringLiteral("a.wav"));
    write(QStringLiteral("sub/b.wav"));
    scanner->start(root.path());
    ASSERT_TRUE(waitFor(QStringLiteral("newFile sub/b.wav")));
    // The exact comparison fixes the order too: the folder in the root, the file in the root, then
    // what lies inside the folder.
    EXPECT_EQ(events, (QStringList { QStringLiteral("newDirectory sub"), QStringLiteral("newFile a.wav"),
                          QStringLiteral("newFile sub/b.wav") }));
}

TEST_F(FolderScannerTest, KnownEntriesAreNotNewButTheirRemovalIsReported)
{
    write(QStringLiteral("a.wav"));
    write(QStringLiteral("sub/b.wav"));
    write(QStringLiteral("sub/c.wav"));
    // Only the file is given as known, not its folder, so newDirectory sub is still expected.
    scanner->start(root.path(), { QStringLiteral("sub/b.wav") });
    // c.wav comes after b.wav in the pass.
    ASSERT_TRUE(waitFor(QStringLiteral("newFile sub/c.wav")));
    ASSERT_TRUE(QFile::remove(root.filePath(QStringLiteral("sub/b.wav"))));
    ASSERT_TRUE(waitFor(QStringLiteral("fileRemoved sub/b.wav")));
    EXPECT_EQ(events, (QStringList { QStringLiteral("newDirectory sub"), QStringLiteral("newFile a.wav"),
                          QStringLiteral("newFile sub/c.wav"), QStringLiteral("fileRemoved sub/b.wav") }));
}

TEST_F(FolderScannerTest, AChangedModificationTimeIsReportedOnce)
{
    write(QStringLiteral("a.wav"));
    scanner->start(root.path());
    ASSERT_TRUE(waitFor(QStringLiteral("newFile a.wav")));
    QFile file(root.filePath(QStringLiteral("a.wav")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The content stays as it was, so the time alone must trigger the report; a hundred seconds is
    // a clear step even where time stamps are coarse.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(100), QFileDevice::FileModificationTime));
    file.close();
    ASSERT_TRUE(waitFor(QStringLiteral("fileModified a.wav")));
    // Passes without changes report nothing: the next thing heard is the next change.
    write(QStringLiteral("fence.wav"));
    ASSERT_TRUE(waitFor(QStringLiteral("newFile fence.wav")));
    EXPECT_EQ(events.count(QStringLiteral("fileModified a.wav")), 1);
}

TEST_F(FolderScannerTest, ContentsGoBeforeTheirFolderAndAFileTurnedFolderIsBoth)
{
    write(QStringLiteral("sub/b.wav"));
    write(QStringLiteral("x"));
    scanner->start(root.path());
    ASSERT_TRUE(waitFor(QStringLiteral("newFile sub/b.wav")));
    ASSERT_TRUE(QDir(root.filePath(QStringLiteral("sub"))).removeRecursively());
    ASSERT_TRUE(waitFor(QStringLiteral("directoryRemoved sub")));
    // indexOf gives -1 for a missing entry, which is less than any valid index, so this comparison
    // alone would pass if the file's removal was never reported. The next check closes that gap.
    EXPECT_LT(events.indexOf(QStringLiteral("fileRemoved sub/b.wav")), events.indexOf(QStringLiteral("directoryRemoved sub")));
    EXPECT_GE(events.indexOf(QStringLiteral("fileRemoved sub/b.wav")), 0) << events.join(QLatin1Char(',')).toStdString();

    ASSERT_TRUE(QFile::remove(root.filePath(QStringLiteral("x"))));
    ASSERT_TRUE(root.mkdir(QStringLiteral("x")));
    ASSERT_TRUE(waitFor(QStringLiteral("newDirectory x")));
    const int removed = events.indexOf(QStringLiteral("fileRemoved x"));
    ASSERT_GE(removed, 0);
    EXPECT_LT(removed, events.indexOf(QStringLiteral("newDirectory x")));
}

TEST_F(FolderScannerTest, FiltersAndHiddenFiles)
{
    write(QStringLiteral("c.txt"));
    write(QStringLiteral(".hidden.wav"));
    write(QStringLiteral(".folder/e.wav"));
    write(QStringLiteral("d.wav"));
    // The pattern is not applied to folders: .folder does not match *.wav and is still reported
    // and entered. The leading dot keeps out the file .hidden.wav, though it matches the pattern.
    scanner->start(root.path(), {}, true, { QStringLiteral("*.wav") });
    ASSERT_TRUE(waitFor(QStringLiteral("newFile .folder/e.wav")));
    ASSERT_TRUE(waitFor(QStringLiteral("newFile d.wav")));
    write(QStringLiteral("fence.wav"));
    ASSERT_TRUE(waitFor(QStringLiteral("newFile fence.wav")));
    EXPECT_FALSE(events.contains(QStringLiteral("newFile c.txt")));
    EXPECT_FALSE(events.contains(QStringLiteral("newFile .hidden.wav")));
    EXPECT_TRUE(events.contains(QStringLiteral("newDirectory .folder")));
}

TEST_F(FolderScannerTest, NonRecursiveScansStayInTheRoot)
{
    write(QStringLiteral("sub/b.wav"));
    write(QStringLiteral("a.wav"));
    scanner->start(root.path(), {}, false);
    ASSERT_TRUE(waitFor(QStringLiteral("newFile a.wav")));
    write(QStringLiteral("fence.wav"));
    ASSERT_TRUE(waitFor(QStringLiteral("newFile fence.wav")));
    EXPECT_FALSE(events.contains(QStringLiteral("newFile sub/b.wav")));
    EXPECT_FALSE(events.contains(QStringLiteral("newDirectory sub")));
}

TEST_F(FolderScannerTest, AFolderLinkToAnAncestorIsScannedOnce)
{
    write(QStringLiteral("sub/b.wav"));
    // The link leads from inside sub back to the root, so a scanner that followed it would find
    // sub/loop/sub/loop and so on without end.
    ASSERT_TRUE(QFile::link(root.path(), root.filePath(QStringLiteral("sub/loop"))));
    scanner->start(root.path());
    ASSERT_TRUE(waitFor(QStringLiteral("newFile sub/b.wav")));
    write(QStringLiteral("fence.wav"));
    ASSERT_TRUE(waitFor(QStringLiteral("newFile fence.wav")));
    // Looks for the name with a slash, so a report of the link itself, sub/loop, is accepted and
    // only paths leading through it fail.
    for (const QString& event : qAsConst(events))
        EXPECT_FALSE(event.contains(QStringLiteral("loop/"))) << event.toStdString();
}

TEST_F(FolderScannerTest, StartingWithAnEmptyRootStopsTheScan)
{
    scanner->start(root.path());
    write(QStringLiteral("a.wav"));
    ASSERT_TRUE(waitFor(QStringLiteral("newFile a.wav")));
    scanner->start(QString());
    // A second scanner of the same folder hears what the stopped one would have.
    QStringList other;
    // Declared after the list it fills, so the witness is destroyed before the list.
    RecursiveFileSystemScanner witness;
    witness.setInterval(100);
    record(witness, other);
    witness.start(root.path(), { QStringLiteral("a.wav") });
    write(QStringLiteral("late.wav"));
    ASSERT_TRUE(waitFor(QStringLiteral("newFile late.wav"), &other));
    EXPECT_EQ(events, QStringList { QStringLiteral("newFile a.wav") });
}

} // namespace
