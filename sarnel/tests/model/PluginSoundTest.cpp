// Plug-in sounds: which plug-ins make sounds, what a new one holds, and a generator from a
// library of our own playing as an instrument of an event while its library is loaded.
#include "EventModelTestSupport.h"
#include "PluginTestSupport.h"

#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/MixerEffect.h"
#include "Model/Plugin.h"
#include "Model/PluginEffect.h"
#include "Model/PluginParameters.h"
#include "Model/PluginSound.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotProperty.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimePluginSound.h"
#include "Model/WorkspacePlugins.h"
#include "SoundSystem.h"

#include "zevo_dsp_description.h"
#include "zevo_effect.h"
#include "zevo_instrumentmodel.h"

#include <QSignalSpy>

#include <cstring>

namespace {

// Drives plug-in sounds through a running sound system, from creation through playing, losing and
// regaining a library, undo, range changes and a saved project opened again. SetUp loads two test
// libraries and looks up one effect plug-in and one generator. Most tests then let placeSound put
// a generator on a fresh event and compare three things: the sound, its plug-in record, and the
// runtime twin that mirrors them. Changes go through edit, so that a single undo takes back a
// whole change.
class PluginSoundTest : public EventModelTest
{
protected:
    // The base set-up asks this before it opens the project's mixer. With false, `sound` would
    // stay null and SetUp below could not reach the plug-ins.
    bool runsSoundSystem() const override { return true; }

    void SetUp() override
    {
        EventModelTest::SetUp();
        plugins = sound->plugins();
        ASSERT_NE(plugins, nullptr);
        // Both libraries have to be loaded before the lookups by identifier below, which would
        // otherwise find nothing. Variant 10 holds the tone generator; a later test loads only
        // that one again to bring its sound back.
        plugins->loadPluginFile(QFileInfo(pluginTestLibrary(7)));
        plugins->loadPluginFile(QFileInfo(pluginTestLibrary(10)));
        gain = plugins->pluginInfoByIdentifier(QStringLiteral("Zevo Test Gain"));
        tone = plugins->pluginInfoByIdentifier(QStringLiteral("Zevo Test Tone"));
        ASSERT_FALSE(gain.isNull());
        ASSERT_FALSE(tone.isNull());
    }

    // A new sound of the plug-in placed on a new event's game parameter, in one undo step.
    PluginSound* placeSound(const PluginInfo& info)
    {
        Event* event = newEvent(true);
        GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 10.0);
        PluginSound* made = nullptr;
        edit([&] {
            const ManagedObjectPtr object = info.createPluginSound(event);
            made = qobject_cast<PluginSound*>(object.data());
            // Leaves only the lambda. The undo step still closes, and the caller gets null, which
            // each test checks before it goes on.
            if (!made)
                return;
            // `object` ends with the lambda, so the fixture's list keeps the sound alive for the
            // raw pointer returned.
            held.append(object);
            made->addRelationshipDestination("audioTrack", event->groupTracks().first());
            made->addRelationshipDestination("parameter", speed);
            // Start 0 and length 10 cover the whole range of the "Speed" parameter, 0 to 10.
            made->setStart(0.0, false);
            made->setLength(10.0, false);
        });
        return made;
    }

    WorkspacePlugins* plugins = nullptr;
    PluginInfo gain;
    PluginInfo tone;
};

} // namespace

TEST_F(PluginSoundTest, InputBuffersDecideEffectOrSound)
{
    const struct
    {
        const char* plugin;
        bool effect;
        bool sound;
    } cases[] = {
        { "Zevo Test Gain", true, false },
        { "Zevo Test Tone", false, true },
    };
    // Both factories are asked for each plug-in, so a row checks the refusal as well as the
    // success. A cast of a null object gives null, so a refused creation counts as false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        const PluginInfo info = plugins->pluginInfoByIdentifier(QLatin1String(c.plugin));
        const ManagedObjectPtr effect = info.createPluginEffect(mixer);
        const ManagedObjectPtr made = info.createPluginSound(mixer);
        EXPECT_EQ(qobject_cast<PluginEffect*>(effect.data()) != nullptr, c.effect);
        EXPECT_EQ(qobject_cast<PluginSound*>(made.data()) != nullptr, c.sound);
    }
    EXPECT_EQ(PluginInfo().createPluginSound(mixer), nullptr) << "no plug-in, no sound";
    EXPECT_TRUE(plugins->instrumentPlugins().contains(tone));
    EXPECT_FALSE(plugins->instrumentPlugins().contains(gain));
}

