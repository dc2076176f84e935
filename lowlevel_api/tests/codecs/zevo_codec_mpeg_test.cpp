// The MPEG codec through the engine: files made by lame and twolame from PCM the test writes decode like
// libmpg123 (also after seeks), lengths from Xing tags and frame tables, the first-frame search limits,
// stray tags between frames, RIFF-wrapped MPEG data and rate changes.
#include "zevo.h"
#include "zevo_codec.h"
#include "zevo_codec_mpeg.h"
#include "zevo_codec_test_support.h"
#include "zevo_mpeg_decoder.h"
#include "zevo_mpeg_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// Each test gets a fresh engine and temp folder. Google Test runs TearDown even after SetUp fails
// fatally, so a null mSystem means that the engine never started and there is nothing to release.
class MpegCodec : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mSystem, 4)); }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    // Failures are reported with EXPECT because ASSERT cannot be used in a function that returns a
    // value; the path comes back either way. Every call overwrites in.wav, and output of the same
    // name too, so a test that needs two encoded files at once must pass different names.
    std::string make(const char* tool, const char* options, unsigned int rate, unsigned int channels,
        unsigned int frames, const std::string& name = "made.mpg")
    {
        const std::string wav = mFolder.file("in.wav"), out = mFolder.file(name);
        EXPECT_TRUE(
            writePcmWav(wav, mpegTestSignal(frames, channels, rate, rate + channels), channels, rate));
        EXPECT_TRUE(encodeMpeg(tool, options, wav, out)) << "scripts/setup.sh installs lame and twolame";
        return out;
    }

    std::string write(const Bytes& bytes, const std::string& name)
    {
        const std::string path = mFolder.file(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // 6002 is no multiple of 576 or 1152, so the reads do not line up with MPEG frames and the
    // decoder has to carry the rest of a frame over to the next call.
    static std::vector<short> readAll(Sound* sound) { return ZevoTest::readAllSamples(sound, 3001 * 2); }

    // The largest difference to the reference from sample `from` on (interleaved indices).
    static double worstDifference(const std::vector<short>& ours, const MpegReference& ref, size_t from = 0)
    {
        double worst = 0;
        // Only the overlap is compared: an empty or short `ours` gives a small result, so callers
        // check the sample count separately. The reference is floating point and is scaled by
        // 32767 to 16-bit units first.
        for (size_t i = 0; i < ours.size() && from + i < ref.samples.size(); ++i)
            worst = std::max(worst, std::fabs(ours[i] - 32767.0 * ref.samples[from + i]));
        return worst;
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
};

// Copies the half-open range [from, to), so passing the start offsets of two frames yields whole
// frames. It needs from <= to <= b.size().
Bytes slice(const Bytes& b, size_t from, size_t to)
{
    return Bytes(b.begin() + (long)from, b.begin() + (long)to);
}

} // namespace

TEST_F(MpegCodec, StreamsMatchLibmpg123AlsoAfterSeeks)
{
    struct Case
    {
        const char* what;
        const char* tool;
        const char* options;
        unsigned int rate;
        unsigned int channels;
    };
    const Case cases[] = {
        { "MP3 CBR stereo", "lame", "-b 128 -m s", 44100, 2 },
        { "MP3 VBR joint stereo", "lame", "-V 2 -m j", 44100, 2 },
        { "MP3 MPEG-2 mono", "lame", "-b 32 -m m", 22050, 1 },
        { "MP3 MPEG-2.5 stereo", "lame", "-b 24 -m j", 8000, 2 },
        { "MP2 stereo", "twolame", "-b 256 -m s", 44100, 2 },
        { "MP2 MPEG-2 joint stereo", "twolame", "-b 96 -m j", 24000, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three seconds keep every seek target below in range: the shortest case has 8000 * 3 =
        // 24000 frames of signal, and the seek to 20000 reads on to 22000.
        const std::string path = make(c.tool, c.options, c.rate, c.channels, c.rate * 3);
        const MpegReference ref = mpg123Decode(path);
        ASSERT_TRUE(ref.ok);
        const unsigned int refFrames = (unsigned int)(ref.samples.size() / c.channels);

        for (unsigned int mode : { 0u, (unsigned int)ZEVO_ACCURATETIME }) {
            SCOPED_TRACE(mode ? "accurate time" : "plain");
            Sound* sound = nullptr;
            ASSERT_EQ(
                mSystem->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY | mode, nullptr, &sound),
                ZEVO_OK);
            int type = 0, format = 0, channels = 0;
            ASSERT_EQ(sound->getFormat(&type, &format, &channels, nullptr), ZEVO_OK);
            EXPECT_EQ(type, ZEVO_SOUND_TYPE_MPEG);
            EXPECT_EQ(format, ZEVO_SOUND_FORMAT_PCM16);
            EXPECT_EQ(channels, (int)c.channels);
            float rate = 0;
            ASSERT_EQ(sound->getDefaults(&rate, nullptr), ZEVO_OK);
            EXPECT_EQ(rate, (float)c.rate);
            unsigned int length = 0;
            ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            // Without accurate time the length may be an estimate, as for the MP2 files, which
            // carry no Xing tag, so only the frame table's length must match exactly.
            if (mode) {
                EXPECT_EQ(length, refFrames);
            }

            const std::vector<short> all = readAll(sound);
            EXPECT_EQ(all.size(), ref.samples.size());
            // The limit is in 16-bit steps: it leaves room for rounding to integers and small
            // arithmetic differences, but not for a wrong or shifted sample.
            EXPECT_LT(worstDifference(all, ref), 1.5);

            if (mode) {
                // With the frame table every seek lands on its sample, the pre-roll rebuilding the state.
                for (unsigned int at : { 0u, 1u, 1151u, 10000u, 20000u, refFrames - 3000 }) {
                    // The stream was read to its end above, so the first seek goes backwards. 1
                    // lies inside the first frame and 1151 is the last sample of a 1152-sample
                    // frame, so the read from there crosses into the next. The last target leaves
                    // 3000 frames for a read of 2000.
                    SCOPED_TRACE(at);
                    ASSERT_EQ(sound->seekData(at), ZEVO_OK);
                    std::vector<short> got(2000 * c.channels);
                    unsigned int read = 0;
                    // readData counts bytes, hence two per 16-bit sample here and in the check of
                    // `read`.
                    ASSERT_EQ(sound->readData(got.data(), (unsigned int)got.size() * 2, &read), ZEVO_OK);
                    ASSERT_EQ(read, got.size() * 2);
                    EXPECT_LT(worstDifference(got, ref, (size_t)at * c.channels), 1.5);
                }
            }
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
    }
}

TEST_F(MpegCodec, LengthsOfXingFilesAndEstimates)
{
    // A VBR file's Xing tag counts its frames (the tag frame itself is no audio).
    const std::string vbr = make("lame", "-V 3", 44100, 2, 44100 * 2);
    const MpegReference ref = mpg123Decode(vbr);
    ASSERT_TRUE(ref.ok);
    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound(vbr.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
    unsigned int length = 0;
    ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, (unsigned int)(ref.samples.size() / 2));
    // The length is in whole MPEG frames and is not trimmed to the source: the 88200 samples put
    // in would be 76.56 frames and fail here.
    EXPECT_EQ(length % 1152, 0u);
    // Seeks interpolate in the tag's table of contents: they succeed and land near their target.
    ASSERT_EQ(sound->seekData(length / 2), ZEVO_OK);
    std::vector<short> got(4000);
    unsigned int read = 0;
    EXPECT_EQ(sound->readData(got.data(), 8000, &read), ZEVO_OK);
    EXPECT_EQ(read, 8000u);
    EXPECT_EQ(sound->release(), ZEVO_OK);

    // An MPEG-2 file's tag counts frames of 576 samples.
    const std::string lsf = make("lame", "-V 5", 22050, 1, 22050 * 2, "lsf.mpg");
    const MpegReference lsfRef = mpg123Decode(lsf);
    ASSERT_EQ(mSystem->createSound(lsf.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
    ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    // The file is mono, so interleaved samples and PCM frames are the same number and nothing is
    // divided.
    EXPECT_EQ(length, (unsigned int)lsfRef.samples.size());
    EXPECT_EQ(sound->release(), ZEVO_OK);

    // A tag counting more frames than the file's bytes can hold is not believed, so that a few KB do not size a
    // sample of hundreds of MB: the length is the estimate of a file without a tag.
    {
        Bytes cut = readFile(vbr);
        const auto vbrFrames = mpegFrameList(cut);
        ASSERT_GT(vbrFrames.size(), 8u);
        // Keeps frames 0 to 5: the tag frame and five audio frames. A claim of 5 is therefore
        // exactly true, while 100000 cannot fit.
        cut.resize(vbrFrames[6].first);
        const size_t tag = vbrFrames[0].first + 4 + 32; // MPEG-1 stereo: the tag follows 32 bytes of side data
        // LAME writes "Xing" for VBR and "Info" for CBR. Finding either proves the offset before
        // bytes relative to it are patched.
        ASSERT_EQ(memcmp(&cut[tag], "Xing", 4) == 0 || memcmp(&cut[tag], "Info", 4) == 0, true);
        for (unsigned int claimed : { 5u, 100000u }) {
            SCOPED_TRACE(claimed);
            // The frame count follows the 4-byte identifier and 4 bytes of flags, high byte first:
            // 100000 is written as 00 01 86 A0.
            for (int i = 0; i < 4; i++)
                cut[tag + 8 + i] = (uint8_t)(claimed >> (24 - 8 * i));
            const std::string path = write(cut, "claims.mp3");
            ASSERT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
            ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            // The estimate rounds the first frame's size up to even, divides the file size by it
            // rounding up, and adds one frame. For instance a 417-byte frame becomes 418, and 2000
            // bytes give 5 + 1 = 6 frames, or 6912 samples.
            const size_t even = (vbrFrames[0].second + 1) & ~(size_t)1;
            EXPECT_EQ(length, claimed == 5u ? 5u * 1152 : (unsigned int)(((cut.size() + even - 1) / even + 1) * 1152));
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
    }

    // Without a tag the length is estimated from the first frame's size.
    const std::string mp2 = make("twolame", "-b 192", 48000, 2, 48000, "plain.mp2");
    const Bytes bytes = readFile(mp2);
    const auto frames = mpegFrameList(bytes);
    ASSERT_GT(frames.size(), 10u);
    ASSERT_EQ(mSystem->createSound(mp2.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
    ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    // At 192 kbit/s and 48000 Hz a Layer II frame has 144 * 192000 / 48000 = 576 bytes, already
    // even, so the rounding changes nothing here.
    const size_t even = (frames[0].second + 1) & ~(size_t)1;
    EXPECT_EQ(length, (unsigned int)(((bytes.size() + even - 1) / even + 1) * 1152));
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST_F(MpegCodec, FileEdgeCases)
{
    const std::string source = make("lame", "-b 128 -m j", 44100, 2, 44100);
    const Bytes mp3 = readFile(source);
    const auto frames = mpegFrameList(mp3);
    ASSERT_GT(frames.size(), 20u);
    // The audio without lame's Info frame, and its reference decode.
    const Bytes audio = slice(mp3, frames[1].first, mp3.size());
    const std::string audioPath = write(audio, "audio.mp3");
    const MpegReference ref = mpg123Decode(audioPath);
    ASSERT_TRUE(ref.ok);

    Bytes tagBlock(128, 0);
    memcpy(tagBlock.data(), "TAG", 3);
    // Frames 1 to 5, a 128-byte block, the remaining frames and a second block. The case expects
    // the full reference, so skipping a block may not cost or alter a sample.
    Bytes withTag = slice(mp3, frames[1].first, frames[6].first);
    append(withTag, tagBlock);
    append(withTag, slice(mp3, frames[6].first, mp3.size()));
    append(withTag, tagBlock);

    Bytes riff55 = riffWave({ fmtChunk(0x55, 2, 44100, 0), chunk("data", audio) });

    struct Case
    {
        const char* what;
        Bytes bytes;
        unsigned int mode;
        ZEVO_RESULT open;
        size_t samples; // interleaved samples read, compared with the reference when it is its size
    };
    // The filler byte 0x11 cannot start a frame, since an MPEG sync word begins with 0xFF; the
    // search has to reach the real audio.
    auto garbage = [&](size_t n) {
        Bytes b(n, 0x11);
        append(b, audio);
        return b;
    };
    // The 4000 and 5000 byte cases bracket the default search limit, and ZEVO_MPEGSEARCH lifts it
    // for the same 5000 bytes. The single frame must give all its 1152 samples per channel
    // although no second frame confirms it.
    const Case cases[] = {
        { "4000 bytes of garbage first", garbage(4000), 0, ZEVO_OK, ref.samples.size() },
        { "5000 bytes of garbage first", garbage(5000), 0, ZEVO_ERR_FORMAT, 0 },
        { "5000 bytes of garbage, whole-file search", garbage(5000), ZEVO_MPEGSEARCH, ZEVO_OK,
            ref.samples.size() },
        { "one frame", slice(mp3, frames[1].first, frames[2].first), 0, ZEVO_OK, 1152 * 2 },
        { "TAG blocks between and after frames", withTag, 0, ZEVO_OK, ref.samples.size() },
        { "RIFF/WAVE with format tag 0x55", riff55, 0, ZEVO_OK, ref.samples.size() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write(c.bytes, "case.bin");
        Sound* sound = nullptr;
        ASSERT_EQ(
            mSystem->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY | c.mode, nullptr, &sound),
            c.open);
        if (c.open != ZEVO_OK)
            continue;
        int type = 0;
        ASSERT_EQ(sound->getFormat(&type, nullptr, nullptr, nullptr), ZEVO_OK);
        EXPECT_EQ(type, ZEVO_SOUND_TYPE_MPEG);
        const std::vector<short> all = readAll(sound);
        EXPECT_EQ(all.size(), c.samples);
        // The single-frame case has fewer samples than the reference, so for it only the count is
        // checked.
        if (c.samples == ref.samples.size()) {
            EXPECT_LT(worstDifference(all, ref), 1.5);
        }
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }

    // A RIFF/WAVE file of another format tag is not MPEG.
    CodecGlobals globals;
    OpenedCodec codec;
    // The codec is opened directly because, through the engine, another codec could accept a PCM
    // WAVE file. The data chunk is the same audio that opened under tag 0x55, so the refusal comes
    // from the fmt chunk.
    EXPECT_EQ(codec.open(
                  CodecMPEG::getDescription(), riffWave({ fmtChunk(1, 2, 44100, 16), chunk("data", audio) })),
        ZEVO_ERR_FORMAT);
}

TEST_F(MpegCodec, RateChangeBecomesATag)
{
    const Bytes a = readFile(make("lame", "-b 64 -m m", 44100, 1, 44100, "a.mp3"));
    const Bytes b = readFile(make("lame", "-b 64 -m m", 48000, 1, 48000, "b.mp3"));
    const auto fa = mpegFrameList(a), fb = mpegFrameList(b);
    ASSERT_GT(fa.size(), 2u);
    ASSERT_GT(fb.size(), 2u);
    // Both Info frames are left out, so no tag describes only one half and the stream changes from
    // 44100 to 48000 Hz between two audio frames.
    Bytes joined = slice(a, fa[1].first, a.size());
    append(joined, slice(b, fb[1].first, b.size()));
    const std::string path = write(joined, "joined.mp3");
    Sound* sound = nullptr;
    ASSERT_EQ(
        mSystem->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK);
    ZEVO_TAGINFO tag;
    // The tag arises while decoding passes the join, so it must be absent after opening and
    // present only after the whole stream is read.
    EXPECT_NE(sound->findTag("Sample Rate Change", 0, &tag), ZEVO_OK);
    const std::vector<short> all = readAll(sound);
    // The sound is mono: all of the first second and most of the second one must come out, so
    // decoding may not stop at the join.
    EXPECT_GT(all.size(), 44100u + 40000u);
    ASSERT_EQ(sound->findTag("Sample Rate Change", 0, &tag), ZEVO_OK);
    EXPECT_EQ(tag.datatype, ZEVO_TAGDATATYPE_FLOAT);
    ASSERT_EQ(tag.datalen, 4u);
    EXPECT_EQ(*(float*)tag.data, 48000.0f);
    EXPECT_NE(sound->findTag("Sample Rate Change", 1, &tag), ZEVO_OK) << "one tag, holding the latest rate";
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST(MpegCodecSeek, PreRollOfFilesAndContainerData)
{
    // Layer II frames of 1152 samples, no Xing tag and no frame table: seeks compute the frame from the
    // average frame size and decode 9 frames before the target (3 for container data).
    TempFolder folder;
    const std::string wav = folder.file("in.wav"), mp2 = folder.file("in.mp2");
    ASSERT_TRUE(writePcmWav(wav, mpegTestSignal(48000 * 2, 2, 48000, 5), 2, 48000));
    // At 48000 Hz and 192 kbit/s all frames have the same 576 bytes, so the average size gives
    // exact frame positions and the result can be compared sample by sample.
    ASSERT_TRUE(encodeMpeg("twolame", "-b 192", wav, mp2));
    const MpegReference ref = mpg123Decode(mp2);
    ASSERT_TRUE(ref.ok);
    CodecGlobals globals;
    for (bool container : { false, true }) {
        SCOPED_TRACE(container ? "container data" : "file");
        OpenedCodec opened;
        ASSERT_EQ(opened.open(CodecMPEG::getDescription(), readFile(mp2)), ZEVO_OK);
        CodecMPEG* codec = static_cast<CodecMPEG*>(opened.codec());
        // The flag is set after opening, so both rounds open the same bytes in the same way and
        // differ only in how they seek.
        if (container)
            codec->mFlags |= CODEC_FLAG_IN_CONTAINER;
        // 10000 lies in frame 8 (9216 to 10367), so fewer than 9 frames precede it and the
        // pre-roll is cut short by the file's start. 20000 lies in frame 17 and 50000 in frame 43,
        // with room for all of it.
        for (unsigned int at : { 0u, 10000u, 20000u, 50000u }) {
            SCOPED_TRACE(at);
            ASSERT_EQ(codec->setPosition(0, at, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            std::vector<short> got(1152 * 2);
            unsigned int read = 0;
            // Unlike Sound::readData, the codec's read counts PCM frames: 1152 of them fill the
            // 2304 shorts.
            ASSERT_EQ(codec->read(got.data(), 1152, &read), ZEVO_OK);
            ASSERT_EQ(read, 1152u);
            double worst = 0;
            for (size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::fabs(got[i] - 32767.0 * ref.samples[(size_t)at * 2 + i]));
            EXPECT_LT(worst, 1.5);
        }
    }
}

TEST(MpegCodecThreads, OpeningOnSeveralThreadsAtOnceBuildsTheTablesOnce)
{
    TempFolder folder;
    const std::string wav = folder.file("in.wav"), mp3 = folder.file("in.mp3");
    ASSERT_TRUE(writePcmWav(wav, mpegTestSignal(22050, 2, 22050, 9), 2, 22050));
    ASSERT_TRUE(encodeMpeg("lame", "-b 64", wav, mp3));
    const Bytes bytes = readFile(mp3);
    CodecGlobals globals;
    // Both vectors have their full size before the threads start and each thread writes only its
    // own element, so no lock is needed.
    std::vector<std::vector<short>> outputs(6);
    // Starting from an error value makes a thread that never stores its result fail the checks.
    std::vector<ZEVO_RESULT> results(6, ZEVO_ERR_INTERNAL);
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&, i] {
            // Each thread has its own codec and shares only the input bytes and the global state.
            // Results are stored and checked after the join instead of being asserted here, where
            // a fatal failure would end only this lambda.
            OpenedCodec opened;
            results[i] = opened.open(CodecMPEG::getDescription(), bytes);
            if (results[i] != ZEVO_OK)
                return;
            std::vector<short> buffer(1152 * 2 * 4);
            unsigned int read = 0;
            results[i] = opened.codec()->read(buffer.data(), 1152 * 4, &read);
            // Cutting the buffer to what was read lets the size check below expose a short read,
            // which zero padding would hide.
            buffer.resize((size_t)read * 2);
            outputs[i] = buffer;
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(results[i], ZEVO_OK) << i;
        EXPECT_EQ(outputs[i].size(), 1152u * 2 * 4) << i;
        // The first thread's output is the yardstick: a codec that decoded with half-built tables
        // would differ from the others.
        EXPECT_TRUE(outputs[i] == outputs[0]) << i;
    }
}
