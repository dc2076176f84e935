// The audio table editor over a folder of generated files, driven through clicks, keys and its
// context menu: the entries of the folder with and without sub-folders, the refresh after files
// change on disk, the audition of one selected entry, the drag of entries as programmer sounds,
// and the window view that a request fills.
#include "EditorTestSupport.h"

#include "AssetBrowser/AssetCommands.h"
#include "AudioBin/AudioTableMimeData.h"
#include "AudioFile.h"
#include "AudioFileAuditionWidget.h"
#include "Browser/BrowserWidget.h"
#include "Controls/PathLineEdit.h"
#include "Editor/AudioTableSourceEditor.h"
#include "Editor/AudioTableView.h"
#include "Framework/RecursiveFileSystemScanner.h"
#include "Framework/SignalCompressor.h"
#include "ManagedObjectSelectionModel.h"
#include "ManagedObjectValidityTracker.h"
#include "Model/AudioTable.h"
#include "Model/Bank.h"
#include "SourceControl/SourceControlWidgets.h"
#include "WavFixtures.h"
#include "WorkspaceWindowEvent.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace zevo_test_paths {
// An array of unknown length here, so it can be read as a string but not measured with sizeof.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

class AudioTableEditorTest : public EditorFrameTest
{
protected:
    // The base class builds the project that newAudioTable and edit work on, so it runs first. A
    // fatal assertion inside the base only returns from the base's function; the HasFatalFailure
    // check is what stops this one from going on with a half-built project.
    void SetUp() override
    {
        EditorFrameTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(files.isValid());
        // Two files lie directly in the folder and one a level below, so the sub-folder switch
        // changes the row count from two to three.
        for (const char* name : { "a.wav", "b.wav", "sub/c.wav" })
            ASSERT_TRUE(writeWav(QString::fromLatin1(name)));
        table = newAudioTable();
        ASSERT_NE(table, nullptr);
        // The folder is stored as an absolute path outside the editor, before any editor exists;
        // openEditor therefore starts with a table that already has entries to show.
        edit([&] { table->setSourceDirectory(files.path()); });
    }

    void TearDown() override
    {
        // The editor works on the table and the project, so it goes before the base class takes
        // those down.
        editor.reset();
        EditorFrameTest::TearDown();
    }

    // Takes a name relative to the temporary folder, which may contain sub-folders, and returns
    // whether the file was written. Tests also call it while the editor is open, to make the
    // scanner find something new.
    bool writeWav(const QString& name) const
    {
        const QString path = QDir(files.path()).filePath(name);
        // For "sub/c.wav" the folder "sub" does not exist yet; for a folder that is already there
        // mkpath simply succeeds.
        QDir().mkpath(QFileInfo(path).absolutePath());
        WavFixture wav;
        wav.rate = 8000;
        return wav.writeSine(path, 800, 440.0);
    }

    // Makes a bank under the master bank folder and an audio table related to it, within one edit.
    // The result is null when the table could not be made, so callers that depend on it have to
    // check.
    AudioTable* newAudioTable()
    {
        AudioTable* made = nullptr;
        edit([&] {
            ManagedObjectPtr bank = createNewObject(workspace->masterBankFolder(), QStringLiteral("Bank"));
            // The local pointer ends with the lambda; the fixture's list keeps a reference to the
            // bank beyond it.
            held.append(bank);
            made = make<AudioTable>("AudioTable");
            if (bank && made)
                bank->addRelationshipDestination("audioTable", made);
        });
        return made;
    }

