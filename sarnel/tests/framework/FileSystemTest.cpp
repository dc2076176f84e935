/*
 * Drives FileSystem, its ContentFile handles and TemporaryDirectory against real folders on disk
 * and checks what ends up there. The path followed most often is that of an edit: a handle opened
 * for writing gets a copy under .unsaved, moveTo carries that copy to its saved place, and the
 * staging folder is cleared afterwards. A mapping file links saved paths to staged ones, so that a
 * file system can find pending files again. Tests on the fixture work in a temporary project
 * folder, while the lifetime tests build their own file system and redirect LOCALAPPDATA before
 * doing so. Saved and staged files are compared through the small read and write helpers, and an
 * operator that only records calls stands in where the order of steps matters.
 */
#include "FileSystem.h"
#include "FileOperator.h"
#include "Log.h"
#include "LoggingHistory.h"
#include "TemporaryDirectory.h"

#include "EnvironmentScope.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Makes the parent folders first, so tests can name deep paths directly. An ASSERT in a helper
// ends only the helper: a failed open marks the test as failed, but the caller goes on with its
// next line.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    // The content is flushed and the file closed when the QFile goes out of scope, so a caller can
    // read it as soon as this returns.
    file.write(content);
}

// Gives a marker text instead of an empty array when the file can't be opened, so a comparison
// tells a missing file from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Works on its own copy of the list. Tests use it where the order in which a folder is listed is
// not part of what they check.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A project folder, with the per-user folder redirected into a temporary one.
class FileSystemTest : public ::testing::Test
{
protected:
    // LOCALAPPDATA has to be set before the FileSystem is built, because the constructor already
    // creates a project folder beneath it. Setting the source directory then makes mProject the
    // open project instead of that folder.
    void SetUp() override
    {
        ASSERT_TRUE(mUserData.isValid());
        ASSERT_TRUE(mProject.isValid());
        mEnv.set("LOCALAPPDATA", mUserData.path().toUtf8());
        mFileSystem = std::make_unique<FileSystem>();
        mFileSystem->setSourceDirectory(QDir(mProject.path()));
    }

    QString project(const QString& relative) const { return mProject.path() + QLatin1Char('/') + relative; }

    // Members are destroyed in reverse order, so this order matters: mFileSystem goes first, while
    // the per-user folder holding its temporary project still exists, then the two temporary
    // folders, and mEnv last.
    EnvironmentScope mEnv;
    QTemporaryDir mUserData;
    QTemporaryDir mProject;
    std::unique_ptr<FileSystem> mFileSystem;
};

// Fails one operation with a fixed text and records the calls it gets.
class RecordingOperator : public FileOperator
{
public:
    // Every operation turns into one line of text, such as "copy <source> <target>", and touches
    // no file. Files on disk therefore stay as the test made them, however many operations report
    // success.
    bool copyFile(const QString& s, const QString& t, QString& e) override
    {
        return step("copy " + s + " " + t, e);
    }
    bool moveFile(const QString& s, const QString& t, QString& e) override
    {
        return step("move " + s + " " + t, e);
    }
    bool removeFile(const QString& p, QString& e) override { return step("remove " + p, e); }
    bool acceptFile(const QString& p, QString& e) override { return step("accept " + p, e); }

    // A prefix of the call text, so "copy" refuses every copy whatever its paths. Left empty,
    // nothing is refused.
    QString failOn;
    QStringList calls;

private:
    bool step(const QString& call, QString& error)
    {
        // Recorded before the decision to refuse, so the failing call is the last entry in calls
        // when the caller stops there.
        calls.append(call);
        // Every string starts with the empty string, so without the isEmpty check an unset failOn
        // would refuse every call.
        if (!failOn.isEmpty() && call.startsWith(failOn)) {
            error = QStringLiteral("refused");
            return false;
        }
        return true;
    }
};

} // namespace

