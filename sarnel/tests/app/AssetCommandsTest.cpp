// The asset commands on a project's assets folder: imports of outside and inside files, name
// clashes, moves and drops, each one undo step whose undo and redo put files, assets and tree
// rows back; deleting assets, repairing path conflicts and recovery; the stand-in commands
// refuse with a log line; the external editor opens only audio files, each passed as one argument.
#include "AssetBrowser/AssetCommands.h"

#include "AssetBrowserTestSupport.h"
#include "EditorSettings.h"
#include "Model/EncodingSetting.h"
#include "Model/MixerInput.h"
#include "Model/ProjectSettings.h"
#include "../framework/LogWatch.h"
#include "ModalWatcher.h"

#include "WindowRequestsTestSupport.h"
#include "WorkspaceWindowEvent.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>

namespace {

// Adds a temporary directory beyond the project's assets folder, so that a test can tell a copy
// from a move. QTemporaryDir deletes the directory together with the fixture.
class AssetCommandsTest : public AssetBrowserTest
{
protected:
    void SetUp() override
    {
        AssetBrowserTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(outside.isValid());
        workspace = project->workspace();
    }

    // A one-second file outside the project.
    QString outsideFile(const QString& name, int channels = 1, double frequency = 440.0)
    {
        // 8000 frames at a rate of 8000 make exactly 1.0 s. Channel count and frequency are left
        // to the caller, so two files of the same name can differ in both content and properties.
        WavFixture wav;
        wav.rate = 8000;
        wav.channels = channels;
        const QString path = outside.filePath(name);
        // The name may hold subfolders, which have to exist before the file can be written. The
        // check after it is an EXPECT because a fatal assertion cannot be used in a function that
        // returns a value.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(wav.writeSine(path, 8000, frequency));
        return path;
    }

    // Takes a full path, where contentOf() takes a path relative to the assets folder. It too
    // gives an empty array when the file cannot be opened.
    QByteArray bytesOf(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir outside;
    Workspace* workspace = nullptr;
};

// Presses the button of that text in the next message box.
std::function<void(QWidget*)> press(const QString& text)
{
    // The text is captured by value, since the lambda is called long after press() has returned.
    return [text](QWidget* modal) { clickMessageBoxButton(modal, text); };
}

} // namespace

// Two files go in with one command, so that a single undo has to take out both. The checks follow
// the same three places through import, undo and redo: the disk, the asset lookup and the tree
// rows.
TEST_F(AssetCommandsTest, ImportingOutsideFilesCopiesThemInAndUndoAndRedoTakeThemOutAndBack)
{
    ASSERT_NE(folder(QStringLiteral("Music/")), nullptr);
    const QString rain = outsideFile(QStringLiteral("rain.wav"), 2);
    const QString wind = outsideFile(QStringLiteral("wind.wav"));
    // The stack may already hold steps from the setup, so the count is compared with this start.
    // Step indexes begin at 0, which makes `steps` the index of the step the import adds: with 3
    // steps before, the new one is at index 3 and the count is 4.
    const int steps = undoStack()->count();

    ImportAudioFilesCommand import(workspace, { rain, wind }, QStringLiteral("Music/"));
    ASSERT_TRUE(import.canExecute());
    EXPECT_EQ(import.text(), QStringLiteral("Import Audio Files..."));
    import.execute();
    EXPECT_TRUE(import.succeeded());
    ASSERT_EQ(import.importedAudioFiles().size(), 2);
    AudioFile* imported = import.importedAudioFiles().first();
    // The id is kept to show that redo brings the same asset back instead of making a new one at
    // the same path; references by id would otherwise break.
    const QUuid id = imported->id();
    EXPECT_EQ(imported->assetPath(), QStringLiteral("Music/rain.wav"));
    EXPECT_EQ(imported->channelCount(), 2);
    EXPECT_DOUBLE_EQ(imported->length(), 1.0);
    EXPECT_EQ(contentOf(QStringLiteral("Music/rain.wav")), bytesOf(rain));
    EXPECT_TRUE(QFileInfo::exists(rain)); // the source stays
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Import Audio Files..."));

    undoStack()->undo();
    for (const char* path : { "Music/rain.wav", "Music/wind.wav" }) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(QFileInfo::exists(onDisk(QString::fromLatin1(path))));
        EXPECT_EQ(master->findAsset(QString::fromLatin1(path), false), nullptr);
        // A file copied in from outside leaves no row after undo, because its copy is gone from
        // the disk. A file that was in the folder beforehand keeps its row, as the next test
        // shows.
        EXPECT_FALSE(tree()->indexForPath(QString::fromLatin1(path)).isValid());
    }
    // The undone asset is out of the graph, yet the object still exists: the pointer is read here
    // and the redo connects it again.
    EXPECT_FALSE(imported->isConnectedToGraph());

