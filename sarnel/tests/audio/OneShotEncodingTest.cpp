// Sounds of odd lengths and rates built into a bank with an encoder of fixed blocks (ZADPCM, 256 frames): one
// that plays once keeps its length to within a block and its pitch; one that loops is stretched to whole blocks,
// so that its end meets its start. Measured on generated sines and on the sound effects of game-data packages,
// decoded back out of the built bank.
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
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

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

// The first channel of a WAV file of 8- or 16-bit integer samples, as levels of -1 to 1, its rate and channel count,
// found by its chunks; false when it is none.
bool readWavLevels(const QByteArray& bytes, QVector<double>* levels, int* rate, int* channels)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    int bits = 0;
    for (int at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const int size = int(le32(bytes, at + 4));
        if (id == "fmt " && size >= 16) {
            if (quint8(bytes[at + 8]) != 1)
                return false;
            *channels = quint8(bytes[at + 10]);
            *rate = int(le32(bytes, at + 12));
            bits = quint8(bytes[at + 22]);
        } else if (id == "data" && (bits == 8 || bits == 16) && *channels > 0) {
            const int frameBytes = bits / 8 * *channels;
            const int count = std::min(size, bytes.size() - at - 8) / frameBytes;
            levels->resize(count);
            const char* data = bytes.constData() + at + 8;
            for (int i = 0; i < count; ++i) {
                const char* sample = data + i * frameBytes;
                (*levels)[i] = bits == 8 ? (quint8(sample[0]) - 128) / 128.0
                                         : qint16(quint16(quint8(sample[0])) | quint16(quint8(sample[1])) << 8) / 32768.0;
            }
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// How well a decoded sound matches its source played `semitones` off its pitch (below zero: lower, as a sound
// stretched to more frames plays): the normalised correlation of the decoded frames with the source read between its
// frames at that speed and at the decoded rate; 1 for the same signal. A sound of real content (not a sine) matches
// only near the speed it really plays at.
double matchAt(const QVector<double>& source, int sourceRate, const QVector<double>& decoded, int rate, double semitones)
{
    const double speed = std::pow(2.0, semitones / 12.0) * sourceRate / rate;
    double both = 0.0, own = 0.0, theirs = 0.0;
    for (int i = 0; i < decoded.size(); ++i) {
        const double at = i * speed;
        const int whole = int(at);
        if (whole + 1 >= source.size())
            break;
        const double level = source[whole] + (source[whole + 1] - source[whole]) * (at - whole);
        both += level * decoded[i];
        own += decoded[i] * decoded[i];
        theirs += level * level;
    }
    return own > 0.0 && theirs > 0.0 ? both / std::sqrt(own * theirs) : 0.0;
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

    // An audio file asset named `name` in the assets folder, its file made by `write` at the asset's path.
    AudioFile* asset(const QString& name, const std::function<bool(const QString& path)>& write)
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
        EXPECT_TRUE(write(path)) << path.toStdString();
        file->reloadFileInfo();
        return file;
    }

    // A 16-bit mono sine of `frames` frames at `rate` in the assets folder, and its audio file asset.
    AudioFile* sine(const QString& name, int frames, int rate, double frequency)
    {
        return asset(name, [&](const QString& path) {
            WavFixture wav;
            wav.rate = rate;
            return wav.write(path, frames, [&](int frame, int) {
                return int(std::lround(12000.0 * std::sin(2.0 * M_PI * frequency * frame / rate)));
            });
        });
    }

    // The sounds of the first platform's built banks written back as sources by the repacker (the master bank
    // removed first, as it holds none); `banks` is the built banks' folder.
    void extractBuiltBanks(QDir* banks)
    {
        Platform* platform = qobject_cast<Platform*>(workspace->platforms().value(0));
        ASSERT_NE(platform, nullptr);
        *banks = QDir(*platform->builtBanksDirectory());
        ASSERT_TRUE(QFile::remove(banks->filePath(QStringLiteral("Master Bank.bank"))));
        QFile::remove(banks->filePath(QStringLiteral("Master Bank.strings.bank")));
        BankRepacker repacker(workspace);
        ASSERT_EQ(repacker.extractBanksInFolder(banks->path()), ZEVO_OK);
    }

    // A copy of the file at `source` in the assets folder as `name`, and its audio file asset.
    AudioFile* copied(const QString& name, const QString& source)
    {
        return asset(name, [&](const QString& path) { return QFile::copy(source, path); });
    }

    // Each case's sine played by a sound of the event (looping as the case says), encoded as ZADPCM at the
    // setting's rate, built into a bank "Sounds" for the first platform.
    void buildSounds(QList<AudioFile*>* files)
    {
        QList<QPair<AudioFile*, bool>> sounds;
        for (const auto& c : kCases) {
            AudioFile* file = sine(QString::fromLatin1(c.name), c.frames, c.rate, c.frequency);
            ASSERT_NE(file, nullptr) << c.name;
            files->append(file);
            sounds.append({ file, c.looping });
        }
        buildBank(sounds);
    }

    // Each file played by a sound of the event, looping or not, encoded as ZADPCM at the setting's rate, built
    // into a bank "Sounds" for the first platform.
    void buildBank(const QList<QPair<AudioFile*, bool>>& sounds)
    {
        Platform* platform = qobject_cast<Platform*>(workspace->platforms().value(0));
        ASSERT_NE(platform, nullptr);
        QList<AudioFile*> placed;
        QList<AudioFile*>* files = &placed;
        double start = 0.0;
        for (const auto& played : sounds) {
            placed.append(played.first);
            SingleSound* sound = placeSingleSound(start, 2.0, played.first);
            ASSERT_NE(sound, nullptr);
            edit([&] { sound->setPropertyValue("looping", played.second); });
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
    QDir banks;
    ASSERT_NO_FATAL_FAILURE(extractBuiltBanks(&banks));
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

// The sound effects of two game-data packages of the distribution (installed by scripts/setup.sh), each played once
// and each looping, built for the first platform as the generated sines are: every one-shot keeps its length to
// within a block and its pitch (measured against its source); every looping one is stretched to whole blocks and
// lowered by just that ratio. The figures (count, worst length difference, worst pitch, the loops' stretch) go to
// the test's record.
TEST_F(OneShotEncodingTest, RealSoundsPlayedOnceKeepTheirLengthAndPitchAndLoopingOnesAreStretchedToWholeBlocks)
{
    constexpr int kBlock = 256;
    const struct
    {
        const char* name;
        const char* folder;
    } packages[] = { { "circuslinux-data", "/usr/share/games/circuslinux/data/sounds" },
        { "lbreakout2-data", "/usr/share/games/lbreakout2" } };
    struct Source
    {
        QString asset;
        QString path;
    };
    QList<Source> sources;
    QStringList missing;
    for (const auto& package : packages) {
        QStringList found;
        QDirIterator it(QLatin1String(package.folder), { QStringLiteral("*.wav") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(it.next());
        found.sort();
        for (const QString& path : qAsConst(found)) {
            // One name of its own each, as the extracted files are named by the base name.
            const QString relative = QDir(QLatin1String(package.folder)).relativeFilePath(path);
            sources.append({ QStringLiteral("%1-%2").arg(QLatin1String(package.name), QString(relative).replace(QLatin1Char('/'), QLatin1Char('-'))),
                path });
        }
        if (found.isEmpty())
            missing.append(QLatin1String(package.name));
    }
    if (!missing.isEmpty()) {
        const std::string what = "no sounds of " + missing.join(QStringLiteral(", ")).toStdString()
            + ": the packages are not installed (scripts/setup.sh installs them)";
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << what;
        GTEST_SKIP() << what;
    }
    QList<QPair<AudioFile*, bool>> sounds;
    for (const Source& source : qAsConst(sources)) {
        for (const bool looping : { false, true }) {
            AudioFile* file = copied((looping ? QStringLiteral("loop-") : QStringLiteral("once-")) + source.asset, source.path);
            ASSERT_NE(file, nullptr) << source.path.toStdString();
            sounds.append({ file, looping });
        }
    }
    ASSERT_NO_FATAL_FAILURE(buildBank(sounds));
    QDir banks;
    ASSERT_NO_FATAL_FAILURE(extractBuiltBanks(&banks));
    double worstLength = 0.0;
    double leastMatch = 1.0;
    double leastLoopMatch = 1.0;
    QVector<double> stretches;
    double mostStretch = 0.0;
    double mostStretchFrames = 0.0;
    double worstLoopPitch = 0.0;
    for (const Source& source : qAsConst(sources)) {
        QVector<double> original;
        int sourceRate = 0;
        int sourceChannels = 0;
        ASSERT_TRUE(readWavLevels(bytesOf(source.path), &original, &sourceRate, &sourceChannels)) << source.path.toStdString();
        for (const bool looping : { false, true }) {
            const QString asset = (looping ? QStringLiteral("loop-") : QStringLiteral("once-")) + source.asset;
            SCOPED_TRACE(asset.toStdString());
            QVector<double> decoded;
            int rate = 0;
            int channels = 0;
            ASSERT_TRUE(readWavLevels(bytesOf(banks.filePath(QStringLiteral("audio/") + asset)), &decoded, &rate, &channels));
            EXPECT_EQ(channels, sourceChannels);
            const int count = decoded.size();
            // The source's length at the rate it was encoded at.
            const double length = double(original.size()) * rate / sourceRate;
            // What a stretch to whole blocks would make of it: lower by that ratio.
            const double stretched = std::ceil(length / kBlock) * kBlock;
            const double lowered = 12.0 * std::log2(length / stretched);
            const double atOwnPitch = matchAt(original, sourceRate, decoded, rate, 0.0);
            EXPECT_EQ(count % kBlock, 0) << count << " frames";
            if (!looping) {
                EXPECT_GE(count, int(std::floor(length))) << count << " frames of " << length;
                EXPECT_LT(count, length + kBlock) << count << " frames of " << length;
                // Heard at its own pitch: its source matches there, and better than stretched wherever a stretch
                // would be heard (a tenth of a semitone).
                EXPECT_GE(atOwnPitch, 0.95) << "a one-shot plays at its own pitch";
                if (lowered < -0.1) {
                    EXPECT_GT(atOwnPitch, matchAt(original, sourceRate, decoded, rate, lowered)) << lowered << " semitones";
                }
                worstLength = std::max(worstLength, count - length);
                leastMatch = std::min(leastMatch, atOwnPitch);
            } else {
                // The whole blocks after its length in whole frames (resampled, a length of a fraction more may
                // come out a frame shorter or longer).
                const double down = std::ceil(std::floor(length) / kBlock) * kBlock;
                EXPECT_TRUE(count == down || count == stretched)
                    << count << " frames of " << length << " at " << rate << " Hz (" << original.size() << " at " << sourceRate << ")";
                const double loopLowered = 12.0 * std::log2(length / count);
                const double atLoopStretch = matchAt(original, sourceRate, decoded, rate, loopLowered);
                EXPECT_GE(atLoopStretch, 0.95) << "a looping sound is stretched to whole blocks";
                if (loopLowered < -0.1) {
                    EXPECT_GT(atLoopStretch, atOwnPitch) << loopLowered << " semitones";
                }
                leastLoopMatch = std::min(leastLoopMatch, atLoopStretch);
                mostStretch = std::max(mostStretch, count / length - 1.0);
                mostStretchFrames = std::max(mostStretchFrames, count - length);
                worstLoopPitch = std::min(worstLoopPitch, loopLowered);
                stretches.append(count / length - 1.0);
            }
        }
    }
    std::sort(stretches.begin(), stretches.end());
    const QString figures = QStringLiteral("%1 sounds; one-shots: worst length difference %2 frames (within a block: %3), "
                                           "least match at their own pitch %4; looping: stretch median %5 %, most %6 "
                                           "frames, %7 %, %8 semitones, least match at the stretch %9")
                                .arg(sources.size())
                                .arg(worstLength, 0, 'f', 1)
                                .arg(kBlock)
                                .arg(leastMatch, 0, 'f', 3)
                                .arg(stretches.value(stretches.size() / 2) * 100.0, 0, 'f', 1)
                                .arg(mostStretchFrames, 0, 'f', 1)
                                .arg(mostStretch * 100.0, 0, 'f', 1)
                                .arg(worstLoopPitch, 0, 'f', 2)
                                .arg(leastLoopMatch, 0, 'f', 3);
    RecordProperty("figures", figures.toStdString());
    std::printf("%s\n", qPrintable(figures));
}
