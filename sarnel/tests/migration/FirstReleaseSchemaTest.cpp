// The first release schema holds every entity and member that the conversion of older-tool
// projects writes into it and that the upgrade to the next version reads from it. The table is
// the list of what those conversions and upgrades name, kept apart from the schema file: each
// line is an entity and its members, a dotted member a path of relationships ending in a
// property or relationship.
#include "MigrationTestSupport.h"

#include "PropertyDescription.h"
#include "RelationshipDescription.h"

using namespace migration_test;

namespace {

// Walks a text table line by line, looks up each entity in the shipped model and has resolves()
// follow each member path through the entity descriptions. withDerived() widens each step of a
// path to subclasses, because a relationship may lead to any of them. Failures are gathered and
// reported together at the end, next to two counts that pin the size of the table. Adjacent
// literals join into one string, so every entry needs its own newline, or it would run into the
// next one.
const char kFirstRelease[] =
    "Workspace: outputFormat audioBinManager mixer masterTagFolder masterEventFolder.items masterBankFolder.items mixer.masterBus.input audioBinManager.masterAudioBinFolder\n"
    "Folder: name items folder.workspace.masterBankFolder.items\n"
    "MasterFolder: name items\n"
    "MasterTagFolder: name items\n"
    "MasterBankFolder: name items\n"
    "MasterBank: name buildSettings\n"
    "Bank: name events folder buildSettings\n"
    "BuildSetting: compressionSettings activeCompressionSetting\n"
    "Tag: folder\n"
    "SnapshotList: items\n"
    "EditorSettings:\n"
    "Mixer: masterBus snapshotList\n"
    "MixerMaster: name input\n"
    "MixerGroup: name input output volume modulators effectChain panner\n"
    "EventMixerGroup: effectChain\n"
    "MixerInput: event output\n"
    "MixerReturn: name overridingInputFormat inputFormatOverridden effectChain panner output\n"
    "MixerBusEffectChain: effects\n"
    "MixerBusFader:\n"
    "MixerBusPanner: overridingOutputFormat outputFormatOverridden LFEUpmixEnabled stereoToSurroundPanMode surroundStereoAxis surroundStereoSeparation enabledSurroundSpeakers\n"
    "MixerStrip: volume\n"
    "MixerSend: return level\n"
    "Event: name parameters groupTracks userProperties masterTrack mixer mixerInput timeline markerTracks banks mixer.masterBus.pitch automatableProperties.priority automatableProperties.maxVoices automatableProperties.vkr_MaxPlaybacksBehavior\n"
    "EventAutomatableProperties: priority maxVoices voiceStealing vkr_MaxPlaybacksBehavior\n"
    "GameParameter: name rangeUnits velocity seekSpeed automationScale\n"
    "DistanceParameter: name rangeUnits velocity seekSpeed automationScale\n"
    "AngleParameter: automationScale\n"
    "Timeline: markers event\n"
    "SustainPoint: markerTrack\n"
    "MarkerTrack: markers\n"
    "LoopRegion: position length\n"
    "TransitionMarker:\n"
    "TransitionRegion:\n"
    "UserProperty: key\n"
    "AudioTrack: automationTracks modules\n"
    "GroupTrack: mixerGroup mixerGroup.name modules event automationTracks\n"
    "MasterTrack: mixerGroup mixerGroup.modulators mixerGroup.effectChain.effects mixerGroup.panner\n"
    "Module: start length startOffset triggerProbabilityEnabled parameter audioTrack fadeInCurve fadeOutCurve\n"
    "Sound: pitch volume modulators\n"
    "SingleSound: name looping loadingMode audioFile color pitch volume start length minimumTimeDelay maximumTimeDelay parameter audioTrack modulators\n"
    "MultiSound: name randomized looping sounds playPercentages start length\n"
    "ProgrammerSound: name start length\n"
    "SoundScatterer: polyphony totalSounds minimumTimeBetweenSounds maximumTimeBetweenSounds minimumScatterDistance maximumScatterDistance pitchRandomization volumeRandomization pitch volume start length minimumTimeDelay maximumTimeDelay sound parameter audioTrack\n"
    "PlayPercentage: percentage owner sound\n"
    "RandomizerModulator: nameOfPropertyBeingModulated amount\n"
    "AutopitchModulator: nameOfPropertyBeingModulated root pitchAtMinimum vkr_startAutoPitchAtZero\n"
    "ADSRModulator: nameOfPropertyBeingModulated initialValue attackTime attackShape peakValue holdTime decayTime decayShape sustainValue releaseTime releaseShape\n"
    "AudioFile: audioFilePath frequencyInKHz channelCount length\n"
    "AudioBinManager: audioBaseDirectory masterAudioBinFolder\n"
    "MasterAudioBinFolder: name items\n"
    "FadeCurve: startPoint endPoint relatedModule\n"
    "AutomationTrack: audioTrack objectBeingAutomated nameOfPropertyBeingAutomated automationCurves\n"
    "AutomationCurve: parameter automationTrack automationPoints\n"
    "AutomationPoint: position value isSCurve curveShape automationCurve\n"
    "AutomationScale: curve associatedClassName associatedPropertyName\n"
    "PluginEffect: plugin\n"
    "Plugin: identifier uiName pluginParameters owner\n"
    "FloatPluginParameter: name units defaultValue value curve automationScale\n"
    "IntPluginParameter: name units defaultValue value minimumValue maximumValue\n"
    "BoolPluginParameter: name units defaultValue value\n"
    "DataPluginParameter: name units defaultValue value dataType\n"
    "LowpassEffect: cutoff resonance\n"
    "HighpassEffect: cutoff resonance\n"
    "DelayEffect: delay feedback dryLevel level\n"
    "ParamEqEffect: centreFrequency bandwidth gain\n"
    "CompressorEffect: threshold attackTime releaseTime gain\n"
    "FlangerEffect: mix delay rate\n"
    "ChannelMixEffect: gain00 gain01 gain02 gain03 gain04 gain05 gain06 gain07 gain08 gain09 gain10 gain11 gain12 gain13 gain14 gain15 gain16 gain17 gain18 gain19 gain20 gain21 gain22 gain23 gain24 gain25 gain26 gain27 gain28 gain29 gain30 gain31\n"
    "SpatialiserEffect: distanceRolloffType minimumDistance maximumDistance extentMode soundSize minimumExtent occlusionEnabled dopplerMultiplier panBlend userPanDirection userStereoSeparation userPanExtent stereoToSurroundUserPanMode userLFELevel\n"
    "SFXReverbEffect: decayTime earlyDelay lateDelay HFReference HFDecayRatio diffusion density lowShelfFrequency lowShelfGain highCut earlyLateMix wetLevel dryLevel\n"
    "Snapshot: name parameters mixer snapshotProperties snapshotTracks snapshotMasterTrack\n"
    "SnapshotProperty: value propertyName automatableObject\n"
    "SnapshotTrack: mixerStrip\n";

// The entity itself comes first, followed by its derived entities at whatever depth the model
// reports them.
QList<const Entity*> withDerived(const Entity* entity)
{
    QList<const Entity*> all { entity };
    for (const Entity* below : entity->allDerivedEntities())
        all.append(below);
    return all;
}

// Whether the dotted member resolves from the entity (inherited members count; a relationship
// leads on to its destination entity and those derived from it).
bool resolves(const Model* model, const Entity* entity, const QString& member)
{
    // The set of entities the path may have reached so far. It starts with the named one and is
    // replaced after each part. For `mixer.masterBus.input` on Workspace it becomes the
    // destination of `mixer`, then that of `masterBus`, and `input` is looked up there.
    QList<const Entity*> current { entity };
    const QStringList parts = member.split(QLatin1Char('.'));
    for (int i = 0; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).toLatin1();
        QList<const Entity*> next;
        // Kept apart from `next`, because a relationship can exist while its destination type is
        // not found in the model. As the last part such a relationship still counts; in the middle
        // it leaves no candidates, and the next round fails.
        bool found = false;
        for (const Entity* candidate : qAsConst(current)) {
            // A property has nothing behind it, so it may only end a path. In `mixerGroup.name`
            // the `name` part ends the search here, while a property in the middle is not accepted
            // and leaves `found` false.
            if (i == parts.size() - 1 && candidate->propertyDescription(part))
                return true;
            // One candidate with the relationship is enough. In
            // `folder.workspace.masterBankFolder.items` the second part passes as soon as one of
            // the types that `folder` can lead to has `workspace`.
            if (const RelationshipDescription* relationship = candidate->relationshipDescription(part)) {
                found = true;
                // All matching candidates contribute their targets, so the same entity can be
                // listed twice. That only repeats a lookup and does not change the answer.
                if (const Entity* target = model->entity(relationship->destinationType))
                    next += withDerived(target);
            }
        }
        // No candidate knows this part, so the rest of the path cannot be reached.
        if (!found)
            return false;
        current = next;
    }
    // Reached when the last part was a relationship, since a property in that place has already
    // returned.
    return true;
}

} // namespace

