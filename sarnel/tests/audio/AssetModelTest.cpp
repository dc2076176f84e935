// Assets and the master asset folder on a real project: paths and moves with their files,
// refused paths that are never touched, the assets folder's place, the path index with its
// conflicts, free paths and copies into the folder.
#include "AssetTestSupport.h"

#include "AudioBin/AssetTreeModel.h"
#include "AppStyleProperties.h"
#include "FileSystem.h"
#include "RecursiveFileSystemScanner.h"

#include <QSettings>
#include <QSignalSpy>

namespace {

// Adds the application's style properties to the project fixture. They are set after the project
// exists and before the test body first asks for the tree model or the scanner.
class AssetModelTest : public AssetProjectTest
{
protected:
    void SetUp() override
    {
        AssetProjectTest::SetUp();
        initAppStyleResource();
        // initAppStyleResource() has to run first: QSettings gives no error for a file it can't
        // find, it merely yields no values, and the style would then be loaded from nothing.
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));
    }
};

} // namespace

// Renames the outermost of two nested folders and expects the new prefix on everything below:
// "A/x/y.wav" loses "A/", gains "B/" and becomes "B/x/y.wav". The asset objects stay the same;
// their path text, their files and the path index have to change together.
TEST_F(AssetModelTest, RenamingAFolderMovesEverythingBelowItFilesFirst)
{
    ASSERT_TRUE(writeFile(QStringLiteral("A/x/y.wav")));
    ASSERT_TRUE(writeFile(QStringLiteral("A/z.wav")));
    // Both folders are assets of their own, so the rename has to reach a nested folder asset as
    // well as files at two depths.
    EncodableAsset* top = folder(QStringLiteral("A/"));
    EncodableAsset* inner = folder(QStringLiteral("A/x/"));
    AudioFile* deep = audioFile(QStringLiteral("A/x/y.wav"));
    AudioFile* beside = audioFile(QStringLiteral("A/z.wav"));
    ASSERT_TRUE(top && inner && deep && beside);

    QStringList errors;
    ASSERT_TRUE(top->setAssetPath(QStringLiteral("B/"), errors)) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(inner->assetPath(), QStringLiteral("B/x/"));
    EXPECT_EQ(deep->assetPath(), QStringLiteral("B/x/y.wav"));
    EXPECT_EQ(beside->assetPath(), QStringLiteral("B/z.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("B/x/y.wav"))));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("A/x/y.wav"))));
    // The index must hold the new path and drop the old one. The false argument limits the search
    // to paths, so a match by file content can't hide a stale entry.
    EXPECT_EQ(master->findAsset(QStringLiteral("B/x/y.wav"), false), deep);
    EXPECT_EQ(master->findAsset(QStringLiteral("b/X/Y.WAV"), false), deep); // names ignore case
    EXPECT_EQ(master->findAsset(QStringLiteral("A/x/y.wav"), false), nullptr);
    EXPECT_EQ(deep->enclosingFolder(), inner);
    // The parent path of "B/" is empty, so a top-level folder has no enclosing folder asset.
    EXPECT_EQ(top->enclosingFolder(), nullptr);
    EXPECT_EQ(deep->absoluteFilePath(), onDisk(QStringLiteral("B/x/y.wav")));
}

// Contrasts two meanings of setAssetPath(). For an asset connected to the project it acts on the
// disk, and an empty path deletes the file. For a detached asset it changes the stored text and
// leaves the disk alone.
TEST_F(AssetModelTest, AnEmptyPathRemovesTheFileAndAnUnimportedAssetOnlyChangesItsText)
{
    ASSERT_TRUE(writeFile(QStringLiteral("gone.wav")));
    AudioFile* file = audioFile(QStringLiteral("gone.wav"));
    QStringList errors;
    ASSERT_TRUE(file->setAssetPath(QString(), errors));
    EXPECT_TRUE(file->assetPath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("gone.wav"))));

    ASSERT_TRUE(writeFile(QStringLiteral("loose.wav")));
    // The second argument makes the asset detached, which shows as the Removed state. The next
    // assertion pins that precondition, without which the rest would test an ordinary move.
    AudioFile* loose = audioFile(QStringLiteral("loose.wav"), true);
    ASSERT_EQ(loose->state(), ManagedObject::Removed);
    ASSERT_TRUE(loose->setAssetPath(QStringLiteral("elsewhere/loose.wav"), errors));
    EXPECT_EQ(loose->assetPath(), QStringLiteral("elsewhere/loose.wav"));
    // The file is still under its old name although the asset now names another path, so path and
    // disk differ on purpose here.
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("loose.wav"))));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("elsewhere/loose.wav"))));
}

