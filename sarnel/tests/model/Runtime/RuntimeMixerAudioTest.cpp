// The project mixer heard in the audition: an event plays a generated file through a group bus of
// the project mixer, and what the WAV writer wrote is compared with the engine playing the same
// file alone (with the same unit on its channel where the bus carries an effect). A simple
// low-pass sounds as the engine's own unit and bypassed as the dry file; a VCA at -6 dB lowers
// the bus it controls; an overriding snapshot playing at full intensity sets the bus's volume; a
// send before the silenced fader reaches its return bus at its level.
#include "AuditionWavTestSupport.h"

#include "Model/FilterEffects.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/MixerVCA.h"
#include "Model/Runtime/RuntimeEffect.h"
#include "Model/Runtime/RuntimeSnapshot.h"
#include "Model/Runtime/RuntimeVCA.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotProperty.h"

#include "zevo_dsp.h"

namespace {

using namespace audition_wav;

const double kSeconds = 0.5;
const int kFrames = int(kSeconds * kRate);

// A low tone under a high one, so that a low-pass changes the shape.
double lowAndHigh(int frame)
{
    return 0.3 * std::sin(2.0 * M_PI * 200.0 * frame / kRate) + 0.3 * std::sin(2.0 * M_PI * 6000.0 * frame / kRate);
}

class RuntimeMixerAudioTest : public AuditionWavTest
{
protected:
    void SetUp() override
    {
        AuditionWavTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        file = generatedAudioFile(QStringLiteral("tones.wav"), kFrames, lowAndHigh);
        ASSERT_NE(file, nullptr);
        ASSERT_NE(placeSingleSound(0.0, kSeconds, file), nullptr);
        edit([&] {
            bus = mixer->createGroupBus(QStringLiteral("Bus"));
            ASSERT_NE(bus, nullptr);
            ASSERT_TRUE(event->mixerInput()->setOutput(bus));
        });
        ASSERT_FALSE(HasFatalFailure());
    }

    // The engine alone; with a unit of the type, set up so, on the engine's master channel group while
    // the file plays.
    void engineAloneThrough(int dspType, int parameter, float value)
    {
        if (dspType < 0) {
            engineAlone(file);
            return;
        }
        Zevo::System* engine = sound->system();
        Zevo::DSP* unit = nullptr;
        ASSERT_EQ(engine->createDSPByType(dspType, &unit), ZEVO_OK);
        ASSERT_EQ(unit->setParameterFloat(parameter, value), ZEVO_OK);
        Zevo::ChannelGroup* master = nullptr;
        ASSERT_EQ(engine->getMasterChannelGroup(&master), ZEVO_OK);
        ASSERT_EQ(master->addDSP(0, unit), ZEVO_OK);
        engineAlone(file);
        ASSERT_EQ(master->removeDSP(unit), ZEVO_OK);
        ASSERT_EQ(unit->release(), ZEVO_OK);
    }

    // The event's front left against the reference's, past the event's fade-in and the settling of
    // any filter. The two passes start where the signal first rises clearly; a filter's tail or a
    // single stray sample cannot mark a start.
    void compare(double* gain, double* residual)
    {
        const HeardWav wav = heard();
        const std::vector<float> left = wav.channel(0);
        const long event = firstSound(left, 0, 1e-2f);
        ASSERT_GE(event, 0) << "the WAV writer wrote " << wav.frames() << " frames";
        // Past the event's own filter tail.
        const long reference = firstSound(left, size_t(event + kFrames + 4096), 1e-2f);
        ASSERT_GE(reference, 0) << "the reference";
        ASSERT_LE(reference + kFrames, long(left.size()));
        const long skip = 512;
        fit(left, event + skip, left, reference + skip, kFrames - skip - 1024, gain, residual);
    }

    // The file through the engine alone after what the audition played, and the audition against it.
    void expectLevelAgainstEngineAlone(double decibels, double tolerance, double residualBelow)
    {
        ASSERT_NO_FATAL_FAILURE(engineAlone(file));
        double gain = 0.0, residual = 1.0;
        ASSERT_NO_FATAL_FAILURE(compare(&gain, &residual));
        EXPECT_NEAR(dB(gain), decibels, tolerance);
        EXPECT_LT(residual, residualBelow);
    }

    static double dB(double gain) { return 20.0 * std::log10(std::max(std::fabs(gain), 1e-9)); }

    AudioFile* file = nullptr;
    MixerGroup* bus = nullptr;
};

} // namespace