// Follows one file system from its creation to its end: it starts as an unsaved project in a
// folder of its own, stops being one when the source directory moves elsewhere, and removes the
// folder when it is destroyed.
TEST(FileSystemLifetime, NewFileSystemLivesInUnsavedProjectsFolder)
{
    QTemporaryDir userData;
    EnvironmentScope env;
    env.set("LOCALAPPDATA", userData.path().toUtf8());
    QString folder;
    {
        FileSystem fileSystem;
        folder = fileSystem.sourceDirectory().absolutePath();
        // The user data path is escaped because it goes into a pattern, where a dot or another
        // special character in it would match more than itself. The tail is six letters or digits
        // that differ for each project.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^%1/Zevo Sarnel/UnsavedProjects/Project-[A-Za-z0-9]{6}$")
                                   .arg(QRegularExpression::escape(userData.path())))
                .match(folder)
                .hasMatch())
            << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(fileSystem.isUnsavedProject());
        EXPECT_EQ(fileSystem.unsavedDirectory().path(), folder + QStringLiteral("/.unsaved"));
        // Puts a file two levels deep into the folder, so the check after the scope also shows
        // that a folder with content is removed.
        writeFile(folder + QStringLiteral("/.unsaved/Metadata/a.xml"), "x");

        QSignalSpy changed(&fileSystem, &FileSystem::sourceDirectoryChanged);
        fileSystem.setSourceDirectory(QDir(userData.path()));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_FALSE(fileSystem.isUnsavedProject());
    }
    // The folder is not the source directory any more at this point, yet it still goes with the
    // object that made it.
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the temporary project folder goes with its file system";
}

// The temporary folder can go before its file system, unless an unsaved project lives in it.
TEST(FileSystemLifetime, TheTemporaryFolderGoesEarlyOnlyOnceTheProjectLivesElsewhere)
{
    QTemporaryDir userData;
    EnvironmentScope env;
    env.set("LOCALAPPDATA", userData.path().toUtf8());
    FileSystem fileSystem;
    const QString folder = fileSystem.temporaryDirectoryPath();
    ASSERT_FALSE(folder.isEmpty());
    // The temporary folder is still the source directory here, so this file is project content,
    // and the removal that follows must leave it alone.
    writeFile(folder + QStringLiteral("/Metadata/a.xml"), "x");
    fileSystem.removeTemporaryDirectory();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Metadata/a.xml"))) << "an unsaved project stays";
    EXPECT_TRUE(fileSystem.isUnsavedProject());

    fileSystem.setSourceDirectory(QDir(userData.path()));
    // The same call as before now takes effect, since the source directory has moved. It also
    // empties the stored path, which is what keeps the later call from touching a new folder of
    // the same name.
    fileSystem.removeTemporaryDirectory();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(fileSystem.temporaryDirectoryPath().isEmpty());
    EXPECT_FALSE(fileSystem.isUnsavedProject());
    // Nothing is removed twice: a folder made at that path meanwhile is not this one's.
    ASSERT_TRUE(QDir().mkpath(folder));
    fileSystem.removeTemporaryDirectory();
    EXPECT_TRUE(QFileInfo::exists(folder));
}

// A directory that could not be created reports "." as its path, which is also the working
// directory. Its destructor must therefore go by validity and not by path, or it would delete
// whatever folder the process runs in.
TEST(TemporaryDirectoryTest, FailedCreationRemovesNothing)
{
    QTemporaryDir dir;
    const QString blocker = dir.path() + QStringLiteral("/file");
    writeFile(blocker, "x");
    writeFile(dir.path() + QStringLiteral("/work/sentinel"), "keep");
    const QString previous = QDir::currentPath();
    // Should the destructor remove "." after all, it would hit this scratch folder, and the
    // missing sentinel would show it.
    ASSERT_TRUE(QDir::setCurrent(dir.path() + QStringLiteral("/work")));
    {
        // The parent in this path is a plain file, so no folder can be made beneath it and
        // creation has to fail.
        TemporaryDirectory failed(blocker + QStringLiteral("/Project-XXXXXX"));
        EXPECT_FALSE(failed.isValid());
        EXPECT_EQ(failed.path(), QStringLiteral("."));
    }
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/work/sentinel")));
    // The working directory belongs to the whole process, so it is put back for later tests, and
    // before the temporary folder it points into is removed.
    QDir::setCurrent(previous);

    QString made;
    {
        // Here the parent "sub" does not exist yet and is made along the way. The file written
        // below shows that a valid directory is removed with its content.
        TemporaryDirectory ok(dir.path() + QStringLiteral("/sub/T-XXXXXX"));
        ASSERT_TRUE(ok.isValid());
        made = ok.path();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("/sub/T-[A-Za-z0-9]{6}$")).match(made).hasMatch());
        writeFile(made + QStringLiteral("/inner/file"), "x");
    }
    EXPECT_FALSE(QFileInfo::exists(made));
}

