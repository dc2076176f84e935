/*
 * Writes zip packages of profiler sessions and feeds them to the import command and to the package
 * check, then compares session names, undo steps, message boxes and the files on disk. The fixture
 * saves the project first, because the import is not offered for an unsaved one, and keeps the
 * bytes of the saved workspace file. Those bytes go into a package as its metadata and decide
 * whether it belongs to this project. Imported files land in the project's unsaved directory and
 * reach the project folder with the next save.
 */
#include "CommandsTestSupport.h"

#include "Commands/ProfilerImport.h"
#include "Commands/ProfilerPackage.h"
#include "Entity.h"
#include "FileSystem.h"
#include "ManagedObjectFileMapper.h"
#include "ModalWatcher.h"
#include "ProfilerSession.h"

#include <QCryptographicHash>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QtGui/private/qzipwriter_p.h>

// Gives the tests a saved project inside a temporary folder. Packages are written beside the
// project folder and not in it, so hashing the project folder shows what an import did without
// counting the packages themselves.
class ProfilerImportTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // A fatal failure in the base class does not stop this function by itself, and the code
        // below needs the project that the base class sets up.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        projectFolder = QDir(folder.path()).filePath(QStringLiteral("Game"));
        ASSERT_TRUE(QDir().mkpath(projectFolder));
        // Saving gives the workspace a file on disk, which is read below, and makes the import
        // command available.
        ASSERT_TRUE(project->saveAs(QDir(projectFolder).filePath(QStringLiteral("Game.kavro"))));
        ASSERT_NE(workspace()->fileMapper(), nullptr);
        QFile file(workspace()->fileMapper()->filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        workspaceXml = file.readAll();
        // The model version is taken from the file just saved, so the session files made by the
        // tests match what this build writes and need no update when the version changes.
        const QRegularExpressionMatch model
            = QRegularExpression(QStringLiteral("serializationModel=\"([^\"]+)\"")).match(QString::fromUtf8(workspaceXml));
        ASSERT_TRUE(model.hasMatch());
        serializationModel = model.captured(1);
        sessions = workspace()->relationshipDestinations("profilerSessionFolder").value(0);
        ASSERT_NE(sessions, nullptr);
    }

    // The object file of a recorded session of that id.
    QByteArray sessionXml(const QString& id, const QString& name) const
    {
        // The three values are filled in by one call, in a single pass, so a "%1" inside a name
        // would not be replaced again. The name goes in without XML escaping, so callers must pass
        // plain text free of markup characters.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects serializationModel=\"%1\">\n"
                              "    <object class=\"ProfilerSession\" id=\"%2\">\n"
                              "        <property name=\"name\">\n            <value>%3</value>\n        </property>\n"
                              "    </object>\n</objects>\n")
            .arg(serializationModel, id, name)
            .toUtf8();
    }
    using Entries = QList<QPair<QString, QByteArray>>;
    // A package of the entries, written with the zip writer; the project's workspace first
    // unless left out.
    QString package(const QString& name, const Entries& entries, const QByteArray* metadata = nullptr)
    {
        // The writer truncates an existing file, so a second call with the same name replaces the
        // earlier package. Tests that loop over variants make use of this.
        const QString path = QDir(folder.path()).filePath(name);
        QZipWriter zip(path);
        // A null pointer leaves the workspace entry out altogether, which is a different case from
        // an entry whose content does not match.
        if (metadata)
            zip.addFile(profilerPackageWorkspaceEntry(), *metadata);
        for (const auto& entry : entries)
            zip.addFile(entry.first, entry.second);
        // Closing writes the zip directory at the end of the file. The package cannot be read
        // before that, so it has to happen before the path is handed out.
        zip.close();
        return path;
    }
    // The two files of one session: its object file, named after the id, and a data file of
    // dataBytes equal bytes. The id is also the folder name, so an id {x} gives
    // .user/Profiler/Session/{x}/{x}.xml with session.graphdata next to it.
    Entries sessionEntries(const QString& id, const QString& name, int dataBytes = 64) const
    {
        const QString base = QStringLiteral(".user/Profiler/Session/%1/").arg(id);
        return { { base + id + QStringLiteral(".xml"), sessionXml(id, name) },
            { base + QStringLiteral("session.graphdata"), QByteArray(dataBytes, 'g') } };
    }
    // The text form includes the braces, the same form in which the package check reports session
    // ids.
    static QString newId() { return QUuid::createUuid().toString(); }

    // Every file below the folder with a hash of its bytes, by relative path.
    static QMap<QString, QByteArray> hashedFiles(const QString& root)
    {
        QMap<QString, QByteArray> files;
        // Hidden is needed because session files lie below .user, which counts as hidden on
        // systems where a leading dot does that. Directories are not listed, so an empty folder
        // left behind makes no difference to a comparison.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                files.insert(QDir(root).relativeFilePath(path), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
        }
        return files;
    }
    // Where imported files wait until the project is saved. The tests look here after an import
    // and in the project folder after a save.
    QString unsaved() const { return project->fileSystem()->unsavedDirectory().absolutePath(); }
    // Names in the order of the folder's items, so comparisons also check that imported sessions
    // are appended in package order.
    QStringList sessionNames() const
    {
        QStringList names;
        for (ManagedObject* item : sessions->relationshipDestinations("items"))
            names << item->stringPropertyValue("name");
        return names;
    }

    // Deletes the whole tree, packages and project included, when the fixture is destroyed.
    QTemporaryDir folder;
    QString projectFolder;
    // The workspace file as saved during setup. Put into a package unchanged it marks the package
    // as coming from this project.
    QByteArray workspaceXml;
    QString serializationModel;
    ManagedObject* sessions = nullptr;
};

