// Instruments heard in the audition. An envelope on a sound's volume shapes its attack: silent at
// the start, rising through the attack, at full level after it. A multi sound whose entries have
// fixed play percentages picks them in those proportions over many plays.
#include "AuditionWavTestSupport.h"

#include "Model/ADSRModulator.h"
#include "Model/MultiSound.h"
#include "Model/PlayPercentage.h"
#include "Model/Runtime/RuntimeADSRModulator.h"

namespace {

using namespace audition_wav;

double toneAt(double frequency, int frame)
{
    return 0.5 * std::sin(2.0 * M_PI * frequency * frame / kRate);
}

// Rising zero crossings per second over the stretch.
double frequency(const std::vector<float>& samples, long from, long frames)
{
    int crossings = 0;
    for (long i = from + 1; i < from + frames; i++)
        if (samples[size_t(i - 1)] < 0.0f && samples[size_t(i)] >= 0.0f)
            ++crossings;
    return crossings * double(kRate) / double(frames);
}

using RuntimeInstrumentAudioTest = AuditionWavTest;

} // namespace

TEST_F(RuntimeInstrumentAudioTest, AnEnvelopeOnTheVolumeShapesTheAttack)
{
    const double seconds = 0.5;
    AudioFile* file = generatedAudioFile(
        QStringLiteral("tone.wav"), int(seconds * kRate), [](int frame) { return toneAt(480.0, frame); });
    ASSERT_NE(file, nullptr);
    SingleSound* single = placeSingleSound(0.0, seconds, file);
    ASSERT_NE(single, nullptr);
    ADSRModulator* envelope = nullptr;
    edit([&] {
        envelope = make<ADSRModulator>("ADSRModulator",
            [&](ManagedObject* made) { qobject_cast<ADSRModulator*>(made)->attachTo(single, QStringLiteral("volume")); });
        ASSERT_NE(envelope, nullptr);
        envelope->setPropertyValue("initialValue", -80.0f);
        envelope->setPropertyValue("attackTime", 100.0f);
        envelope->setPropertyValue("peakValue", 0.0f);
        envelope->setPropertyValue("sustainValue", 0.0f);
    });
    ASSERT_NE(envelope, nullptr);
    ASSERT_TRUE(envelope->runtimeModulator()->isValid());

    ASSERT_NO_FATAL_FAILURE(audition(seconds + 0.1));
    ASSERT_NO_FATAL_FAILURE(engineAlone(file));
    const std::vector<float> left = heard().channel(0);
    // The event starts where the engine alone ends minus the event's span; find both by level.
    const long reference = firstSound(left, size_t(long(left.size()) - long((seconds + 0.3) * kRate)), 1e-2f);
    ASSERT_GE(reference, 0) << "the engine alone";
    const double full = rms(left, reference + kRate / 5, kRate / 10);
    ASSERT_GT(full, 0.1);
    const long event = firstSound(left, 0, 1e-6f);
    ASSERT_GE(event, 0);
    ASSERT_LT(event, reference);

    // 10 ms windows through the first 90 ms of the 100 ms attack: each louder than the one before, the
    // first near silence, the middle well below full.
    const long window = kRate / 100;
    std::vector<double> levels;
    for (int i = 0; i < 9; ++i)
        levels.push_back(rms(left, event + i * window, window) / full);
    EXPECT_LT(levels.front(), 0.1) << "the attack starts near silence";
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_GT(levels[i], levels[i - 1]) << "window " << i;
    EXPECT_GT(levels[4], 0.1);
    EXPECT_LT(levels[4], 0.9) << "halfway through the attack";
    // After the attack the sound holds its full level.
    EXPECT_NEAR(rms(left, event + kRate / 5, kRate / 10) / full, 1.0, 0.01);
}

TEST_F(RuntimeInstrumentAudioTest, AMultiSoundPicksItsEntriesInTheirPlayPercentages)
{
    const double seconds = 0.05;
    const int frames = int(seconds * kRate);
    AudioFile* low = generatedAudioFile(QStringLiteral("low.wav"), frames, [](int frame) { return toneAt(300.0, frame); });
    AudioFile* high
        = generatedAudioFile(QStringLiteral("high.wav"), frames, [](int frame) { return toneAt(1200.0, frame); });
    ASSERT_TRUE(low && high);
    MultiSound* multi = nullptr;
    edit([&] {
        multi = make<MultiSound>("MultiSound", [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", event->groupTracks().first());
            object->addRelationshipDestination("parameter", event->timeline());
        });
        ASSERT_NE(multi, nullptr);
        multi->setStart(0.0, false);
        multi->setLength(seconds, false);
        for (AudioFile* file : { low, high }) {
            auto* entry = make<SingleSound>("SingleSound");
            ASSERT_NE(entry, nullptr);
            entry->setAudioFile(file);
            multi->addSound(entry);
        }
        const float shares[] = { 75.0f, 25.0f };
        for (int i = 0; i < 2; ++i) {
            Sound* entry = multi->sounds().at(i);
            ASSERT_NE(make<PlayPercentage>("PlayPercentage",
                          [&](ManagedObject* object) {
                              qobject_cast<PlayPercentage*>(object)->configure(entry, multi, shares[i]);
                          }),
                nullptr);
        }
    });
    ASSERT_FALSE(HasFatalFailure());

    const int plays = 40;
    for (int i = 0; i < plays; ++i)
        ASSERT_NO_FATAL_FAILURE(audition(seconds + 0.02));
    const std::vector<float> left = heard().channel(0);

    // Every play is one stretch of tone between silences; its pitch tells which entry played.
    int lows = 0, highs = 0;
    for (long at = firstSound(left, 0, 1e-2f); at >= 0;) {
        const double heardFrequency = frequency(left, at + frames / 10, frames * 7 / 10);
        if (std::fabs(heardFrequency - 300.0) < 60.0)
            ++lows;
        else if (std::fabs(heardFrequency - 1200.0) < 120.0)
            ++highs;
        else
            ADD_FAILURE() << "a stretch at " << heardFrequency << " Hz";
        at = firstSound(left, size_t(at + frames + kRate / 200), 1e-2f);
    }
    EXPECT_EQ(lows + highs, plays) << "one entry per play";
    // 75 % of 40 is 30; three standard deviations of the count are about 8.
    EXPECT_NEAR(lows, 30, 8);
    EXPECT_GT(highs, 0) << "the rarer entry plays too";
}
