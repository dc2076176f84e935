// Audio tables: entries from a keys file or from the audio files of the source folder, keys
// made of folder path and base name, the source folder's resolution, and the change signals.
#include "ProjectModelTestSupport.h"

#include "AppStyleProperties.h"
#include "Model/AudioTable.h"
#include "Model/EncodingSetting.h"
#include "UndoStack.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <initializer_list>

namespace {

// Tests fill a temporary folder, point the table at it with use() and compare entries(), which
// maps each key to a file path relative to the source folder when the folder is scanned.
class AudioTableTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        // The audio file patterns come from the style properties.
        initAppStyleResource();
        QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        setAppStyleProperties(loadAppStyleProperties(style));
        ASSERT_TRUE(disk.isValid());
        table = make<AudioTable>("AudioTable");
        ASSERT_NE(table, nullptr);
    }

    // Empty files (and their folders) below the temporary folder.
    void createFiles(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const QString path = disk.filePath(QString::fromLatin1(name));
            // Opening a file for writing does not create its folder, so "sub/deeper/d.flac" needs
            // "sub/deeper" made first. The files stay at zero bytes, which is enough because the
            // scan lists them without any audio in them.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << name;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        }
    }

    void writeFile(const char* name, const QByteArray& content)
    {
        // The file is flushed and closed when it goes out of scope, so the content is on disk
        // before the caller points the table at the folder. Unlike createFiles(), this makes no
        // folders.
        QFile file(disk.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void use(const QString& folder, bool subFolders = false)
    {
        // Both properties change inside one edit, so a single undo takes both back; the undo test
        // at the end relies on that.
        edit([&] {
            table->setSourceDirectory(folder);
            table->setIncludeSubDirectories(subFolders);
        });
    }

    using Entries = QMap<QString, QString>;

    // The folder and its content are deleted with the fixture, and every test gets a new fixture,
    // so files of one test are not seen by the next.
    QTemporaryDir disk;
    AudioTable* table = nullptr;
};

} // namespace

TEST_F(AudioTableTest, ScannedFilesAreKeyedByFolderPathAndBaseName)
{
    // Only the last suffix is cut from a key: "x.y.wav" gives "x.y". "LOUD.WAV" is matched despite
    // its upper case and keeps it in the key, while "readme.txt" matches no audio pattern and must
    // not appear.
    createFiles({ "a.wav", "b.ogg", "readme.txt", "x.y.wav", "LOUD.WAV", "sub/c.wav", "sub/deeper/d.flac",
        "sub/.hidden/e.mp3" });
    struct Case
    {
        const char* what;
        bool subFolders;
        Entries expected;
    };
    const Entries top { { QStringLiteral("a"), QStringLiteral("a.wav") }, { QStringLiteral("b"), QStringLiteral("b.ogg") },
        { QStringLiteral("x.y"), QStringLiteral("x.y.wav") }, { QStringLiteral("LOUD"), QStringLiteral("LOUD.WAV") } };
    Entries all = top;
    all.insert(QStringLiteral("sub/c"), QStringLiteral("sub/c.wav"));
    all.insert(QStringLiteral("sub/deeper/d"), QStringLiteral("sub/deeper/d.flac"));
    all.insert(QStringLiteral("sub/.hidden/e"), QStringLiteral("sub/.hidden/e.mp3"));
    const Case cases[] = {
        { "the folder alone", false, top },
        { "with sub-folders, hidden ones included", true, all },
    };
    // The same table serves both cases, so the second pass also shows that switching sub-folders
    // on changes the entries of a folder already in use.
    for (const Case& c : cases) {
        use(disk.path(), c.subFolders);
        EXPECT_EQ(table->entries(), c.expected) << c.what;
    }
}

TEST_F(AudioTableTest, OfTwoFilesWithOneKeyTheLaterByNameWinsEveryTime)
{
    // All three files have the key "a". By name the order is a.flac, a.ogg, a.wav, so the last one
    // stays; creation order would have left a.flac.
    createFiles({ "a.wav", "a.ogg", "a.flac" });
    use(disk.path());
    EXPECT_EQ(table->entries(), (Entries { { QStringLiteral("a"), QStringLiteral("a.wav") } }));
}

TEST_F(AudioTableTest, AKeysFileDecidesAlone)
{
    // A scan would list this file as "beside", so its absence below proves that the keys file
    // replaces the scan and does not add to it.
    createFiles({ "beside.wav" });
    // Blanks around key and path are trimmed. "a,b,c" has one part too many and is dropped, the
    // doubled comma counts as one separator, and ",leading.wav" is left with a single part. The
    // second "hit" line replaces the first.
    writeFile("keys.txt",
        " hit , sfx/hit_01.wav \n"
        "no comma here\n"
        "a,b,c\n"
        "double,,sfx/double.wav\n"
        ",leading.wav\n"
        "hit,sfx/hit_02.wav\n");
    use(disk.path(), true);
    EXPECT_EQ(table->entries(),
        (Entries { { QStringLiteral("hit"), QStringLiteral("sfx/hit_02.wav") },
            { QStringLiteral("double"), QStringLiteral("sfx/double.wav") } }));
}

TEST_F(AudioTableTest, AKeysFileThatCannotBeReadLeavesTheScan)
{
    createFiles({ "a.wav" });
    // A folder named keys.txt exists but cannot be opened as a file, whatever rights the test runs
    // with.
    ASSERT_TRUE(QDir(disk.path()).mkdir(QStringLiteral("keys.txt")));
    use(disk.path());
    EXPECT_EQ(table->entries(), (Entries { { QStringLiteral("a"), QStringLiteral("a.wav") } }));
}