TEST_F(ProfilerImportTest, OneAndTwoSessionsAreOneUndoStepEachAndASecondImportIsRefused)
{
    ImportProfilerSessionsCommand command(sessions);
    EXPECT_EQ(command.text(), "Import...");
    ASSERT_TRUE(command.canExecute());
    const QString one = newId();
    const QString path = package(QStringLiteral("one.zip"), sessionEntries(one, QStringLiteral("Boss Fight")), &workspaceXml);
    const int steps = undoStack()->count();
    {
        // Answers message boxes with Ok for as long as the block lasts and records their titles
        // and texts. A new one for each import keeps the boxes of one attempt out of the next
        // check.
        AnsweringInterceptor boxes(QMessageBox::Ok);
        // importPackage() takes the path directly and so skips the file dialog that execute()
        // opens.
        ASSERT_TRUE(command.importPackage(path));
        EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.texts.join("|").toStdString();
    }
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Import Profiler Session");
    EXPECT_EQ(sessionNames(), QStringList({ "Boss Fight" }));
    EXPECT_TRUE(QFileInfo::exists(QDir(unsaved()).filePath(QStringLiteral(".user/Profiler/Session/%1/session.graphdata").arg(one))));
    EXPECT_TRUE(qobject_cast<ProfilerSession*>(sessions->relationshipDestinations("items").value(0)));

    {
        AnsweringInterceptor boxes(QMessageBox::Ok);
        // The same package again: its session id is now taken, so the import fails with one
        // message and must not add an undo step.
        EXPECT_FALSE(command.importPackage(path));
        ASSERT_EQ(boxes.titles, QStringList({ "Error Importing Profiler Session" }));
        EXPECT_TRUE(boxes.texts.first().contains("already exists in the current Sarnel session"));
    }
    EXPECT_EQ(undoStack()->count(), steps + 1);

    // Both sessions get new ids, since an id already in the project would have the package
    // refused. The list ends up with four entries, two files for each session.
    Entries two = sessionEntries(newId(), QStringLiteral("Menu"));
    two += sessionEntries(newId(), QStringLiteral("Credits"));
    {
        AnsweringInterceptor boxes(QMessageBox::Ok);
        ASSERT_TRUE(command.importPackage(package(QStringLiteral("two.zip"), two, &workspaceXml)));
    }
    EXPECT_EQ(undoStack()->undoText(), "Import Profiler Sessions");
    EXPECT_EQ(sessionNames(), QStringList({ "Boss Fight", "Menu", "Credits" }));
    // Menu and Credits came in with one step, so a single undo removes both and leaves the session
    // of the first import.
    undoStack()->undo();
    EXPECT_EQ(sessionNames(), QStringList({ "Boss Fight" }));
}

