/*
 * Tests the source control page used by the preferences and the depot dialog, from its list of
 * providers to what is left of a choice once the dialog has closed. The fixture registers the
 * provider classes before it opens its project; tests add script providers by writing a script and
 * reloading, and choose items with key presses so that the combo box reacts as it does to a user.
 * The preferences take the project's provider away while open, let the panel edit a copy and set
 * the result on closing. The tests of saved projects open them a second time to see what was kept.
 */
#include "../scripting/ScriptTestSupport.h"
#include "tfs/FakeTfsAccess.h"

#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "ManagedObjectTracker.h"
#include "Workspace/ValidationIndicator.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowController.h"
#include "ModelManager.h"

#include <QSignalSpy>
#include <mutex>

#include "Analytics.h"
#include "AnalyticsTestSupport.h"
#include "FakeCollectionServer.h"
#include "SourceControl/DepotWorkspaceOpenDialog.h"
#include "SourceControl/Perforce/PerforceProvider.h"
#include "SourceControl/ScriptBasedProvider.h"
#include "SourceControl/SourceControlSettings.h"
#include "SourceControl/SourceControlSettingsWidget.h"
#include "SourceControl/Tfs/TfsProvider.h"
#include "Workspace.h"
#include "UndoStack.h"
#include "UnitOfWork.h"
#include "Workspace/PreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace
{
// Registers a provider object under each name, with every function a provider needs.
QString providerScript(const QStringList& names)
{
    // The loop first gives each name a function that returns an empty array. The three functions
    // that must return text are replaced after it, so that order matters. Each call of
    // makeProvider builds a new object, and registered providers share nothing.
    QString script = QStringLiteral(
        "var all = ['fstat', 'checkout', 'rename', 'remove', 'revert', 'lock', 'unlock', 'print', 'pendingChanges',"
        " 'syncPreview', 'sync', 'resolve', 'identifyLocalChanges', 'checkin', 'findFiles', 'setProjectRoot',"
        " 'separator', 'repositoryPathPrefix', 'settingsUIDefinition', 'deserializeSettings', 'serializeSettings'];\n"
        "function makeProvider() { var p = {}; all.forEach(function(n) { p[n] = function() { return []; }; });"
        " p.separator = function() { return '/'; }; p.repositoryPathPrefix = function() { return '//'; };"
        " p.settingsUIDefinition = function() { return ''; }; return p; }\n");
    // The name is placed between single quotes without escaping, so it must not contain a quote or
    // a backslash.
    for (const QString& name : names)
        script += QStringLiteral("sarnel.sourceControl.registerProvider('%1', makeProvider());\n").arg(name);
    return script;
}

class SourceControlSettingsTest : public ScriptProjectTest
{
protected:
    void SetUp() override
    {
        // Before the model is read, so that it makes the provider classes.
        registerPerforceProviderClass();
        registerTfsProviderClass();
        registerScriptBasedProviderClass();
        ScriptProjectTest::SetUp();
    }
    void withScriptProviders(const QStringList& names)
    {
        // The folder for user scripts need not exist yet, and the file can't be written without
        // it. The project is already open at this point, so the new script takes effect only
        // through the reload.
        QDir().mkpath(userScripts().path());
        writeFile(userScripts(), QStringLiteral("providers.sc.js"), providerScript(names));
        dataSet->sourceControlScriptSystem()->reloadScripts();
    }
    static QStringList items(const SourceControlSettings& page)
    {
        QStringList texts;
        for (int i = 0; i < page.providerCombo()->count(); ++i)
            texts << page.providerCombo()->itemText(i);
        return texts;
    }
    // Chooses the item as the user does: opens the list and picks it with the keys.
    static void choose(SourceControlSettings& page, int index)
    {
        QComboBox* combo = page.providerCombo();
        combo->setFocus();
        // The sign gives the direction: from index 0 to 2 it sends Down twice, from 2 to 0 Up
        // twice. Each press selects an item of its own, so the items in between are chosen on the
        // way. If the index is already current, no key is sent and nothing is chosen.
        const int steps = index - combo->currentIndex();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(combo, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }

    FakeTfsServer tfs;
};
} // namespace

TEST_F(SourceControlSettingsTest, ListsNoneTheScriptProvidersSortedThenPerforceAndTfs)
{
    // Registered out of order, so that the expected list shows a sort and not the order of
    // registration.
    withScriptProviders({ QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("beta") });
    SourceControlSettings page(dataSet.get(), QString(), SourceControlSettings::PreferencesMode);
    EXPECT_EQ(items(page), QStringList({ "None", "Alpha", "beta", "zeta", "Perforce (Legacy Integration)",
                               "Team Foundation Server" }));
    // None is selected at first, which means no provider and no panel. Validating and applying
    // still succeed in that state.
    EXPECT_EQ(page.provider(), nullptr);
    EXPECT_EQ(page.settingsPanel(), nullptr);
    QString hint;
    EXPECT_TRUE(page.validate(hint)) << "no panel";
    EXPECT_TRUE(page.apply());

    SourceControlSettings depot(dataSet.get(), QString(), SourceControlSettings::DepotDialogMode);
    EXPECT_EQ(items(depot).first(), QStringLiteral("Alpha")) << "no None in the depot dialog";
    // Without a None item the first entry is selected from the start, so the page has a provider
    // before the user chooses one.
    EXPECT_EQ(qobject_cast<ScriptBasedProvider*>(depot.provider())->name(), QStringLiteral("Alpha"));
}

TEST_F(SourceControlSettingsTest, ChoosingShowsAFreshPanelAndTheBuiltBanksBox)
{
    SourceControlSettings page(dataSet.get(), QString(), SourceControlSettings::PreferencesMode);
    page.show();
    // Looked up by type alone, which works because no provider panel with check boxes of its own
    // is there yet.
    auto* builtBanks = page.findChild<QCheckBox*>();
    ASSERT_NE(builtBanks, nullptr);
    EXPECT_FALSE(builtBanks->isVisible());
    QSignalSpy changed(&page, &SourceControlSettings::providerChanged);
    // No script providers are registered here, so the list is None, Perforce, Team Foundation
    // Server. Going from 0 to 2 passes through Perforce, which is why two changes are counted
    // below.
    choose(page, 2);
    EXPECT_NE(qobject_cast<SourceControlSettingsWidget*>(page.settingsPanel()), nullptr);
    EXPECT_NE(qobject_cast<TfsProvider*>(page.provider()), nullptr);
    EXPECT_TRUE(builtBanks->isVisible());
    EXPECT_EQ(changed.count(), 2) << "each key press chose a provider";

    const bool before = dataSet->workspace()->isSourceControlForBuiltBanksEnabled();
    EXPECT_EQ(builtBanks->isChecked(), before);
    // Clicks near the left edge, where the box itself is drawn. The default position is the centre
    // of the widget, which in a stretched check box can lie beyond the label, where a click does
    // nothing.
    QTest::mouseClick(builtBanks, Qt::LeftButton, {}, QPoint(4, builtBanks->height() / 2));
    // The setting changes in the workspace with the click itself, without a call to apply.
    EXPECT_NE(dataSet->workspace()->isSourceControlForBuiltBanksEnabled(), before);

    choose(page, 0);
    EXPECT_EQ(page.settingsPanel(), nullptr);
    EXPECT_FALSE(builtBanks->isVisible());
    EXPECT_EQ(page.provider(), nullptr);

    // Choosing the same provider again makes a fresh panel.
    choose(page, 2);
    SourceControlSettingsWidget* first = page.settingsPanel();
    QPointer<SourceControlSettingsWidget> watched(first);
    // Emitted directly, because choose sends no key for the item that is already current. No
    // events are processed before the check, so the old panel must be deleted at once and not by a
    // deferred delete.
    page.providerCombo()->activated(2);
    EXPECT_TRUE(watched.isNull());
    EXPECT_NE(page.settingsPanel(), nullptr);
}

TEST_F(SourceControlSettingsTest, SetProviderTakesTheProjectsProviderInPlaceOfThePagesOwn)
{
    // The test keeps the provider in a ManagedObjectPtr, while the page is given only the raw
    // pointer.
    ManagedObjectPtr mine = TfsProvider::create(ManagedObjectFactory(dataSet->model()), QUuid::createUuid());
    auto* tfsProvider = qobject_cast<TfsProvider*>(mine.data());
    tfsProvider->setServerURL(QStringLiteral("mine"));
    SourceControlSettings page(dataSet.get(), QString(), SourceControlSettings::PreferencesMode);
    page.setProvider(tfsProvider);
    EXPECT_EQ(page.provider(), tfsProvider);
    EXPECT_EQ(page.providerCombo()->currentText(), QStringLiteral("Team Foundation Server"));
    ASSERT_NE(page.settingsPanel(), nullptr);

    ManagedObjectPtr script(new ScriptBasedProvider);
    static_cast<ScriptBasedProvider*>(script.data())
        ->initialize(dataSet->model()->entity(QStringLiteral("ScriptBasedProvider")), QUuid::createUuid(), Entity::Generic);
    // No script has registered this name, so the combo box has no item to match it. The page goes
    // back to None and removes the panel of the provider set before.
    static_cast<ScriptBasedProvider*>(script.data())->setName(QStringLiteral("Unknown"));
    page.setProvider(static_cast<ScriptBasedProvider*>(script.data()));
    EXPECT_EQ(page.providerCombo()->currentIndex(), 0) << "no item of that name: None";
    EXPECT_EQ(page.settingsPanel(), nullptr);
}

TEST_F(SourceControlSettingsTest, ThePreferencesDetachTheProviderWhileOpenAndApplyItOnClose)
{
    ManagedObjectPtr current = TfsProvider::create(ManagedObjectFactory(dataSet->model()), QUuid::createUuid());
    auto* tfsProvider = qobject_cast<TfsProvider*>(current.data());
    tfsProvider->setServerURL(QStringLiteral("old"));
    dataSet->setSourceControlProvider(tfsProvider);
    ASSERT_EQ(dataSet->currentSourceControlProvider(), tfsProvider);
    const int undoBefore = dataSet->undoStack()->count();
    // A Qt message handler is a plain function pointer, so the lambda can't capture anything. A
    // static list is within its reach, but it outlives the test and has to be emptied first.
    static QStringList logged;
    logged.clear();
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
    {
        // The block ends the dialog's life while the handler is still installed, so messages
        // logged as late as its destructor are caught too. The previous handler is put back only
        // after that.
        PreferencesDialog dialog(dataSet.get());
        ASSERT_NE(dialog.sourceControlPage(), nullptr);
        EXPECT_EQ(dataSet->currentSourceControlProvider(), nullptr) << "the project runs without it while open";
        EXPECT_EQ(dialog.sourceControlPage()->provider(), tfsProvider);
        auto* server = dialog.sourceControlPage()->settingsPanel()->findChild<QLineEdit*>(QStringLiteral("serverEdit"));
        ASSERT_NE(server, nullptr);
        server->setFocus();
        server->selectAll();
        QTest::keyClicks(server, QStringLiteral("new"));
        // Return finishes the editing of the field, so the check after it shows that even a
        // completed entry leaves the original provider as it was.
        QTest::keyClick(server, Qt::Key_Return);
        EXPECT_EQ(tfsProvider->serverURL(), QStringLiteral("old")) << "the panel edits a copy";
        dialog.reject();
    }
    qInstallMessageHandler(previous);
    // Handing the provider over and back is no edit of the project; both settings are logged.
    EXPECT_EQ(dataSet->undoStack()->count(), undoBefore);
    EXPECT_TRUE(logged.contains(QStringLiteral("Current Source Control Settings:")));
    EXPECT_TRUE(logged.contains(QStringLiteral("New Source Control Settings:")));
    // Fetched again and judged by its values: the panel worked on a copy, so the provider now set
    // need not be the object the test created.
    SourceControlProvider* after = dataSet->currentSourceControlProvider();
    ASSERT_NE(after, nullptr) << "applied whatever the result";
    EXPECT_EQ(after->name(), QStringLiteral("Team Foundation Server"));
    EXPECT_EQ(qobject_cast<TfsProvider*>(after)->serverURL(), QStringLiteral("new"));
}

TEST_F(SourceControlSettingsTest, UsageEventsGoOutForTheUsersChoicesAndTheDepotDialog)
{
    FakeCollectionServer collector;
    sendAnalyticsTo(collector);
    Analytics* analytics = Analytics::instance();
    analytics->clientId = QUuid::createUuid();
    analytics->enabled = true;
    // Opens the session with the new client id. Its own requests are waited for and counted first,
    // so that only later ones are examined.
    Analytics::updateSession();
    ASSERT_TRUE(collector.waitForRequests(2)) << "the session opens";
    const int opening = collector.requests().size();
    {
        SourceControlSettings page(dataSet.get(), QString(), SourceControlSettings::PreferencesMode);
        ManagedObjectPtr current = TfsProvider::create(ManagedObjectFactory(dataSet->model()), QUuid::createUuid());
        page.setProvider(qobject_cast<TfsProvider*>(current.data()));
        page.show();
        // The page stands on Team Foundation Server, index 2, so reaching index 1 takes a single
        // Up. That makes exactly one provider event, with nothing passed on the way.
        choose(page, 1);
        // Constructing the dialog is enough to send its event; it is never shown.
        DepotWorkspaceOpenDialog dialog(dataSet.get(), QStringLiteral("Open"), page.provider(), nullptr, 0,
            QStringLiteral("*.kavro"));
    }
    ASSERT_TRUE(collector.waitForRequests(opening + 2));
    QStringList events;
    for (const FakeCollectionServer::Request& hit : collector.requests().mid(opening)) {
        // Requests of other categories may arrive as well and are left out of the comparison.
        if (hit.value(QStringLiteral("ec")) == QLatin1String("sourceControl"))
            events << hit.value(QStringLiteral("ea")) + QLatin1Char(' ') + hit.value(QStringLiteral("el"));
    }
    // Sorted, so that the check doesn't depend on the order in which the two requests arrive.
    events.sort();
    EXPECT_EQ(events, QStringList({ "browseForProjectDialog open", "provider Perforce (Legacy Integration)" }))
        << "setProvider sends nothing";
    // The analytics object is shared by the whole process, so it is switched off again for the
    // tests that follow.
    analytics->enabled = false;
    Analytics::updateSession();
}

TEST_F(SourceControlSettingsTest, ClosingThePreferencesWritesTheProjectsPerUserDataAndTheApplicationSettings)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString projectFile = QDir(folder.path()).filePath(QStringLiteral("Game.kavro"));
    ASSERT_TRUE(dataSet->saveAs(projectFile));
    const QDir settings(userDataPath(QStringLiteral("Settings")));
    const QString settingsFile
        = settings.filePath(ModelManager::instance()->currentModelName() + QStringLiteral(".config"));
    // An existing settings file would satisfy the later check by itself. With it gone, finding the
    // file proves that closing the dialog wrote it.
    QFile::remove(settingsFile);
    // The per-user files of the project holding the text.
    const auto userFilesWith = [&folder](const QByteArray& text) {
        QStringList found;
        // Searches the project's .user folder with all its subfolders for the raw bytes, so the
        // test need not know which file holds the provider. The paths it returns are relative to
        // the project folder.
        QDirIterator files(QDir(folder.path()).filePath(QStringLiteral(".user")), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                found << QDir(folder.path()).relativeFilePath(file.fileName());
        }
        return found;
    };
    ASSERT_TRUE(userFilesWith("build-host").isEmpty());

    {
        PreferencesDialog dialog(dataSet.get());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        SourceControlSettings* page = dialog.sourceControlPage();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(items(*page).indexOf(QStringLiteral("Team Foundation Server")), 2);
        choose(*page, 2);
        auto* server = page->settingsPanel()->findChild<QLineEdit*>(QStringLiteral("serverEdit"));
        ASSERT_NE(server, nullptr);
        server->setFocus();
        // No Return follows this time, so the text is still being edited when Escape closes the
        // dialog, and it has to be taken over all the same.
        QTest::keyClicks(server, QStringLiteral("build-host"));
        EXPECT_FALSE(QFile::exists(settingsFile)) << "nothing written while open";
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    auto* chosen = qobject_cast<TfsProvider*>(dataSet->currentSourceControlProvider());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->serverURL(), QStringLiteral("build-host")) << "applied on close";
    const QStringList written = userFilesWith("build-host");
    EXPECT_EQ(written.size(), 1) << "the project's per-user data holds the new provider";
    // The server text and the class name are found in the same single file, so the provider is
    // stored in one place.
    EXPECT_EQ(userFilesWith("TfsProvider"), written);
    EXPECT_TRUE(QFile::exists(settingsFile)) << "the application settings are written on closing";

    // The saved project opened again comes with the provider the preferences chose.
    dataSet.reset();
    // The first data set has been destroyed, so the provider and its server can only come from the
    // files on disk.
    WorkspaceDataSet reopened(projectFile, nullptr);
    auto* provider = qobject_cast<TfsProvider*>(reopened.currentSourceControlProvider());
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->serverURL(), QStringLiteral("build-host"));
}

