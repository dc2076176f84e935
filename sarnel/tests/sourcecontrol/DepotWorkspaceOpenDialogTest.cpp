/*
 * Drives the dialog that browses a source control server for a project to open, or for a folder to
 * save one in, against fakes of Team Foundation Server and Perforce and against a provider written
 * as a script. The tests prepare the server's answers, open the dialog, wait until its rows have
 * come in, then select a row and open it. A project without a local copy goes on through a
 * workspace or project root and a sync, so the tests check the calls the server received as well
 * as the dialog's result. Modal windows are answered by timers or watchers set up beforehand,
 * because the call that opens them does not return until they close.
 */
#include "../scripting/ScriptTestSupport.h"
#include "perforce/ScriptedP4Server.h"
#include "tfs/FakeTfsAccess.h"

#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "Model.h"

#include <QSignalSpy>
#include <mutex>

#include "Analytics.h"
#include "AppController.h"
#include "ModalWatcher.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "AnalyticsTestSupport.h"
#include "Browser/TreeModel.h"
#include "FakeCollectionServer.h"
#include "SourceControl/DepotWorkspaceOpenDialog.h"
#include "SourceControl/Perforce/PerforceProvider.h"
#include "SourceControl/ScriptBasedProvider.h"
#include "Scripting/ScriptEngineLocker.h"
#include <QScriptEngine>
#include "SourceControl/SourceControlSettings.h"
#include "SourceControl/Tfs/TfsProvider.h"
#include "SourceControl/WorkspaceSourceControlUserInputDelegate.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QComboBox>
#include <QLineEdit>
#include "SourceControl/SourceControlSettingsWidget.h"
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>

namespace zevo_test_paths
{
// Two tests save a picture of the dialog here. They add the slash themselves, so the folder needs
// none at its end.
extern const char SCREENSHOT_FOLDER[];
}

namespace
{
// The fixture sets the server to plain "S"; this is the full address made of it, which the top row
// shows.
const QString Server = QStringLiteral("http://S:8080");

// One file as the server lists it. An empty local path means it is mapped to no folder on disk.
// The revisions become the suffix of the row: 2 and 5 show as "#2/5".
FakeTfsStatus depotFile(const QString& serverPath, const QString& local = QString(), int have = 0, int head = 0)
{
    FakeTfsStatus status;
    status.serverPath = serverPath;
    status.localPath = local;
    status.haveRevision = have;
    status.headRevision = head;
    return status;
}

// Holds a TFS provider on a fake server, a folder to work in and the dialog under test. The
// helpers read rows from the model, but click through the view, so a row must be in sight before
// it can be clicked.
class DepotWorkspaceOpenDialogTest : public ScriptProjectTest
{
protected:
    void SetUp() override
    {
        // The provider classes are registered first, before a provider is created from the
        // project's model.
        registerPerforceProviderClass();
        registerTfsProviderClass();
        registerScriptBasedProviderClass();
        ScriptProjectTest::SetUp();
        // held owns the provider; the typed pointer beside it refers to the same object and is
        // valid just as long.
        held = TfsProvider::create(ManagedObjectFactory(dataSet->model()), QUuid::createUuid());
        provider = qobject_cast<TfsProvider*>(held.data());
        provider->setServerURL(QStringLiteral("S"));
        // Any workspace a test names exists on the server: the answer repeats the name from the
        // call's second argument and carries the provider's generated marker as its comment.
        tfs.on(QStringLiteral("getWorkspaceDescription"), [](const FakeTfsCall& call) {
            TfsWorkspaceDescription description;
            description.workspaceName = call.arguments[1];
            description.comment = TfsProvider::generatedMarker();
            FakeTfsAnswer answer;
            answer.text = formatWorkspaceDescription(description);
            return answer;
        });
        ASSERT_TRUE(work.isValid());
    }
    void TearDown() override
    {
        // The dialog was given plain pointers to the provider and the data set, so it goes first,
        // then the provider, and the project last.
        dialog.reset();
        held = ManagedObjectPtr();
        ScriptProjectTest::TearDown();
    }

