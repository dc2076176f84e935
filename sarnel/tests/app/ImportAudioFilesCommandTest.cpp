// The audio import and the rearranging of assets as the workspace commands run them: one
// question for every clash, folders imported level by level, files already there found again,
// and moves that skip only what would land where it is.
#include "AssetBrowser/AssetCommands.h"

#include "AssetBrowserTestSupport.h"
#include "BadImportFiles.h"
#include "ModalWatcher.h"

#include <QMessageBox>
#include <QProgressDialog>

namespace {

// Shared ground of the tests: source files are written to the temporary folder `outside`, the
// commands run on `workspace`, and `boxes` keeps title and text of each message box answered.
// Every test gets a fixture of its own, so `boxes` starts empty; a test that runs several commands
// in a loop clears it before each pass.
class ImportAudioFilesCommandTest : public AssetBrowserTest
{
protected:
    void SetUp() override
    {
        AssetBrowserTest::SetUp();
        // A fatal failure in the base class returns only from the base's own SetUp, so it has to
        // be looked for here before `project` is dereferenced.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(outside.isValid());
        workspace = project->workspace();
    }

    // Writes 8,000 frames at a rate of 8,000, one second of sine, and returns the full path. The
    // frequency is what makes two files of the same name differ in their bytes: a source at 880 Hz
    // can be told from one at the default 440. The checks are EXPECT because ASSERT needs a
    // function that returns void.
    QString outsideFile(const QString& name, double frequency = 440.0)
    {
        WavFixture wav;
        wav.rate = 8000;
        const QString path = outside.filePath(name);
        // The name may carry folders, as in "Forest/Night/owl.wav", and opening a file for writing
        // does not create them.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(wav.writeSine(path, 8000, frequency));
        return path;
    }

    // Answers every box by pressing the button of the text, keeping title and text. The progress dialog a
    // slow machine lets appear is no question and is left alone.
    std::unique_ptr<ModalWatcher> answer(const QString& button)
    {
        // The lambda writes into this fixture's `boxes`, so the watcher must not outlive the
        // fixture. The tests hold it in a block around the command, which limits the answering to
        // that command.
        return std::make_unique<ModalWatcher>([this, button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box && qobject_cast<QProgressDialog*>(modal))
                return;
            // ASSERT leaves only this lambda: any other modal widget is recorded as a failure, and
            // no button is pressed on it.
            ASSERT_NE(box, nullptr);
            boxes.append({ box->windowTitle(), box->text() });
            // A box with a single button gets that one pressed whatever text was asked for, so
            // tests that expect a mere notice pass an empty QString.
            clickMessageBoxButton(modal, box->buttons().size() == 1 ? box->buttons().first()->text() : button);
        });
    }

    // A file that cannot be opened gives an empty array, the same as a file without content.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir outside;
    Workspace* workspace = nullptr;
    QList<QPair<QString, QString>> boxes;
};

} // namespace

TEST_F(ImportAudioFilesCommandTest, TwoClashesAreAskedOnceAndRenamedFromOne)
{
    ASSERT_TRUE(writeFile(QStringLiteral("Music/kick.wav")));
    ASSERT_TRUE(writeFile(QStringLiteral("Music/snare.wav")));
    ASSERT_NE(audioFile(QStringLiteral("Music/kick.wav")), nullptr);
    ASSERT_NE(audioFile(QStringLiteral("Music/snare.wav")), nullptr);
    const QString kick = outsideFile(QStringLiteral("kick.wav"), 880.0);
    const QString snare = outsideFile(QStringLiteral("snare.wav"), 660.0);
    // Counted after the set-up, so that the difference at the end is what the import alone added.
    const int steps = undoStack()->count();
    {
        auto watcher = answer(QStringLiteral("Rename"));
        // Snare goes before kick on purpose of the text check below: the box lists the clashes in
        // the order given, not by name. The imported paths, in contrast, are sorted before they
        // are compared, so their order is left open.
        ImportAudioFilesCommand import(workspace, { snare, kick }, QStringLiteral("Music/"));
        import.execute();
        EXPECT_TRUE(import.succeeded());
        QStringList paths;
        for (AudioFile* file : import.importedAudioFiles())
            paths.append(file->assetPath());
        paths.sort();
        // The suffix goes between base name and extension: "kick.wav" becomes "kick (1).wav".
        EXPECT_EQ(paths, (QStringList{ QStringLiteral("Music/kick (1).wav"), QStringLiteral("Music/snare (1).wav") }));
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().first, QStringLiteral("Importing Assets"));
    EXPECT_EQ(boxes.first().second,
        QStringLiteral("The following audio files already exist in the target folder. Do you wish to replace all the "
                       "existing audio files? Or would you like rename the new files with unique suffixes? Replacing a "
                       "file is not undoable.\n\n    Music/snare.wav\n    Music/kick.wav"));
    // The new sound is under the suffixed name, and the old file is still at its place.
    EXPECT_EQ(contentOf(QStringLiteral("Music/kick (1).wav")), bytesOf(kick));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Music/kick.wav"))));
    // Two files imported by one command make one undo step, not two.
    EXPECT_EQ(undoStack()->count(), steps + 1);
}

