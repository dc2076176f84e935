// Converting decoded legacy projects and workspaces into the first release schema, and on
// through the version chain to the current one.
#include "LegacyConversionFixtures.h"
#include "LegacyFixtures.h"

#include "CurveStrategy.h"
#include "Entity.h"
#include "Exception.h"
#include "LinearCurveStrategy.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "MigrationContext.h"
#include "MigrationTask.h"
#include "MorvikEventEnvelopeToAutomationCurvePolicy.h"
#include "MorvikToWorkspaceMigrationPolicy.h"
#include "Model/Runtime/RuntimeBuiltInParameterMap.h"
#include "zevo_dsp_description.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace legacy_test;

namespace {

// Tests that pass this stop at the first step of the version chain; an empty target goes on to the
// manager's current schema.
const QString kFirstRelease = QStringLiteral("Sarnel.01.03.01");

QString text(const ConvertedObject& object, const char* name)
{
    return object.value(name).toString();
}

// Keeps the order of the objects. Tests compare the result directly where order matters, as for
// nested groups, and sort it first where it does not, as for banks.
QStringList namesOf(const QList<ConvertedObject>& objects)
{
    QStringList result;
    for (const ConvertedObject& object : objects)
        result.append(text(object, "name"));
    return result;
}

// A project "Game" with a category, nested groups, two events named "Door" playing one file,
// a multi sound over two files and a programmer entry, a streamed bank and a reverb definition.
QByteArray gameProject()
{
    // The details let results be told apart. The Door in Doors sets category, playbacks, volume,
    // send level and fade-in; the one in Other sets only its priority, 60, and so shows the
    // defaults. The sounds of the Steps layer have loopmode 1 and play once, those of the Mixed
    // layer have loopmode 0 and loop. Steal_OLDEST is in mixed case, which the lookup of
    // behaviours has to accept.
    return "<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
           "<eventcategory><name>Music</name></eventcategory>"
           "<sounddef><name>Step</name><waveform><filename>audio/step.wav</filename><weight>1</weight></waveform>"
           "</sounddef>"
           "<sounddef><name>Mix</name><type>randomnorepeat</type>"
           "<waveform><filename>audio/step.wav</filename><weight>1</weight></waveform>"
           "<waveform><filename>sfx/b.wav</filename><weight>2</weight></waveform>"
           "<programmer><weight>1</weight></programmer></sounddef>"
           "<eventgroup><name>Level</name><eventgroup><name>Doors</name>"
           "<event><name>Door</name><category>Music</category><priority>205</priority>"
           "<maxplaybacks>100</maxplaybacks><maxplaybacks_behavior>Steal_OLDEST</maxplaybacks_behavior>"
           "<volume_db>-3</volume_db><reverblevel_db>-10</reverblevel_db><fadein_time>100</fadein_time>"
           "<layer><name>Steps</name><sound><name>Step</name><x>0</x><width>1</width><loopmode>1</loopmode>"
           "</sound></layer>"
           "<layer><name>Mixed</name><sound><name>Mix</name><x>0</x><width>1</width><loopmode>0</loopmode>"
           "</sound></layer></event></eventgroup></eventgroup>"
           "<eventgroup><name>Other</name><event><name>Door</name><priority>60</priority>"
           "<layer><name>L</name><sound><name>Step</name><loopmode>1</loopmode></sound></layer></event></eventgroup>"
           "<soundbank><name>SFX</name><_XBOX360_banktype>Stream</_XBOX360_banktype>"
           "<waveform><filename>audio/step.wav</filename></waveform></soundbank>"
           "<reverbdef><name>Hall</name><_PC_room>-1000</_PC_room><_PC_room_hf>-100</_PC_room_hf><_PC_room_lf>-5000</_PC_room_lf>"
           "<_PC_decay_time>1.5</_PC_decay_time><_PC_reflections>-10000</_PC_reflections><_PC_reverb>-200</_PC_reverb>"
           "<_PC_hf_reference>5000</_PC_hf_reference><_PC_lf_reference>250</_PC_lf_reference><_PC_reflect_delay>0.02</_PC_reflect_delay>"
           "</reverbdef>"
           "</project>\n";
}

// Gives each test its own temporary tree: legacy holds the project and its audio, work receives
// the converted files. step.wav is 24000 frames at 48000 Hz, so half a second, a length the sound
// tests rely on.
class LegacyConversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without a
        // valid folder.
        ASSERT_TRUE(folder.isValid());
        dir = QDir(folder.path());
        dir.mkpath(QStringLiteral("legacy/audio"));
        dir.mkpath(QStringLiteral("legacy/sfx"));
        dir.mkpath(QStringLiteral("work"));
        writeWave(path("legacy/audio/step.wav"), 24000, 48000);
        writeWave(path("legacy/sfx/b.wav"), 4800, 48000);
    }

    QString path(const char* relative) const { return dir.filePath(QString::fromLatin1(relative)); }

    // Writes the project to disk first, because its relative audio paths come out against the
    // folder it lies in, then decodes and converts it. Each call overwrites legacy/Game.vkr and
    // works in the same folder, so a loop over cases must be done with one result's files before
    // the next call; the Converted it returns is what a case may keep.
    Converted convertProject(const QByteArray& xml, const QString& target)
    {
        writeFile(path("legacy/Game.vkr"), xml);
        const Decoded decoded = decodeProjectFile(path("legacy/Game.vkr"));
        EXPECT_TRUE(decoded.root);
        return convertLegacy(decoded.root.data(), false, path("work"), target);
    }

    // QTemporaryDir deletes the whole tree when the fixture is destroyed.
    QTemporaryDir folder;
    QDir dir;
};

} // namespace

TEST(LegacyConversionValues, EventSettingsBecomePriorityVoicesAndStealing)
{
    // Each pair sits on a boundary of bands 51 wide, counted down from 255: (255 - 205) / 51 is 0
    // and (255 - 204) / 51 is 1. The scale is turned round, so the highest legacy priority becomes
    // 0. A legacy 0 would give 5 and is held at 4.
    const QList<QPair<int, int>> priorities
        = { { 255, 0 }, { 205, 0 }, { 204, 1 }, { 154, 1 }, { 153, 2 }, { 103, 2 }, { 102, 3 }, { 52, 3 },
              { 51, 4 }, { 0, 4 } };
    for (const auto& c : priorities)
        EXPECT_EQ(MorvikToWorkspaceMigrationPolicy::priorityFromLegacy(c.first), c.second) << c.first;
    // Into what the model holds: 1 to 64 instances, 65 for no limit.
    const QList<QPair<int, int>> voices = { { 100, 65 }, { 65, 65 }, { 64, 64 }, { 3, 3 }, { 1, 1 }, { 0, 1 }, { -7, 1 } };
    for (const auto& c : voices)
        EXPECT_EQ(MorvikToWorkspaceMigrationPolicy::maxVoicesFromLegacy(c.first), c.second) << c.first;
    // Names match without regard to case, and a longer name such as Steal_Oldest_Voice still
    // counts as oldest. An empty behaviour is treated like just_fail and gives 3.
    const QList<QPair<const char*, int>> behaviours = { { "steal_oldest", 0 }, { "Steal_Oldest_Voice", 0 },
        { "STEAL_QUIETEST", 1 }, { "just_fail", 3 }, { "", 3 } };
    for (const auto& c : behaviours)
        EXPECT_EQ(MorvikToWorkspaceMigrationPolicy::voiceStealingFromLegacy(QString::fromLatin1(c.first)), c.second)
            << c.first;
}