    // Mode 0 looks for project files by the *.kavro pattern; mode 1 picks a location and lets any
    // name through. With a null provider the dialog offers its settings page.
    void openDialog(int mode, SourceControlProvider* with)
    {
        dialog = std::make_unique<DepotWorkspaceOpenDialog>(dataSet.get(), QStringLiteral("Open"), with, nullptr, mode,
            mode == 0 ? QStringLiteral("*.kavro") : QStringLiteral("*.*"));
        dialog->resize(460, 720);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // Rows as "text" with children indented by two blanks, in tree order.
    QStringList rows(const QModelIndex& parent = QModelIndex(), int depth = 0) const
    {
        QStringList lines;
        for (const QModelIndex& child : dialog->model()->childIndexes(parent)) {
            lines << QString(depth * 2, QLatin1Char(' ')) + child.data().toString();
            lines << rows(child, depth + 1);
        }
        return lines;
    }
    QModelIndex rowWithText(const QString& text) const { return rowWithText(dialog.get(), text); }
    // Searches depth first and returns the first row whose whole text matches, suffix included, so
    // a mapped file is found as "Mapped.kavro   #2/5". The index is invalid if there is none.
    // Static and given the dialog, so that one the fixture does not own can be searched too.
    static QModelIndex rowWithText(DepotWorkspaceOpenDialog* in, const QString& text, const QModelIndex& parent = {})
    {
        for (const QModelIndex& child : in->model()->childIndexes(parent)) {
            if (child.data().toString() == text)
                return child;
            if (const QModelIndex found = rowWithText(in, text, child); found.isValid())
                return found;
        }
        return {};
    }
    // Counts rows of every depth, the server's included: a single $/Games/MyGame/MyGame.kavro
    // makes 4, for the server, two folders and the file. More rows than asked for also end the
    // wait.
    void waitForRows(int count)
    {
        QTRY_VERIFY_WITH_TIMEOUT(rows().size() >= count, 5000);
    }
    void select(const QModelIndex& index)
    {
        // scrollTo() opens closed parents and brings the row into sight; without it the rectangle
        // could be empty or outside the viewport, and the click would miss the row.
        dialog->view()->scrollTo(index);
        const QRect rect = dialog->view()->visualRect(index);
        QTest::mouseClick(dialog->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void doubleClick(const QModelIndex& index)
    {
        // There is no scrolling here, so the row has to be in sight already; the callers select it
        // first.
        const QRect rect = dialog->view()->visualRect(index);
        QTest::mouseDClick(dialog->view()->viewport(), Qt::LeftButton, {}, rect.center());
        QCoreApplication::processEvents();
    }
    // Answers the next folder chooser with the folder, from inside its modal loop.
    void answerFolderChooser(const QString& folder)
    {
        // The retries run after this method has returned, so they share the clock instead of
        // referring to a local one.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        // Call this before the click that opens the chooser: the click blocks in the chooser's
        // modal loop, and it is that loop which runs the queued function.
        QTimer::singleShot(0, [folder, clock] {
            // A lambda cannot name itself, so it is handed itself as an argument. Each retry
            // captures a copy and looks again 10 ms later.
            const auto answer = [folder, clock](const auto& self) -> void {
                auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!chooser) {
                    QTimer::singleShot(10, [self] { self(self); });
                    return;
                }
                // Typed as a user would: the chooser reads its folders on a thread of its own, and a folder
                // selected in its list before that list is read is not taken.
                if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(folder);
                // Both paths go through QDir before they are compared, so a trailing slash on one
                // of them makes no difference.
                const QStringList taken = chooser->selectedFiles();
                const bool chosen
                    = taken.size() == 1 && QDir(taken.first()).absolutePath() == QDir(folder).absolutePath();
                // Accepted once it has the folder; after ten seconds anyway, so that the test fails instead of
                // waiting for ever.
                if (!chosen && clock->elapsed() < 10000) {
                    QTimer::singleShot(10, [self] { self(self); });
                    return;
                }
                // QFileDialog makes accept() protected, while QDialog has it public. The call is
                // virtual, so the chooser's own accept() still runs.
                static_cast<QDialog*>(chooser)->accept();
            };
            answer(answer);
        });
    }
    // Makes the folder but not the file, and returns the path the file would have. A test that
    // needs a real project there has to save it itself.
    QString project(const QString& folder, const QString& name) const
    {
        QDir().mkpath(QDir(work.path()).filePath(folder));
        return QDir(work.path()).filePath(folder + QLatin1Char('/') + name);
    }

    // Declared first and so destroyed last: the fake server outlives the provider and the dialog
    // that talk to it.
    FakeTfsServer tfs;
    QTemporaryDir work;
    ManagedObjectPtr held;
    TfsProvider* provider = nullptr;
    std::unique_ptr<DepotWorkspaceOpenDialog> dialog;
};
} // namespace

TEST(SpinningPixmapTest, TurnsNineDegreesEveryTwentyFiveMilliseconds)
{
    // One turn takes 1000 ms at 25 ms a frame, which makes 40 frames of 360 / 40 = 9 degrees.
    SpinningPixmap spinner(QStringLiteral(":/Common/spin-solid.png"), 1000, 25);
    EXPECT_FLOAT_EQ(spinner.step(), 9.0f);
    EXPECT_EQ(spinner.timer().interval(), 25);
    EXPECT_FALSE(spinner.timer().isActive()) << "not started at construction";
    QSignalSpy frames(&spinner, &SpinningPixmap::frameChanged);
    // Called by hand instead of waiting for the timer: two calls turn the picture by 2 * 9 = 18
    // degrees and send two signals.
    spinner.updateCurrentRotation();
    spinner.updateCurrentRotation();
    EXPECT_FLOAT_EQ(spinner.angle(), 18.0f);
    EXPECT_EQ(frames.count(), 2);
    const QPixmap frame = spinner.currentPixmap();
    EXPECT_FALSE(frame.isNull()) << "the generator's picture is a resource";
    // The picture is turned by 18 degrees at this point. Its frame must keep the original size and
    // not grow to the larger box around a turned square.
    EXPECT_EQ(frame.size(), QPixmap(QStringLiteral(":/Common/spin-solid.png")).size());
    // The leading blank goes, and each later run of blanks becomes one underscore: the two inside
    // the name give one, and the one at its end stays as the underscore before the hyphen.
    EXPECT_EQ(DepotWorkspaceOpenDialog::generatedWorkspaceName(QStringLiteral(" My  Game "), QStringLiteral("HOST 2")),
        QStringLiteral("My_Game_-HOST_2-zevosarnel"));
}

TEST_F(DepotWorkspaceOpenDialogTest, ListsProjectFilesSortedWithTheirRevisions)
{
    // No file is written at this path, and still the row opens without a sync. What counts is its
    // have revision of 2; the cancel test lists the same file with 0 and gets a sync.
    const QString local = project(QStringLiteral("Mapped"), QStringLiteral("Mapped.kavro"));
    provider->setWorkspaceName(QStringLiteral("W"));
    // A.kavro is listed twice and must give one row, while $/games and $/Games differ in case and
    // stay two folders.
    tfs.answer(QStringLiteral("findFiles"),
        FakeTfsAnswer { 0, QString(),
            { depotFile("$/games/b/B.kavro"), depotFile("$/Games/a/A.kavro"), depotFile("$/Games/C/c.kavro"),
                depotFile("$/Games/Mapped/Mapped.kavro", local, 2, 5), depotFile("$/Games/a/A.kavro") },
            {}, QString() });
    openDialog(0, provider);
    waitForRows(9);
    // Case-insensitive among siblings; names equal but for case keep the order they came in.
    EXPECT_EQ(rows(), QStringList({ "http://S:8080", "  games", "    b", "      B.kavro", "  Games", "    a",
                          "      A.kavro", "    C", "      c.kavro", "    Mapped", "      Mapped.kavro   #2/5" }));
    // The last argument is the search pattern: the dialog's name filter placed below the root of
    // the server.
    EXPECT_EQ(tfs.callsOf(QStringLiteral("findFiles")).first().arguments.last(), QStringLiteral("$/*.kavro"));
    EXPECT_FALSE(dialog->openButton()->isEnabled());

    select(rowWithText(QStringLiteral("a")));
    EXPECT_FALSE(dialog->openButton()->isEnabled()) << "only project files open";

    // The mapped row with a revision suffix opens with the button, not by a double-click.
    const QModelIndex mapped = rowWithText(QStringLiteral("Mapped.kavro   #2/5"));
    select(mapped);
    EXPECT_TRUE(dialog->openButton()->isEnabled());
    doubleClick(mapped);
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << "already on disk: accepted at once";
    EXPECT_EQ(dialog->selectedPath(), local);
}

TEST_F(DepotWorkspaceOpenDialogTest, APickedProjectGetsAGeneratedWorkspaceAndIsSynced)
{
    BoxRecorder errors;
    tfs.answer(QStringLiteral("findFiles"), FakeTfsAnswer { 0, QString(), { depotFile("$/Games/MyGame/MyGame.kavro") }, {}, QString() });
    const QString chosen = QDir(work.path()).absolutePath();
    // Puts an empty project file where a sync would bring it, below the chosen folder, and answers
    // without an error.
    tfs.on(QStringLiteral("syncFiles"), [chosen](const FakeTfsCall&) {
        QDir().mkpath(chosen + QStringLiteral("/MyGame"));
        QFile file(chosen + QStringLiteral("/MyGame/MyGame.kavro"));
        file.open(QIODevice::WriteOnly);
        return FakeTfsAnswer();
    });
    openDialog(0, provider);
    waitForRows(4);
    const QModelIndex game = rowWithText(QStringLiteral("MyGame.kavro"));
    select(game);
    answerFolderChooser(chosen);
    doubleClick(game);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->result() == QDialog::Accepted, 5000);
    const auto created = tfs.callsOf(QStringLiteral("createOrUpdateWorkspace"));
    ASSERT_EQ(created.size(), 1);
    const TfsWorkspaceDescription description = parseWorkspaceDescription(created[0].arguments[1]);
    // For TFS the middle of the generated name is the word TFS; the Perforce test gets its host
    // name in that place.
    EXPECT_EQ(description.workspaceName, QStringLiteral("MyGame-TFS-zevosarnel"));
    ASSERT_EQ(description.workingFolders.size(), 1);
    EXPECT_EQ(description.workingFolders[0].localFolder, chosen);
    // The mapping starts one level above the project: the chosen folder stands for $/Games, so
    // MyGame comes to lie in a folder of its own below it.
    EXPECT_EQ(description.workingFolders[0].sourceControlFolder, Server + QStringLiteral("/Games"));
    EXPECT_EQ(dialog->projectFolder(), chosen + QStringLiteral("/MyGame/"));
    const auto synced = tfs.callsOf(QStringLiteral("syncFiles"));
    ASSERT_EQ(synced.size(), 1);
    // The sync asks for the project's folder alone, not for all of the mapped $/Games. The fake
    // records a list of paths in brackets.
    EXPECT_EQ(synced[0].arguments[2], "[" + chosen + "/MyGame/]");
    EXPECT_EQ(dialog->selectedPath(), chosen + QStringLiteral("/MyGame/MyGame.kavro"));
    EXPECT_TRUE(errors.titles.isEmpty());
}

TEST_F(DepotWorkspaceOpenDialogTest, ErrorsOfGenerationAndSyncKeepTheDialogOpen)
{
    tfs.answer(QStringLiteral("findFiles"), FakeTfsAnswer { 0, QString(), { depotFile("$/Games/MyGame/MyGame.kavro") }, {}, QString() });
    const QString chosen = QDir(work.path()).absolutePath();
    // The first two rows each let one step fail. The third also brings text in the sync's error,
    // but none that starts with a TF code, and has to pass as a success. Its title is not read.
    const struct
    {
        const char* createError;
        const char* syncError;
        const char* title;
        bool accepted;
    } cases[] = {
        { "TF14044: access denied", "", "Error Generating Workspace", false },
        { "", "TF10122: sync failed", "Error Syncing Project", false },
        { "", "Debug trace: all fine", nullptr, true },
    };
    for (const auto& c : cases) {
        // A recorder for each round, so that it holds the boxes of this round and no earlier ones.
        BoxRecorder boxes;
        // Both answers are set anew in each round, those without an error too. Otherwise the
        // workspace error of the first round would still be there in the second.
        FakeTfsAnswer create;
        create.error = QString::fromUtf8(c.createError);
        tfs.answer(QStringLiteral("createOrUpdateWorkspace"), create);
        FakeTfsAnswer sync;
        sync.error = QString::fromUtf8(c.syncError);
        tfs.answer(QStringLiteral("syncFiles"), sync);
        openDialog(0, provider);
        waitForRows(4);
        select(rowWithText(QStringLiteral("MyGame.kavro")));
        answerFolderChooser(chosen);
        // The outcome is read right after the click, without waiting, so the click must not return
        // before the chooser, the workspace and the sync are through.
        QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
        if (c.accepted) {
            EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.syncError;
            EXPECT_TRUE(boxes.titles.isEmpty());
        } else {
            ASSERT_EQ(boxes.titles.size(), 1) << c.title;
            EXPECT_EQ(boxes.titles[0], QString::fromUtf8(c.title));
            // The dereferenced pointer is the first character, which is zero for an empty string,
            // so the box is expected to show the text of the step that failed.
            EXPECT_EQ(boxes.texts[0], QString::fromUtf8(*c.createError ? c.createError : c.syncError));
            // After a failure the dialog stays up with its progress gone, so the user can try
            // again.
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_FALSE(dialog->progress()->isVisible());
        }
        // Without this, openDialog() would build the next dialog while the old one still exists,
        // since the assignment frees the old one last.
        dialog.reset();
    }
}

TEST_F(DepotWorkspaceOpenDialogTest, ACancelIgnoresTheSyncsLaterAnswer)
{
    const QString local = project(QStringLiteral("Mapped"), QStringLiteral("Mapped.kavro"));
    provider->setWorkspaceName(QStringLiteral("W"));
    // Have revision 0 means that nothing has been fetched yet, so opening needs a sync. The
    // mapping already gives the local folder, and no folder chooser has to be answered.
    tfs.answer(QStringLiteral("findFiles"),
        FakeTfsAnswer { 0, QString(), { depotFile("$/Games/Mapped/Mapped.kavro", local, 0, 5) }, {}, QString() });
    // The locked mutex holds the sync's answer back until the dialog has been cancelled. The fake
    // answers on another thread; on this one, waiting for the mutex would block the test for good.
    std::mutex gate;
    gate.lock();
    tfs.on(QStringLiteral("syncFiles"), [&gate](const FakeTfsCall&) {
        std::lock_guard<std::mutex> wait(gate);
        return FakeTfsAnswer();
    });
    openDialog(0, provider);
    waitForRows(4);
    select(rowWithText(QStringLiteral("Mapped.kavro   #0/5")));
    // Queued before the click on Open, which does not return while the progress is up. It looks
    // every 10 ms until the progress shows, then presses Cancel.
    QTimer::singleShot(0, [this] {
        const auto cancel = [this](const auto& self) -> void {
            if (!dialog->progress()->isVisible()) {
                QTimer::singleShot(10, [self] { self(self); });
                return;
            }
            for (QPushButton* button : dialog->progress()->findChildren<QPushButton*>())
                if (button->text() == QLatin1String("Cancel"))
                    QTest::mouseClick(button, Qt::LeftButton);
        };
        cancel(cancel);
    });
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    // The spy is in place before the gate opens, so the completion cannot slip by unseen.
    QSignalSpy done(provider, &SourceControlProvider::asyncFileOpCompleted);
    gate.unlock();
    ASSERT_TRUE(done.wait(5000));
    // Gives the dialog the chance to handle the completion, so that the checks after it prove that
    // it was ignored and not just still queued.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible()) << "the late answer is ignored";
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(tfs.callsOf(QStringLiteral("syncFiles")).first().arguments[2],
        "[" + QFileInfo(local).absolutePath() + "/]");
}

TEST_F(DepotWorkspaceOpenDialogTest, LocationModeListsOneLevelAheadAndAnswersTheRepositoryPath)
{
    // An empty folder name asks for the top level. A folder not named here gets an answer without
    // lists, which ends the tree at Audio.
    tfs.on(QStringLiteral("getSubDirectories"), [](const FakeTfsCall& call) {
        FakeTfsAnswer answer;
        const QString folder = call.arguments[1];
        if (folder.isEmpty())
            answer.lists = { { "$/Games", "$/Tools" } };
        else if (folder == QLatin1String("$/Games"))
            answer.lists = { { "$/Games/Shooter" } };
        else if (folder == QLatin1String("$/Games/Shooter"))
            answer.lists = { { "$/Games/Shooter/Audio" } };
        return answer;
    });
    openDialog(1, provider);
    waitForRows(3);
    EXPECT_EQ(rows(), QStringList({ "http://S:8080", "  Games", "  Tools" }));
    // Opening a row loads the children of its children: the server row brings Shooter below Games,
    // and Audio waits until Games is opened. rows() reads the model, so it sees loaded rows below
    // closed parents too.
    dialog->view()->expand(rowWithText(QStringLiteral("http://S:8080")));
    QTRY_VERIFY_WITH_TIMEOUT(rows().contains(QStringLiteral("    Shooter")), 5000);
    EXPECT_FALSE(rows().contains(QStringLiteral("      Audio"))) << "only one level ahead";
    dialog->view()->expand(rowWithText(QStringLiteral("Games")));
    QTRY_VERIFY_WITH_TIMEOUT(rows().contains(QStringLiteral("      Audio")), 5000);
    select(rowWithText(QStringLiteral("Shooter")));
    EXPECT_TRUE(dialog->openButton()->isEnabled()) << "any row opens";
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The answer has the server's address in place of the $ that the server's own paths start
    // with.
    EXPECT_EQ(dialog->selectedPath(), QStringLiteral("http://S:8080/Games/Shooter"));
}

TEST_F(DepotWorkspaceOpenDialogTest, TheSavePromptStoresThePickedLocation)
{
    // Makes the dialog the chooser that chooseDepotLocation() uses. The last line of the test
    // removes it again, or it would stay set for later tests.
    registerDepotWorkspaceOpenDialog();
    tfs.on(QStringLiteral("getSubDirectories"), [](const FakeTfsCall& call) {
        FakeTfsAnswer answer;
        if (call.arguments[1].isEmpty())
            answer.lists = { { "$/Games" } };
        return answer;
    });
    // chooseDepotLocation() returns after the dialog has closed, so the pick has to be queued
    // before the call.
    QTimer::singleShot(0, [] {
        const auto pick = [](const auto& self) -> void {
            auto* shown = qobject_cast<DepotWorkspaceOpenDialog*>(QApplication::activeModalWidget());
            // The first row below the server is Games, the one folder the server lists. As long as
            // the dialog or that row is not there, the index is invalid and the lambda tries
            // again.
            const QModelIndex top = shown ? shown->model()->index(0, 0) : QModelIndex();
            const QModelIndex games = top.isValid() ? shown->model()->index(0, 0, top) : QModelIndex();
            if (!games.isValid()) {
                QTimer::singleShot(10, [self] { self(self); });
                return;
            }
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Select location in depot to save project to"));
            shown->view()->setCurrentIndex(games);
            QTest::mouseClick(shown->openButton(), Qt::LeftButton);
        };
        pick(pick);
    });
    const QString location = chooseDepotLocation(dataSet.get(), QStringLiteral("Select location in depot to save project to"),
        provider, nullptr, 1, QStringLiteral("*.*"));
    EXPECT_EQ(location, QStringLiteral("http://S:8080/Games"));
    setDepotLocationChooser(nullptr);
}

TEST_F(DepotWorkspaceOpenDialogTest, WithoutAProviderTheSettingsPageChoosesOneAndAScreenshot)
{
    tfs.answer(QStringLiteral("findFiles"),
        FakeTfsAnswer { 0, QString(), { depotFile("$/Games/MyGame/MyGame.kavro"), depotFile("$/Games/Tools/Mixer.kavro") },
            {}, QString() });
    openDialog(0, nullptr);
    ASSERT_NE(dialog->settings(), nullptr);
    EXPECT_NE(dialog->settings()->settingsPanel(), nullptr) << "the first provider's panel at once";
    EXPECT_EQ(dialog->settings()->providerCombo()->itemText(0), QStringLiteral("Perforce (Legacy Integration)"));
    auto* combo = dialog->settings()->providerCombo();
    combo->setFocus();
    // A key press chooses as a user does. setCurrentIndex() would not send the combo box's
    // activated signal.
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), QStringLiteral("Team Foundation Server"));
    // Looked up after the choice, because the panel changes with the provider and the earlier one
    // belonged to Perforce.
    auto* server = dialog->settings()->settingsPanel()->findChild<QLineEdit*>(QStringLiteral("serverEdit"));
    ASSERT_NE(server, nullptr);
    server->setFocus();
    QTest::keyClicks(server, QStringLiteral("S"));
    QTest::keyClick(server, Qt::Key_Return);
    waitForRows(5);
    select(rowWithText(QStringLiteral("MyGame.kavro")));
    const QString path = QString::fromLatin1(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/depot_open_dialog.png");
    ASSERT_TRUE(dialog->grab().save(path));
}

