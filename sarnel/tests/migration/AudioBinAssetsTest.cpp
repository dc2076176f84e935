// Audio-bin items become encodable assets: their asset paths, streaming marks and the encoding
// settings an asset or folder keeps of its own, from a scan of the whole project.
#include "SchemaPairProject.h"

#include "LightWeightMigrationPolicy.h"
#include "ManagedProperty.h"

using namespace migration_test;

namespace {

// A fragment, not a whole model: it has to be spliced in between the entities tags, as oldSchema()
// does. Both entities share one filePath pattern, so master banks and plain banks land in the same
// Metadata/Bank folder.
const char kBanks[] = R"(
    <entity name="Bank" filePath="Metadata/Bank/{id}.xml">
        <relationship name="buildSettings" inverseName="bank" destinationType="BuildSetting" cardinality="tomany"
                      ordering="ordered" encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="MasterBank" superEntity="Bank" filePath="Metadata/Bank/{id}.xml"/>)";

// Neither Event.banks nor SingleSound.audioFile names an inverse, so an AudioFile holds no trace
// of the events or banks that play it. The path from a file to its banks exists only from the
// event side: event, embedded track, embedded sound, referenced file.
QByteArray oldSchema()
{
    // The leading QByteArray makes the later + operators append text; two bare character arrays
    // could not be added.
    return QByteArray(R"(<model name="Test.Bin" rootEntity="Workspace"><entities>
    <entity name="Workspace" isSingleton="true" filePath="Metadata/Workspace.xml">
        <relationship name="audioBinManager" inverseName="workspace" destinationType="AudioBinManager" cardinality="toone"
                      encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="AudioBinManager"><property name="audioBaseDirectory" dataType="string"/>
        <relationship name="workspace" inverseName="audioBinManager" destinationType="Workspace" cardinality="toone"/></entity>
    <entity name="ContainerItem" isAbstract="true"><property name="name" dataType="string"/>
        <relationship name="container" inverseName="items" destinationType="AudioBinFolder" cardinality="toone" encodingMethod="reference"/></entity>
    <entity name="AudioBinFolder" superEntity="ContainerItem" filePath="Metadata/AudioFolder/{id}.xml">
        <relationship name="items" inverseName="container" destinationType="ContainerItem" cardinality="tomany"/></entity>
    <entity name="MasterAudioBinFolder" superEntity="AudioBinFolder" filePath="Metadata/AudioFolder/{id}.xml"/>
    <entity name="AudioFile" superEntity="ContainerItem" filePath="Metadata/AudioFile/{id}.xml">
        <property name="audioFilePath" dataType="string"/></entity>
    <entity name="Event" filePath="Metadata/Event/{id}.xml">
        <relationship name="banks" destinationType="Bank" cardinality="tomany" encodingMethod="reference"/>
        <relationship name="groupTracks" inverseName="event" destinationType="GroupTrack" cardinality="tomany"
                      ordering="ordered" encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="GroupTrack"><property name="streaming" dataType="bool" defaultValue="false"/>
        <relationship name="event" inverseName="groupTracks" destinationType="Event" cardinality="toone"/>
        <relationship name="modules" inverseName="track" destinationType="SingleSound" cardinality="tomany"
                      ordering="ordered" encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="SingleSound">
        <relationship name="track" inverseName="modules" destinationType="GroupTrack" cardinality="toone"/>
        <relationship name="audioFile" destinationType="AudioFile" cardinality="toone" encodingMethod="reference"/></entity>)")
        + kBanks + kBuildSettingEntities + "</entities></model>";
}