TEST_F(AudioTableTest, AFolderLinkBackToAnAncestorIsScannedOnce)
{
    createFiles({ "top.wav", "sub/inner.wav" });
    // Followed blindly, this link would lead through sub/loop/sub/loop without end. The second
    // link is no cycle, only another way to the same folder.
    ASSERT_TRUE(QFile::link(disk.path(), disk.filePath(QStringLiteral("sub/loop"))));
    ASSERT_TRUE(QFile::link(disk.filePath(QStringLiteral("sub")), disk.filePath(QStringLiteral("again"))));
    use(disk.path(), true);
    // The test leaves open whether inner.wav is keyed below "sub" or "again", and checks only the
    // total: one entry for top.wav and one for inner.wav.
    const Entries entries = table->entries();
    EXPECT_EQ(entries.value(QStringLiteral("top")), QStringLiteral("top.wav"));
    EXPECT_EQ(entries.values().count(QStringLiteral("top.wav")), 1);
    // The sub-folder is reached twice (as itself and through "again") and listed once.
    EXPECT_EQ(entries.size(), 2);
}

TEST_F(AudioTableTest, TheSourceFolderExpandsVariablesAndResolvesAgainstTheProject)
{
    createFiles({ "sounds/a.wav" });
    // The variable belongs to the whole process. It stays set until folder and entries have been
    // read, then is removed so that later tests do not see it.
    qputenv("ZEVO_AUDIO_TABLE_TEST", disk.path().toUtf8());
    use(QStringLiteral("$(ZEVO_AUDIO_TABLE_TEST)/sounds"));
    EXPECT_EQ(table->sourceFolder().absolutePath(), disk.filePath(QStringLiteral("sounds")));
    EXPECT_EQ(table->entries(), (Entries { { QStringLiteral("a"), QStringLiteral("a.wav") } }));
    qunsetenv("ZEVO_AUDIO_TABLE_TEST");

    // A relative folder lies in the project folder.
    ASSERT_TRUE(QDir(projectFolder()).mkpath(QStringLiteral("Tables")));
    QFile file(QDir(projectFolder()).filePath(QStringLiteral("Tables/b.ogg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    use(QStringLiteral("Tables"));
    EXPECT_EQ(table->sourceFolder().absolutePath(), QDir(projectFolder()).filePath(QStringLiteral("Tables")));
    EXPECT_EQ(table->entries(), (Entries { { QStringLiteral("b"), QStringLiteral("b.ogg") } }));

    // Nothing to list: no folder set, a missing folder, an empty folder.
    for (const QString& folder : { QString(), disk.filePath(QStringLiteral("missing")), disk.filePath(QStringLiteral("empty")) }) {
        QDir().mkpath(disk.filePath(QStringLiteral("empty")));
        // The first pass starts with the entry "b" still listed from above, so an empty result
        // also shows that old entries are not kept.
        use(folder);
        EXPECT_TRUE(table->entries().isEmpty()) << folder.toStdString();
    }
}

TEST_F(AudioTableTest, ChangesAreAnnouncedThroughUndoToo)
{
    // Relationship changes are announced inside the object graph: the table joins a bank.
    auto* bank = make<ManagedObject>("Bank");
    ASSERT_NE(bank, nullptr);
    edit([&] { bank->addRelationshipDestination("audioTable", table); });
    ASSERT_TRUE(table->isInGraph());
    QSignalSpy folder(table, &AudioTable::sourceDirectoryChanged);
    QSignalSpy sub(table, &AudioTable::includeSubDirectoriesChanged);
    use(QStringLiteral("One"), true);
    ASSERT_EQ(folder.count(), 1);
    EXPECT_EQ(folder.last().at(0).toString(), QStringLiteral("One"));
    ASSERT_EQ(sub.count(), 1);
    EXPECT_TRUE(sub.last().at(0).toBool());
    // The one undo reverts folder and sub-folder flag together, and each signal carries the
    // restored value: an empty path and false.
    project->dataSet->undoStack()->undo();
    ASSERT_EQ(folder.count(), 2);
    EXPECT_EQ(folder.last().at(0).toString(), QString());
    EXPECT_FALSE(sub.last().at(0).toBool());

    QList<EncodingSetting*> added;
    QList<EncodingSetting*> removed;
    // Context object for both connections: it is destroyed before the lists the lambdas capture,
    // so neither lambda can run on a dead list.
    QObject listening;
    QObject::connect(table, &AudioTable::encodingSettingAdded, &listening, [&](EncodingSetting* s) { added.append(s); });
    QObject::connect(table, &AudioTable::encodingSettingRemoved, &listening, [&](EncodingSetting* s) { removed.append(s); });
    ManagedObject* platform = workspace->relationshipDestinations("platforms").value(0);
    ASSERT_NE(platform, nullptr);
    // The platform is set while the setting is being made, so the setting already has it when it
    // joins the table.
    auto* setting = make<EncodingSetting>(
        "EncodingSetting", [&](ManagedObject* object) { object->addRelationshipDestination("platform", platform); });
    ASSERT_NE(setting, nullptr);
    edit([&] { table->addRelationshipDestination("encodingSettings", setting); });
    EXPECT_EQ(added, QList<EncodingSetting*> { setting });
    edit([&] { table->removeRelationshipDestination("encodingSettings", setting); });
    EXPECT_EQ(removed, QList<EncodingSetting*> { setting });
}