TEST_F(AssetModelTest, AMoveNeverOverwritesAnotherFileOfTheAssetsFolder)
{
    // The two files differ in length, 8000 frames against 4000. If the move replaced b.wav with
    // a.wav, the size comparison below would show it.
    ASSERT_TRUE(writeFile(QStringLiteral("a.wav"), 8000));
    ASSERT_TRUE(writeFile(QStringLiteral("b.wav"), 4000));
    AudioFile* a = audioFile(QStringLiteral("a.wav"));
    const qint64 bSize = QFileInfo(onDisk(QStringLiteral("b.wav"))).size();
    QStringList errors;
    EXPECT_FALSE(a->setAssetPath(QStringLiteral("b.wav"), errors));
    EXPECT_EQ(errors, QStringList { "\"b.wav\" already exists in the assets folder." });
    // A refused move must leave the asset as it was: the old path is kept, so the asset still
    // points at its own file.
    EXPECT_EQ(a->assetPath(), QStringLiteral("a.wav"));
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("a.wav"))));
    EXPECT_EQ(QFileInfo(onDisk(QStringLiteral("b.wav"))).size(), bSize);
    // A free name is taken as before.
    errors.clear();
    EXPECT_TRUE(a->setAssetPath(QStringLiteral("c.wav"), errors)) << errors.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(onDisk(QStringLiteral("c.wav"))));
}

// Covers two kinds of refusal: paths whose text is not acceptable, and a path whose text is fine
// but which leaves the folder through a link. Real audio files lie at the places outside, so a
// path that was followed by mistake would give channels or a missing file, not pass unnoticed.
TEST_F(AssetModelTest, RefusedPathsAreMissingAndTheirFilesAreNeverTouched)
{
    // A file beside the assets folder that a path leading out would reach.
    QDir projectFolder = assets();
    projectFolder.cdUp();
    const QString outside = projectFolder.absoluteFilePath(QStringLiteral("x.wav"));
    WavFixture().writeSine(outside, 800, 440.0);
    ASSERT_TRUE(QDir().mkpath(projectFolder.absoluteFilePath(QStringLiteral("elsewhere"))));
    WavFixture().writeSine(projectFolder.absoluteFilePath(QStringLiteral("elsewhere/x.wav")), 800, 440.0);
    // The first argument is the target and the second the link to create, so "link" inside the
    // assets folder leads to "elsewhere" beside it.
    ASSERT_TRUE(QFile::link(projectFolder.absoluteFilePath(QStringLiteral("elsewhere")), onDisk(QStringLiteral("link"))));

    // In order: a step up out of the folder, an absolute path, a backslash, a drive letter, and an
    // empty part between two slashes.
    const char* refused[] = { "../x.wav", "/etc/x.wav", "a\\b.wav", "C:/x.wav", "a//b.wav" };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // No placeholder.wav is written. The name only gets the asset created, before its path is
        // replaced by the refused text.
        AudioFile* file = audioFile(QStringLiteral("placeholder.wav"));
        // As a project file would give it.
        file->setPropertyValue("assetPath", QString::fromLatin1(text));
        // The refused text is kept as it was given. The refusal shows in the empty absolute path
        // and the missing status, so the project's data isn't silently rewritten.
        EXPECT_EQ(file->assetPath(), QString::fromLatin1(text));
        EXPECT_TRUE(file->absoluteFilePath().isEmpty());
        EXPECT_EQ(file->fileStatus(), AssetMissing);
        QStringList errors;
        // Even a good new path is refused while the current one is bad, because the move would
        // have to take its source from the refused place.
        EXPECT_FALSE(file->setAssetPath(QStringLiteral("moved.wav"), errors));
        EXPECT_FALSE(errors.isEmpty());
        EXPECT_FALSE(file->setAssetPath(QString::fromLatin1(text), errors));
        file->reloadFileInfo();
        EXPECT_EQ(file->fileStatus(), AssetMissing);
        // For "../x.wav" a readable file does exist at that place, so zero channels means it was
        // not opened, not that it was absent.
        EXPECT_EQ(file->channelCount(), 0);
    }

    // A path that leads out through a link: never read, moved or removed.
    AudioFile* linked = audioFile(QStringLiteral("link/x.wav"));
    EXPECT_TRUE(linked->absoluteFilePath().isEmpty());
    EXPECT_EQ(linked->fileStatus(), AssetMissing);
    EXPECT_EQ(linked->channelCount(), 0);
    QStringList errors;
    EXPECT_EQ(linked->assetPath(), QStringLiteral("link/x.wav"));
    // An empty path would normally delete the file. Here it must fail, and the check of
    // elsewhere/x.wav below confirms that the file behind the link survived.
    EXPECT_FALSE(linked->setAssetPath(QString(), errors));
    EXPECT_FALSE(errors.isEmpty());
    // The source is a good file, so the only ground for refusing this copy is that its target
    // would be written through the link.
    EXPECT_FALSE(master->copyFileIntoAssetsFolder(outside, QStringLiteral("link/copy.wav"), errors));
    EXPECT_FALSE(QFileInfo::exists(projectFolder.absoluteFilePath(QStringLiteral("elsewhere/copy.wav"))));

    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(projectFolder.absoluteFilePath(QStringLiteral("elsewhere/x.wav"))));
    EXPECT_FALSE(QFileInfo::exists(onDisk(QStringLiteral("moved.wav"))));
}

