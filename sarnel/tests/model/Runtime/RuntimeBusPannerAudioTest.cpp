// What the audition hears through a bus panner. A mono tone plays through a group bus whose input
// is stereo into the project's master bus, its only input. The master always outputs the output's
// own format, so its panner differs in format from its input and is active: on a stereo output it pans a stereo
// signal in stereo. Centred, that changes nothing against the engine playing the file alone
// (a mono file reaches each side at -3 dB either way); panned hard left, the right side is silent
// and the left takes both halves.
#include "AuditionWavTestSupport.h"

#include "Model/MixerBusPanner.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/Runtime/RuntimeBusPanner.h"
#include "Model/Runtime/RuntimeStrip.h"

namespace {

using namespace audition_wav;

const double kSeconds = 0.5;
const int kFrames = int(kSeconds * kRate);

double tone(int frame)
{
    return 0.5 * std::sin(2.0 * M_PI * 480.0 * frame / kRate);
}

class RuntimeBusPannerAudioTest : public AuditionWavTest
{
protected:
    void SetUp() override
    {
        AuditionWavTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        file = generatedAudioFile(QStringLiteral("tone.wav"), kFrames, tone);
        ASSERT_NE(file, nullptr);
        ASSERT_NE(placeSingleSound(0.0, kSeconds, file), nullptr);
        edit([&] {
            stereo = mixer->createGroupBus(QStringLiteral("Stereo"));
            ASSERT_NE(stereo, nullptr);
            stereo->setOverridingInputFormat(MixerEffect::Stereo);
            stereo->setInputFormatOverridden(true);
            ASSERT_TRUE(event->mixerInput()->setOutput(stereo));
            // A new project's reverb return is surround and would make the master's input surround.
            for (MixerBus* input : master->inputs())
                if (input != stereo)
                    input->deleteObject();
        });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(master->inputFormat(), int(MixerEffect::Stereo));
        ASSERT_EQ(master->outputFormat(), int(MixerEffect::Surround));
        masterPanner = master->panner();
        ASSERT_NE(masterPanner, nullptr);
    }

    // The output runs in the speaker mode; the twins are rebuilt for it. The recorder watches the runtime
    // that the change replaces, so it goes first.
    void output(int speakerMode)
    {
        recorder.reset();
        sound->setSpeakerMode(speakerMode);
        if (!sound->runtime())
            sound->reinitialize();
        ASSERT_NE(sound->runtime(), nullptr);
        recorder = std::make_unique<RuntimeEditRecorder>(sound->runtime());
    }

    // Plays the event, then the file through the engine alone. For every channel of the output:
    // the event's level on it against the engine's level on the front left (the engine puts a mono
    // file on both front sides alike); and the least-squares gain and residual of the front left.
    void listen(std::vector<double>* levels, double* leftGain, double* leftResidual)
    {
        ASSERT_NO_FATAL_FAILURE(audition(kSeconds + 0.1));
        ASSERT_NO_FATAL_FAILURE(engineAlone(file));
        const HeardWav wav = heard();
        ASSERT_GE(wav.channels, 2);
        const std::vector<float> left = wav.channel(0);
        const long event = firstSound(left);
        ASSERT_GE(event, 0) << "the WAV writer wrote " << wav.frames() << " frames";
        const long reference = firstSound(left, size_t(event + kFrames + 64));
        ASSERT_GE(reference, 0) << "the engine alone";
        ASSERT_LE(reference + kFrames, long(left.size()));
        // After the event's 64-frame fade-in.
        const long frames = kFrames - 64 - 256;
        fit(left, event + 64, left, reference + 64, frames, leftGain, leftResidual);
        const double engine = rms(left, reference + 64, frames);
        levels->clear();
        for (int c = 0; c < wav.channels; ++c)
            levels->push_back(rms(wav.channel(c), event + 64, frames) / engine);
    }

    static double dB(double level) { return 20.0 * std::log10(std::max(level, 1e-9)); }

    AudioFile* file = nullptr;
    MixerGroup* stereo = nullptr;
    MixerBusPanner* masterPanner = nullptr;
};

} // namespace

TEST_F(RuntimeBusPannerAudioTest, TheMasterPannerCentredSoundsAsTheEngineAlone)
{
    // On a stereo output the master pans in stereo; on 5.1 it places the stereo mix's sides on the
    // front speakers, where the engine alone puts a mono file too. The game hears the same.
    const struct
    {
        const char* what;
        int speakerMode;
        int panMode;
        int channels;
    } outputs[] = {
        { "stereo output", ZEVO_SPEAKERMODE_STEREO, 1, 2 },
        { "5.1 output", ZEVO_SPEAKERMODE_5POINT1, 2, 6 },
    };
    for (const auto& row : outputs) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(output(row.speakerMode));
        EXPECT_EQ(masterPanner->panMode(), row.panMode);
        // Only the master's panner is active: the stereo group's formats agree and it holds its
        // defaults.
        EXPECT_TRUE(masterPanner->isActive());
        EXPECT_TRUE(masterPanner->runtimeEffect()->isValid()) << "the master's runtime panner exists";
        EXPECT_FALSE(stereo->panner()->isActive());
        EXPECT_FALSE(stereo->panner()->runtimeEffect()->isValid());

        std::vector<double> levels;
        double gain = 0.0, residual = 1.0;
        ASSERT_NO_FATAL_FAILURE(listen(&levels, &gain, &residual));
        ASSERT_EQ(int(levels.size()), row.channels);
        EXPECT_NEAR(dB(gain), 0.0, 0.05);
        EXPECT_LT(residual, 1e-4) << "the same samples, bar 16-bit rounding";
        EXPECT_NEAR(dB(levels[1]), 0.0, 0.05) << "both front sides alike";
        for (int c = 2; c < row.channels; ++c)
            EXPECT_LT(levels[size_t(c)], 1e-3) << "speaker " << c << " stays silent";
    }
}

TEST_F(RuntimeBusPannerAudioTest, TheMasterPannerHardLeftSilencesTheRightSide)
{
    ASSERT_NO_FATAL_FAILURE(output(ZEVO_SPEAKERMODE_STEREO));
    edit([&] { masterPanner->setStereoPan(-100.0f); });
    std::vector<double> levels;
    double gain = 0.0, residual = 1.0;
    ASSERT_NO_FATAL_FAILURE(listen(&levels, &gain, &residual));
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(dB(gain), 3.01, 0.05) << "the left takes both halves at equal power";
    EXPECT_LT(residual, 1e-4);
    EXPECT_LT(levels[1], 1e-3) << "the right side is silent";
}
