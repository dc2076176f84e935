/*
 * Fills a freshly made project in one pass: platforms and encodings, audio file entries, events
 * with their instruments and modulators, then mixer routing, a snapshot and the banks. The order
 * matters because later steps use pointers made by earlier ones: the stinger plays the beep event,
 * the dialogue's side chain drives a modulator made with the whoosh, and routing and banks list
 * the events. Most objects come from ProjectBuilder, while the buses and the VCA come from the
 * mixer. A failure sets the shared error string and returns false at once, and nothing here takes
 * back what was built before it.
 */
#include "ExampleContent.h"

#include "ExampleValues.h"
#include "ProjectBuilder.h"

#include "AudioFile.h"
#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "Model/Bank.h"
#include "Model/EncodingSetting.h"
#include "Model/Event.h"
#include "Model/EventSound.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/LevelEffects.h"
#include "Model/Marker.h"
#include "Model/Mixer.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/MixerVCA.h"
#include "Model/MultiSound.h"
#include "Model/Platform.h"
#include "Model/Plugin.h"
#include "Model/PluginEffect.h"
#include "Model/PluginInfo.h"
#include "Model/PluginParameters.h"
#include "Model/PluginSound.h"
#include "Model/WorkspacePlugins.h"
#include "Model/Sidechain.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotGroup.h"
#include "Model/SnapshotProperty.h"
#include "Model/Sound.h"
#include "Model/SoundScatterer.h"
#include "Model/SpatialEffects.h"
#include "Model/ThreeEQEffect.h"
#include "Model/TransitionMarker.h"
#include "SoundSystem.h"
#include "UndoMacroScope.h"
#include "Workspace.h"

namespace {

using namespace example;

// The shared paths and identifiers are UTF-8 C strings, while the model takes QString.
QString text(const char* path)
{
    return QString::fromUtf8(path);
}

// Bundles what the helpers share, so that a call names only what differs. It owns nothing: it
// holds a reference and plain pointers, and must not outlive the buildExampleContent call that
// makes it.
struct Content
{
    ProjectBuilder& builder;
    Mixer* mixer;
    QString* error;

    // The caller states the length and channel count, so they have to agree with what
    // writeExampleAudio wrote. The theme, for one, is written with two channels and must pass 2,
    // because the default is 1.
    AudioFile* file(const char* path, double seconds, int channels = 1)
    {
        return builder.addAudioFile(text(path), seconds, channels);
    }
    // Tones are written as mono, so the default channel count fits them.
    AudioFile* file(const Tone& tone) { return file(tone.path, tone.seconds); }

    // Sets the message and gives back false, so that a caller can report and leave in one
    // statement.
    bool fail(const QString& what)
    {
        *error = what;
        return false;
    }

    // Routes the events into the bus.
    bool route(const QList<Event*>& events, MixerGroup* bus)
    {
        // Stops at the first event that has no mixer input or refuses the bus. The events before
        // it stay routed.
        for (Event* event : events) {
            if (!event->mixerInput() || !event->mixerInput()->setOutput(bus))
                return fail(QStringLiteral("Cannot route the event \"%1\".").arg(event->name()));
        }
        return true;
    }
};

// Gives the first spatialiser in the event's effect list, or null when it has none, which the
// caller reports as an error.
SpatialiserEffect* spatialiserOf(Event* event)
{
    for (MixerEffect* effect : event->spatialEffects()) {
        if (auto* spatialiser = qobject_cast<SpatialiserEffect*>(effect))
            return spatialiser;
    }
    return nullptr;
}

} // namespace

