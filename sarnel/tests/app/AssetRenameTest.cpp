// Renaming assets in place in the asset browser: the editor's name checks, the rename on disk
// as one undo step, and what is refused.
#include "AssetBrowser/AssetRename.h"

#include "../sourcecontrol/FakeSourceControlProvider.h"
#include "AssetBrowserTestSupport.h"
#include "Browser/ManagedObjectItemDelegate.h"
#include "ModalWatcher.h"
#include "UndoMacroScope.h"
#include "Workspace/UndoRedoCommand.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace zevo_test_paths {
// Declared here and resolved at link time. The undo test reads it as UTF-8 and saves a picture of
// its message box in that folder.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Works on a shown browser over a project with two audio files in Music/, one in the root, and
// Music/loose.wav, which is on disk but not imported. Most tests go through the row's real editor
// and then compare the places a rename has to keep in step: the asset's path, the file on disk,
// the tree's lookup by path and the undo stack.
class AssetRenameTest : public AssetBrowserTest
{
protected:
    void SetUp() override
    {
        AssetBrowserTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Each path needs both halves: the file on disk, which a rename moves, and the asset in
        // the project, whose path it changes.
        for (const char* path : { "Music/theme.wav", "Music/other.wav", "top.wav" }) {
            ASSERT_TRUE(writeFile(QString::fromLatin1(path)));
            ASSERT_NE(audioFile(QString::fromLatin1(path)), nullptr);
        }
        ASSERT_NE(folder(QStringLiteral("Music/")), nullptr);
        unimportedFile(QStringLiteral("Music/loose.wav"));
        browser->resize(400, 600);
        browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    }

    QTreeView* view() const { return controller->view(); }
    ManagedObjectItemDelegate* delegate() const
    {
        // Null when the view has a delegate of another class.
        return qobject_cast<ManagedObjectItemDelegate*>(view()->itemDelegate());
    }

    // Opens the row's editor; null when the row cannot be edited.
    QLineEdit* startEditing(const QString& path)
    {
        // The row's parents are expanded before edit() is called, so a row inside a folder is open
        // in the view when its editor is placed. Music/theme.wav, for example, lies below the
        // Music/ row.
        const QModelIndex index = tree()->indexForPath(path);
        view()->expandAll();
        view()->setCurrentIndex(index);
        view()->edit(index);
        // indexWidget() also returns an open editor, so this is the editor of this very row and
        // not a line edit elsewhere in the view. The cast gives null for a widget of another type.
        return view()->findChild<QLineEdit*>(QString(), Qt::FindChildrenRecursively) && view()->indexWidget(index)
                   ? qobject_cast<QLineEdit*>(view()->indexWidget(index))
                   : nullptr;
    }