// Content types registered under one number are merged by folder and given in sorted order.
// Wildcard patterns expand only to folders that exist, and a broken pattern or an unknown number
// yields an empty list.
TEST_F(FileSystemTest, ContentFoldersExpandPatterns)
{
    // Event is registered twice with different extensions and Bank after it. The result is two
    // folders and not three: Bank first, then Event with both json and xml.
    mFileSystem->addContentType(0, { QStringLiteral("./Metadata/Event"), { QStringLiteral("xml") } });
    mFileSystem->addContentType(0, { QStringLiteral("./Metadata/Event"), { QStringLiteral("json") } });
    mFileSystem->addContentType(0, { QStringLiteral("./Metadata/Bank"), { QStringLiteral("xml") } });
    mFileSystem->addContentType(2, { QStringLiteral("Sessions/{*}"), {} });
    mFileSystem->addContentType(3, { QStringLiteral("Broken//Path"), {} });

    const QList<ContentFolder> objects = mFileSystem->contentFolders(0);
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0].folder().absolutePath(), project(QStringLiteral("Metadata/Bank")));
    EXPECT_EQ(objects[1].folder().absolutePath(), project(QStringLiteral("Metadata/Event")));
    EXPECT_EQ(objects[1].extensions(), QStringList({ QStringLiteral("json"), QStringLiteral("xml") }));
    EXPECT_TRUE(QFileInfo(project(QStringLiteral("Metadata/Event"))).isDir()) << "plain folders are created";

    const QString guid = QStringLiteral("{0b8b9d43-7ac8-4b35-9d86-3e8b0c4e6a11}");
    QDir(mProject.path()).mkpath(QStringLiteral("Sessions/") + guid);
    // The folder named "plain" has no braces, so {*} does not match it and a single session folder
    // remains.
    QDir(mProject.path()).mkpath(QStringLiteral("Sessions/plain"));
    const QList<ContentFolder> sessions = mFileSystem->contentFolders(2);
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].folder().absolutePath(), project(QStringLiteral("Sessions/") + guid));
    // A plain folder is created on demand, but a pattern must not be, or a folder literally named
    // {*} would appear in the project.
    EXPECT_FALSE(QFileInfo::exists(project(QStringLiteral("Sessions/{*}"))));

    EXPECT_TRUE(mFileSystem->contentFolders(3).isEmpty());
    EXPECT_TRUE(mFileSystem->contentFolders(9).isEmpty());

    // With several folders for one number, the first in sorted order is given. A number without
    // any falls back to the source directory.
    EXPECT_EQ(mFileSystem->contentDirectory(0).absolutePath(), project(QStringLiteral("Metadata/Bank")));
    EXPECT_EQ(mFileSystem->contentDirectory(9).absolutePath(), QDir(mProject.path()).absolutePath());
}

// files() and matches() differ on purpose of these checks: a.XML is listed for the extension xml,
// but matches() refuses it. Code that filters with one and lists with the other gets different
// sets.
TEST_F(FileSystemTest, FolderFilesIgnoreCaseButMatchesDoesNot)
{
    writeFile(project(QStringLiteral("Metadata/a.XML")), "x");
    writeFile(project(QStringLiteral("Metadata/b.xml")), "x");
    writeFile(project(QStringLiteral("Metadata/c.txt")), "x");
    writeFile(project(QStringLiteral("Metadata/.hidden.xml")), "x");
    const QDir metadata(project(QStringLiteral("Metadata")));

    const ContentFolder xml(metadata, { QStringLiteral("xml") });
    EXPECT_EQ(sorted(xml.files()),
        QStringList(
            { project(QStringLiteral("Metadata/a.XML")), project(QStringLiteral("Metadata/b.xml")) }));
    EXPECT_FALSE(xml.matches(project(QStringLiteral("Metadata/a.XML"))));
    EXPECT_TRUE(xml.matches(project(QStringLiteral("Metadata/b.xml"))));
    // matches() looks at the path alone: neither the folder Deeper nor the file exists. The next
    // check shows that the folder has to match as a whole name, since MetadataX only begins with
    // Metadata.
    EXPECT_TRUE(xml.matches(project(QStringLiteral("Metadata/Deeper/new.xml"))));
    EXPECT_FALSE(xml.matches(project(QStringLiteral("MetadataX/b.xml"))));

    const ContentFolder all(metadata, {});
    // An empty extension list means any extension. Of the four files written, the one with a
    // leading dot is left out, which gives three.
    EXPECT_EQ(all.files().size(), 3);
    EXPECT_TRUE(all.matches(project(QStringLiteral("Metadata/c.txt"))));

    mFileSystem->addContentType(0, { QStringLiteral("Metadata"), { QStringLiteral("xml") } });
    EXPECT_TRUE(mFileSystem->isContentFile(project(QStringLiteral("Metadata/b.xml")), 0));
    EXPECT_FALSE(mFileSystem->isContentFile(project(QStringLiteral("Metadata/c.txt")), 0));
}