    // Returns void because the ASSERT macros need that. The window has to be exposed before a test
    // clicks, since clickRow takes its positions from the laid-out view.
    void openEditor()
    {
        editor = std::make_unique<AudioTableSourceEditor>(table);
        editor->resize(640, 480);
        editor->show();
        // Keyboard focus takes effect only in the active window, and the source field test types
        // into a focused line edit.
        QApplication::setActiveWindow(editor.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }

    FilteringTreeView* view() const { return editor->pane()->treeView(); }
    // Reads the top-level rows from the model the view itself uses, so the texts come in the order
    // the user sees. Column 0 holds the keys, column 1 the file paths relative to the source
    // folder.
    QStringList rows(int column = 0) const
    {
        QStringList texts;
        QAbstractItemModel* model = view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, column).data().toString());
        return texts;
    }
    QString undoText() const { return project->dataSet->undoStack()->undoText(); }

    // visualRect answers in viewport coordinates, so the click is sent to the viewport and not to
    // the view around it. With the Control modifier the row is added to the selection instead of
    // replacing it.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect cell = view()->visualRect(view()->model()->index(row, 0));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // Removes the folder and its files when the fixture is destroyed. Declared before the editor,
    // so it is also destroyed after it.
    QTemporaryDir files;
    AudioTable* table = nullptr;
    std::unique_ptr<AudioTableSourceEditor> editor;
};

} // namespace