    // Puts the name into the row's editor (as a paste does) and presses Return.
    void rename(const QString& path, const QString& name)
    {
        // Stops only this helper when there is no editor. The calling test goes on, and its own
        // checks then fail.
        QLineEdit* editor = startEditing(path);
        ASSERT_NE(editor, nullptr) << path.toStdString();
        // setText() replaces the whole text at once without key presses, so it can also put in
        // text that typing might not get past the editor's checks.
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegates queue the commit that Return asks for, so that the editor can handle
        // the key first. Without this call the rename would not have happened yet when the test
        // looks at its result.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(AssetRenameTest, OnlyRowsOfProjectAssetsAreEditableAndTheEditorSelectsTheNameBeforeItsSuffix)
{
    EXPECT_TRUE(tree()->flags(tree()->indexForPath(QStringLiteral("Music/theme.wav"))) & Qt::ItemIsEditable);
    EXPECT_TRUE(tree()->flags(tree()->indexForPath(QStringLiteral("Music/"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(tree()->flags(tree()->indexForPath(QStringLiteral("Music/loose.wav"))) & Qt::ItemIsEditable);
    // The model refuses the change itself, so a caller that goes around the view's editor cannot
    // rename an unimported file either.
    EXPECT_FALSE(tree()->setData(tree()->indexForPath(QStringLiteral("Music/loose.wav")), QStringLiteral("x.wav")));
    EXPECT_EQ(startEditing(QStringLiteral("Music/loose.wav")), nullptr);

    QLineEdit* editor = startEditing(QStringLiteral("Music/theme.wav"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("theme.wav"));
    // The selection is read only after pending events have run. Of "theme.wav" the first five
    // characters are then selected, so typing replaces the name and leaves ".wav".
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->selectedText(), QStringLiteral("theme"));
    // Escape closes the editor without committing, which leaves the asset as it was.
    QTest::keyClick(editor, Qt::Key_Escape);
}

TEST_F(AssetRenameTest, ARenamedFileMovesOnDiskAsOneUndoStep)
{
    auto* theme = qobject_cast<AudioFile*>(tree()->assetForPath(QStringLiteral("Music/theme.wav")));
    ASSERT_NE(theme, nullptr);
    // The count before the rename is also the zero-based index of the next step pushed, which is
    // why text(steps) below names the new one.
    const int steps = undoStack()->count();
    rename(QStringLiteral("Music/theme.wav"), QStringLiteral("Theme Final.wav"));

    EXPECT_EQ(theme->assetPath(), QStringLiteral("Music/Theme Final.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/Theme Final.wav"))));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Music/theme.wav"))));
    // The same object is found under the new path: the asset was moved, not deleted and created
    // again, so pointers to it stay valid.
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("Music/Theme Final.wav")), theme);
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Rename Asset"));

    undoStack()->undo();
    EXPECT_EQ(theme->assetPath(), QStringLiteral("Music/theme.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/theme.wav"))));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Music/Theme Final.wav"))));
    undoStack()->redo();
    EXPECT_EQ(theme->assetPath(), QStringLiteral("Music/Theme Final.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/Theme Final.wav"))));
}

// The whole text replaced by typing (Ctrl+A, then a name without a suffix): the file keeps its suffix;
// a name typed with a suffix is taken as it is, and a folder has none to keep.
TEST_F(AssetRenameTest, ANameTypedWithoutASuffixKeepsTheFilesOwn)
{
    // The order of the rows matters. The first turns theme.wav into "Theme Final.wav" because the
    // typed name has no suffix, and the second starts from that result; ".v2" counts as a suffix,
    // so no ".wav" is added. The folder comes last, since the other paths begin with Music/.
    const struct
    {
        const char* path;
        const char* typed;
        const char* renamed;
    } cases[] = {
        { "Music/theme.wav", "Theme Final", "Music/Theme Final.wav" },
        { "Music/Theme Final.wav", "Theme.v2", "Music/Theme.v2" },
        { "Music/other.wav", "other take.wav", "Music/other take.wav" },
        { "Music/", "Score", "Score/" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* editor = startEditing(QString::fromLatin1(c.path));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Real key presses, unlike the setText() in rename(), so the text passes through the
        // editor's handling of input one character at a time.
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_NE(tree()->assetForPath(QString::fromLatin1(c.renamed)), nullptr);
        EXPECT_TRUE(QFileInfo::exists(onDisk(QString::fromLatin1(c.renamed))));
    }
}

TEST_F(AssetRenameTest, ARenamedFolderTakesEverythingBelowIt)
{
    // Both pointers are taken before the rename, so the checks below follow the same objects to
    // their new paths. A folder's path ends with a slash that the typed name does not carry:
    // "Songs" becomes "Songs/".
    Asset* music = tree()->assetForPath(QStringLiteral("Music/"));
    Asset* theme = tree()->assetForPath(QStringLiteral("Music/theme.wav"));
    rename(QStringLiteral("Music/"), QStringLiteral("Songs"));

    EXPECT_EQ(music->assetPath(), QStringLiteral("Songs/"));
    EXPECT_EQ(theme->assetPath(), QStringLiteral("Songs/theme.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Songs/theme.wav"))));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Songs/other.wav"))));
    // Only project assets move: a file not imported keeps its folder, which stays listed.
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/loose.wav"))));
    EXPECT_TRUE(tree()->indexForPath(QStringLiteral("Music/loose.wav")).isValid());
    undoStack()->undo();
    EXPECT_EQ(theme->assetPath(), QStringLiteral("Music/theme.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/theme.wav"))));
}

