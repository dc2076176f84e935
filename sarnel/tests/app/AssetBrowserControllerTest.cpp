// The asset browser's context menu for the selections that matter, its moves into new and
// existing folders, the import of files found on disk, consolidation and the search terms.
#include "AssetBrowser/AssetBrowserController.h"

#include "../sourcecontrol/FakeSourceControlProvider.h"
#include "AssetBrowserTestSupport.h"
#include "Browser/BrowserItemAdapter.h"
#include "Browser/FilteringTreeView.h"
#include "Browser/SourceControlItemDelegate.h"
#include "Model/EncodingSetting.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "PaintedIcon.h"
#include "SelectionTint.h"
#include "ModalWatcher.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "SourceControl/SourceControlMenu.h"
#include "UndoMacroScope.h"
#include "typed_notation.h"

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <utility>

namespace zevo_test_paths {
// The last test reads this as UTF-8 and puts a slash and the picture's name after it.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// The tests share one pattern: makeTree() fills the project, select() sets the rows, and a menu
// built after that is compared by its entry texts. A menu reflects the selection at the moment it
// is built, so a test that changes the selection has to build a new one.
class AssetBrowserControllerTest : public AssetBrowserTest
{
protected:
    // Project folders Music/ (with Music/Loops/) and Sfx/ and files in each.
    void makeTree()
    {
        // The parent folders need no entry of their own here: making the files is enough for the
        // check below to expect Music/, Music/Loops/ and Sfx/.
        for (const char* path : { "Music/theme.wav", "Music/Loops/loop.wav", "Sfx/boom.wav", "top.wav" }) {
            // The file goes to disk before its asset is made. An asset made without this step
            // counts as missing, which the search test uses on purpose for Sfx/gone.wav.
            ASSERT_TRUE(writeFile(QString::fromLatin1(path)));
            ASSERT_NE(audioFile(QString::fromLatin1(path)), nullptr);
        }
        // Folder paths end in "/", which is how they are told from files in lookups. The ASSERT
        // macros return from the enclosing function, so this helper has to be void.
        for (const char* path : { "Music/", "Music/Loops/", "Sfx/" })
            ASSERT_NE(folder(QString::fromLatin1(path)), nullptr);
    }

    bool offers(const QString& text)
    {
        // The temporary menu lives until the end of this expression, long enough for its texts to
        // be read. A test that goes on to use an action must hold the menu itself.
        return entries(contextMenu().get()).contains(text);
    }

    // Lists the asset paths of the rows a filter leaves, depth first, with a parent ahead of its
    // children. With just Sfx/raw.wav matching, the result is "Sfx/", "Sfx/raw.wav".
    QStringList visibleRows(const QModelIndex& parent = QModelIndex()) const
    {
        QStringList rows;
        for (int row = 0; row < tree()->rowCount(parent); ++row) {
            const QModelIndex index = tree()->index(row, 0, parent);
            // A hidden row is skipped together with its whole subtree, so a match below a hidden
            // folder would be absent from the list. Collapsed folders still count as visible,
            // since isRowHidden() knows nothing of expansion.
            if (controller->view()->isRowHidden(row, parent))
                continue;
            rows << index.data(PathRole).toString();
            rows << visibleRows(index);
        }
        return rows;
    }
};

} // namespace

TEST_F(AssetBrowserControllerTest, ImportEntriesFollowUnimportedFilesInOrBelowTheSelection)
{
    makeTree();
    unimportedFile(QStringLiteral("Music/Loops/new.wav"));
    unimportedFile(QStringLiteral("loose.wav"));
    struct Case {
        // The first path also becomes the current row; here the order makes no difference to the
        // entries.
        QStringList selected;
        const char* offered; // null: neither entry
    } cases[] = {
        { { QStringLiteral("Music/") }, "Import Contents" },
        { { QStringLiteral("loose.wav") }, "Import" },
        { { QStringLiteral("Sfx/"), QStringLiteral("top.wav") }, nullptr },
        { { QStringLiteral("Music/theme.wav") }, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(QLatin1Char(',')).toStdString());
        select(c.selected);
        const QStringList texts = entries(contextMenu().get());
        // The comparison is on whole entries, so "Import Contents" does not count as "Import". For
        // the null cases the && stops before qstrcmp and both entries are expected to be absent.
        EXPECT_EQ(texts.contains(QStringLiteral("Import Contents")), c.offered && qstrcmp(c.offered, "Import Contents") == 0);
        EXPECT_EQ(texts.contains(QStringLiteral("Import")), c.offered && qstrcmp(c.offered, "Import") == 0);
    }

    // Importing the folder's contents imports the file below it.
    select({ QStringLiteral("Music/") });
    controller->importSelection();
    auto* imported = qobject_cast<AudioFile*>(tree()->assetForPath(QStringLiteral("Music/Loops/new.wav")));
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(imported->isConnectedToGraph());
    // The file outside the selected folder stays unimported. Its row exists, but assetForPath()
    // gives null for a row with no asset behind it.
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("loose.wav")), nullptr);
}

