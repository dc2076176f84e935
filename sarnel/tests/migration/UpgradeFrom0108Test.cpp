// A project written with schema 01.08.00, made with the object writer, upgraded through the
// shipped step to the current schema: what each policy of the step makes of the instruments,
// modulators, automation and plug-in effects of an event.
#include "OlderProject.h"

#include "Exception.h"


using namespace migration_test;

namespace {

// Builds one event under the older schema, upgrades the project that holds it and compares the
// objects read back with expected values. writeEvent creates the object graph and hands back the
// ids, since an id is what finds the same object again in the migrated file. UpgradedEvent runs
// the whole sequence in its constructor: optional project file, event file, migration, reading
// from the staging folder. Each test makes its own upgraded project, so no state passes between
// them. One test writes a smaller event itself, because it needs an effect chain that already ends
// in a sidechain.
const QString kOld = QStringLiteral("Sarnel.01.08.00");

// One event with what each policy of the step looks at.
struct EventFixture
{
    // Ids are kept rather than object pointers because the assertions work on the migrated file.
    // They rely on the step retaining ids, even where it changes an object's entity.
    QUuid event, timeline, parameter, chain, fader, tremolo, compressor;
    // unset is the sound that stores no timeLockedOverride, as opposed to notTimeLocked, which
    // stores false. The two lead to different isAsync values.
    QUuid timeLocked, notTimeLocked, unset, multiOnParameter, loopingInMulti, multiOnTimeline, scatterer;
    QUuid autoPitch, autoPitchNotAtZero, sidechainA, sidechainB, volumePointLow, volumePointHigh, depthTrack;
    QUuid parameterCurvePoint, adsrSound, randomizedSound;
    // Relative path, used to write the source event and again below the staging folder to read the
    // result.
    QString eventFile;
};

// The order of creation and linking is part of the fixture: tests compare effects and sidechain
// targets as ordered lists. The file is written at the very end, once all values and links are
// set.
EventFixture writeEvent(OlderProject& project)
{
    EventFixture f;
    ManagedObject* event = project.create("Event");
    ManagedObject* timeline = project.create("Timeline");
    link(event, "timeline", timeline);
    // The minimum of 0.5 feeds the auto-pitch expectation: with a root of 2 the pitch at minimum
    // is 0.5 / 2 = 0.25.
    ManagedObject* parameter = project.create("GameParameter");
    set(parameter, "minimum", 0.5);
    link(event, "parameters", parameter);

    ManagedObject* masterTrack = project.create("MasterTrack");
    link(event, "masterTrack", masterTrack);
    ManagedObject* master = project.create("EventMixerMaster");
    link(masterTrack, "mixerGroup", master);
    ManagedObject* chain = project.create("MixerBusEffectChain");
    link(master, "effectChain", chain);
    ManagedObject* fader = project.create("MixerBusFader");
    // The effect holds no tremolo values itself. It links to a Plugin that carries the identifier,
    // and the parameters hang off that Plugin, so the upgrade has to go through it to fill the
    // properties of the new effect.
    ManagedObject* tremolo = project.create("PluginEffect");
    ManagedObject* plugin = project.create("Plugin");
    set(plugin, "identifier", QStringLiteral("Zevo Tremolo"));
    link(tremolo, "plugin", plugin);
    ManagedObject* frequency = project.create("FloatPluginParameter");
    set(frequency, "name", QStringLiteral("Frequency"));
    set(frequency, "value", 7.0f);
    ManagedObject* depth = project.create("FloatPluginParameter");
    set(depth, "name", QStringLiteral("Depth"));
    set(depth, "value", 0.5f);
    // The value 0.9 differs from the 0.5 above so that a match ignoring letter case could be
    // noticed in the upgraded depth.
    ManagedObject* unknown = project.create("FloatPluginParameter");
    set(unknown, "name", QStringLiteral("depth")); // case differs: not a tremolo parameter
    set(unknown, "value", 0.9f);
    link(plugin, "pluginParameters", frequency);
    link(plugin, "pluginParameters", depth);
    link(plugin, "pluginParameters", unknown);
    ManagedObject* compressor = project.create("CompressorEffect");
    // The link order is the order of the chain, and the sidechain test expects these three
    // unchanged in front of the new effect.
    link(chain, "effects", fader);
    link(chain, "effects", tremolo);
    link(chain, "effects", compressor);

    ManagedObject* track = project.create("GroupTrack");
    link(event, "groupTracks", track);
    // Puts an instrument directly on the group track and ties it to the timeline or the game
    // parameter. That choice matters to the rules: a multi sound is expected to be async on the
    // timeline but not on the parameter.
    auto instrument = [&](const char* entity, ManagedObject* on) {
        ManagedObject* module = project.create(entity);
        link(track, "modules", module);
        link(module, "parameter", on);
        return module;
    };
    ManagedObject* timeLocked = instrument("SingleSound", timeline);
    set(timeLocked, "timeLockedOverride", true);
    set(timeLocked, "volume", -6.0f);
    // Stores false explicitly, which is not the same as storing nothing. Its volume tests the
    // lower end of the rescaling: twice -50 would be -100, but -80 is expected.
    ManagedObject* notTimeLocked = instrument("SingleSound", timeline);
    set(notTimeLocked, "timeLockedOverride", false);
    set(notTimeLocked, "volume", -50.0f);
    // With neither an override nor looping stored, isAsync has to come from the looping value,
    // which is false.
    ManagedObject* unset = instrument("SingleSound", timeline);
    set(unset, "volume", 8.0f);
    ManagedObject* multiOnParameter = instrument("MultiSound", parameter);
    // Created without the helper, which would also put it on the track. It must be reachable only
    // through the multi sound, so that its looping cuts off the container while its own isCutoff
    // stays at the default.
    ManagedObject* loopingInMulti = project.create("SingleSound");
    set(loopingInMulti, "looping", true);
    link(multiOnParameter, "sounds", loopingInMulti);
    ManagedObject* multiOnTimeline = instrument("MultiSound", timeline);
    ManagedObject* scatterer = instrument("SoundScatterer", timeline);
    // The looping sound sits two levels below the scatterer, inside a multi sound, so looking at
    // the scatterer's direct sound alone would not find it.
    ManagedObject* scattered = project.create("MultiSound");
    link(scatterer, "sound", scattered);
    ManagedObject* loopingScattered = project.create("SingleSound");
    set(loopingScattered, "looping", true);
    link(scattered, "sounds", loopingScattered);

    // Stores no pitchAtMinimum, so the expected 0.25 has to be derived from the root and the
    // parameter's minimum.
    ManagedObject* autoPitch = project.create("AutopitchModulator");
    set(autoPitch, "root", 2.0f);
    set(autoPitch, "nameOfPropertyBeingModulated", QStringLiteral("pitch"));
    link(multiOnParameter, "modulators", autoPitch);
    // Has the same root of 2 but stores that it does not start at zero, so its own 0.75 has to
    // survive.
    ManagedObject* notAtZero = project.create("AutopitchModulator");
    set(notAtZero, "root", 2.0f);
    set(notAtZero, "pitchAtMinimum", 0.75f);
    set(notAtZero, "vkr_startAutoPitchAtZero", false);
    link(multiOnTimeline, "modulators", notAtZero);

    // Neither modulator is linked to a sidechain. They sit on two different instruments, which
    // shows that the new sidechain is shared across the event and not made per instrument.
    ManagedObject* sidechainA = project.create("SidechainModulator");
    link(timeLocked, "modulators", sidechainA);
    ManagedObject* sidechainB = project.create("SidechainModulator");
    link(notTimeLocked, "modulators", sidechainB);

    // The timed-locked sound's volume on the timeline: -3 and 12 relative to its -6 dB.
    ManagedObject* volumeTrack = project.create("AutomationTrack");
    set(volumeTrack, "nameOfPropertyBeingAutomated", QStringLiteral("volume"));
    link(track, "automationTracks", volumeTrack);
    link(volumeTrack, "objectBeingAutomated", timeLocked);
    // A curve needs two links: the track says which object and property it drives, the timeline or
    // game parameter says what it runs along.
    ManagedObject* volumeCurve = project.create("AutomationCurve");
    link(volumeTrack, "automationCurves", volumeCurve);
    link(timeline, "automationCurves", volumeCurve);
    ManagedObject* low = project.create("AutomationPoint");
    set(low, "value", -3.0f);
    ManagedObject* high = project.create("AutomationPoint");
    set(high, "value", 12.0f);
    link(volumeCurve, "automationPoints", low);
    link(volumeCurve, "automationPoints", high);
    // The 8 dB sound's volume on the game parameter: 1 dB relative.
    ManagedObject* parameterTrack = project.create("AutomationTrack");
    set(parameterTrack, "nameOfPropertyBeingAutomated", QStringLiteral("volume"));
    link(track, "automationTracks", parameterTrack);
    link(parameterTrack, "objectBeingAutomated", unset);
    ManagedObject* parameterCurve = project.create("AutomationCurve");
    link(parameterTrack, "automationCurves", parameterCurve);
    link(parameter, "automationCurves", parameterCurve);
    ManagedObject* parameterPoint = project.create("AutomationPoint");
    set(parameterPoint, "value", 1.0f);
    link(parameterCurve, "automationPoints", parameterPoint);
    // The tremolo's depth automated on the timeline.
    ManagedObject* depthTrack = project.create("AutomationTrack");
    set(depthTrack, "nameOfPropertyBeingAutomated", QStringLiteral("value"));
    link(masterTrack, "automationTracks", depthTrack);
    // The automated object is the plug-in's parameter and the property is its value. Once depth is
    // a property of the effect, both the link and the property name have to change together.
    link(depthTrack, "objectBeingAutomated", depth);

    // Sounds whose volume only an old project keeps: one under an ADSR on its volume, one under
    // a randomizer of amount 0.
    ManagedObject* adsrSound = instrument("SingleSound", timeline);
    set(adsrSound, "volume", -6.0f);
    ManagedObject* adsr = project.create("ADSRModulator");
    set(adsr, "nameOfPropertyBeingModulated", QStringLiteral("volume"));
    link(adsrSound, "modulators", adsr);
    ManagedObject* randomizedSound = instrument("SingleSound", timeline);
    set(randomizedSound, "volume", -6.0f);
    // No amount is stored, so it stays at its default. The randomizer is attached to the volume by
    // name and yet must not count as modulation.
    ManagedObject* randomizer = project.create("RandomizerModulator");
    set(randomizer, "nameOfPropertyBeingModulated", QStringLiteral("volume"));
    link(randomizedSound, "modulators", randomizer);

    f.event = event->id();
    f.timeline = timeline->id();
    f.parameter = parameter->id();
    f.chain = chain->id();
    f.fader = fader->id();
    f.tremolo = tremolo->id();
    f.compressor = compressor->id();
    f.timeLocked = timeLocked->id();
    f.notTimeLocked = notTimeLocked->id();
    f.unset = unset->id();
    f.multiOnParameter = multiOnParameter->id();
    f.loopingInMulti = loopingInMulti->id();
    f.multiOnTimeline = multiOnTimeline->id();
    f.scatterer = scatterer->id();
    f.autoPitch = autoPitch->id();
    f.autoPitchNotAtZero = notAtZero->id();
    f.sidechainA = sidechainA->id();
    f.sidechainB = sidechainB->id();
    f.volumePointLow = low->id();
    f.volumePointHigh = high->id();
    f.depthTrack = depthTrack->id();
    f.parameterCurvePoint = parameterPoint->id();
    f.adsrSound = adsrSound->id();
    f.randomizedSound = randomizedSound->id();
    f.eventFile = QStringLiteral("Metadata/Event/%1.xml").arg(event->id().toString());
    project.write(event, f.eventFile);
    return f;
}

// The event of `writeEvent` in a project first written with the given version (none: no project
// file), upgraded and read back.
struct UpgradedEvent
{
    // An empty firstVersion means that no project file is written at all. projectText goes into
    // the project file, so that a case can add a marker beside the version. The objects are
    // created under kOld whatever firstVersion says.
    explicit UpgradedEvent(const QString& firstVersion, const QByteArray& projectText = QByteArray())
        : project(kOld)
    {
        if (!firstVersion.isEmpty())
            project.writeProjectFile(firstVersion, projectText);
        // The order is fixed: the event has to be on disk before migrate() runs, and the staging
        // folder has the result only afterwards.
        f = writeEvent(project);
        project.migrate();
        out = std::make_unique<Migrated>(project.staging() + QLatin1Char('/') + f.eventFile);
    }
    OlderProject project;
    EventFixture f;
    // A pointer because the reader needs a path that is known only after the event has been
    // written and migrated, inside the constructor body.
    std::unique_ptr<Migrated> out;
};

TEST(UpgradeFrom0108, InstrumentsTakeTheAsyncCutoffAndLoopingRulesAndTheirVolumesAreRescaled)
{
    const UpgradedEvent upgraded(kOld);
    const EventFixture& f = upgraded.f;
    const Migrated& out = *upgraded.out;

    struct Row
    {
        const char* what;
        QUuid id;
        const char* property;
        QVariant expected;
    };
    // For a stored override the expected isAsync is its inverse: true gives false, false gives
    // true. The volume rows are not plain doubling either: -6 gives -12, but 8 gives 10 and not
    // 16.
    const Row rows[] = {
        { "a timeline sound loops", f.timeLocked, "looping", true },
        { "time-locked: not async", f.timeLocked, "isAsync", false },
        { "stored not time-locked: async", f.notTimeLocked, "isAsync", true },
        { "no override: its looping, false", f.unset, "isAsync", false },
        { "a multi sound on a game parameter: not async", f.multiOnParameter, "isAsync", false },
        { "a multi sound on the timeline: async", f.multiOnTimeline, "isAsync", true },
        { "a multi sound holding a looping sound is cut off", f.multiOnParameter, "isCutoff", true },
        { "a sound inside a multi sound keeps the default", f.loopingInMulti, "isCutoff", false },
        { "a scatterer whose sounds loop is cut off", f.scatterer, "isCutoff", true },
        { "a multi sound without looping sounds keeps the default", f.multiOnTimeline, "isCutoff", false },
        { "-6 dB becomes -12", f.timeLocked, "volume", -12.0f },
        { "-50 dB becomes -80", f.notTimeLocked, "volume", -80.0f },
        { "8 dB becomes 10", f.unset, "volume", 10.0f },
        { "root 2 at minimum 0.5: pitch at minimum 0.25", f.autoPitch, "pitchAtMinimum", 0.25f },
        { "stored not at zero: unchanged", f.autoPitchNotAtZero, "pitchAtMinimum", 0.75f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Fatal, so that a lost object is reported under the row's text instead of as a wrong
        // value.
        ASSERT_NE(out.object(row.id), nullptr);
        EXPECT_EQ(out.stored(row.id, row.property), row.expected);
    }
    // This text is the answer for a property that does not exist, so the override has to be gone,
    // not merely reset to false.
    EXPECT_EQ(out.stored(f.timeLocked, "timeLockedOverride"), QVariant(QStringLiteral("<no such property>")));
}

TEST(UpgradeFrom0108, UnconnectedSidechainModulatorsShareOneNewSidechainAtTheEndOfTheMasterChain)
{
    const UpgradedEvent upgraded(kOld);
    const EventFixture& f = upgraded.f;
    const Migrated& out = *upgraded.out;

    const QList<QUuid> effects = out.links(f.chain, "effects");
    // Three effects plus one shared sidechain make 4; one sidechain per modulator would make 5.
    // Fatal because last() below needs a list that is not empty.
    ASSERT_EQ(effects.size(), 4);
    EXPECT_EQ(effects.mid(0, 3), (QList<QUuid> { f.fader, f.tremolo, f.compressor }));
    EXPECT_EQ(out.entity(effects.last()), QStringLiteral("Sidechain"));
    // The side-chain effect stores its targets.
    EXPECT_EQ(out.links(effects.last(), "targets"), (QList<QUuid> { f.sidechainA, f.sidechainB }));
}

TEST(UpgradeFrom0108, ASidechainAlreadyEndingTheChainServesTheUnconnectedModulators)
{
    OlderProject project(kOld);
    project.writeProjectFile(kOld);
    ManagedObject* event = project.create("Event");
    ManagedObject* masterTrack = project.create("MasterTrack");
    link(event, "masterTrack", masterTrack);
    ManagedObject* master = project.create("EventMixerMaster");
    link(masterTrack, "mixerGroup", master);
    ManagedObject* chain = project.create("MixerBusEffectChain");
    link(master, "effectChain", chain);
    ManagedObject* sidechain = project.create("Sidechain");
    // The fader goes in first so that the sidechain is the last effect, the position that lets it
    // be reused.
    link(chain, "effects", project.create("MixerBusFader"));
    link(chain, "effects", sidechain);
    ManagedObject* track = project.create("GroupTrack");
    link(event, "groupTracks", track);
    ManagedObject* sound = project.create("SingleSound");
    link(track, "modules", sound);
    ManagedObject* modulator = project.create("SidechainModulator");
    link(sound, "modulators", modulator);
    const QString file = QStringLiteral("Metadata/Event/%1.xml").arg(event->id().toString());
    project.write(event, file);
    project.migrate();
    const Migrated out(project.staging() + QLatin1Char('/') + file);
    // Still the two effects written above: a third would mean that a new sidechain was added in
    // spite of the existing one.
    EXPECT_EQ(out.links(chain->id(), "effects").size(), 2);
    // The modulator was never linked to the sidechain here, so this link can only come from the
    // upgrade.
    EXPECT_EQ(out.links(sidechain->id(), "targets"), QList<QUuid> { modulator->id() });
}

TEST(UpgradeFrom0108, VolumeAutomationPointsBecomeAbsoluteWithinTheFaderRange)
{
    const UpgradedEvent upgraded(kOld);
    const EventFixture& f = upgraded.f;
    const Migrated& out = *upgraded.out;
    // The base is the sound's old volume, not the rescaled one: -6 + -3 = -9, where the new -12
    // would give -15.
    EXPECT_EQ(out.stored(f.volumePointLow, "value"), -9.0f);
    // Same base: -6 + 12 = 6.
    EXPECT_EQ(out.stored(f.volumePointHigh, "value"), 6.0f);
    // The old 8 plus 1 gives 9, although the sound's own volume becomes 10.
    EXPECT_EQ(out.stored(f.parameterCurvePoint, "value"), 9.0f);
}

TEST(UpgradeFrom0108, OurPluginEffectsBecomeBuiltInEffectsAndTheirAutomationFollows)
{
    const UpgradedEvent upgraded(kOld);
    const EventFixture& f = upgraded.f;
    const Migrated& out = *upgraded.out;
    EXPECT_EQ(out.entity(f.tremolo), QStringLiteral("TremoloEffect"));
    EXPECT_EQ(out.stored(f.tremolo, "frequency"), 7.0f);
    EXPECT_EQ(out.stored(f.tremolo, "depth"), 0.5f) << "a parameter named with other letter case is not taken";
    EXPECT_EQ(out.stored(f.tremolo, "shape"), 0.0f) << "the others keep their defaults";
    // The link pointed to the depth parameter object before the upgrade and now has to point to
    // the effect itself.
    EXPECT_EQ(out.links(f.depthTrack, "objectBeingAutomated"), QList<QUuid> { f.tremolo });
    EXPECT_EQ(out.stored(f.depthTrack, "nameOfPropertyBeingAutomated"), QStringLiteral("depth"));
    // A control: an effect that was built in from the start keeps its entity.
    EXPECT_EQ(out.entity(f.compressor), QStringLiteral("CompressorEffect"));
}

TEST(UpgradeFrom0108, VolumesOfProjectsFirstWrittenBefore0107AreKeptUnlessModulated)
{
    struct Case
    {
        const char* what;
        QString version;
        QByteArray projectText;
        bool old;
    };
    // Two rows share 01.05.00 and differ only in the project text, so at that version the
    // automationScales relationship decides and not the number.
    const Case cases[] = {
        { "first written at 01.03.01", QStringLiteral("Sarnel.01.03.01"), QByteArray(), true },
        { "01.05.00 with automation scales", QStringLiteral("Sarnel.01.05.00"),
            "<relationship name=\"automationScales\">", true },
        { "01.05.00 without", QStringLiteral("Sarnel.01.05.00"), QByteArray(), false },
        { "first written at 01.07.00", QStringLiteral("Sarnel.01.07.00"), QByteArray(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UpgradedEvent upgraded(c.version, c.projectText);
        const EventFixture& f = upgraded.f;
        const Migrated& out = *upgraded.out;
        // With volume automation, without modulation, with a randomizer of amount 0, with an ADSR.
        EXPECT_EQ(out.stored(f.timeLocked, "volume"), c.old ? -6.0f : -12.0f);
        EXPECT_EQ(out.stored(f.notTimeLocked, "volume"), c.old ? -50.0f : -80.0f);
        // Follows the unmodulated sounds: in an old project the randomizer without an amount does
        // not cause a rescale.
        EXPECT_EQ(out.stored(f.randomizedSound, "volume"), c.old ? -6.0f : -12.0f);
        // Expected to be -12 in every case, old or not, because the ADSR really modulates the
        // volume.
        EXPECT_EQ(out.stored(f.adsrSound, "volume"), -12.0f);
    }
}

TEST(UpgradeFrom0108, AProjectWithoutAProjectFileCountsAsNew)
{
    // The braces are needed: with parentheses around QString() the line would declare a function
    // instead of a variable.
    const UpgradedEvent upgraded { QString() };
    const EventFixture& f = upgraded.f;
    const Migrated& out = *upgraded.out;
    // This sound tells the two outcomes apart: -6 in an old project, -12 in a new one. The sound
    // with the ADSR gives -12 either way and would prove nothing.
    EXPECT_EQ(out.stored(f.randomizedSound, "volume"), -12.0f);
}

} // namespace
