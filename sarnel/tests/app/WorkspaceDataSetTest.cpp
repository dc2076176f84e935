// The project data set: a new project made whole and saved with its project file, opened
// again object by object, and files that are not current projects refused with their
// message and nothing on disk changed. The application controller keeps at most four
// projects open.
#include "WorkspaceDataSet.h"
#include "../migration/OlderProjectFiles.h"
#include "../persistence/PersistenceTestSupport.h"
#include "AboutBox.h"
#include "AppController.h"
#include "AudioSettings.h"
#include "Entity.h"
#include "FileOperator.h"
#include "FileSystem.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedProperty.h"
#include "MessageBoxInterceptor.h"
#include "ModalWatcher.h"
#include "Model.h"
#include "Model/MasterBankFolder.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "ProgressDialog.h"
#include "ProjectTestSupport.h"
#include "PropertyDescription.h"
#include "SchemaEnumerations.h"
#include "SoundSystem.h"
#include "SourceControl/ProjectFileClassifier.h"
#include "Workspace.h"
#include "WorkspaceWindowController.h"

#include "zevo.h"
#include "zevo_runtime_manager.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// Shared ground for the tests that need a project on disk or in the controller. Message boxes go
// to the recorder and are checked as text, and projects opened through the controller are tracked
// by weak pointers, so a test can tell when they are really gone.
class WorkspaceDataSetTest : public ProjectFolderTest
{
protected:
    // A new project saved as Game.kavro in the test folder.
    void saveNewProject()
    {
        // The data set ends with this function, so the caller opens the saved file with no first
        // copy of the project still alive. A failed ASSERT leaves this function alone; a caller
        // that must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
        WorkspaceDataSet created;
        ASSERT_NE(created.workspace(), nullptr);
        ASSERT_TRUE(created.saveAs(projectFile()));
    }

    // Closes every open project and waits until each project this test opened is gone: a closed project's
    // windows go through the event loop, then its controller and the project with it. A project still being taken
    // apart would be taken apart in the next test.
    void closeAllAndWaitUntilGone()
    {
        AppController* controller = AppController::instance();
        // The pointers are collected before closing, because a closed project is no longer in the
        // controller's list. They are added to what the list already holds, so a project the test
        // closed by itself is waited for too.
        for (WorkspaceWindowController* window : controller->windowControllers())
            closing.append(window->dataSet());
        EXPECT_TRUE(controller->closeAllWorkspaces());
        // Waiting this way runs the event loop, which the deletion of a closed project's objects
        // needs. A plain sleep would leave them all in place.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                // A QPointer turns null when its object is destroyed. With nothing collected the
                // condition holds at once and there is no wait.
                return std::all_of(closing.cbegin(), closing.cend(),
                    [](const QPointer<WorkspaceDataSet>& dataSet) { return dataSet.isNull(); });
            },
            10000))
            << "a closed project is still there";
        EXPECT_TRUE(controller->windowControllers().isEmpty());
    }

    // Lives as long as the test, so boxes shown while projects open and close are recorded. Tests
    // that bring a QuestionAnswer of their own set enabled to false first, so that the question
    // goes to that one.
    persistence_test::RecordingInterceptor boxes;
    // Weak pointers: they keep no project alive, which is what lets the wait above see it go.
    QList<QPointer<WorkspaceDataSet>> closing;
};

} // namespace