TEST_F(DepotWorkspaceOpenDialogTest, AScriptProviderGetsTheProjectRootAndSyncsTheFilesFolder)
{
    QDir().mkpath(userScripts().path());
    // Each provider function first gets a default that returns an empty list, then those this test
    // needs are replaced. log is assigned without var, which makes it a global that the test can
    // read at the end. Old.kavro has a headAction of 2, a deletion, and must not be listed.
    writeFile(userScripts(), QStringLiteral("depot.sc.js"), QStringLiteral(R"(
log = [];
var all = ['fstat', 'checkout', 'rename', 'remove', 'revert', 'lock', 'unlock', 'print', 'pendingChanges',
    'syncPreview', 'sync', 'resolve', 'identifyLocalChanges', 'checkin', 'findFiles', 'setProjectRoot', 'separator',
    'repositoryPathPrefix', 'settingsUIDefinition', 'deserializeSettings', 'serializeSettings'];
var provider = {};
all.forEach(function(name) { provider[name] = function() { return []; }; });
provider.separator = function() { return '/'; };
provider.repositoryPathPrefix = function() { return '//'; };
provider.findFiles = function() {
    return [{ depotFile: '//depot/Games/MyGame/MyGame.kavro' }, { depotFile: '//depot/Games/Old.kavro', headAction: 2 }];
};
provider.setProjectRoot = function(path) { log.push('root ' + path); };
provider.sync = function(files) { log.push('sync ' + files.map(String).join(',')); return []; };
sarnel.sourceControl.registerProvider('Depot', provider);
)"));
    auto* script = new ScriptBasedProvider;
    // The pointer takes the new object before it is initialized, so it has an owner from the
    // start.
    ManagedObjectPtr scriptHeld(script);
    script->initialize(dataSet->model()->entity(QStringLiteral("ScriptBasedProvider")), QUuid::createUuid(), Entity::Generic);
    // The name links this object to the provider that the script registers as Depot.
    script->setName(QStringLiteral("Depot"));
    openDialog(0, script);
    waitForRows(4);
    EXPECT_FALSE(rows().contains(QStringLiteral("      Old.kavro"))) << "a deleted head is no find";
    const QString chosen = QDir(work.path()).absolutePath();
    select(rowWithText(QStringLiteral("MyGame.kavro")));
    answerFolderChooser(chosen);
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->result() == QDialog::Accepted, 5000);
    ScriptEngineLocker locker(script->scriptSystem());
    const QString log = locker.engine()->evaluate(QStringLiteral("log.join(';')")).toString();
    // The root is set before the sync, so the script knows the local folder by then. The sync
    // itself names the project's folder in the depot, where TFS is given the local one.
    EXPECT_EQ(log, QStringLiteral("root %1/MyGame/;sync //depot/Games/MyGame").arg(chosen));
    // The provider is held by a local of this test and goes before TearDown() runs. The dialog
    // points to it and has to go first.
    dialog.reset();
}