TEST_F(AudioTableEditorTest, TheEntriesFollowTheFolderAndTheSubFolderSwitch)
{
    openEditor();
    EXPECT_EQ(rows(), (QStringList { "a", "b" }));
    EXPECT_EQ(rows(1), (QStringList { "a.wav", "b.wav" }));
    EXPECT_EQ(view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Key"));
    EXPECT_EQ(view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Audio File"));
    EXPECT_FALSE(view()->isHeaderHidden());
    // The invalid index stands for the empty area of the view: enabled, but without the flag that
    // would accept a drop there.
    EXPECT_EQ(view()->model()->flags(QModelIndex()), Qt::ItemIsEnabled);
    // 37 is 1 + 4 + 32: selectable, drag enabled and enabled. The editable flag (2) and the drop
    // flag (8) are absent, which fits the refused setData below.
    EXPECT_EQ(int(view()->model()->flags(view()->model()->index(0, 0))), 37);
    EXPECT_FALSE(view()->model()->setData(view()->model()->index(0, 0), QStringLiteral("z")));

    QCheckBox* box = editor->includeSubDirectoriesBox();
    EXPECT_FALSE(box->isChecked());
    // A real click, so that the change takes the route from the box to the table and onto the undo
    // stack; the checks below follow it from there to the rows.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(table->includeSubDirectories());
    EXPECT_EQ(undoText(), QStringLiteral("Set Include Sub Directories"));
    EXPECT_EQ(rows(), (QStringList { "a", "b", "sub/c" }));
    EXPECT_EQ(rows(1), (QStringList { "a.wav", "b.wav", "sub/c.wav" }));

    // An undo reaches the box and the rows through the table's signals, and adds no step.
    project->dataSet->undoStack()->undo();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(rows(), (QStringList { "a", "b" }));
    // The redo text is the proof that no step was added: pushing a new command during the undo
    // would have thrown the redo entry away.
    EXPECT_EQ(project->dataSet->undoStack()->redoText(), QStringLiteral("Set Include Sub Directories"));
}

TEST_F(AudioTableEditorTest, TheSourceFieldIsOneUndoStepAndAnEmptyOrMissingFolderHasNoEntries)
{
    openEditor();
    QLineEdit* field = editor->sourceField()->lineEdit();
    EXPECT_EQ(field->text(), QDir(projectFolder()).relativeFilePath(files.path()));
    // With the cursor at the start, a path longer than the field shows its beginning.
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(editor->sourceField()->label()->text(), QStringLiteral("Source directory:"));

    // The order matters. Each row replaces the folder left by the one before, and the last leaves
    // "Dialogue" set for the path check after the loop. "Missing" is never created, so it stands
    // for a folder that does not exist.
    const struct
    {
        const char* typed;
        QStringList keys;
    } cases[] = {
        { "", {} },
        { "Missing", {} },
        { "Dialogue", { "line1" } },
    };
    // The folder and its file are in place before the loop types the name, so the third row finds
    // its entry as soon as the folder is set, without waiting for a scan to report it.
    QDir(projectFolder()).mkpath(QStringLiteral("Dialogue"));
    WavFixture().writeSine(QDir(projectFolder()).filePath(QStringLiteral("Dialogue/line1.wav")), 800, 440.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setFocus();
        // Select all, then delete, empties the field whatever the previous row left. For the empty
        // row keyClicks types nothing, and Return commits the empty text.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(table->sourceDirectory(), QString::fromLatin1(c.typed));
        EXPECT_EQ(undoText(), QStringLiteral("Set Source Directory"));
        EXPECT_EQ(rows(), c.keys);
    }
    // A relative folder is the project's.
    EXPECT_EQ(editor->controller()->filePathsOfIndexes({ view()->model()->index(0, 1) }),
              QStringList { QDir(projectFolder()).filePath(QStringLiteral("Dialogue/line1.wav")) });
}

// Follows changes on disk through the scanner, the compressor that waits for a quiet second, and
// the controller's refresh of the rows. Both halves expect a single refresh, first for a rename
// and then for two files reported one after the other.
TEST_F(AudioTableEditorTest, ARenameOnDiskRefreshesTheRowsOnceAfterASecondOfQuiet)
{
    openEditor();
    AudioTableSourceController* controller = editor->controller();
    controller->scanner()->setInterval(100);
    controller->rebuildTreeModel();
    ASSERT_EQ(rows(), (QStringList { "a", "b" }));
    // Kept as an address to compare with after the refresh: an unchanged file must keep its tree
    // item, not receive an equal new one.
    TreeItem* keptItem = controller->treeModel()->objectForIndex(view()->model()->index(0, 0));

    QElapsedTimer sinceReport;
    // Restarted by each report, so at the refresh it reads the time since the last one, which is
    // the quiet period the compressor has to observe.
    int reports = 0;
    QSignalSpy reported(controller->scanner(), &RecursiveFileSystemScanner::newFileFound);
    // The clock starts before the compressor hears each report (its connection is made again after the
    // clock's): else the clock starts after the compressor's wait began, and reads less than it waited.
    SignalCompressor* compressor = controller->refreshCompressor();
    for (auto signal : { &RecursiveFileSystemScanner::newFileFound, &RecursiveFileSystemScanner::fileRemoved }) {
        // Direct connections run in the order they were made. disconnect returns false when no
        // such connection existed, so the test stops here if the controller wires its scanner in
        // another way, instead of measuring with the wrong order.
        ASSERT_TRUE(QObject::disconnect(controller->scanner(), signal, compressor, &SignalCompressor::trigger));
        QObject::connect(controller->scanner(), signal, [&] {
            ++reports;
            sinceReport.start();
        });
        QObject::connect(controller->scanner(), signal, compressor, &SignalCompressor::trigger);
    }
    QSignalSpy refreshed(controller, &AudioTableSourceController::treeModelUpdated);
    // On disk a rename is one file gone and one file new, so the scanner may send two reports for
    // it. They have to end in one refresh, while the number of reports is only checked to be at
    // least one.
    ASSERT_TRUE(QFile::rename(QDir(files.path()).filePath(QStringLiteral("b.wav")),
                              QDir(files.path()).filePath(QStringLiteral("d.wav"))));
    ASSERT_TRUE(refreshed.wait(20000));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_GE(reports, 1);
    // The compressor's coarse timer may fire up to 5 per cent early, its wake rounded down to the millisecond.
    EXPECT_GE(sinceReport.elapsed(), 949);
    EXPECT_EQ(rows(), (QStringList { "a", "d" }));
    // The matching row is the same row, and nothing more is pending.
    EXPECT_EQ(controller->treeModel()->objectForIndex(view()->model()->index(0, 0)), keptItem);
    EXPECT_FALSE(controller->refreshCompressor()->isActive());

    // Two new files reported within the second: one refresh.
    refreshed.clear();
    reported.clear();
    ASSERT_TRUE(writeWav(QStringLiteral("e.wav")));
    // The second file is written only after the first was reported, so its own report arrives
    // while the compressor is already waiting.
    ASSERT_TRUE(reported.wait(20000));
    ASSERT_TRUE(writeWav(QStringLiteral("f.wav")));
    // Both reports may have come in during the first wait. The count is tested first because a
    // further wait would then run to its limit and fail, although nothing is missing.
    ASSERT_TRUE(reported.count() >= 2 || reported.wait(20000));
    // Still no refresh after the second report: the first report's wait has not run out on its
    // own.
    EXPECT_EQ(refreshed.count(), 0);
    ASSERT_TRUE(refreshed.wait(20000));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(rows(), (QStringList { "a", "d", "e", "f" }));
    EXPECT_FALSE(controller->refreshCompressor()->isActive());
}

TEST_F(AudioTableEditorTest, OneSelectedEntryIsAuditionedAndTwoClearTheStrip)
{
    openEditor();
    auto* audition = editor->findChild<AudioFileAuditionWidget*>();
    ASSERT_NE(audition, nullptr);
    // With nothing selected the strip shows this hint in place of a file's properties.
    EXPECT_EQ(audition->placeholderText(), QStringLiteral("Select an entry to view its properties"));

    clickRow(0);
    auto* file = qobject_cast<AudioFile*>(editor->selectionModel()->current());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->absoluteFilePath(), QDir(files.path()).filePath(QStringLiteral("a.wav")));
    EXPECT_EQ(audition->audioFile(), file);
    // The preview is an audio file object made for listening only, and it stays unconnected to the
    // project's graph.
    EXPECT_FALSE(file->isConnectedToGraph());
    EXPECT_EQ(editor->previewAudioFiles().size(), 1);
    // The file stays where it is: nothing was copied into the assets folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(projectFolder()).filePath(QStringLiteral("Assets/a.wav"))));

    // Selecting it again reuses its preview.
    clickRow(1);
    clickRow(0);
    EXPECT_EQ(editor->selectionModel()->current(), file);
    EXPECT_EQ(editor->previewAudioFiles().size(), 2);

    // Row 0 is still selected, so the Control click makes two selected entries. No single object
    // is current then, and the strip has to let go of its file.
    clickRow(1, Qt::ControlModifier);
    EXPECT_EQ(editor->selectionModel()->current(), nullptr);
    EXPECT_EQ(audition->audioFile(), nullptr);

    // A rebuild forgets the previews.
    QTest::mouseClick(editor->includeSubDirectoriesBox(), Qt::LeftButton);
    EXPECT_TRUE(editor->previewAudioFiles().isEmpty());
}

TEST_F(AudioTableEditorTest, DraggedEntriesCarryTheirKeysAndBecomeProgrammerSounds)
{
    openEditor();
    // Selected from the bottom up, yet the keys are expected as "a", "b": the drag follows the
    // table and not the order of the clicks.
    clickRow(1);
    clickRow(0, Qt::ControlModifier);
    const QModelIndexList dragged = view()->selectionModel()->selectedIndexes();
    // mimeData hands its result over to the caller, here to be freed by the unique pointer.
    std::unique_ptr<QMimeData> data(view()->model()->mimeData(dragged));
    auto* keys = qobject_cast<AudioTableMimeData*>(data.get());
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->keys(), (QStringList { "a", "b" }));
    EXPECT_EQ(keys->text(), QStringLiteral("a\nb"));
    // The table is a source of drags and not a target: it names no types it would accept and
    // refuses even its own data.
    EXPECT_TRUE(view()->model()->mimeTypes().isEmpty());
    EXPECT_FALSE(view()->model()->dropMimeData(keys, Qt::CopyAction, 0, 0, QModelIndex()));

    QList<ManagedObjectPtr> sounds;
    // Creating the sounds changes the project, so it happens within an edit. The list of pointers
    // holds the new objects while their names are read below.
    edit([&] { sounds = createProgrammerSoundsFromKeys(keys, mixer); });
    ASSERT_EQ(sounds.size(), 2);
    QStringList names;
    for (const ManagedObjectPtr& sound : sounds) {
        // The entity name tells the kind of object; the key arrives in the object's own "name"
        // property.
        EXPECT_EQ(sound->entity()->name(), QStringLiteral("ProgrammerSound"));
        names.append(sound->stringPropertyValue("name"));
    }
    EXPECT_EQ(names, (QStringList { "a", "b" }));
}