TEST_F(WorkspaceDataSetTest, ANewProjectIsSavedWithItsProjectFileAndOpensIdentical)
{
    // Kept outside the block below, so the stored texts outlive the first data set. What is
    // compared later was therefore read from disk and not shared with the project that wrote it.
    QMap<QString, QString> saved;
    {
        WorkspaceDataSet created;
        Workspace* workspace = created.workspace();
        ASSERT_NE(workspace, nullptr);
        // A new project already has a file system before it has a project file, and counts as
        // unsaved until saveAs() gives it one.
        EXPECT_TRUE(created.fileSystem()->isUnsavedProject());
        auto* mixer = qobject_cast<Mixer*>(workspace->mixer());
        ASSERT_NE(mixer, nullptr);
        EXPECT_EQ(mixer->masterBus()->name(), QStringLiteral("Master Bus"));
        ASSERT_TRUE(created.saveAs(projectFile()));
        // Taken after the save, so anything the save itself sets in the objects is part of the
        // comparison.
        saved = storedObjects(*created.model());
    }
    EXPECT_TRUE(QFileInfo::exists(projectFile()));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Metadata/Workspace.xml"))));

    WorkspaceDataSet opened(projectFile(), nullptr);
    ASSERT_NE(opened.workspace(), nullptr) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(opened.workspace()->projectPath(), projectFile());
    EXPECT_EQ(opened.workspace()->displayName(), QStringLiteral("Game.kavro"));
    // Everything is loaded before the snapshot, so the comparison does not depend on which objects
    // opening the project happened to load.
    ManagedObject::ensureAllLoaded(
        opened.model()->entity(QStringLiteral("ManagedObject"))->instances(true).values());
    const QMap<QString, QString> read = storedObjects(*opened.model());
    // The key lists come out sorted, so comparing them finds an object that was lost or added. The
    // loop then names each object whose text differs; for a missing key value() gives an empty
    // string and the loop goes on.
    EXPECT_EQ(read.keys(), saved.keys());
    for (auto it = saved.begin(); it != saved.end(); ++it)
        EXPECT_EQ(read.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    auto* banks = qobject_cast<MasterBankFolder*>(opened.workspace()->masterBankFolder());
    ASSERT_NE(banks, nullptr);
    EXPECT_NE(banks->findBank(QStringLiteral("Master Bank")), nullptr);
    EXPECT_TRUE(QDir(folder.path()).exists(QStringLiteral("Assets")));
}

TEST_F(WorkspaceDataSetTest, FilesThatAreNotCurrentProjectsAreRefusedAndLeftAsTheyAre)
{
    ASSERT_NO_FATAL_FAILURE(saveNewProject());
    // Nothing creates this file. The valid Game.kavro stays beside it, so the refusal must come
    // from the path asked for and not from an empty folder.
    const QString missing = QDir(folder.path()).filePath(QStringLiteral("Missing.kavro"));
    const struct
    {
        const char* what;
        QString path;
        // Empty means the project file is left as it is. The corrupt bytes are given with their
        // length, 10, because they begin with a zero byte: taken as a C string they would be
        // empty, the write below would be skipped and a valid project would be opened.
        QByteArray projectFileBytes;
        QString message;
    } cases[] = {
        { "missing file", missing, QByteArray(),
            QStringLiteral("The project \"%1\" could not be located. Please make sure the file exists.")
                .arg(missing) },
        { "folder instead of a file", folder.path(), QByteArray(),
            QStringLiteral("\"%1\" is a folder, not a project file (.kavro).").arg(folder.path()) },
        { "corrupt project file", projectFile(), QByteArray("\x00\x01 not xml", 10),
            QStringLiteral("Unknown version of Sarnel project \"%1\". Please make sure the file is a valid "
                           "Sarnel project file.")
                .arg(projectFile()) },
        { "newer schema version", projectFile(),
            QByteArray("<?xml version=\"1.0\"?>\n<objects serializationModel=\"Sarnel.99.00.00\"/>\n"),
            QStringLiteral("The project \"%1\" could not be loaded as the version is incompatible.")
                .arg(projectFile()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.projectFileBytes.isEmpty()) {
            QFile file(projectFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.projectFileBytes);
        }
        // Taken after the bytes are written, so a difference later can come only from the attempt
        // to open.
        const QMap<QString, QByteArray> before = folderContents(folder.path());
        boxes.texts.clear();
        {
            // The block ends the data set before the folder is compared, so anything its
            // destruction might write would be noticed as well.
            WorkspaceDataSet opened(c.path, nullptr);
            // Failure to open shows as a null workspace; the data set itself is still constructed,
            // so a caller has to check this before using it.
            EXPECT_EQ(opened.workspace(), nullptr);
        }
        ASSERT_EQ(boxes.texts.size(), 1);
        // Compared by its beginning, so a message may go on with further detail after the expected
        // sentence.
        EXPECT_TRUE(boxes.texts.first().startsWith(c.message)) << boxes.texts.first().toStdString();
        EXPECT_EQ(folderContents(folder.path()), before);
    }
}

TEST_F(WorkspaceDataSetTest, AFifthProjectIsRefused)
{
    AppController* controller = AppController::instance();
    // The controller is one object for the whole run. A project left by an earlier test would take
    // one of the places and shift the numbers in the names below.
    ASSERT_TRUE(controller->windowControllers().isEmpty());
    QStringList names;
    // Fills every place the controller allows. The expected list below has four names, so the test
    // also pins the limit at 4.
    for (int i = 0; i < AppController::MaximumOpenWorkspaces; ++i) {
        WorkspaceWindowController* window = controller->launchNewWorkspace();
        ASSERT_NE(window, nullptr);
        names.append(window->dataSet()->workspace()->displayName());
    }
    // The first new project carries no number and the next ones count from 2.
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("Untitled"), QStringLiteral("Untitled (2)"),
            QStringLiteral("Untitled (3)"), QStringLiteral("Untitled (4)") }));
    QString warning;
    {
        // The refusal is a box the interceptors answer (a script's handler among them): none is shown.
        ModalWatcher watcher([](QWidget* modal) {
            // Reached only if a real box appears after all. Accepting it keeps the test from
            // hanging in the modal loop, and the count from seen() then makes it fail.
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->accept();
        });
        boxes.texts.clear();
        // The refusal shows in two ways: a null result for the caller and exactly one box for the
        // user.
        EXPECT_EQ(controller->launchNewWorkspace(), nullptr);
        EXPECT_EQ(watcher.seen(), 0);
        ASSERT_EQ(boxes.texts.size(), 1);
        warning = boxes.texts.first();
    }
    EXPECT_EQ(warning,
        QStringLiteral("The maximum supported number of projects that can be opened simultaneously has "
                       "been reached. Please close an opened project before trying to open a new one."));
    // The refused attempt neither adds a project nor closes one of those open.
    EXPECT_EQ(controller->windowControllers().size(), AppController::MaximumOpenWorkspaces);
    // Untouched projects close without asking; then there is room again.
    closeAllAndWaitUntilGone();
    EXPECT_TRUE(controller->windowControllers().isEmpty());
}

