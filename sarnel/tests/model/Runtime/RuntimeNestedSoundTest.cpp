// Event and plug-in sound twins: an event instrument exists only while the event it plays is
// valid and goes before that event; the referenced event's format reaches the instrument at
// once. A plug-in instrument needs its registered plug-in, derives its effect's id and takes
// the plug-in's output layout.
#include "InstrumentTwinTestSupport.h"

#include "../../audio/WarningCatcher.h"
#include "Model/MixerEffect.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeEventSound.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimePluginSound.h"
#include "SoundSystem.h"

#include "zevo.h"
#include "zevo_effect.h"
#include "zevo_instrumentmodel.h"

#include <QSignalSpy>

#include <cstring>

namespace {

// Stands for the event twin of a referenced event: it makes a runtime event under its id and
// notes whether an event instrument still played it when it was destroyed.
class ReferencedEventTwin : public RuntimeObject
{
    Q_OBJECT
public:
    ReferencedEventTwin(QObject* parent)
        : RuntimeObject(QUuid::createUuid(), parent)
    {
    }
    Zevo::EventHandle handle;
    const RuntimeEventSound* player = nullptr;
    bool playedAtDestroy = false;

protected:
    void createRuntime(Zevo::Manager* manager) override
    {
        ASSERT_EQ(manager->createEvent(QUuid_toZevoGuid(id()), &handle), ZEVO_OK);
    }
    void destroyRuntime() override
    {
        playedAtDestroy = player && player->eventInstrumentHandle().model();
        handle.destroy();
    }
};

ZEVO_DSP_DESCRIPTION testPlugin(const char* name)
{
    ZEVO_DSP_DESCRIPTION description;
    std::memset(&description, 0, sizeof(description));
    description.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    std::strncpy(description.name, name, sizeof(description.name) - 1);
    description.version = 0x10000;
    description.numinputbuffers = 1;
    description.numoutputbuffers = 1;
    return description;
}

// Whatever its input, the plug-in's output is stereo.
ZEVO_RESULT stereoProcess(ZEVO_DSP_STATE*, unsigned int, const ZEVO_DSP_BUFFER_ARRAY*, ZEVO_DSP_BUFFER_ARRAY* out, int,
    ZEVO_DSP_PROCESS_OPERATION operation)
{
    if (operation == ZEVO_DSP_PROCESS_QUERY && out) {
        out->buffernumchannels[0] = 2;
        out->speakermode = ZEVO_SPEAKERMODE_STEREO;
    }
    return ZEVO_OK;
}

} // namespace

using RuntimeNestedSoundTest = InstrumentTwinTest;

TEST_F(RuntimeNestedSoundTest, AnEventSoundPlaysItsEventWhileThatEventIsValid)
{
    ReferencedEventTwin referenced(holder);
    auto* twin = make<RuntimeEventSound>();
    referenced.player = twin;
    place(twin);
    EXPECT_FALSE(twin->isValid()) << "no event to play";
    // Before the instrument exists the format is only stored.
    twin->setOutputChannelFormat(MixerEffect::Stereo);
    EXPECT_EQ(recorder->take(), Lines {});

    twin->mReferencedEvent.setTarget(&referenced);
    ASSERT_TRUE(twin->isValid());
    const Lines built = recorder->take();
    EXPECT_TRUE(inOrder(built, { "create event instrument", "output layout 3 mask 4294967295", "routed", "add to layout 0 0" }))
        << testing::PrintToString(built);
    const Zevo::EventInstrumentModel* instrument = twin->eventInstrumentHandle().model();
    ASSERT_NE(instrument, nullptr);
    EXPECT_TRUE(instrument->mEvent == QUuid_toZevoGuid(referenced.id()));

    // A format change reaches the instrument at once.
    twin->setOutputChannelFormat(MixerEffect::FivePointOne);
    EXPECT_EQ(recorder->take(), Lines { "output layout 6 mask 4294967295" });
    EXPECT_EQ(twin->outputChannelFormat(), int(MixerEffect::FivePointOne));

    // The event's dependents go first: the instrument is gone before the event.
    referenced.setHeldInvalid(true);
    EXPECT_FALSE(twin->isValid());
    EXPECT_FALSE(referenced.playedAtDestroy);
    EXPECT_TRUE(contains(recorder->take(), "destroy event instrument"));
    EXPECT_EQ(twin->eventInstrumentHandle().model(), nullptr);
    twin->mReferencedEvent.setTarget(nullptr);
}