TEST_F(ImportAudioFilesCommandTest, OneClashNamesTheFileAndCancelKeepsWhatCameBefore)
{
    ASSERT_TRUE(writeFile(QStringLiteral("kick.wav")));
    AudioFile* existing = audioFile(QStringLiteral("kick.wav"));
    ASSERT_NE(existing, nullptr);
    const QByteArray old = contentOf(QStringLiteral("kick.wav"));
    const QString hat = outsideFile(QStringLiteral("hat.wav"));
    const QString kick = outsideFile(QStringLiteral("kick.wav"), 880.0);
    const int steps = undoStack()->count();
    {
        auto watcher = answer(QStringLiteral("Cancel"));
        // The order matters: hat.wav has no clash and is done by the time kick.wav raises the
        // question. Cancel then makes the command report failure without taking hat.wav back.
        ImportAudioFilesCommand import(workspace, { hat, kick }, QString());
        import.execute();
        EXPECT_FALSE(import.succeeded());
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().second,
        QStringLiteral("There is already an audio file named \"kick.wav\" in the target folder. Do you wish to replace "
                       "the existing audio file? Or would you like rename the new file with a unique suffix? Replacing "
                       "a file is not undoable."));
    // Kick's source is at 880 Hz, so a replaced file would show in its bytes.
    EXPECT_EQ(contentOf(QStringLiteral("kick.wav")), old);
    EXPECT_NE(master->findAsset(QStringLiteral("hat.wav"), false), nullptr) << "imported before the question";
    // Fatal, because the undo that follows has to hit the import's own step. What a cancelled
    // import did finish can be undone like a complete one.
    ASSERT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(master->findAsset(QStringLiteral("hat.wav"), false), nullptr);
}

TEST_F(ImportAudioFilesCommandTest, ANameThatDiffersOnlyInLetterCaseIsNoClashAndBecomesAnAssetOfItsOwn)
{
    ASSERT_TRUE(writeFile(QStringLiteral("SFX/Beep.wav")));
    AudioFile* known = audioFile(QStringLiteral("SFX/Beep.wav"));
    ASSERT_NE(known, nullptr);
    const QByteArray old = contentOf(QStringLiteral("SFX/Beep.wav"));
    // Each spelling differs from "Beep.wav" and from the other two, and the files of earlier
    // passes stay in SFX/, so the last pass meets three neighbours that differ from it only in
    // case.
    const QStringList spellings { QStringLiteral("beep.wav"), QStringLiteral("BEEP.wav"), QStringLiteral("Beep.WAV") };
    for (const QString& name : spellings) {
        SCOPED_TRACE(name.toStdString());
        boxes.clear();
        const QString source = outsideFile(name, 880.0);
        {
            // Cancel is the answer that would show a wrong question: the import would end without
            // success and without a file.
            auto watcher = answer(QStringLiteral("Cancel"));
            ImportAudioFilesCommand import(workspace, { source }, QStringLiteral("SFX/"));
            import.execute();
            EXPECT_TRUE(import.succeeded());
            ASSERT_EQ(import.importedAudioFiles().size(), 1);
            EXPECT_NE(import.importedAudioFiles().first(), known);
            EXPECT_EQ(import.importedAudioFiles().first()->assetPath(), QStringLiteral("SFX/") + name);
        }
        // value(0) gives an empty pair when the list is empty, where first() would need an entry.
        EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).second.toStdString();
        // This check and the next can both hold only where the disk keeps the two spellings as
        // separate files: the new one has the 880 Hz bytes while "Beep.wav" keeps its old ones.
        EXPECT_EQ(contentOf(QStringLiteral("SFX/") + name), bytesOf(source));
        EXPECT_EQ(contentOf(QStringLiteral("SFX/Beep.wav")), old);
        EXPECT_EQ(master->findAsset(QStringLiteral("SFX/Beep.wav"), false), known);
    }
}

