// Sounds of odd lengths and rates built into a bank with an encoder of fixed blocks (ZADPCM, 256 frames): one
// that plays once keeps its length to within a block and its pitch; one that loops is stretched to whole blocks,
// so that its end meets its start. Measured on generated sines, decoded back out of the built bank.
#include "../model/ProjectModelTestSupport.h"
#include "../model/Runtime/RuntimeEventTestSupport.h"

#include "AudioFile.h"
#include "BankBuildWait.h"
#include "BankBuilder.h"
#include "BankRepacker.h"
#include "Model/Bank.h"
#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"
#include "Model/MasterBankFolder.h"
#include "Model/Platform.h"
#include "WavFixtures.h"

#include "vqzbank.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 le32(const QByteArray& bytes, int at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16
        | quint32(quint8(bytes[at + 3])) << 24;
}

// The frequency of a decoded sine: its rising zero crossings over the stretch between the first and the last,
// at the rate it is played at. A crossing counts once the signal went well below zero before it, so that the
// codec's noise in the silence after a sound counts none.
// The 16-bit PCM samples, rate and channel count of a WAV file, found by its chunks; false when it is none.
bool readWav16(const QByteArray& bytes, QVector<qint16>* samples, int* rate, int* channels)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    for (int at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const int size = int(le32(bytes, at + 4));
        if (id == "fmt " && size >= 16) {
            if (quint8(bytes[at + 8]) != 1 || quint8(bytes[at + 22]) != 16)
                return false;
            *channels = quint8(bytes[at + 10]);
            *rate = int(le32(bytes, at + 12));
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            const int count = std::min(size, bytes.size() - at - 8) / 2;
            samples->resize(count);
            std::memcpy(samples->data(), bytes.constData() + at + 8, size_t(count) * 2);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

double measuredFrequency(const qint16* samples, int count, int rate)
{
    int first = -1;
    int last = -1;
    int crossings = 0;
    bool armed = false;
    for (int i = 1; i < count; ++i) {
        if (samples[i] < -3000)
            armed = true;
        if (armed && samples[i - 1] < 0 && samples[i] >= 0) {
            armed = false;
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    }
    return crossings > 0 ? double(crossings) * rate / double(last - first) : 0.0;
}

// Generated sines of odd lengths and rates: those that play once, and those a sound loops.
const struct
{
    const char* name;
    int frames;
    int rate;
    double frequency;
    bool looping;
} kCases[] = {
    { "ting.wav", 291, 11025, 1000.0, false },
    { "click.wav", 1001, 22050, 2205.0, false },
    { "engine.wav", 48000, 48000, 440.0, false },
    { "odd.wav", 12345, 44100, 523.25, false },
    { "low.wav", 7777, 8000, 300.0, false },
    { "hum.wav", 24001, 32000, 660.0, true },
    { "wind.wav", 5000, 44100, 880.0, true },
};

class OneShotEncodingTest : public RuntimeEventTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid() && output.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        RuntimeEventTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        edit([&] { workspace->setPropertyValue("builtBanksOutputDirectory", output.path()); });
    }

    // A 16-bit mono sine of `frames` frames at `rate` in the assets folder, and its audio file asset.
    AudioFile* sine(const QString& name, int frames, int rate, double frequency)
    {
        ManagedObjectPtr made(project->entity(QStringLiteral("AudioFile"))->createInstance(QUuid::createUuid()));
        auto* file = qobject_cast<AudioFile*>(made.data());
        if (!file)
            return nullptr;
        held.append(made);
        file->addRelationshipDestination("masterAssetFolder", workspace->masterAssetFolder());
        file->initializeAssetPath(name, false);
        const QString path = file->absoluteAssetPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        WavFixture wav;
        wav.rate = rate;
        EXPECT_TRUE(wav.write(path, frames, [&](int frame, int) {
            return int(std::lround(12000.0 * std::sin(2.0 * M_PI * frequency * frame / rate)));
        }));
        file->reloadFileInfo();
        return file;
    }

    // Each case's sine played by a sound of the event (looping as the case says), encoded as ZADPCM at the
    // setting's rate, built into a bank "Sounds" for the first platform.
    void buildSounds(QList<AudioFile*>* files)
    {
        Platform* platform = qobject_cast<Platform*>(workspace->platforms().value(0));
        ASSERT_NE(platform, nullptr);
        double start = 0.0;
        for (const auto& c : kCases) {
            AudioFile* file = sine(QString::fromLatin1(c.name), c.frames, c.rate, c.frequency);
            ASSERT_NE(file, nullptr) << c.name;
            files->append(file);
            SingleSound* sound = placeSingleSound(start, 2.0, file);
            ASSERT_NE(sound, nullptr);
            edit([&] { sound->setPropertyValue("looping", c.looping); });
            start += 2.5;
        }
        // Every sound encoded as ZADPCM, at the setting's rate.
        edit([&] {
            for (AudioFile* file : *files) {
                auto* setting = const_cast<EncodingSetting*>(Encodable::resolvedEncodingSetting(file, platform));
                ASSERT_NE(setting, nullptr);
                setting->setEncodingFormat(EncodingSetting::ZADPCM);
            }
        });
        auto* folder = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder());
        ASSERT_NE(folder, nullptr);
        Bank* bank = make<Bank>("Bank");
        ASSERT_NE(bank, nullptr);
        edit([&] {
            bank->setName(QStringLiteral("Sounds"));
            folder->addItem(bank);
            bank->addEvent(event);
        });
        {
            BankBuilder builder(workspace, { bank }, { platform });
            QStringList errors;
            ASSERT_TRUE(buildAndWait(builder, &errors));
            ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        }
    }

    QTemporaryDir userData;
    QTemporaryDir output;
};

} // namespace