// There is no folder relationship here apart from masterAssetFolder, so the old container tree
// survives only as text in assetPath. MasterAssetFolder, plain folders and AudioFile all descend
// from EncodableAsset, which is why each of them can embed encoding settings of its own. Such a
// setting refers to its platform by reference instead of being embedded under it.
const char kNewSchema[] = R"(<model name="Test.Assets" rootEntity="Workspace"><entities>
    <entity name="Workspace" isSingleton="true" filePath="Metadata/Workspace.xml">
        <relationship name="platforms" inverseName="workspace" destinationType="Platform" cardinality="tomany"
                      encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="Platform">
        <property name="hardwareType" dataType="enum"/><property name="name" dataType="string"/>
        <property name="subDirectory" dataType="string"/><property name="speakerFormat" dataType="enum" defaultValue="0"/>
        <relationship name="workspace" inverseName="platforms" destinationType="Workspace" cardinality="toone"/>
        <relationship name="encodingSettings" inverseName="platform" destinationType="EncodingSetting" cardinality="tomany"
                      encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="EncodingSetting">
        <property name="encodingFormat" dataType="enum" defaultValue="0"/>
        <property name="quality" dataType="int" defaultValue="80"/>
        <property name="sampleRate" dataType="int" defaultValue="48000"/>
        <property name="loadingMode" dataType="enum" defaultValue="0"/>
        <relationship name="platform" inverseName="encodingSettings" destinationType="Platform" cardinality="toone"
                      encodingMethod="reference"/>
        <relationship name="encodable" inverseName="encodingSettings" destinationType="EncodableAsset" cardinality="toone"/></entity>
    <entity name="Asset" isAbstract="true"><property name="assetPath" dataType="string"/>
        <relationship name="masterAssetFolder" inverseName="assets" destinationType="MasterAssetFolder" cardinality="toone"
                      encodingMethod="reference"/></entity>
    <entity name="EncodableAsset" superEntity="Asset" filePath="Metadata/Asset/{id}.xml">
        <relationship name="encodingSettings" inverseName="encodable" destinationType="EncodingSetting" cardinality="tomany"
                      encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="MasterAssetFolder" superEntity="EncodableAsset" filePath="Metadata/Asset/{id}.xml">
        <property name="assetDirectory" dataType="string"/>
        <relationship name="assets" inverseName="masterAssetFolder" destinationType="Asset" cardinality="tomany"/></entity>
    <entity name="AudioFile" superEntity="EncodableAsset" filePath="Metadata/AudioFile/{id}.xml">
        <property name="isStreaming" dataType="bool" defaultValue="false"/></entity>)"
    R"(</entities></model>)";

// One mapping on the abstract ContainerItem reaches folders and audio files alike through
// includeDerivedTypes, and the filter admits only files named by a braced id. Two source
// properties feed assetPath: files have an audioFilePath, while folders have just a name. retainId
// matters to these tests, because results are looked up by the old object's id. In the raw string
// the backslashes reach the regular expression unchanged.
const char kStep[] = R"(<model name="Test.BinToTest.Assets" source="Test.Bin" destination="Test.Assets" transferUnaffectedSource="true">
    <mapping source="Workspace" retainId="true" fileFilter="Metadata\/Workspace\.xml$"><policy name="WorkspacePlatformsFromBanksPolicy"/></mapping>
    <mapping source="ContainerItem" retainId="true" includeDerivedTypes="true"
             fileFilter="((AudioFolder|AudioFile)\/\{\w{8}-\w{4}-\w{4}-\w{4}-\w{12}\}\.xml)$">
        <policy name="AudioBinItemToEncodableAssetPolicy">
            <propertyMapping from="audioFilePath" to="assetPath"/>
            <propertyMapping from="name" to="assetPath"/></policy></mapping>
</model>)";

ModelManager& binManager()
{
    static ModelManager& sManager = managerOverFiles({ { QStringLiteral("bin.model"), oldSchema() },
        { QStringLiteral("assets.model"), kNewSchema }, { QStringLiteral("Test.BinToTest.Assets.mmodel"), kStep } });
    return sManager;
}