TEST_F(ImportAudioFilesCommandTest, AFileOnDiskThatIsNoAssetIsNotOverwrittenUnasked)
{
    unimportedFile(QStringLiteral("loop.wav"));
    const QByteArray old = contentOf(QStringLiteral("loop.wav"));
    const QString loop = outsideFile(QStringLiteral("loop.wav"), 880.0);
    {
        auto watcher = answer(QStringLiteral("Rename"));
        // The target is the top of the project, given as an empty folder path. The clash is with
        // the disk alone, yet it leads to the same question and the same suffix as a clash with an
        // asset.
        ImportAudioFilesCommand import(workspace, { loop }, QString());
        import.execute();
        ASSERT_EQ(import.importedAudioFiles().size(), 1);
        EXPECT_EQ(import.importedAudioFiles().first()->assetPath(), QStringLiteral("loop (1).wav"));
    }
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(contentOf(QStringLiteral("loop.wav")), old);
}

TEST_F(ImportAudioFilesCommandTest, TheSameFileAlreadyThereIsFoundNotCopied)
{
    const QString rain = outsideFile(QStringLiteral("rain.wav"));
    // The first import runs without a watcher since nothing is there to clash with; it supplies
    // the asset that the second one has to find.
    ImportAudioFilesCommand first(workspace, { rain }, QString());
    first.execute();
    ASSERT_EQ(first.importedAudioFiles().size(), 1);
    AudioFile* file = first.importedAudioFiles().first();
    const int steps = undoStack()->count();
    {
        auto watcher = answer(QStringLiteral("Rename"));
        ImportAudioFilesCommand again(workspace, { rain }, QString());
        again.execute();
        EXPECT_TRUE(again.succeeded());
        // The very same AudioFile object comes back, so a caller gets a usable result whether the
        // file was copied or found.
        EXPECT_EQ(again.importedAudioFiles(), QList<AudioFile*>{ file });
    }
    EXPECT_TRUE(boxes.isEmpty()) << "no question for the same bytes";
    // The watcher would have answered a question with Rename, and this is the file that would have
    // come of it.
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("rain (1).wav"))));
    // Either no step or one step is accepted for an import that copies nothing.
    EXPECT_LE(undoStack()->count(), steps + 1);
}