TEST_F(DepotWorkspaceOpenDialogTest, APerforceProjectGetsItsWorkspaceNamedAfterTheHost)
{
    ScriptedP4Server p4;
    // depots gives the top row, //depot, and files the project below it: together the four rows
    // waited for.
    p4.on("depots", [](const QByteArrayList&, ClientUser* ui) { ScriptedP4Server::sendRecord(ui, { { "map", "depot/..." } }); });
    p4.on("files", [](const QByteArrayList&, ClientUser* ui) {
        ScriptedP4Server::sendRecord(ui, { { "depotFile", "//depot/Games/MyGame/MyGame.kavro" }, { "rev", "3" }, { "action", "edit" } });
    });
    // With -i the client command reads a workspace form from its input. inputForm() asks for that
    // form, and forms() hands it to the checks below.
    p4.on("client", [&p4](const QByteArrayList& arguments, ClientUser* ui) {
        if (arguments.value(0) == "-i")
            p4.inputForm(ui);
    });
    ManagedObjectPtr perforceHeld = PerforceProvider::create(ManagedObjectFactory(dataSet->model()), QUuid::createUuid());
    auto* perforce = qobject_cast<PerforceProvider*>(perforceHeld.data());
    ASSERT_NE(perforce, nullptr);
    perforce->setP4Port(QStringLiteral("1666"));
    perforce->setP4Host(QStringLiteral("HOST"));
    perforce->setP4User(QStringLiteral("alice"));
    openDialog(0, perforce);
    waitForRows(4);
    EXPECT_EQ(rows(), QStringList({ "//depot", "  Games", "    MyGame", "      MyGame.kavro" }));
    const QString chosen = QDir(work.path()).absolutePath();
    select(rowWithText(QStringLiteral("MyGame.kavro")));
    answerFolderChooser(chosen);
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->result() == QDialog::Accepted, 5000);
    ASSERT_FALSE(p4.forms().isEmpty());
    const QByteArray form = p4.forms().first();
    EXPECT_TRUE(form.contains("Client: MyGame-HOST-zevosarnel\n")) << form.constData();
    // As with TFS, the chosen folder is the root, and the view starts one level above the project,
    // at //depot/Games.
    EXPECT_TRUE(form.contains(("Root: " + chosen + "\n").toUtf8())) << form.constData();
    EXPECT_TRUE(form.contains("//depot/Games/...")) << form.constData();
    // Other commands reach the server as well, so the list is searched for a sync that names the
    // local project folder.
    bool synced = false;
    for (const QByteArray& command : p4.commands())
        synced = synced || (command.startsWith("sync") && command.contains((chosen + "/MyGame/").toUtf8()));
    EXPECT_TRUE(synced) << p4.commands().join(", ").constData();
    // The provider and the server are locals here too, so the dialog goes before them.
    dialog.reset();
}