TEST_F(PluginSoundTest, ANewSoundIsMagentaWithTheDefaultsOfItsPlugin)
{
    const ManagedObjectPtr made = tone.createPluginSound(mixer);
    auto* created = qobject_cast<PluginSound*>(made.data());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->color(), QStringLiteral("Magenta"));
    Plugin* record = created->plugin();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->identifier(), QStringLiteral("Zevo Test Tone"));
    EXPECT_EQ(record->owner(), created);
    EXPECT_EQ(record->soundOwner(), created);
    EXPECT_EQ(record->effectOwner(), nullptr) << "a sound's record has no effect";
    // Names and values are gathered in the record's own order, so the comparisons below check the
    // order of the parameters too.
    QStringList names;
    QVariantList values;
    for (PluginParameter* parameter : record->pluginParameters()) {
        names.append(parameter->name());
        values.append(parameter->value());
    }
    EXPECT_EQ(names, (QStringList { QStringLiteral("Gain"), QStringLiteral("Mix"), QStringLiteral("Mode") }));
    // The number types matter as well as the values: Gain and Mix are floats, Mode is an integer.
    EXPECT_EQ(values, (QVariantList { 0.0f, 50.0f, 2 }));
    EXPECT_EQ(created->sourceLength(), 0.0);
}

TEST_F(PluginSoundTest, AGeneratorFromALibraryPlaysWhileItsLibraryIsLoaded)
{
    PluginSound* synth = placeSound(tone);
    ASSERT_NE(synth, nullptr);
    edit([&] { synth->setName(QStringLiteral("Synth")); });
    RuntimePluginSound* twin = synth->runtimePluginSound();
    ASSERT_NE(twin, nullptr);
    ASSERT_TRUE(twin->isValid());
    EXPECT_FALSE(synth->isMissing());
    EXPECT_EQ(synth->typeDisplayName(), tone.productName());

    // The runtime runs the library's DSP inside an effect instrument of the sound's id.
    const Zevo::PluginEffectModel* effect = twin->pluginEffectHandle().model();
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->pluginIdentifier(), "Zevo Test Tone");
    EXPECT_STREQ(effect->name(), "Synth");
    ZEVO_GUID buffer;
    EXPECT_TRUE(twin->instrumentHandle().isMixinValid());
    EXPECT_TRUE(twin->instrumentHandle().mixinId(&buffer) == QUuid_toZevoGuid(synth->id()));
    // The generator makes mono whatever it is given, and the sound shows it.
    EXPECT_EQ(synth->outputFormat(), int(MixerEffect::Mono));
    // The spy starts once the layout is already mono, so it counts only what the explicit update
    // below announces.
    QSignalSpy formats(synth, &Sound::outputFormatChanged);
    synth->updateOutputFormat();
    EXPECT_EQ(formats.count(), 0) << "an unchanged layout is not announced";

    edit([&] { synth->setName(QStringLiteral("Pad")); });
    // The model is fetched from the handle again, not through the earlier `effect` pointer, and
    // the same twin has to carry the new name.
    EXPECT_STREQ(twin->pluginEffectHandle().model()->name(), "Pad");

    // Without its library the sound is missing and keeps what it stores.
    Plugin* record = synth->plugin();
    // 75 differs from the default of 50, so finding it after the unload shows that the stored
    // value was kept and not replaced by the default.
    edit([&] { record->parameterByName(QStringLiteral("Mix"))->setValue(75.0f); });
    // From here `effect` must not be used: its library is gone, and the handle gives null until
    // the library is loaded again.
    plugins->unloadAll();
    EXPECT_FALSE(twin->isValid());
    EXPECT_TRUE(synth->isMissing());
    EXPECT_EQ(synth->typeDisplayName(), QStringLiteral("Zevo Test Tone")) << "the identifier stands in";
    EXPECT_EQ(twin->pluginEffectHandle().model(), nullptr);
    EXPECT_EQ(record->parameterByName(QStringLiteral("Mix"))->value().toFloat(), 75.0f);

    // Loaded again, it plays again under the same ids.
    plugins->loadPluginFile(QFileInfo(pluginTestLibrary(10)));
    plugins->refreshPlugins();
    ASSERT_TRUE(twin->isValid());
    EXPECT_FALSE(synth->isMissing());
    ASSERT_NE(twin->pluginEffectHandle().model(), nullptr);
    // The twin object has stayed the same throughout. Its effect must come back under the id the
    // twin holds, so that what refers to the effect by id still finds it.
    EXPECT_TRUE(twin->pluginEffectHandle().model()->id() == QUuid_toZevoGuid(twin->pluginEffectId()));
    EXPECT_STREQ(twin->pluginEffectHandle().model()->name(), "Pad");
}