TEST_F(ImportAudioFilesCommandTest, FoldersBecomeFolderAssetsLevelByLevel)
{
    // Every level of the tree below holds one file, and the upper two one sub-folder each, so the
    // order of the files shows the order in which the levels are visited.
    ASSERT_NE(folder(QStringLiteral("Ambience/")), nullptr);
    outsideFile(QStringLiteral("Forest/birds.wav"));
    outsideFile(QStringLiteral("Forest/Night/owl.wav"));
    outsideFile(QStringLiteral("Forest/Night/Deep/wolf.wav"));
    QStringList created;
    // Collects paths in the order of the signal. The comparison below expects the three files
    // only, so the signal must not come for the folders made on the way.
    QObject::connect(master, &MasterAssetFolder::assetImported,
                     [&](Asset* asset) { created.append(asset->assetPath()); });
    // The folder itself is passed, without a trailing slash, and its own name becomes a level in
    // the target: "Forest" into "Ambience/" gives "Ambience/Forest/".
    ImportAudioFilesCommand import(workspace, { outside.filePath(QStringLiteral("Forest")) }, QStringLiteral("Ambience/"));
    import.execute();
    EXPECT_TRUE(import.succeeded());
    for (const char* path : { "Ambience/Forest/", "Ambience/Forest/Night/", "Ambience/Forest/Night/Deep/" })
        EXPECT_NE(master->findAsset(QLatin1String(path), false), nullptr) << path;
    EXPECT_EQ(created, (QStringList{ QStringLiteral("Ambience/Forest/birds.wav"),
                           QStringLiteral("Ambience/Forest/Night/owl.wav"),
                           QStringLiteral("Ambience/Forest/Night/Deep/wolf.wav") }))
        << "breadth first";
    // One undo takes back the whole tree, assets as well as files and folders on disk.
    undoStack()->undo();
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Ambience/Forest/birds.wav"))));
    EXPECT_EQ(master->findAsset(QStringLiteral("Ambience/Forest/Night/owl.wav"), false), nullptr);
    EXPECT_EQ(master->findAsset(QStringLiteral("Ambience/Forest/"), false), nullptr) << "the folders go too";
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("Ambience/Forest/Night"))));
    // Redo has to bring back the folder assets too, not just the files in them.
    undoStack()->redo();
    EXPECT_NE(master->findAsset(QStringLiteral("Ambience/Forest/Night/"), false), nullptr);
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("Ambience/Forest/Night/owl.wav"))));
}

TEST_F(ImportAudioFilesCommandTest, FilesThatAreNoAudioFilesAreNamedAsNotImportable)
{
    // The QFile is local, so its destructor closes it and the bytes are on disk before the import
    // reads them.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = outside.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    // Text, and a MIDI file (one note) that the engine plays but the tool takes as no audio file.
    const QString notes = write("notes.txt", "not audio");
    const QByteArray track = QByteArray::fromHex("00903c40") + QByteArray::fromHex("8360803c00") + QByteArray::fromHex("00ff2f00");
    // The pieces with zero bytes are built as QByteArray because a plain character literal would
    // end at the first zero. The track length fills four bytes, three zeros and the size: 4 + 5 +
    // 4 = 13 here. One byte for the size is enough up to 255.
    const QString song = write("song.mid",
        QByteArray::fromHex("4d546864000000060000000101e0") + "MTrk" + QByteArray::fromHex("000000") + char(track.size())
            + track);
    const QString rain = outsideFile(QStringLiteral("rain.wav"));
    // Sound files that do not read as sound: empty, and a header cut off in its middle.
    const QString empty = write("empty.wav", QByteArray());
    QFile whole(rain);
    EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cut = write("cut.wav", whole.read(20));
    {
        auto watcher = answer(QString());
        // The two kinds of refusal are mixed, with a good file among them. The box has to sort
        // them by reason and keep the given order within each group: notes and song, then empty
        // and cut.
        ImportAudioFilesCommand import(workspace, { notes, rain, empty, song, cut }, QString());
        import.execute();
        // One refused file is enough for the command to report failure, though rain.wav is
        // imported all the same.
        EXPECT_FALSE(import.succeeded());
        EXPECT_EQ(import.importedAudioFiles().size(), 1);
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().first, QStringLiteral("Error Importing Assets"));
    EXPECT_EQ(boxes.first().second,
        QStringLiteral("The following files cannot be imported: they are no audio files (MIDI files, tracker "
                       "modules, sample banks, playlists and DLS collections are not imported):\n\n    ")
            + notes + QStringLiteral("\n    ") + song
            + QStringLiteral("\n\nThe following files cannot be imported: they do not read as audio (the file is damaged, "
                             "empty or cut short):\n\n    ")
            + empty + QStringLiteral("\n    ") + cut);
    EXPECT_FALSE(boxes.first().second.contains(QStringLiteral("copying")));
}