    undoStack()->redo();
    Asset* back = master->findAsset(QStringLiteral("Music/rain.wav"), false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id(), id);
    EXPECT_TRUE(back->isConnectedToGraph());
    EXPECT_EQ(contentOf(QStringLiteral("Music/rain.wav")), bytesOf(rain));
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("Music/wind.wav")), import.importedAudioFiles().at(1));
    EXPECT_EQ(static_cast<AudioFile*>(back)->channelCount(), 2);
}

// The file is named by its full path on disk and the destination is empty, so it is already where
// it belongs. The import then only has to make the asset; nothing is copied, and undo must not
// delete a file that the import did not bring in.
TEST_F(AssetCommandsTest, ImportingAFileFoundInTheAssetsFolderKeepsItAndUndoLeavesItUnimported)
{
    unimportedFile(QStringLiteral("loose.wav"));
    const QByteArray before = contentOf(QStringLiteral("loose.wav"));

    ImportAudioFilesCommand import(workspace, { onDisk(QStringLiteral("loose.wav")) }, QString());
    import.execute();
    // The cast gives null both when the row has no asset and when the asset is of another type, so
    // one assertion covers the two.
    auto* file = qobject_cast<AudioFile*>(tree()->assetForPath(QStringLiteral("loose.wav")));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isConnectedToGraph());
    EXPECT_DOUBLE_EQ(file->length(), 1.0);

    undoStack()->undo();
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("loose.wav")), nullptr);
    EXPECT_TRUE(tree()->indexForPath(QStringLiteral("loose.wav")).isValid()); // shown as not imported
    EXPECT_EQ(contentOf(QStringLiteral("loose.wav")), before);

    undoStack()->redo();
    // The comparison is by pointer: redo reconnects the very object the first run made.
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("loose.wav")), file);
    EXPECT_TRUE(file->isConnectedToGraph());
}

// Here the file is named by its asset path and a different folder is the destination, so the
// import includes a move. Undo has two things to revert: the file returns to its old place, and
// the path there is left without an asset but with a row.
TEST_F(AssetCommandsTest, ImportingAnInsideFileIntoAFolderMovesItAndUndoMovesItBack)
{
    unimportedFile(QStringLiteral("loose.wav"));
    ASSERT_NE(folder(QStringLiteral("Sfx/")), nullptr);
    ImportAudioFilesCommand import(workspace, { QStringLiteral("loose.wav") }, QStringLiteral("Sfx/"));
    import.execute();
    ASSERT_EQ(import.importedAudioFiles().size(), 1);
    EXPECT_EQ(import.importedAudioFiles().first()->assetPath(), QStringLiteral("Sfx/loose.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Sfx/loose.wav"))));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("loose.wav"))));

    undoStack()->undo();
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("loose.wav"))));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Sfx/loose.wav"))));
    EXPECT_EQ(master->findAsset(QStringLiteral("Sfx/loose.wav"), false), nullptr);
    EXPECT_TRUE(tree()->indexForPath(QStringLiteral("loose.wav")).isValid());

    undoStack()->redo();
    EXPECT_NE(master->findAsset(QStringLiteral("Sfx/loose.wav"), false), nullptr);
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Sfx/loose.wav"))));

    // Another file of that name takes a free name and leaves the first one alone.
    ASSERT_TRUE(writeFile(QStringLiteral("loose.wav"), 4000));
    master->addAssetFromFileOnDisk(QStringLiteral("loose.wav"));
    const QByteArray first = contentOf(QStringLiteral("Sfx/loose.wav"));
    const QByteArray second = contentOf(QStringLiteral("loose.wav"));
    // The second file has 4000 frames instead of the default length, so its bytes differ. With
    // equal content the checks below could not tell whether the first file had been overwritten.
    ASSERT_NE(first, second);
    ImportAudioFilesCommand again(workspace, { QStringLiteral("loose.wav") }, QStringLiteral("Sfx/"));
    again.execute();
    ASSERT_EQ(again.importedAudioFiles().size(), 1);
    // No message box is answered in this test: for a file from inside the assets folder a free
    // name is chosen without asking. The numbering starts at 2 here, while the "Rename" answer for
    // an outside file starts at 1.
    EXPECT_EQ(again.importedAudioFiles().first()->assetPath(), QStringLiteral("Sfx/loose (2).wav"));
    EXPECT_EQ(contentOf(QStringLiteral("Sfx/loose.wav")), first);
    EXPECT_EQ(contentOf(QStringLiteral("Sfx/loose (2).wav")), second);
}