TEST_F(AssetRenameTest, NamesTheEditorRefusesAreNeverCommitted)
{
    // The delegate's signal tells a clash with an existing name from a name that is malformed. Its
    // second argument is the index of the row that already has the name.
    QSignalSpy duplicates(delegate(), &ManagedObjectItemDelegate::duplicateEntries);
    const struct {
        const char* name;
        bool duplicate;
    } cases[] = {
        { "other.wav", true },   // a sibling audio file
        { "OTHER.wav", true },   // in another letter case
        { "loose.wav", true },   // a file on disk not imported yet
        { ".theme.wav", false }, // leading period
        { "a:b.wav", false },    // a character no file name holds
        { "x.wav ", false },     // trailing blank, unfinished
        { "a/b.wav", false },    // a path, not a name
        { "", false },
    };
    // Every name has to leave theme.wav in place, because the next round opens the editor on that
    // same path again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = undoStack()->count();
        const int before = duplicates.count();
        rename(QStringLiteral("Music/theme.wav"), QString::fromUtf8(c.name));
        EXPECT_NE(tree()->assetForPath(QStringLiteral("Music/theme.wav")), nullptr);
        EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/theme.wav"))));
        EXPECT_EQ(undoStack()->count(), steps);
        EXPECT_EQ(duplicates.count() - before, c.duplicate ? 1 : 0);
        // The count is checked again because the expectation above does not end the test, and
        // last() must not be called on an empty spy.
        if (c.duplicate && duplicates.count() > before) {
            const QModelIndex existing = duplicates.last().at(1).value<QModelIndex>();
            // Both sides are lowered, since typing "OTHER.wav" points at the row shown as
            // "other.wav".
            EXPECT_EQ(existing.data(Qt::DisplayRole).toString().toLower(), QString::fromUtf8(c.name).toLower());
        }
    }
    // A name that differs only in letter case from the row's own is fine.
    rename(QStringLiteral("Music/theme.wav"), QStringLiteral("Theme.wav"));
    // Clashes are found regardless of letter case, so the row being renamed has to be left out of
    // the search; otherwise "Theme.wav" would collide with its own old name.
    EXPECT_NE(tree()->assetForPath(QStringLiteral("Music/Theme.wav")), nullptr);
}

TEST_F(AssetRenameTest, ACommitWhileAnUndoStepIsRecordedIsDropped)
{
    QLineEdit* editor = startEditing(QStringLiteral("top.wav"));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("later.wav"));
    {
        // The events are processed inside this block on purpose. The commit is queued, and if it
        // ran after the macro had closed, it would no longer meet a step being recorded.
        UndoMacroScope macro(QStringLiteral("Busy"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    EXPECT_NE(tree()->assetForPath(QStringLiteral("top.wav")), nullptr);
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("later.wav")), nullptr);
}