TEST_F(ImportAudioFilesCommandTest, FilesCutShortAreImportedAndNamedWithTheirReason)
{
    // 8,000 frames of 16 bits: a data chunk of 16,000 bytes, of which a cut file keeps `kept`.
    const auto cutShort = [&](const char* name, int kept) {
        const QString path = outsideFile(QString::fromLatin1(name));
        QByteArray bytes = bytesOf(path);
        const int data = bytes.indexOf("data");
        EXPECT_GT(data, 0);
        // The samples start 8 bytes after the position of "data", behind the four letters and the
        // four-byte size. The size field is left as it was, so the header goes on claiming 16,000
        // bytes when only `kept` follow.
        bytes.truncate(data + 8 + kept);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    };
    const QString whole = outsideFile(QStringLiteral("whole.wav"));
    const QString half = cutShort("half.wav", 8000);
    // One byte less than claimed, which also ends the file in the middle of a 16-bit sample: the
    // smallest cut must be named as well.
    const QString odd = cutShort("odd.wav", 15999);
    // `named` holds the lines expected in the box, in the order of `files`. The second case puts a
    // whole file beside two cut ones and expects only the cut ones named, under a plural title;
    // the last expects no box.
    const struct
    {
        QStringList files;
        const char* title;
        QStringList named;
    } cases[] = {
        { { half }, "Audio File Cut Short", { half + " (its data chunk claims 16000 bytes, the file holds 8000 of them)" } },
        { { whole, odd, half }, "Audio Files Cut Short",
            { odd + " (its data chunk claims 16000 bytes, the file holds 15999 of them)",
                half + " (its data chunk claims 16000 bytes, the file holds 8000 of them)" } },
        { { whole }, "", {} },
    };
    // `c` has to be a reference: its address minus the start of the array is the index of the
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        boxes.clear();
        {
            auto watcher = answer(QString());
            // Gives Set0/, Set1/ and Set2/. half.wav and whole.wav are each used in two cases, and
            // in a shared folder the second import would find the file already there.
            ImportAudioFilesCommand import(workspace, c.files, QStringLiteral("Set%1/").arg(&c - cases));
            import.execute();
            // A cut file counts as imported, so the command succeeds and the box is only a notice,
            // unlike the refusals of the test before.
            EXPECT_TRUE(import.succeeded());
            EXPECT_EQ(import.importedAudioFiles().size(), c.files.size());
        }
        if (c.named.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.first().first, QString::fromLatin1(c.title));
        EXPECT_EQ(boxes.first().second,
            QStringLiteral("The following files are cut short; they are imported with what they hold:\n\n    ")
                + c.named.join(QStringLiteral("\n    ")));
    }
}

TEST_F(ImportAudioFilesCommandTest, RearrangingSkipsOnlyWhatWouldStayWhereItIs)
{
    ASSERT_TRUE(writeFile(QStringLiteral("kick.wav")));
    AudioFile* kick = audioFile(QStringLiteral("kick.wav"));
    // "kick.wav.old/" begins with the text "kick.wav" without lying inside it. Taking a bare
    // prefix for "is below" would wrongly skip the move of the file into this folder.
    EncodableAsset* old = folder(QStringLiteral("kick.wav.old/"));
    EncodableAsset* music = folder(QStringLiteral("Music/"));
    EncodableAsset* inner = folder(QStringLiteral("Music/Inner/"));
    ASSERT_TRUE(kick && old && music && inner);
    QDir().mkpath(onDisk(QStringLiteral("kick.wav.old")));
    QDir().mkpath(onDisk(QStringLiteral("Music/Inner")));

    // A file whose path is a prefix of the folder's moves in.
    RearrangeAssetsCommand into(workspace);
    into.setAssets({ kick });
    into.setDestination(old);
    into.execute();
    EXPECT_TRUE(into.succeeded());
    EXPECT_EQ(kick->assetPath(), QStringLiteral("kick.wav.old/kick.wav"));

    // A folder into its own sub-folder, and a file into the folder it is in, do nothing and ask nothing.
    {
        // No box may come up here; one that did would be cancelled and leave its text in `boxes`.
        auto watcher = answer(QStringLiteral("Cancel"));
        RearrangeAssetsCommand same(workspace);
        same.setAssets({ kick });
        same.setDestination(old);
        same.execute();
        EXPECT_TRUE(same.succeeded());
        EXPECT_EQ(kick->assetPath(), QStringLiteral("kick.wav.old/kick.wav"));
        RearrangeAssetsCommand nested(workspace);
        // Music/ cannot go into Music/Inner/ and stays, while kick.wav moves from kick.wav.old/ in
        // the same command: an asset that is skipped does not hold up the others.
        nested.setAssets({ music, kick });
        nested.setDestination(inner);
        nested.execute();
    }
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(music->assetPath(), QStringLiteral("Music/"));
    EXPECT_EQ(kick->assetPath(), QStringLiteral("Music/Inner/kick.wav")) << "the file still moves";
}