// The providers a source-control page makes for itself (the preferences', the depot dialog's)
// count as objects outside the project while the page lives; once it is gone the window's
// "Validation Required" badge goes too.
TEST_F(SourceControlSettingsTest, TheValidationBadgeGoesWithTheProvidersOfASourceControlPage)
{
    // Handed to the controller below, and not deleted by the test itself.
    auto* project = new WorkspaceDataSet(nullptr);
    ASSERT_NE(project->workspace(), nullptr);
    std::unique_ptr<WorkspaceWindowController> controller(new WorkspaceWindowController(project));
    WorkspaceWindow* window = controller->windows().value(0);
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* badge = window->findChild<ValidationIndicator*>();
    ASSERT_NE(badge, nullptr);
    // Starts from a hidden badge, so that one showing later can be put down to the pages.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !badge->isVisible(); }, 10000));
    // Each function creates its page and destroys it again before returning, so the checks in the
    // loop run when the page and its providers are already gone.
    const std::function<void()> pages[] = {
        [&] {
            PreferencesDialog dialog(project);
            dialog.show();
            // Lets the window react to the new objects while the page still exists. Without it the
            // badge might never get the chance to appear, and its absence would show little.
            QCoreApplication::processEvents();
            dialog.reject();
        },
        [&] {
            SourceControlSettings page(project, QString(), SourceControlSettings::DepotDialogMode);
            QCoreApplication::processEvents();
        },
    };
    int index = 0;
    for (const auto& open : pages) {
        SCOPED_TRACE(index++);
        open();
        // No tracked object may be left as soon as the page is gone, whereas the badge catches up
        // later and is therefore polled for up to ten seconds.
        EXPECT_TRUE(ManagedObjectTracker::trackedObjects(project->model()).isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !badge->isVisible(); }, 10000)) << "the badge stays";
    }
    controller.reset();
    // Carries out deletions that were put off with deleteLater now, since the test returns to no
    // event loop that would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A workspace-based provider's repository location and workspace root are per-user properties:
