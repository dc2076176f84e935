// MPEG sub-sounds of the sample-bank container: frames made by lame and twolame from PCM the test writes, laid
// out with the container's frame padding through the shared layout definition, decode like libmpg123 as
// samples and streams, seek with pre-roll, and play alike as compressed samples. MPEG-2 and
// 2.5 layer III frames (576 samples each, read in the container's blocks of 1152) play exactly like the same
// frames in a plain file.
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_mpeg_test_support.h"
#include "zevo_test_support.h"
#include "zevo_vqz5_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

struct MpegSub
{
    const char* what;
    const char* tool;
    const char* options;
    int rate;
    int channels;
    bool layer3;
    unsigned int samplesPerFrame;
};

// MPEG-1 layer III in stereo and mono, and layer II: every frame holds 1152 samples per channel.
const std::vector<MpegSub> kSubs = {
    { "MP3 stereo 44.1 kHz", "lame", "-t -b 128 -m s", 44100, 2, true, 1152 },
    { "MP3 mono 32 kHz", "lame", "-t -b 64 -m m", 32000, 1, true, 1152 },
    { "MP2 stereo 48 kHz", "twolame", "-b 192 -m s", 48000, 2, false, 1152 },
};

// MPEG-2 and MPEG-2.5 layer III: 576 samples per frame, in stereo, joint stereo and mono.
const std::vector<MpegSub> kLsfSubs = {
    { "MPEG-2 MP3 stereo 22.05 kHz", "lame", "-t -b 64 -m s", 22050, 2, true, 576 },
    { "MPEG-2 MP3 mono 16 kHz", "lame", "-t -b 32 -m m", 16000, 1, true, 576 },
    { "MPEG-2.5 MP3 joint stereo 12 kHz", "lame", "-t -b 32 -m j", 12000, 2, true, 576 },
    { "MPEG-2.5 MP3 mono 8 kHz", "lame", "-t -b 16 -m m", 8000, 1, true, 576 },
};

struct MadeSub
{
    Bytes data; // frames as the container holds them
    Bytes plain; // the same frames as a plain file
    unsigned int frames = 0;
    MpegReference reference;
};

MadeSub makeSub(const TempFolder& folder, const MpegSub& s, int index)
{
    MadeSub made;
    const std::string wav = folder.file("in" + std::to_string(index) + ".wav");
    const std::string out = folder.file("out" + std::to_string(index) + ".mpg");
    // 1.5 s, or 3 s at the lowest rates: enough frames for every seek.
    const unsigned int length = s.rate < 16000 ? (unsigned)s.rate * 3 : (unsigned)s.rate * 3 / 2;
    EXPECT_TRUE(writePcmWav(wav, mpegTestSignal(length, (unsigned)s.channels, (unsigned)s.rate,
                                                (unsigned)index + 3),
                            (unsigned)s.channels, (unsigned)s.rate));
    EXPECT_TRUE(encodeMpeg(s.tool, s.options, wav, out)) << "scripts/setup.sh installs lame and twolame";
    const Bytes file = readFile(out);
    made.reference = mpg123Decode(out);
    for (const auto& frame : mpegFrameList(file)) {
        made.data.insert(made.data.end(), file.begin() + (long)frame.first,
                         file.begin() + (long)(frame.first + frame.second));
        made.plain.insert(made.plain.end(), file.begin() + (long)frame.first,
                          file.begin() + (long)(frame.first + frame.second));
        // Layer III frames of one or two channels are padded to whole 4-byte words in the container.
        while (s.layer3 && made.data.size() % 4)
            made.data.push_back(0);
        made.frames++;
    }
    return made;
}