TEST_F(WorkspaceDataSetTest, AClosedUntitledNameIsFreeAgain)
{
    AppController* controller = AppController::instance();
    ASSERT_TRUE(controller->windowControllers().isEmpty());
    const auto newName = [&] {
        WorkspaceWindowController* window = controller->launchNewWorkspace();
        // A refused launch gives an empty name, so the comparison below fails with a readable
        // message instead of a null pointer being followed.
        return window ? window->dataSet()->workspace()->displayName() : QString();
    };
    EXPECT_EQ(newName(), QStringLiteral("Untitled"));
    EXPECT_EQ(newName(), QStringLiteral("Untitled (2)"));
    EXPECT_EQ(newName(), QStringLiteral("Untitled (3)"));
    Workspace* first = controller->windowControllers().first()->dataSet()->workspace();
    ASSERT_EQ(first->displayName(), QStringLiteral("Untitled"));
    // Noted by hand, since the helper at the end collects just the projects still listed and this
    // one will not be among them.
    closing.append(controller->windowControllers().first()->dataSet());
    EXPECT_TRUE(controller->closeWorkspaceInstantly(first));
    // Objects handed to deleteLater() go when their DeferredDelete events are delivered. No event
    // loop runs at this point, so the events are sent by hand before the next name is asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The freed name is used again ahead of a higher number: with "Untitled (2)" and "Untitled
    // (3)" still open the next project is "Untitled", not "Untitled (4)".
    EXPECT_EQ(newName(), QStringLiteral("Untitled"));
    closeAllAndWaitUntilGone();
    EXPECT_TRUE(controller->windowControllers().isEmpty());
}

TEST_F(WorkspaceDataSetTest, SourceControlCoversTheProjectAndItsOwnBuiltBanksFolder)
{
    saveNewProject();
    WorkspaceDataSet opened(projectFile(), nullptr);
    Workspace* workspace = opened.workspace();
    ASSERT_NE(workspace, nullptr);
    const QString projectFolder = QDir(folder.path()).absolutePath();
    // Built banks in the default folder are not listed apart.
    EXPECT_EQ(opened.sourceControlPaths(), QStringList { projectFolder });
    EXPECT_TRUE(opened.loadWarnings().isEmpty());

    // A folder outside the project, which the project folder's own path cannot cover.
    QTemporaryDir banks;
    ASSERT_TRUE(banks.isValid());
    workspace->setPropertyValue("builtBanksOutputDirectory", banks.path());
    // The project folder comes first and the output folder second; the order is part of what is
    // compared.
    EXPECT_EQ(opened.sourceControlPaths(), (QStringList { projectFolder, QDir(banks.path()).absolutePath() }));
    // The output folder stays set while its source control is switched off, so the list shrinks
    // back to one path because of the switch and not because of the folder.
    workspace->setPropertyValue("isSourceControlForBuiltBanksEnabled", false);
    EXPECT_EQ(opened.sourceControlPaths(), QStringList { projectFolder });
}

TEST_F(WorkspaceDataSetTest, TheClassifierKnowsTheOpenProjectsObjectFilesAndAssetsFolder)
{
    saveNewProject();
    WorkspaceDataSet opened(projectFile(), nullptr);
    ASSERT_NE(opened.workspace(), nullptr);
    ASSERT_NE(opened.fileClassifier(), nullptr);
    const QDir project(folder.path());
    EXPECT_EQ(opened.assetsDirectory().absolutePath(), project.absoluteFilePath(QStringLiteral("Assets")));
    const QString workspaceFile = opened.registry()->fileMapperForObject(opened.workspace())->absoluteFilePath();
    // Makes sure the path from the mapper is a file really written by the save, so the
    // classification below is of a real object file.
    ASSERT_TRUE(QFileInfo::exists(workspaceFile));
    // Three answers are told apart here: 1 for an object file, 0 for a path in the assets folder
    // and -1 for neither.
    EXPECT_EQ(opened.fileClassifier()->classify(workspaceFile), 1);
    // No such file is ever created, so the answer has to come from where the path lies, not from
    // what is on disk.
    EXPECT_EQ(opened.fileClassifier()->classify(opened.assetsDirectory().absoluteFilePath(QStringLiteral("new.wav"))), 0);
    // The project file itself lies outside the object-file folders.
    EXPECT_EQ(opened.fileClassifier()->classify(projectFile()), -1);
}