TEST_F(ProfilerImportTest, AnotherProjectsPackageIsRefusedBeforeAnyWrite)
{
    // Swaps nothing but the workspace id, in a copy so that the fixture's bytes stay as they are.
    // The rest of the metadata is valid, which leaves the id as the reason for the refusal.
    const QByteArray foreign = QByteArray(workspaceXml).replace(
        workspace()->id().toString().toUtf8(), QUuid::createUuid().toString().toUtf8());
    const Entries entries = sessionEntries(newId(), QStringLiteral("Elsewhere"));
    const QMap<QString, QByteArray> before = hashedFiles(projectFolder);
    ImportProfilerSessionsCommand command(sessions);
    // Two rounds: metadata of another workspace, then a package with no workspace entry at all.
    // The cast gives both list elements the same type, without which the element type could not be
    // deduced.
    for (const QByteArray* metadata : { &foreign, static_cast<const QByteArray*>(nullptr) }) {
        AnsweringInterceptor boxes(QMessageBox::Ok);
        EXPECT_FALSE(command.importPackage(package(QStringLiteral("foreign.zip"), entries, metadata)));
        ASSERT_EQ(boxes.titles, QStringList({ "Error Importing Profiler Session" }));
        EXPECT_TRUE(boxes.texts.first().startsWith("The package you have selected is not compatible"));
    }
    EXPECT_EQ(hashedFiles(projectFolder), before);
    EXPECT_TRUE(sessionNames().isEmpty());

    AnsweringInterceptor boxes(QMessageBox::Ok);
    // The workspace matches here, so the check gets past the project comparison and reports the
    // missing sessions with a different message.
    EXPECT_FALSE(command.importPackage(package(QStringLiteral("empty.zip"), { { "readme.txt", "x" } }, &workspaceXml)));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.first(), "The selected package \"empty.zip\" does not contain any profiler session. "
                                   "Please select a different package and try again.");
}

TEST_F(ProfilerImportTest, HostileEntryNamesWriteNothingOutsideTheStagingFolder)
{
    const QString id = newId();
    const QString base = QStringLiteral(".user/Profiler/Session/%1/").arg(id);
    // Covers the temporary folder and not just the project, because a name such as "../x" would
    // put its file beside the project, where a hash of the project folder would miss it.
    const QMap<QString, QByteArray> around = hashedFiles(folder.path());
    // Covers parent steps, absolute paths, drive letters and backslashes, both alone and behind a
    // valid session prefix. The prefix is four folders deep (.user, Profiler, Session, the id), so
    // its five ".." steps end one level above the root.
    const QStringList hostile = { "../x", "/abs", "C:x", "a\\b", base + "../../../../../x", "/" + base + "y",
        base + "C:z", base + "w\\..\\..\\v" };
    ImportProfilerSessionsCommand command(sessions);
    for (const QString& name : hostile) {
        Entries entries = sessionEntries(id, QStringLiteral("Safe"));
        // The package also holds a complete session, so the test shows that one such entry has the
        // whole package refused, not just that entry skipped.
        entries << qMakePair(name, QByteArray("hostile"));
        const QString path = package(QStringLiteral("hostile.zip"), entries, &workspaceXml);
        AnsweringInterceptor boxes(QMessageBox::Ok);
        EXPECT_FALSE(command.importPackage(path)) << name.toStdString();
        ASSERT_EQ(boxes.texts.size(), 1) << name.toStdString();
        // The message quotes the entry name exactly as stored, before any normalisation.
        EXPECT_EQ(boxes.texts.first(), QStringLiteral("The selected package \"hostile.zip\" contains the entry \"%1\", "
                                                      "which would be written outside the project.")
                                           .arg(name));
        // The package lies in the folder that is hashed next, so it has to go first or the
        // comparison would find an additional file.
        QFile::remove(path);
        // Nothing changed around the project, nor in the staging folder.
        QMap<QString, QByteArray> now = hashedFiles(folder.path());
        EXPECT_EQ(now, around) << name.toStdString();
    }
    EXPECT_TRUE(sessionNames().isEmpty());
}

TEST_F(ProfilerImportTest, CancellingTheProgressLeavesNoFileAndNoStep)
{
    // Three sessions of two files make six, so work is still left when the dialog is cancelled
    // after the first file.
    Entries entries;
    for (int i = 0; i < 3; ++i)
        entries += sessionEntries(newId(), QStringLiteral("S%1").arg(i), 4096);
    const QString path = package(QStringLiteral("cancel.zip"), entries, &workspaceXml);
    const QMap<QString, QByteArray> before = hashedFiles(projectFolder);
    const int steps = undoStack()->count();
    ImportProfilerSessionsCommand command(sessions);
    bool modal = false;
    int seen = 0;
    // Runs at the first pass of the event loop, after the first file was written.
    QTimer::singleShot(0, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        // This ASSERT leaves the lambda alone and not the test. The count of seen after the import
        // is what shows that the lambda got past this point.
        ASSERT_NE(progress, nullptr);
        ++seen;
        modal = progress->windowModality() == Qt::ApplicationModal;
        EXPECT_GE(progress->minimumWidth(), 350);
        EXPECT_GE(progress->minimumHeight(), 100);
        // Shows that writing had begun, which gives the later comparison its meaning: files had to
        // be taken away again, not merely never written.
        EXPECT_TRUE(QDir(unsaved()).exists(QStringLiteral(".user/Profiler/Session")));
        progress->cancel();
    });
    EXPECT_FALSE(command.importPackage(path));
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(modal);
    EXPECT_EQ(hashedFiles(projectFolder), before);
    EXPECT_EQ(undoStack()->count(), steps);
    EXPECT_TRUE(sessionNames().isEmpty());
}