// Builds an old project on disk, migrates it and reads the result back. The order of use is fixed:
// create folders, files, banks and events, call migrate() once, then query. The helpers attach an
// object's relationships before writing its file, since a change made afterwards is not written
// again. The pointers they return stay old-schema objects even after the migration; migrated(),
// assetPath() and settings() use them only for their type and id.
class BinProject
{
public:
    BinProject(const QString& audioBase = QString())
        : project(binManager(), QStringLiteral("Test.Bin"), QStringLiteral("Test.Assets"))
    {
        ManagedObject* workspace = project.make("Workspace");
        ManagedObject* manager = project.make("AudioBinManager", { { "audioBaseDirectory", audioBase } });
        // The manager is embedded in the workspace and has no file of its own, so it must be
        // attached before the workspace is written or the audio base directory would be lost.
        workspace->relationship("audioBinManager")->addDestinationWithoutUndo(manager);
        write(workspace, QStringLiteral("Metadata/Workspace.xml"));
        master = project.make("MasterAudioBinFolder", { { "name", QStringLiteral("Master") } });
        writeItem(master, "AudioFolder");
    }
    // The child stores the reference to its container, so nesting works by passing an earlier
    // result as the parent, and the parent's file does not have to be written again.
    ManagedObject* folder(const char* name, ManagedObject* in)
    {
        ManagedObject* made = project.make("AudioBinFolder", { { "name", QString::fromLatin1(name) } });
        made->relationship("container")->addDestinationWithoutUndo(in);
        writeItem(made, "AudioFolder");
        return made;
    }
    // Files are migrated in the order of their ids; `order` fixes it where a test needs it.
    ManagedObject* audioFile(const QString& stored, ManagedObject* in, int order = -1)
    {
        // Order 2 gives {00000000-0000-0000-0000-000000000002}. The zero padding makes text order
        // equal number order; without it 10 would sort before 2. An order must be used once per
        // project, because the id also names the file, and 0 would form the null id. With no order
        // given the id is random, so the file's place in the sequence is too.
        const QUuid id = order < 0 ? QUuid::createUuid()
                                   : QUuid(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(order, 12, 10, QLatin1Char('0')));
        ManagedObject* made = project.make("AudioFile", { { "audioFilePath", stored } }, id);
        made->relationship("container")->addDestinationWithoutUndo(in);
        writeItem(made, "AudioFile");
        return made;
    }
    // A bank encoding Desktop as Vorbis of the quality.
    ManagedObject* bank(const char* entity, int quality)
    {
        // The entity name picks Bank or MasterBank; everything else is built the same way. The one
        // Vorbis object goes both into the list of compression settings and into the active
        // choice.
        ManagedObject* made = project.make(entity);
        ManagedObject* setting = project.make("DesktopBuildSetting");
        ManagedObject* vorbis = project.make("LossyCompressionSetting", { { "type", QStringLiteral("Vorbis") } });
        vorbis->property("quality")->applyValue(float(quality));
        setting->relationship("compressionSettings")->addDestinationWithoutUndo(vorbis);
        setting->relationship("activeCompressionSetting")->addDestinationWithoutUndo(vorbis);
        made->relationship("buildSettings")->addDestinationWithoutUndo(setting);
        write(made, QStringLiteral("Metadata/Bank/%1.xml").arg(made->id().toString()));
        return made;
    }
    // An event of the banks that plays the files, on a streaming track or not.
    void event(const QList<ManagedObject*>& banks, const QList<ManagedObject*>& files, bool streaming = false)
    {
        // The track and its sounds are embedded in the event, so the whole tree is put together
        // before the single write at the end. All files of a call share one track and therefore
        // one streaming flag; mixing streamed and unstreamed files takes separate calls.
        ManagedObject* made = project.make("Event");
        for (ManagedObject* bank : banks)
            made->relationship("banks")->addDestinationWithoutUndo(bank);
        ManagedObject* track = project.make("GroupTrack", { { "streaming", streaming } });
        made->relationship("groupTracks")->addDestinationWithoutUndo(track);
        for (ManagedObject* file : files) {
            ManagedObject* sound = project.make("SingleSound");
            sound->relationship("audioFile")->addDestinationWithoutUndo(file);
            track->relationship("modules")->addDestinationWithoutUndo(sound);
        }
        write(made, QStringLiteral("Metadata/Event/%1.xml").arg(made->id().toString()));
    }
    void migrate()
    {
        // Sorting by path first gives a repeatable sequence, in which files of one folder follow
        // their ids. This is what lets the order argument of audioFile() decide which of several
        // colliding files comes first.
        project.reorderFiles([](QStringList& files) { std::sort(files.begin(), files.end()); });
        // Comparing the two booleans with > puts true ahead of false, so Workspace.xml moves to
        // the front, where plain path order would leave it behind the audio files and folders. The
        // sort has to be stable, as all other files compare equal and must keep the id order just
        // set up.
        project.reorderFiles([](QStringList& files) {
            std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
                return a.endsWith(QLatin1String("Workspace.xml")) > b.endsWith(QLatin1String("Workspace.xml"));
            });
        });
        project.migrate();
    }
    // The migrated object of the item, read from its file.
    const ManagedObject* migrated(const ManagedObject* item)
    {
        // Audio files stay in Metadata/AudioFile, but folders leave AudioFolder for Asset,
        // following the filePath of their new entities. The type test looks at the old object,
        // which still has its old entity.
        const QString file = QStringLiteral("Metadata/%1/%2.xml")
                                 .arg(QLatin1String(LightWeightMigrationPolicy::isOfType(item, QStringLiteral("AudioFile"))
                                             ? "AudioFile"
                                             : "Asset"),
                                     item->id().toString());
        // Keeping the loaded objects in mRead is what keeps the returned pointer valid for the
        // life of the BinProject. Growth of the vector moves the owning pointers, not the objects
        // they own.
        mRead.push_back(project.migratedObjects(file));
        return mRead.back()->objects().isEmpty() ? nullptr : mRead.back()->objects().first();
    }
    QString assetPath(const ManagedObject* item)
    {
        const ManagedObject* after = migrated(item);
        // An empty string is a valid result, the path of the master folder, so an item without a
        // migrated object needs a text of its own.
        return after ? after->property("assetPath")->value().toString() : QStringLiteral("<not migrated>");
    }
    // (format, quality, loading mode) of each of the asset's own settings.
    QList<std::tuple<int, int, int>> settings(const ManagedObject* item)
    {
        QList<std::tuple<int, int, int>> result;
        const ManagedObject* after = migrated(item);
        // An item that was not migrated gives the same empty list as one without settings of its
        // own.
        if (!after)
            return result;
        for (const ManagedObjectPtr& setting : after->relationship("encodingSettings")->storedDestinations())
            result.append({ setting->property("encodingFormat")->value().toInt(),
                setting->property("quality")->value().toInt(), setting->property("loadingMode")->value().toInt() });
        return result;
    }

    SchemaPairProject project;
    ManagedObject* master = nullptr;