// Three forms of the assetDirectory entry: empty gives "Assets" in the project folder, a relative
// name is taken from the project folder, and $(NAME) is replaced by the environment variable. With
// the variable set to the temporary folder, the last entry becomes its "Game" subfolder, outside
// the project.
TEST_F(AssetModelTest, TheAssetsFolderFollowsItsEntry)
{
    QDir projectFolder = project->fileSystem()->sourceDirectory();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // Set before the entry that names it is applied, and unset at the end because the environment
    // is shared by all tests in the process.
    qputenv("SARNEL_TEST_MEDIA", elsewhere.path().toUtf8());
    struct Case {
        QString entry;
        QString folder;
    } cases[] = {
        { QString(), projectFolder.absoluteFilePath(QStringLiteral("Assets")) },
        { QStringLiteral("Media"), projectFolder.absoluteFilePath(QStringLiteral("Media")) },
        { QStringLiteral("$(SARNEL_TEST_MEDIA)/Game"), QDir(elsewhere.path()).absoluteFilePath(QStringLiteral("Game")) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        master->setPropertyValue("assetDirectory", c.entry);
        // Both sides are cleaned so that a doubled or trailing slash in the text doesn't count as
        // a different folder.
        EXPECT_EQ(QDir::cleanPath(master->assetsFolder().absolutePath()), QDir::cleanPath(c.folder));
    }
    qunsetenv("SARNEL_TEST_MEDIA");
}

// Calls the add and remove functions directly, without the scanner, to check the filter alone. One
// of four paths passes. "Loud.WAV" is left out by its upper-case suffix, so this filter minds
// letter case although path lookups don't.
TEST_F(AssetModelTest, FilesOnDiskAreListedUnlessStagedOrOfAnotherKind)
{
    ASSERT_TRUE(writeFile(QStringLiteral("found.wav")));
    ASSERT_TRUE(writeFile(QStringLiteral("Loud.WAV")));
    ASSERT_TRUE(writeFile(QStringLiteral(".unsaved/staged.wav")));
    QFile text(onDisk(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    for (const char* path : { "found.wav", "Loud.WAV", ".unsaved/staged.wav", "notes.txt" })
        master->addAssetFromFileOnDisk(QString::fromLatin1(path));
    AssetTreeModel* tree = master->treeModel();
    EXPECT_TRUE(tree->containsPath(QStringLiteral("found.wav")));
    EXPECT_EQ(tree->assetForPath(QStringLiteral("found.wav")), nullptr); // a placeholder row
    EXPECT_FALSE(tree->containsPath(QStringLiteral("Loud.WAV")));
    EXPECT_FALSE(tree->containsPath(QStringLiteral(".unsaved/staged.wav")));
    EXPECT_FALSE(tree->containsPath(QStringLiteral("notes.txt")));

    master->removeAssetFromFileOnDisk(QStringLiteral("found.wav"));
    EXPECT_FALSE(tree->containsPath(QStringLiteral("found.wav")));
}

// Runs the real scanner and compares what it reports with what the tree shows. The scanner reports
// three files, the tree takes only found.wav, so the filter sits after the scanner's signal.
TEST_F(AssetModelTest, TheScanListsFilesOnDiskAndFollowsTheirComingAndGoing)
{
    ASSERT_TRUE(writeFile(QStringLiteral("found.wav")));
    ASSERT_TRUE(writeFile(QStringLiteral("Loud.WAV")));
    ASSERT_TRUE(writeFile(QStringLiteral(".unsaved/staged.wav")));
    // The asset is made before the scan starts, so its path is already known when the scanner
    // meets the file.
    AudioFile* imported = audioFile(QStringLiteral("Music/kept.wav"));
    ASSERT_TRUE(writeFile(QStringLiteral("Music/kept.wav")));
    AssetTreeModel* tree = master->treeModel();

    // Re-rooting starts a scan that lists what is on disk and not imported.
    QSignalSpy found(master->scanner(), &DirectoryChangeSignaler::newFileFound);
    master->updateFileSystemSourceDirectory();
    // Each wait() ends at the next signal. When five seconds pass without one it returns false and
    // ends the loop, and the comparison below then shows what is lacking.
    while (found.count() < 3 && found.wait(5000)) { }
    QStringList reported;
    for (const QList<QVariant>& signal : qAsConst(found))
        reported << signal.at(0).toString();
    // Sorted because the order in which a scan meets files isn't fixed. The comparison is by
    // character code, so "." comes before "L" and "L" before "f".
    reported.sort();
    // A known path is not new.
    EXPECT_EQ(reported, QStringList({ QStringLiteral(".unsaved/staged.wav"), QStringLiteral("Loud.WAV"),
                                      QStringLiteral("found.wav") }));
    EXPECT_TRUE(tree->containsPath(QStringLiteral("found.wav")));
    EXPECT_EQ(tree->assetForPath(QStringLiteral("found.wav")), nullptr);
    EXPECT_FALSE(tree->containsPath(QStringLiteral("Loud.WAV")));
    EXPECT_FALSE(tree->containsPath(QStringLiteral(".unsaved/staged.wav")));
    EXPECT_EQ(tree->assetForPath(QStringLiteral("Music/kept.wav")), imported);

    // A file copied in later shows up; one deleted leaves.
    found.clear();
    ASSERT_TRUE(writeFile(QStringLiteral("later.wav")));
    ASSERT_TRUE(found.wait(10000));
    EXPECT_EQ(found.at(0).at(0).toString(), QStringLiteral("later.wav"));
    EXPECT_TRUE(tree->containsPath(QStringLiteral("later.wav")));
    QSignalSpy removed(master->scanner(), &DirectoryChangeSignaler::fileRemoved);
    ASSERT_TRUE(QFile::remove(onDisk(QStringLiteral("found.wav"))));
    ASSERT_TRUE(removed.wait(10000));
    EXPECT_EQ(removed.at(0).at(0).toString(), QStringLiteral("found.wav"));
    EXPECT_FALSE(tree->containsPath(QStringLiteral("found.wav")));
}

// Registers two assets under one path. pathConflicts() lists every claimant, not just the later
// one, and the entry must vanish as soon as a single claimant is left.
TEST_F(AssetModelTest, TwoAssetsOfOnePathAreAConflictUntilOneLeaves)
{
    AudioFile* first = audioFile(QStringLiteral("Music/a.wav"));
    AudioFile* second = audioFile(QStringLiteral("Music/a.wav"));
    ASSERT_TRUE(first->isConnectedToGraph() && second->isConnectedToGraph());
    const QList<Asset*> claimants = master->pathConflicts().values(QStringLiteral("Music/a.wav"));
    EXPECT_EQ(claimants.size(), 2);
    EXPECT_TRUE(claimants.contains(first) && claimants.contains(second));
    // The asset is passed along with the path because the path alone wouldn't tell which of the
    // two leaves.
    master->unregisterAssetPath(QStringLiteral("Music/a.wav"), second);
    EXPECT_FALSE(master->pathConflicts().contains(QStringLiteral("Music/a.wav")));
    EXPECT_EQ(master->findAsset(QStringLiteral("Music/a.wav"), false), first);
}

// A taken name gets a number starting at 2, placed before the suffix. Names clash only within the
// same folder and suffix, and letter case is ignored.
TEST_F(AssetModelTest, FreePathsCountFilesOfTheSameSuffixWithoutLetterCase)
{
    for (const char* path : { "a.wav", "a.WAV", "a.ogg", "Music/rain.wav", "Music/Rain (2).wav" }) {
        ASSERT_TRUE(writeFile(QString::fromLatin1(path)));
        master->treeModel()->addOrReplacePath(QString::fromLatin1(path), nullptr);
    }
    // a.wav is taken, so 2 is tried and is free. The a.WAV entry doesn't push the number to 3: it
    // is the first free number, not a count of files.
    EXPECT_EQ(master->uniqueAssetPath(QStringLiteral("a.wav")), QStringLiteral("a (2).wav"));
    EXPECT_EQ(master->uniqueAssetPath(QStringLiteral("a.mp3")), QStringLiteral("a.mp3"));
    // "rain.wav" is taken and "Rain (2).wav" blocks number 2 despite its capital letter, which
    // leaves 3.
    EXPECT_EQ(master->uniqueAssetPath(QStringLiteral("Music/rain.wav")), QStringLiteral("Music/rain (3).wav"));
    EXPECT_EQ(master->uniqueAssetPath(QStringLiteral("Other/rain.wav")), QStringLiteral("Other/rain.wav"));
}

// The second argument of findAsset() allows a search by content for files outside the folder. A
// match needs the same name and the same bytes, and only assets at the top level are considered.
TEST_F(AssetModelTest, AFileOutsideIsFoundByContentOnlyAtTheTopLevelAndOnlyWhenAsked)
{
    ASSERT_TRUE(writeFile(QStringLiteral("kick.wav")));
    ASSERT_TRUE(writeFile(QStringLiteral("Drums/snare.wav"), 4000));
    AudioFile* kick = audioFile(QStringLiteral("kick.wav"));
    audioFile(QStringLiteral("Drums/snare.wav"));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    ASSERT_TRUE(QFile::copy(onDisk(QStringLiteral("kick.wav")), outside.filePath(QStringLiteral("kick.wav"))));
    ASSERT_TRUE(QFile::copy(onDisk(QStringLiteral("Drums/snare.wav")), outside.filePath(QStringLiteral("snare.wav"))));
    ASSERT_TRUE(QFile::copy(onDisk(QStringLiteral("kick.wav")), outside.filePath(QStringLiteral("other.wav"))));
    EXPECT_EQ(master->findAsset(outside.filePath(QStringLiteral("kick.wav")), true), kick);
    EXPECT_EQ(master->findAsset(outside.filePath(QStringLiteral("kick.wav")), false), nullptr);
    // The same name and bytes exist as Drums/snare.wav, but that asset lies in a subfolder and so
    // isn't found.
    EXPECT_EQ(master->findAsset(outside.filePath(QStringLiteral("snare.wav")), true), nullptr);
    EXPECT_EQ(master->findAsset(outside.filePath(QStringLiteral("other.wav")), true), nullptr); // same bytes, other name
    EXPECT_FALSE(kick->isSameFile(outside.filePath(QStringLiteral("other.wav"))));
    // An absolute path below the assets folder is matched as an asset path, so this works with the
    // content search turned off.
    EXPECT_EQ(master->findAsset(onDisk(QStringLiteral("kick.wav")), false), kick); // absolute inside
}

// Checks a copy that spans several blocks, then the failures. In either case the staging folder
// must be gone afterwards, and the source is copied, not moved.
TEST_F(AssetModelTest, CopiesIntoTheAssetsFolderGoThroughTheStagingFolderInBlocks)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString source = outside.filePath(QStringLiteral("long.wav"));
    WavFixture wav;
    ASSERT_TRUE(wav.writeSine(source, 1500000, 220.0)); // about 3 MB: several blocks
    QStringList errors;
    ASSERT_TRUE(master->copyFileIntoAssetsFolder(source, QStringLiteral("Imported/long.wav"), errors))
        << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty());
    QFile a(source), b(onDisk(QStringLiteral("Imported/long.wav")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Compares every byte, since a block lost, repeated or cut short need not show in the file's
    // header.
    EXPECT_TRUE(a.readAll() == b.readAll());
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_FALSE(master->assetFileSystem()->unsavedDirectory().exists());

    EXPECT_FALSE(master->copyFileIntoAssetsFolder(outside.filePath(QStringLiteral("none.wav")),
                                                  QStringLiteral("none.wav"), errors));
    // errors was empty after the successful copy, so exactly one entry means the failed open is
    // reported once.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Failed to open")));
    EXPECT_FALSE(master->assetFileSystem()->unsavedDirectory().exists());
    // The first two lead out of the assets folder. "Folder/" is an acceptable asset path, but it
    // names a folder and so can't be the target of a file copy.
    for (const char* bad : { "../escape.wav", "/tmp/escape.wav", "Folder/" })
        EXPECT_FALSE(master->copyFileIntoAssetsFolder(source, QString::fromLatin1(bad), errors)) << bad;
}
