// A project written with schema 01.07.00 goes up two steps to the current schema: platforms from
// the master bank, audio-bin items to assets, start offsets to percentages, then the upgrade from
// 01.08.00 on top.
#include "OlderProject.h"

#include "Exception.h"

using namespace migration_test;

namespace {

const QString kOld = QStringLiteral("Sarnel.01.07.00");

// A small 01.07.00 project: a master bank encoding Desktop as Vorbis 60, an audio file in a Music
// folder of the audio bin, and an event playing it with a start offset.
struct Fixture0107
{
    // The objects as they were before the migration. The tests use them only for their ids, by
    // which the migrated counterparts are found.
    ManagedObject* workspace;
    ManagedObject* masterFolder;
    ManagedObject* music;
    ManagedObject* theme;
    ManagedObject* sound;
    QString eventFile;
};

// Each object is linked before the file that holds it is written, since a link made afterwards
// would be absent from the file.
Fixture0107 writeFixture(OlderProject& project)
{
    project.writeProjectFile(kOld);
    // The output format of 3 is expected back as the speaker format of the Desktop platform.
    ManagedObject* workspace = project.create("Workspace");
    set(workspace, "outputFormat", 3);
    ManagedObject* manager = project.create("AudioBinManager");
    link(workspace, "audioBinManager", manager);
    ManagedObject* masterFolder = project.create("MasterAudioBinFolder");
    link(manager, "masterAudioBinFolder", masterFolder);
    project.write(workspace, QStringLiteral("Metadata/Workspace.xml"));
    project.write(masterFolder, QStringLiteral("Metadata/AudioFolder/%1.xml").arg(masterFolder->id().toString()));
    ManagedObject* music = project.create("AudioBinFolder");
    set(music, "name", QStringLiteral("Music"));
    // The child points to its container, not the other way round. The asset path is built by
    // following these links upwards, so theme, music and master folder give "Music/".
    link(music, "container", masterFolder);
    project.write(music, QStringLiteral("Metadata/AudioFolder/%1.xml").arg(music->id().toString()));
    // The path names no folder and carries an id in the file name. The folder in the migrated path
    // can therefore only come from the container, and the id has to be dropped.
    ManagedObject* theme = project.create("AudioFile");
    set(theme, "audioFilePath", QStringLiteral("$(AUDIO_BIN_DIR)/Theme {11111111-2222-3333-4444-555555555555}.wav"));
    set(theme, "length", 4.0);
    link(theme, "container", music);
    project.write(theme, QStringLiteral("Metadata/AudioFile/%1.xml").arg(theme->id().toString()));

    ManagedObject* bank = project.create("MasterBank");
    // The only build setting of the master bank, so exactly one platform is expected from it.
    ManagedObject* desktop = project.create("DesktopBuildSetting");
    ManagedObject* vorbis = project.create("LossyCompressionSetting");
    set(vorbis, "type", QStringLiteral("Vorbis"));
    set(vorbis, "quality", 60.0f);
    link(desktop, "compressionSettings", vorbis);
    // The same setting is linked twice on purpose: once as a member of the list that holds it and
    // once as the active choice among that list.
    link(desktop, "activeCompressionSetting", vorbis);
    link(bank, "buildSettings", desktop);
    project.write(bank, QStringLiteral("Metadata/Bank/%1.xml").arg(bank->id().toString()));

    ManagedObject* event = project.create("Event");
    ManagedObject* timeline = project.create("Timeline");
    link(event, "timeline", timeline);
    ManagedObject* track = project.create("GroupTrack");
    link(event, "groupTracks", track);
    ManagedObject* sound = project.create("SingleSound");
    link(track, "modules", sound);
    link(sound, "parameter", timeline);
    link(sound, "audioFile", theme);
    set(sound, "startOffset", 1000.0);
    set(sound, "volume", -3.0f);
    const QString eventFile = QStringLiteral("Metadata/Event/%1.xml").arg(event->id().toString());
    project.write(event, eventFile);

    // The braces fill the struct in the order of its members. Five of them have the same type, so
    // a swapped pair would still compile and only mislead the tests.
    return { workspace, masterFolder, music, theme, sound, eventFile };
}

// Each result is read from the staging folder by the id of its old object, so the test also shows
// that ids survive both steps.
TEST(UpgradeFrom0107, PlatformsAssetsAndStartOffsetsReachTheCurrentSchema)
{
    OlderProject project(kOld);
    const Fixture0107 f = writeFixture(project);
    ManagedObject* workspace = f.workspace;
    ManagedObject* masterFolder = f.masterFolder;
    ManagedObject* music = f.music;
    ManagedObject* theme = f.theme;
    ManagedObject* sound = f.sound;
    const QString eventFile = f.eventFile;
    project.migrate();

    const Migrated ws(project.staging() + QStringLiteral("/Metadata/Workspace.xml"));
    const QList<QUuid> platforms = ws.links(workspace->id(), "platforms");
    // Ends the test if the list is empty, because first() below needs an element.
    ASSERT_EQ(platforms.size(), 1);
    EXPECT_EQ(ws.stored(platforms.first(), "name"), QStringLiteral("Desktop"));
    EXPECT_EQ(ws.stored(platforms.first(), "subDirectory"), QStringLiteral("Desktop"));
    EXPECT_EQ(ws.stored(platforms.first(), "speakerFormat").toInt(), 3);
    // The old master folder of the audio bin lives on under its own id as the master asset folder.
    EXPECT_EQ(ws.links(workspace->id(), "masterAssetFolder"), QList<QUuid> { masterFolder->id() });

    const Migrated asset(project.staging() + QStringLiteral("/Metadata/AudioFile/%1.xml").arg(theme->id().toString()));
    EXPECT_EQ(asset.entity(theme->id()), QStringLiteral("AudioFile"));
    // "$(AUDIO_BIN_DIR)/Theme {...}.wav" in the folder Music becomes "Music/Theme.wav": the
    // variable and the id are gone and the name of the container stands in front.
    EXPECT_EQ(asset.stored(theme->id(), "assetPath"), QStringLiteral("Music/Theme.wav"));
    EXPECT_EQ(asset.links(theme->id(), "masterAssetFolder"), QList<QUuid> { masterFolder->id() });
    // The folder is looked for under Metadata/Asset now, not Metadata/AudioFolder, with its id
    // unchanged. Its path ends in a slash, which the path of the audio file does not.
    const Migrated folder(project.staging() + QStringLiteral("/Metadata/Asset/%1.xml").arg(music->id().toString()));
    EXPECT_EQ(folder.entity(music->id()), QStringLiteral("EncodableAsset"));
    EXPECT_EQ(folder.stored(music->id(), "assetPath"), QStringLiteral("Music/"));

    const Migrated out(project.staging() + QLatin1Char('/') + eventFile);
    // A quarter of the 4-second file; the 01.08.00 step then doubles the volume.
    EXPECT_FLOAT_EQ(out.stored(sound->id(), "startOffset").toFloat(), 25.0f);
    // The -3 passes the first step unchanged and becomes -6 in the second, which shows that both
    // steps ran, each of them once.
    EXPECT_FLOAT_EQ(out.stored(sound->id(), "volume").toFloat(), -6.0f);
    EXPECT_EQ(out.links(sound->id(), "audioFile"), QList<QUuid> { theme->id() });
}

TEST(UpgradeFrom0107, MigratingTwiceWritesTheSameBytesWhateverTheHashOrder)
{
    OlderProject project(kOld);
    writeFixture(project);
    // Each run in a process of its own: the seed reaches every hash, the models' loaded at its start too.
    const QString first = migrateProjectFolderInChild(project.folder(), kOld, 0);
    // The child reports a failure as text, so an empty string means success.
    ASSERT_TRUE(first.isEmpty()) << first.toStdString();
    const QMap<QString, QByteArray> once = normalizedStaging(project.staging(), project.ids());
    // The first result has already been read into memory. Without the removal, a file that the
    // second run failed to write would still be there from the first and hide the difference.
    ASSERT_TRUE(QDir(project.staging()).removeRecursively());
    const QString second = migrateProjectFolderInChild(project.folder(), kOld, 97);
    ASSERT_TRUE(second.isEmpty()) << second.toStdString();
    const QMap<QString, QByteArray> twice = normalizedStaging(project.staging(), project.ids());
    // Two runs that wrote nothing would be equal as well, so an empty result must not pass.
    ASSERT_FALSE(once.isEmpty());
    // The names are compared first, so a missing or extra file is told apart from one whose bytes
    // differ.
    EXPECT_EQ(once.keys(), twice.keys());
    EXPECT_EQ(once, twice);
}

TEST(UpgradeFrom0107, AFileNamingWhatTheSchemaLacksIsRefused)
{
    OlderProject project(kOld);
    ManagedObject* workspace = project.create("Workspace");
    project.write(workspace, QStringLiteral("Metadata/Workspace.xml"));
    const QString path = project.path(QStringLiteral("Metadata/Workspace.xml"));
    QByteArray bytes = readAll(path);
    // The schema of this project has no Platform entity to create an object from, so the object is
    // put into the finished text, ahead of the workspace.
    bytes.replace("<object class=\"Workspace\"", "<object class=\"Platform\" id=\"{00000000-0000-0000-0000-000000000001}\"/><object class=\"Workspace\"");
    writeAll(path, bytes);
    // Taken after the file was changed and before the migration, so it is the exact state that a
    // refusal has to leave behind.
    const QMap<QString, QByteArray> before = filesBelow(project.folder());
    try {
        project.migrate();
        // Reached only when migrate() returns normally. It records the failure without leaving the
        // test, so the comparison of the files still runs.
        ADD_FAILURE() << "a platform in an 01.07.00 file was migrated";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid Sarnel file %1").arg(path));
    }
    QMap<QString, QByteArray> after = filesBelow(project.folder());
    // Whatever the refused run left in the staging folder is not compared; all other files have to
    // match byte for byte. erase() returns the next entry, so the iterator is advanced only when
    // nothing was erased.
    for (auto it = after.begin(); it != after.end();)
        it = it.key().startsWith(QLatin1String(".unsaved")) ? after.erase(it) : std::next(it);
    EXPECT_EQ(after, before);
}

} // namespace