private:
    void write(ManagedObject* object, const QString& relative) { project.write(object, relative); }
    void writeItem(ManagedObject* item, const char* folder)
    {
        write(item, QStringLiteral("Metadata/%1/%2.xml").arg(QLatin1String(folder), item->id().toString()));
    }
    // Declared after project, so the objects read back are destroyed before it.
    std::vector<std::unique_ptr<MigrationFileObjects>> mRead;
};

TEST(AudioBinAssets, AssetPathsComeFromStoredPathsWithTheirFoldersAndStayBelowTheAssetsFolder)
{
    BinProject bin(QStringLiteral("/projects/game/audio"));
    ManagedObject* music = bin.folder("Music", bin.master);
    ManagedObject* drums = bin.folder("Drums", music);
    ManagedObject* loops = bin.folder("Loops", bin.master);
    struct Row
    {
        const char* what;
        ManagedObject* item;
        QString expected;
    };
    // The leading space belongs to the suffix: "Kick {…}.wav" loses both space and id and becomes
    // "Kick.wav".
    const QString id = QStringLiteral(" {12345678-1234-1234-1234-123456789abc}");
    // Orders 1 to 3 settle who keeps the plain name in Music: order 1 stays Kick.wav, order 2
    // becomes kick (2).WAV although only its case differs, and order 3 becomes Kick (3).wav. The
    // Kick.wav in Drums has another folder and takes no number. Bin files are prefixed with their
    // folders, whereas external and absolute files ignore Music: a path inside the audio base
    // loses just that base, giving Amb/Wind.wav, and one outside it shrinks to its file name.
    // Folder paths end in a slash, except the master's empty one.
    const Row rows[] = {
        { "a file in Music/Drums", bin.audioFile("$(AUDIO_BIN_DIR)/Kick" + id + ".wav", drums), "Music/Drums/Kick.wav" },
        { "a first Music/Kick.wav", bin.audioFile("$(AUDIO_BIN_DIR)/Kick.wav", music, 1), "Music/Kick.wav" },
        { "the second, in other case", bin.audioFile("$(AUDIO_BIN_DIR)/kick" + id + ".WAV", music, 2),
            "Music/kick (2).WAV" },
        { "a third", bin.audioFile("$(AUDIO_BIN_DIR)/Kick.wav", music, 3), "Music/Kick (3).wav" },
        { "an external file", bin.audioFile("$(EXTERNAL_AUDIO_DIR)/Voice/Line1.wav", music), "Voice/Line1.wav" },
        { "it does not count for collisions", bin.audioFile("$(AUDIO_BIN_DIR)/Line1.wav", bin.master), "Line1.wav" },
        { "absolute, inside the audio base", bin.audioFile("/projects/game/audio/Amb/Wind.wav", music), "Amb/Wind.wav" },
        { "absolute, outside", bin.audioFile("/home/someone/Rain.wav", music), "Rain.wav" },
        { "leading out of the bin keeps its file name", bin.audioFile("$(AUDIO_BIN_DIR)/../../etc/passwd", music), "passwd" },
        { "a drive letter and backslashes", bin.audioFile("C:\\Audio\\Hit.wav", music), "Hit.wav" },
        { "a folder under the master", loops, "Loops/" },
        { "a folder two deep", drums, "Music/Drums/" },
        { "the master folder", bin.master, "" },
    };
    // All rows go through one migration, because the numbering of equal names shows only when the
    // files share a project.
    bin.migrate();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(bin.assetPath(row.item), row.expected);
    }
    const ManagedObject* master = bin.migrated(bin.master);
    // Ends the test here on null, as the following lines dereference the pointer.
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->entity()->name(), QStringLiteral("MasterAssetFolder"));
    EXPECT_EQ(master->property("assetDirectory")->value().toString(), QStringLiteral("/projects/game/audio"));
    EXPECT_EQ(bin.migrated(music)->entity()->name(), QStringLiteral("EncodableAsset"));
    // The files beside the objects move from the old audio-bin folder to their asset paths.
    EXPECT_EQ(bin.project.associatedFileMoves().to(QStringLiteral("../Audio Asset/Kick") + id + ".wav"),
        QStringLiteral("Music/Drums/Kick.wav"));
}

