// The whole road from a project to sound: the command line builds the bundled example's banks,
// a second unchanged build writes the same bytes, and a game runtime loads the four banks
// through the public interface and plays both events into the WAV writer. The PCM beep comes
// out as its source file at -6 dB; the Vorbis theme keeps its source's shape.
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ProjectTestSupport.h"

#include "zevo.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <vector>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
}

namespace {

// The engine's 32-bit float WAV driver.
const int kFloatDriver = 4;

// The samples of a WAV file's "data" chunk: 32-bit floats (plain or extensible form), or 16-bit
// integers scaled to +-1.
std::vector<float> readWav(const QString& path, int* channels)
{
    QFile file(path);
    std::vector<float> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
    int bits = 0, format = 0;
    for (int at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        quint32 size = 0;
        memcpy(&size, bytes.constData() + at + 4, 4);
        const char* body = bytes.constData() + at + 8;
        if (at + 8 + qint64(size) > bytes.size())
            size = quint32(bytes.size() - at - 8);
        if (id == "fmt ") {
            quint16 f = 0, c = 0, b = 0;
            memcpy(&f, body, 2);
            memcpy(&c, body + 2, 2);
            memcpy(&b, body + 14, 2);
            // The extensible form names the sample format in the first two bytes of its sub-format.
            if (f == 0xFFFE && size >= 26)
                memcpy(&f, body + 24, 2);
            format = f, *channels = c, bits = b;
        } else if (id == "data") {
            if (format == 3 && bits == 32) {
                samples.resize(size / 4);
                memcpy(samples.data(), body, samples.size() * 4);
            } else if (bits == 16) {
                for (quint32 i = 0; i + 1 < size; i += 2) {
                    qint16 v = 0;
                    memcpy(&v, body + i, 2);
                    samples.push_back(float(v) / 32768.0f);
                }
            }
        }
        at += 8 + int(size) + int(size & 1);
    }
    return samples;
}

std::vector<float> channel(const std::vector<float>& interleaved, int channels, int which)
{
    std::vector<float> result;
    for (size_t i = size_t(which); i < interleaved.size(); i += size_t(channels))
        result.push_back(interleaved[i]);
    return result;
}

long firstSound(const std::vector<float>& samples, size_t from = 0)
{
    for (size_t i = from; i < samples.size(); i++)
        if (std::fabs(samples[i]) > 1e-6f)
            return long(i);
    return -1;
}

QMap<QString, QByteArray> bankFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("*.bank") }, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

class ExampleBanksPlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), project.path()));
    }

    CommandLineResult build() const
    {
        return runCommandLineTool(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), userData.path(),
            runtime.path(),
            QStringList { QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral("Desktop"),
                exampleProjectFile(project.path()) });
    }

    QString banks() const { return QDir(project.path()).filePath(QStringLiteral("Build/Desktop")); }

    QTemporaryDir userData;
    QTemporaryDir runtime;
    QTemporaryDir project;
};

// Plays the event to its end in a game runtime writing `wavPath`, then the source file through the
// engine alone; both go into the same file, one after the other.
void playEventThenSource(const QString& banksFolder, const char* eventPath, const QString& sourcePath,
    const QString& wavPath)
{
    Zevo::Sarnel::System* system = nullptr;
    ASSERT_EQ(Zevo::Sarnel::System::create(&system), ZEVO_OK);
    Zevo::System* engine = nullptr;
    ASSERT_EQ(system->getLowLevelSystem(&engine), ZEVO_OK);
    ASSERT_EQ(engine->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    ASSERT_EQ(engine->setDriver(kFloatDriver), ZEVO_OK);
    ASSERT_EQ(engine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    const QByteArray wav = wavPath.toUtf8();
    ASSERT_EQ(system->initialize(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, (void*)wav.constData()), ZEVO_OK);

    for (const char* name : { "Master Bank.bank", "Master Bank.strings.bank", "SFX.bank", "Music.bank" }) {
        const QByteArray path = QDir(banksFolder).filePath(QString::fromLatin1(name)).toUtf8();
        Zevo::Sarnel::Bank* bank = nullptr;
        ASSERT_EQ(system->loadBankFile(path.constData(), 0, &bank), ZEVO_OK) << name;
    }
    Zevo::Sarnel::EventDescription* description = nullptr;
    ASSERT_EQ(system->getEvent(eventPath, &description), ZEVO_OK) << eventPath;
    Zevo::Sarnel::EventInstance* instance = nullptr;
    ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    ASSERT_EQ(instance->release(), ZEVO_OK);
    for (int i = 0; i < 2000 && Zevo::Sarnel::isValidHandle(instance); i++)
        ASSERT_EQ(system->update(), ZEVO_OK);
    EXPECT_FALSE(Zevo::Sarnel::isValidHandle(instance)) << "the event ends by itself";
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(system->update(), ZEVO_OK);

    // The source file alone, straight into the engine's master group.
    Zevo::Sound* sound = nullptr;
    const QByteArray source = sourcePath.toUtf8();
    ASSERT_EQ(engine->createSound(source.constData(), ZEVO_CREATESAMPLE, nullptr, &sound), ZEVO_OK);
    Zevo::Channel* voice = nullptr;
    ASSERT_EQ(engine->playSound(sound, nullptr, false, &voice), ZEVO_OK);
    bool playing = true;
    for (int i = 0; i < 2000 && playing; i++) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        if (voice->isPlaying(&playing) != ZEVO_OK)
            playing = false;
    }
    EXPECT_FALSE(playing);
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(system->update(), ZEVO_OK);
    ASSERT_EQ(sound->release(), ZEVO_OK);
    ASSERT_EQ(system->release(), ZEVO_OK);
}

// The least-squares gain of `got` against `want`, and the residual's energy relative to `got`'s.
void fit(const std::vector<float>& got, long gotStart, const std::vector<float>& want, long wantStart, long frames,
    double* gain, double* residual)
{
    double cross = 0.0, power = 0.0, energy = 0.0;
    for (long i = 0; i < frames; i++) {
        const double g = got[size_t(gotStart + i)], w = want[size_t(wantStart + i)];
        cross += g * w;
        power += w * w;
        energy += g * g;
    }
    *gain = power > 0.0 ? cross / power : 0.0;
    double rest = 0.0;
    for (long i = 0; i < frames; i++) {
        const double d = double(got[size_t(gotStart + i)]) - *gain * double(want[size_t(wantStart + i)]);
        rest += d * d;
    }
    *residual = energy > 0.0 ? rest / energy : 1.0;
}

} // namespace