TEST_F(PluginSoundTest, TheTwinFollowsTheRecordRelationshipThroughUndo)
{
    PluginSound* synth = placeSound(tone);
    ASSERT_NE(synth, nullptr);
    RuntimePluginSound* twin = synth->runtimePluginSound();
    Plugin* record = synth->plugin();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(twin->isValid());
    EXPECT_EQ(twin->mPlugin.target(), record->runtimePlugin());

    // Only the relationship is cut. The record itself lives on, which lets the undo below bring
    // back the very same object and lets the test compare pointers.
    edit([&] { synth->removeRelationshipDestination("plugin", record); });
    EXPECT_EQ(twin->mPlugin.target(), nullptr);
    EXPECT_FALSE(twin->isValid());
    EXPECT_TRUE(synth->isMissing());

    project->dataSet->undoStack()->undo();
    EXPECT_EQ(synth->plugin(), record);
    EXPECT_EQ(twin->mPlugin.target(), record->runtimePlugin());
    EXPECT_TRUE(twin->isValid());
}

TEST_F(PluginSoundTest, ANarrowerRangeClampsTheSnapshotValuesAndAutomationPointsOfTheValue)
{
    PluginSound* synth = placeSound(tone);
    ASSERT_NE(synth, nullptr);
    auto* mix = qobject_cast<FloatPluginParameter*>(synth->plugin()->parameterByName(QStringLiteral("Mix")));
    ASSERT_NE(mix, nullptr);
    // Makes a snapshot of the mixer holding one value for the named property of Mix. It creates
    // objects, so it is called inside edit to belong to the same undo step.
    const auto captured = [&](const char* property, float value) {
        auto* snapshot = make<Snapshot>(
            "Snapshot", [&](ManagedObject* made) { made->addRelationshipDestination("mixer", mixer); });
        SnapshotProperty* made = snapshot->addSnapshotProperty(mix, QLatin1String(property));
        made->setPropertyValue("value", value);
        return made;
    };
    AutomationCurve* curve = nullptr;
    QList<AutomationPoint*> points;
    SnapshotProperty* loud = nullptr;
    SnapshotProperty* quiet = nullptr;
    SnapshotProperty* other = nullptr;
    edit([&] {
        // 80 lies above the coming maximum of 60, so the value itself must be clamped too.
        mix->setValue(80.0f);
        loud = captured("value", 90.0f);
        quiet = captured("value", 10.0f);
        // Holds the same 90 as `loud` but for another property, so it must stay untouched when the
        // range of "value" shrinks.
        other = captured("wet", 90.0f);
        AutomationTrack* track = mix->createAutomationTrack(QStringLiteral("value"));
        // A failed assertion here leaves only the lambda, not the test. The checks after the edit
        // stop the test if the track or its curve is absent.
        ASSERT_NE(track, nullptr) << "a plug-in sound's parameter lies on the sound's track";
        curve = make<AutomationCurve>("AutomationCurve");
        curve->setParameterAndAutomationTrack(synth->parameter(), track);
        double position = 0.0;
        // One point below the new range, one inside and one above, at positions 2, 4 and 6.
        for (const float value : { -5.0f, 20.0f, 100.0f }) {
            auto* point = make<AutomationPoint>("AutomationPoint");
            point->setPosition(position += 2.0);
            point->setValue(value);
            curve->addAutomationPoint(point);
            points.append(point);
        }
    });
    ASSERT_NE(mix->automationTrackForProperty(QStringLiteral("value")), nullptr);
    ASSERT_EQ(mix->automationTrackForProperty(QStringLiteral("value"))->automationCurves().size(), 1);

    ASSERT_EQ(mix->snapshotProperties().size(), 3);
    ZEVO_DSP_PARAMETER_DESC narrower;
    // Zeroing sets the minimum to 0, which is why the point at -5 rises to 0. It also leaves the
    // name terminated, as the copy below fills at most all but the last byte.
    std::memset(&narrower, 0, sizeof(narrower));
    narrower.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
    std::strncpy(narrower.name, "Mix", sizeof(narrower.name) - 1);
    narrower.floatdesc.max = 60.0f;
    narrower.floatdesc.defaultval = 50.0f;
    edit([&] { mix->setFromDescription(&narrower, true); });
    EXPECT_FLOAT_EQ(mix->value().toFloat(), 60.0f);
    EXPECT_FLOAT_EQ(loud->floatPropertyValue("value"), 60.0f);
    EXPECT_FLOAT_EQ(quiet->floatPropertyValue("value"), 10.0f);
    EXPECT_FLOAT_EQ(other->floatPropertyValue("value"), 90.0f) << "only the value's snapshots";
    QList<float> values;
    for (AutomationPoint* point : points)
        values.append(point->value());
    EXPECT_EQ(values, (QList<float> { 0.0f, 20.0f, 60.0f }));

    // One undo step restores them all.
    project->dataSet->undoStack()->undo();
    // Undo gives back the stored numbers as they were, even -5 and 100, which lie outside the
    // narrower range.
    EXPECT_FLOAT_EQ(mix->value().toFloat(), 80.0f);
    EXPECT_FLOAT_EQ(loud->floatPropertyValue("value"), 90.0f);
    EXPECT_FLOAT_EQ(points.last()->value(), 100.0f);
    EXPECT_FLOAT_EQ(points.first()->value(), -5.0f);
}