TEST_F(DepotWorkspaceOpenDialogTest, OnlyAProjectFetchedFromTheDepotSendsTheOpenProjectUsageEvent)
{
    FakeCollectionServer collector;
    sendAnalyticsTo(collector);
    Analytics* analytics = Analytics::instance();
    analytics->clientId = QUuid::createUuid();
    analytics->enabled = true;
    // Opens the session with the id and the switch set above; its two requests are waited for
    // next.
    Analytics::updateSession();
    ASSERT_TRUE(collector.waitForRequests(2)) << "the session opens";
    // The number of requests that belong to the opening of the session. The events are counted
    // from there on.
    const int opening = collector.requests().size();

    const QString local = project(QStringLiteral("Mapped"), QStringLiteral("Mapped.kavro"));
    provider->setWorkspaceName(QStringLiteral("W"));
    tfs.answer(QStringLiteral("findFiles"),
        FakeTfsAnswer { 0, QString(),
            { depotFile("$/Games/Mapped/Mapped.kavro", local, 2, 5), depotFile("$/Games/MyGame/MyGame.kavro") }, {},
            QString() });
    const QString chosen = QDir(work.path()).absolutePath();
    tfs.on(QStringLiteral("syncFiles"), [chosen](const FakeTfsCall&) {
        QDir().mkpath(chosen + QStringLiteral("/MyGame"));
        QFile file(chosen + QStringLiteral("/MyGame/MyGame.kavro"));
        file.open(QIODevice::WriteOnly);
        return FakeTfsAnswer();
    });

    // A project already on disk opens at once: no fetch, no event for it.
    openDialog(0, provider);
    // Six rows: the server, Games, the two project folders and a file in each.
    waitForRows(6);
    select(rowWithText(QStringLiteral("Mapped.kavro   #2/5")));
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    dialog.reset();

    // One that is not gets its workspace and sync, and the event.
    openDialog(0, provider);
    waitForRows(6);
    select(rowWithText(QStringLiteral("MyGame.kavro")));
    answerFolderChooser(chosen);
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->result() == QDialog::Accepted, 5000);
    // One sync after two opened projects: the mapped one made none.
    ASSERT_EQ(tfs.callsOf(QStringLiteral("syncFiles")).size(), 1);

    // Turns each source control hit into its action and label, such as "browseForProjectDialog
    // open". The list is sorted so that the comparison does not depend on the order of arrival.
    const auto events = [&collector, opening] {
        QStringList seen;
        for (const FakeCollectionServer::Request& hit : collector.requests().mid(opening)) {
            if (hit.value(QStringLiteral("ec")) == QLatin1String("sourceControl"))
                seen << hit.value(QStringLiteral("ea")) + QLatin1Char(' ') + hit.value(QStringLiteral("el"));
        }
        seen.sort();
        return seen;
    };
    // Only the dialog's own events count: an earlier test's project may report its closing meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&events] { return events().size() >= 3; }, 10000)) << qPrintable(events().join(", "));
    // A dialog event sent later than the three expected would arrive within this bounded wait.
    EXPECT_FALSE(QTest::qWaitFor([&events] { return events().size() > 3; }, 500));
    // The dialog was shown twice, hence two open events; openProject comes once, from the project
    // that was fetched.
    EXPECT_EQ(events(), QStringList({ "browseForProjectDialog open", "browseForProjectDialog open",
                            "browseForProjectDialog openProject" }));
    // The analytics object is shared by the whole process, and the collector goes with this test,
    // so sending is switched off before that.
    analytics->enabled = false;
    Analytics::updateSession();
}