bool buildExampleContent(Workspace* workspace, SoundSystem* sound, ProjectBuilder& builder, QString* error)
{
    // The checks from here to the plug-in test come before the first change, so that a project
    // lacking a basic part is refused before content is added to it.
    auto* desktop = qobject_cast<Platform*>(workspace->findPlatform(QStringLiteral("Desktop"), QString(), QVariant()));
    auto* mixer = qobject_cast<Mixer*>(workspace->mixer());
    if (!desktop || !mixer || !mixer->masterBus()) {
        *error = QStringLiteral("The new project has no Desktop platform or mixer.");
        return false;
    }
    // A missing sound system gets no message of its own: both infos are then default-constructed
    // and left to the isNull test below.
    WorkspacePlugins* plugins = sound ? sound->plugins() : nullptr;
    const PluginInfo gainPlugin = plugins ? plugins->pluginInfoByIdentifier(text(GainPlugin)) : PluginInfo();
    const PluginInfo tonePlugin = plugins ? plugins->pluginInfoByIdentifier(text(TonePlugin)) : PluginInfo();
    if (gainPlugin.isNull() || tonePlugin.isNull()) {
        *error = QStringLiteral("The plug-ins \"%1\" and \"%2\" are not loaded.").arg(text(GainPlugin), text(TonePlugin));
        return false;
    }
    Content c { builder, mixer, error };

    // Desktop: PCM for the short effects, ZADPCM for everything else. Mobile: Vorbis throughout.
    desktop->defaultEncodingSetting()->setEncodingFormat(EncodingSetting::ZADPCM);
    auto* mobile = qobject_cast<Platform*>(builder.make(workspace, "Platform"));
    // The encoding is set after the hardware type, so that the Vorbis choice stands whatever the
    // initialisation sets.
    mobile->initializeForHardwareType(Platform::Mobile);
    mobile->defaultEncodingSetting()->setEncodingFormat(EncodingSetting::Vorbis);
    builder.addAssetFolder(QStringLiteral("SFX/"), desktop, EncodingSetting::PCM);
    for (const char* folder : { "Music/", "Ambience/", "Vehicles/", "Dialogue/", "SFX/Footsteps/" })
        builder.addAssetFolder(text(folder), desktop, -1);

    // The audio files.
    AudioFile* beepFile = c.file(Beep);
    AudioFile* themeFile = c.file(ThemePath, ThemeSeconds, 2);
    AudioFile* stepFiles[3] = { c.file(Steps[0]), c.file(Steps[1]), c.file(Steps[2]) };
    AudioFile* grassFile = c.file(Grass);
    AudioFile* gravelFile = c.file(Gravel);
    AudioFile* humFile = c.file(ChargeHum);
    AudioFile* releaseFile = c.file(ChargeRelease);
    AudioFile* engineFile = c.file(Engine);
    AudioFile* birdFile = c.file(Bird);
    AudioFile* fountainFile = c.file(Fountain);
    AudioFile* announcerFile = c.file(AnnouncerLine);
    AudioFile* swellFile = c.file(Swell);
    AudioFile* whooshFile = c.file(WhooshPath, WhooshSeconds);
    AudioFile* impactFile = c.file(ImpactPath, ImpactSeconds);
    // The length is the same product of step count and step length from which the audio writer
    // sizes the arrangement.
    AudioFile* arrangementFile = c.file(MarkerMusicPath, MarkerSteps * MarkerStepSeconds);
    AudioFile* windFile = c.file(WindPath, WindSeconds);
    AudioFile* gustFile = c.file(GustPath, GustSeconds);
    // Only the wind is marked as streaming here; the other files keep the setting addAudioFile
    // gave them.
    windFile->setIsStreaming(true);

    // SFX: one feature each.
    Event* beep = builder.addEvent(QStringLiteral("SFX"), QStringLiteral("Beep"), beepFile, Beep.seconds);
    beep->masterTrack()->mixerGroup()->setVolume(BeepTrackDb);
    // Its master track runs the gain plug-in before its fader.
    auto* beepGain = qobject_cast<PluginEffect*>(builder.keep(gainPlugin.createPluginEffect(beep)));
    // The effect, its plug-in and the "Gain" parameter are all tested here because the lines below
    // use them without a further check.
    if (!beepGain || !beepGain->plugin() || !beepGain->plugin()->parameterByName(QStringLiteral("Gain")))
        return c.fail(QStringLiteral("Cannot make the beep's plug-in effect."));
    // Index 0 puts the effect at the front of the chain, which is what places it ahead of the
    // fader. The beep's level therefore depends on both the plug-in gain and the track volume set
    // above.
    beep->masterTrack()->mixerGroup()->effectChain()->insertEffect(0, beepGain);
    beepGain->plugin()->parameterByName(QStringLiteral("Gain"))->setValue(BeepPluginGainDb);

    // The generator plug-in as an instrument.
    Event* drone = builder.addEvent(QStringLiteral("SFX"), QStringLiteral("Drone"));
    // The drone uses no audio file: the plug-in info makes the instrument and the builder places
    // it on the timeline from 0 for DroneSeconds.
    if (!builder.place(drone, tonePlugin.createPluginSound(drone), 0.0, DroneSeconds))
        return c.fail(QStringLiteral("Cannot make the drone's plug-in sound."));

    Event* footsteps = builder.addEvent(QStringLiteral("SFX/Footsteps"), QStringLiteral("Footsteps Shuffle"));
    // This event and the sequence below use the same three files and timing and differ only in the
    // randomized flag. The instrument takes its length from the first step, so the three steps are
    // treated as equally long.
    MultiSound* shuffle = builder.addMultiSound(
        footsteps, { stepFiles[0], stepFiles[1], stepFiles[2] }, 0.0, Steps[0].seconds);
    shuffle->setRandomized(true);
    Event* sequence = builder.addEvent(QStringLiteral("SFX/Footsteps"), QStringLiteral("Footsteps Sequence"));
    builder.addMultiSound(sequence, { stepFiles[0], stepFiles[1], stepFiles[2] }, 0.0, Steps[0].seconds)
        ->setRandomized(false);

    Event* surface = builder.addEvent(QStringLiteral("SFX/Footsteps"), QStringLiteral("Footstep Surface"));
    GameParameter* surfaceParameter = builder.addParameter(surface, QStringLiteral("Surface"), 0.0, 1.0, 0.0);
    // Both sounds start at 0 and their conditions split the parameter's range. A value of 0.2 lies
    // in the grass range and 0.8 in the gravel range; both ranges name the edge 0.5, so there is
    // no gap between them.
    builder.addCondition(builder.addSound(surface, grassFile, 0.0, Grass.seconds), surfaceParameter, 0.0, 0.5);
    builder.addCondition(builder.addSound(surface, gravelFile, 0.0, Gravel.seconds), surfaceParameter, 0.5, 1.0);

    Event* charge = builder.addEvent(QStringLiteral("SFX"), QStringLiteral("Charge Up"));
    // The hum loops on its own while the cursor waits at the sustain point, and stops as the
    // cursor leaves it.
    SingleSound* hum = builder.addSound(charge, humFile, 0.0, ChargeReleaseAt);
    hum->setLooping(true);
    hum->setPropertyValue("isAsync", true);
    hum->setPropertyValue("isCutoff", true);
    // The release starts exactly where the hum's region ends. Both use ChargeReleaseAt, so moving
    // that value keeps them joined.
    builder.addSound(charge, releaseFile, ChargeReleaseAt, ChargeRelease.seconds);
    // The sustain point has to lie inside the hum's region, before ChargeReleaseAt, or the hum
    // would not be what sounds while the cursor waits.
    builder.addMarker(charge, "SustainPoint", ChargeSustainAt);

    Event* swell = builder.addEvent(QStringLiteral("SFX"), QStringLiteral("Swell"));
    SingleSound* swellSound = builder.addSound(swell, swellFile, 0.0, Swell.seconds);
    AutomatableObject* envelope = builder.addModulator(swellSound, "ADSRModulator", QStringLiteral("volume"));
    envelope->setPropertyValue("attackTime", SwellAttackMs);
    // Hold, decay and release are set to zero so that the attack alone shapes the swell's volume
    // over time.
    envelope->setPropertyValue("holdTime", 0.0f);
    envelope->setPropertyValue("decayTime", 0.0f);
    envelope->setPropertyValue("releaseTime", 0.0f);

    Event* impact = builder.addEvent(QStringLiteral("SFX"), QStringLiteral("Impact"));
    SingleSound* impactSound = builder.addSound(impact, impactFile, 0.0, ImpactSeconds);
    builder.addModulator(impactSound, "RandomizerModulator", QStringLiteral("volume"))
        ->setPropertyValue("amount", ImpactRandomDb);

    Event* whoosh = builder.addEvent(QStringLiteral("SFX"), QStringLiteral("Whoosh"));
    SingleSound* whooshSound = builder.addSound(whoosh, whooshFile, 0.0, WhooshSeconds);
    // Kept in a variable because the modulator has no source yet. The dialogue's side chain takes
    // it as a target further down, once that effect exists.
    AutomatableObject* follower = builder.addModulator(whooshSound, "SidechainModulator", QStringLiteral("volume"));

    // Music.
    Event* theme = builder.addEvent(QStringLiteral("Music"), QStringLiteral("Theme"), themeFile, ThemeSeconds);
    Event* arrangement = builder.addEvent(QStringLiteral("Music"), QStringLiteral("Arrangement"));
    builder.addSound(arrangement, arrangementFile, 0.0, MarkerSteps * MarkerStepSeconds);
    GameParameter* loopParameter = builder.addParameter(arrangement, QStringLiteral("Loop Music"), 0.0, 1.0, 1.0);
    // The last argument is a length and not an end position: a region from 4 to 10 would be passed
    // as 4 and 6.
    Marker* loop = builder.addMarker(arrangement, "LoopRegion", LoopStart, LoopEnd - LoopStart);
    // With "Loop Music" at 1 the condition holds and the region loops. At 0 the value is outside
    // 0.5 to 1, so the music runs on past the region.
    builder.addCondition(loop, loopParameter, 0.5, 1.0);
    // The coda is made before the transition marker because that marker needs it as its
    // destination.
    auto* coda = qobject_cast<NamedMarker*>(builder.addMarker(arrangement, "NamedMarker", CodaAt));
    coda->setName(QStringLiteral("Coda"));
    qobject_cast<TransitionMarker*>(builder.addMarker(arrangement, "TransitionMarker", TransitionAt))
        ->setDestination(coda);
    Event* stinger = builder.addEvent(QStringLiteral("Music"), QStringLiteral("Stinger"));
    // The instrument refers to the beep event and not to its audio file, so the beep must already
    // have been made.
    qobject_cast<EventSound*>(builder.addInstrument(stinger, "EventSound", StingerBeepAt, Beep.seconds))
        ->setEvent(beep);

    // Ambience.
    Event* birds = builder.addEvent(QStringLiteral("Ambience"), QStringLiteral("Birds"));
    auto* scatterer = qobject_cast<SoundScatterer*>(builder.addInstrument(birds, "SoundScatterer", 0.0, BirdsSeconds));
    // The bird file goes into the scatterer's own sound, from which it is then played at intervals
    // between the minimum and maximum below.
    builder.addEntry(scatterer->sound(), birdFile);
    scatterer->setMinimumTimeBetweenSounds(BirdsMinIntervalMs);
    scatterer->setMaximumTimeBetweenSounds(BirdsMaxIntervalMs);
    // Both scatter distances are zero, so that the birds vary in time but not in distance.
    scatterer->setMinimumScatterDistance(0.0f);
    scatterer->setMaximumScatterDistance(0.0f);
    // The false asks for a 3D event. The block below depends on that, since it needs a spatialiser
    // to set up and fails without one.
    Event* fountain = builder.addEvent(QStringLiteral("Ambience"), QStringLiteral("Fountain"), false);
    builder.addSound(fountain, fountainFile, 0.0, 4.0)->setLooping(true);
    if (SpatialiserEffect* spatialiser = spatialiserOf(fountain)) {
        spatialiser->setDistanceRolloffType(SpatialEffect::Linear);
        spatialiser->setMinimumDistance(FountainMinDistance);
        spatialiser->setMaximumDistance(FountainMaxDistance);
        // A point source at every distance, so that only the roll-off changes its level.
        spatialiser->setExtentMode(SpatialEffect::ExtentUser);
        spatialiser->setSoundSize(0.0f);
        spatialiser->setMinimumExtent(0.0f);
        // As after an edit in the tool, the event stores the format its spatialiser outputs.
        UndoMacroScope edit(QStringLiteral("Edit Spatialiser"));
        // Comes after all the spatialiser settings, so that the stored format reflects them, and
        // while the macro scope above is open. That scope closes at the end of this block.
        fountain->updateOutputFormat();
    } else {
        return c.fail(QStringLiteral("The 3D event has no spatialiser."));
    }
    Event* wind = builder.addEvent(QStringLiteral("Ambience"), QStringLiteral("Wind"), windFile, WindSeconds);
    Event* gust = builder.addEvent(QStringLiteral("Ambience"), QStringLiteral("Wind Gust"), gustFile, GustSeconds);

    // Vehicles: the engine's level and pitch follow "RPM".
    Event* engine = builder.addEvent(QStringLiteral("Vehicles"), QStringLiteral("Engine"));
    SingleSound* engineSound = builder.addSound(engine, engineFile, 0.0, EngineSoundSeconds);
    engineSound->setLooping(true);
    GameParameter* rpm = builder.addParameter(engine, QStringLiteral("RPM"), 0.0, 1.0, 0.0);
    // Each pair is an RPM value and the volume there. The pitch curve below uses the same five RPM
    // positions, so the three arrays are read in step and a new point has to be added to each of
    // them and to both lists.
    builder.addAutomation(engineSound, QStringLiteral("volume"), rpm,
        { { EngineRpm[0], EngineVolumeDb[0] }, { EngineRpm[1], EngineVolumeDb[1] }, { EngineRpm[2], EngineVolumeDb[2] },
            { EngineRpm[3], EngineVolumeDb[3] }, { EngineRpm[4], EngineVolumeDb[4] } });
    builder.addAutomation(engineSound, QStringLiteral("pitch"), rpm,
        { { EngineRpm[0], EnginePitch[0] }, { EngineRpm[1], EnginePitch[1] }, { EngineRpm[2], EnginePitch[2] },
            { EngineRpm[3], EnginePitch[3] }, { EngineRpm[4], EnginePitch[4] } });

    // Dialogue: the game gives the line.
    Event* announcer = builder.addEvent(QStringLiteral("Dialogue"), QStringLiteral("Announcer"));
    // The file is only a placeholder in the instrument; the line itself is expected from the game.
    qobject_cast<ProgrammerSound*>(builder.addInstrument(announcer, "ProgrammerSound", 0.0, AnnouncerSeconds))
        ->setPlaceholder(announcerFile);

    // The mixer: the buses, their effects and routing.
    MixerGroup* sfxBus = mixer->createGroupBus(QStringLiteral("SFX"));
    MixerGroup* musicBus = mixer->createGroupBus(QStringLiteral("Music"));
    MixerGroup* ambienceBus = mixer->createGroupBus(QStringLiteral("Ambience"));
    MixerGroup* dialogueBus = mixer->createGroupBus(QStringLiteral("Dialogue"));
    // Vehicles is made below the SFX bus, so the engine also passes through SFX and follows the
    // gameplay VCA without being added to it.
    MixerGroup* vehiclesBus = mixer->createGroupBus(QStringLiteral("Vehicles"), sfxBus);
    // The reverb is not made here: it is the first return bus the new mixer already has. On an
    // empty list value(0) gives null, which the test below catches along with the buses.
    MixerReturn* reverb = mixer->returnBuses().value(0);
    if (!sfxBus || !musicBus || !ambienceBus || !dialogueBus || !vehiclesBus || !reverb)
        return c.fail(QStringLiteral("Cannot make the example's buses."));
    // The chain stops at the first group that fails, and route has then already set the message,
    // so a plain false is enough. An event added above needs a place in one of these lists.
    if (!c.route({ beep, footsteps, sequence, surface, charge, swell, impact, whoosh, drone }, sfxBus)
        || !c.route({ theme, arrangement, stinger }, musicBus) || !c.route({ birds, fountain, wind, gust }, ambienceBus)
        || !c.route({ engine }, vehiclesBus) || !c.route({ announcer }, dialogueBus))
        return false;

    // The ambience reaches the reverb through a send.
    auto* send = qobject_cast<MixerSend*>(builder.make(workspace, "MixerSend"));
    ambienceBus->effectChain()->addEffect(send);
    // The send gives the ambience a second path, into the reverb at ReverbSendDb, beside the bus's
    // own output.
    send->connectToReturn(reverb, ReverbSendDb);

    // The dialogue is equalised and compressed, and its side chain ducks the music and drives the
    // whoosh's envelope modulator.
    auto* eq = qobject_cast<ThreeEQEffect*>(builder.make(workspace, "ThreeEQEffect"));
    dialogueBus->effectChain()->addEffect(eq);
    eq->setPropertyValue("lowGain", -6.0f);
    auto* dialogueCompressor = qobject_cast<CompressorEffect*>(builder.make(workspace, "CompressorEffect"));
    dialogueBus->effectChain()->addEffect(dialogueCompressor);
    // With a threshold of -18 dB and a ratio of 3, a steady level of -6 dB is 12 dB over and comes
    // out 4 dB over, at -14 dB, leaving aside knee and make-up gain.
    dialogueCompressor->setThreshold(-18.0f);
    dialogueCompressor->setRatio(3.0f);
    auto* sidechain = qobject_cast<Sidechain*>(builder.make(workspace, "Sidechain"));
    // Added after the equaliser and the compressor, so that the side chain picks up the dialogue
    // as they have shaped it.
    dialogueBus->effectChain()->addEffect(sidechain);
    auto* ducker = qobject_cast<CompressorEffect*>(builder.make(workspace, "CompressorEffect"));
    musicBus->effectChain()->addEffect(ducker);
    // The ducker's threshold is low so that ordinary speech crosses it. Dialogue at -10 dB is 20
    // dB over; a ratio of 4 leaves 5 dB of that, so the music drops by about 15 dB.
    ducker->setThreshold(-30.0f);
    ducker->setRatio(4.0f);
    // Makes the ducker react to its side-chain input instead of the music it sits on. The dialogue
    // reaches that input through the target added next.
    ducker->setSidechainEnabled(true);
    sidechain->addTarget(ducker);
    sidechain->addTarget(follower);

    // The gameplay VCA rides the effects and the ambience.
    MixerVCA* gameplay = mixer->createVca(QStringLiteral("Gameplay"));
    // Music and dialogue are left out, so the gameplay volume does not touch them.
    if (!gameplay || !gameplay->addSlave(sfxBus) || !gameplay->addSlave(ambienceBus))
        return c.fail(QStringLiteral("Cannot make the example's VCA."));
    gameplay->setVolume(GameplayVcaDb);

    // The pause menu lowers the music.
    Model* model = workspace->model();
    // A project has a single snapshot list, so it is asked of the factory as a singleton instead
    // of being made through the builder.
    auto* snapshots = qobject_cast<Folder*>(
        ManagedObjectFactory(model).singletonInstance(*model->entity(QStringLiteral("SnapshotList"))));
    auto* pause = qobject_cast<Snapshot*>(builder.make(workspace, "Snapshot"));
    if (!snapshots || !pause)
        return c.fail(QStringLiteral("Cannot make the example's snapshot."));
    snapshots->addItem(pause);
    pause->initializeNewSnapshot(mixer);
    pause->setName(QStringLiteral("Pause Menu"));
    // The snapshot is given one property, the music bus's volume, so the other buses are not named
    // in it.
    SnapshotProperty* musicLevel = pause->addSnapshotProperty(musicBus, QStringLiteral("volume"));
    if (!musicLevel)
        return c.fail(QStringLiteral("Cannot make the example's snapshot."));
    musicLevel->setValue(PauseSnapshotMusicDb);

    // The banks split the events; the master bank holds the mixer and the snapshot.
    builder.addBank(
        QStringLiteral("SFX"), { beep, footsteps, sequence, surface, charge, swell, impact, whoosh, drone, engine });
    builder.addBank(QStringLiteral("Music"), { theme, arrangement, stinger });
    builder.addBank(QStringLiteral("Ambience"), { birds, fountain, wind, gust });
    builder.addBank(QStringLiteral("Dialogue"), { announcer });
    return true;
}