TEST_F(AssetRenameTest, AFailedRenameIsReportedAndChangesNothing)
{
    // A file on disk the tree does not show yet takes the name.
    ASSERT_TRUE(writeFile(QStringLiteral("taken.wav")));
    Asset* top = tree()->assetForPath(QStringLiteral("top.wav"));
    QStringList titles;
    QStringList texts;
    // The handler has to close the box, as renameAsset() is called directly below and the test
    // goes on only once the message is dismissed.
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        titles << box->windowTitle();
        texts << box->text();
        box->accept();
    });
    const int steps = undoStack()->count();
    // Called directly, without the editor and its name checks, so the clash with taken.wav is met
    // by the rename itself.
    renameAsset(top, QStringLiteral("taken.wav"));
    EXPECT_EQ(titles, QStringList { "Rename Asset" });
    EXPECT_EQ(texts, QStringList { "Failed to rename asset \"top.wav\". Please check details for more information." });
    EXPECT_EQ(top->assetPath(), QStringLiteral("top.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("top.wav"))));
    // A rename that failed must not leave a step behind that the user could undo.
    EXPECT_EQ(undoStack()->count(), steps);

    // Names that would lead elsewhere are refused before anything happens.
    for (const char* name : { "../top.wav", "a/b.wav", "a\\b.wav" }) {
        renameAsset(top, QString::fromLatin1(name));
        EXPECT_EQ(top->assetPath(), QStringLiteral("top.wav")) << name;
    }
    // Still the one box from taken.wav: the three names above are refused without a message.
    EXPECT_EQ(titles.size(), 1);
}

TEST_F(AssetRenameTest, AnUndoThatCannotMoveTheFileBackSaysSoAndKeepsTheStepToUndo)
{
    // A provider whose rename leaves the file where it was: the old name stays taken on disk.
    auto* provider = new FakeSourceControlProvider;
    // Keeps a counted reference to the provider, which the test goes on using through the raw
    // pointer.
    held.append(ManagedObjectPtr(provider));
    provider->initialize(project->model()->entity(QStringLiteral("PerforceProvider")), QUuid::createUuid(),
                         Entity::Generic);
    provider->initializedFlag = true;
    SourceControlFileStat inDepot;
    inDepot.clientFile = onDisk(QStringLiteral("Music/theme.wav"));
    inDepot.depotFile = QStringLiteral("//depot/Music/theme.wav");
    inDepot.headRevision = 1;
    inDepot.haveRevision = 1;
    // The entry is keyed by the path on disk and describes a file in the depot at its newest
    // revision, so the rename of theme.wav is handed to the provider.
    provider->stats.insert(inDepot.clientFile, inDepot);
    project->setSourceControlProvider(provider);

    Asset* theme = tree()->assetForPath(QStringLiteral("Music/theme.wav"));
    ASSERT_NE(theme, nullptr);
    // Marks the present state as saved. From here on a stack that is not clean means that the
    // rename is still in effect.
    undoStack()->setClean();
    rename(QStringLiteral("Music/theme.wav"), QStringLiteral("final.wav"));
    ASSERT_EQ(theme->assetPath(), QStringLiteral("Music/final.wav"));
    // Shows that the rename went through the provider, which recorded the call but moved nothing.
    // The asset is now called final.wav while theme.wav still exists on disk, and this is what
    // blocks the undo.
    ASSERT_TRUE(provider->calls.contains(
        QStringLiteral("rename %1 %2").arg(onDisk(QStringLiteral("Music/theme.wav")), onDisk(QStringLiteral("Music/final.wav")))));
    const int index = undoStack()->index();
    ASSERT_FALSE(undoStack()->isClean());

    // Undo as the Edit menu runs it.
    UndoRedoCommand undo(undoStack(), true);
    // Created without a parent, so the unique_ptr is the action's only owner.
    std::unique_ptr<QAction> action(undo.createAction(nullptr));
    EXPECT_EQ(action->text(), QStringLiteral("Undo Rename Asset"));
    QStringList titles;
    QStringList texts;
    QStringList details;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        titles << box->windowTitle();
        texts << box->text();
        details << box->detailedText();
        // The picture has to be taken before accept() closes the box.
        box->grab().save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                             .filePath(QStringLiteral("undo_failed_message.png")));
        box->accept();
    });
    action->trigger();

    EXPECT_EQ(titles, QStringList { "Undo" });
    EXPECT_EQ(texts, QStringList { "\"Rename Asset\" could not be undone and is still in effect." });
    // value(0) gives an empty string when no box came up, so the check fails with a message
    // instead of reading past the end of the list.
    EXPECT_TRUE(details.value(0).contains(QStringLiteral("Music/theme.wav"))) << details.value(0).toStdString();
    // The step is still to be undone, nothing to redo, and the project still counts as modified.
    EXPECT_EQ(undoStack()->index(), index);
    // A QUndoCommand cannot report failure to its stack, and a plain QUndoStack::undo() would move
    // the index down regardless. The step would then be offered for redo although it was never
    // undone.
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Rename Asset"));
    EXPECT_FALSE(undoStack()->canRedo());
    EXPECT_FALSE(undoStack()->isClean());
    EXPECT_TRUE(project->hasUnsavedChanges());
    EXPECT_EQ(theme->assetPath(), QStringLiteral("Music/final.wav"));
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("Music/final.wav")), theme);
}