// From a new project's File menu: the team server typed into the dialog's settings page, a project found there
// and opened. The opened project is connected with those settings, on a provider of its own.
TEST_F(DepotWorkspaceOpenDialogTest, BrowseForProjectOpensTheFoundProjectWithTheSettingsEnteredInTheDialog)
{
    const QString local = project(QStringLiteral("MyGame"), QStringLiteral("MyGame.kavro"));
    {
        // This test loads the project, so a real one is saved at the path. The data set goes at
        // the end of the block, before the application opens the file.
        WorkspaceDataSet saved;
        ASSERT_TRUE(saved.saveAs(local));
    }
    tfs.answer(QStringLiteral("findFiles"),
        FakeTfsAnswer { 0, QString(), { depotFile("$/Games/MyGame/MyGame.kavro", local, 2, 2) }, {}, QString() });

    AppController* app = AppController::instance();
    WorkspaceWindowController* source = app->launchNewWorkspace();
    ASSERT_NE(source, nullptr);
    // The new project has to start without a provider, because that is what makes the dialog offer
    // its settings page.
    ASSERT_EQ(source->dataSet()->currentSourceControlProvider(), nullptr);
    WorkspaceWindow* window = source->windows().value(0);
    ASSERT_NE(window, nullptr);
    QAction* browse = nullptr;
    // The action is found by its menu text, so a change of that label ends the test at the check
    // after this loop.
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == QLatin1String("Browse for Project..."))
            browse = action;
    }
    ASSERT_NE(browse, nullptr);

    // A QPointer becomes null when its object is deleted, which is how the test sees after
    // trigger() that the dialog has gone.
    QPointer<DepotWorkspaceOpenDialog> shown;
    // Stays false when the watcher gives up and rejects the dialog, so the test stops before it
    // looks for an opened project.
    bool opened = false;
    // trigger() comes back after the dialog has closed, so everything the user would do in it
    // happens in this function. Modal windows of another type are left alone.
    ModalWatcher watcher([&](QWidget* modal) {
        auto* depot = qobject_cast<DepotWorkspaceOpenDialog*>(modal);
        if (!depot)
            return;
        shown = depot;
        SourceControlSettings* page = depot->settings();
        if (!page) {
            // An ASSERT would just leave this function, with the dialog still open and trigger()
            // waiting. So the failure is recorded and the dialog rejected.
            ADD_FAILURE() << "the dialog offers no settings page";
            depot->reject();
            return;
        }
        QComboBox* combo = page->providerCombo();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Team Foundation Server"));
        auto* server = page->settingsPanel() ? page->settingsPanel()->findChild<QLineEdit*>(QStringLiteral("serverEdit")) : nullptr;
        auto* path = page->settingsPanel() ? page->settingsPanel()->findChild<QLineEdit*>(QStringLiteral("pathEdit")) : nullptr;
        auto* port = page->settingsPanel() ? page->settingsPanel()->findChild<QLineEdit*>(QStringLiteral("portEdit")) : nullptr;
        if (!server || !path || !port) {
            ADD_FAILURE() << "no team server fields";
            depot->reject();
            return;
        }
        const auto type = [](QLineEdit* edit, const QString& text) {
            edit->setFocus();
            // Selects what the field holds, so that the typed text replaces it instead of being
            // added to it.
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        };
        type(server, QStringLiteral("S"));
        type(path, QStringLiteral("Studio"));
        type(port, QStringLiteral("8081"));
        const QString row = QStringLiteral("MyGame.kavro   #2/2");
        // Waits for the dialog to be visible as well as for the row, since the click below needs
        // both.
        if (!QTest::qWaitFor([&] { return depot->isVisible() && rowWithText(depot, row).isValid(); }, 5000)) {
            ADD_FAILURE() << "the project is not listed";
            depot->reject();
            return;
        }
        const QModelIndex game = rowWithText(depot, row);
        depot->view()->scrollTo(game);
        QTest::mouseClick(depot->view()->viewport(), Qt::LeftButton, {}, depot->view()->visualRect(game).center());
        EXPECT_TRUE(depot->grab().save(
            QString::fromLatin1(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/depot_browse_for_project.png")));
        QTest::mouseClick(depot->openButton(), Qt::LeftButton);
        opened = true;
    });
    browse->trigger();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(shown.isNull()) << "the dialog goes once it answered";

    WorkspaceWindowController* found = nullptr;
    for (WorkspaceWindowController* controller : app->windowControllers()) {
        // QFileInfo compares the files and not the text of their paths, so another spelling of the
        // same path still matches.
        if (controller->workspace() && QFileInfo(controller->workspace()->projectPath()) == QFileInfo(local))
            found = controller;
    }
    ASSERT_NE(found, nullptr) << "the found project opens";
    auto* connected = qobject_cast<TfsProvider*>(found->dataSet()->currentSourceControlProvider());
    ASSERT_NE(connected, nullptr) << "the project opens with the dialog's provider";
    EXPECT_EQ(connected->serverURL(), QStringLiteral("S"));
    EXPECT_EQ(connected->connectionPath(), QStringLiteral("Studio"));
    EXPECT_EQ(connected->connectionPort(), 8081);
    EXPECT_EQ(connected->composedServerUrl(), QStringLiteral("http://S:8081/Studio"));
    // The project's workspace object and its data set have to refer to one and the same provider
    // object.
    EXPECT_EQ(found->workspace()->sourceControlProvider(), static_cast<ManagedObject*>(connected));
    EXPECT_FALSE(found->dataSet()->hasUnsavedChanges()) << "connecting is no edit of the project";

    // A closed project's windows go through the event loop, then its controller and the project with it: wait
    // until both projects are gone. The opened one would otherwise go in a later test, after this test's folder,
    // and its source-control check, answered meanwhile, would make the project's folders there again.
    QList<QPointer<WorkspaceDataSet>> closing;
    for (WorkspaceWindowController* controller : app->windowControllers())
        closing.append(controller->dataSet());
    // The new project and the found one. The count matters because all_of() is true for an empty
    // list, and the wait below would then succeed without having watched any project.
    EXPECT_EQ(closing.size(), 2);
    EXPECT_TRUE(app->closeAllWorkspaces());
    EXPECT_TRUE(QTest::qWaitFor(
        [&closing] {
            return std::all_of(closing.cbegin(), closing.cend(),
                [](const QPointer<WorkspaceDataSet>& dataSet) { return dataSet.isNull(); });
        },
        10000))
        << "a closed project is still there";
}