TEST_F(AudioTableEditorTest, TheContextMenuOpensTheSelectedFilesInTheSampleEditor)
{
    openEditor();
    QStringList opened;
    // The replaced launcher records its arguments and reports success, so no external program is
    // started. It captures a local variable by reference and is therefore taken out again before
    // the test ends.
    OpenInExternalEditorCommand::setLauncher([&](const QString&, const QStringList& arguments) {
        opened = arguments;
        return true;
    });
    clickRow(1);
    const QPoint at = view()->visualRect(view()->model()->index(1, 0)).center();
    bool shown = false;
    // Opening the menu blocks sendEvent in the menu's own event loop. The timer is set beforehand,
    // so that it fires inside that loop, triggers the action and closes the menu; without it the
    // test would hang there.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failing assertion in the lambda leaves only the lambda, and a callback that never runs
        // fails nothing. The shown flag, checked after the event returns, covers the second case.
        ASSERT_NE(menu, nullptr);
        shown = true;
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Open in External Sample Editor"));
        menu->actions().first()->trigger();
        menu->close();
    });
    // The event carries the point twice, in viewport coordinates for finding the row and in screen
    // coordinates for placing the menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view()->viewport(), &event);
    OpenInExternalEditorCommand::setLauncher(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened, QStringList { QDir(files.path()).filePath(QStringLiteral("b.wav")) });
}