TEST_F(OneShotEncodingTest, AOneShotKeepsItsLengthAndPitchAndALoopIsStretchedToWholeBlocks)
{
    constexpr int kBlock = 256;
    QList<AudioFile*> files;
    ASSERT_NO_FATAL_FAILURE(buildSounds(&files));
    Platform* platform = qobject_cast<Platform*>(workspace->platforms().value(0));
    const QDir banks(*platform->builtBanksDirectory());
    ASSERT_TRUE(QFile::remove(banks.filePath(QStringLiteral("Master Bank.bank"))));
    QFile::remove(banks.filePath(QStringLiteral("Master Bank.strings.bank")));
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.extractBanksInFolder(banks.path()), ZEVO_OK);
    }
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const QByteArray decoded = bytesOf(banks.filePath(QStringLiteral("audio/%1").arg(QLatin1String(c.name))));
        ASSERT_GT(decoded.size(), 68);
        ASSERT_EQ(quint8(decoded[34]), 16);
        ASSERT_EQ(quint8(decoded[22]), 1);
        const int rate = int(le32(decoded, 24));
        const int count = (decoded.size() - 68) / 2;
        const auto* samples = reinterpret_cast<const qint16*>(decoded.constData() + 68);
        // The source's length at the rate it was encoded at.
        const double length = double(c.frames) * rate / c.rate;
        const double pitch = measuredFrequency(samples, count, rate);
        EXPECT_EQ(count % kBlock, 0) << count << " frames";
        if (!c.looping) {
            EXPECT_GE(count, int(std::floor(length))) << count << " frames of " << length;
            EXPECT_LT(count, length + kBlock) << count << " frames of " << length;
            EXPECT_NEAR(pitch, c.frequency, c.frequency * 0.003) << "a one-shot plays at its own pitch";
        } else {
            // Stretched to the block boundary after its length: lower by that ratio.
            const double stretched = std::ceil(length / kBlock) * kBlock;
            EXPECT_NEAR(count, stretched, 1.0);
            EXPECT_NEAR(pitch, c.frequency * length / stretched, c.frequency * 0.003);
        }
    }
}

TEST_F(OneShotEncodingTest, AReconstructedSourceHasTheRateLengthAndPitchItsAudioFileStores)
{
    QList<AudioFile*> files;
    ASSERT_NO_FATAL_FAILURE(buildSounds(&files));
    Platform* platform = qobject_cast<Platform*>(workspace->platforms().value(0));
    const QDir banks(*platform->builtBanksDirectory());
    ASSERT_TRUE(QFile::remove(banks.filePath(QStringLiteral("Master Bank.bank"))));
    QFile::remove(banks.filePath(QStringLiteral("Master Bank.strings.bank")));
    for (AudioFile* file : files)
        ASSERT_TRUE(QFile::remove(file->absoluteFilePath())) << file->absoluteFilePath().toStdString();
    {
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.reconstructBanksInFolder(banks.path()), ZEVO_OK);
        EXPECT_EQ(repacker.assetCount(), int(std::size(kCases)));
    }
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        const auto& c = kCases[i];
        SCOPED_TRACE(c.name);
        AudioFile* file = files[i];
        const float storedKHz = file->floatPropertyValue("frequencyInKHz");
        const double storedLength = file->doublePropertyValue("length");
        ASSERT_FLOAT_EQ(storedKHz, c.rate / 1000.0f);
        QVector<qint16> samples;
        int rate = 0;
        int channels = 0;
        ASSERT_TRUE(readWav16(bytesOf(file->absoluteFilePath()), &samples, &rate, &channels));
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(samples.size(), c.frames);
        // What is heard: the sine at its own pitch, a loop's stretch undone as well.
        EXPECT_NEAR(measuredFrequency(samples.constData(), samples.size(), rate), c.frequency, c.frequency * 0.003);
        // The file read again is what the project stored of it.
        file->reloadFileInfo();
        EXPECT_FLOAT_EQ(file->floatPropertyValue("frequencyInKHz"), storedKHz);
        EXPECT_DOUBLE_EQ(file->doublePropertyValue("length"), storedLength);
    }
}