// Both answers are tried on the same clash. The first block undoes its own import, so the second
// starts again from a folder that holds the old file alone.
TEST_F(AssetCommandsTest, ANameTakenInTheFolderIsRenamedOrReplacedAsAnsweredAndUndoRestoresTheOldContent)
{
    ASSERT_TRUE(writeFile(QStringLiteral("Music/theme.wav")));
    AudioFile* existing = audioFile(QStringLiteral("Music/theme.wav"));
    ASSERT_NE(existing, nullptr);
    const QByteArray old = contentOf(QStringLiteral("Music/theme.wav"));
    // Stereo at 880 Hz against the existing mono file: the bytes show which content is on disk,
    // and the channel count shows whether the asset's properties followed it.
    const QString newer = outsideFile(QStringLiteral("theme.wav"), 2, 880.0);
    ASSERT_NE(bytesOf(newer), old);

    {
        // The watcher has to be in place before execute(), because the message box blocks inside
        // that call until a button is pressed.
        ModalWatcher watcher(press(QStringLiteral("Rename")));
        ImportAudioFilesCommand import(workspace, { newer }, QStringLiteral("Music/"));
        import.execute();
        EXPECT_EQ(watcher.seen(), 1);
        ASSERT_EQ(import.importedAudioFiles().size(), 1);
        EXPECT_EQ(import.importedAudioFiles().first()->assetPath(), QStringLiteral("Music/theme (1).wav"));
        EXPECT_EQ(contentOf(QStringLiteral("Music/theme.wav")), old);
        undoStack()->undo();
        EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Music/theme (1).wav"))));
    }
    {
        ModalWatcher watcher(press(QStringLiteral("Replace")));
        ImportAudioFilesCommand import(workspace, { newer }, QStringLiteral("Music/"));
        import.execute();
        EXPECT_EQ(watcher.seen(), 1);
        ASSERT_EQ(import.importedAudioFiles().size(), 1);
        // Replacing keeps the existing asset object and changes only its file and the properties
        // read from it, so sounds that use the asset go on pointing at it.
        EXPECT_EQ(import.importedAudioFiles().first(), existing);
        EXPECT_EQ(contentOf(QStringLiteral("Music/theme.wav")), bytesOf(newer));
        EXPECT_EQ(existing->channelCount(), 2);
    }
    undoStack()->undo();
    EXPECT_EQ(contentOf(QStringLiteral("Music/theme.wav")), old);
    // Undo has to restore the properties along with the bytes; with the old file but a channel
    // count of 2, the asset would describe the wrong content.
    EXPECT_EQ(existing->channelCount(), 1);
    EXPECT_TRUE(existing->isConnectedToGraph());
    undoStack()->redo();
    EXPECT_EQ(contentOf(QStringLiteral("Music/theme.wav")), bytesOf(newer));
}