TEST_F(WorkspaceDataSetTest, SaveErrorsAreShownInTheBoxThatFitsThem)
{
    WorkspaceDataSet created;
    ASSERT_NE(created.workspace(), nullptr);
    struct Case
    {
        QString message;
        QString title;
        QString text;
        bool withContact;
    };
    // Serves as both the message passed in and the text expected, since this message is shown
    // unchanged under a title of its own.
    const QString locked = QStringLiteral("Another user has a lock on the project at the moment. Please try again in a few minutes.");
    // Two messages are recognised and get their own title; the second also gets a different text.
    // Any other is shown as it came: "Disk full" gives the title "Error Saving Project", the text
    // "Disk full" and a line naming the support address.
    const Case cases[] = {
        { locked, QStringLiteral("Please wait..."), locked, false },
        { QStringLiteral("No pending changes"), QStringLiteral("No pending changes"),
            QStringLiteral("There is no pending changes for the current project."), false },
        { QStringLiteral("Disk full"), QStringLiteral("Error Saving Project"), QStringLiteral("Disk full"), true },
    };
    // Keeps the title, text and informative text of the last box.
    struct BoxReader : MessageBoxInterceptor
    {
        int answerMessageBox(QMessageBox* box) override
        {
            // Counted so that no box at all can be told from a box with empty texts, and a second
            // box from a single one.
            ++count;
            title = box->windowTitle();
            text = box->text();
            informative = box->informativeText();
            // Answers in place of a user, so displaySavingErrorDialog() returns without anyone
            // pressing a button.
            return int(QMessageBox::Ok);
        }
        int count = 0;
        QString title;
        QString text;
        QString informative;
    };
    for (const Case& c : cases) {
        // A new reader for each message starts with a count of 0 and empty strings, so nothing
        // from the box before can satisfy the checks.
        BoxReader reader;
        created.displaySavingErrorDialog(c.message);
        EXPECT_EQ(reader.count, 1) << c.message.toStdString();
        EXPECT_EQ(reader.title, c.title) << c.message.toStdString();
        EXPECT_EQ(reader.text, c.text) << c.message.toStdString();
        // Where no contact is wanted the informative text has to be empty, so the support line
        // must not turn up under the two milder messages.
        EXPECT_EQ(reader.informative,
            c.withContact ? QStringLiteral("Please contact %1.").arg(supportEmailAddress()) : QString())
            << c.message.toStdString();
    }
}

TEST_F(WorkspaceDataSetTest, WithoutProviderEveryObjectIsInTheNoProviderState)
{
    saveNewProject();
    WorkspaceDataSet opened(projectFile(), nullptr);
    ASSERT_NE(opened.workspace(), nullptr);
    // 7 is the state reported without a provider. The mixer is asked as well as the workspace, so
    // the answer is not special to the root object.
    EXPECT_EQ(opened.fileState(opened.workspace()), 7);
    EXPECT_EQ(opened.fileState(opened.workspace()->mixer()), 7);
    // A stored provider of a kind the tool cannot run leaves the project without one, too.
    ManagedObjectPtr stored(opened.model()->entity(QStringLiteral("PerforceProvider"))->createInstance(QUuid::createUuid()));
    ASSERT_TRUE(stored);
    // The object exists in the model, but no working provider comes of it: the state stays 7
    // instead of changing to that of a file under source control.
    opened.setSourceControlProvider(stored.data());
    EXPECT_EQ(opened.fileState(opened.workspace()), 7);
}