// the project's per-user data keeps them, and the project opens with them again.
TEST_F(SourceControlSettingsTest, TheRepositoryLocationAndWorkspaceRootAreKeptWithTheProjectsPerUserData)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString projectFile = QDir(folder.path()).filePath(QStringLiteral("Game.kavro"));
    ASSERT_TRUE(dataSet->saveAs(projectFile));
    ManagedObjectPtr made = TfsProvider::create(ManagedObjectFactory(dataSet->model()), QUuid::createUuid());
    // This local name hides the fixture's fake server of the same name for the rest of the test.
    auto* tfs = qobject_cast<TfsProvider*>(made.data());
    ASSERT_NE(tfs, nullptr);
    tfs->setServerURL(QStringLiteral("build-host"));
    dataSet->setSourceControlProvider(tfs);
    tfs->setUpWorkspace(folder.path(), QStringLiteral("$/Game/Audio"));
    // The qualified name calls the base class's version, whatever TfsProvider itself defines under
    // that name.
    tfs->WorkspaceBasedSourceControlProvider::setWorkspaceRoot(folder.path());
    EXPECT_EQ(tfs->repositoryLocation(), QStringLiteral("$/Game/Audio"));
    // Read by property name as well as through the getter, to show that the value is held in the
    // named property.
    EXPECT_EQ(tfs->stringPropertyValue("repositoryLocation"), QStringLiteral("$/Game/Audio"));
    EXPECT_EQ(tfs->stringPropertyValue("workspaceRoot"), folder.path());
    // The project was saved before the provider existed, so those files can't hold these values.
    // This call writes them without another save of the project.
    dataSet->unitOfWork()->commitTransientFiles();

    // Opened from the files while the first data set is still alive, so what it finds is what the
    // commit wrote and not something added on closing.
    WorkspaceDataSet reopened(projectFile, nullptr);
    ASSERT_NE(reopened.workspace(), nullptr);
    auto* kept = qobject_cast<TfsProvider*>(reopened.currentSourceControlProvider());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->repositoryLocation(), QStringLiteral("$/Game/Audio"));
    EXPECT_EQ(kept->stringPropertyValue("workspaceRoot"), folder.path());
}