// Every import reads a file's header in one place first: a file that cannot be read, has more channels than a
// sound, is no audio or does not read as audio is refused with its reason and nothing of it is copied or made; one
// cut short is imported and named. The command tells each in its box.
TEST_F(ImportAudioFilesCommandTest, AFileTheImportCannotTakeWellIsNamedWithItsReasonOnEveryWayIn)
{
    // Numbers the pass, so that each bad file gets folders of its own, Direct0/ and Command0/,
    // then Direct1/ and Command1/, and no result can clash with an earlier one.
    int n = 0;
    for (const bad_import_files::BadFile& bad : bad_import_files::badFiles()) {
        SCOPED_TRACE(bad.what);
        const QString path = outside.filePath(bad.name);
        ASSERT_TRUE(bad.make(path));

        // Where every import passes.
        const QString target = QStringLiteral("Direct%1/").arg(n) + bad.name;
        QStringList errors;
        QStringList warnings;
        // Called directly, the import shows no box: a refusal comes back as nullptr with an entry
        // in `errors`, a cut file as an asset with an entry in `warnings`.
        AudioFile* file = master->importAudioFile(path, target, errors, &warnings);
        if (bad.imported) {
            ASSERT_NE(file, nullptr) << errors.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(warnings, QStringList { QStringLiteral("The audio file \"%1\" is cut short: %2. It is imported with "
                                                             "what it holds.").arg(path, bad.said) });
            // The file's properties are known even though its data ends early.
            EXPECT_EQ(file->channelCount(), 1);
        } else {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(errors, QStringList { QStringLiteral("Cannot import \"%1\": %2.").arg(path, bad.said) });
            EXPECT_TRUE(warnings.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(onDisk(target)));
            EXPECT_EQ(master->findAsset(target, false), nullptr);
        }

        // The import command (the asset browser's, a drop onto the deck or an event's track).
        boxes.clear();
        {
            auto watcher = answer(QString());
            // Goes to a different folder than the direct import above, so a cut file already
            // imported there is not in the way.
            ImportAudioFilesCommand import(workspace, { path }, QStringLiteral("Command%1/").arg(n));
            import.execute();
            EXPECT_EQ(import.succeeded(), bad.imported);
            EXPECT_EQ(import.importedAudioFiles().size(), bad.imported ? 1 : 0);
        }
        // Exactly one box in either case, be it the notice about a cut file or the refusal.
        ASSERT_EQ(boxes.size(), 1);
        // Named with its reason: beside its path, or as the explanation of the group of its kind.
        const QString& text = boxes.first().second;
        // The first form is the path with its reason in parentheses. In the second the path has an
        // indented line to itself and the reason is in the sentence above the group; only the part
        // of `said` from its first parenthesis on is looked for, so the words before it may
        // differ. The test for a parenthesis makes sure there is a place to cut.
        EXPECT_TRUE(text.contains(QStringLiteral("%1 (%2)").arg(path, bad.said))
            || (text.contains(QStringLiteral("\n    ") + path) && bad.said.contains(QLatin1Char('('))
                && text.contains(bad.said.mid(bad.said.indexOf(QLatin1Char('('))))))
            << text.toStdString();
        // A refused file leaves nothing at its target, and a cut one is there under its own name
        // without a suffix.
        EXPECT_EQ(QFileInfo::exists(onDisk(QStringLiteral("Command%1/").arg(n) + bad.name)), bad.imported);
        ++n;
    }
}