// One command gets a mix of assets that can and cannot move. Those that cannot are left where they
// are and do not make the command fail, so success alone does not mean that each asset given was
// moved.
TEST_F(AssetCommandsTest, MovesSkipWhatCannotMoveAndUndoPutsFilesAndPathsBack)
{
    ASSERT_TRUE(writeFile(QStringLiteral("a.wav")));
    ASSERT_TRUE(writeFile(QStringLiteral("Sfx/b.wav")));
    ASSERT_TRUE(writeFile(QStringLiteral("Music/b.wav")));
    ASSERT_TRUE(writeFile(QStringLiteral("Music/c.wav")));
    AudioFile* a = audioFile(QStringLiteral("a.wav"));
    AudioFile* sfxB = audioFile(QStringLiteral("Sfx/b.wav"));
    AudioFile* musicC = audioFile(QStringLiteral("Music/c.wav"));
    EncodableAsset* sfx = folder(QStringLiteral("Sfx/"));
    EncodableAsset* music = folder(QStringLiteral("Music/"));
    // The asset is needed only as the holder of the name that Sfx/b.wav would take, so its pointer
    // is not kept.
    audioFile(QStringLiteral("Music/b.wav"));

    // a moves; Sfx/b.wav clashes with Music/b.wav; Music/c.wav is there already; the folder
    // Music/ cannot go into itself.
    RearrangeAssetsCommand move(workspace);
    move.setAssets({ a, sfxB, musicC, music });
    move.setDestination(music);
    EXPECT_EQ(move.text(), QStringLiteral("Rearrange Assets"));
    ASSERT_TRUE(move.canExecute());
    // One step is expected for the whole selection, whatever number of assets in it really moved.
    const int steps = undoStack()->count();
    move.execute();
    EXPECT_TRUE(move.succeeded());
    EXPECT_EQ(a->assetPath(), QStringLiteral("Music/a.wav"));
    EXPECT_EQ(sfxB->assetPath(), QStringLiteral("Sfx/b.wav"));
    EXPECT_EQ(musicC->assetPath(), QStringLiteral("Music/c.wav"));
    EXPECT_EQ(music->assetPath(), QStringLiteral("Music/"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/a.wav"))));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("a.wav"))));
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Rearrange Assets"));

    // A folder moves with what is below it.
    RearrangeAssetsCommand nest(workspace);
    nest.setAssets({ sfx });
    nest.setDestination(music);
    // The text follows the number of assets given: one gives "Asset", the four above gave
    // "Assets".
    EXPECT_EQ(nest.text(), QStringLiteral("Rearrange Asset"));
    nest.execute();
    EXPECT_EQ(sfx->assetPath(), QStringLiteral("Music/Sfx/"));
    // The paths of assets below a moved folder are rewritten by their prefix: "Sfx/" becomes
    // "Music/Sfx/", so "Sfx/b.wav" becomes "Music/Sfx/b.wav". This does not clash with
    // "Music/b.wav", which had stopped the same file from moving on its own.
    EXPECT_EQ(sfxB->assetPath(), QStringLiteral("Music/Sfx/b.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/Sfx/b.wav"))));

    // The steps come off in reverse: first the nested folder, then the move of a.wav. The single
    // redo further down therefore repeats only the move of a.wav.
    undoStack()->undo();
    EXPECT_EQ(sfx->assetPath(), QStringLiteral("Sfx/"));
    EXPECT_EQ(sfxB->assetPath(), QStringLiteral("Sfx/b.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Sfx/b.wav"))));
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("Sfx/b.wav")), sfxB);
    undoStack()->undo();
    EXPECT_EQ(a->assetPath(), QStringLiteral("a.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("a.wav"))));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Music/a.wav"))));
    EXPECT_EQ(tree()->assetForPath(QStringLiteral("a.wav")), a);
    undoStack()->redo();
    EXPECT_EQ(a->assetPath(), QStringLiteral("Music/a.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/a.wav"))));

    // Assets and a destination are both required; leaving out either one disables the command.
    RearrangeAssetsCommand none(workspace);
    none.setDestination(music);
    EXPECT_FALSE(none.canExecute());
    RearrangeAssetsCommand nowhere(workspace);
    nowhere.setAssets({ a });
    EXPECT_FALSE(nowhere.canExecute());
}

// The two URLs take different ways: the outside file has to be imported, while the path relative
// to the assets folder names an asset that only moves.
TEST_F(AssetCommandsTest, DroppingAnOutsideFileAndAnAssetOnAFolderImportsOneAndMovesBoth)
{
    ASSERT_TRUE(writeFile(QStringLiteral("kick.wav")));
    AudioFile* kick = audioFile(QStringLiteral("kick.wav"));
    ASSERT_NE(folder(QStringLiteral("Drums/")), nullptr);
    const QString snare = outsideFile(QStringLiteral("snare.wav"));
    // A plain model index is valid only until the model changes. Its last use is the drop that
    // starts the job, before that job has touched the tree.
    const QModelIndex drums = tree()->indexForPath(QStringLiteral("Drums/"));

    auto data = std::make_unique<QMimeData>();
    data->setUrls({ QUrl::fromLocalFile(snare), QUrl::fromLocalFile(QStringLiteral("kick.wav")) });
    // Row -1 means no position between children, so the parent index itself is the target. A
    // folder accepts the drop; the row of an audio file, checked next, does not.
    ASSERT_TRUE(tree()->canDropMimeData(data.get(), Qt::CopyAction, -1, 0, drums));
    EXPECT_FALSE(tree()->canDropMimeData(data.get(), Qt::CopyAction, -1, 0, tree()->indexForPath("kick.wav")));

    // Column 1 and the ignore action do nothing but report success.
    EXPECT_TRUE(tree()->dropMimeData(data.get(), Qt::IgnoreAction, -1, 0, drums));
    EXPECT_TRUE(tree()->dropMimeData(data.get(), Qt::CopyAction, -1, 1, drums));
    // Delivers whatever the two calls might have queued, so that a job started by mistake would
    // show in the path check below.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(kick->assetPath(), QStringLiteral("kick.wav"));

    // The spy is connected before the drop, so that no signal can be missed. The count of 0
    // straight after the drop shows that the work was put off.
    QSignalSpy imported(master, &MasterAssetFolder::assetImported);
    EXPECT_TRUE(tree()->dropMimeData(data.get(), Qt::CopyAction, -1, 0, drums));
    EXPECT_EQ(imported.count(), 0); // the job runs after the drop returned
    // Runs the event loop until the signal arrives, for at most 5000 ms; without a running loop
    // the queued job would never start.
    ASSERT_TRUE(imported.wait(5000));
    // The signal tells of the import only. The posted events are flushed so that the move of
    // kick.wav is done as well before its path is checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(kick->assetPath(), QStringLiteral("Drums/kick.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Drums/kick.wav"))));
    Asset* snareAsset = master->findAsset(QStringLiteral("Drums/snare.wav"), false);
    ASSERT_NE(snareAsset, nullptr);
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Drums/snare.wav"))));

    // The import and the move are one step each.
    undoStack()->undo();
    // The move is undone first, so it was pushed after the import; the second undo then takes out
    // snare.wav.
    EXPECT_EQ(kick->assetPath(), QStringLiteral("kick.wav"));
    undoStack()->undo();
    EXPECT_EQ(master->findAsset(QStringLiteral("Drums/snare.wav"), false), nullptr);
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Drums/snare.wav"))));
}