// Of two names ending in .user.xml, only the one with a braced id before the suffix is skipped;
// a.b.user.xml is ordinary content. The exclusion is given in lower case and still removes
// Metadata/Skip.xml, so exclusions ignore case.
TEST_F(FileSystemTest, FilesOnDiskSkipUserFilesAndExclusions)
{
    mFileSystem->addContentType(0, { QStringLiteral("Metadata"), { QStringLiteral("xml") } });
    const QString id = QStringLiteral("{0b8b9d43-7ac8-4b35-9d86-3e8b0c4e6a11}");
    writeFile(project(QStringLiteral("Metadata/") + id + QStringLiteral(".xml")), "x");
    writeFile(project(QStringLiteral("Metadata/") + id + QStringLiteral(".user.xml")), "x");
    writeFile(project(QStringLiteral("Metadata/a.b.user.xml")), "x");
    writeFile(project(QStringLiteral("Metadata/Skip.xml")), "x");

    QStringList paths;
    for (const ContentFile& file :
        mFileSystem->contentFilesOnDisk(0, { QStringLiteral("metadata/skip.xml") })) {
        EXPECT_FALSE(file.isStaged());
        EXPECT_EQ(file.fileSystem(), mFileSystem.get());
        paths.append(file.savedRelativePath());
    }
    // The letter a sorts before an opening brace, hence this order of the expected names.
    EXPECT_EQ(sorted(paths),
        QStringList({ QStringLiteral("Metadata/a.b.user.xml"),
            QStringLiteral("Metadata/") + id + QStringLiteral(".xml") }));
}

// Listing the files on disk makes no folder: a kind of object the project has none of leaves
// no empty folder in it; the folders that exist are read as before.
TEST_F(FileSystemTest, FilesOnDiskMakeNoFolder)
{
    mFileSystem->addContentType(0, { QStringLiteral("./Metadata/Event"), { QStringLiteral("xml") } });
    mFileSystem->addContentType(0, { QStringLiteral("./Metadata/MixerView"), { QStringLiteral("xml") } });
    mFileSystem->addContentType(0, { QStringLiteral("./Metadata/Session/{*}"), { QStringLiteral("xml") } });
    const QString id = QStringLiteral("{0b8b9d43-7ac8-4b35-9d86-3e8b0c4e6a11}");
    writeFile(project(QStringLiteral("Metadata/Event/") + id + QStringLiteral(".xml")), "x");
    writeFile(project(QStringLiteral("Metadata/Session/") + id + QLatin1Char('/') + id + QStringLiteral(".xml")), "x");

    QStringList paths;
    for (const ContentFile& file : mFileSystem->contentFilesOnDisk(0, {}))
        paths.append(file.savedRelativePath());
    EXPECT_EQ(sorted(paths),
        QStringList({ QStringLiteral("Metadata/Event/") + id + QStringLiteral(".xml"),
            QStringLiteral("Metadata/Session/") + id + QLatin1Char('/') + id + QStringLiteral(".xml") }));
    EXPECT_FALSE(QFileInfo::exists(project(QStringLiteral("Metadata/MixerView"))));
    // Listing through contentFiles finds the same two files and makes no MixerView folder either,
    // unlike contentFolders, which creates plain folders.
    EXPECT_EQ(mFileSystem->contentFiles(0).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(project(QStringLiteral("Metadata/MixerView"))));
}

// A committed staged copy removed on its own takes the staging folders it leaves empty with it,
// and only those.
TEST_F(FileSystemTest, RemovingACommittedStagedCopyTidiesTheStagingFolder)
{
    QString error;
    ContentFile first = mFileSystem->contentFile(QStringLiteral(".user/Metadata/Event/a.user.xml"));
    ContentFile second = mFileSystem->contentFile(QStringLiteral(".user/Metadata/b.user.xml"));
    for (ContentFile* file : { &first, &second }) {
        auto writer = file->open(QIODevice::WriteOnly);
        ASSERT_TRUE(writer);
        writer->write("view");
        // Closed before the commit, so that the whole content is in the staged file when moveTo
        // copies it.
        writer->close();
        // The target is the file's own saved path: this commits the staged copy and leaves it in
        // place, which is the state removeStagedCopy is meant for.
        ASSERT_TRUE(file->moveTo(file->savedRelativePath(), error)) << error.toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(project(QStringLiteral(".unsaved/.user/Metadata/Event/a.user.xml"))));

    // Event is left empty and goes, but the climb stops at Metadata, which still holds b.user.xml.
    // After the second removal nothing is left, so every level up to .unsaved goes.
    mFileSystem->removeStagedCopy(first);
    EXPECT_FALSE(QFileInfo::exists(project(QStringLiteral(".unsaved/.user/Metadata/Event"))));
    EXPECT_TRUE(QFileInfo::exists(project(QStringLiteral(".unsaved/.user/Metadata/b.user.xml"))))
        << "another staged copy stays";
    mFileSystem->removeStagedCopy(second);
    EXPECT_FALSE(QFileInfo::exists(project(QStringLiteral(".unsaved")))) << "the empty staging folder goes";
    EXPECT_EQ(readFile(project(QStringLiteral(".user/Metadata/Event/a.user.xml"))), QByteArray("view"));
    EXPECT_EQ(readFile(project(QStringLiteral(".user/Metadata/b.user.xml"))), QByteArray("view"));

    // An unstaged handle removes nothing, not even the saved file.
    mFileSystem->removeStagedCopy(mFileSystem->contentFile(QStringLiteral(".user/Metadata/b.user.xml")));
    EXPECT_TRUE(QFileInfo::exists(project(QStringLiteral(".user/Metadata/b.user.xml"))));
}

