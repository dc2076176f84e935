#pragma once

// The audition heard in a WAV file: the project's sound system on the non-real-time WAV writer,
// chosen through the audio settings, writes "zevooutput.wav" into the test's own folder while the
// test steps it. The fixture plays the event and reads back every channel of what was heard.
#include "RuntimeEventTestSupport.h"

#include "AudioSettings.h"
#include "ModelManager.h"

#include "zevo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <vector>

// The frames of a WAV file, 16-bit integer or 32-bit float, as floats.
struct HeardWav
{
    int channels = 0;
    std::vector<float> samples;

    long frames() const { return channels > 0 ? long(samples.size()) / channels : 0; }
    std::vector<float> channel(int which) const
    {
        std::vector<float> one;
        for (size_t i = size_t(which); channels > 0 && i < samples.size(); i += size_t(channels))
            one.push_back(samples[i]);
        return one;
    }

    static HeardWav read(const QString& path)
    {
        HeardWav wav;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return wav;
        const QByteArray bytes = file.readAll();
        int bits = 0;
        for (int at = 12; at + 8 <= bytes.size();) {
            quint32 size = 0;
            std::memcpy(&size, bytes.constData() + at + 4, 4);
            const char* body = bytes.constData() + at + 8;
            size = quint32(std::min<qint64>(size, bytes.size() - at - 8));
            if (bytes.mid(at, 4) == "fmt ") {
                quint16 c = 0, b = 0;
                std::memcpy(&c, body + 2, 2);
                std::memcpy(&b, body + 14, 2);
                wav.channels = c, bits = b;
            } else if (bytes.mid(at, 4) == "data" && wav.channels > 0 && (bits == 16 || bits == 32)) {
                for (quint32 i = 0; i + quint32(bits / 8) <= size; i += quint32(bits / 8)) {
                    if (bits == 32) {
                        float v = 0.0f;
                        std::memcpy(&v, body + i, 4);
                        wav.samples.push_back(v);
                    } else {
                        qint16 v = 0;
                        std::memcpy(&v, body + i, 2);
                        wav.samples.push_back(float(v) / 32768.0f);
                    }
                }
            }
            at += 8 + int(size) + int(size & 1);
        }
        return wav;
    }
};

namespace audition_wav {

constexpr int kRate = 48000;

inline long firstSound(const std::vector<float>& samples, size_t from = 0, float above = 1e-4f)
{
    for (size_t i = from; i < samples.size(); i++)
        if (std::fabs(samples[i]) > above)
            return long(i);
    return -1;
}

inline double rms(const std::vector<float>& samples, long from, long frames)
{
    if (from < 0 || frames <= 0 || size_t(from + frames) > samples.size())
        return -1.0;
    double sum = 0.0;
    for (long i = from; i < from + frames; i++)
        sum += double(samples[size_t(i)]) * samples[size_t(i)];
    return std::sqrt(sum / double(frames));
}

// The least-squares gain of `got` against `want` over the stretch, and the residual's energy
// relative to `want` scaled by that gain.
inline void fit(const std::vector<float>& got, long gotStart, const std::vector<float>& want, long wantStart,
    long frames, double* gain, double* residual)
{
    double cross = 0.0, power = 0.0;
    for (long i = 0; i < frames; i++) {
        const double g = got[size_t(gotStart + i)], w = want[size_t(wantStart + i)];
        cross += g * w;
        power += w * w;
    }
    *gain = power > 0.0 ? cross / power : 0.0;
    double rest = 0.0;
    for (long i = 0; i < frames; i++) {
        const double d = got[size_t(gotStart + i)] - *gain * want[size_t(wantStart + i)];
        rest += d * d;
    }
    *residual = power > 0.0 && *gain != 0.0 ? rest / (power * *gain * *gain) : 1.0;
}

} // namespace audition_wav

class AuditionWavTest : public RuntimeEventTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
        registerWorkspaceModelClasses();
        registerEventModelClasses();
        persistence_test::modelManager();
        AudioSettings* settings = AudioSettings::instance();
        ASSERT_NE(settings, nullptr);
        settings->setDriverName(QStringLiteral("Zevo WavWriter Output - Non real-time"));
        RuntimeEventTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(sound->outputPlugins().value(sound->currentOutputPlugin()),
            QStringLiteral("Zevo WavWriter Output - Non real-time"));
    }

    void TearDown() override
    {
        RuntimeEventTest::TearDown();
        if (AudioSettings* settings = AudioSettings::instance())
            settings->setDriverName(QString());
        QDir::setCurrent(previousFolder);
    }

    void step(int updates)
    {
        for (int i = 0; i < updates; i++)
            sound->runtime()->update();
    }

    // Plays the event from the start until its timeline passes `seconds` (or the audition ends by
    // itself with its content), then stops it at once.
    // `whilePlaying` runs after every update (a key-off, say) until it answers true.
    void audition(double seconds, const std::function<bool()>& whilePlaying = nullptr)
    {
        twin->acquireEventInstance();
        ASSERT_NE(twin->eventInstance(), nullptr);
        twin->play();
        // The sounds' data may still be loading; the instance plays once it is in.
        ASSERT_TRUE(updateWithin([this] { return state() == Zevo::PlaybackState_Playing; })) << state();
        Zevo::TimelineInstance& line = twin->eventInstance()->timeline();
        bool done = !whilePlaying;
        ASSERT_TRUE(updateUntil(
            [&] {
                if (!done)
                    done = whilePlaying();
                // An audition that reached the end of its content has ended by itself.
                return done
                    && (line.getPosition() > quint32(seconds * audition_wav::kRate)
                        || state() == Zevo::PlaybackState_Stopped);
            },
            20000))
            << line.getPosition();
        twin->stopImmediate();
        twin->releaseEventInstance();
        step(8);
    }

    // The file played through the engine alone, into the same output.
    void engineAlone(AudioFile* played)
    {
        Zevo::System* engine = sound->system();
        Zevo::Sound* made = nullptr;
        const QByteArray path = played->absoluteAssetPath().toUtf8();
        ASSERT_EQ(engine->createSound(path.constData(), ZEVO_CREATESAMPLE, nullptr, &made), ZEVO_OK);
        Zevo::Channel* voice = nullptr;
        ASSERT_EQ(engine->playSound(made, nullptr, false, &voice), ZEVO_OK);
        bool playing = true;
        for (int i = 0; i < 2000 && playing; i++) {
            sound->runtime()->update();
            if (voice->isPlaying(&playing) != ZEVO_OK)
                playing = false;
        }
        EXPECT_FALSE(playing);
        step(8);
        ASSERT_EQ(made->release(), ZEVO_OK);
    }

    // Ends the output, which completes its file, and reads what was heard.
    HeardWav heard()
    {
        recorder.reset();
        sound->uninitialize();
        return HeardWav::read(QDir(folder.path()).filePath(QStringLiteral("zevooutput.wav")));
    }

    QTemporaryDir folder;
    QString previousFolder;
};