// A container of MPEG sub-sounds without metadata chunks or names.
Bytes mpegContainer(const std::vector<MadeSub>& made, const std::vector<MpegSub>& subs)
{
    Bytes area, data;
    for (size_t i = 0; i < made.size(); i++) {
        Vqz5::SubSoundWord word = {};
        word.rateCode = (unsigned)Vqz5::rateCodeOf(subs[i].rate);
        word.channelCode = (unsigned)Vqz5::channelCodeOf(subs[i].channels);
        word.dataOffsetUnits = (unsigned)(data.size() / Vqz5::kDataAlign);
        word.length = made[i].frames * subs[i].samplesPerFrame;
        uint8_t packed[8];
        Vqz5::putLE64(packed, Vqz5::packSubSoundWord(word));
        area.insert(area.end(), packed, packed + 8);
        append(data, made[i].data);
        data.resize(data.size() + Vqz5::paddingTo32(data.size()), 0);
    }
    area.resize(area.size() + Vqz5::paddingTo32(Vqz5::kMainHeaderBytes + area.size()), 0);
    Vqz5::MainHeader header = {};
    memcpy(header.magic, "VQZ5", 4);
    header.subVersion = Vqz5::kSubVersion;
    header.numSubSounds = (int32_t)made.size();
    header.headerChunkSize = (uint32_t)area.size();
    header.dataChunkSize = (uint32_t)data.size();
    header.format = ZEVO_SOUND_FORMAT_MPEG;
    header.dataVersion = 1;
    Bytes file(Vqz5::kMainHeaderBytes);
    Vqz5::packMainHeader(header, file.data());
    append(file, area);
    append(file, data);
    return file;
}

double worstDifference(const std::vector<short>& ours, const MpegReference& ref, size_t from = 0)
{
    double worst = 0;
    for (size_t i = 0; i < ours.size() && from + i < ref.samples.size(); ++i)
        worst = std::max(worst, std::fabs(ours[i] - 32767.0 * ref.samples[from + i]));
    return worst;
}

// Parameter: the sub-sounds of the container.
class Vqz5Mpeg : public ::testing::TestWithParam<std::vector<MpegSub>>
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < (int)subs.size(); i++) {
            made.push_back(makeSub(folder, subs[(size_t)i], i));
            ASSERT_TRUE(made.back().reference.ok) << subs[(size_t)i].what;
            ASSERT_GT(made.back().frames, 30u) << subs[(size_t)i].what;
            ASSERT_EQ(made.back().reference.samples.size(),
                      (size_t)made.back().frames * subs[(size_t)i].samplesPerFrame * subs[(size_t)i].channels)
                << "libmpg123 decodes every frame";
        }
        path = folder.file("bank.vqz");
        ASSERT_TRUE(writeFile(path, mpegContainer(made, subs)));
    }

    int count() const { return (int)subs.size(); }
    unsigned int lengthOf(int i) const { return made[(size_t)i].frames * subs[(size_t)i].samplesPerFrame; }

    /// Opens the container; with `only` at 0 or more, that sub-sound alone through an inclusion list.
    ZEVO_RESULT open(System* system, unsigned int mode, int only, Sound** sound)
    {
        int list[1] = { only };
        ZEVO_CREATESOUNDEXINFO ex;
        memset(&ex, 0, sizeof(ex));
        ex.cbsize = (int)sizeof(ex);
        if (only >= 0) {
            ex.inclusionlist = list;
            ex.inclusionlistnum = 1;
            ex.numsubsounds = 1;
        }
        return system->createSound(path.c_str(), mode, &ex, sound);
    }

    const std::vector<MpegSub> subs = GetParam();
    TempFolder folder;
    std::vector<MadeSub> made;
    std::string path;
};