TEST_F(AssetCommandsTest, TheExternalEditorGetsOnlyExistingAudioFilesEachAsOneArgument)
{
    QList<QPair<QString, QStringList>> launched;
    // Records each launch instead of starting a program, and reports success to the command.
    OpenInExternalEditorCommand::setLauncher([&](const QString& program, const QStringList& arguments) {
        launched.append({ program, arguments });
        return true;
    });
    // Spaces, a semicolon and $(...) would be split or run if the path passed through a shell, so
    // it has to arrive whole as one argument. The capital suffix also shows that case does not
    // matter when audio files are recognised.
    const QString odd = outsideFile(QStringLiteral("a b; rm -rf x $(y).WAV"));
    const QString plain = outsideFile(QStringLiteral("plain.wav"));
    const QString script = outside.filePath(QStringLiteral("run.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    // Two of the six may remain. The script fails by its suffix, relative.wav for not being a full
    // path, gone.wav for not existing and the last for being a directory.
    const QStringList given { odd, script, QStringLiteral("relative.wav"), outside.filePath(QStringLiteral("gone.wav")),
                              plain, outside.path() };
    OpenInExternalEditorCommand open(given);
    EXPECT_EQ(open.text(), QStringLiteral("Open in External Sample Editor"));
    EXPECT_EQ(open.openableFiles(), (QStringList { odd, plain }));
    EXPECT_TRUE(open.canExecute());

    EditorSettings* settings = EditorSettings::instance();
    ASSERT_NE(settings, nullptr);
    settings->setSampleEditor(QString());
    open.execute();
    // Without an editor each file goes to its default program on its own.
    ASSERT_EQ(launched.size(), 2);
    EXPECT_EQ(launched.at(0), qMakePair(QString(), QStringList { odd }));
    EXPECT_EQ(launched.at(1), qMakePair(QString(), QStringList { plain }));

    launched.clear();
    // With an editor set, the files go out together in one launch that has two arguments, instead
    // of two launches with one each.
    settings->setSampleEditor(QStringLiteral("/opt/editor/bin/edit"));
    open.execute();
    // The settings object is reached through a shared instance, so the editor is cleared again as
    // soon as the command has run.
    settings->setSampleEditor(QString());
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.at(0), qMakePair(QStringLiteral("/opt/editor/bin/edit"), QStringList { odd, plain }));

    // Nothing openable is left here: a script and a relative path. The command then disables
    // itself.
    EXPECT_FALSE(OpenInExternalEditorCommand({ script, QStringLiteral("x.wav") }).canExecute());
    // An empty function takes out the recording launcher, which refers to this test's local list.
    OpenInExternalEditorCommand::setLauncher({});
}

TEST_F(AssetCommandsTest, CommandsThatCannotActHereKeepTheirTextsAndRefuseWithALogLine)
{
    AudioFile* file = audioFile(QStringLiteral("a.wav"));
    const QString path = onDisk(QStringLiteral("a.wav"));
    // One row for each command: its text and enabled state are checked in any case, and it is run
    // only when a refusal text is given. That text is a part of the expected log line, not the
    // whole of it.
    struct Case {
        std::unique_ptr<Command> command;
        QString text;
        bool enabled;
        const char* refusal; // null: not run here
    };
    Case cases[] = {
        // The project itself is never deleted.
        { std::make_unique<DeleteCommand>(QList<ManagedObject*> { workspace }), QStringLiteral("Delete"), false,
          nullptr },
        // Events go into event folders only.
        { std::make_unique<CreateEventsFromAudioFileCommand>(file, QStringList { path }, -1),
          QStringLiteral("Create Event"), true, "event folders only" },
        { std::make_unique<CreateEventsFromAudioFileCommand>(file, QStringList { path, path }, -1),
          QStringLiteral("Create Events"), true, nullptr },
        { std::make_unique<CreateEventsFromAudioFileCommand>(nullptr, QStringList { path }, -1),
          QStringLiteral("Create Event"), false, nullptr },
    };
    // The rows show that the text follows the number of paths, with one giving "Create Event" and
    // two "Create Events", while the enabled state needs an audio file: the null one disables the
    // command but leaves its text unchanged.
    for (Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.command->text(), c.text);
        EXPECT_EQ(c.command->canExecute(), c.enabled);
        if (!c.refusal)
            continue;
        // The watch is made for each command just before it runs, so the count of one line belongs
        // to that command alone.
        const LogWatch log;
        c.command->execute();
        const QStringList lines = log.texts();
        ASSERT_EQ(lines.size(), 1) << "the refusal is logged";
        EXPECT_TRUE(lines.first().contains(QString::fromLatin1(c.refusal))) << lines.first().toStdString();
    }
    // An import without files is still enabled; it is the missing workspace that disables it.
    EXPECT_TRUE(ImportAudioFilesCommand(workspace, {}, QString()).canExecute());
    EXPECT_FALSE(ImportAudioFilesCommand(nullptr, {}, QString()).canExecute());
}