// Reading leaves a handle on the saved file, while opening for writing moves it to a staged copy.
// The saved file changes only in moveTo, so an edit that is never committed leaves it as it was.
TEST_F(FileSystemTest, WritingStagesAndMoveToCommits)
{
    writeFile(project(QStringLiteral("Metadata/obj.xml")), "saved");
    ContentFile file = mFileSystem->contentFile(QStringLiteral("Metadata/obj.xml"));
    EXPECT_FALSE(file.isNew());
    EXPECT_EQ(file.savedPath(), project(QStringLiteral("Metadata/obj.xml")));

    {
        auto reader = file.open(QIODevice::ReadOnly);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->readAll(), QByteArray("saved"));
        EXPECT_FALSE(file.isStaged());
    }
    {
        auto writer = file.open(QIODevice::ReadWrite);
        ASSERT_TRUE(writer);
        EXPECT_TRUE(file.isStaged());
        EXPECT_EQ(file.currentRelativePath(), QStringLiteral(".unsaved/Metadata/obj.xml"));
        EXPECT_EQ(writer->readAll(), QByteArray("saved")) << "the staged copy starts with the saved content";
        // readAll left the position at the end, so writing there would append. From the start, the
        // six bytes of "edited" cover all five of "saved" and nothing old remains.
        writer->seek(0);
        writer->write("edited");
    }
    EXPECT_EQ(readFile(file.savedPath()), QByteArray("saved"))
        << "the saved file stays intact until committed";

    QString error;
    ASSERT_TRUE(file.moveTo(QStringLiteral("Metadata/obj.xml"), error)) << error.toStdString();
    EXPECT_EQ(readFile(project(QStringLiteral("Metadata/obj.xml"))), QByteArray("edited"));
    EXPECT_TRUE(QFileInfo::exists(project(QStringLiteral(".unsaved/Metadata/obj.xml"))))
        << "staging stays until the save ends";

    EXPECT_TRUE(mFileSystem->removeUnsavedDirectory());
    EXPECT_FALSE(QFileInfo::exists(project(QStringLiteral(".unsaved"))));
    EXPECT_TRUE(mFileSystem->removeUnsavedDirectory()) << "a missing staging folder counts as removed";
}

TEST_F(FileSystemTest, WritingNewFileCreatesStagedFileOnly)
{
    // An absolute path inside the project is accepted too, and the handle stores it relative to
    // the source directory.
    ContentFile file = mFileSystem->contentFile(project(QStringLiteral("Metadata/New/new.xml")));
    EXPECT_EQ(file.savedRelativePath(), QStringLiteral("Metadata/New/new.xml"));
    EXPECT_TRUE(file.isNew());
    {
        auto writer = file.open(QIODevice::WriteOnly);
        ASSERT_TRUE(writer);
        writer->write("fresh");
    }
    EXPECT_TRUE(file.isStaged());
    EXPECT_EQ(readFile(project(QStringLiteral(".unsaved/Metadata/New/new.xml"))), QByteArray("fresh"));
    EXPECT_FALSE(QFileInfo::exists(file.savedPath()));
    // Opening for writing also prepares the folder of the saved path, but not the file in it, so
    // isNew's file still does not exist there.
    EXPECT_TRUE(QFileInfo(project(QStringLiteral("Metadata/New"))).isDir());

    QString error;
    ASSERT_TRUE(file.moveTo(file.savedRelativePath(), error));
    EXPECT_EQ(readFile(file.savedPath()), QByteArray("fresh"));
}