TEST_P(Vqz5Mpeg, SubSoundsDecodeLikeLibmpg123AsSampleAndStream)
{
    System* system = nullptr;
    ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&system, 4));
    for (unsigned int mode : { ZEVO_CREATESAMPLE, ZEVO_CREATESTREAM }) {
        SCOPED_TRACE(mode == ZEVO_CREATESAMPLE ? "sample" : "stream");
        for (int i = 0; i < count(); i++) {
            SCOPED_TRACE(subs[(size_t)i].what);
            // A stream plays one sub-sound, chosen by an inclusion list; a sample container decodes them all.
            Sound* sound = nullptr;
            ASSERT_EQ(open(system, mode, mode == ZEVO_CREATESTREAM ? i : -1, &sound), ZEVO_OK);
            Sound* sub = nullptr;
            ASSERT_EQ(sound->getSubSound(mode == ZEVO_CREATESAMPLE ? i : 0, &sub), ZEVO_OK);
            int channels = 0, bits = 0;
            ASSERT_EQ(sub->getFormat(nullptr, nullptr, &channels, &bits), ZEVO_OK);
            EXPECT_EQ(channels, subs[(size_t)i].channels);
            EXPECT_EQ(bits, 16);
            float rate = 0;
            ASSERT_EQ(sub->getDefaults(&rate, nullptr), ZEVO_OK);
            EXPECT_EQ(rate, (float)subs[(size_t)i].rate);
            unsigned int length = 0;
            ASSERT_EQ(sub->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            ASSERT_EQ(length, lengthOf(i));
            std::vector<short> all((size_t)length * (size_t)channels);
            if (mode == ZEVO_CREATESAMPLE) {
                void *p1 = nullptr, *p2 = nullptr;
                unsigned int l1 = 0, l2 = 0;
                ASSERT_EQ(sub->lock(0, (unsigned)all.size() * 2, &p1, &p2, &l1, &l2), ZEVO_OK);
                ASSERT_EQ(l1, all.size() * 2);
                memcpy(all.data(), p1, l1);
                ASSERT_EQ(sub->unlock(p1, p2, l1, l2), ZEVO_OK);
            } else {
                unsigned int read = 0;
                // From the start: the stream has already filled its decode buffer.
                ASSERT_EQ(sub->seekData(0), ZEVO_OK);
                const ZEVO_RESULT result = sub->readData(all.data(), (unsigned)all.size() * 2, &read);
                ASSERT_TRUE(result == ZEVO_OK || result == ZEVO_ERR_FILE_EOF) << result;
                ASSERT_EQ(read, all.size() * 2);
                // The next sub-sound's frames are not read: the stream ends with its own.
                short more[64];
                EXPECT_EQ(sub->readData(more, sizeof(more), &read), ZEVO_ERR_FILE_EOF);
                EXPECT_EQ(read, 0u);
            }
            EXPECT_LT(worstDifference(all, made[(size_t)i].reference), 1.5);
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// Seeks find their frame by its header and decode the time of three 1152-sample frames before it (frame sizes
// differ with the padding bit: 22.05 kHz frames at 64 kbit/s take 208 or 212 bytes).
TEST_P(Vqz5Mpeg, SeeksLandOnTheirSampleAfterPreRoll)
{
    System* system = nullptr;
    ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&system, 4));
    for (int i = 0; i < count(); i++) {
        SCOPED_TRACE(subs[(size_t)i].what);
        Sound* sound = nullptr;
        ASSERT_EQ(open(system, ZEVO_CREATESTREAM, i, &sound), ZEVO_OK);
        Sound* sub = nullptr;
        ASSERT_EQ(sound->getSubSound(0, &sub), ZEVO_OK);
        const unsigned int channels = (unsigned)subs[(size_t)i].channels;
        const unsigned int frames = lengthOf(i);
        for (unsigned int at : { 0u, 1u, 1151u, 1152u * 2 + 5, 10000u, 30000u, frames - 2000 }) {
            if (at + 2000 > frames)
                continue;
            SCOPED_TRACE(at);
            ASSERT_EQ(sub->seekData(at), ZEVO_OK);
            std::vector<short> got(2000 * channels);
            unsigned int read = 0;
            ASSERT_EQ(sub->readData(got.data(), (unsigned)got.size() * 2, &read), ZEVO_OK);
            ASSERT_EQ(read, got.size() * 2);
            EXPECT_LT(worstDifference(got, made[(size_t)i].reference, (size_t)at * channels), 1.5);
        }
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// The first sub-sound kept compressed and decoded by the MPEG pool while it plays mixes like the decoded one.
TEST_P(Vqz5Mpeg, CompressedSubSoundMixesLikeTheDecodedOne)
{
    auto render = [&](unsigned int mode, const char* name) {
        const std::string mix = folder.file(name);
        System* system = nullptr;
        EXPECT_EQ(createSystem(&system), ZEVO_OK);
        EXPECT_EQ(system->setSoftwareFormat(44100, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        EXPECT_EQ(system->setDriver(4), ZEVO_OK); // float samples in the file
        ZEVO_ADVANCEDSETTINGS settings;
        memset(&settings, 0, sizeof(settings));
        settings.cbSize = (int)sizeof(settings);
        EXPECT_EQ(system->getAdvancedSettings(&settings), ZEVO_OK);
        settings.mpegCodecPoolSize = 2;
        EXPECT_EQ(system->setAdvancedSettings(&settings), ZEVO_OK);
        EXPECT_EQ(system->init(8, 0, (void*)mix.c_str()), ZEVO_OK);
        Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(path.c_str(), mode | ZEVO_MODE_2D | ZEVO_LOOP_DISABLED, nullptr, &sound),
                  ZEVO_OK);
        Sound* sub = nullptr;
        if (sound) {
            EXPECT_EQ(sound->getSubSound(0, &sub), ZEVO_OK);
        }
        Channel* channel = nullptr;
        if (sub) {
            EXPECT_EQ(system->playSound(sub, nullptr, false, &channel), ZEVO_OK);
        }
        for (int k = 0; k < 40; k++)
            EXPECT_EQ(system->update(), ZEVO_OK);
        if (sound) {
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
        EXPECT_EQ(system->release(), ZEVO_OK);
        return readFloatData(mix);
    };
    const std::vector<float> decoded = render(ZEVO_CREATESAMPLE, "decoded.wav");
    const std::vector<float> compressed = render(ZEVO_CREATECOMPRESSEDSAMPLE, "compressed.wav");
    ASSERT_GT(decoded.size(), (size_t)20000);
    ASSERT_EQ(compressed.size(), decoded.size());
    float loudest = 0;
    for (size_t i = 4096; i < decoded.size(); i++) {
        loudest = std::max(loudest, std::fabs(decoded[i]));
        ASSERT_NEAR(compressed[i], decoded[i], 1e-4f) << "sample " << i;
    }
    EXPECT_GT(loudest, 0.1f);
}

// The container's sub-sounds, as samples and as streams, give exactly the samples of the same frames in a
// plain file.
TEST_P(Vqz5Mpeg, SubSoundsPlayExactlyLikeTheirFramesInAPlainFile)
{
    System* system = nullptr;
    ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&system, 4));
    for (int i = 0; i < count(); i++) {
        SCOPED_TRACE(subs[(size_t)i].what);
        const size_t samples = (size_t)lengthOf(i) * (size_t)subs[(size_t)i].channels;
        const std::string plainPath = folder.file("plain" + std::to_string(i) + ".mp3");
        ASSERT_TRUE(writeFile(plainPath, made[(size_t)i].plain));
        Sound* plain = nullptr;
        const unsigned int plainMode = ZEVO_CREATESTREAM | ZEVO_OPENONLY | ZEVO_ACCURATETIME;
        ASSERT_EQ(system->createSound(plainPath.c_str(), plainMode, nullptr, &plain), ZEVO_OK);
        const std::vector<short> alone = readAllSamples(plain, 4096);
        EXPECT_EQ(plain->release(), ZEVO_OK);
        ASSERT_EQ(alone.size(), samples);

        Sound* sound = nullptr;
        ASSERT_EQ(open(system, ZEVO_CREATESAMPLE, -1, &sound), ZEVO_OK);
        Sound* sub = nullptr;
        ASSERT_EQ(sound->getSubSound(i, &sub), ZEVO_OK);
        std::vector<short> sample(samples);
        void *p1 = nullptr, *p2 = nullptr;
        unsigned int l1 = 0, l2 = 0;
        ASSERT_EQ(sub->lock(0, (unsigned)samples * 2, &p1, &p2, &l1, &l2), ZEVO_OK);
        ASSERT_EQ(l1, samples * 2);
        memcpy(sample.data(), p1, l1);
        ASSERT_EQ(sub->unlock(p1, p2, l1, l2), ZEVO_OK);
        EXPECT_TRUE(sample == alone) << "as a sample";
        EXPECT_EQ(sound->release(), ZEVO_OK);

        ASSERT_EQ(open(system, ZEVO_CREATESTREAM, i, &sound), ZEVO_OK);
        ASSERT_EQ(sound->getSubSound(0, &sub), ZEVO_OK);
        ASSERT_EQ(sub->seekData(0), ZEVO_OK);
        EXPECT_TRUE(readAllSamples(sub, 4096) == alone) << "as a stream";
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
}

INSTANTIATE_TEST_SUITE_P(Mpeg1, Vqz5Mpeg, ::testing::Values(kSubs), [](const auto&) { return std::string("EverySub"); });
INSTANTIATE_TEST_SUITE_P(Mpeg2And25LayerIII, Vqz5Mpeg, ::testing::Values(kLsfSubs),
                         [](const auto&) { return std::string("EverySub"); });

} // namespace