TEST_F(AssetBrowserControllerTest, MoveEntriesDependOnWhereTheSelectedAssetsLie)
{
    makeTree();
    // A new folder is offered when the assets have a folder in common or lie at the top: theme.wav
    // and Loops/loop.wav meet in Music/, while Music/theme.wav and Sfx/boom.wav share no folder.
    // The top level is offered as soon as there is something to lift out of a folder, so top.wav
    // alone does not get it.
    struct Case {
        QStringList selected;
        bool newFolder;
        bool topLevel;
    } cases[] = {
        { { QStringLiteral("top.wav") }, true, false },
        { { QStringLiteral("Music/theme.wav"), QStringLiteral("Music/Loops/loop.wav") }, true, true },
        { { QStringLiteral("Music/theme.wav"), QStringLiteral("Sfx/boom.wav") }, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(QLatin1Char(',')).toStdString());
        select(c.selected);
        EXPECT_EQ(offers(QStringLiteral("Move into New Folder")), c.newFolder);
        EXPECT_EQ(offers(QStringLiteral("Move to Top Level")), c.topLevel);
    }

    // A selected folder is no target, and neither is anything below it.
    select({ QStringLiteral("Music/") });
    // Submenu entries are named by their path of titles, so the folder Sfx inside the "Move to"
    // submenu reads "Move to/Sfx".
    const QStringList texts = entries(contextMenu().get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Move to/Sfx")));
    EXPECT_FALSE(texts.filter(QStringLiteral("Music")).size() > 0 && texts.contains(QStringLiteral("Move to/Music")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Move to/Music/Loops")));
    // Leaving out Music/ must not push its sub-folder one level up in the submenu either.
    EXPECT_FALSE(texts.contains(QStringLiteral("Move to/Loops")));

    // A folder with sub-folders is a submenu whose title moves into it.
    select({ QStringLiteral("top.wav") });
    // The menu is held in a variable because the action found in it is triggered below; the action
    // would be gone with a temporary menu.
    std::unique_ptr<QMenu> menu = contextMenu();
    EXPECT_TRUE(entries(menu.get()).contains(QStringLiteral("Move to/Music/Loops")));
    QAction* music = entry(menu.get(), QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->menu(), nullptr);
    // Triggering the action that carries the submenu stands for choosing the folder itself rather
    // than one of its sub-folders.
    music->trigger();
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("Music/top.wav"))->assetPath(), QStringLiteral("Music/top.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/top.wav"))));
    // Undo steps are numbered from 0, so count() - 1 is the newest one.
    EXPECT_EQ(undoStack()->text(undoStack()->count() - 1), QStringLiteral("Move to Folder"));
    // The undo has to put back both sides of the move, the file on disk and the path in the
    // project, and the two checks below cover one each.
    undoStack()->undo();
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("top.wav"))));
    EXPECT_NE(tree()->assetForPath(QStringLiteral("top.wav")), nullptr);
}