TEST_F(WorkspaceDataSetTest, WithoutProviderProjectFilesGetPlainFileWork)
{
    WorkspaceDataSet created;
    ASSERT_NE(created.workspace(), nullptr);
    EXPECT_EQ(created.sourceControlProvider(), nullptr);
    FileOperator* op = created.fileSystem()->fileOperator();
    ASSERT_NE(op, nullptr);
    // The project has an operator of its own even without source control, and the project's and
    // the assets' file systems share it. The file work below therefore speaks for both.
    EXPECT_NE(op, defaultFileOperator());
    EXPECT_EQ(created.assetFileSystem()->fileOperator(), op);
    const QDir assets = created.assetsDirectory();
    // Asking for "." makes the assets folder itself, parents included, and also succeeds if it is
    // already there. The project has not been saved, so the test does not count on the folder.
    ASSERT_TRUE(assets.mkpath(QStringLiteral(".")));
    const QString source = assets.absoluteFilePath(QStringLiteral("a.wav"));
    const QString target = assets.absoluteFilePath(QStringLiteral("b.wav"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
    // Closing writes out what is still buffered, so the copy below finds the four bytes in the
    // file.
    file.close();
    QString error;
    EXPECT_TRUE(op->copyFile(source, target, error)) << error.toStdString();
    // Works on the copy just made, so the order is copy, accept, remove. Without a provider there
    // is nothing to submit to, and accepting still has to succeed.
    EXPECT_TRUE(op->acceptFile(target, error));
    EXPECT_TRUE(op->removeFile(target, error)) << error.toStdString();
    // Looks at the disk as well, so a remove that merely reports success is caught.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(WorkspaceDataSetCategories, NamesByIndex)
{
    const QStringList names = WorkspaceDataSet::categoryNames();
    // Asserted before first() and last(), which must not be called on an empty list. The valid
    // indexes are 0 to 8, so 9 is the first one past the end and -1 lies just below the range;
    // both give "Unknown" and no failure.
    ASSERT_EQ(names.size(), 9);
    EXPECT_EQ(names.first(), QStringLiteral("Events & Folders"));
    EXPECT_EQ(WorkspaceDataSet::categoryName(2), QStringLiteral("VCAs"));
    EXPECT_EQ(names.last(), QStringLiteral("Legacy"));
    EXPECT_EQ(WorkspaceDataSet::categoryName(9), QStringLiteral("Unknown"));
    EXPECT_EQ(WorkspaceDataSet::categoryName(-1), QStringLiteral("Unknown"));
}

TEST_F(WorkspaceDataSetTest, AnOlderProjectIsMigratedOnlyWhenTheUserAgrees)
{
    // The question about migrating comes for a version whose schema is known; one without a schema
    // is refused as incompatible, as the next test shows. The older schema therefore has to be
    // loaded here.
    ASSERT_NO_FATAL_FAILURE(loadOlderSchema());
    ASSERT_NO_FATAL_FAILURE(saveNewProject());
    // The project as an older version of the tool wrote it.
    const QByteArray current = ModelManager::instance()->currentModelName().toLatin1();
    // Both files name the version they were written with. Each replacement is asserted, so the
    // project cannot go on as a mix of old and current files.
    for (const QString& path : { projectFile(), QDir(folder.path()).filePath(QStringLiteral("Metadata/Workspace.xml")) })
        ASSERT_TRUE(replaceInFile(path, current, kOlderVersion)) << qPrintable(path);
    // The recorder steps aside so that the QuestionAnswer objects below answer the boxes.
    boxes.enabled = false;
    const QMap<QString, QByteArray> before = folderContents(folder.path());
    const QString unsaved = QDir(folder.path()).filePath(QStringLiteral(".unsaved"));

    // Cancelled: nothing more is shown and nothing on disk changes.
    {
        // Answers the box that contains this piece of text and keeps the texts it sees. It is made
        // before the data set because the question comes up inside the constructor.
        QuestionAnswer answer(QStringLiteral("a migration is required"), QMessageBox::Cancel);
        WorkspaceDataSet opened(projectFile(), nullptr);
        EXPECT_EQ(opened.workspace(), nullptr);
        ASSERT_EQ(answer.texts.size(), 1);
        // The ampersand may appear escaped, as in rich text, or plain; either form is accepted.
        EXPECT_TRUE(answer.texts.first().contains(QStringLiteral("this Q&amp;A post"))
            || answer.texts.first().contains(QStringLiteral("this Q&A post")));
        EXPECT_TRUE(answer.texts.first().contains(migrationHelpAddress()));
    }
    // The whole folder is compared, staging folder included, so a cancelled open may not leave
    // even that behind.
    EXPECT_EQ(folderContents(folder.path()), before);

    // Agreed: the migration runs and, without a path from that version, says so.
    {
        QuestionAnswer answer(QStringLiteral("a migration is required"), QMessageBox::Yes);
        WorkspaceDataSet opened(projectFile(), nullptr);
        EXPECT_EQ(opened.workspace(), nullptr);
        // Two boxes are expected, in this order: the question at index 0, then the report that no
        // migration leads from that version at index 1.
        ASSERT_EQ(answer.texts.size(), 2) << answer.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(answer.texts.at(1),
            QStringLiteral("Unable to migrate project version from %1 to %2.")
                .arg(QString::fromLatin1(kOlderVersion), ModelManager::instance()->currentModelName()));
    }
    // The project's own files are untouched; the staging folder holds no work to recover.
    QMap<QString, QByteArray> after = folderContents(folder.path());
    EXPECT_TRUE(after.remove(QStringLiteral(".unsaved")) <= 1);
    // Just the entry of the staging folder itself was taken out, so a file left inside it would
    // still show up here as a difference.
    EXPECT_EQ(after, before);
    EXPECT_FALSE(QFileInfo::exists(QDir(unsaved).filePath(QStringLiteral("metadataFileMapping.data"))));
}

TEST_F(WorkspaceDataSetTest, AProjectOfAShippedOlderVersionMigratesAndOpensAndOthersAreRefusedUntouched)
{
    ASSERT_NO_FATAL_FAILURE(saveNewProject());
    const QByteArray current = ModelManager::instance()->currentModelName().toLatin1();
    // Every file of the project as the given version of the tool wrote it.
    const auto rewrite = [&](const QByteArray& from, const QByteArray& to) {
        // Counts the files in which the version name was replaced.
        int rewritten = 0;
        QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            rewritten += replaceInFile(files.next(), from, to) ? 1 : 0;
        // At least the project file and Workspace.xml must have changed. A failed ASSERT leaves
        // the lambda and not the test, which is why each call is wrapped in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_GE(rewritten, 2);
    };
    boxes.enabled = false;
    {
        SCOPED_TRACE("a version no schema ships for");
        ASSERT_NO_FATAL_FAILURE(rewrite(current, "Sarnel.01.04.00"));
        const QMap<QString, QByteArray> before = folderContents(folder.path());
        // Waits for the refusal, not for the question: with no schema for the version the user is
        // never asked whether to migrate.
        QuestionAnswer answer(QStringLiteral("could not be loaded"), QMessageBox::Ok);
        {
            WorkspaceDataSet opened(projectFile(), nullptr);
            EXPECT_EQ(opened.workspace(), nullptr);
        }
        ASSERT_EQ(answer.texts.size(), 1) << answer.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(answer.texts.first().contains(QStringLiteral("the version is incompatible")));
        EXPECT_EQ(folderContents(folder.path()), before);
    }
    {
        SCOPED_TRACE("01.08.00");
        // Starts from 01.04.00, the name the block above left in the files, and not from the
        // current version. The two blocks therefore depend on their order.
        ASSERT_NO_FATAL_FAILURE(rewrite("Sarnel.01.04.00", "Sarnel.01.08.00"));
        // The files of the project (opening makes the folders of its content).
        const auto filesOutsideStaging = [&] {
            QStringList files;
            for (const QString& path : folderContents(folder.path()).keys()) {
                // Folder entries are skipped since opening creates folders; staged files are
                // skipped since the migration is meant to write them.
                if (!path.startsWith(QLatin1String(".unsaved")) && QFileInfo(QDir(folder.path()).filePath(path)).isFile())
                    files.append(path);
            }
            // The paths become one string, so a failed comparison prints the two lists in readable
            // form.
            return files.join(QLatin1Char('\n')).toStdString();
        };
        // Taken after the rewrite and before the project is opened, so it describes the older
        // project as the migration finds it.
        const std::string projectFiles = filesOutsideStaging();
        QuestionAnswer answer(QStringLiteral("a migration is required"), QMessageBox::Yes);
        WorkspaceDataSet opened(projectFile(), nullptr);
        ASSERT_NE(opened.workspace(), nullptr) << answer.texts.join(QLatin1Char('\n')).toStdString();
        // One box means the question alone: no report of a failure and no second question followed
        // it.
        EXPECT_EQ(answer.texts.size(), 1) << answer.texts.join(QLatin1Char('\n')).toStdString();
        QFile stagedFile(QDir(folder.path()).filePath(QStringLiteral(".unsaved/Metadata/Workspace.xml")));
        ASSERT_TRUE(stagedFile.open(QIODevice::ReadOnly));
        const QByteArray staged = stagedFile.readAll();
        // The staged copy names the current version, which shows that the migration ran through to
        // its end and that its result is what was opened.
        EXPECT_TRUE(staged.contains(current)) << staged.left(300).toStdString();
        // The migration writes into the staging folder only.
        EXPECT_EQ(filesOutsideStaging(), projectFiles);
    }
}

// Projects of the versions before 01.07.00, in their own file layout, open through the chain.
TEST_F(WorkspaceDataSetTest, ProjectsOfEveryOlderVersionMigrateAndOpenWithTheirFilesUntouched)
{
    boxes.enabled = false;
    for (const char* version : { "Sarnel.1.DeveloperPreview.0", "Sarnel.01.03.01", "Sarnel.01.05.00" }) {
        SCOPED_TRACE(version);
        // Every version gets a folder of its own, so the staging folder of one project cannot be
        // taken for work on the next.
        QTemporaryDir project;
        ASSERT_TRUE(project.isValid());
        migration_test::OlderProjectFiles files(
            std::unique_ptr<Model>(ModelManager::instance()->createModelCopy(QString::fromLatin1(version))),
            project.path());
        // Writes the project and returns the ids it used. They are how the same objects are found
        // again after the migration, whatever else about them has changed.
        const migration_test::OlderProjectFiles::Ids ids = files.write();
        const QMap<QString, QByteArray> before = folderContents(project.path());
        const QString path = QDir(project.path()).filePath(QStringLiteral("Game.kavro"));

        QuestionAnswer answer(QStringLiteral("a migration is required"), QMessageBox::Yes);
        WorkspaceDataSet opened(path, nullptr);
        ASSERT_NE(opened.workspace(), nullptr) << answer.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(answer.texts.size(), 1) << answer.texts.join(QLatin1Char('\n')).toStdString();

        Entity* events = opened.model()->entity(QStringLiteral("Event"));
        ASSERT_NE(events, nullptr);
        ManagedObject* event = nullptr;
        for (ManagedObject* object : events->instances(false)) {
            // Searched by id and not by name, so the event must have kept its identity. If none
            // matches, the pointer stays null and the ASSERT below stops the test.
            if (object->id() == ids.event)
                event = object;
        }
        ASSERT_NE(event, nullptr);
        // The properties are read from the object directly, so it has to be loaded first.
        event->ensureLoaded();
        EXPECT_EQ(event->stringPropertyValue("name"), QStringLiteral("Wind"));
        const QList<ManagedObject*> folders = event->relationshipDestinations("folder");
        ASSERT_EQ(folders.size(), 1);
        EXPECT_EQ(folders.first()->stringPropertyValue("name"), QStringLiteral("Ambience"));
        auto* mixer = qobject_cast<Mixer*>(opened.workspace()->mixer());
        ASSERT_NE(mixer, nullptr);
        ASSERT_NE(mixer->masterBus(), nullptr);
        // The master bus must be the one from the older file. A migration that replaced it with a
        // new bus would give a mixer that looks right but has another id.
        EXPECT_EQ(mixer->masterBus()->id(), ids.master);

        // The migration wrote into the staging folder only.
        QMap<QString, QByteArray> after = folderContents(project.path());
        // keys() returns a list of its own, so taking entries out of the map does not disturb the
        // loop.
        for (const QString& key : after.keys()) {
            if (key.startsWith(QLatin1String(".unsaved")))
                after.remove(key);
        }
        // Goes through what was there before and compares the bytes. Folders that opening added
        // are not in that list and so do not count.
        for (const QString& key : before.keys())
            EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();

        // Saved, the project is one of the current version that opens without a question.
        const bool saved = opened.saveAs(path);
        ASSERT_TRUE(saved) << boxes.texts.join(QLatin1Char('\n')).toStdString()
                           << answer.texts.join(QLatin1Char('\n')).toStdString();
        // Read back from the file on disk, not from the project in memory.
        EXPECT_EQ(readObjectFileHeader(path), ModelManager::instance()->currentModelName());
        // Set to cancel on purpose: if the question came up again, opening would fail and its text
        // would be recorded, so both checks below would notice.
        QuestionAnswer none(QStringLiteral("a migration is required"), QMessageBox::Cancel);
        WorkspaceDataSet again(path, nullptr);
        ASSERT_NE(again.workspace(), nullptr);
        EXPECT_TRUE(none.texts.isEmpty()) << none.texts.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(WorkspaceDataSetTest, TheOpenPromptOpensTheChosenProjectAndACancelOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(saveNewProject());
    AppController* controller = AppController::instance();
    ASSERT_TRUE(controller->windowControllers().isEmpty());
    struct Case {
        const char* what;
        bool choose;
        bool opened;
    };
    // The cancelled round comes first, while no project is open, so it must leave 0 windows. The
    // chosen round then leaves 1, which the checks after the loop use.
    for (const Case& c : { Case { "cancelled", false, false }, Case { "chosen", true, true } }) {
        SCOPED_TRACE(c.what);
        QString filter;
        int fileDialogs = 0;
        ModalWatcher watcher([&](QWidget* modal) {
            // Opening shows its progress; it closes by itself.
            if (qobject_cast<ProgressDialog*>(modal))
                return;
            // Progress dialogs have been passed over by now, so the count covers the remaining
            // modal windows and must come to exactly 1 for each prompt.
            ++fileDialogs;
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // A failed ASSERT leaves this callback and not the test. It still marks the test as
            // failed.
            ASSERT_NE(dialog, nullptr);
            // Copied while the dialog exists; the comparison takes place after the prompt has
            // returned and the dialog has ended.
            filter = dialog->nameFilters().join(QLatin1Char(';'));
            if (c.choose) {
                dialog->selectFile(projectFile());
                // QFileDialog declares accept() protected, so it is called by name through the
                // meta-object, which does not look at C++ access.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        EXPECT_EQ(controller->promptToOpenWorkspace(), c.opened);
        EXPECT_EQ(fileDialogs, 1);
        EXPECT_EQ(filter, QStringLiteral("*.kavro *.vkr *.zjm"));
        EXPECT_EQ(controller->windowControllers().size(), c.opened ? 1 : 0);
    }
    // value(0) gives null for an empty list, so the ASSERT can report it.
    const WorkspaceWindowController* opened = controller->windowControllers().value(0);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->dataSet()->workspace()->projectPath(), projectFile());
    // The controller lives on after this test, so the opened project has to be closed or the next
    // test would start with a place taken.
    closeAllAndWaitUntilGone();
}

namespace {

// A text edit that notes which shortcut overrides reach it.
class RecordingTextEdit : public QTextEdit
{
public:
    bool event(QEvent* event) override
    {
        // The application's event filters see an event before the receiver does. If one of them
        // keeps it, this function is not called and the flag stays false.
        if (event->type() == QEvent::ShortcutOverride)
            reached = true;
        return QTextEdit::event(event);
    }
    bool reached = false;
};

} // namespace

TEST(AppControllerTest, TextEditsKeepCopyAndSelectAll)
{
    // Called for its effect: the controller has to exist before the events below are sent. The
    // returned pointer is not needed.
    AppController::instance();
    struct Case {
        const char* what;
        QKeySequence::StandardKey key;
        bool filtered;
    };
    for (const Case& c : { Case { "copy", QKeySequence::Copy, true }, Case { "select all", QKeySequence::SelectAll, true },
             Case { "paste", QKeySequence::Paste, false }, Case { "undo", QKeySequence::Undo, false } }) {
        SCOPED_TRACE(c.what);
        // The keys depend on the platform, so they are looked up. value(0) gives an empty sequence
        // where none is bound, and the ASSERT catches that before it is indexed.
        const QKeySequence sequence = QKeySequence::keyBindings(c.key).value(0);
        ASSERT_FALSE(sequence.isEmpty());
        // One number holds the key and its modifiers, and the mask splits them. Ctrl+C is
        // 0x04000043: without the modifier bits 0x43 remains, Qt::Key_C, and the bits themselves
        // are 0x04000000, Qt::ControlModifier.
        const int combined = sequence[0];
        RecordingTextEdit edit;
        QKeyEvent override(QEvent::ShortcutOverride, combined & ~Qt::KeyboardModifierMask,
            Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        // A new key event starts out accepted. Ignoring it first means that an accepted event
        // afterwards was accepted by a handler.
        override.ignore();
        QCoreApplication::sendEvent(&edit, &override);
        EXPECT_EQ(edit.reached, !c.filtered);
        if (c.filtered) {
            // Checked for copy and select all alone: paste and undo go through to the text edit,
            // which decides about them itself.
            EXPECT_TRUE(override.isAccepted());
        }
    }
}

TEST_F(WorkspaceDataSetTest, EachProjectsSoundSystemStartsAgainForANewOutput)
{
    AudioSettings* audio = AudioSettings::instance();
    ASSERT_NE(audio, nullptr);
    // Held by pointer so that it can be destroyed halfway through the test while the second
    // project lives on.
    auto first = std::make_unique<WorkspaceDataSet>();
    WorkspaceDataSet second;
    ASSERT_NE(first->soundSystem(), nullptr);
    ASSERT_NE(second.soundSystem(), nullptr);
    EXPECT_NE(first->soundSystem(), second.soundSystem());
    // A sound system that starts again has to stop first, so each restart is counted by its
    // uninitialized signal.
    QSignalSpy firstStops(first->soundSystem(), &SoundSystem::uninitialized);
    QSignalSpy secondStops(second.soundSystem(), &SoundSystem::uninitialized);
    audio->setDriverName(QStringLiteral("PulseAudio"));
    audio->setDevice(QUuid::createUuid(), QStringLiteral("Headphones"));
    // Two settings changed, the driver and then the device, and each change restarts both systems:
    // 2 stops apiece.
    EXPECT_EQ(firstStops.count(), 2);
    EXPECT_EQ(secondStops.count(), 2);
    // A project that is gone no longer follows the settings.
    first.reset();
    audio->setDriverName(QStringLiteral("ALSA"));
    // The third change takes the remaining project from 2 to 3. The first spy is not asked any
    // more, because the sound system it watched went with its project.
    EXPECT_EQ(secondStops.count(), 3);
}

// A project opened to build banks plays nothing: its engine runs on the no-sound output without
// looking for output devices, whatever the audio settings choose; one opened for editing plays.
TEST_F(WorkspaceDataSetTest, AProjectOpenedToBuildBanksRunsItsEngineOnTheNoSoundOutput)
{
    ASSERT_NO_FATAL_FAILURE(saveNewProject());
    {
        // The purpose is given on opening, so it already holds when the sound system first starts.
        // The block ends this project before the same file is opened for editing.
        WorkspaceDataSet building(projectFile(), nullptr, WorkspaceDataSet::OpenPurpose::BuildingBanks);
        ASSERT_NE(building.workspace(), nullptr);
        SoundSystem* sound = building.soundSystem();
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->system(), nullptr);
        EXPECT_TRUE(sound->playsNothing());
        // Starts at a value the check below does not expect, so the result has to come from
        // getOutput().
        int output = -1;
        ASSERT_EQ(sound->system()->getOutput(&output), ZEVO_OK);
        EXPECT_EQ(output, int(ZEVO_OUTPUTTYPE_NOSOUND));
        // The drivers listed are the no-sound output's only, not the machine's devices.
        EXPECT_EQ(sound->drivers().keys(), QStringList { QStringLiteral("NoSound Driver") });
        // A new output in the settings starts it again, still without sound.
        AudioSettings::instance()->setDriverName(QStringLiteral("ALSA"));
        // The engine is asked for again after the change and not kept in a variable, since a
        // restart may put another one in its place.
        ASSERT_NE(sound->system(), nullptr);
        ASSERT_EQ(sound->system()->getOutput(&output), ZEVO_OK);
        EXPECT_EQ(output, int(ZEVO_OUTPUTTYPE_NOSOUND));
        EXPECT_EQ(sound->drivers().keys(), QStringList { QStringLiteral("NoSound Driver") });
    }
    // No purpose is given here, so this also shows that a project is opened for editing, with
    // sound, unless told otherwise.
    WorkspaceDataSet editing(projectFile(), nullptr);
    ASSERT_NE(editing.workspace(), nullptr);
    ASSERT_NE(editing.soundSystem(), nullptr);
    EXPECT_FALSE(editing.soundSystem()->playsNothing());
}