TEST_F(ProfilerImportTest, AbsentForAnUnsavedProjectOrTwoFolders)
{
    // The counterpart to the refusals below: the same command on the session folder of a saved
    // project is available.
    EXPECT_TRUE(ImportProfilerSessionsCommand(sessions).canExecute());
    Folder* other = newFolder(QStringLiteral("Other"), masterEvents());
    // The selection must be a single folder. Two entries are refused even when both are the right
    // kind of folder.
    EXPECT_FALSE(ImportProfilerSessionsCommand(QList<ManagedObject*>({ sessions, sessions })).canExecute());
    EXPECT_FALSE(ImportProfilerSessionsCommand(other).canExecute());
    WorkspaceDataSet fresh;
    ManagedObject* freshSessions = fresh.workspace()->relationshipDestinations("profilerSessionFolder").value(0);
    ASSERT_NE(freshSessions, nullptr);
    // Makes sure that the refusal below comes from the project being unsaved and not from a wrong
    // folder.
    ASSERT_TRUE(fresh.fileSystem()->isUnsavedProject());
    EXPECT_FALSE(ImportProfilerSessionsCommand(freshSessions).canExecute());
}

// Needs no project, so it runs without the fixture and calls the package functions directly.
TEST(ProfilerPackageCheckTest, SessionEntriesAreNormalisedAndCountedOnce)
{
    const QString id = QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}");
    const QList<ProfilerPackageEntry> entries = {
        { QStringLiteral("user/Profiler/Session/%1/a.xml").arg(id), 10 },
        { QStringLiteral("./.user/Profiler/Session/%1/b").arg(id), 2048 },
        { QStringLiteral("Metadata/Other.xml"), 5 },
    };
    // Without a model no workspace is found: incompatible.
    const QByteArray none;
    // The entries do contain a session, yet the result is Incompatible and not NoSessions: whether
    // the workspace matches is settled before the sessions are looked at.
    EXPECT_EQ(checkProfilerPackage(entries, &none, QUuid::createUuid(), nullptr).result, ProfilerPackageCheck::Incompatible);
    const struct
    {
        const char* name;
        // Two dots count when they make up a whole path segment: "a/.." is unsafe, while "a/b..c"
        // and "..x" are ordinary names. A drive letter is caught in later segments too, as in
        // "x/C:y".
        bool unsafe;
    } names[] = { { "../x", true }, { "/abs", true }, { "C:x", true }, { "a\\b", true }, { "a/../b", true },
        { "a/..", true }, { "x/C:y", true }, { "a/b..c", false }, { ".user/x", false }, { "..x", false } };
    for (const auto& n : names)
        EXPECT_EQ(isUnsafePackageEntryName(QString::fromLatin1(n.name)), n.unsafe) << n.name;
}