TEST_F(AssetBrowserControllerTest, NewFolderConsolidateAndFileEntriesFollowTheSelection)
{
    makeTree();
    // Consolidation needs at least two files and no folder among them: top.wav alone lacks a
    // partner, and top.wav with Sfx/ is a mixed selection that loses New Folder, Consolidate and
    // Refresh alike. New Folder goes with an empty selection or a folder.
    struct Case {
        QStringList selected;
        bool newFolder;
        bool consolidate;
        bool refresh;
    } cases[] = {
        { {}, true, false, false },
        { { QStringLiteral("Music/") }, true, false, false },
        { { QStringLiteral("top.wav") }, false, false, true },
        { { QStringLiteral("top.wav"), QStringLiteral("Sfx/boom.wav") }, false, true, true },
        { { QStringLiteral("top.wav"), QStringLiteral("Sfx/") }, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(QLatin1Char(',')).toStdString());
        select(c.selected);
        const QStringList texts = entries(contextMenu().get());
        EXPECT_EQ(texts.contains(QStringLiteral("New Folder")), c.newFolder);
        EXPECT_EQ(texts.contains(QStringLiteral("Consolidate...")), c.consolidate);
        EXPECT_EQ(texts.contains(QStringLiteral("Refresh")), c.refresh);
        // This entry shares the flag of Refresh: both come with a selection made up of files and
        // go once a folder is in it.
        EXPECT_EQ(texts.contains(QStringLiteral("Find references...")), c.refresh);
        // These two do not depend on the selection and are expected in the empty case as well.
        EXPECT_TRUE(texts.contains(QStringLiteral("Open in Explorer")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Repair Path Conflicts...")));
    }
    // Commands that cannot run now stay in the menu, disabled.
    select({});
    std::unique_ptr<QMenu> menu = contextMenu();
    // The entry is looked up as an action, not just by its text, because its enabled state is what
    // matters here.
    QAction* external = entry(menu.get(), QStringLiteral("Open in External Sample Editor"));
    ASSERT_NE(external, nullptr);
    EXPECT_FALSE(external->isEnabled());
}

TEST_F(AssetBrowserControllerTest, MovingIntoANewFolderNumbersItPastTakenNamesAndIsOneUndoStep)
{
    makeTree();
    // Two names are taken in two ways: "New Folder" by an asset, and "new folder (2)" by a
    // directory on disk whose name differs in case and whose file is not imported. The next number
    // free of both is 3.
    ASSERT_NE(folder(QStringLiteral("Music/New Folder/")), nullptr);
    unimportedFile(QStringLiteral("Music/new folder (2)/x.wav"));
    select({ QStringLiteral("Music/theme.wav") });
    // Taken after the set-up, whose own steps would otherwise be counted with the command's.
    const int steps = undoStack()->count();
    // The spy has to exist before the command runs, or the signal would be missed.
    QSignalSpy created(controller, &ManagedObjectBrowserController::indexCreated);
    controller->moveIntoNewFolder();
    Asset* made = tree()->assetForPath(QStringLiteral("Music/New Folder (3)/"));
    ASSERT_NE(made, nullptr);
    // The tree and the project's own lookup must agree on the same object. The file check that
    // follows shows that the move reached the disk too.
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("Music/New Folder (3)/theme.wav")),
              master->findAsset(QStringLiteral("Music/New Folder (3)/theme.wav"), false));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/New Folder (3)/theme.wav"))));
    ASSERT_EQ(created.count(), 1);
    // The index sent out belongs to the new folder, not to the file that was moved into it.
    EXPECT_EQ(objectFromIndex<Asset>(created.first().first().value<QModelIndex>()), made);
    // Making the folder and moving the file count as one step. With the old steps at 0 to steps -
    // 1, the new one has the index steps.
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Move into New Folder"));

    undoStack()->undo();
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/theme.wav"))));
    EXPECT_NE(tree()->assetForPath(QStringLiteral("Music/theme.wav")), nullptr);
    // The folder the step made goes with its undo, from the project and from the disk.
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("Music/New Folder (3)/")), nullptr);
    EXPECT_EQ(master->findAsset(QStringLiteral("Music/New Folder (3)/"), false), nullptr);
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Music/New Folder (3)"))));
    // The object outlives the undo and is merely taken out of the graph, which is why its pointer
    // can still be asked here and compared after the redo.
    EXPECT_FALSE(made->isInGraph());

    undoStack()->redo();
    // Redo brings back the same folder object, not a new one with the same path, so pointers to it
    // held elsewhere stay meaningful.
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("Music/New Folder (3)/")), made);
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/New Folder (3)/theme.wav"))));
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("Music/theme.wav")), nullptr);
}

TEST_F(AssetBrowserControllerTest, ConsolidationAskedNoChangesNothingAndYesRedirectsTheSoundsAndRemovesTheOthers)
{
    makeTree();
    // A half-second file whose sound on an event's timeline is a quarter second long.
    ASSERT_TRUE(writeFile(QStringLiteral("Sfx/short.wav"), 4000));
    AudioFile* shortFile = audioFile(QStringLiteral("Sfx/short.wav"));
    ASSERT_DOUBLE_EQ(shortFile->length(), 0.5);
    SingleSound* sound = nullptr;
    sound = soundOnANewEvent(shortFile);
    ASSERT_NE(sound, nullptr);
    {
        UndoMacroScope edit(QStringLiteral("Shorten Sound"));
        sound->setLength(0.25, false);
    }
    ASSERT_FALSE(sound->isAsynchronous());
    ASSERT_EQ(shortFile->relationshipDestinations("sounds").size(), 1);

    // The order decides the outcome: the first path becomes the current asset, and the current
    // asset is the one kept. With the two swapped, top.wav would be the file removed.
    select({ QStringLiteral("top.wav"), QStringLiteral("Sfx/short.wav") });
    ASSERT_EQ(selection->current(), tree()->assetForPath(QStringLiteral("top.wav")));
    {
        // The watcher is set up before the command because the message box blocks the call until a
        // button is clicked. The click therefore has to come from this callback while
        // consolidateAssets() is still running.
        ModalWatcher watcher([](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Consolidate Assets"));
            EXPECT_TRUE(box->text().contains(QStringLiteral("\"top.wav\"")));
            box->button(QMessageBox::No)->click();
        });
        controller->consolidateAssets();
        // One dialog must have been seen; without this check a command that asked nothing would
        // pass the "No" round unnoticed.
        EXPECT_EQ(watcher.seen(), 1);
    }
    // After "No" the file, the sound's link to it and the sound's length are as before, which also
    // makes this the starting state for the second round.
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Sfx/short.wav"))));
    EXPECT_EQ(sound->audioFile(), shortFile);
    EXPECT_DOUBLE_EQ(sound->length(), 0.25);
    {
        // The same selection is still in place, so the second round differs from the first in the
        // answer alone.
        ModalWatcher watcher([](QWidget* modal) {
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
        });
        controller->consolidateAssets();
        EXPECT_EQ(watcher.seen(), 1);
    }
    // The redundant file goes from the disk and from the project, while the target stays in both.
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Sfx/short.wav"))));
    EXPECT_EQ(master->findAsset(QStringLiteral("Sfx/short.wav"), false), nullptr);
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("top.wav"))));
    // The sound plays the one-second target and covers the same share of it.
    EXPECT_EQ(sound->audioFile(), tree()->assetForPath(QStringLiteral("top.wav")));
    // The sound covered 0.25 of 0.5 seconds, one half. Half of the one-second target is 0.5, so
    // keeping the old 0.25 would have cut its share to a quarter.
    EXPECT_DOUBLE_EQ(sound->length(), 0.5);
}

