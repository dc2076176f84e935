// Building banks: the twin a bank writes through, the files a build may touch, and the
// browser rows a bank announces for its audio table and events.
#include "ProjectModelTestSupport.h"

#include "AppStyleProperties.h"
#include "Model/Bank.h"
#include "Model/BankAudioTable.h"
#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/NewObject.h"
#include "Model/Platform.h"
#include "Model/MixerGroup.h"
#include "Model/MixerReturn.h"
#include "Model/MixerStrip.h"
#include "Model/MixerVCA.h"
#include "Model/Runtime/RuntimeBank.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeStrip.h"

#include "zevo_bankmodel.h"
#include "zevo.h"
#include "zevo_sarnel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Gives each test a bank folder, a platform and an output folder of its own. No sound system is
// asked for here, so builds stop before writing; BankWriteTest turns it on.
class BankBuildTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        folder = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder());
        ASSERT_NE(folder, nullptr);
        // For an empty list value(0) is null and the cast keeps it null, so a project without
        // platforms stops at the assertion below.
        platform = qobject_cast<Platform*>(workspace->platforms().value(0));
        ASSERT_NE(platform, nullptr);
        // The output folder sits inside a folder of the test's own, so "beside it" holds only what a build
        // wrote there, not what other programs leave in the system's temporary folder.
        ASSERT_TRUE(root.isValid());
        outputPath = root.filePath(QStringLiteral("output"));
        ASSERT_TRUE(QDir().mkpath(outputPath));
        // The scope stays open until SetUp returns, so the property change falls inside it.
        UndoMacroScope scope(QStringLiteral("Output folder"));
        workspace->setPropertyValue("builtBanksOutputDirectory", outputPath);
    }

    // Returns null when the bank could not be made, so callers assert on the result. The name and
    // the place in the folder are set in one edit.
    Bank* newBank(const QString& name)
    {
        auto* bank = make<Bank>("Bank");
        if (bank)
            edit([&] {
                bank->setName(name);
                folder->addItem(bank);
            });
        return bank;
    }

    // Every file below the output folder and beside it.
    QStringList writtenFiles() const
    {
        // Looks directly in three folders, without descending: the output folder, the platform's
        // folder in it, and the parent of the output folder. The parent is where a bank named
        // "../Outside" could end up. A file may be listed twice if two of these are the same
        // folder, so the list serves to show that nothing was written, not to count.
        QStringList files;
        QDir outside(outputPath);
        outside.cdUp();
        for (const QDir& dir : { QDir(outputPath), platform->builtBanksDirectory().value(), outside }) {
            for (const QString& name : dir.entryList({ QStringLiteral("*.bank") }, QDir::Files))
                files.append(dir.filePath(name));
        }
        return files;
    }

    MasterBankFolder* folder = nullptr;
    Platform* platform = nullptr;
    QTemporaryDir root;
    QString outputPath;
};

} // namespace