TEST_F(AssetCommandsTest, DeletingAssetsAsksAsTheSelectionCallsForAndRemovesTheirFiles)
{
    for (const char* path : { "Music/theme.wav", "Music/Loops/loop.wav", "top.wav", "used.wav" }) {
        ASSERT_TRUE(writeFile(QString::fromLatin1(path)));
        ASSERT_NE(audioFile(QString::fromLatin1(path)), nullptr);
    }
    for (const char* path : { "Music/", "Music/Loops/", "Empty/" })
        ASSERT_NE(folder(QString::fromLatin1(path)), nullptr);
    Event* event = nullptr;
    // The sound makes used.wav a referenced file, which changes the question asked about it. The
    // event is kept for the checks at the end.
    ASSERT_NE(soundOnANewEvent(qobject_cast<AudioFile*>(tree()->assetForPath(QStringLiteral("used.wav"))), &event),
              nullptr);
    const QString tail = QStringLiteral(" Selecting 'Delete' will remove all references to the audio file from modules, "
                                        "and remove the file from disk. This operation is not undoable. Are you sure "
                                        "you want to delete the selection from the project?");
    // The title follows what would be lost: Music/ has two audio files below it, counting the one
    // in Loops/, and so gets the plural, while Empty/ has none and is called a folder. A
    // referenced file is named in the text.
    const struct {
        QStringList selected;
        QString title;
        QString text;
    } cases[] = {
        { { "top.wav" }, "Delete Audio File",
          "Deleting the audio file will remove it from disk. This operation is not undoable. Are you sure you want to "
          "delete the selection from the project?" },
        { { "Music/" }, "Delete Audio Files",
          "Deleting the folder will remove all the audio files contained in this folder from disk. This operation is "
          "not undoable. Are you sure you want to delete the selection from the project?" },
        { { "Empty/" }, "Delete Audio Folder",
          "Deleting the folder will remove all the audio files contained in this folder from disk. This operation is "
          "not undoable. Are you sure you want to delete the selection from the project?" },
        { { "used.wav" }, "Delete Audio File", "\"used.wav\" is currently referenced in one or more modules." + tail },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QList<ManagedObject*> selection;
        for (const QString& path : c.selected)
            selection << tree()->assetForPath(path);
        DeleteCommand command(selection);
        ASSERT_TRUE(command.canExecute());
        QString title;
        QString text;
        ModalWatcher watcher([&](QWidget* modal) {
            title = modal->windowTitle();
            text = qobject_cast<QMessageBox*>(modal)->text();
            // Cancel keeps the project as it is, so each case meets the same assets. Some button
            // must be pressed, or execute() would not return.
            clickMessageBoxButton(modal, QStringLiteral("Cancel"));
        });
        command.execute();
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(text, c.text);
        for (const QString& path : c.selected)
            EXPECT_NE(tree()->assetForPath(path), nullptr) << path.toStdString();
    }

    // Deleting a folder takes every asset below it and their files.
    Asset* music = tree()->assetForPath(QStringLiteral("Music/"));
    {
        ModalWatcher watcher(press(QStringLiteral("Delete")));
        DeleteCommand(QList<ManagedObject*> { music }).execute();
        EXPECT_EQ(watcher.seen(), 1);
    }
    // The nested folder and its file were not in the selection; they go because they lie below
    // Music/.
    for (const char* path : { "Music/", "Music/theme.wav", "Music/Loops/loop.wav", "Music/Loops/" })
        EXPECT_EQ(master->findAsset(QString::fromLatin1(path), false), nullptr) << path;
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Music/theme.wav"))));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Music/Loops/loop.wav"))));
    // The directory itself is removed from disk too, not just the audio files in it.
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Music"))));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("top.wav"))));

    // An event's input bus alone cannot be deleted, nor the assets folder.
    ASSERT_NE(event->mixerInput(), nullptr);
    EXPECT_FALSE(DeleteCommand(QList<ManagedObject*> { event->mixerInput() }).canExecute());
    EXPECT_FALSE(DeleteCommand(QList<ManagedObject*> { master }).canExecute());

    // A selection mixing an asset with other objects leaves the disk alone and asks nothing.
    Asset* top = tree()->assetForPath(QStringLiteral("top.wav"));
    {
        // No box is expected. If one did come up, the watcher would cancel it, so the test would
        // fail on the count instead of hanging.
        ModalWatcher watcher([](QWidget* modal) { clickMessageBoxButton(modal, QStringLiteral("Cancel")); });
        DeleteCommand(QList<ManagedObject*> { top, event }).execute();
        EXPECT_EQ(watcher.seen(), 0);
    }
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("top.wav"))));
    // The event is removed although the asset's file stays. Its state can still be read because
    // soundOnANewEvent() put the event in `held`.
    EXPECT_EQ(event->state(), ManagedObject::Removed);
}