TEST_F(ProfilerImportTest, TheCheckNormalisesSessionEntriesAndReadsThemUnderTheirStoredNames)
{
    const QString id = QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}");
    const QList<ProfilerPackageEntry> entries = {
        { QStringLiteral("user/Profiler/Session/%1/a.xml").arg(id), 10 },
        { QStringLiteral("./.user/Profiler/Session/%1/b").arg(id), 2048 },
        { QStringLiteral("Metadata/Other.xml"), 5 },
    };
    // The first entry lacks the dot before user and the second starts with "./". Both reduce to
    // the same .user folder, so two files are listed but their session id appears once, and the
    // metadata entry is left out.
    const ProfilerPackageCheck check = checkProfilerPackage(entries, &workspaceXml, workspace()->id(), project->model());
    ASSERT_EQ(check.result, ProfilerPackageCheck::Compatible);
    EXPECT_EQ(check.sessionIds, QStringList({ id }));
    ASSERT_EQ(check.files.size(), 2);
    // Both names are kept because they serve different ends: the stored name finds the entry in
    // the zip, and the relative path says where the file goes.
    EXPECT_EQ(check.files.at(0).storedName, entries.at(0).storedName);
    EXPECT_EQ(check.files.at(0).relativePath, QStringLiteral(".user/Profiler/Session/%1/a.xml").arg(id));
    EXPECT_EQ(check.files.at(1).relativePath, QStringLiteral(".user/Profiler/Session/%1/b").arg(id));
    EXPECT_EQ(check.files.at(1).size, 2048);
    // The metadata entry alone with the matching workspace gives NoSessions. The next check turns
    // this around, with sessions present and another workspace id.
    EXPECT_EQ(checkProfilerPackage({ entries.at(2) }, &workspaceXml, workspace()->id(), project->model()).result,
        ProfilerPackageCheck::NoSessions);
    EXPECT_EQ(checkProfilerPackage(entries, &workspaceXml, QUuid::createUuid(), project->model()).result,
        ProfilerPackageCheck::Incompatible);

    // Stored under "user/...", read from there: the session arrives with its data.
    const QString path = package(QStringLiteral("plain.zip"),
        { { QStringLiteral("user/Profiler/Session/%1/%1.xml").arg(id), sessionXml(id, QStringLiteral("Plain")) },
            { QStringLiteral("user/Profiler/Session/%1/session.graphdata").arg(id), QByteArray("recorded") } },
        &workspaceXml);
    AnsweringInterceptor boxes(QMessageBox::Ok);
    ASSERT_TRUE(ImportProfilerSessionsCommand(sessions).importPackage(path));
    QFile data(QDir(unsaved()).filePath(QStringLiteral(".user/Profiler/Session/%1/session.graphdata").arg(id)));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    // Comparing content and not just existence shows that the entry was read under its stored
    // name: a lookup under the normalised name would not find it in this package.
    EXPECT_EQ(data.readAll(), QByteArray("recorded"));
    EXPECT_EQ(sessionNames(), QStringList({ "Plain" }));
}

TEST_F(ProfilerImportTest, AnImportedSessionKeepsItsRecordedDataThroughTheNextSave)
{
    const QString id = newId();
    const QString base = QStringLiteral(".user/Profiler/Session/%1/").arg(id);
    AnsweringInterceptor boxes(QMessageBox::Ok);
    ASSERT_TRUE(ImportProfilerSessionsCommand(sessions).importPackage(package(QStringLiteral("save.zip"),
        { { base + id + QStringLiteral(".xml"), sessionXml(id, QStringLiteral("Kept")) },
            { base + QStringLiteral("session.graphdata"), QByteArray("the recording") } },
        &workspaceXml)));
    // Saves to the path the project already has, so this is an ordinary save over the existing
    // files.
    ASSERT_TRUE(project->saveAs(QDir(projectFolder).filePath(QStringLiteral("Game.kavro"))));
    // Read from the project folder this time, no longer from the unsaved directory, so the save
    // must have carried the recording along with the object file.
    QFile data(QDir(projectFolder).filePath(base + QStringLiteral("session.graphdata")));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), QByteArray("the recording"));
    EXPECT_TRUE(QFileInfo::exists(QDir(projectFolder).filePath(base + id + QStringLiteral(".xml"))));
}

TEST_F(ProfilerImportTest, TheCommandAsksForThePackageInTheProjectFolderAndImportsIt)
{
    const QString path = package(QStringLiteral("asked.zip"), sessionEntries(newId(), QStringLiteral("Asked")), &workspaceXml);
    // The test types into a line edit inside the dialog, which exists in Qt's own file dialog but
    // not in a native one. The variable applies to the whole process and is therefore removed
    // again further down.
    qputenv("QT_NO_NATIVE_DIALOGS", "1");
    QString caption;
    QString folderShown;
    QStringList filters;
    ImportProfilerSessionsCommand command(sessions);
    int asked = 0;
    {
        ModalWatcher watcher([&](QWidget* modal) {
            // The progress dialog that follows is left alone.
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // The watcher also sees the progress dialog of the import. Returning here keeps asked
            // a count of file dialogs alone.
            if (!dialog)
                return;
            ++asked;
            caption = dialog->windowTitle();
            folderShown = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // The package lies one level above the folder shown, so the full path is typed instead
            // of a file being picked. Return then accepts the dialog as a user would.
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // Does not return until the dialog has been answered and the import is over, so the
        // watcher has to be in place beforehand.
        command.execute();
    }
    EXPECT_EQ(asked, 1);
    // Cancelling the dialog imports nothing.
    {
        ModalWatcher watcher([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        command.execute();
    }
    qunsetenv("QT_NO_NATIVE_DIALOGS");
    EXPECT_EQ(caption, "Select package to import Sessions from:");
    EXPECT_EQ(folderShown, QDir(projectFolder).absolutePath());
    EXPECT_EQ(filters, QStringList({ "*.zip" }));
    // Checked after both runs: the one name comes from the first, and the cancelled second run has
    // added nothing.
    EXPECT_EQ(sessionNames(), QStringList({ "Asked" }));
}