TEST_F(BankBuildTest, ABankWithoutARuntimeOrPlatformWritesNothing)
{
    Bank* music = newBank(QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    // An ordinary bank gets a twin that is not the master bank's kind.
    EXPECT_EQ(qobject_cast<RuntimeMasterBank*>(music->runtimeBank()), nullptr);
    // Makes sure that the platform's folder lies in the output folder, so that the empty list at
    // the end is evidence about the right place.
    ASSERT_TRUE(platform->builtBanksDirectory().value().absolutePath().startsWith(QDir(outputPath).absolutePath()));
    // No sound system here: the twin is not valid and holds no tool bank.
    music->loadEvents();
    // A real platform does not help while the twin is invalid, and a null platform gives the same
    // result.
    EXPECT_EQ(music->build(platform, 88, 0), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(music->build(nullptr, 88, 0), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_TRUE(writtenFiles().isEmpty());
}

namespace {

// Banks written with a running sound system, loaded back through the public runtime.
class BankWriteTest : public BankBuildTest
{
protected:
    // With a sound system the twins can become valid and hold a tool bank, which a build needs.
    bool runsSoundSystem() const override { return true; }

    // Finds the master bank by its type, not its name, and returns null if the folder holds none.
    MasterBank* masterBank() const
    {
        for (Bank* bank : folder->banks()) {
            if (auto* found = qobject_cast<MasterBank*>(bank))
                return found;
        }
        return nullptr;
    }
    QString builtFile(const QString& name) const { return platform->builtBanksDirectory().value().filePath(name); }
    // A file that cannot be opened reads as empty, just like an empty one. Tests therefore check
    // that the bytes are not empty before comparing, or two missing files would count as equal.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Hidden files are included so that a leftover temporary file would show, and folders are left
    // out. Sorting by name lets tests compare with a fixed list.
    QStringList builtFiles() const
    {
        return platform->builtBanksDirectory().value().entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// A runtime of its own on a silent output, as a game would run one.
class GameRuntime
{
public:
    // The silent output is chosen on the engine before initialize, so the system starts without
    // needing a sound device. The checks are EXPECT because ASSERT returns from the function,
    // which a constructor does not allow.
    GameRuntime()
    {
        EXPECT_EQ(Zevo::Sarnel::System::create(&mSystem), ZEVO_OK);
        Zevo::System* engine = nullptr;
        EXPECT_EQ(mSystem->getLowLevelSystem(&engine), ZEVO_OK);
        EXPECT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        EXPECT_EQ(mSystem->initialize(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
    }
    ~GameRuntime() { EXPECT_EQ(mSystem->release(), ZEVO_OK); }
    // The bank pointer is dropped because the tests look things up through the system. The path is
    // turned into the local file name encoding first.
    ZEVO_RESULT load(const QString& path)
    {
        Zevo::Sarnel::Bank* bank = nullptr;
        return mSystem->loadBankFile(QFile::encodeName(path).constData(), 0, &bank);
    }
    // Any result other than ZEVO_OK becomes null, so tests can compare lookups as plain pointers.
    Zevo::Sarnel::Bus* bus(const char* path)
    {
        Zevo::Sarnel::Bus* found = nullptr;
        return mSystem->getBus(path, &found) == ZEVO_OK ? found : nullptr;
    }
    // Looking up by id works with the master bank alone, while a path also needs the strings bank.
    Zevo::Sarnel::Bus* bus(const QUuid& id)
    {
        const ZEVO_GUID guid = QUuid_toZevoGuid(id);
        Zevo::Sarnel::Bus* found = nullptr;
        return mSystem->getBusByID(&guid, &found) == ZEVO_OK ? found : nullptr;
    }

    Zevo::Sarnel::VCA* vca(const char* path)
    {
        Zevo::Sarnel::VCA* found = nullptr;
        return mSystem->getVCA(path, &found) == ZEVO_OK ? found : nullptr;
    }
    Zevo::Sarnel::VCA* vca(const QUuid& id)
    {
        const ZEVO_GUID guid = QUuid_toZevoGuid(id);
        Zevo::Sarnel::VCA* found = nullptr;
        return mSystem->getVCAByID(&guid, &found) == ZEVO_OK ? found : nullptr;
    }

private:
    Zevo::Sarnel::System* mSystem = nullptr;
};

} // namespace

// Loads the master bank first and the strings bank second, to show which of the two brings the
// buses and which brings their paths.
TEST_F(BankWriteTest, TheMasterBankAndItsStringsBankBringTheProjectBusesToAGame)
{
    MixerGroup* sfx = mixer->createGroupBus(QStringLiteral("SFX"));
    // SFX is passed as the parent, which is why the path expected further down is "bus:/SFX/UI".
    MixerGroup* ui = mixer->createGroupBus(QStringLiteral("UI"), sfx);
    MixerReturn* hall = mixer->createReturnBus(QStringLiteral("Hall"));
    ASSERT_TRUE(sfx && ui && hall);
    MasterBank* master = masterBank();
    ASSERT_NE(master, nullptr);
    Bank* music = newBank(QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(master->build(platform, 88, 1), 0);
    ASSERT_EQ(music->build(platform, 88, 1), 0);
    // The master bank writes two files, its own and the strings bank, and the ordinary bank writes
    // one.
    EXPECT_EQ(builtFiles(), (QStringList { QStringLiteral("Master Bank.bank"), QStringLiteral("Master Bank.strings.bank"),
                                QStringLiteral("Music.bank") }))
        << "no temporary file is left behind";

    GameRuntime game;
    ASSERT_EQ(game.load(builtFile(QStringLiteral("Master Bank.bank"))), ZEVO_OK);
    // This pointer was found by id and is known not to be null, so the later comparison with the
    // path lookup cannot pass as null against null. The checks on the hall and UI ids do the same
    // for their paths.
    Zevo::Sarnel::Bus* byId = game.bus(sfx->id());
    ASSERT_NE(byId, nullptr);
    EXPECT_NE(game.bus(hall->id()), nullptr);
    EXPECT_NE(game.bus(ui->id()), nullptr);
    EXPECT_EQ(game.bus("bus:/SFX"), nullptr) << "paths come with the strings bank";

    ASSERT_EQ(game.load(builtFile(QStringLiteral("Master Bank.strings.bank"))), ZEVO_OK);
    EXPECT_EQ(game.bus("bus:/SFX"), byId);
    EXPECT_EQ(game.bus("bus:/SFX/UI"), game.bus(ui->id()));
    EXPECT_EQ(game.bus("bus:/Hall"), game.bus(hall->id()));
    // The local `master` is the bank and hides the fixture's member of that name, the master bus,
    // so the bus needs `this->`.
    EXPECT_EQ(game.bus("bus:/"), game.bus(this->master->id()));
    EXPECT_EQ(game.bus("bus:/Missing"), nullptr);
    EXPECT_EQ(game.load(builtFile(QStringLiteral("Music.bank"))), ZEVO_OK);
}

TEST_F(BankWriteTest, AVcaAndTheBusesItControlsReachAGame)
{
    MixerGroup* sfx = mixer->createGroupBus(QStringLiteral("SFX"));
    MixerGroup* ui = mixer->createGroupBus(QStringLiteral("UI"));
    MixerVCA* dialogue = mixer->createVca(QStringLiteral("Dialogue"));
    ASSERT_TRUE(sfx && ui && dialogue);
    // An ASSERT inside the lambda leaves only the lambda. If a slave were refused, the volume
    // would stay unset and the test would go on, marked as failed.
    edit([&] {
        ASSERT_TRUE(dialogue->addSlave(sfx));
        ASSERT_TRUE(dialogue->addSlave(ui));
        dialogue->setVolume(-6.0f);
    });
    MasterBank* master = masterBank();
    ASSERT_NE(master, nullptr);
    // A build is refused while members are missing, so this check tells a missing VCA or bus apart
    // from a failure in writing.
    EXPECT_TRUE(master->runtimeBank()->missingMembers().isEmpty());
    ASSERT_EQ(master->build(platform, 88, 1), 0);

    GameRuntime game;
    ASSERT_EQ(game.load(builtFile(QStringLiteral("Master Bank.bank"))), ZEVO_OK);
    ASSERT_EQ(game.load(builtFile(QStringLiteral("Master Bank.strings.bank"))), ZEVO_OK);
    Zevo::Sarnel::VCA* byPath = game.vca("vca:/Dialogue");
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(game.vca(dialogue->id()), byPath);
    EXPECT_NE(game.bus("bus:/SFX"), nullptr);
    // The fader was set to -6 dB, about 0.5 as a linear factor. Reading 1.0 shows that the fader
    // is not reported as the game's own level.
    float volume = 0.0f;
    ASSERT_EQ(byPath->getVolume(&volume), ZEVO_OK);
    EXPECT_FLOAT_EQ(volume, 1.0f) << "the game's own level starts at unity; the fader is in the bank";
    EXPECT_EQ(byPath->setVolume(0.5f), ZEVO_OK);
}

// Equal bytes mean that nothing which differs from one build to the next, such as a time or a
// random id, gets into the files.
TEST_F(BankWriteTest, AnUnchangedSecondBuildWritesTheSameBytes)
{
    ASSERT_NE(mixer->createGroupBus(QStringLiteral("SFX")), nullptr);
    MasterBank* master = masterBank();
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(master->build(platform, 88, 1), 0);
    QHash<QString, QByteArray> first;
    for (const QString& name : builtFiles())
        first.insert(name, contents(builtFile(name)));
    // Pins the master bank and its strings bank, so the comparison below cannot pass by having no
    // files to look at.
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(master->build(platform, 88, 1), 0);
    // The folder is listed afresh. A file that only the second build made has no entry in `first`,
    // so its value is empty and the first check in the loop fails.
    for (const QString& name : builtFiles()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(first.value(name).isEmpty());
        EXPECT_EQ(contents(builtFile(name)), first.value(name));
    }
}

TEST_F(BankWriteTest, AFailedWriteLeavesTheEarlierFilesAsTheyWere)
{
    ASSERT_NE(mixer->createGroupBus(QStringLiteral("SFX")), nullptr);
    MasterBank* master = masterBank();
    Bank* music = newBank(QStringLiteral("Music"));
    ASSERT_TRUE(master && music);
    ASSERT_EQ(master->build(platform, 88, 1), 0);
    const QString strings = builtFile(QStringLiteral("Master Bank.strings.bank"));
    // Kept from a good build, so that the failing build has something it could damage.
    const QByteArray earlier = contents(strings);
    ASSERT_FALSE(earlier.isEmpty());

    // Two buses under one path: the strings bank cannot be written.
    ASSERT_NE(mixer->createGroupBus(QStringLiteral("SFX")), nullptr);
    // Any result but 0 will do here; what counts is that the strings bank on disk still has its
    // earlier bytes.
    EXPECT_NE(master->build(platform, 88, 1), 0);
    EXPECT_EQ(contents(strings), earlier);

    // A folder where the bank file would go: it cannot be opened.
    ASSERT_TRUE(platform->builtBanksDirectory().value().mkdir(QStringLiteral("Music.bank")));
    EXPECT_EQ(music->build(platform, 88, 1), ZEVO_ERR_FILE_BAD);
    // The folder named "Music.bank" does not appear because only files are listed. The list also
    // shows that the failed builds left no temporary file.
    EXPECT_EQ(builtFiles(), (QStringList { QStringLiteral("Master Bank.bank"), QStringLiteral("Master Bank.strings.bank") }));
}

TEST_F(BankWriteTest, APlatformSubFolderOutsideTheBuiltBanksFolderIsRefusedAndNothingIsMadeThere)
{
    Bank* music = newBank(QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    // Everything below the test's own folder, which holds the built-banks folder "output".
    const auto listing = [&] {
        QStringList entries;
        // Hidden entries count too, and paths are relative to the test's folder. The iterator
        // promises no order, so the list is sorted before it is compared.
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(QDir(root.path()).relativeFilePath(it.next()));
        entries.sort();
        return entries;
    };
    // This path is inside the test's folder but beside "output", so it must be refused although
    // the test could write there.
    const QString absolute = root.filePath(QStringLiteral("absolute"));
    // "/tmp/x" lies in the shared temporary folder, where another program may have made it: the
    // build must leave it as it was.
    const auto tmpX = [] {
        // The first entry records whether the folder exists, because a missing folder and an empty
        // one both give the iterator nothing to list.
        QStringList entries{ QFileInfo::exists(QStringLiteral("/tmp/x")) ? QStringLiteral("(present)") : QStringLiteral("(absent)") };
        QDirIterator it(QStringLiteral("/tmp/x"), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(it.next());
        entries.sort();
        return entries;
    };
    const QStringList tmpXBefore = tmpX();
    // An empty `added` marks a sub-folder that must be refused. "a/../../x" starts inside the
    // output folder but ends beside it: "output/a" goes up to "output", then to the test's folder,
    // then into "x". The backslash and drive forms must be refused on every system, including
    // those where they would be ordinary names.
    const struct
    {
        QString subFolder;
        // What a valid sub-folder adds below the test's folder.
        QStringList added;
    } cases[] = {
        { QStringLiteral("../x"), {} },
        { QStringLiteral("/tmp/x"), {} },
        { absolute, {} },
        { QStringLiteral("a/../../x"), {} },
        { QStringLiteral("..\\x"), {} },
        { QStringLiteral("C:/x"), {} },
        { QStringLiteral("Desktop/Low"),
            { QStringLiteral("output/Desktop"), QStringLiteral("output/Desktop/Low"),
                QStringLiteral("output/Desktop/Low/Music.bank") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subFolder.toStdString());
        {
            UndoMacroScope scope(QStringLiteral("Sub-folder"));
            platform->setPropertyValue("subDirectory", c.subFolder);
        }
        // Taken anew for each case and before the folder is asked for, so a folder made by the
        // question itself would show as well as one made by the build. The valid case comes last,
        // so its files are not there for the refused ones.
        const QStringList before = listing();
        const bool valid = !c.added.isEmpty();
        QString error;
        const std::optional<QDir> folder = platform->builtBanksDirectory(&error);
        EXPECT_EQ(folder.has_value(), valid);
        if (valid) {
            EXPECT_EQ(folder->absolutePath(), QDir(outputPath).absoluteFilePath(c.subFolder));
        } else {
            // Passing the three strings to one arg call fills the places in a single pass, so a
            // percent sign in one of them is not taken for another place.
            EXPECT_EQ(error, QStringLiteral("The output sub-folder \"%1\" of platform \"%2\" is not inside the built "
                                            "banks folder \"%3\".")
                                 .arg(c.subFolder, platform->name(), QDir(outputPath).absolutePath()));
        }
        // The refusal has a result of its own, which tells it apart from a failed write.
        EXPECT_EQ(music->build(platform, 88, 0), valid ? 0 : Bank::InvalidOutputFolder);
        // `before` is sorted but the additions come at its end, so the sum is sorted again to
        // match what the listing returns.
        QStringList expected = before + c.added;
        expected.sort();
        EXPECT_EQ(listing(), expected);
        EXPECT_EQ(tmpX(), tmpXBefore);
    }
}

TEST_F(BankWriteTest, AProjectMovedAwayWhileItIsBuiltGetsNoFolderMadeAgainAtItsOldPlace)
{
    Bank* music = newBank(QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    // The banks and the encoding cache in the project folder, as a project has them by default.
    {
        UndoMacroScope scope(QStringLiteral("Output folder"));
        // Clearing the setting puts the banks under the project's own source directory, which the
        // assertion below confirms.
        workspace->setPropertyValue("builtBanksOutputDirectory", QString());
    }
    const QString old = QDir(workspace->dataSet()->fileSystem()->sourceDirectory()).absolutePath();
    // The slash at the end matters: without it a neighbour such as the "-moved" folder would also
    // match as a prefix.
    ASSERT_TRUE(platform->builtBanksDirectory().value().absolutePath().startsWith(old + QLatin1Char('/')));
    // This build succeeds first, so the later failure comes from the move and not from the setup.
    EXPECT_EQ(music->build(platform, 88, 0), 0);
    const QString moved = old + QStringLiteral("-moved");
    ASSERT_TRUE(QDir().rename(old, moved));
    // The open project still has its old path in memory while the files are elsewhere, so a build
    // that made missing folders would bring the old one back.
    EXPECT_NE(music->build(platform, 88, 0), 0);
    // The result is dropped; the call is here because asking for the cache folder must not make it
    // again either.
    platform->bankCacheDirectory();
    EXPECT_FALSE(QFileInfo::exists(old)) << "a folder was made again at the project's old place";
    ASSERT_TRUE(QDir().rename(moved, old));
    // Back in place, the project builds again.
    EXPECT_EQ(music->build(platform, 88, 0), 0);
}

TEST_F(BankWriteTest, TheToolBankListsTheValidStripsAndIsRefilledAfterItIsRebuilt)
{
    MixerGroup* sfx = mixer->createGroupBus(QStringLiteral("SFX"));
    ASSERT_NE(sfx, nullptr);
    RuntimeBank* twin = masterBank()->runtimeBank();
    ASSERT_TRUE(twin->isValid());
    // Reads the ids straight from the tool bank, as a set, so order does not matter. The handle is
    // asked for on each call because the model can be dropped and rebuilt in between. Without a
    // model the set is empty.
    const auto listed = [twin] {
        QSet<QUuid> ids;
        Zevo::ToolBankModel* bank = twin->bankHandle().model();
        for (int i = 0; bank && i < bank->mMixerStrips.count(); ++i) {
            const ZEVO_GUID& id = bank->mMixerStrips[i];
            ids.insert(QUuid(id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]));
        }
        return ids;
    };
    // The new project's buses (its default return among them) and the new group.
    const QSet<QUuid> expected = listed();
    EXPECT_TRUE(expected.contains(master->id()));
    EXPECT_TRUE(expected.contains(sfx->id()));
    QSet<QUuid> withoutSfx = expected;
    withoutSfx.remove(sfx->id());
    EXPECT_TRUE(twin->missingMembers().isEmpty());

    // Holding the strip's twin invalid stands for a bus that cannot be used. The list must follow
    // at once, without a build.
    sfx->runtimeStrip()->setHeldInvalid(true);
    EXPECT_EQ(listed(), withoutSfx) << "an invalid bus leaves the list";
    EXPECT_EQ(twin->missingMembers(), QStringList { QStringLiteral("bus:/SFX") });
    // No build came before this one, so an empty folder shows that the refusal happened before any
    // file was written.
    EXPECT_EQ(masterBank()->build(platform, 88, 1), RuntimeBank::MembersMissing);
    EXPECT_TRUE(builtFiles().isEmpty()) << "a bank without all its members is not written";
    sfx->runtimeStrip()->setHeldInvalid(false);

    // Now the bank's own twin is held invalid, which drops the model. Letting it go builds a new
    // one, and that must be filled with the full list again.
    twin->setHeldInvalid(true);
    EXPECT_EQ(twin->bankHandle().model(), nullptr);
    twin->setHeldInvalid(false);
    EXPECT_EQ(listed(), expected);
}

TEST_F(BankBuildTest, AnAudioTableListsItsFolderByKeyOrItsKeysFile)
{
    // The audio file extensions come from the style properties.
    initAppStyleResource();
    QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
    setAppStyleProperties(loadAppStyleProperties(style));
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    const QDir folder(source.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("voice/en")));
    // The files stay empty because only their names matter. "notes.txt" is there to be left out
    // for its extension, and "b" is made before "a" so that the sorted result does not follow the
    // order of creation.
    for (const char* name : { "b.wav", "a.ogg", "notes.txt", "voice/en/hello.wav", "voice/bye.flac" }) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Bank* bank = newBank(QStringLiteral("Dialogue"));
    auto* table = make<ManagedObject>("AudioTable");
    ASSERT_TRUE(bank && table);
    EXPECT_TRUE(bankAudioTableEntries(table).isEmpty()) << "no source folder";
    edit([&] {
        table->setPropertyValue("sourceDirectory", source.path());
        bank->setAudioTable(table);
    });
    // "key = path" lines, readable when they differ.
    using Entries = QStringList;
    // From here on the lambda hides the function of the same name, so the call inside needs the
    // leading `::` to reach the real one.
    const auto bankAudioTableEntries = [](const ManagedObject* audioTable) {
        QStringList lines;
        for (const auto& entry : ::bankAudioTableEntries(audioTable))
            lines.append(entry.first + QStringLiteral(" = ") + entry.second);
        return lines;
    };
    const auto at = [&folder](const char* relative) { return folder.filePath(QString::fromLatin1(relative)); };
    // By default only the top folder is listed. The key is the file name without its extension.
    EXPECT_EQ(bankAudioTableEntries(bank->audioTable()),
        (Entries { QStringLiteral("a = ") + at("a.ogg"), QStringLiteral("b = ") + at("b.wav") }));

    // With sub-folders the key keeps the relative path, so "voice/en/hello.wav" becomes
    // "voice/en/hello".
    edit([&] { table->setPropertyValue("includeSubDirectories", true); });
    EXPECT_EQ(bankAudioTableEntries(table),
        (Entries { QStringLiteral("a = ") + at("a.ogg"), QStringLiteral("b = ") + at("b.wav"),
            QStringLiteral("voice/bye = ") + at("voice/bye.flac"),
            QStringLiteral("voice/en/hello = ") + at("voice/en/hello.wav") }));

    // A keys file decides alone: lines that are not "key, path" are skipped.
    {
        // The inner scope closes the file, so its text is on disk before the table is read.
        QFile keys(folder.filePath(QStringLiteral("keys.txt")));
        ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
        // The first line becomes "greeting" and its path once the spaces are trimmed. The second
        // has no comma and the third has two, so both are skipped. "a.ogg" and "b.wav" are not
        // named here and drop out of the result.
        keys.write(" greeting , voice/en/hello.wav\nno comma here\na,b,c\nfarewell,voice/bye.flac\n");
    }
    EXPECT_EQ(bankAudioTableEntries(table),
        (Entries { QStringLiteral("farewell = ") + at("voice/bye.flac"),
            QStringLiteral("greeting = ") + at("voice/en/hello.wav") }));

    // The writer reads the entries through the bank twin, in UTF-8.
    RuntimeBank* twin = bank->runtimeBank();
    twin->setAudioTableEntries({ { QStringLiteral("gr\u00fc\u00dfe"), at("voice/en/hello.wav") } });
    ASSERT_EQ(twin->getAudioTableEntryCount(), 1);
    const char* key = nullptr;
    const char* path = nullptr;
    ASSERT_EQ(twin->getAudioTableEntry(0, &key, &path), ZEVO_OK);
    // In UTF-8 "ü" is C3 BC and "ß" is C3 9F. The literal is split before the "e" because a hex
    // escape would otherwise take that letter as one more digit.
    EXPECT_STREQ(key, "gr\xc3\xbc\xc3\x9f" "e");
    EXPECT_EQ(QString::fromUtf8(path), at("voice/en/hello.wav"));
    // The single entry has index 0, so index 1 equals the count and is already out of range.
    EXPECT_EQ(twin->getAudioTableEntry(1, &key, &path), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(BankBuildTest, ABankNameThatWouldLeaveTheOutputFolderIsRefused)
{
    Bank* bank = newBank(QStringLiteral("Level1"));
    ASSERT_NE(bank, nullptr);
    // A name that came in from a project file or a script, not through the checked setter.
    for (const char* name : { "../Outside", "sub/Level", "C:Level", "" }) {
        SCOPED_TRACE(name);
        {
            UndoMacroScope scope(QStringLiteral("Rename"));
            bank->setName(QString::fromLatin1(name));
        }
        // There is no sound system in this fixture, yet the result is not ZEVO_ERR_INVALID_HANDLE:
        // the name is checked before the twin.
        EXPECT_EQ(bank->build(platform, 88, 0), Bank::InvalidBankName);
    }
    EXPECT_TRUE(writtenFiles().isEmpty());
    // Looks for the very file that the first name would have made, in addition to the general
    // search above.
    EXPECT_FALSE(QFileInfo::exists(platform->builtBanksDirectory().value().filePath(QStringLiteral("../Outside.bank"))));
}

TEST_F(BankBuildTest, AudioTableAndEventsAreTheBanksBrowserRows)
{
    Bank* bank = newBank(QStringLiteral("Dialogue"));
    ASSERT_NE(bank, nullptr);
    // The local pointer holds the table, so it outlives its removal from the bank further down.
    ManagedObjectPtr table = createNewObject(bank, QStringLiteral("AudioTable"));
    ASSERT_NE(table.data(), nullptr);
    // The spy is set up before the change, so it counts exactly this insertion.
    QSignalSpy rowInserted(bank, &Bank::workspaceItemInserted);
    {
        UndoMacroScope scope(QStringLiteral("Add table"));
        bank->setAudioTable(table.data());
    }
    ASSERT_EQ(bank->audioTable(), table.data());
    ASSERT_EQ(rowInserted.count(), 1);
    // The signal's first argument is the row, and the table takes row 0 in a bank without events.
    EXPECT_EQ(rowInserted.at(0).at(0).toInt(), 0);
    QSignalSpy rowRemoved(bank, &Bank::workspaceItemRemoved);
    {
        UndoMacroScope scope(QStringLiteral("Remove table"));
        bank->removeRelationshipDestinations("audioTable");
    }
    ASSERT_EQ(rowRemoved.count(), 1);
    // The path is made from the bank's name and does not depend on the table that was just
    // removed.
    EXPECT_EQ(bank->lookupPath(), QStringLiteral("bank:/Dialogue"));
}