TEST_F(ExampleBanksPlayTest, TheCommandLineBuildsTheExampleAndAGameRuntimePlaysItsEvents)
{
    const CommandLineResult first = build();
    ASSERT_EQ(first.exitCode, 0) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Build completed successfully."))) << first.out.toStdString();
    const QMap<QString, QByteArray> built = bankFiles(banks());
    ASSERT_EQ(built.keys(),
        (QStringList { QStringLiteral("Master Bank.bank"), QStringLiteral("Master Bank.strings.bank"),
            QStringLiteral("Music.bank"), QStringLiteral("SFX.bank") }));

    // Nothing changed: the same bytes again.
    const CommandLineResult second = build();
    ASSERT_EQ(second.exitCode, 0) << second.out.toStdString();
    EXPECT_EQ(bankFiles(banks()), built);

    const QString assets = QDir(project.path()).filePath(QStringLiteral("Assets"));
    QTemporaryDir output;
    ASSERT_TRUE(output.isValid());

    // The beep: a PCM mono file, its event's master track at -6 dB.
    {
        const QString wav = QDir(output.path()).filePath(QStringLiteral("beep.wav"));
        ASSERT_NO_FATAL_FAILURE(
            playEventThenSource(banks(), "event:/SFX/Beep", QDir(assets).filePath(QStringLiteral("SFX/Beep.wav")), wav));
        int channels = 0;
        const std::vector<float> all = readWav(wav, &channels);
        ASSERT_EQ(channels, 2);
        ASSERT_FALSE(all.empty()) << "the WAV writer wrote " << QFileInfo(wav).size() << " bytes";
        const std::vector<float> left = channel(all, 2, 0);
        const long frames = 48000 * 2 / 5;
        const long event = firstSound(left);
        ASSERT_GE(event, 0);
        const long reference = firstSound(left, size_t(event + frames + 64));
        ASSERT_GE(reference, 0);
        ASSERT_LE(reference + frames, long(left.size()));
        double gain = 0.0, residual = 1.0;
        // The event's master track ramps its volume in over the first block.
        fit(left, event + 64, left, reference + 64, frames - 64, &gain, &residual);
        EXPECT_NEAR(20.0 * std::log10(gain), -6.0, 0.05);
        EXPECT_LT(residual, 1e-8) << "the PCM data plays unchanged";
    }

    // The theme: a stereo file encoded as Vorbis; its shape survives the encoding.
    {
        const QString wav = QDir(output.path()).filePath(QStringLiteral("theme.wav"));
        ASSERT_NO_FATAL_FAILURE(playEventThenSource(
            banks(), "event:/Music/Theme", QDir(assets).filePath(QStringLiteral("Music/Theme.wav")), wav));
        int channels = 0;
        const std::vector<float> left = channel(readWav(wav, &channels), 2, 0);
        const long frames = 48000 * 2;
        const long event = firstSound(left);
        ASSERT_GE(event, 0);
        const long reference = firstSound(left, size_t(event + frames + 64));
        ASSERT_GE(reference, 0);
        ASSERT_LE(reference + frames, long(left.size()));
        double gain = 0.0, residual = 1.0;
        fit(left, event + 64, left, reference + 64, frames - 2048, &gain, &residual);
        EXPECT_NEAR(20.0 * std::log10(gain), 0.0, 0.5);
        EXPECT_LT(10.0 * std::log10(residual), -20.0) << "signal to noise of the decoded theme";
    }
}
