#include "ExampleAudio.h"

#include "ExampleValues.h"

#include "../../sarnel/tests/audio/WavFixtures.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace example;

constexpr double FullScale = 32767.0;

double fromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

// A small linear congruential generator, so that the noise does not depend on the library.
struct Noise
{
    explicit Noise(quint32 seed)
        : state(seed)
    {
    }
    quint32 state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

int framesOf(double seconds)
{
    return int(std::lround(seconds * SampleRate));
}

// 5 ms ramps at both ends of a sound of `frames`.
double ramp(int frame, int frames)
{
    const double edge = SampleRate / 200.0;
    return std::min({ 1.0, frame / edge, (frames - frame) / edge });
}

class AudioWriter
{
public:
    AudioWriter(const QDir& assets, QString* error)
        : mAssets(assets)
        , mError(error)
    {
    }

    bool mono(const QString& path, int frames, const std::function<double(int)>& sample)
    {
        return write(path, 1, frames, [&](int frame, int) { return sample(frame); });
    }

    bool write(const QString& path, int channels, int frames, const std::function<double(int, int)>& sample)
    {
        const QString file = mAssets.filePath(path);
        WavFixture wav;
        wav.rate = SampleRate;
        wav.channels = channels;
        if (!mAssets.mkpath(QFileInfo(path).path()) || !wav.write(file, frames, [&](int frame, int channel) {
                return std::round(std::clamp(sample(frame, channel), -1.0, 1.0) * FullScale);
            })) {
            *mError = QStringLiteral("Cannot write the example's audio file \"%1\".").arg(file);
            return false;
        }
        return true;
    }

    bool tone(const Tone& tone)
    {
        const int frames = framesOf(tone.seconds);
        const double level = fromDb(tone.peakDb);
        return mono(QString::fromUtf8(tone.path), frames, [&](int frame) {
            return level * ramp(frame, frames) * std::sin(2.0 * M_PI * tone.frequency * frame / SampleRate);
        });
    }

    // Noise low-passed once so that it sounds like air, scaled to the RMS level over `scaledSeconds`;
    // its first `seconds` are written.
    bool noise(const QString& path, double seconds, double scaledSeconds, double rmsDb, quint32 seed, bool ramped)
    {
        const int frames = framesOf(scaledSeconds);
        std::vector<double> samples(size_t(frames), 0.0);
        Noise noise(seed);
        double state = 0.0, energy = 0.0;
        for (int i = 0; i < frames; ++i) {
            state += 0.35 * (noise.next() - state);
            samples[size_t(i)] = state * (ramped ? ramp(i, frames) : 1.0);
            energy += samples[size_t(i)] * samples[size_t(i)];
        }
        const double scale = fromDb(rmsDb) / std::sqrt(energy / frames);
        return mono(path, framesOf(seconds), [&](int frame) { return samples[size_t(frame)] * scale; });
    }

private:
    QDir mAssets;
    QString* mError;
};

} // namespace

bool writeExampleAudio(const QDir& assets, QString* error)
{
    AudioWriter out(assets, error);
    // The beep keeps the 10 ms ramps it was first written with.
    const int beepFrames = framesOf(Beep.seconds);
    const bool beep = out.mono(QString::fromUtf8(Beep.path), beepFrames, [=](int frame) {
        const double edge = std::min({ 1.0, frame / 480.0, (beepFrames - frame) / 480.0 });
        return 16000.0 / FullScale * edge * std::sin(2.0 * M_PI * Beep.frequency * frame / SampleRate);
    });
    // Two seconds of a slow A minor chord with a little noise, the channels a fifth apart.
    Noise hiss(45);
    const bool theme = out.write(QString::fromUtf8(ThemePath), 2, framesOf(ThemeSeconds), [&](int frame, int channel) {
        const double t = double(frame) / SampleRate;
        const double root = channel == 0 ? 220.0 : 329.63;
        const double chord = std::sin(2.0 * M_PI * root * t) + 0.5 * std::sin(2.0 * M_PI * root * 1.2 * t)
            + 0.25 * std::sin(2.0 * M_PI * root * 1.5 * t);
        return (6000.0 * chord + 300.0 * hiss.next()) / FullScale;
    });
    if (!beep || !theme)
        return false;

    for (const Tone& tone : { Steps[0], Steps[1], Steps[2], Grass, Gravel, ChargeRelease, Bird, AnnouncerLine, Swell }) {
        if (!out.tone(tone))
            return false;
    }
    // The engine and fountain loop: whole periods, no ramps, so that the loop joins without a click.
    for (const Tone& tone : { Engine, Fountain, ChargeHum }) {
        const int frames = framesOf(tone.seconds);
        const double level = fromDb(tone.peakDb);
        if (!out.mono(QString::fromUtf8(tone.path), frames,
                [&](int frame) { return level * std::sin(2.0 * M_PI * tone.frequency * frame / SampleRate); }))
            return false;
    }

    // The whoosh: a chirp whose phase is the integral of its rising frequency.
    const int whooshFrames = framesOf(WhooshSeconds);
    if (!out.mono(QString::fromUtf8(WhooshPath), whooshFrames, [&](int frame) {
            const double t = double(frame) / SampleRate;
            const double rate = (2000.0 - 200.0) / WhooshSeconds;
            return 0.5 * ramp(frame, whooshFrames) * std::sin(2.0 * M_PI * (200.0 * t + 0.5 * rate * t * t));
        }))
        return false;

    // The arrangement: ten steps of distinct frequencies, phase kept across the steps.
    const int stepFrames = framesOf(MarkerStepSeconds);
    const int arrangementFrames = stepFrames * MarkerSteps;
    double phase = 0.0;
    std::vector<double> music(size_t(arrangementFrames), 0.0);
    for (int i = 0; i < arrangementFrames; ++i) {
        music[size_t(i)] = fromDb(MarkerPeakDb) * ramp(i, arrangementFrames) * std::sin(phase);
        phase += 2.0 * M_PI * (MarkerStepBase + (i / stepFrames) * MarkerStepSpacing) / SampleRate;
    }
    if (!out.mono(QString::fromUtf8(MarkerMusicPath), arrangementFrames,
            [&](int frame) { return music[size_t(frame)]; }))
        return false;

    // The wind streams; the gust is the same noise cut at two seconds.
    return out.noise(QString::fromUtf8(ImpactPath), ImpactSeconds, ImpactSeconds, ImpactRmsDb, 7, true)
        && out.noise(QString::fromUtf8(WindPath), WindSeconds, WindSeconds, WindRmsDb, 11, false)
        && out.noise(QString::fromUtf8(GustPath), GustSeconds, WindSeconds, WindRmsDb, 11, false);
}