TEST_F(PluginSoundTest, ASavedSoundRebindsWithItsLibraryAndIsMissingWithoutIt)
{
    // The library lies in the project's own plug-in folder.
    const QDir pluginFolder(QDir(projectFolder()).filePath(QStringLiteral("Plugins")));
    QDir().mkpath(pluginFolder.absolutePath());
    ASSERT_TRUE(QFile::copy(pluginTestLibrary(10), pluginFolder.filePath(QStringLiteral("libtone.so"))));
    PluginSound* synth = placeSound(tone);
    ASSERT_NE(synth, nullptr);
    const QUuid id = synth->id();
    // Name and mode both differ from what a new sound holds (Mode starts at 2), so the reopened
    // project can only get them from the saved files.
    edit([&] {
        synth->setName(QStringLiteral("Pad"));
        synth->plugin()->parameterByName(QStringLiteral("Mode"))->setValue(5);
    });
    workspace->setProjectPath(QDir(projectFolder()).filePath(QStringLiteral("Game.kavro")));
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    ASSERT_TRUE(project->unit->save());
    const QString file = pluginRecordFile(projectFolder(), "Zevo Test Tone");
    ASSERT_FALSE(file.isEmpty());
    // Read before the project is opened again, as the reference for the comparison after the
    // second save.
    const QByteArray saved = fileContents(file);
    // The handles go before the project they belong to, the same order TearDown uses. `synth` is
    // not valid afterwards; the sound is found again by its id.
    held.clear();
    project.reset();

    reopenPluginOwner<PluginSound>(projectFolder(), id, [&](PluginSound* loaded, persistence_test::Project&) {
        EXPECT_FALSE(loaded->isMissing());
        EXPECT_EQ(loaded->color(), QStringLiteral("Magenta"));
        EXPECT_EQ(loaded->runtimePluginSound()->mPlugin.target(), loaded->plugin()->runtimePlugin());
        EXPECT_EQ(loaded->runtimePluginSound()->name(), QStringLiteral("Pad"));
        EXPECT_EQ(loaded->plugin()->parameterByName(QStringLiteral("Mode"))->value().toInt(), 5);
    });
    // With the copy gone from the project's folder, the next opening finds the record but no
    // library for it.
    QFile::remove(pluginFolder.filePath(QStringLiteral("libtone.so")));
    reopenPluginOwner<PluginSound>(projectFolder(), id, [&](PluginSound* loaded, persistence_test::Project& reopened) {
        EXPECT_TRUE(loaded->isMissing());
        EXPECT_FALSE(loaded->runtimePluginSound()->isValid());
        EXPECT_EQ(loaded->plugin()->parameterByName(QStringLiteral("Mode"))->value().toInt(), 5);
        // Saving while the plug-in is missing must not drop or rewrite its parameters, so Mode 5
        // survives until the library returns.
        ASSERT_TRUE(reopened.unit->save());
        EXPECT_EQ(fileContents(file), saved) << "kept byte for byte";
    });
}