TEST(LegacyConversionValues, BaseDirectoryWidensAtWholeFolders)
{
    // The result is the deepest folder that holds both paths. C:/A/B and C:/A/C share C:/A; /data
    // and /other share only the root. An empty base takes the folder as it is, and a folder on
    // another drive, which shares no parent, leaves the base unchanged.
    const struct
    {
        const char* base;
        const char* folder;
        const char* expected;
    } cases[] = {
        { "", "C:/A/B", "C:/A/B" },
        { "C:/A/B", "C:/A/B", "C:/A/B" },
        { "C:/A/B", "C:/A/B/Sub", "C:/A/B" },
        { "C:/A/B", "C:/A/C", "C:/A" },
        // A plain prefix is not a parent folder.
        { "C:/A/B", "C:/A/B2", "C:/A" },
        { "/data/audio", "/data/audio2/x", "/data" },
        { "/data", "/other", "/" },
        { "C:/A", "D:/B", "C:/A" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MorvikToWorkspaceMigrationPolicy::widenedBaseDirectory(
                      QString::fromLatin1(c.base), QString::fromLatin1(c.folder)),
            QString::fromLatin1(c.expected))
            << c.base << " + " << c.folder;
}

// The checks walk the converted graph from its one Workspace object: ofEntity and named search
// among all objects, while first and all follow a single relationship of one object.
TEST_F(LegacyConversion, ProjectBecomesAWorkspaceWithItsMasterObjects)
{
    const Converted converted = convertProject(gameProject(), kFirstRelease);
    // Without this the later checks could run against a schema the migration stopped short of or
    // went past.
    ASSERT_EQ(converted.schema, kFirstRelease);
    const QList<ConvertedObject> workspaces = converted.ofEntity(QStringLiteral("Workspace"));
    ASSERT_EQ(workspaces.size(), 1);
    const ConvertedObject workspace = workspaces.first();
    EXPECT_EQ(workspace.value("outputFormat").toInt(), 6);
    EXPECT_EQ(text(converted.first(workspace, "masterEventFolder"), "name"), QStringLiteral("Master"));
    EXPECT_EQ(text(converted.first(workspace, "masterTagFolder"), "name"), QStringLiteral("Master"));
    const ConvertedObject bankFolder = converted.first(workspace, "masterBankFolder");
    EXPECT_EQ(text(bankFolder, "name"), QStringLiteral("Master"));
    QStringList banks = namesOf(converted.all(bankFolder, "items"));
    banks.sort();
    // A bank takes its project's name, also for a project opened alone.
    EXPECT_EQ(banks, QStringList({ "Game_SFX", "MasterBank" }));
    EXPECT_EQ(converted.ofEntity(QStringLiteral("MasterBank")).size(), 1);

    const ConvertedObject masterBus = converted.first(converted.first(workspace, "mixer"), "masterBus");
    EXPECT_EQ(text(masterBus, "name"), QStringLiteral("Master Bus"));
    const ConvertedObject reverb = converted.named(QStringLiteral("MixerReturn"), QStringLiteral("Reverb"));
    ASSERT_FALSE(reverb.id.isNull());
    // The workspace has one reverb return that feeds the master bus; the sends of the layers lead
    // to it.
    EXPECT_EQ(reverb.linked("output"), QList<QUuid>({ masterBus.id }));
    EXPECT_EQ(reverb.value("overridingInputFormat").toInt(), 2);
    EXPECT_TRUE(reverb.value("inputFormatOverridden").toBool());
    const QList<ConvertedObject> effects = converted.all(converted.first(reverb, "effectChain"), "effects");
    // Looked up by entity, as the effect's place in the chain is not part of the check.
    const auto reverbEffect = std::find_if(effects.begin(), effects.end(),
        [](const ConvertedObject& effect) { return effect.entity == QLatin1String("SFXReverbEffect"); });
    ASSERT_NE(reverbEffect, effects.end());
    // Wet at 0 dB and dry at -80 dB: the return puts out reverberation only, as the dry sound
    // already reaches the master bus by its own way.
    EXPECT_FLOAT_EQ(reverbEffect->value("wetLevel").toFloat(), 0.0f);
    EXPECT_FLOAT_EQ(reverbEffect->value("dryLevel").toFloat(), -80.0f);
    const ConvertedObject binFolder = converted.first(converted.first(workspace, "audioBinManager"), "masterAudioBinFolder");
    EXPECT_EQ(text(binFolder, "name"), QStringLiteral("Master"));

    // The groups keep their nesting under the master event folder.
    const ConvertedObject level = converted.named(QStringLiteral("Folder"), QStringLiteral("Level"));
    EXPECT_TRUE(converted.first(workspace, "masterEventFolder").linked("items").contains(level.id));
    EXPECT_EQ(namesOf(converted.all(level, "items")), QStringList({ "Doors" }));
}

TEST_F(LegacyConversion, EventsCarryTheirSettingsRoutingAndSends)
{
    const Converted converted = convertProject(gameProject(), kFirstRelease);
    const ConvertedObject doors = converted.named(QStringLiteral("Folder"), QStringLiteral("Doors"));
    // Two events are named Door, so each is reached through its folder; a search by name could not
    // tell them apart.
    const ConvertedObject door = converted.first(doors, "items");
    ASSERT_EQ(door.entity, QStringLiteral("Event"));
    const ConvertedObject properties = converted.first(door, "automatableProperties");
    // 205 lies in the top priority band (0), 100 playbacks are past the limit of 64 and mean no
    // limit (65), and Steal_OLDEST is behaviour 0.
    EXPECT_EQ(properties.value("priority").toInt(), 0);
    EXPECT_EQ(properties.value("maxVoices").toInt(), 65);
    EXPECT_EQ(properties.value("vkr_MaxPlaybacksBehavior").toInt(), 0);
    const ConvertedObject other = converted.first(converted.named(QStringLiteral("Folder"), QStringLiteral("Other")), "items");
    // (255 - 60) / 51 = 3.8, cut to 3.
    EXPECT_EQ(converted.first(other, "automatableProperties").value("priority").toInt(), 3);
    // An event that gives no limit keeps the model's own default: none (65).
    EXPECT_EQ(converted.first(other, "automatableProperties").value("maxVoices").toInt(), 65);

    // The event's input goes to its category's bus; one without category to the master bus.
    const ConvertedObject music = converted.named(QStringLiteral("MixerGroup"), QStringLiteral("Music"));
    ASSERT_FALSE(music.id.isNull());
    EXPECT_EQ(converted.first(door, "mixerInput").linked("output"), QList<QUuid>({ music.id }));
    const ConvertedObject workspace = converted.ofEntity(QStringLiteral("Workspace")).value(0);
    const ConvertedObject masterBus = converted.first(converted.first(workspace, "mixer"), "masterBus");
    EXPECT_EQ(converted.first(other, "mixerInput").linked("output"), QList<QUuid>({ masterBus.id }));
    EXPECT_EQ(music.linked("output"), QList<QUuid>({ masterBus.id }));

    const ConvertedObject masterGroup = converted.first(converted.first(door, "masterTrack"), "mixerGroup");
    EXPECT_EQ(text(masterGroup, "name"), QStringLiteral("Master"));
    // The event's mixer names the master track's own group as its master bus, so track and mixer
    // share one object. The bus of each layer feeds it, as the loop below checks.
    EXPECT_EQ(converted.first(door, "mixer").linked("masterBus"), QList<QUuid>({ masterGroup.id }));
    // The fade-in of 100 becomes an envelope on the master group: it starts at -80 dB and rises
    // during an attack of 100, so it acts on all layers at once.
    const QList<ConvertedObject> modulators = converted.all(masterGroup, "modulators");
    ASSERT_EQ(modulators.size(), 1);
    EXPECT_EQ(modulators.first().entity, QStringLiteral("ADSRModulator"));
    EXPECT_FLOAT_EQ(modulators.first().value("attackTime").toFloat(), 100.0f);
    EXPECT_FLOAT_EQ(modulators.first().value("initialValue").toFloat(), -80.0f);

    const QList<ConvertedObject> tracks = converted.all(door, "groupTracks");
    ASSERT_EQ(tracks.size(), 2);
    const ConvertedObject reverb = converted.named(QStringLiteral("MixerReturn"), QStringLiteral("Reverb"));
    // The event's -3 dB and its send level sit on the bus of each layer, not on the master group.
    // With two layers both settings therefore appear twice, once per chain.
    for (const ConvertedObject& track : tracks) {
        const ConvertedObject bus = converted.first(track, "mixerGroup");
        EXPECT_FLOAT_EQ(bus.value("volume").toFloat(), -3.0f);
        EXPECT_EQ(bus.linked("output"), QList<QUuid>({ masterGroup.id }));
        const QList<ConvertedObject> chain = converted.all(converted.first(bus, "effectChain"), "effects");
        // Behind the fader the send, then the dry level (0 dB, as the event sets none) on every channel.
        ASSERT_EQ(chain.size(), 3) << qPrintable(text(bus, "name"));
        EXPECT_EQ(chain[0].entity, QStringLiteral("MixerBusFader"));
        EXPECT_EQ(chain[1].entity, QStringLiteral("MixerSend"));
        EXPECT_FLOAT_EQ(chain[1].value("level").toFloat(), -10.0f);
        EXPECT_EQ(chain[1].linked("return"), QList<QUuid>({ reverb.id }));
        EXPECT_EQ(chain[2].entity, QStringLiteral("ChannelMixEffect"));
        EXPECT_FLOAT_EQ(chain[2].value("gain07").toFloat(), 0.0f);
    }
    // Tracks follow the order of the layers in the project, so the names are compared without
    // sorting.
    QStringList trackNames = { text(converted.first(tracks[0], "mixerGroup"), "name"),
        text(converted.first(tracks[1], "mixerGroup"), "name") };
    EXPECT_EQ(trackNames, QStringList({ "Steps", "Mixed" }));
}

TEST_F(LegacyConversion, SoundsBecomeInstrumentsOverSharedAudioFiles)
{
    const Converted converted = convertProject(gameProject(), kFirstRelease);
    const QList<ConvertedObject> files = converted.ofEntity(QStringLiteral("AudioFile"));
    QStringList paths;
    for (const ConvertedObject& file : files)
        paths.append(text(file, "audioFilePath"));
    paths.sort();
    // Three sounds play step.wav; it is one audio file.
    EXPECT_EQ(paths, QStringList({ path("legacy/audio/step.wav"), path("legacy/sfx/b.wav") }));
    const ConvertedObject manager = converted.ofEntity(QStringLiteral("AudioBinManager")).value(0);
    // audio and sfx both lie under legacy, so the base directory is the parent the two files
    // share.
    EXPECT_EQ(text(manager, "audioBaseDirectory"), path("legacy"));

    const ConvertedObject door = converted.first(converted.named(QStringLiteral("Folder"), QStringLiteral("Doors")), "items");
    const QList<ConvertedObject> tracks = converted.all(door, "groupTracks");
    ASSERT_EQ(tracks.size(), 2);
    const ConvertedObject step = converted.first(tracks[0], "modules");
    ASSERT_EQ(step.entity, QStringLiteral("SingleSound"));
    EXPECT_EQ(text(step, "name"), QStringLiteral("Step"));
    const ConvertedObject stepFile = converted.first(step, "audioFile");
    EXPECT_EQ(text(stepFile, "audioFilePath"), path("legacy/audio/step.wav"));
    // 24000 frames / 48000 Hz = 0.5 seconds. The project does not give a length, so it has to come
    // from the wave file.
    EXPECT_DOUBLE_EQ(stepFile.value("length").toDouble(), 0.5);
    EXPECT_EQ(stepFile.value("channelCount").toInt(), 1);
    // A one-shot on a layer without parameter plays on the timeline for the file's length.
    EXPECT_EQ(step.linked("parameter"), door.linked("timeline"));
    EXPECT_DOUBLE_EQ(step.value("length").toDouble(), 0.5);
    EXPECT_EQ(text(step, "color"), QStringLiteral("Yellow"));

    const ConvertedObject mix = converted.first(tracks[1], "modules");
    ASSERT_EQ(mix.entity, QStringLiteral("MultiSound"));
    EXPECT_TRUE(mix.value("randomized").toBool());
    EXPECT_TRUE(mix.value("looping").toBool());
    const QList<ConvertedObject> sounds = converted.all(mix, "sounds");
    // The entries keep the order of the sound definition: two waveforms, then the programmer
    // entry. The indexes below rely on it.
    ASSERT_EQ(sounds.size(), 3);
    EXPECT_EQ(sounds[0].entity, QStringLiteral("SingleSound"));
    // Comparing ids shows that both sounds link to one audio file object, not to two with equal
    // paths.
    EXPECT_EQ(converted.first(sounds[0], "audioFile").id, stepFile.id);
    EXPECT_EQ(text(converted.first(sounds[1], "audioFile"), "audioFilePath"), path("legacy/sfx/b.wav"));
    EXPECT_EQ(sounds[2].entity, QStringLiteral("ProgrammerSound"));
    // Weights 1, 2 and 1: only the heavier entry gets a share, of 50 percent.
    const QList<ConvertedObject> shares = converted.ofEntity(QStringLiteral("PlayPercentage"));
    ASSERT_EQ(shares.size(), 1);
    EXPECT_FLOAT_EQ(shares.first().value("percentage").toFloat(), 50.0f);
    EXPECT_EQ(shares.first().linked("sound"), QList<QUuid>({ sounds[1].id }));
    // A looping sound without parameter: on the timeline from 0 to 10, looping over its first half.
    EXPECT_EQ(mix.linked("parameter"), door.linked("timeline"));
    EXPECT_DOUBLE_EQ(mix.value("start").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(mix.value("length").toDouble(), 10.0);
    const ConvertedObject region = converted.first(converted.first(door, "markerTracks"), "markers");
    ASSERT_EQ(region.entity, QStringLiteral("LoopRegion"));
    EXPECT_DOUBLE_EQ(region.value("length").toDouble(), 5.0);
}

TEST_F(LegacyConversion, BankListsTheEventsOfItsWaveformsOncePerName)
{
    const Converted converted = convertProject(gameProject(), kFirstRelease);
    const ConvertedObject bank = converted.named(QStringLiteral("Bank"), QStringLiteral("Game_SFX"));
    ASSERT_FALSE(bank.id.isNull());
    // Both events named Door play step.wav; the bank lists one of them.
    EXPECT_EQ(namesOf(converted.all(bank, "events")), QStringList({ "Door" }));
}

TEST_F(LegacyConversion, WorkspaceBanksTakeTheirProjectsNames)
{
    // Both projects define the same bank and the same category, so that a clash and a merge both
    // show: the banks are told apart by a prefix, while the category becomes one bus.
    const QByteArray bankProject = "<soundbank><name>Music</name></soundbank>"
                                   "<eventcategory><name>Shared</name></eventcategory>";
    // The workspace file names its projects by bare file names, so all three files are written
    // next to each other.
    writeFile(path("legacy/A.vkr"), "<project><name>A</name>" + bankProject + "</project>");
    writeFile(path("legacy/B.vkr"), "<project><name>B</name>" + bankProject + "</project>");
    writeFile(path("legacy/Game.zjm"),
        "<workspace><project><filename>A.vkr</filename></project><project><filename>B.vkr</filename></project>"
        "</workspace>");
    const Decoded decoded = decodeWorkspaceFile(path("legacy/Game.zjm"));
    ASSERT_TRUE(decoded.root);
    // true makes convertLegacy use the workspace model and the file Game.zjm instead of the
    // project ones.
    const Converted converted = convertLegacy(decoded.root.data(), true, path("work"), kFirstRelease);
    QStringList banks = namesOf(converted.ofEntity(QStringLiteral("Bank")));
    banks.sort();
    EXPECT_EQ(banks, QStringList({ "A_Music", "B_Music" }));
    // The category path both projects name is one bus.
    EXPECT_EQ(namesOf(converted.ofEntity(QStringLiteral("MixerGroup"))).count(QStringLiteral("Shared")), 1);
    const ConvertedObject workspace = converted.ofEntity(QStringLiteral("Workspace")).value(0);
    // In a workspace each project gets a folder of its own under the master event folder. A
    // project converted alone puts its groups there directly.
    EXPECT_EQ(namesOf(converted.all(converted.first(workspace, "masterEventFolder"), "items")),
        QStringList({ "A", "B" }));
}

TEST_F(LegacyConversion, ConvertedProjectMigratesToTheCurrentSchema)
{
    const Converted converted = convertProject(gameProject(), QString());
    // Guards the test itself: were the current schema still the first release, the checks below
    // would not show that the chain ran.
    EXPECT_NE(converted.schema, kFirstRelease);
    EXPECT_TRUE(converted.schema.startsWith(QLatin1String("Sarnel.")));
    const QList<ConvertedObject> files = converted.ofEntity(QStringLiteral("AudioFile"));
    ASSERT_EQ(files.size(), 2);
    // The first release holds absolute paths in audioFilePath; after the chain the same two files
    // are told by assetPath.
    QStringList assets;
    for (const ConvertedObject& file : files)
        assets.append(text(file, "assetPath"));
    assets.sort();
    // Asset paths are relative to the base directory the conversion widened.
    EXPECT_EQ(assets, QStringList({ "audio/step.wav", "sfx/b.wav" }));
    EXPECT_EQ(converted.ofEntity(QStringLiteral("Event")).size(), 2);
}

TEST_F(LegacyConversion, ReverbDefinitionsBecomeSnapshotsOfTheSharedReverb)
{
    const Converted converted = convertProject(gameProject(), kFirstRelease);
    // A reverb definition becomes a snapshot. Its values do not make a new reverb but are held as
    // settings for the one on the shared return.
    const ConvertedObject hall = converted.named(QStringLiteral("Snapshot"), QStringLiteral("Hall"));
    ASSERT_FALSE(hall.id.isNull());
    const ConvertedObject reverb = converted.named(QStringLiteral("MixerReturn"), QStringLiteral("Reverb"));
    const QList<ConvertedObject> tracks = converted.all(hall, "snapshotTracks");
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks.first().linked("mixerStrip"), QList<QUuid>({ reverb.id }));
    const ConvertedObject workspace = converted.ofEntity(QStringLiteral("Workspace")).value(0);
    EXPECT_EQ(hall.linked("mixer"), workspace.linked("mixer"));

    const QList<ConvertedObject> properties = converted.all(hall, "snapshotProperties");
    ASSERT_EQ(properties.size(), 13);
    QMap<QString, float> values;
    // All 13 properties should aim at one effect, so their targets are collected in a set: a
    // second target would make its size 2.
    QSet<QUuid> effects;
    for (const ConvertedObject& property : properties) {
        values.insert(text(property, "propertyName"), property.value("value").toFloat());
        for (const QUuid& id : property.linked("automatableObject"))
            effects.insert(id);
    }
    EXPECT_EQ(effects.size(), 1);
    EXPECT_EQ(converted.byId.value(*effects.begin()).entity, QStringLiteral("SFXReverbEffect"));
    EXPECT_NEAR(values.value("decayTime"), 150.0f, 1e-3);
    // The legacy delay is in seconds and the levels are in hundredths of a decibel: 0.02 s is 20
    // ms, and below a low-frequency level of -5000 becomes -50 dB.
    EXPECT_NEAR(values.value("earlyDelay"), 20.0f, 1e-3);
    EXPECT_NEAR(values.value("lowShelfGain"), -50.0f, 1e-4);
    // The expected cut-off follows from the loss at the reference frequency: with -100 hundredths
    // of a decibel at 5000 Hz, g = 10^(-100 / 2000) = 0.8913, and 5000 / sqrt(1 / g - 1) = 5000 /
    // 0.3493 = 14314 Hz.
    EXPECT_NEAR(values.value("highCut"), 14314.0f, 1.0f);
    // Reflections at -10000 mB: all late reverb.
    EXPECT_FLOAT_EQ(values.value("earlyLateMix"), 100.0f);
    // 10 log10(10^-10 + 10^-0.2) - 10 dB.
    EXPECT_NEAR(values.value("wetLevel"), -12.0f, 1e-3);
    // The same dry level as on the return itself, so recalling the snapshot lets no dry sound
    // through.
    EXPECT_FLOAT_EQ(values.value("dryLevel"), -80.0f);
}

TEST(LegacyConversionValues, ReverbLevelsAreClamped)
{
    // A goes past the limits and B leaves nearly everything out. A shelf of 3000 hundredths of a
    // decibel would be 30 dB and is held at 20. The room level of -10000 puts the wet level far
    // below the floor, so it is held at -80 dB. A treble loss of 1000 dB would bring the cut-off
    // close to 0 and is held at 20 Hz.
    const Decoded decoded = decodeProjectXml(projectXml(
        "<reverbdef><name>A</name><_PC_room>-10000</_PC_room><_PC_reflections>-9000</_PC_reflections><_PC_reverb>-10000</_PC_reverb>"
        "<_PC_room_hf>-100000</_PC_room_hf><_PC_hf_reference>5000</_PC_hf_reference><_PC_room_lf>3000</_PC_room_lf></reverbdef>"
        "<reverbdef><name>B</name><_PC_room_hf>0</_PC_room_hf></reverbdef>"));
    const QList<ManagedObject*> definitions = children(decoded.root.data(), "reverbdefs");
    ASSERT_EQ(definitions.size(), 2);
    QMap<QByteArray, float> a;
    // The policy is called directly, without a migration, and returns pairs of property name and
    // value.
    for (const auto& value : MorvikToWorkspaceMigrationPolicy::convertReverbProperties(definitions[0]))
        a.insert(value.first, value.second);
    EXPECT_FLOAT_EQ(a.value("wetLevel"), -80.0f);
    EXPECT_FLOAT_EQ(a.value("highCut"), 20.0f);
    EXPECT_FLOAT_EQ(a.value("lowShelfGain"), 20.0f);
    // Reflections of -9000 are louder than the late reverb's -10000, so the mix cannot be all late
    // reverb.
    EXPECT_LT(a.value("earlyLateMix"), 100.0f);
    QMap<QByteArray, float> b;
    for (const auto& value : MorvikToWorkspaceMigrationPolicy::convertReverbProperties(definitions[1]))
        b.insert(value.first, value.second);
    // No treble loss means g = 1, where 1 / g - 1 is 0 and the formula has no finite result; the
    // upper limit is expected instead.
    EXPECT_FLOAT_EQ(b.value("highCut"), 20000.0f);
}

TEST_F(LegacyConversion, OverlappingInstrumentsOfALayerCrossfade)
{
    // On the parameter's range of 0 to 10 the three sounds cover 0 to 4, 7 to 8 and 3 to 7, in
    // this order in the file. The overlapping pair is therefore the first and the last sound
    // written, and has to be found by position, not by being neighbours.
    const QByteArray project
        = "<project><name>Game</name>"
          "<sounddef><name>Step</name><waveform><filename>audio/step.wav</filename><weight>1</weight></waveform>"
          "</sounddef><eventgroup><name>G</name><event><name>E</name>"
          "<layer><name>L</name><controlparameter>p</controlparameter>"
          "<sound><name>Step</name><x>0</x><width>0.4</width><fadeouttype>0</fadeouttype></sound>"
          "<sound><name>Step</name><x>0.7</x><width>0.1</width><fadeintype>1</fadeintype></sound>"
          "<sound><name>Step</name><x>0.3</x><width>0.4</width><fadeintype>1</fadeintype><fadeouttype>2</fadeouttype>"
          "</sound></layer>"
          "<parameter><name>p</name><rangemin>0</rangemin><rangemax>10</rangemax></parameter>"
          "</event></eventgroup></project>";
    const Converted converted = convertProject(project, kFirstRelease);
    const ConvertedObject event = converted.ofEntity(QStringLiteral("Event")).value(0);
    const ConvertedObject track = converted.first(event, "groupTracks");
    QList<ConvertedObject> modules = converted.all(track, "modules");
    ASSERT_EQ(modules.size(), 3);
    // By start, so that a, b and c are the sounds from 0, 3 and 7.
    std::sort(modules.begin(), modules.end(), [](const ConvertedObject& a, const ConvertedObject& b) {
        return a.value("start").toDouble() < b.value("start").toDouble();
    });
    const ConvertedObject& a = modules[0];
    const ConvertedObject& b = modules[1];
    const ConvertedObject& c = modules[2];
    // 0.3 * 10: legacy positions are fractions of the parameter's range.
    ASSERT_NEAR(b.value("start").toDouble(), 3.0, 1e-5);

    // A (0 to 4) fades out and B (from 3) fades in over 3 to 4.
    const ConvertedObject out = converted.first(a, "fadeOutCurve");
    ASSERT_EQ(out.entity, QStringLiteral("FadeCurve"));
    // Each of the two curves names the other module, so the crossfade can be followed from both
    // sides.
    EXPECT_EQ(out.linked("relatedModule"), QList<QUuid>({ b.id }));
    const ConvertedObject outStart = converted.first(out, "startPoint");
    // fadeouttype 0 becomes the S-curve, a flag on the start point together with a shape of 0.5.
    // The start point carries both, as it describes the segment that leads on to the end point.
    EXPECT_TRUE(outStart.value("isSCurve").toBool());
    EXPECT_FLOAT_EQ(outStart.value("curveShape").toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(outStart.value("value").toFloat(), 1.0f);
    EXPECT_NEAR(outStart.value("position").toDouble(), 3.0, 1e-5);
    // The fade-out falls from 1 to 0 and ends where A itself ends, at 0.4 * 10 = 4.
    const ConvertedObject outEnd = converted.first(out, "endPoint");
    EXPECT_FLOAT_EQ(outEnd.value("value").toFloat(), 0.0f);
    EXPECT_NEAR(outEnd.value("position").toDouble(), 4.0, 1e-5);

    const ConvertedObject in = converted.first(b, "fadeInCurve");
    ASSERT_EQ(in.entity, QStringLiteral("FadeCurve"));
    EXPECT_EQ(in.linked("relatedModule"), QList<QUuid>({ a.id }));
    const ConvertedObject inStart = converted.first(in, "startPoint");
    // Fade type 1 is the -6 dB shape, not the S-curve.
    EXPECT_FALSE(inStart.value("isSCurve").toBool());
    // 0.5 is the shape that goes with the S-curve; type 1 must have got another.
    EXPECT_NE(inStart.value("curveShape").toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(inStart.value("value").toFloat(), 0.0f);
    EXPECT_FLOAT_EQ(converted.first(in, "endPoint").value("value").toFloat(), 1.0f);

    // B ends where C starts: they only touch.
    EXPECT_TRUE(b.linked("fadeOutCurve").isEmpty());
    // B asks for a fade-out and C for a fade-in, but 0.3 + 0.4 = 0.7 is just where C begins. A
    // fade type without an overlap makes no curve.
    EXPECT_TRUE(c.linked("fadeInCurve").isEmpty());
    EXPECT_TRUE(a.linked("fadeInCurve").isEmpty());
}

namespace {

// Only the effect, the name, the optional elements and the points differ between envelopes; all of
// them run on the parameter p. extra goes ahead of parametername and carries the index, the parent
// or the flags. A point starts with its position on the parameter, followed by its normalised
// value.
QByteArray envelopeXml(const char* effect, const char* name, const char* extra, const char* points)
{
    return QByteArray("<envelope><name>") + name + "</name><dsp_name>" + effect + "</dsp_name>" + extra
        + "<parametername>p</parametername>" + points + "</envelope>";
}

// An event at -3 dB with a reverb send at -10 dB, a parameter "p" from 0 to 1 and two layers
// whose envelopes drive the layer volume, a low-pass (cutoff, then its resonance naming it as
// parent), two channel-mix gains, the send level, the sound's pitch and an engine effect. The
// second layer's resonance names the first layer's low-pass as its parent.
QByteArray envelopeProject()
{
    // From half value at the start of p to full value at its end, which gives expectations such as
    // -6.0206 dB and 0 dB before the event's own level is added.
    const char* linear = "<point>0,0.5,0,0</point><point>1,1,0,0</point>";
    // The flags of the channel mix, 196608 = 65536 + 131072, have bits 16 and 17 set, and gain00
    // and gain01 are what becomes automated. LP2 follows LP in the same layer and names it as
    // parent, so both can share an effect; LP3 names the same parent from the other layer, where
    // sharing is not allowed.
    return "<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
           "<sounddef><name>Step</name><waveform><filename>audio/step.wav</filename><weight>1</weight></waveform>"
           "</sounddef>"
           "<eventgroup><name>Level</name><event><name>Engine</name><volume_db>-3</volume_db>"
           "<reverblevel_db>-10</reverblevel_db>"
           "<layer><name>A</name><sound><name>Step</name><x>0</x><width>1</width><loopmode>1</loopmode></sound>"
        + envelopeXml("Volume", "V", "", linear)
        + envelopeXml("Zevo Lowpass", "LP", "<dsp_paramindex>0</dsp_paramindex>", linear)
        + envelopeXml("Zevo Lowpass", "LP2", "<dsp_paramindex>1</dsp_paramindex><parentname>LP</parentname>", linear)
        + envelopeXml("Channel Mix", "CM", "<dsp_paramindex>0</dsp_paramindex><flags>196608</flags>", linear)
        + envelopeXml("Reverb Level", "R", "", linear)
        + envelopeXml("Pitch", "P", "", "<point>0,0.5,0,0</point><point>1,0.75,0,0</point>")
        + envelopeXml("Zevo Lowpass Simple", "S", "<dsp_paramindex>0</dsp_paramindex>", linear)
        + "</layer><layer><name>B</name>"
        + envelopeXml("Zevo Lowpass", "LP3", "<dsp_paramindex>1</dsp_paramindex><parentname>LP</parentname>", linear)
        + "</layer><parameter><name>p</name><rangemin>0</rangemin><rangemax>1</rangemax></parameter>"
          "</event></eventgroup></project>\n";
}

// One automation flattened for comparison: the entity of the object it drives, the property, and
// its points as position and value.
struct TrackSummary
{
    QString entity;
    QString property;
    QList<QPair<double, float>> points;
};

// Gives one summary for each automation track, in their order. Each is expected to hold a single
// curve; a second one is reported and its points are mixed in with the first's. Points are sorted
// by position, so the checks can index them whatever order they are stored in.
QList<TrackSummary> automationOf(const Converted& converted, const ConvertedObject& track)
{
    QList<TrackSummary> result;
    for (const ConvertedObject& automation : converted.all(track, "automationTracks")) {
        TrackSummary summary { converted.first(automation, "objectBeingAutomated").entity,
            text(automation, "nameOfPropertyBeingAutomated"), {} };
        const QList<ConvertedObject> curves = converted.all(automation, "automationCurves");
        EXPECT_EQ(curves.size(), 1) << qPrintable(summary.property);
        for (const ConvertedObject& curve : curves)
            for (const ConvertedObject& point : converted.all(curve, "automationPoints"))
                summary.points.append({ point.value("position").toDouble(), point.value("value").toFloat() });
        std::sort(summary.points.begin(), summary.points.end(),
            [](const QPair<double, float>& a, const QPair<double, float>& b) { return a.first < b.first; });
        result.append(summary);
    }
    return result;
}

// Returns the first match, or null. The pointer leads into the list passed in, so that list must
// be a variable that outlives it, not a temporary.
const TrackSummary* find(const QList<TrackSummary>& tracks, const char* entity, const char* property)
{
    for (const TrackSummary& track : tracks)
        if (track.entity == QLatin1String(entity) && track.property == QLatin1String(property))
            return &track;
    return nullptr;
}

} // namespace

// Follows each envelope to what it became: the object driven, the property and the converted
// points. The first layer is checked in full, the second only for keeping its low-pass to itself.
TEST_F(LegacyConversion, EnvelopesBecomeEffectsAndAutomation)
{
    const Converted converted = convertProject(envelopeProject(), kFirstRelease);
    const ConvertedObject event = converted.named(QStringLiteral("Event"), QStringLiteral("Engine"));
    const QList<ConvertedObject> layers = converted.all(event, "groupTracks");
    ASSERT_EQ(layers.size(), 2);
    const ConvertedObject& a = layers[0];
    const QList<TrackSummary> tracks = automationOf(converted, a);

    // The layer's -3 dB is the base the volume envelope adds to: dB(0.5), dB(0.75) at the
    // segment's middle, then 0 dB.
    const TrackSummary* volume = find(tracks, "EventMixerGroup", "volume");
    ASSERT_TRUE(volume);
    // Two legacy points become three, as a straight line in amplitude is not straight in decibels:
    // the middle value is 20 log10(0.75) = -2.4988 dB, while half of -6.0206 dB would be -3.0103
    // dB.
    ASSERT_EQ(volume->points.size(), 3);
    const float expected[] = { -3.0f - 6.0206f, -3.0f - 2.4988f, -3.0f };
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(volume->points[i].first, i * 0.5);
        EXPECT_NEAR(volume->points[i].second, expected[i], 0.001f) << i;
    }
    // The send's -10 dB likewise.
    const TrackSummary* send = find(tracks, "MixerSend", "level");
    ASSERT_TRUE(send);
    ASSERT_EQ(send->points.size(), 3);
    // -10 + 20 log10(0.5) = -16.0206 dB.
    EXPECT_NEAR(send->points.front().second, -16.0206f, 0.001f);
    EXPECT_NEAR(send->points.back().second, -10.0f, 0.001f);

    // Cutoff and resonance drive one low-pass; the cutoff sweeps 10 Hz..22 kHz logarithmically.
    const TrackSummary* cutoff = find(tracks, "LowpassEffect", "cutoff");
    ASSERT_TRUE(cutoff);
    EXPECT_NEAR(cutoff->points.back().second, 22000.0f, 1.0f);
    // Half way on a logarithmic scale is the geometric mean: sqrt(10 * 22000) is about 469 Hz,
    // where a linear scale would give 11005 Hz.
    EXPECT_NEAR(cutoff->points.front().second, std::exp(std::log(10.0f) + (std::log(22000.0f) - std::log(10.0f)) * 0.5f), 0.5f);
    const TrackSummary* resonance = find(tracks, "LowpassEffect", "resonance");
    ASSERT_TRUE(resonance);
    EXPECT_NEAR(resonance->points.back().second, 10.0f, 0.0001f);
    // Two gains of one channel mix, each from its own copy of the curve.
    const TrackSummary* gain00 = find(tracks, "ChannelMixEffect", "gain00");
    const TrackSummary* gain01 = find(tracks, "ChannelMixEffect", "gain01");
    ASSERT_TRUE(gain00 && gain01);
    EXPECT_EQ(gain00->points, gain01->points);
    EXPECT_FALSE(find(tracks, "ChannelMixEffect", "gain02"));
    // The instrument's pitch in semitones, 48 either side of 0.5: 0, 12 and 24.
    const TrackSummary* pitch = find(tracks, "SingleSound", "pitch");
    ASSERT_TRUE(pitch);
    ASSERT_EQ(pitch->points.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(pitch->points[i].second, 12.0f * i, 0.0001f) << i;
    // The engine effect is a plug-in whose first parameter is automated.
    const TrackSummary* engine = find(tracks, "FloatPluginParameter", "value");
    ASSERT_TRUE(engine);
    EXPECT_NEAR(engine->points.back().second, 22000.0f, 1.0f);

    const QList<ConvertedObject> chain = converted.all(converted.first(converted.first(a, "mixerGroup"), "effectChain"), "effects");
    QStringList entities;
    for (const ConvertedObject& effect : chain)
        entities.append(effect.entity);
    // The first three come from the event: fader, send and dry level. After them stand the effects
    // the envelopes make, in envelope order. LP and LP2 share one low-pass, and Volume, Reverb
    // Level and Pitch add nothing, as they drive objects that are there already.
    EXPECT_EQ(entities, QStringList({ "MixerBusFader", "MixerSend", "ChannelMixEffect", "LowpassEffect",
                            "ChannelMixEffect", "PluginEffect" }));
    const ConvertedObject plugin = converted.first(chain.last(), "plugin");
    EXPECT_EQ(text(plugin, "identifier"), QStringLiteral("Zevo Lowpass Simple"));
    EXPECT_EQ(text(plugin, "uiName"), QStringLiteral("Lowpass Simple"));

    // Another layer never automates the first layer's effect: its resonance gets its own low-pass.
    const ConvertedObject& b = layers[1];
    const QList<TrackSummary> other = automationOf(converted, b);
    ASSERT_TRUE(find(other, "LowpassEffect", "resonance"));
    const QList<ConvertedObject> otherChain = converted.all(converted.first(converted.first(b, "mixerGroup"), "effectChain"), "effects");
    // The effect made by the second layer's only envelope is appended, so it is the last in that
    // layer's own chain.
    EXPECT_EQ(otherChain.last().entity, QStringLiteral("LowpassEffect"));
}

TEST_F(LegacyConversion, EnvelopeAutomationMigratesToTheCurrentSchema)
{
    const Converted converted = convertProject(envelopeProject(), QString());
    EXPECT_NE(converted.schema, kFirstRelease);
    const ConvertedObject event = converted.named(QStringLiteral("Event"), QStringLiteral("Engine"));
    const QList<ConvertedObject> layers = converted.all(event, "groupTracks");
    ASSERT_EQ(layers.size(), 2);
    QStringList properties;
    for (const ConvertedObject& automation : converted.all(layers[0], "automationTracks"))
        properties.append(text(automation, "nameOfPropertyBeingAutomated"));
    properties.sort();
    // Every automated property of the first release is still automated after the version chain.
    EXPECT_TRUE(properties.contains(QStringLiteral("volume"))) << qPrintable(properties.join(','));
    EXPECT_TRUE(properties.contains(QStringLiteral("resonance"))) << qPrintable(properties.join(','));
    EXPECT_TRUE(properties.contains(QStringLiteral("gain01"))) << qPrintable(properties.join(','));
    // Eight for the first layer: volume, send level, cutoff, resonance, two gains, pitch and the
    // plug-in parameter. Fewer would mean that a step of the chain lost one, more that it doubled
    // one.
    EXPECT_EQ(properties.size(), 8) << qPrintable(properties.join(','));
}

TEST_F(LegacyConversion, EnvelopesOnOnePropertyMerge)
{
    // Holds 0.5 over the whole parameter, so merged values are constant and easy to derive.
    const char* half = "<point>0,0.5,0,0</point><point>1,0.5,0,0</point>";
    // The flanger's mix is the wet share of both envelopes: 0.5 / (0.5 + 0.5) is 50 percent, and
    // with the wet envelope at 0 it is 0. Two volumes add in decibels: -3 for the layer, -6.0206
    // for the first and 0 for the second make -9.0206.
    const struct
    {
        const char* label;
        QByteArray envelopes;
        const char* entity;
        const char* property;
        // Expected values in order of position, one for each point of the merged curve.
        QList<float> values;
    } cases[] = {
        // Dry then wet mix of one flanger: the wet share of both, in percent.
        { "flanger dry and wet",
            envelopeXml("Zevo Flange", "F", "<dsp_paramindex>0</dsp_paramindex>", half)
                + envelopeXml("Zevo Flange", "W", "<dsp_paramindex>1</dsp_paramindex><parentname>F</parentname>", half),
            "FlangerEffect", "mix", { 50.0f, 50.0f, 50.0f } },
        { "flanger without wet",
            envelopeXml("Zevo Flange", "F", "<dsp_paramindex>0</dsp_paramindex>", half)
                + envelopeXml("Zevo Flange", "W", "<dsp_paramindex>1</dsp_paramindex><parentname>F</parentname>",
                    "<point>0,0,0,0</point><point>1,0,0,0</point>"),
            "FlangerEffect", "mix", { 0.0f, 0.0f, 0.0f } },
        // Two volume envelopes on one parameter add up, on the layer's -3 dB, and unite their
        // positions (0, 0.25, 0.5, 1 for segments halved at 0.5 and at 0.25).
        { "two volumes",
            envelopeXml("Volume", "V", "", half)
                + envelopeXml("Volume", "V2", "", "<point>0,1,0,0</point><point>0.5,1,0,0</point>"),
            "EventMixerGroup", "volume", { -9.0206f, -9.0206f, -9.0206f, -9.0206f } },
        // A cutoff that already has a curve on the parameter keeps it.
        { "second cutoff",
            envelopeXml("Zevo Lowpass", "LP", "<dsp_paramindex>0</dsp_paramindex>",
                "<point>0,1,0,0</point><point>1,1,0,0</point>")
                + envelopeXml("Zevo Lowpass", "LP2", "<dsp_paramindex>0</dsp_paramindex><parentname>LP</parentname>",
                    half),
            "LowpassEffect", "cutoff", { 22000.0f, 22000.0f, 22000.0f } },
    };
    // Each row is a project of its own with one layer and no sounds, so the tracks found are those
    // the row's envelopes made.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
                               "<eventgroup><name>Level</name><event><name>Engine</name><volume_db>-3</volume_db>"
                               "<layer><name>A</name>"
            + c.envelopes
            + "</layer><parameter><name>p</name><rangemin>0</rangemin><rangemax>1</rangemax></parameter>"
              "</event></eventgroup></project>\n";
        const Converted converted = convertProject(xml, kFirstRelease);
        const ConvertedObject event = converted.named(QStringLiteral("Event"), QStringLiteral("Engine"));
        const QList<TrackSummary> tracks = automationOf(converted, converted.first(event, "groupTracks"));
        const TrackSummary* track = find(tracks, c.entity, c.property);
        ASSERT_TRUE(track);
        QList<float> values;
        for (const auto& point : track->points)
            values.append(point.second);
        // Sizes are asserted first, because the loop indexes both lists.
        ASSERT_EQ(values.size(), c.values.size());
        for (int i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 0.01f) << i;
        // Nothing is left over from the curves merged away.
        EXPECT_EQ(converted.ofEntity(QStringLiteral("AutomationCurve")).size(), tracks.size());
    }
}

TEST_F(LegacyConversion, ParametersTakeScalesOverTheirLegacyRange)
{
    // The legacy name (distance), in brackets, is a built-in parameter: it becomes a
    // DistanceParameter, while rpm becomes a GameParameter under its own name.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
                           "<eventgroup><name>Level</name><event><name>Engine</name>"
                           "<layer><name>A</name></layer>"
                           "<parameter><name>rpm</name><rangemin>10</rangemin><rangemax>20</rangemax></parameter>"
                           "<parameter><name>(distance)</name><rangemin>0</rangemin><rangemax>100</rangemax></parameter>"
                           "</event></eventgroup>"
                           "<reverbdef><name>Hall</name><_PC_room>-1000</_PC_room></reverbdef></project>\n";
    const Converted converted = convertProject(xml, kFirstRelease);
    const ConvertedObject snapshotDistance =
        converted.first(converted.named(QStringLiteral("Snapshot"), QStringLiteral("Hall")), "parameters");
    // Both distance parameters are named Distance, so the event's is found as the one that is not
    // the snapshot's.
    ConvertedObject eventDistance;
    for (const ConvertedObject& parameter : converted.ofEntity(QStringLiteral("DistanceParameter")))
        if (parameter.id != snapshotDistance.id)
            eventDistance = parameter;
    // The game parameter over its legacy range, the event's distance parameter "Distance" widened
    // to its legacy 0..100 and the reverb snapshot's distance over 0..10.
    const struct
    {
        const char* label;
        ConvertedObject parameter;
        const char* name;
        float minimum;
        float maximum;
    } cases[] = {
        { "game parameter", converted.named(QStringLiteral("GameParameter"), QStringLiteral("rpm")), "rpm", 10.0f, 20.0f },
        { "event distance", eventDistance, "Distance", 0.0f, 100.0f },
        { "snapshot distance", snapshotDistance, "Distance", 0.0f, 10.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Catches a parameter that was not found, whose id is null, before its scale is looked up.
        ASSERT_FALSE(c.parameter.id.isNull());
        EXPECT_EQ(text(c.parameter, "name"), QLatin1String(c.name));
        const ConvertedObject scale = converted.first(c.parameter, "automationScale");
        // The scale stores its curve in a form that has to be parsed. The curve's least and
        // greatest values are the range the parameter covers.
        const CurveStrategyPointer curve = CurveStrategy::fromString(scale.value("curve"));
        ASSERT_TRUE(curve);
        EXPECT_FLOAT_EQ(curveStrategyMinimum(curve), c.minimum);
        EXPECT_FLOAT_EQ(curveStrategyMaximum(curve), c.maximum);
    }
    // The scale generated for the game parameter gave way to the legacy one.
    EXPECT_EQ(converted.ofEntity(QStringLiteral("AutomationScale")).size(), 3);
}

namespace {

// settings are elements placed directly in the event, ahead of a layer that has neither sounds nor
// envelopes, so the effects and automation the tests look for can only stem from the event's
// settings.
QByteArray oneEventProject(const QByteArray& settings)
{
    return "<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
           "<eventgroup><name>Level</name><event><name>Engine</name>"
        + settings + "<layer><name>A</name></layer></event></eventgroup></project>\n";
}

// The gains for lb and rb are written as 0 throughout; the cases vary the others.
QByteArray speakers(float l, float r, float c, float ls, float rs, float lfe)
{
    const auto gain = [](const char* name, float value) {
        return QByteArray("<") + name + ">" + QByteArray::number(value) + "</" + name + ">";
    };
    return gain("speaker_l", l) + gain("speaker_r", r) + gain("speaker_c", c) + gain("speaker_ls", ls)
        + gain("speaker_rs", rs) + gain("speaker_lb", 0) + gain("speaker_rb", 0) + gain("speaker_lfe", lfe);
}

} // namespace

TEST_F(LegacyConversion, ThreeDimensionalEventsGetASpatialiser)
{
    const Converted converted = convertProject(oneEventProject("<mode>x_3d</mode><panlevel3d>1</panlevel3d>"
                                                               "<mindistance>2</mindistance><maxdistance>30</maxdistance>"
                                                               "<rolloff>Linear</rolloff><doppler_scale>0.5</doppler_scale>"
                                                               "<ignoregeometry>Yes</ignoregeometry>"
                                                               + speakers(1, 1, 0, 0, 0, 0.5f)),
        kFirstRelease);
    const ConvertedObject event = converted.named(QStringLiteral("Event"), QStringLiteral("Engine"));
    const ConvertedObject master = converted.first(converted.first(event, "masterTrack"), "mixerGroup");
    const QList<ConvertedObject> effects = converted.all(converted.first(master, "effectChain"), "effects");
    ASSERT_FALSE(effects.isEmpty());
    // The spatialiser goes to the end of the master bus's chain, after what the bus already holds.
    const ConvertedObject spatialiser = effects.last();
    ASSERT_EQ(spatialiser.entity, QStringLiteral("SpatialiserEffect"));
    // Many values are straight copies, others are converted: a doppler scale of 0.5 is 50 percent,
    // an LFE gain of 0.5 is 20 log10(0.5) = -6.0206 dB, and ignoregeometry set to Yes turns
    // occlusion off, hence 0.
    const QList<QPair<const char*, float>> expected = { { "distanceRolloffType", 1.0f }, { "minimumDistance", 2.0f },
        { "maximumDistance", 30.0f }, { "extentMode", 1.0f }, { "occlusionEnabled", 0.0f }, { "dopplerMultiplier", 50.0f },
        { "panBlend", 1.0f }, { "userStereoSeparation", 60.0f }, { "userPanExtent", 360.0f },
        { "stereoToSurroundUserPanMode", 0.0f }, { "userLFELevel", -6.0206f } };
    for (const auto& value : expected)
        EXPECT_NEAR(spatialiser.value(value.first).toFloat(), value.second, 0.001f) << value.first;
}

TEST_F(LegacyConversion, TwoDimensionalSpeakerLevelsSetTheMasterPanner)
{
    const struct
    {
        const char* label;
        QByteArray speakers;
        // Where this is false the row stops after checking it, and the columns that follow are not
        // read.
        bool overridden;
        int panMode;
        // -1 means that the row compares the stereo axis instead of the enabled speakers.
        int enabled;
        float axis;
    } cases[] = {
        { "front pair only", speakers(1, 1, 0, 0, 0, 0), false, 0, 0, 0.0f },
        { "no speaker settings", QByteArray(), false, 0, 0, 0.0f },
        { "front pair and centre", speakers(1, 1, 1, 0, 0, 0), true, 0, 7, 0.0f },
        { "surround pair only", speakers(0, 0, 0, 1, 1, 0), true, 1, -1, -180.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Converted converted = convertProject(oneEventProject("<mode>x_2d</mode>" + c.speakers), kFirstRelease);
        const ConvertedObject event = converted.named(QStringLiteral("Event"), QStringLiteral("Engine"));
        const ConvertedObject master = converted.first(converted.first(event, "masterTrack"), "mixerGroup");
        const ConvertedObject panner = converted.first(master, "panner");
        ASSERT_EQ(panner.entity, QStringLiteral("MixerBusPanner"));
        EXPECT_EQ(panner.value("outputFormatOverridden").toBool(), c.overridden);
        // A 2D event must not get the effect that 3D events end their chain with.
        for (const ConvertedObject& effect : converted.all(converted.first(master, "effectChain"), "effects"))
            EXPECT_NE(effect.entity, QStringLiteral("SpatialiserEffect"));
        // The front pair alone needs no override, just like an event without speaker elements;
        // there is nothing further to compare in those rows.
        if (!c.overridden)
            continue;
        EXPECT_EQ(panner.value("overridingOutputFormat").toInt(), 2);
        EXPECT_EQ(panner.value("stereoToSurroundPanMode").toInt(), c.panMode);
        if (c.enabled >= 0)
            EXPECT_EQ(panner.value("enabledSurroundSpeakers").toInt(), c.enabled);
        else
            EXPECT_FLOAT_EQ(panner.value("surroundStereoAxis").toFloat(), c.axis);
    }
}

TEST_F(LegacyConversion, ConeTurnsTheMasterVolumeDownOverAnAngleParameter)
{
    // Legacy angles span the whole cone, while the parameter counts from its axis: 45 / 2 = 22.5
    // and 135 / 2 = 67.5. Up to the first the volume is 0 dB, from the second on it is
    // outsideValue, where -70 is lowered to the floor of -80 dB. No attenuation, or an outer angle
    // smaller than the inner one, makes nothing.
    const struct
    {
        const char* label;
        QByteArray cone;
        bool made;
        float outsideValue;
    } cases[] = {
        { "cone", "<cone_inside_angle>45</cone_inside_angle><cone_outside_angle>135</cone_outside_angle>"
                  "<cone_outside_volumedb>-6</cone_outside_volumedb>", true, -6.0f },
        { "quiet outside", "<cone_inside_angle>45</cone_inside_angle><cone_outside_angle>135</cone_outside_angle>"
                           "<cone_outside_volumedb>-70</cone_outside_volumedb>", true, -80.0f },
        { "no attenuation", "<cone_inside_angle>45</cone_inside_angle><cone_outside_angle>135</cone_outside_angle>"
                            "<cone_outside_volumedb>0</cone_outside_volumedb>", false, 0.0f },
        { "angles reversed", "<cone_inside_angle>135</cone_inside_angle><cone_outside_angle>45</cone_outside_angle>"
                             "<cone_outside_volumedb>-6</cone_outside_volumedb>", false, 0.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Converted converted = convertProject(oneEventProject(c.cone), kFirstRelease);
        const ConvertedObject event = converted.named(QStringLiteral("Event"), QStringLiteral("Engine"));
        const QList<ConvertedObject> angles = converted.ofEntity(QStringLiteral("AngleParameter"));
        const ConvertedObject masterTrack = converted.first(event, "masterTrack");
        const QList<ConvertedObject> automation = converted.all(masterTrack, "automationTracks");
        // Where no cone is made, not even an unused parameter may be left behind.
        if (!c.made) {
            EXPECT_TRUE(angles.isEmpty());
            EXPECT_TRUE(automation.isEmpty());
            continue;
        }
        ASSERT_EQ(angles.size(), 1);
        EXPECT_TRUE(converted.all(event, "parameters").size() >= 1);
        ASSERT_EQ(automation.size(), 1);
        EXPECT_EQ(text(automation.first(), "nameOfPropertyBeingAutomated"), QStringLiteral("volume"));
        // The automation acts on the master bus, so the cone turns all layers down together.
        EXPECT_EQ(automation.first().linked("objectBeingAutomated"),
            QList<QUuid>({ converted.first(masterTrack, "mixerGroup").id }));
        const ConvertedObject curve = converted.first(automation.first(), "automationCurves");
        EXPECT_EQ(curve.linked("parameter"), QList<QUuid>({ angles.first().id }));
        QList<QPair<double, float>> points;
        for (const ConvertedObject& point : converted.all(curve, "automationPoints"))
            points.append({ point.value("position").toDouble(), point.value("value").toFloat() });
        std::sort(points.begin(), points.end());
        // Two points only: unlike a converted volume envelope, this curve gets no point in the
        // middle.
        EXPECT_EQ(points, (QList<QPair<double, float>>({ { 22.5, 0.0f }, { 67.5, c.outsideValue } })));
        const CurveStrategyPointer scale = CurveStrategy::fromString(converted.first(angles.first(), "automationScale").value("curve"));
        ASSERT_TRUE(scale);
        // An angle counted from the axis can reach 180 at most.
        EXPECT_FLOAT_EQ(curveStrategyMaximum(scale), 180.0f);
    }
}

TEST_F(LegacyConversion, PanLevelEnvelopeAutomatesTheSpatialiser)
{
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
                           "<eventgroup><name>Level</name><event><name>Engine</name><mode>x_3d</mode>"
                           "<panlevel3d>1</panlevel3d><layer><name>A</name>"
        + envelopeXml("3D Pan Level", "PL", "", "<point>0,0,0,0</point><point>1,1,0,0</point>")
        + "</layer><parameter><name>p</name><rangemin>0</rangemin><rangemax>1</rangemax></parameter>"
          "</event></eventgroup></project>\n";
    const Converted converted = convertProject(xml, kFirstRelease);
    const ConvertedObject event = converted.named(QStringLiteral("Event"), QStringLiteral("Engine"));
    // The automation is on the master track, as the spatialiser it drives belongs to the event's
    // master bus and not to the layer that holds the envelope.
    const QList<TrackSummary> tracks = automationOf(converted, converted.first(event, "masterTrack"));
    const TrackSummary* blend = find(tracks, "SpatialiserEffect", "panBlend");
    ASSERT_TRUE(blend);
    ASSERT_EQ(blend->points.size(), 3);
    // Pan blend is linear in the envelope's value, so half way from 0 to 1 it is 0.5.
    EXPECT_NEAR(blend->points[1].second, 0.5f, 0.0001f);
    EXPECT_NEAR(blend->points[2].second, 1.0f, 0.0001f);
}

TEST_F(LegacyConversion, DistanceFilteringClosesInOnTheCentreFrequency)
{
    // Two filters close in on the centre frequency as the distance grows. Equal distances would
    // leave a range without width, so 5 to 5 becomes 5 to 6. Turned off, or with the distances
    // reversed, nothing is made, and the zeros in those rows are not read.
    const struct
    {
        const char* label;
        QByteArray settings;
        bool made;
        float minimum;
        float maximum;
    } cases[] = {
        { "filtering", "<auto_distance_filtering>On</auto_distance_filtering><mindistance>1</mindistance>"
                       "<maxdistance>20</maxdistance><distance_filter_centre_freq>1500</distance_filter_centre_freq>",
            true, 1.0f, 20.0f },
        { "one distance", "<auto_distance_filtering>On</auto_distance_filtering><mindistance>5</mindistance>"
                          "<maxdistance>5</maxdistance><distance_filter_centre_freq>1500</distance_filter_centre_freq>",
            true, 5.0f, 6.0f },
        { "off", "<auto_distance_filtering>Off</auto_distance_filtering><mindistance>1</mindistance>"
                 "<maxdistance>20</maxdistance>", false, 0, 0 },
        { "range reversed", "<auto_distance_filtering>On</auto_distance_filtering><mindistance>20</mindistance>"
                            "<maxdistance>1</maxdistance>", false, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Converted converted = convertProject(oneEventProject(c.settings), kFirstRelease);
        const ConvertedObject event = converted.named(QStringLiteral("Event"), QStringLiteral("Engine"));
        const ConvertedObject masterTrack = converted.first(event, "masterTrack");
        QList<ConvertedObject> plugins;
        // Only plug-ins are collected, as the bus's chain can hold effects of other kinds.
        for (const ConvertedObject& effect : converted.all(converted.first(converted.first(masterTrack, "mixerGroup"), "effectChain"), "effects"))
            if (effect.entity == QLatin1String("PluginEffect"))
                plugins.append(effect);
        if (!c.made) {
            EXPECT_TRUE(plugins.isEmpty());
            EXPECT_TRUE(converted.ofEntity(QStringLiteral("DistanceParameter")).isEmpty());
            continue;
        }
        ASSERT_EQ(plugins.size(), 2);
        EXPECT_EQ(text(converted.first(plugins[0], "plugin"), "identifier"), QStringLiteral("Zevo Lowpass Simple"));
        EXPECT_EQ(text(converted.first(plugins[1], "plugin"), "identifier"), QStringLiteral("Zevo Highpass Simple"));
        // Both filters share one distance parameter; a size of 2 would mean that each had made its
        // own.
        const QList<ConvertedObject> distances = converted.ofEntity(QStringLiteral("DistanceParameter"));
        ASSERT_EQ(distances.size(), 1);
        const CurveStrategyPointer scale = CurveStrategy::fromString(converted.first(distances.first(), "automationScale").value("curve"));
        ASSERT_TRUE(scale);
        EXPECT_FLOAT_EQ(curveStrategyMinimum(scale), c.minimum);
        EXPECT_FLOAT_EQ(curveStrategyMaximum(scale), c.maximum);

        const QList<ConvertedObject> automation = converted.all(masterTrack, "automationTracks");
        ASSERT_EQ(automation.size(), 2);
        // The low-pass comes down from 22050 Hz and the high-pass comes up from 10 Hz, both ending
        // at 1500 Hz, so at the far end little but the centre is left. The shapes have opposite
        // signs, as one curve falls and the other rises. Index i pairs each automation with its
        // plug-in.
        const float starts[] = { 22050.0f, 10.0f };
        const float shapes[] = { -0.5f, 0.5f };
        for (int i = 0; i < 2; ++i) {
            const ConvertedObject target = converted.first(automation[i], "objectBeingAutomated");
            EXPECT_EQ(target.entity, QStringLiteral("FloatPluginParameter"));
            // Compares ids, because both filters have a parameter of the same entity: the
            // automation must lead to the one of plug-in i.
            EXPECT_EQ(converted.first(converted.first(plugins[i], "plugin"), "pluginParameters").id, target.id);
            const ConvertedObject curve = converted.first(automation[i], "automationCurves");
            EXPECT_EQ(curve.linked("parameter"), QList<QUuid>({ distances.first().id }));
            const QList<ConvertedObject> points = converted.all(curve, "automationPoints");
            ASSERT_EQ(points.size(), 2);
            // The first point lies at the least distance: 5 for the row with equal distances, else
            // 1.
            EXPECT_DOUBLE_EQ(points[0].value("position").toDouble(), 1.0 * (c.minimum == 5.0f ? 5 : 1));
            EXPECT_FLOAT_EQ(points[0].value("value").toFloat(), starts[i]);
            EXPECT_FLOAT_EQ(points[0].value("curveShape").toFloat(), shapes[i]);
            EXPECT_FLOAT_EQ(points[1].value("value").toFloat(), 1500.0f);
        }
    }
}

TEST_F(LegacyConversion, AutopitchFollowsTheControlParameterFromItsReference)
{
    // The autopitch elements belong to the sound, and the layer's control parameter gives the
    // range they refer to.
    const auto project = [](const char* autopitch) {
        return QByteArray("<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
                          "<sounddef><name>Step</name><waveform><filename>audio/step.wav</filename><weight>1</weight>"
                          "</waveform></sounddef>"
                          "<eventgroup><name>Level</name><event><name>Engine</name>"
                          "<layer><name>A</name><controlparameter>rpm</controlparameter>"
                          "<sound><name>Step</name><x>0</x><width>1</width><loopmode>1</loopmode>")
            + autopitch
            + "</sound></layer><parameter><name>rpm</name><primary>1</primary><rangemin>1000</rangemin>"
              "<rangemax>9000</rangemax></parameter></event></eventgroup></project>\n";
    };
    const struct
    {
        const char* label;
        const char* autopitch;
        bool made;
    } cases[] = {
        { "enabled", "<autopitchenabled>1</autopitchenabled><autopitchreference>0.25</autopitchreference>"
                     "<autopitchatzero>0.1</autopitchatzero>", true },
        { "disabled", "<autopitchenabled>0</autopitchenabled><autopitchreference>0.25</autopitchreference>", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Converted converted = convertProject(project(c.autopitch), kFirstRelease);
        const QList<ConvertedObject> modulators = converted.ofEntity(QStringLiteral("AutopitchModulator"));
        if (!c.made) {
            EXPECT_TRUE(modulators.isEmpty());
            continue;
        }
        ASSERT_EQ(modulators.size(), 1);
        const ConvertedObject& autopitch = modulators.first();
        EXPECT_EQ(text(autopitch, "nameOfPropertyBeingModulated"), QStringLiteral("pitch"));
        // A quarter of the way from 1000 to 9000.
        EXPECT_FLOAT_EQ(autopitch.value("root").toFloat(), 3000.0f);
        // Unlike the reference, the value at zero is taken as it is and not scaled to the
        // parameter's range.
        EXPECT_FLOAT_EQ(autopitch.value("pitchAtMinimum").toFloat(), 0.1f);
        EXPECT_FALSE(autopitch.value("vkr_startAutoPitchAtZero").toBool());
        const ConvertedObject sound = converted.ofEntity(QStringLiteral("SingleSound")).value(0);
        // The modulator hangs on the sound itself and is the only one there.
        EXPECT_EQ(converted.all(sound, "modulators").size(), 1);
        EXPECT_EQ(converted.all(sound, "modulators").value(0).id, autopitch.id);
    }
}

TEST_F(LegacyConversion, SpawnedLoopingSoundsBecomeScatterers)
{
    // Only the longest spawn time differs between the two runs below: with 0 the sound is not
    // spawned, although its spawn_max and its shortest time are set.
    const auto project = [](const char* spawnMax) {
        return QByteArray("<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
                          "<sounddef><name>Rain</name><spawntime_min>5</spawntime_min><spawntime_max>")
            + spawnMax
            + "</spawntime_max><spawn_max>40</spawn_max><spawncount>0</spawncount>"
              "<pitch_randomization>1.5</pitch_randomization><volume_randomization>-70</volume_randomization>"
              "<position_randomization_min>5</position_randomization_min>"
              "<position_randomization>20000</position_randomization>"
              "<waveform><filename>audio/step.wav</filename><weight>1</weight></waveform></sounddef>"
              "<eventgroup><name>Level</name><event><name>Engine</name><layer><name>A</name>"
              "<sound><name>Rain</name><x>0</x><width>1</width><startmode>0</startmode><loopmode>1</loopmode></sound>"
              "</layer></event></eventgroup></project>\n";
    };
    {
        SCOPED_TRACE("spawned");
        const Converted converted = convertProject(project("500000"), kFirstRelease);
        const QList<ConvertedObject> scatterers = converted.ofEntity(QStringLiteral("SoundScatterer"));
        ASSERT_EQ(scatterers.size(), 1);
        const ConvertedObject& scatterer = scatterers.first();
        // Values are held to what the scatterer takes. A shortest time of 5 becomes 10, a longest
        // of 500000 becomes 300000, a distance of 20000 becomes 10000 and 40 voices become 32,
        // while the least distance of 5 is kept. A spawn count of 0 is written as the greatest
        // 32-bit integer, in effect no limit.
        const QList<QPair<const char*, double>> expected = { { "totalSounds", 2147483647.0 },
            { "minimumTimeBetweenSounds", 10.0 }, { "maximumTimeBetweenSounds", 300000.0 },
            { "minimumScatterDistance", 5.0 }, { "maximumScatterDistance", 10000.0 }, { "pitchRandomization", 24.0 },
            { "polyphony", 32.0 }, { "volumeRandomization", -80.0 } };
        for (const auto& value : expected)
            EXPECT_DOUBLE_EQ(scatterer.value(value.first).toDouble(), value.second) << value.first;
        // The scatterer plays the multi sound in its place on the layer and the timeline.
        const ConvertedObject sound = converted.first(scatterer, "sound");
        EXPECT_EQ(sound.entity, QStringLiteral("MultiSound"));
        // The inner sound must have neither track nor parameter of its own, or it would stand on
        // the layer beside the scatterer as well.
        EXPECT_TRUE(sound.linked("audioTrack").isEmpty());
        EXPECT_TRUE(sound.linked("parameter").isEmpty());
        const ConvertedObject event = converted.named(QStringLiteral("Event"), QStringLiteral("Engine"));
        const ConvertedObject track = converted.first(event, "groupTracks");
        // An exact list: the scatterer took the sound's place and was not added next to it.
        EXPECT_EQ(track.linked("modules"), QList<QUuid>({ scatterer.id }));
        const QUuid timeline = converted.first(event, "timeline").id;
        ASSERT_FALSE(timeline.isNull());
        EXPECT_EQ(scatterer.linked("parameter"), QList<QUuid>({ timeline }));
        const QList<ConvertedObject> regions = converted.ofEntity(QStringLiteral("LoopRegion"));
        ASSERT_EQ(regions.size(), 1);
        // The loop covers half of the instrument, the same as for a plain looping sound.
        EXPECT_DOUBLE_EQ(regions.first().value("length").toDouble(), scatterer.value("length").toDouble() / 2.0);
        // Its own randomisation stands for the modulators a plain instrument would get.
        EXPECT_TRUE(converted.ofEntity(QStringLiteral("RandomizerModulator")).isEmpty());
    }
    {
        SCOPED_TRACE("not spawned");
        const Converted converted = convertProject(project("0"), kFirstRelease);
        EXPECT_TRUE(converted.ofEntity(QStringLiteral("SoundScatterer")).isEmpty());
        // Without a scatterer the random pitch and volume have to be carried by modulators on the
        // instrument.
        EXPECT_FALSE(converted.ofEntity(QStringLiteral("RandomizerModulator")).isEmpty());
    }
}

namespace {

// parameters also tells the kinds apart: 0 marks an effect with an entity of its own, anything
// above it a plug-in.
struct LegacyEffectCase
{
    const char* legacy;
    const char* entity;
    // For a plug-in: its parameter count and the first parameter's name.
    int parameters;
    const char* firstParameter;
};

// Zevo Reverb and Zevo Flange are left out: the test of createLegacyEffect makes the first
// separately and expects nothing from the second.
const LegacyEffectCase kLegacyEffects[] = {
    { "Zevo Highpass", "HighpassEffect", 0, "" },
    { "Zevo Lowpass", "LowpassEffect", 0, "" },
    { "Zevo Echo", "DelayEffect", 0, "" },
    { "Zevo ParamEQ", "ParamEqEffect", 0, "" },
    { "Zevo Compressor", "CompressorEffect", 0, "" },
    { "Zevo Lowpass Simple", "PluginEffect", 1, "Cutoff freq" },
    { "Zevo Highpass Simple", "PluginEffect", 1, "Cutoff freq" },
    { "Zevo Pitch Shifter", "PluginEffect", 4, "Pitch" },
    { "Zevo Tremolo", "PluginEffect", 8, "Frequency" },
    { "Zevo Distortion", "PluginEffect", 1, "Level" },
    { "Zevo IT Echo", "PluginEffect", 5, "WetDryMix" },
};

bool isPlugin(const LegacyEffectCase& c)
{
    return c.parameters > 0;
}

} // namespace

TEST_F(LegacyConversion, EachLegacyEffectKindBecomesItsEffectOnTheLayersBus)
{
    // One layer per effect, each with an envelope on the effect's first parameter.
    QByteArray layers;
    // The layer takes the legacy name of its effect, by which the loop below finds the table row
    // again.
    for (const LegacyEffectCase& c : kLegacyEffects)
        layers += QByteArray("<layer><name>") + c.legacy + "</name>"
            + envelopeXml(c.legacy, "E", "<dsp_paramindex>0</dsp_paramindex>", "<point>0,0.5,0,0</point><point>1,1,0,0</point>")
            + "</layer>";
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
                           "<eventgroup><name>Level</name><event><name>Engine</name>"
        + layers
        + "<parameter><name>p</name><rangemin>0</rangemin><rangemax>1</rangemax></parameter>"
          "</event></eventgroup></project>\n";
    const Converted converted = convertProject(xml, kFirstRelease);
    const ConvertedObject event = converted.named(QStringLiteral("Event"), QStringLiteral("Engine"));
    const QList<ConvertedObject> tracks = converted.all(event, "groupTracks");
    // Together with the lookup by name this shows that no effect lost its layer.
    ASSERT_EQ(tracks.size(), int(std::size(kLegacyEffects)));
    for (const ConvertedObject& track : tracks) {
        const QString layer = text(converted.first(track, "mixerGroup"), "name");
        const auto found = std::find_if(std::begin(kLegacyEffects), std::end(kLegacyEffects),
            [&](const LegacyEffectCase& c) { return layer == QLatin1String(c.legacy); });
        ASSERT_NE(found, std::end(kLegacyEffects)) << qPrintable(layer);
        const LegacyEffectCase& c = *found;
        SCOPED_TRACE(c.legacy);
        const QList<ConvertedObject> chain
            = converted.all(converted.first(converted.first(track, "mixerGroup"), "effectChain"), "effects");
        // The bus keeps its fader first; the effect comes last, after the event's sends.
        QStringList entities;
        for (const ConvertedObject& effect : chain)
            entities.append(effect.entity);
        ASSERT_GE(chain.size(), 2) << qPrintable(entities.join(','));
        EXPECT_EQ(chain.first().entity, QStringLiteral("MixerBusFader"));
        // A count of one also shows that the envelope did not add a second copy.
        EXPECT_EQ(entities.count(QLatin1String(c.entity)), 1) << qPrintable(entities.join(','));
        const ConvertedObject& effect = chain.last();
        EXPECT_EQ(effect.entity, QLatin1String(c.entity));
        // The envelope automates that effect (or its plug-in's first parameter).
        const QList<ConvertedObject> automation = converted.all(track, "automationTracks");
        ASSERT_EQ(automation.size(), 1);
        const ConvertedObject automated = converted.first(automation.first(), "objectBeingAutomated");
        if (!isPlugin(c)) {
            // An effect with an entity of its own has the property itself. A plug-in keeps its
            // values in parameter objects, so there the automation must lead to the first of
            // those.
            EXPECT_EQ(automated.id, effect.id);
            EXPECT_TRUE(effect.linked("plugin").isEmpty());
            continue;
        }
        const ConvertedObject plugin = converted.first(effect, "plugin");
        EXPECT_EQ(text(plugin, "identifier"), QLatin1String(c.legacy));
        // mid(5) drops the first five characters, the leading "Zevo " with its space.
        EXPECT_EQ(text(plugin, "uiName"), QString::fromLatin1(c.legacy).mid(5));
        const QList<ConvertedObject> parameters = converted.all(plugin, "pluginParameters");
        ASSERT_EQ(parameters.size(), c.parameters);
        EXPECT_EQ(text(parameters.first(), "name"), QLatin1String(c.firstParameter));
        EXPECT_EQ(automated.id, parameters.first().id);
        for (const ConvertedObject& parameter : parameters) {
            EXPECT_EQ(parameter.entity, QStringLiteral("FloatPluginParameter")) << qPrintable(text(parameter, "name"));
            EXPECT_TRUE(CurveStrategy::fromString(parameter.value("curve"))) << qPrintable(text(parameter, "name"));
        }
    }
}

TEST(LegacyConversionEffects, LegacyEffectNamesAppendTheirEffectToTheChain)
{
    using Envelopes = MorvikEventEnvelopeToAutomationCurvePolicy;
    // No migration is run. The context is built from a task with manager, source and target only,
    // which is enough to create objects of the first release schema.
    MigrationTask task;
    task.manager = &legacyManager();
    task.source = QStringLiteral("MorvikProject");
    task.target = kFirstRelease;
    MigrationContext context(task);
    ManagedObject* chain = context.createDestinationObject(QStringLiteral("MixerBusEffectChain"), QUuid::createUuid());
    ASSERT_TRUE(chain);
    // Reads the chain afresh at each call, so it shows what was appended since the last one.
    const auto effects = [&] { return chain->relationshipDestinations("effects"); };

    // A name outside the table makes nothing and appends nothing; so does a missing chain.
    EXPECT_EQ(Envelopes::createLegacyEffect(QStringLiteral("Zevo Oscillator"), chain, context), nullptr);
    // Zevo Flange has no entry in this table, though its envelopes do become a FlangerEffect in a
    // full conversion.
    EXPECT_EQ(Envelopes::createLegacyEffect(QStringLiteral("Zevo Flange"), chain, context), nullptr);
    EXPECT_EQ(Envelopes::createLegacyEffect(QStringLiteral("Zevo Reverb"), nullptr, context), nullptr);
    EXPECT_TRUE(effects().isEmpty());

    // Becomes the same kind of effect that the shared reverb return holds, and no plug-in.
    ManagedObject* reverb = Envelopes::createLegacyEffect(QStringLiteral("Zevo Reverb"), chain, context);
    ASSERT_TRUE(reverb);
    EXPECT_EQ(reverb->entity()->name(), QStringLiteral("SFXReverbEffect"));
    // The reverb is already in the chain, so the count starts at 1; the size check in the loop
    // raises it for each effect made.
    int expected = 1;
    for (const LegacyEffectCase& c : kLegacyEffects) {
        SCOPED_TRACE(c.legacy);
        ManagedObject* effect = Envelopes::createLegacyEffect(QString::fromLatin1(c.legacy), chain, context);
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->entity()->name(), QLatin1String(c.entity));
        // Appended at the end, in call order.
        ASSERT_EQ(effects().size(), ++expected);
        EXPECT_EQ(effects().last(), effect);
        if (!isPlugin(c))
            continue;
        const QList<ManagedObject*> plugins = effect->relationshipDestinations("plugin");
        ASSERT_EQ(plugins.size(), 1);
        const QList<ManagedObject*> parameters = plugins.first()->relationshipDestinations("pluginParameters");
        ASSERT_EQ(parameters.size(), c.parameters);
        // Float parameters take a linear curve from their minimum to their maximum.
        for (ManagedObject* parameter : parameters) {
            // The curve property has to be parsed before the kind of curve can be looked at.
            const QVariant curveText = parameter->property("curve")->value();
            const CurveStrategyPointer curve = CurveStrategy::fromString(curveText);
            ASSERT_TRUE(curve);
            EXPECT_TRUE(std::dynamic_pointer_cast<LinearCurveStrategy>(curve)) << qPrintable(curveText.toString());
        }
        if (qstrcmp(c.legacy, "Zevo Lowpass Simple") == 0) {
            const CurveStrategyPointer cutoff = CurveStrategy::fromString(parameters.first()->property("curve")->value());
            // startY and endY are the values at the two ends of the curve, here the range of the
            // cutoff in Hz.
            EXPECT_FLOAT_EQ(cutoff->startY(), 10.0f);
            EXPECT_FLOAT_EQ(cutoff->endY(), 22000.0f);
        }
    }
}

namespace {

// The chain entities of each layer's bus, by layer name.
QMap<QString, QStringList> layerChains(const Converted& converted)
{
    // Keyed by bus name, so the chains of two layers with the same name would be joined in one
    // list.
    QMap<QString, QStringList> chains;
    for (const ConvertedObject& track : converted.ofEntity(QStringLiteral("GroupTrack"))) {
        const ConvertedObject bus = converted.first(track, "mixerGroup");
        // operator[] creates the entry, so a layer whose chain is empty still appears, with an
        // empty list.
        QStringList& entities = chains[text(bus, "name")];
        for (const ConvertedObject& effect : converted.all(converted.first(bus, "effectChain"), "effects"))
            entities.append(effect.entity);
    }
    return chains;
}

} // namespace

TEST_F(LegacyConversion, ABusWithoutFaderStopsTheConversionAndTheNextConversionStartsAfresh)
{
    // The layer's resonance names a low-pass that the cutoff after it makes: the two get a
    // low-pass each.
    const char* linear = "<point>0,0.5,0,0</point><point>1,1,0,0</point>";
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
                           "<eventgroup><name>Level</name><event><name>Engine</name>"
                           "<reverblevel_db>-10</reverblevel_db><layer><name>A</name>"
        + envelopeXml("Zevo Lowpass", "R", "<dsp_paramindex>1</dsp_paramindex><parentname>LP</parentname>", linear)
        + envelopeXml("Zevo Lowpass", "LP", "<dsp_paramindex>0</dsp_paramindex>", linear)
        + "</layer><parameter><name>p</name><rangemin>0</rangemin><rangemax>1</rangemax></parameter>"
          "</event></eventgroup></project>\n";
    writeFile(path("legacy/Game.vkr"), xml);
    const Decoded decoded = decodeProjectFile(path("legacy/Game.vkr"));
    ASSERT_TRUE(decoded.root);
    // One decoded graph is converted three times, each time into a folder of its own, so that no
    // run finds another's files. Using the same graph also shows that a conversion leaves its
    // source fit for the next.
    const auto convert = [&](const char* into, ModelManager* manager) {
        dir.mkpath(QString::fromLatin1(into));
        return convertLegacy(decoded.root.data(), false, path(into), kFirstRelease, manager);
    };

    const QMap<QString, QStringList> first = layerChains(convert("first", nullptr));
    EXPECT_EQ(first.value(QStringLiteral("A")).join(','),
        QStringLiteral("MixerBusFader,MixerSend,ChannelMixEffect,LowpassEffect,LowpassEffect"));

    // A chain without fader is an internal error: the step stops with its message.
    try {
        convert("faderless", &managerWithoutGeneratedFaders());
        // Reached only when nothing was thrown. It reports without ending the test, so the last
        // conversion runs either way.
        ADD_FAILURE() << "the conversion went on without a fader";
    } catch (const Exception& error) {
        // The text is compared in full, so changing the message means changing this test.
        EXPECT_EQ(error.message(), QStringLiteral("Failed to find MixerBusFader in the given effects chain!"));
    }

    // Nothing the earlier runs left behind reaches the next one: the same project converts alike.
    const QMap<QString, QStringList> again = layerChains(convert("again", nullptr));
    // State kept from the first run, or left behind when the exception cut the second one short,
    // would show here as a different chain.
    EXPECT_EQ(again.value(QStringLiteral("A")).join(','), first.value(QStringLiteral("A")).join(','));
}

TEST_F(LegacyConversion, WhatTheProjectCannotKeepIsToldOncePerKindNamingObjectAndProperty)
{
    // Both events use this same body, so each loss occurs twice: the first is told in full and the
    // other only counted.
    const QByteArray event = "<layer><name>L</name><controlparameter>speed</controlparameter><sound><name>Step</name>"
                             "<x>0</x><width>1</width></sound></layer>"
                             "<parameter><name>speed</name><rangemin>0</rangemin><rangemax>10</rangemax>"
                             "<rangespacing>0.5</rangespacing></parameter>";
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
                           "<sounddef><name>Step</name><waveform><filename>audio/step.wav</filename></waveform></sounddef>"
                           "<eventgroup><name>G</name><event><name>A</name>" + event + "</event>"
                           "<event><name>B</name>" + event + "</event></eventgroup>"
                           "<soundbank><name>SFX</name><_XBOX360_banktype>Stream</_XBOX360_banktype>"
                           "<waveform><filename>audio/step.wav</filename></waveform></soundbank></project>\n";
    // The first release keeps the loading mode; the spacing has no place in it.
    const Converted first = convertProject(xml, kFirstRelease);
    // Neither sound definition nor event gives a loading mode; 2 comes from the Stream bank that
    // lists the waveform.
    for (const ConvertedObject& sound : first.ofEntity(QStringLiteral("SingleSound")))
        EXPECT_EQ(sound.value("loadingMode").toInt(), 2);
    // One message covers both parameters: it gives the property, the value, the entity and the
    // name for one of them, then a count of the rest.
    EXPECT_EQ(first.uncarried,
        QStringList({ "The converted project cannot keep the rangespacing \"0.5\" of EventParameter \"speed\". "
                      "Nor that of 1 more of its kind." }));
    // The upgrade to 01.05.00 has no loading mode for a single sound.
    dir.mkpath(QStringLiteral("current"));
    writeFile(path("legacy/Game.vkr"), xml);
    const Decoded decoded = decodeProjectFile(path("legacy/Game.vkr"));
    ASSERT_TRUE(decoded.root);
    // Converted into a folder of its own, as work already holds the files of the first run.
    const Converted current = convertLegacy(decoded.root.data(), false, path("current"), QString());
    // The spacing is lost at the first step and the loading mode at a later one, and the messages
    // come in that order.
    EXPECT_EQ(current.uncarried,
        QStringList({ "The converted project cannot keep the rangespacing \"0.5\" of EventParameter \"speed\". "
                      "Nor that of 1 more of its kind.",
            "The converted project cannot keep the loadingMode 2 of SingleSound \"Step\". "
            "Nor that of 1 more of its kind." }));
}

TEST_F(LegacyConversion, TheFirstReleaseKeepsLoadingModesPluginUnitsDefaultsAndScalesOfTheirOwners)
{
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<project><name>Game</name><version>4</version>"
                           "<sounddef><name>Step</name><waveform><filename>audio/step.wav</filename></waveform></sounddef>"
                           "<eventgroup><name>Level</name><event><name>Engine</name>"
                           "<layer><name>L</name><controlparameter>speed</controlparameter>"
                           "<sound><name>Step</name><x>0</x><width>1</width></sound>"
        + envelopeXml("Zevo Lowpass Simple", "E", "<dsp_paramindex>0</dsp_paramindex>",
            "<point>0,0.5,0,0</point><point>1,1,0,0</point>")
        + "</layer><parameter><name>speed</name><rangemin>0</rangemin><rangemax>10</rangemax></parameter>"
          "</event></eventgroup>"
          "<soundbank><name>SFX</name><_XBOX360_banktype>Stream</_XBOX360_banktype>"
          "<waveform><filename>audio/step.wav</filename></waveform></soundbank></project>\n";
    const Converted converted = convertProject(xml, kFirstRelease);
    // A sound of a streamed bank streams.
    const ConvertedObject sound = converted.named(QStringLiteral("SingleSound"), QStringLiteral("Step"));
    ASSERT_FALSE(sound.id.isNull());
    EXPECT_EQ(sound.value("loadingMode").toInt(), 2);
    // The plug-in parameter keeps the engine's label and default, and a scale that names it.
    const ZEVO_DSP_DESCRIPTION* lowpass = RuntimeBuiltInParameterMap::dspDescription(LowpassSimpleKind);
    ASSERT_NE(lowpass, nullptr);
    // Pointer and count are asserted before the first entry of paramdesc is read.
    ASSERT_GE(lowpass->numparameters, 1);
    const ZEVO_DSP_PARAMETER_DESC* cutoff = lowpass->paramdesc[0];
    const ConvertedObject parameter
        = converted.named(QStringLiteral("FloatPluginParameter"), QString::fromLatin1(cutoff->name));
    ASSERT_FALSE(parameter.id.isNull());
    EXPECT_EQ(text(parameter, "units"), QString::fromLatin1(cutoff->label));
    EXPECT_FLOAT_EQ(parameter.value("defaultValue").toFloat(), cutoff->floatdesc.defaultval);
    const ConvertedObject pluginScale = converted.first(parameter, "automationScale");
    ASSERT_FALSE(pluginScale.id.isNull());
    // The scale is tied to its owner by class and by name, and for a plug-in parameter the name is
    // the engine's, not that of the automated property.
    EXPECT_EQ(text(pluginScale, "associatedClassName"), QStringLiteral("FloatPluginParameter"));
    EXPECT_EQ(text(pluginScale, "associatedPropertyName"), QString::fromLatin1(cutoff->name));
    // The same text in both places, so that scale and parameter cover one range.
    EXPECT_EQ(text(pluginScale, "curve"), text(parameter, "curve"));
    // The game parameter's scale names the parameter it belongs to.
    const ConvertedObject speed = converted.named(QStringLiteral("GameParameter"), QStringLiteral("speed"));
    const ConvertedObject scale = converted.first(speed, "automationScale");
    ASSERT_FALSE(scale.id.isNull());
    EXPECT_EQ(text(scale, "associatedClassName"), QStringLiteral("GameParameter"));
    EXPECT_EQ(text(scale, "associatedPropertyName"), QStringLiteral("speed"));
    const CurveStrategyPointer range = CurveStrategy::fromString(scale.value("curve"));
    ASSERT_TRUE(range);
    // At 1 the curve is at its end, which is the parameter's greatest value, 10.
    EXPECT_FLOAT_EQ(range->valueAt(1.0f), 10.0f);
}