// A request with no table, or with an object of another kind under the same key, is refused and
// leaves the view without editor or tab. An accepted one fills the single tab, and a later one
// replaces its editor.
TEST_F(AudioTableEditorTest, TheViewTakesItsTableFromTheRequestAndClosesWhenTheTableFails)
{
    QMainWindow window;
    auto* view = new AudioTableView(project->dataSet);
    window.setCentralWidget(view);
    window.show();

    using Request = WorkspaceWindowEventRequest;
    const Request none(Request::OpenWindow);
    EXPECT_FALSE(view->handleRequest(none));
    const Request other(Request::OpenWindow, 0, nullptr,
                        { { QStringLiteral("targetAudioTable"), QVariant::fromValue<ManagedObject*>(mixer) } });
    EXPECT_FALSE(view->handleRequest(other));
    EXPECT_EQ(view->editor(), nullptr);
    EXPECT_EQ(view->tabWidget()->count(), 0);

    const Request first(Request::OpenWindow, 0, nullptr,
                        { { QStringLiteral("targetAudioTable"), QVariant::fromValue<ManagedObject*>(table) } });
    EXPECT_TRUE(view->handleRequest(first));
    // A guarded pointer, which turns null when the editor is deleted; that is how the replacement
    // is checked further down.
    QPointer<AudioTableSourceEditor> old = view->editor();
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(view->tabWidget()->tabText(0), QStringLiteral("Editor"));

    AudioTable* second = newAudioTable();
    EXPECT_TRUE(view->handleRequest(Request(Request::OpenWindow, 0, nullptr,
        { { QStringLiteral("targetAudioTable"), QVariant::fromValue<ManagedObject*>(second) } })));
    EXPECT_EQ(view->tabWidget()->count(), 1);
    EXPECT_EQ(view->editor()->audioTable(), second);
    // deleteLater takes effect only when its event is delivered, and no event loop runs at this
    // point. Sending the deferred deletes by hand removes the replaced editor now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());

    // Another object failing leaves the window open; the edited table failing closes it.
    emit ManagedObjectValidityTracker::instance()->validationFailedFor(table);
    EXPECT_TRUE(window.isVisible());
    emit ManagedObjectValidityTracker::instance()->validationFailedFor(second);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(AudioTableEditorTest, Screenshot)
{
    openEditor();
    // With sub-folders on there are three rows, and the selected one fills the audition strip, so
    // the picture shows both parts of the editor in use.
    QTest::mouseClick(editor->includeSubDirectoriesBox(), Qt::LeftButton);
    clickRow(1);
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/AudioTableEditor.png");
    // save returns false when the picture cannot be written, for instance because the folder does
    // not exist.
    EXPECT_TRUE(editor->grab().save(path));
}