TEST_F(RuntimeMixerAudioTest, ASimpleLowPassOnTheBusSoundsAsTheEnginesOwnUnitAndBypassedAsTheDryFile)
{
    const float cutoff = 1000.0f;
    LowpassSimpleEffect* lowpass = nullptr;
    edit([&] {
        lowpass = make<LowpassSimpleEffect>("LowpassSimpleEffect");
        bus->effectChain()->addEffect(lowpass);
        lowpass->setPropertyValue("cutoff", cutoff);
    });
    ASSERT_NE(lowpass, nullptr);
    ASSERT_TRUE(lowpass->runtimeEffect()->isValid());

    const struct
    {
        const char* what;
        bool bypass;
        int referenceUnit;
    } rows[] = {
        { "filtered", false, ZEVO_DSP_TYPE_LOWPASS_SIMPLE },
        { "bypassed", true, -1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (!sound->runtime())
            sound->reinitialize();
        ASSERT_TRUE(lowpass->runtimeEffect()->isValid());
        edit([&] { lowpass->setBypass(row.bypass); });
        ASSERT_NO_FATAL_FAILURE(audition(kSeconds + 0.1));
        // The cutoff is the unit's first parameter.
        ASSERT_NO_FATAL_FAILURE(engineAloneThrough(row.referenceUnit, 0, cutoff));
        double gain = 0.0, residual = 1.0;
        ASSERT_NO_FATAL_FAILURE(compare(&gain, &residual));
        EXPECT_NEAR(dB(gain), 0.0, 0.05);
        EXPECT_LT(residual, 1e-4) << "the same samples, bar 16-bit rounding";
    }
}

TEST_F(RuntimeMixerAudioTest, TheLowPassChangesWhatIsHeard)
{
    // Against the dry file, so that the rows above cannot pass with the effect missing.
    edit([&] {
        auto* lowpass = make<LowpassSimpleEffect>("LowpassSimpleEffect");
        bus->effectChain()->addEffect(lowpass);
        lowpass->setPropertyValue("cutoff", 1000.0f);
    });
    ASSERT_NO_FATAL_FAILURE(audition(kSeconds + 0.1));
    ASSERT_NO_FATAL_FAILURE(engineAlone(file));
    double gain = 0.0, residual = 0.0;
    ASSERT_NO_FATAL_FAILURE(compare(&gain, &residual));
    EXPECT_GT(residual, 0.1) << "the high tone is gone";
}

TEST_F(RuntimeMixerAudioTest, AVcaAtMinus6DecibelsLowersTheBusItControls)
{
    MixerVCA* vca = nullptr;
    edit([&] {
        vca = mixer->createVca(QStringLiteral("Dialogue"));
        ASSERT_NE(vca, nullptr);
        ASSERT_TRUE(vca->addSlave(bus));
        vca->setVolume(-6.0f);
    });
    ASSERT_NE(vca, nullptr);
    ASSERT_EQ(vca->runtimeVca()->slaves(), QList<RuntimeStrip*> { bus->runtimeStrip() });
    ASSERT_NO_FATAL_FAILURE(audition(kSeconds + 0.1));
    ASSERT_NO_FATAL_FAILURE(expectLevelAgainstEngineAlone(-6.0, 0.05, 1e-4));
}

TEST_F(RuntimeMixerAudioTest, ASendBeforeTheSilencedFaderReachesItsReturnAtItsLevel)
{
    MixerReturn* hall = nullptr;
    MixerSend* send = nullptr;
    edit([&] {
        hall = mixer->createReturnBus(QStringLiteral("Hall"));
        ASSERT_NE(hall, nullptr);
        send = make<MixerSend>("MixerSend");
        bus->effectChain()->insertEffect(0, send);
        send->connectToReturn(hall, -6.0f);
        // Only the return is heard.
        bus->setVolume(-80.0f);
    });
    ASSERT_NE(send, nullptr);
    ASSERT_TRUE(send->runtimeEffect()->isValid()) << "the engine has send and return units";
    ASSERT_NO_FATAL_FAILURE(audition(kSeconds + 0.1));
    ASSERT_NO_FATAL_FAILURE(expectLevelAgainstEngineAlone(-6.0, 0.1, 1e-3));
}

TEST_F(RuntimeMixerAudioTest, AnOverridingSnapshotAtFullIntensitySetsTheBusVolume)
{
    Snapshot* snapshot = nullptr;
    edit([&] {
        snapshot = make<Snapshot>("Snapshot");
        ASSERT_NE(snapshot, nullptr);
        snapshot->initializeNewSnapshot(mixer);
        snapshot->setName(QStringLiteral("Quiet"));
        snapshot->setBehavior(Snapshot::Override);
        SnapshotProperty* volume = snapshot->addSnapshotProperty(bus, QStringLiteral("volume"));
        ASSERT_NE(volume, nullptr);
        volume->setValue(-12.0f);
    });
    ASSERT_NE(snapshot, nullptr);
    RuntimeSnapshot* quiet = snapshot->runtimeSnapshot();
    ASSERT_NE(quiet, nullptr);
    ASSERT_TRUE(quiet->isValid());
    // The snapshot plays on its own, as the tool auditions it, while the event plays.
    quiet->acquireEventInstance();
    ASSERT_NE(quiet->eventInstance(), nullptr);
    quiet->play();
    step(4);
    ASSERT_NO_FATAL_FAILURE(audition(kSeconds + 0.1));
    quiet->stopImmediate();
    quiet->releaseEventInstance();
    step(8);
    ASSERT_NO_FATAL_FAILURE(expectLevelAgainstEngineAlone(-12.0, 0.05, 1e-4));
}