TEST_F(RuntimeNestedSoundTest, APluginSoundsEffectIdIsItsOwnMixedWithAFixedId)
{
    const QUuid role(QStringLiteral("{f07c4ad4-6b77-48af-bfd1-df088356dd7d}"));
    RuntimePluginSound zero(QUuid(), holder);
    EXPECT_EQ(zero.pluginEffectId(), role) << "nothing mixed in";
    RuntimePluginSound same(role, holder);
    EXPECT_TRUE(same.pluginEffectId().isNull()) << "mixed with itself";
    RuntimePluginSound one(QUuid(QStringLiteral("{00000001-0002-0003-0405-060708090a0b}")), holder);
    EXPECT_EQ(one.pluginEffectId(), QUuid(QStringLiteral("{f07c4ad5-6b75-48ac-bbd4-d90f8b5fd776}")));
    EXPECT_EQ(one.pluginEffectId(), RuntimePluginSound(one.id(), holder).pluginEffectId());
    EXPECT_NE(one.pluginEffectId(), same.pluginEffectId());
}

TEST_F(RuntimeNestedSoundTest, APluginSoundNeedsItsRegisteredPluginAndTakesItsLayout)
{
    // Plug-ins registered with the engine under their session identifiers.
    ZEVO_DSP_DESCRIPTION passing = testPlugin("session.passing");
    ASSERT_EQ(sound->runtime()->registerDSP(&passing, nullptr), ZEVO_OK);
    ZEVO_DSP_DESCRIPTION stereo = testPlugin("session.stereo");
    stereo.process = stereoProcess;
    ASSERT_EQ(sound->runtime()->registerDSP(&stereo, nullptr), ZEVO_OK);
    const struct
    {
        const char* session;
        int layout;
        int format;
    } cases[] = {
        // A plug-in that keeps the default layout plays in the output's own mode.
        { "session.passing", sound->speakerMode(), SoundSystem::channelFormatForSpeakerMode(sound->speakerMode()) },
        { "session.stereo", 3, MixerEffect::Stereo },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        RuntimePlugin plugin(QUuid::createUuid(), holder);
        auto* twin = make<RuntimePluginSound>();
        twin->setName(QStringLiteral("Synth"));
        place(twin);
        twin->mPlugin.setTarget(&plugin);
        EXPECT_FALSE(twin->isValid()) << "the plug-in is not registered";
        EXPECT_EQ(recorder->take(), Lines {});

        QSignalSpy formats(twin, &RuntimeSound::outputFormatChanged);
        WarningCatcher warnings;
        plugin.setSessionIdentifier(QLatin1String(c.session));
        ASSERT_TRUE(twin->isValid());
        const Lines built = recorder->take();
        EXPECT_TRUE(inOrder(built,
            { std::string("create plugin effect ") + c.session, "create effect instrument",
                "output layout " + std::to_string(c.layout) + " mask 4294967295", "routed", "add to layout 0 0" }))
            << testing::PrintToString(built) << warnings.caught().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(warnings.caught().isEmpty());
        ASSERT_EQ(formats.count(), 1) << "reported whether it changed or not";
        EXPECT_EQ(formats.at(0).at(0).toInt(), c.format);
        EXPECT_EQ(twin->outputFormat(), c.format);
        const Zevo::PluginEffectModel* effect = twin->pluginEffectHandle().model();
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(effect->id() == QUuid_toZevoGuid(twin->pluginEffectId()));
        EXPECT_STREQ(effect->name(), "Synth");
        twin->setName(QStringLiteral("Pad"));
        EXPECT_STREQ(effect->name(), "Pad");

        // Unregistered, the effect instrument goes before its effect.
        plugin.setSessionIdentifier(QString());
        EXPECT_FALSE(twin->isValid());
        EXPECT_TRUE(inOrder(recorder->take(), { "destroy effect instrument", "destroy plugin effect" }));
        twin->mPlugin.setTarget(nullptr);
    }
}

#include "RuntimeNestedSoundTest.moc"