TEST_F(AssetBrowserControllerTest, SearchTermsFromTheMenuFilterTheRows)
{
    makeTree();
    unimportedFile(QStringLiteral("Sfx/raw.wav"));
    // 8000 * 12 frames last 12 seconds, the one file here above the 10 seconds of the length
    // query.
    ASSERT_TRUE(writeFile(QStringLiteral("long.wav"), 8000 * 12));
    ASSERT_NE(audioFile(QStringLiteral("long.wav")), nullptr);
    // A file whose asset path is missing on disk.
    ASSERT_NE(audioFile(QStringLiteral("Sfx/gone.wav")), nullptr);

    QMenu menu;
    // The menu is an ordinary one filled on request. The term itself travels in the action's data,
    // apart from the text the user reads.
    controller->populateSearchTerms(&menu);
    // Separators are kept as "-" so that the grouping of the terms is compared along with their
    // order.
    QStringList terms;
    for (QAction* action : menu.actions())
        terms << (action->isSeparator() ? QStringLiteral("-") : action->data().toString());
    EXPECT_EQ(terms, (QStringList { "#missing", "#modified", "#unimported", "#unused", "-", "#streaming", "#customized",
                                    "#query:(AudioFile.length > 10)" }));

    // A folder stays visible while something below it matches, hence "Sfx/" ahead of its file in
    // the expected rows.
    struct Case {
        const char* text;
        QStringList rows;
    } cases[] = {
        { "Filter by Unimported Assets", { "Sfx/", "Sfx/raw.wav" } },
        // A row without an object file (a file not yet imported) is not subject to queries.
        { "Filter by File Length", { "Sfx/", "Sfx/raw.wav", "long.wav" } },
        { "Filter by Missing Assets", { "Sfx/", "Sfx/gone.wav" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QAction* action = entry(&menu, QString::fromLatin1(c.text));
        ASSERT_NE(action, nullptr);
        // Triggering writes the term into the search box, and the rows are expected to follow at
        // once, with no event loop run in between.
        action->trigger();
        EXPECT_EQ(browser->searchBox()->text(), action->data().toString());
        EXPECT_EQ(visibleRows(), c.rows);
    }
    // Rows that come while a filter is set are filtered once the event loop runs.
    entry(&menu, QStringLiteral("Filter by Unimported Assets"))->trigger();
    ASSERT_TRUE(writeFile(QStringLiteral("Sfx/late.wav")));
    ASSERT_NE(audioFile(QStringLiteral("Sfx/late.wav")), nullptr);
    // The new file is imported and so must be hidden under this filter, but it may show as a third
    // row until the delayed filtering runs. The loop gives that up to 20 rounds and stops as soon
    // as two rows are left.
    for (int i = 0; i < 20 && visibleRows().size() != 2; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(visibleRows(), (QStringList { "Sfx/", "Sfx/raw.wav" }));

    // Upper case finds boom.wav, so plain search text is matched without regard to case.
    browser->searchBox()->setText(QStringLiteral("BOOM"));
    EXPECT_EQ(visibleRows(), (QStringList { "Sfx/", "Sfx/boom.wav" }));
    browser->searchBox()->clear();
    // An empty box shows the whole tree again. Both sides count rows on every level, folders
    // included.
    EXPECT_EQ(visibleRows().size(), tree()->totalRowCount());
}

TEST_F(AssetBrowserControllerTest, TheSelectionModelFollowsTheRowsAndACurrentRowOutsideTheSelectionIsCleared)
{
    makeTree();
    select({ QStringLiteral("Sfx/boom.wav"), QStringLiteral("top.wav") });
    // The first path selected becomes the current one, which the consolidation test depends on as
    // well.
    EXPECT_EQ(selection->current(), tree()->assetForPath(QStringLiteral("Sfx/boom.wav")));
    EXPECT_EQ(selection->selection().size(), 2);
    QItemSelectionModel* rows = controller->view()->selectionModel();
    // In Qt, deselecting a row leaves it current. Clearing the current row is therefore a separate
    // reaction to the change, and without it the current asset would lie outside the selection.
    rows->select(tree()->indexForPath(QStringLiteral("Sfx/boom.wav")), QItemSelectionModel::Deselect);
    EXPECT_FALSE(rows->currentIndex().isValid());
    EXPECT_EQ(selection->current(), nullptr);
    // The row that remains selected does not take over as the current one.
    EXPECT_EQ(selection->selection(), (QList<ManagedObject*> { tree()->assetForPath(QStringLiteral("top.wav")) }));
}

TEST_F(AssetBrowserControllerTest, TheSourceControlSubmenuIsOfferedOnlyWithAReadyProvider)
{
    makeTree();
    select({ QStringLiteral("Sfx/boom.wav"), QStringLiteral("top.wav") });
    EXPECT_NE(qobject_cast<SourceControlItemDelegate*>(controller->view()->itemDelegate()), nullptr);
    // Gives the paths handed to the source control submenu, or "none" when the menu has no such
    // submenu. The marker keeps that case apart from a submenu with an empty list.
    const auto sourceControlMenu = [&]() -> QStringList {
        const std::unique_ptr<QMenu> menu = contextMenu();
        for (QAction* action : menu->actions()) {
            // Plain entries have a null menu(), which qobject_cast passes on as null, so they are
            // skipped here.
            if (auto* sub = qobject_cast<SourceControlMenu*>(action->menu())) {
                QStringList paths;
                for (ManagedObject* object : sub->objects())
                    paths << qobject_cast<Asset*>(object)->assetPath();
                return paths;
            }
        }
        return { QStringLiteral("none") };
    };
    EXPECT_EQ(sourceControlMenu(), QStringList { "none" });

    auto* provider = new FakeSourceControlProvider;
    held.append(ManagedObjectPtr(provider));
    provider->initialize(project->model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(),
                         Entity::Generic);
    project->setSourceControlProvider(provider);
    // Being set on the project is not enough; the provider must also be initialized.
    EXPECT_EQ(sourceControlMenu(), QStringList { "none" });
    // The flag changes without any signal, yet the next menu has the entry, because the provider
    // is asked when the menu is built.
    provider->initializedFlag = true;
    // The submenu gets the selected assets in the order in which they were selected.
    EXPECT_EQ(sourceControlMenu(), (QStringList { "Sfx/boom.wav", "top.wav" }));
}

TEST_F(AssetBrowserControllerTest, RowsCarryBadgesOfTheirFileStateUseAndEncoding)
{
    makeTree();
    unimportedFile(QStringLiteral("loose.wav"));
    const QColor error = styleColor(QStringLiteral("Validation.ErrorColor"));
    // Returns the raw variant because its form varies: an icon for one badge, a list for several
    // and an invalid value for none.
    const auto badgeOf = [&](const QString& path) { return tree()->indexForPath(path).data(BadgeRole); };
    // Icons cannot be compared directly. Copies of one icon share their cache key, so equal keys
    // here mean that the same cached icon was handed out for the same arguments.
    const auto iconKey = [](const QVariant& value) { return value.value<QIcon>().cacheKey(); };

    // Rows show their kind; a missing file shows it too.
    const auto decorationKey = [&](const QString& path) {
        const QIcon icon = tree()->indexForPath(path).data(Qt::DecorationRole).value<QIcon>();
        EXPECT_FALSE(icon.isNull()) << path.toStdString();
        return icon.cacheKey();
    };
    EXPECT_EQ(decorationKey(QStringLiteral("Music/")), styleIcon(QStringLiteral("Browser.Icon.Folder")).cacheKey());
    EXPECT_EQ(decorationKey(QStringLiteral("top.wav")), styleIcon(QStringLiteral("Browser.Icon.AudioFile")).cacheKey());
    // A file that is on disk but has no asset yet takes the same picture as one that is missing
    // from disk; the badge tells the two apart.
    EXPECT_EQ(decorationKey(QStringLiteral("loose.wav")),
              styleIcon(QStringLiteral("Browser.Icon.MissingAudioFile")).cacheKey());
    EXPECT_EQ(controller->view()->iconSize(), QSize(16, 16));
    // A file on disk not imported yet is new.
    EXPECT_EQ(iconKey(badgeOf(QStringLiteral("loose.wav"))), badgeIcon(QStringLiteral("New!"), error, 0, 1).cacheKey());
    // Problems with the file come first, then an audio file nothing plays.
    auto* top = qobject_cast<AudioFile*>(tree()->assetForPath(QStringLiteral("top.wav")));
    EXPECT_EQ(iconKey(badgeOf(QStringLiteral("top.wav"))),
              badgeIcon(QStringLiteral("#unused"), QColor(200, 200, 200, 255), 0, 1).cacheKey());
    // The status is set directly, without touching the file, so the test covers how a state is
    // shown and not how it is detected.
    top->setFileStatus(AssetModified);
    EXPECT_EQ(iconKey(badgeOf(QStringLiteral("top.wav"))), badgeIcon(QStringLiteral("#modified"), error, 0, 1).cacheKey());
    // The badge shows just the first problem, but the flags keep both: the file is modified and
    // still unused.
    EXPECT_EQ(tree()->indexForPath(QStringLiteral("top.wav")).data(AssetTreeModel::SearchFlagsRole).toInt(),
              BrowserItemAdapter::ModifiedFlag | BrowserItemAdapter::UnusedFlag);
    top->setFileStatus(AssetMissing);
    EXPECT_EQ(iconKey(badgeOf(QStringLiteral("top.wav"))), badgeIcon(QStringLiteral("Missing File"), error, 0, 1).cacheKey());
    EXPECT_EQ(decorationKey(QStringLiteral("top.wav")),
              styleIcon(QStringLiteral("Browser.Icon.MissingAudioFile")).cacheKey());

    // A used file shows its own encoding and that it streams.
    auto* theme = qobject_cast<AudioFile*>(tree()->assetForPath(QStringLiteral("Music/theme.wav")));
    // A sound that plays the file takes away the unused badge. With no problem and no encoding of
    // its own left to show, the row has no badge at all.
    ASSERT_NE(soundOnANewEvent(theme), nullptr);
    ASSERT_TRUE(theme->hasReferences());
    EXPECT_FALSE(badgeOf(QStringLiteral("Music/theme.wav")).isValid());
    ManagedObjectPtr settings = singletonInstance<ProjectSettings>(ManagedObjectFactory(project->model()));
    Platform* platform = settings ? qobject_cast<ProjectSettings*>(settings.data())->activePlatform() : nullptr;
    ASSERT_NE(platform, nullptr);
    ManagedObjectPtr settingObject(project->model()->entity(QStringLiteral("EncodingSetting"))->createInstance(QUuid::createUuid()));
    held.append(settingObject);
    auto* setting = qobject_cast<EncodingSetting*>(settingObject.data());
    // The setting is attached before its values are given, which makes them the file's own
    // encoding for the active platform.
    setting->attach(theme, platform);
    setting->setEncodingFormat(EncodingSetting::Vorbis);
    setting->setQuality(37);
    setting->setLoadingMode(EncodingSetting::StreamFromDisk);
    // With two things to show, the value is a list, the encoding first and the streaming mark
    // after it.
    const QVariantList badges = badgeOf(QStringLiteral("Music/theme.wav")).toList();
    ASSERT_EQ(badges.size(), 2);
    EXPECT_EQ(iconKey(badges.at(0)), BrowserItemAdapter::encodingBadgeIcon(setting).cacheKey());
    EXPECT_EQ(iconKey(badges.at(1)),
              badgeIcon(QStringLiteral("Stream"), styleColor(QStringLiteral("Browser.Badge.Color")), 0, 1).cacheKey());
    // An exact comparison: a leftover unused flag would fail it.
    EXPECT_EQ(tree()->indexForPath(QStringLiteral("Music/theme.wav")).data(AssetTreeModel::SearchFlagsRole).toInt(),
              BrowserItemAdapter::CustomizedFlag | BrowserItemAdapter::StreamingFlag);

    // Badges of one format line up whatever their value.
    const auto badgeWidth = [&](int format, int quality, int rate) {
        setting->setEncodingFormat(format);
        if (quality >= 0)
            setting->setQuality(quality);
        else
            setting->setSampleRate(rate);
        const QIcon icon = BrowserItemAdapter::encodingBadgeIcon(setting);
        EXPECT_FALSE(icon.isNull());
        // QIcon gives a pixmap no larger than asked for. The 400 pixels leave room for the badge's
        // own width, so the widths compared are not those of the request.
        return icon.pixmap(QSize(400, 14)).width();
    };
    // The values are picked for their digits: 5 against 100, and 8000 against 48000 below. A badge
    // sized to its text would differ in width.
    EXPECT_EQ(badgeWidth(EncodingSetting::Vorbis, 5, 0), badgeWidth(EncodingSetting::Vorbis, 100, 0));
    EXPECT_EQ(badgeWidth(EncodingSetting::PCM, -1, 8000), badgeWidth(EncodingSetting::PCM, -1, 48000));
    setting->setEncodingFormat(EncodingSetting::Vorbis);
    setting->setQuality(5);
    const qint64 atFive = BrowserItemAdapter::encodingBadgeIcon(setting).cacheKey();
    setting->setQuality(100);
    // Equal width must not come from equal pictures; the two qualities still have to give
    // different icons.
    EXPECT_NE(BrowserItemAdapter::encodingBadgeIcon(setting).cacheKey(), atFive);
}

TEST_F(AssetBrowserControllerTest, EncodingBadgesAreCachedUpToAHundredLeastRecentlyUsedFirst)
{
    // A badge comes from the cache while it is one of the last 100 distinct (format, value) pairs asked for,
    // and is painted anew (a new icon) once 100 others were asked for after it.
    ManagedObjectPtr made(project->model()->entity(QStringLiteral("EncodingSetting"))->createInstance(QUuid::createUuid()));
    held.append(made);
    auto* setting = qobject_cast<EncodingSetting*>(made.data());
    ASSERT_NE(setting, nullptr);
    // One setting object serves all requests, so a hit can come from the format and quality alone
    // and not from the object they are read from.
    const auto badge = [&](int format, int quality) {
        setting->setEncodingFormat(format);
        setting->setQuality(quality);
        return BrowserItemAdapter::encodingBadgeIcon(setting).cacheKey();
    };
    // 200 distinct pairs: Vorbis and XMA at qualities 1..100.
    const auto pair = [](int k) { return std::make_pair(k < 100 ? int(EncodingSetting::Vorbis) : int(EncodingSetting::XMA), k % 100 + 1); };
    const qint64 first = badge(pair(0).first, pair(0).second);
    EXPECT_EQ(badge(pair(0).first, pair(0).second), first) << "asked again at once";
    // These are 99 other pairs, which together with pair 0 make exactly 100, so nothing has to go
    // yet.
    for (int k = 1; k < 100; ++k)
        badge(pair(k).first, pair(k).second);
    EXPECT_EQ(badge(pair(0).first, pair(0).second), first) << "the 100th most recent stays";
    // Asked for last, the first pair outlives pair 1, which is now the least recently used.
    const qint64 second = badge(pair(1).first, pair(1).second);
    badge(pair(0).first, pair(0).second);
    // 99 new pairs push out the 99 oldest entries: pairs 2 to 99, which are 98, and then pair 1.
    // Pair 0 is the one old entry left.
    for (int k = 100; k < 199; ++k)
        badge(pair(k).first, pair(k).second);
    EXPECT_EQ(badge(pair(0).first, pair(0).second), first) << "used recently, it stays";
    // A badge painted anew looks the same but has a new key, which is how the eviction shows.
    EXPECT_NE(badge(pair(1).first, pair(1).second), second) << "100 others were asked for after it";
    // The request above made pair 0 recent again. These 100 pairs, one more than in the loop
    // before, are enough to push it out.
    for (int k = 100; k < 200; ++k)
        badge(pair(k).first, pair(k).second);
    EXPECT_NE(badge(pair(0).first, pair(0).second), first);
}

TEST_F(AssetBrowserControllerTest, AssetAdaptersShowTheFileNameAndPathAndRenameKeepingTheFolder)
{
    makeTree();
    Asset* theme = master->findAsset(QStringLiteral("Music/theme.wav"), false);
    Asset* loops = master->findAsset(QStringLiteral("Music/Loops/"), false);
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(loops, nullptr);
    std::unique_ptr<BrowserItemAdapter> file(BrowserItemAdapter::create(theme));
    std::unique_ptr<BrowserItemAdapter> folder(BrowserItemAdapter::create(loops));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(file->data(0, Qt::DisplayRole), QVariant(QStringLiteral("theme.wav")));
    EXPECT_EQ(file->data(0, DetailTextRole), QVariant(QStringLiteral("Music/theme.wav")));
    // The search text is the full path, not the file name, so typing a folder's name finds the
    // files in it.
    EXPECT_EQ(file->data(0, SearchTextRole), file->data(0, DetailTextRole));
    // Read as Qt item flags, 39 is 32 + 4 + 2 + 1: enabled, draggable, editable and selectable.
    // The folder's 47 adds 8, which lets it accept drops.
    EXPECT_EQ(int(file->flags()), 39);
    EXPECT_EQ(int(folder->flags()), 47);
    // The file nothing plays is unused.
    EXPECT_TRUE(file->data(0, FilterFlagsRole).toInt() & BrowserItemAdapter::UnusedFlag);

    // Renaming to the current name adds no step; a folder keeps its parent and its "/".
    const int steps = undoStack()->count();
    EXPECT_FALSE(file->setData(QStringLiteral("x"), 0, Qt::ToolTipRole));
    // An unchanged name is accepted and reported as success although nothing is done; a role other
    // than the edit role is refused.
    EXPECT_TRUE(file->setData(QStringLiteral("theme.wav"), 0, Qt::EditRole));
    EXPECT_EQ(undoStack()->count(), steps);
    // The name is typed without a path or a slash. The result must be "Music/Beds/", since a
    // folder's path without its "/" would read as a file's.
    EXPECT_TRUE(folder->setData(QStringLiteral("Beds"), 0, Qt::EditRole));
    EXPECT_EQ(loops->assetPath(), QStringLiteral("Music/Beds/"));
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Rename Asset"));
}

// A query's number typed into the search box is read in the user's notation (the decimal comma, full-width
// digits), or the pane says why it is none, naming what was typed, instead of comparing with 0.
TEST_F(AssetBrowserControllerTest, AQuerysNumberIsReadInTheUsersNotationOrThePaneSaysWhy)
{
    // Files of half a second, a second and a half and twelve seconds.
    for (const auto& [path, frames] : { std::pair<const char*, int> { "short.wav", 4000 }, { "mid.wav", 12000 },
             { "long.wav", 8000 * 12 } }) {
        ASSERT_TRUE(writeFile(QString::fromLatin1(path), frames));
        ASSERT_NE(audioFile(QString::fromLatin1(path)), nullptr);
    }
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    // At 1.25 the files of 12 and 1.5 seconds match and the one of 0.5 does not. A number silently
    // read as 0 would let short.wav through as well, so it cannot pass for a correct reading.
    const QStringList longer { "long.wav", "mid.wav" };
    // The same text can change meaning with the locale: "1,25" is refused under C and read as 1.25
    // under de_DE, while "1.000" is 1 under C and refused under de_DE. "0,5" also checks that the
    // comparison is strict, as short.wav lasts exactly 0.5 seconds. The last row has to be a
    // refused one, because the picture at the end shows its notice.
    const struct
    {
        const char* locale;
        const char* typed; // the number in "#query:(AudioFile.length > …)"
        QStringList rows; // empty: refused, the pane naming the text
    } cases[] = {
        { "C", "1.25", longer }, { "C", "1,25", {} }, { "C", "abc", {} }, { "C", "1e400", {} }, { "C", "nan", {} },
        { "C", "1.000", longer }, { "de_DE.UTF-8", "1,25", longer }, { "de_DE.UTF-8", "1.25", longer },
        { "de_DE.UTF-8", "1.000", {} }, { "de_DE.UTF-8", "1,000", longer }, { "de_DE.UTF-8", "0,5", longer },
        { "de_DE.UTF-8", "lang", {} }, { "ja_JP.UTF-8", "\xef\xbc\x91.\xef\xbc\x92\xef\xbc\x95", longer },
        { "ja_JP.UTF-8", "1,25", {} },
    };
    QLineEdit* box = browser->searchBox()->lineEdit();
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        // Set up before the first key, so that the query is typed and read under the same locale,
        // and renewed for each case.
        const typed_notation::LocaleScope scope(c.locale);
        box->setFocus();
        // The previous query is cleared with keys, as a user would do it, so the whole edit runs
        // through the line edit's own key handling.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        const QString query = QStringLiteral("#query:(AudioFile.length > %1)").arg(typed);
        for (const QChar ch : query) {
            // Plain characters are sent as key presses. Others are committed through an input
            // method event, the way full-width digits reach a line edit in practice.
            if (ch.unicode() < 0x7f) {
                QTest::keyClick(box, ch.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(ch));
                QCoreApplication::sendEvent(box, &commit);
            }
        }
        // Makes sure that the box holds exactly what was typed before the rows are judged; a
        // dropped or completed character would otherwise look like a wrong reading.
        ASSERT_EQ(box->text(), query);
        FilteringTreeView* view = controller->view();
        if (c.rows.isEmpty()) {
            // Empty rows alone would not prove a refusal, since a valid query without matches
            // gives them too. The notice has to name the typed text as well, and the wait allows
            // up to 5 seconds for both to come true.
            EXPECT_TRUE(QTest::qWaitFor([&] { return visibleRows().isEmpty() && view->noMatchesNotice().contains(typed); }, 5000))
                << visibleRows().join(QLatin1Char(',')).toStdString() << "; the pane says "
                << view->noMatchesNotice().toStdString();
        } else {
            // The rows are polled, because they may still reflect an earlier stage of the typing
            // when the last key has been sent.
            EXPECT_TRUE(QTest::qWaitFor([&] { return visibleRows() == c.rows; }, 5000))
                << visibleRows().join(QLatin1Char(',')).toStdString() << "; the pane says "
                << view->noMatchesNotice().toStdString();
        }
    }
    browser->grab().save(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/AssetsPaneQueryNumberRefused.png"));
}