TEST(AudioBinAssets, StreamingAndEncodingSettingsFollowTheBanksThatPlayEachFile)
{
    BinProject bin;
    ManagedObject* music = bin.folder("Music", bin.master);
    ManagedObject* loops = bin.folder("Loops", bin.master);
    ManagedObject* theme = bin.audioFile("$(AUDIO_BIN_DIR)/Theme.wav", music);
    ManagedObject* battle = bin.audioFile("$(AUDIO_BIN_DIR)/Battle.wav", music);
    ManagedObject* streamed = bin.audioFile("$(AUDIO_BIN_DIR)/Ambience.wav", bin.master);
    ManagedObject* loopA = bin.audioFile("$(AUDIO_BIN_DIR)/A.wav", loops);
    ManagedObject* loopB = bin.audioFile("$(AUDIO_BIN_DIR)/B.wav", loops);
    ManagedObject* plain = bin.audioFile("$(AUDIO_BIN_DIR)/Plain.wav", bin.master);
    // 60 and 80 lie far enough apart to count as different encodings, which forces settings onto
    // assets and folders.
    ManagedObject* master = bin.bank("MasterBank", 60);
    ManagedObject* level = bin.bank("Bank", 80);
    // Theme is in both banks: Vorbis 80 wins on Desktop. Battle and Plain are only in the master
    // bank and inherit the master folder's Vorbis 60. Music's files disagree, so Music carries
    // nothing; both loops are only in the level bank, so Loops carries their Vorbis 80 for them.
    // The streamed file keeps its own setting, loaded from disk.
    bin.event({ master, level }, { theme });
    bin.event({ master }, { battle, plain });
    bin.event({ level }, { loopA, loopB });
    bin.event({ level }, { streamed }, true);
    bin.migrate();

    using Settings = QList<std::tuple<int, int, int>>;
    // The master folder takes over the master bank's encoding, and everything without a nearer
    // setting falls back to it. Format 3 is what a Vorbis bank setting turns into.
    EXPECT_EQ(bin.settings(bin.master), (Settings { { 3, 60, 0 } }));
    EXPECT_EQ(bin.settings(music), Settings {});
    // Theme needs its own 80: Music carries nothing, so without it the file would inherit 60 from
    // the master folder.
    EXPECT_EQ(bin.settings(theme), (Settings { { 3, 80, 0 } }));
    EXPECT_EQ(bin.settings(battle), Settings {});
    EXPECT_EQ(bin.settings(loops), (Settings { { 3, 80, 0 } }));
    // Empty because Loops already holds the same 80, so repeating it on the file would be
    // redundant.
    EXPECT_EQ(bin.settings(loopA), Settings {});
    EXPECT_EQ(bin.settings(plain), Settings {});
    // The quality comes from the level bank as for the loops, but the loading mode is 2 rather
    // than 0 because the event's track streams.
    EXPECT_EQ(bin.settings(streamed), (Settings { { 3, 80, 2 } }));
    EXPECT_TRUE(bin.migrated(streamed)->property("isStreaming")->value().toBool());
    EXPECT_FALSE(bin.migrated(theme)->property("isStreaming")->value().toBool());
}

TEST(AudioBinAssets, BanksThatAllEncodeAlikeLeaveEveryAssetToThePlatform)
{
    BinProject bin;
    ManagedObject* file = bin.audioFile("$(AUDIO_BIN_DIR)/Theme.wav", bin.master);
    // No event uses this bank. It is made so that the project holds a second encoding to compare
    // with the level bank's.
    ManagedObject* master = bin.bank("MasterBank", 60);
    ManagedObject* level = bin.bank("Bank", 61); // within 1 of the master's quality
    bin.event({ level }, { file });
    bin.migrate();
    // The file is played only from the bank of quality 61, so an exact comparison with 60 would
    // have left it a setting of its own.
    EXPECT_TRUE(bin.settings(file).isEmpty());
    // Unlike in the previous test, even the master folder stays empty, since no asset departs from
    // the common encoding.
    EXPECT_TRUE(bin.settings(bin.master).isEmpty());
    Q_UNUSED(master)
}

} // namespace