// A failed open gives a null device and exactly one error message in the log, and it does not turn
// the handle into a staged one.
TEST_F(FileSystemTest, OpenFailureIsLoggedAndNull)
{
    QSignalSpy logged(LoggingHistory::instance(), &LoggingHistory::messageAdded);
    ContentFile missing = mFileSystem->contentFile(QStringLiteral("Metadata/none.xml"));
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_FALSE(missing.isStaged());
    ASSERT_EQ(logged.count(), 1);
    // The first index picks the emission and the second its argument; the message travels as a
    // QVariant.
    const auto message = logged[0][0].value<LoggingHistory::Message>();
    EXPECT_EQ(
        message.text, QStringLiteral("Failed to open %1").arg(project(QStringLiteral("Metadata/none.xml"))));
    EXPECT_EQ(message.level, LogLevelError);
    EXPECT_EQ(message.category, LogCategoryGeneral);
    EXPECT_FALSE(ContentFile().open(QIODevice::ReadOnly));
}

// Without a staged copy, moveTo moves the saved file itself, and an empty target removes it. Each
// of the two announces itself with its own signal carrying absolute paths.
TEST_F(FileSystemTest, MoveAndRemoveTellTheirSignalsAndTidyFolders)
{
    writeFile(project(QStringLiteral("Metadata/Old/obj.xml")), "content");
    QSignalSpy moving(mFileSystem.get(), &FileSystem::movingFile);
    QSignalSpy removing(mFileSystem.get(), &FileSystem::removingFile);
    QString error;

    const ContentFile file = mFileSystem->contentFile(QStringLiteral("Metadata/Old/obj.xml"));
    EXPECT_TRUE(file.differsFrom(QStringLiteral("Metadata/New/obj.xml")));
    // Paths that differ only in case count as the same place.
    EXPECT_FALSE(file.differsFrom(QStringLiteral("metadata/old/OBJ.xml")));
    ASSERT_TRUE(file.moveTo(QStringLiteral("Metadata/New/obj.xml"), error)) << error.toStdString();
    ASSERT_EQ(moving.count(), 1);
    EXPECT_EQ(moving[0][0].toString(), project(QStringLiteral("Metadata/Old/obj.xml")));
    EXPECT_EQ(moving[0][1].toString(), project(QStringLiteral("Metadata/New/obj.xml")));
    EXPECT_EQ(readFile(project(QStringLiteral("Metadata/New/obj.xml"))), QByteArray("content"));
    EXPECT_FALSE(QFileInfo::exists(project(QStringLiteral("Metadata/Old")))) << "emptied folder goes";

    const ContentFile moved = mFileSystem->contentFile(QStringLiteral("Metadata/New/obj.xml"));
    // With this switched off, the folder stays behind although its last file is removed, in
    // contrast to Metadata/Old above.
    mFileSystem->removeEmptyFolders = false;
    ASSERT_TRUE(moved.moveTo(QString(), error));
    ASSERT_EQ(removing.count(), 1);
    EXPECT_EQ(removing[0][0].toString(), project(QStringLiteral("Metadata/New/obj.xml")));
    EXPECT_FALSE(QFileInfo::exists(project(QStringLiteral("Metadata/New/obj.xml"))));
    EXPECT_TRUE(QFileInfo::exists(project(QStringLiteral("Metadata/New"))));

    EXPECT_TRUE(ContentFile().moveTo(QStringLiteral("x"), error))
        << "a handle without file system has nothing to do";
}

// Moving a staged file to a new place takes up to three steps: move the saved file, copy the
// staged one over it, accept the result. A refusal at any step must end the sequence and hand its
// error text to the caller.
TEST_F(FileSystemTest, OperatorFailureStopsLaterSteps)
{
    RecordingOperator op;
    // The operator is a local that ends before the fixture's file system does, so the test sets it
    // back to null further down.
    mFileSystem->setFileOperator(&op);
    writeFile(project(QStringLiteral("a.xml")), "a");
    ContentFile file = mFileSystem->contentFile(QStringLiteral("a.xml"));
    // Opening for writing is enough to stage the file; nothing needs to be written for the copy
    // step to be taken.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QString error;

    op.failOn = QStringLiteral("copy");
    EXPECT_FALSE(file.moveTo(QStringLiteral("b.xml"), error));
    EXPECT_EQ(error, QStringLiteral("refused"));
    ASSERT_EQ(op.calls.size(), 2);
    EXPECT_TRUE(op.calls[0].startsWith(QStringLiteral("move ")));
    // The copy is refused, so two calls are recorded and no accept follows.
    EXPECT_EQ(op.calls[1],
        QStringLiteral("copy %1 %2")
            .arg(project(QStringLiteral(".unsaved/a.xml")), project(QStringLiteral("b.xml"))));

    op.calls.clear();
    op.failOn = QStringLiteral("accept");
    EXPECT_FALSE(file.moveTo(QStringLiteral("a.xml"), error));
    EXPECT_EQ(op.calls.size(), 2) << "no move to the own location, then copy and accept";

    // Null does not leave the file system without an operator: it brings back the default one,
    // which works on real files again.
    mFileSystem->setFileOperator(nullptr);
    EXPECT_EQ(mFileSystem->fileOperator(), defaultFileOperator());

    // A folder in the way of the target's folder.
    writeFile(project(QStringLiteral("blocker")), "x");
    EXPECT_FALSE(file.moveTo(QStringLiteral("blocker/a.xml"), error));
    EXPECT_EQ(
        error, QStringLiteral("Failed to create directory %1.").arg(project(QStringLiteral("blocker"))));
}