// Each path gets two assets for one file on disk, which is the conflict to repair. The losing
// asset must go without taking the shared file with it.
TEST_F(AssetCommandsTest, RepairingPathConflictsKeepsTheFirstAssetByIdAndMovesTheSoundsToIt)
{
    ASSERT_TRUE(writeFile(QStringLiteral("Music/a.wav"), 8000 * 12));
    ASSERT_TRUE(writeFile(QStringLiteral("b.wav")));
    AudioFile* first = audioFile(QStringLiteral("Music/a.wav"));
    AudioFile* second = audioFile(QStringLiteral("Music/a.wav"));
    AudioFile* third = audioFile(QStringLiteral("b.wav"));
    AudioFile* fourth = audioFile(QStringLiteral("b.wav"));
    MergeConflictingAssetsCommand command(workspace);
    ASSERT_TRUE(command.canExecute());
    EXPECT_EQ(MergeConflictingAssetsCommand::conflictingPaths(master->pathConflicts()),
              (QStringList { "Music/a.wav", "b.wav" }));
    // Which asset stays depends on the ids, not on the order of creation, so the test works out
    // the winner with the same rule before it runs the command.
    const auto lower = [](AudioFile* x, AudioFile* y) { return x->id() < y->id() ? x : y; };
    AudioFile* keptA = lower(first, second);
    AudioFile* goneA = keptA == first ? second : first;
    AudioFile* keptB = lower(third, fourth);
    // The sound uses the asset that will be dropped, so the repair has to move it; a sound on the
    // kept asset would prove nothing.
    SingleSound* sound = soundOnANewEvent(goneA);
    ASSERT_NE(sound, nullptr);
    Entity* settingType = project->model()->entity(QStringLiteral("EncodingSetting"));
    ManagedObjectPtr setting(settingType->createInstance(QUuid::createUuid()));
    held.append(setting);
    ManagedObjectPtr settings = singletonInstance<ProjectSettings>(ManagedObjectFactory(project->model()));
    qobject_cast<EncodingSetting*>(setting.data())
        ->attach(keptA, qobject_cast<ProjectSettings*>(settings.data())->activePlatform());
    ASSERT_EQ(keptA->relationshipDestinations("encodingSettings").size(), 1);
    // Set to false on purpose: after the repair the value must have been worked out anew from the
    // length. 8000 * 12 frames at 8000 a second are 12 s.
    keptA->setIsStreaming(false);

    // Cancel changes nothing.
    QString details;
    {
        // The first run is cancelled and only reads the box: the conflicting paths are in its
        // detailed text, one to a line.
        ModalWatcher watcher([&](QWidget* modal) {
            details = qobject_cast<QMessageBox*>(modal)->detailedText();
            clickMessageBoxButton(modal, QStringLiteral("Cancel"));
        });
        command.execute();
    }
    EXPECT_EQ(details, QStringLiteral("Music/a.wav\nb.wav"));
    EXPECT_TRUE(goneA->isConnectedToGraph());
    EXPECT_EQ(sound->audioFile(), goneA);

    {
        ModalWatcher watcher(press(QStringLiteral("Repair")));
        command.execute();
    }
    EXPECT_EQ(sound->audioFile(), keptA);
    EXPECT_FALSE(goneA->isConnectedToGraph());
    EXPECT_TRUE(keptA->isConnectedToGraph());
    EXPECT_TRUE(keptB->isConnectedToGraph());
    // The kept asset loses the encoding setting it had of its own before the repair, as well as
    // gaining the sound.
    EXPECT_TRUE(keptA->relationshipDestinations("encodingSettings").isEmpty());
    // 12 s is past the 10 s threshold.
    EXPECT_TRUE(keptA->isStreaming());
    EXPECT_TRUE(master->pathConflicts().isEmpty());
    EXPECT_EQ(master->findAsset(QStringLiteral("Music/a.wav"), false), keptA);
    EXPECT_EQ(master->findAsset(QStringLiteral("b.wav"), false), keptB);
    // The shared file stays on disk.
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/a.wav"))));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("b.wav"))));
    // Without conflicts there is nothing to repair, so the same command object now disables
    // itself: the state is looked up at each call, not stored when the command is made.
    EXPECT_FALSE(command.canExecute());
}