TEST(FirstReleaseSchema, HoldsEveryEntityAndMemberTheConversionsAndUpgradesName)
{
    const Model* model = shippedManager().model(QStringLiteral("Sarnel.01.03.01"));
    // Everything below goes through this pointer, so without the model the test ends here.
    ASSERT_NE(model, nullptr);
    int entities = 0;
    int members = 0;
    QStringList missing;
    // Skipping empty parts drops the piece after the final newline, which would otherwise be
    // counted as a 74th entity.
    for (const QString& line : QString::fromLatin1(kFirstRelease).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString entityName = line.section(QLatin1Char(':'), 0, 0).trimmed();
        const Entity* entity = model->entity(entityName);
        // Counted before the lookup, so the entity total measures the table and not the model. A
        // missing entity's members are skipped, though, so the member total then falls short as
        // well.
        ++entities;
        if (!entity) {
            // Recorded rather than asserted, so one run lists every gap in the schema.
            missing.append(entityName);
            continue;
        }
        // Takes everything after the colon. `EditorSettings:` gives an empty string and no
        // members, so for such a line only the existence of the entity is checked. Skipping empty
        // parts also removes the piece before the space that follows the colon.
        for (const QString& member : line.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            ++members;
            if (!resolves(model, entity, member))
                missing.append(entityName + QLatin1Char('.') + member);
        }
    }
    // The legacy parameter mappings into these carry nothing: the first release has no such
    // properties.
    for (const char* absent : { "rangeStep", "sustainPoint" })
        EXPECT_FALSE(resolves(model, model->entity(QStringLiteral("GameParameter")), QString::fromLatin1(absent))) << absent;
    EXPECT_TRUE(missing.isEmpty()) << "missing: " << missing.join(QLatin1Char(' ')).toStdString();
    // These totals guard the table: a line lost by accident would otherwise make the test pass
    // with less checked. Adding or removing an entry means changing them too. A dotted path counts
    // as one member.
    EXPECT_EQ(entities, 73);
    EXPECT_EQ(members, 316);
}