// Covers the mapping's bytes on disk as well as its meaning, since both the writer and the reader
// depend on the QDataStream layout: a 32-bit count, then a key and a value string for each entry.
TEST_F(FileSystemTest, MappingFileRoundTrip)
{
    const QString mapping = project(QStringLiteral(".unsaved/metadataFileMapping.data"));
    QDir().mkpath(QFileInfo(mapping).absolutePath());
    writeFile(project(QStringLiteral("Metadata/b.xml")), "saved b");
    writeFile(project(QStringLiteral(".unsaved/Metadata/b.xml")), "staged b");

    QMap<QString, QString> map;
    // Keys and values may be absolute or relative to the source directory.
    map.insert(QStringLiteral("Metadata/b.xml"), project(QStringLiteral(".unsaved/Metadata/b.xml")));
    // A null value stands for a pending file without a staged copy, so its handle comes back
    // unstaged.
    map.insert(QStringLiteral("Metadata/a.xml"), QString());
    mFileSystem->writeFileMapping(map, mapping);

    // Four bytes for the count, then for each entry two 4-byte lengths and two bytes per UTF-16
    // unit. The null value adds only its length field, as its size is 0.
    qint64 expectedSize = 4;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        expectedSize += 8 + 2 * (it.key().size() + it.value().size());
    EXPECT_EQ(QFileInfo(mapping).size(), expectedSize);
    const QByteArray raw = readFile(mapping);
    // The length is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    EXPECT_EQ(raw.left(4), QByteArray("\0\0\0\2", 4)) << "big-endian count";
    // QMap keeps its keys sorted, so a.xml comes first although it was inserted last. Its key has
    // 14 characters, which makes 28 bytes, or 0x1c.
    EXPECT_EQ(raw.mid(4, 4), QByteArray("\0\0\0\x1c", 4)) << "byte length of the first key, Metadata/a.xml";
    // The count and the key's length take 8 bytes and the key 28, so the value's length starts at
    // 36. All bits set there marks a null string, as opposed to 0 for an empty one.
    EXPECT_EQ(raw.mid(8 + 28, 4), QByteArray("\xff\xff\xff\xff", 4)) << "null value";

    EXPECT_TRUE(mFileSystem->mappingFileExists());
    const QList<ContentFile> pending = mFileSystem->mappedFiles();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].savedRelativePath(), QStringLiteral("Metadata/a.xml"));
    EXPECT_FALSE(pending[0].isStaged());
    EXPECT_EQ(pending[1].savedRelativePath(), QStringLiteral("Metadata/b.xml"));
    EXPECT_EQ(pending[1].currentRelativePath(), QStringLiteral(".unsaved/Metadata/b.xml"));

    // Relative paths find the pending handle; absolute ones never consult the mapping.
    const ContentFile byRelative = mFileSystem->contentFile(QStringLiteral("Metadata/b.xml"));
    EXPECT_TRUE(byRelative.isStaged());
    // open() can change the handle, as it does when it stages a file, so it is called on a copy of
    // the const one.
    auto device = ContentFile(byRelative).open(QIODevice::ReadOnly);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->readAll(), QByteArray("staged b"));
    EXPECT_FALSE(mFileSystem->contentFile(project(QStringLiteral("Metadata/b.xml"))).isStaged());

    // Pending files come first in the content files and are not listed twice.
    mFileSystem->addContentType(0, { QStringLiteral("Metadata"), { QStringLiteral("xml") } });
    writeFile(project(QStringLiteral("Metadata/c.xml")), "c");
    QStringList names;
    for (const ContentFile& file : mFileSystem->contentFiles(0))
        names.append(file.savedRelativePath());
    // a.xml is listed although no such file exists on disk, because the mapping names it. b.xml is
    // both pending and on disk and still appears once, which leaves c.xml as the third.
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(
        names.mid(0, 2), QStringList({ QStringLiteral("Metadata/a.xml"), QStringLiteral("Metadata/b.xml") }));
    EXPECT_EQ(names[2], QStringLiteral("Metadata/c.xml"));

    // A staged copy that went missing falls back to the saved file.
    ASSERT_TRUE(QFile::remove(project(QStringLiteral(".unsaved/Metadata/b.xml"))));
    EXPECT_FALSE(mFileSystem->contentFile(QStringLiteral("Metadata/b.xml")).isStaged());

    // An existing mapping file is replaced by the whole new one, and nothing is left beside it.
    QString error;
    EXPECT_TRUE(mFileSystem->writeFileMapping({}, mapping, &error)) << error.toStdString();
    // An empty map still writes its count, which is four zero bytes.
    EXPECT_EQ(readFile(mapping), QByteArray(4, '\0'));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up
    // here.
    EXPECT_EQ(QDir(QFileInfo(mapping).absolutePath()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QFileInfo(mapping).fileName() });
}