TEST_F(AssetCommandsTest, RecoveryIsNotOfferedForAssetsNoObjectFileHolds)
{
    ASSERT_TRUE(writeFile(QStringLiteral("a.wav")));
    AudioFile* detached = audioFile(QStringLiteral("a.wav"), true);
    const RecoverCommand recover({ detached });
    EXPECT_EQ(recover.text(), QStringLiteral("Recover..."));
    // The command filters the objects it is given, and its enabled state follows the filtered
    // list: one asset goes in, none can be recovered, so it is disabled.
    EXPECT_TRUE(recover.objectsToRecover().isEmpty());
    EXPECT_FALSE(recover.canExecute());
}


TEST_F(AssetCommandsTest, FindingReferencesAsksTheWindowsToSearchForTheObject)
{
    ASSERT_TRUE(writeFile(QStringLiteral("a.wav")));
    AudioFile* file = audioFile(QStringLiteral("a.wav"));
    AudioFile* other = audioFile(QStringLiteral("b.wav"));
    EncodableAsset* music = folder(QStringLiteral("Music/"));
    // Exactly one object of a suitable kind is needed. Two files are refused, and so are a folder
    // and the workspace, even on their own.
    EXPECT_TRUE(FindReferencesCommand({ file }).canExecute());
    EXPECT_FALSE(FindReferencesCommand({ file, other }).canExecute());
    EXPECT_FALSE(FindReferencesCommand({ music }).canExecute());
    EXPECT_FALSE(FindReferencesCommand({ workspace }).canExecute());

    WindowRequests requests;
    FindReferencesCommand({ file }).execute();
    // The search names the object by its id and not by its path, so it does not depend on what the
    // asset is called. For an audio file the request goes out at once, with no choice of where to
    // look.
    EXPECT_EQ(requests.seen, QStringList { QStringLiteral("31 2 Events #references:%1").arg(file->id().toString()) });

    // An event offers where to look.
    Event* event = nullptr;
    ASSERT_NE(soundOnANewEvent(file, &event), nullptr);
    FindReferencesCommand forEvent({ event });
    ASSERT_TRUE(forEvent.canExecute());
    QMenu menu;
    // For an event the action carries a submenu with one entry for each place to search, and
    // triggering an entry sends the request.
    QAction* action = forEvent.createAction(&menu);
    ASSERT_NE(action->menu(), nullptr);
    QStringList scopes;
    for (QAction* entry : action->menu()->actions())
        scopes << entry->text();
    EXPECT_EQ(scopes, (QStringList { "In Events", "In Audio Files" }));
    // Drops the request made for the file, so that the comparison below sees only what the submenu
    // entry sends.
    requests.seen.clear();
    // Index 1 is "In Audio Files". This search runs the other way round: "#referencedBy:" with the
    // event's id asks for the files the event uses, where "#references:" asked for the events that
    // use a file.
    action->menu()->actions().at(1)->trigger();
    EXPECT_EQ(requests.seen,
              QStringList { QStringLiteral("31 1 Audio Files #referencedBy:%1").arg(event->id().toString()) });
}