// A missing mapping file is looked for once; a mapping written later, or another mapping path, is
// found again, and one removed from outside is missed as soon as it is gone.
TEST_F(FileSystemTest, AMissingMappingFileCountsAsMissingUntilAMappingIsWrittenOrSet)
{
    const QString mapping = project(QStringLiteral(".unsaved/metadataFileMapping.data"));
    writeFile(project(QStringLiteral("Metadata/b.xml")), "saved b");
    writeFile(project(QStringLiteral(".unsaved/Metadata/b.xml")), "staged b");
    mFileSystem->setMappingFilePath(mapping);
    // This first look finds nothing, and the answer may be kept. The write below goes through the
    // same file system, which therefore has to notice that the file now exists.
    EXPECT_FALSE(mFileSystem->mappingFileExists());
    EXPECT_FALSE(mFileSystem->contentFile(QStringLiteral("Metadata/b.xml")).isStaged());

    QMap<QString, QString> map;
    map.insert(QStringLiteral("Metadata/b.xml"), project(QStringLiteral(".unsaved/Metadata/b.xml")));
    mFileSystem->writeFileMapping(map, mapping);
    EXPECT_TRUE(mFileSystem->mappingFileExists());
    EXPECT_TRUE(mFileSystem->contentFile(QStringLiteral("Metadata/b.xml")).isStaged());

    // Removed with the staging folder: missing from then on.
    ASSERT_TRUE(QDir(project(QStringLiteral(".unsaved"))).removeRecursively());
    EXPECT_FALSE(mFileSystem->mappingFileExists());
    EXPECT_FALSE(mFileSystem->contentFile(QStringLiteral("Metadata/b.xml")).isStaged());

    // Another file system writes a mapping there; setting the path again finds it.
    writeFile(project(QStringLiteral(".unsaved/Metadata/b.xml")), "staged b");
    // LOCALAPPDATA is still redirected by the fixture, so the temporary project folder of this
    // second file system lands in mUserData as well.
    FileSystem other;
    other.setSourceDirectory(mFileSystem->sourceDirectory());
    other.writeFileMapping(map, mapping);
    ASSERT_TRUE(QFileInfo::exists(mapping));
    // The path is the same as before; setting it again is what makes the file system look once
    // more.
    mFileSystem->setMappingFilePath(mapping);
    EXPECT_TRUE(mFileSystem->mappingFileExists());
    EXPECT_TRUE(mFileSystem->contentFile(QStringLiteral("Metadata/b.xml")).isStaged());
}

// A mapping that can't be read to its end gives no files at all, not even the entries that were
// readable, so a caller never works with part of a mapping.
TEST_F(FileSystemTest, DamagedMappingFileYieldsNothing)
{
    const QString mapping = project(QStringLiteral("mapping.data"));
    {
        QFile file(mapping);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QDataStream stream(&file);
        // The count announces three entries, but only one key and value follow.
        stream << quint32(3) << QStringLiteral("a.xml") << QStringLiteral("b.xml");
    }
    mFileSystem->setMappingFilePath(mapping);
    EXPECT_TRUE(mFileSystem->mappedFiles().isEmpty());

    {
        QFile file(mapping);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QDataStream stream(&file);
        // The largest count the field can hold, with no entry behind it: reading has to stop at
        // the end of the data and not run through the count. The path is unchanged, so the new
        // content is read from the same file.
        stream << quint32(0xffffffff);
    }
    EXPECT_TRUE(mFileSystem->mappedFiles().isEmpty());

    mFileSystem->setMappingFilePath(project(QStringLiteral("absent.data")));
    EXPECT_FALSE(mFileSystem->mappingFileExists());
    EXPECT_TRUE(mFileSystem->mappedFiles().isEmpty());
}
