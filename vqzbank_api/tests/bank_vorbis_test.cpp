// Vorbis containers built through the encoder library and played by the engine's own decoder: round trips with
// quality floors, the stored setup record and seek table, seeks equal to a continuous decode, shared setups,
// and damaged packets and records.
#include "bank_container_view.h"
#include "vqzbank.h"
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_codec_vorbis.h"
#include "zevo_crc32.h"
#include "zevo_test_support.h"
#include "zevo_vorbis_setups.h"
#include "zevo_vqz5_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>
#include <vorbis/vorbisenc.h>

using namespace ZevoTest;

namespace {

const double kPi = 3.14159265358979323846;

/// Two partials per channel and a slow sweep: tonal content a perceptual coder keeps well.
std::vector<int16_t> toneSignal(unsigned int frames, int channels, int rate)
{
    // Samples are interleaved: frame i of channel c sits at i * channels + c, the order that
    // writeWav stores and decode returns.
    std::vector<int16_t> out((size_t)frames * (size_t)channels);
    for (unsigned int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++) {
            const double t = (double)i / rate;
            // The amplitudes add up to at most 0.6, so the rounded value stays within about 19660
            // and fits 16 bits. The second partial has the phase (660 + 200t)t, whose frequency
            // rises by 400 Hz a second: channel 0 goes from 660 Hz to 1260 Hz in 1.5 s.
            const double v = 0.4 * std::sin(2 * kPi * (220.0 + 55.0 * c) * t)
                + 0.2 * std::sin(2 * kPi * (660.0 + 30.0 * c + 200.0 * t) * t);
            out[(size_t)i * (size_t)channels + (size_t)c] = (int16_t)std::lround(v * 32767.0);
        }
    return out;
}

// A loop is written only when loopEnd is not zero, so the default arguments give a plain file with
// just the format and data chunks. The loop chunk goes before the data.
bool writeWav(const std::string& path, int channels, int rate, const std::vector<int16_t>& samples,
              unsigned int loopStart = 0, unsigned int loopEnd = 0)
{
    Bytes data;
    for (int16_t v : samples)
        putLE16(data, (uint16_t)v);
    std::vector<Bytes> chunks = { fmtChunk(1, (unsigned)channels, (unsigned)rate, 16) };
    if (loopEnd)
        chunks.push_back(smplChunk(1, loopStart, loopEnd));
    chunks.push_back(chunk("data", data));
    return writeFile(path, riffWave(chunks));
}

double snrDb(const std::vector<int16_t>& ref, const std::vector<int16_t>& got)
{
    // Only the common length is compared, and a missing tail costs nothing in the ratio, so
    // callers check the sizes first. A signal power 100 times the noise power gives 20 dB. With no
    // difference at all the division is avoided and 200 stands for a perfect match; two empty
    // inputs give 200 as well.
    double s = 0, n = 0;
    for (size_t i = 0; i < ref.size() && i < got.size(); i++) {
        s += (double)ref[i] * ref[i];
        const double d = (double)ref[i] - (double)got[i];
        n += d * d;
    }
    return n == 0 ? 200.0 : 10.0 * std::log10(s / n);
}

/// The sub-sound's Vorbis record (CRC, table size, entries) and the data area of a built container.
struct Layout
{
    size_t recordAt = 0; // file offset of the record's payload
    // 8 bytes for the CRC and the table size, plus 8 for each seek entry: two entries make 24.
    uint32_t recordBytes = 0;
    size_t dataAt = 0; // file offset of sub-sound 0's data
};

Layout layoutOf(const Bytes& file)
{
    // The view is asked for the Vorbis setup chunk, so chunkAt and chunkBytes describe that
    // record.
    const ContainerView v = viewContainer(file, Zevo::Vqz5::CHUNK_VORBIS_SETUP);
    Layout l;
    l.recordAt = v.chunkAt;
    l.recordBytes = v.chunkBytes;
    l.dataAt = v.dataAt;
    return l;
}

// Takes an absolute file offset and does no range check of its own, so a caller adds recordAt or
// dataAt and makes sure that four bytes are there.
uint32_t le32(const Bytes& b, size_t at) { return Zevo::Vqz5::getLE32(b.data() + at); }

class BankVorbis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper only leaves the helper; the wrapper makes SetUp stop
        // too, so no test body runs without an engine.
        ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mEngine, 4));
        ASSERT_EQ(VQZBank_Init(0, VQZBANK_INIT_NORMAL, 2, mFolder.file("cache").c_str()), VQZBANK_RESULT_OK);
    }
    // GoogleTest calls this even when SetUp has failed, which is why the engine pointer is tested
    // before its release.
    void TearDown() override
    {
        VQZBank_Release();
        if (mEngine) {
            EXPECT_EQ(mEngine->release(), ZEVO_OK);
        }
    }

    /// Builds one Vorbis container of a source; the result of the build.
    int build(const std::vector<int16_t>& source, int channels, int rate, unsigned int quality,
              const std::string& name, unsigned int loopStart = 0, unsigned int loopEnd = 0)
    {
        // The source and the container take their names from the same argument, so a test that
        // builds in a loop under one name uses the same two paths on each turn.
        const std::string wav = mFolder.file(name + ".wav");
        EXPECT_TRUE(writeWav(wav, channels, rate, source, loopStart, loopEnd));
        // The description holds pointers only: wav and path must stay alive until VQZBank_Build
        // returns.
        const char* path = wav.c_str();
        VQZBANK_SUBSOUND_DESC desc;
        // Fields that are not set below are zero for the build.
        memset(&desc, 0, sizeof(desc));
        desc.sourcePaths = &path;
        desc.sourceCount = 1;
        return VQZBank_Build(&desc, 1, VQZBANK_FORMAT_VORBIS, VQZBANK_BUILD_NOSEAMLESSLOOP, quality, nullptr,
                             mFolder.file(name + ".vqz").c_str());
    }

    /// The engine's decode of sub-sound 0 from `from`, as a stream (or as a sample when asked).
    std::vector<int16_t> decode(const std::string& bank, int channels, unsigned int from, unsigned int frames,
                                unsigned int mode = ZEVO_CREATESTREAM, ZEVO_RESULT* failure = nullptr)
    {
        // With failure given, an error of opening, seeking or reading a stream goes there and the
        // test goes on, which the damage tests need. Without it the same error fails the test.
        Zevo::Sound* sound = nullptr;
        Zevo::Sound* sub = nullptr;
        std::vector<int16_t> out((size_t)frames * (size_t)channels);
        ZEVO_RESULT r = mEngine->createSound(bank.c_str(), mode, nullptr, &sound);
        if (r != ZEVO_OK) {
            if (failure)
                *failure = r;
            else
                ADD_FAILURE() << "createSound: " << r;
            // No sound came into being, so there is nothing to release on this path.
            return {};
        }
        EXPECT_EQ(sound->getSubSound(0, &sub), ZEVO_OK);
        if (mode & ZEVO_CREATESTREAM) {
            unsigned int read = 0;
            // The seek counts in frames, while the read below counts in bytes, two for each
            // sample. A failed seek skips the read, leaves read at 0 and so returns an empty
            // vector.
            r = sub->seekData(from);
            if (r == ZEVO_OK)
                r = sub->readData(out.data(), (unsigned)(out.size() * 2), &read);
            if (failure)
                *failure = r;
            else
                EXPECT_EQ(r, ZEVO_OK);
            // Cut to what was really delivered, so that a short read shows up as a wrong size and
            // not as trailing zeros.
            out.resize(read / 2);
        } else {
            void *p1 = nullptr, *p2 = nullptr;
            unsigned int l1 = 0, l2 = 0;
            // Offset and length are bytes of 16-bit samples: frame 100 of a stereo sound starts at
            // byte 400.
            EXPECT_EQ(sub->lock(from * 2u * (unsigned)channels, (unsigned)(out.size() * 2), &p1, &p2, &l1, &l2),
                      ZEVO_OK);
            // Only a lock that gives the whole range in one piece is copied. Otherwise the output
            // keeps its zeros and the caller's comparison fails.
            if (p1 && l1 == out.size() * 2)
                memcpy(out.data(), p1, l1);
            sub->unlock(p1, p2, l1, l2);
        }
        // The sub-sound was obtained from this sound and gets no release of its own; it must not
        // be used after this.
        sound->release();
        return out;
    }

    TempFolder mFolder;
    Zevo::System* mEngine = nullptr;
};

struct RoundTrip
{
    const char* name;
    int rate, channels;
    unsigned int quality;
    double floorDb; // the least signal-to-noise ratio of the decode against the source
};

// Joins the engine fixture with the parameter interface, so each value gets its own engine, folder
// and library start.
class BankVorbisRoundTrip : public BankVorbis, public ::testing::WithParamInterface<RoundTrip>
{};

TEST_P(BankVorbisRoundTrip, DecodesCloseToTheSourceAsStreamAndSample)
{
    const RoundTrip& c = GetParam();
    // One and a half seconds: 66150 frames at 44100 Hz, 12000 at 8000 Hz. The sound is thus longer
    // than a second and does not end on a whole one.
    const unsigned int frames = (unsigned)c.rate * 3 / 2;
    const std::vector<int16_t> source = toneSignal(frames, c.channels, c.rate);
    ASSERT_EQ(build(source, c.channels, c.rate, c.quality, "t"), VQZBANK_RESULT_OK);
    const std::string bank = mFolder.file("t.vqz");
    const std::vector<int16_t> stream = decode(bank, c.channels, 0, frames);
    // Must come before the ratio, which ignores a missing tail.
    ASSERT_EQ(stream.size(), source.size());
    EXPECT_GT(snrDb(source, stream), c.floorDb);
    const std::vector<int16_t> sample = decode(bank, c.channels, 0, frames, ZEVO_CREATESAMPLE);
    // Both paths have to agree to the last bit; the quality floor applies to the comparison with
    // the source only.
    EXPECT_EQ(sample, stream) << "a sample decodes as the stream does";
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, BankVorbisRoundTrip,
    ::testing::Values(RoundTrip { "Stereo44kQ50", 44100, 2, 50, 20.0 }, RoundTrip { "Mono22kQ100", 22050, 1, 100, 25.0 },
                      RoundTrip { "Mono8kQ1", 8000, 1, 1, 6.0 }, RoundTrip { "SixChannels48kQ50", 48000, 6, 50, 20.0 }),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

/// The setup header libvorbisenc makes for a configuration with a libvorbis quality, as the encoder sets it up.
uint32_t setupCrc(int rate, int channels, float quality)
{
    // Goes straight to the library and not through the bank builder, which makes the CRC an
    // independent expectation for the one stored in a container.
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_setup_vbr(&vi, channels, rate, quality);
    int coupling = channels <= 2 ? 1 : 0;
    // The coupling choice has to be made between the quality setup and vorbis_encode_setup_init,
    // which fixes the configuration.
    vorbis_encode_ctl(&vi, OV_ECTL_COUPLING_SET, &coupling);
    vorbis_encode_setup_init(&vi);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    ogg_packet h[3];
    // The three packets are the identification, comment and setup headers, in this order; only the
    // third is stored in a container by its CRC.
    vorbis_analysis_headerout(&vd, &vc, &h[0], &h[1], &h[2]);
    // The packet memory belongs to the analysis state, so the CRC is taken before vorbis_dsp_clear
    // frees it. The info is cleared last because the analysis state refers to it.
    const uint32_t crc = Zevo::crc32(h[2].packet, (size_t)h[2].bytes);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return crc;
}

struct QualityCase
{
    unsigned int quality;
    int channels;
    // The value that EncoderLibrary::setup computes as (quality - 1) / 90 - 0.1: quality 50 gives
    // 49 / 90 - 0.1 = 0.444, and 100 gives 1.0.
    float libraryQuality;
    // Only selects the extra comparison with mono; setupCrc derives the coupling itself from the
    // channel count.
    int coupling;
};

TEST_F(BankVorbis, QualityAndCouplingReachTheLibrary)
{
    // Quality 0 encodes as 1; 100 is the library's top quality; three or more channels are uncoupled.
    const QualityCase cases[] = { { 1, 2, -0.1f, 1 }, { 100, 2, 1.0f, 1 }, { 0, 1, -0.1f, 1 }, { 50, 3, 0.4444444f, 0 } };
    for (const QualityCase& c : cases) {
        SCOPED_TRACE(c.quality);
        const std::vector<int16_t> source = toneSignal(8000, c.channels, 32000);
        ASSERT_EQ(build(source, c.channels, 32000, c.quality, "q"), VQZBANK_RESULT_OK);
        const Bytes file = readFile(mFolder.file("q.vqz"));
        const Layout l = layoutOf(file);
        // The CRC and the table size take 8 bytes; a shorter record would make the read below land
        // in something else.
        ASSERT_GE(l.recordBytes, 8u);
        EXPECT_EQ(le32(file, l.recordAt), setupCrc(32000, c.channels, c.libraryQuality));
        if (c.coupling == 0) {
            // Without coupling the setup does not depend on the number of channels, so three
            // channels and one must lead to the same CRC. That lets one stored setup serve many
            // channel counts.
            EXPECT_EQ(le32(file, l.recordAt), setupCrc(32000, 1, c.libraryQuality)) << "uncoupled shares mono's";
        }
    }
}

TEST_F(BankVorbis, SeekTableHoldsOneEntryPerWholeSecond)
{
    struct Case
    {
        unsigned int frames;
        uint32_t entries;
    };
    // 110250 frames at 44100 Hz are 2.5 s and cross seconds 1 and 2, hence two entries. 30000
    // frames end before the first second, so the table is empty but its size word is still
    // written.
    const Case cases[] = { { 44100 * 5 / 2, 2 }, { 30000, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        ASSERT_EQ(build(toneSignal(c.frames, 2, 44100), 2, 44100, 40, "s"), VQZBANK_RESULT_OK);
        const Bytes file = readFile(mFolder.file("s.vqz"));
        const Layout l = layoutOf(file);
        EXPECT_EQ(l.recordBytes, 8 + 8 * c.entries);
        EXPECT_EQ(le32(file, l.recordAt + 4), 8 * c.entries);
        // The container stores the CRC and not the setup packet, so the engine must find the setup
        // in its own table to play the sound.
        EXPECT_NE(nullptr, Zevo::findPackedCodecSetup(le32(file, l.recordAt)));
        for (uint32_t k = 0; k < c.entries; k++) {
            // An entry is a frame position followed by a byte offset. Entry 1 has its position at
            // byte 16 of the record and its offset at byte 20.
            const uint32_t position = le32(file, l.recordAt + 8 + 8 * k);
            const uint32_t offset = le32(file, l.recordAt + 12 + 8 * k);
            // The packet before the crossing of second k + 1: its start lies before that second.
            EXPECT_LT(position, (k + 1) * 44100u);
            // The position may lie less than 2048 frames before the second: for entry 0 it falls
            // between 42053 and 44099.
            EXPECT_GT(position + 2048, (k + 1) * 44100u);
            // Guards the three bytes read next: the two of the length and the first of the packet.
            ASSERT_LT(l.dataAt + offset + 2, file.size());
            // Offsets count from the start of the data area, and a packet is preceded by its
            // length as a 16-bit little-endian number.
            const uint32_t length = file[l.dataAt + offset] | (file[l.dataAt + offset + 1] << 8);
            EXPECT_GT(length, 0u);
            // In Vorbis the lowest bit of a packet's first byte is 0 for audio and 1 for headers,
            // so a wrong offset has a fair chance of being noticed here.
            EXPECT_EQ(file[l.dataAt + offset + 2] & 1, 0) << "an audio packet starts there";
        }
    }
}

TEST_F(BankVorbis, EqualConfigurationsGiveEqualSetupCrcs)
{
    // The two sounds differ in length and loudness but share rate, channels and quality. The CRC
    // must follow from these three settings alone, or containers could not share a setup.
    ASSERT_EQ(build(toneSignal(20000, 2, 24000), 2, 24000, 70, "a"), VQZBANK_RESULT_OK);
    std::vector<int16_t> other = toneSignal(30000, 2, 24000);
    for (int16_t& v : other)
        v = (int16_t)(v / 3);
    ASSERT_EQ(build(other, 2, 24000, 70, "b"), VQZBANK_RESULT_OK);
    const Bytes a = readFile(mFolder.file("a.vqz")), b = readFile(mFolder.file("b.vqz"));
    EXPECT_EQ(le32(a, layoutOf(a).recordAt), le32(b, layoutOf(b).recordAt));
}

TEST_F(BankVorbis, SeeksEqualAContinuousDecodeBitForBit)
{
    const int rate = 44100, channels = 2;
    const unsigned int frames = rate * 4 + 1234;
    ASSERT_EQ(build(toneSignal(frames, channels, rate), channels, rate, 50, "k"), VQZBANK_RESULT_OK);
    const std::string bank = mFolder.file("k.vqz");
    // The reference is a single read from frame 0 to the end; each part below comes from a newly
    // opened sound, so no decoder state carries over from one target to the next.
    const std::vector<int16_t> whole = decode(bank, channels, 0, frames);
    ASSERT_EQ(whole.size(), (size_t)frames * channels);
    // Chosen around the places where a seek changes its starting point: one frame before, on and
    // after seconds 1, 2 and 4, then points inside the first blocks, between entries and close to
    // the end.
    const unsigned int targets[] = { 1, 577, 44099, 44100, 44101, 88199, 88200, 88201, 110250, 132300, 176399,
                                     176400, 176401, frames - 300, 2048 + 13 };
    for (unsigned int target : targets) {
        SCOPED_TRACE(target);
        // Near the end fewer frames are left: frames - 300 reads 300, and 176400 of the 177634
        // reads 1234.
        const unsigned int count = std::min(4000u, frames - target);
        const std::vector<int16_t> part = decode(bank, channels, target, count);
        ASSERT_EQ(part.size(), (size_t)count * channels);
        // The target counts frames while the vectors hold samples, hence the factor of the
        // channels.
        EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + (ptrdiff_t)target * channels));
    }
}

TEST_F(BankVorbis, ContainersShareOneSetupReleasedByTheLastClose)
{
    ASSERT_EQ(build(toneSignal(9000, 1, 16000), 1, 16000, 30, "x"), VQZBANK_RESULT_OK);
    ASSERT_EQ(build(toneSignal(7000, 1, 16000), 1, 16000, 30, "y"), VQZBANK_RESULT_OK);
    // Counts are compared with this starting value, so setups that are already cached do not
    // disturb the test.
    const int before = Zevo::CodecVorbis::cachedCodecSetupCount();
    Zevo::Sound* a = nullptr;
    Zevo::Sound* b = nullptr;
    ASSERT_EQ(mEngine->createSound(mFolder.file("x.vqz").c_str(), ZEVO_CREATESTREAM, nullptr, &a), ZEVO_OK);
    ASSERT_EQ(mEngine->createSound(mFolder.file("y.vqz").c_str(), ZEVO_CREATESTREAM, nullptr, &b), ZEVO_OK);
    // Two open containers with equal settings add one cached setup, not two.
    EXPECT_EQ(Zevo::CodecVorbis::cachedCodecSetupCount(), before + 1);
    const Bytes file = readFile(mFolder.file("x.vqz"));
    // Read from the file while both sounds are open, so that the cache can be asked for this setup
    // after each release.
    const uint32_t crc = le32(file, layoutOf(file).recordAt);
    EXPECT_EQ(a->release(), ZEVO_OK);
    EXPECT_NE(nullptr, Zevo::CodecVorbis::findCodecSetup(crc)) << "the other container still uses it";
    EXPECT_EQ(b->release(), ZEVO_OK);
    // The second release drops the last use, and the setup has to leave the cache with it.
    EXPECT_EQ(nullptr, Zevo::CodecVorbis::findCodecSetup(crc));
    EXPECT_EQ(Zevo::CodecVorbis::cachedCodecSetupCount(), before);
}

/// The encoder library beside the test executable, with the functions a setup needs.
struct EncoderLibrary
{
    // Stays null when the library is not found; then the function pointers are null too and
    // complete() returns false.
    void* handle = nullptr;
    void (*infoInit)(vorbis_info*) = nullptr;
    void (*infoClear)(vorbis_info*) = nullptr;
    int (*setupVbr)(vorbis_info*, long, long, float) = nullptr;
    int (*ctl)(vorbis_info*, int, void*) = nullptr;
    int (*setupInit)(vorbis_info*) = nullptr;
    void (*commentInit)(vorbis_comment*) = nullptr;
    void (*commentClear)(vorbis_comment*) = nullptr;
    int (*analysisInit)(vorbis_dsp_state*, vorbis_info*) = nullptr;
    int (*headerout)(vorbis_dsp_state*, vorbis_comment*, ogg_packet*, ogg_packet*, ogg_packet*) = nullptr;
    void (*dspClear)(vorbis_dsp_state*) = nullptr;

    EncoderLibrary()
    {
        char exe[4096] = {};
        // readlink writes no terminating zero. The zeroed buffer and the size less one make sure
        // that the path ends properly.
        if (readlink("/proc/self/exe", exe, sizeof(exe) - 1) <= 0)
            return;
        std::string path(exe);
        // Keeps the folder with its slash and replaces the program's name: /a/b/tests becomes
        // /a/b/libvqzvorbis64.so.
        path = path.substr(0, path.rfind('/') + 1) + "libvqzvorbis64.so";
        // RTLD_NOW reports unresolved functions here and not at a later call; RTLD_LOCAL keeps the
        // library's symbols from being used to resolve those of libraries loaded later.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        // dlsym gives null for a missing name. Nothing is checked here; complete() does it for the
        // whole set.
        infoInit = (decltype(infoInit))dlsym(handle, "vorbis_info_init");
        infoClear = (decltype(infoClear))dlsym(handle, "vorbis_info_clear");
        setupVbr = (decltype(setupVbr))dlsym(handle, "vorbis_encode_setup_vbr");
        ctl = (decltype(ctl))dlsym(handle, "vorbis_encode_ctl");
        setupInit = (decltype(setupInit))dlsym(handle, "vorbis_encode_setup_init");
        commentInit = (decltype(commentInit))dlsym(handle, "vorbis_comment_init");
        commentClear = (decltype(commentClear))dlsym(handle, "vorbis_comment_clear");
        analysisInit = (decltype(analysisInit))dlsym(handle, "vorbis_analysis_init");
        headerout = (decltype(headerout))dlsym(handle, "vorbis_analysis_headerout");
        dspClear = (decltype(dspClear))dlsym(handle, "vorbis_dsp_clear");
    }
    // The function pointers are dead once the library is closed, so setup() can be used only
    // during the lifetime of this object.
    ~EncoderLibrary()
    {
        if (handle)
            dlclose(handle);
    }
    // Must hold before setup() is called, since that calls through the pointers without a check.
    bool complete() const
    {
        return infoInit && infoClear && setupVbr && ctl && setupInit && commentInit && commentClear && analysisInit
            && headerout && dspClear;
    }
    /// The setup packet of a configuration, as the encoder makes it.
    std::vector<uint8_t> setup(int rate, int channels, unsigned int quality)
    {
        vorbis_info vi;
        infoInit(&vi);
        std::vector<uint8_t> out;
        int coupling = channels <= 2 ? 1 : 0;
        // Quality must be 1 to 100: the subtraction is unsigned and would wrap at 0. The steps run
        // in this order, and the first one that fails ends the chain and leaves the result empty,
        // which the test reports with the configuration.
        if (setupVbr(&vi, channels, rate, (float)(quality - 1) * 0.011111111f - 0.1f) == 0
            && ctl(&vi, 0x41, &coupling) == 0 && setupInit(&vi) == 0) {
            vorbis_comment vc;
            commentInit(&vc);
            vorbis_dsp_state vd;
            analysisInit(&vd, &vi);
            ogg_packet h[3];
            headerout(&vd, &vc, &h[0], &h[1], &h[2]);
            // Copied out because the packet lives in the analysis state that dspClear frees on the
            // next line.
            out.assign(h[2].packet, h[2].packet + h[2].bytes);
            dspClear(&vd);
            commentClear(&vc);
        }
        // Reached on success and on failure alike, so the info is cleared in either case.
        infoClear(&vi);
        return out;
    }
};

TEST(BankVorbisSetups, EveryEncoderConfigurationIsInTheEnginesTable)
{
    EncoderLibrary library;
    ASSERT_TRUE(library.complete()) << "libvqzvorbis64.so beside the tests, with its functions";
    const int rates[] = { 8000, 11000, 16000, 22050, 24000, 32000, 44100, 48000 };
    std::vector<std::pair<int, unsigned int>> configurations;
    for (int rate : rates)
        for (unsigned int q = 1; q <= 100; q++)
            configurations.push_back({ rate, q });
    int checked = 0;
    for (const auto& c : configurations) {
        // One and two channels everywhere; more channels (uncoupled, so mono's setup) spot-checked.
        std::vector<int> counts = { 1, 2 };
        // Picks qualities 1, 34, 67 and 100.
        if (c.second % 33 == 1)
            counts.insert(counts.end(), { 3, 6, 8, 16 });
        for (int channels : counts) {
            const std::vector<uint8_t> packet = library.setup(c.first, channels, c.second);
            ASSERT_FALSE(packet.empty()) << c.first << " Hz, quality " << c.second << ", " << channels;
            const uint32_t crc = Zevo::crc32(packet.data(), packet.size());
            const Zevo::PackedCodecSetup* entry = Zevo::findPackedCodecSetup(crc);
            ASSERT_NE(entry, nullptr) << c.first << " Hz, quality " << c.second << ", " << channels;
            std::vector<uint8_t> stored(entry->length);
            Zevo::assemblePackedCodecSetup(*entry, stored.data());
            // A matching CRC alone is not enough: the setup put together from the table must equal
            // the encoder's packet byte for byte.
            ASSERT_EQ(stored, packet);
            Zevo::VorbisSetup* setup = nullptr;
            void* memory = nullptr;
            // The two block sizes come from the table entry because a Vorbis setup packet does not
            // carry them; they belong to the identification header.
            ASSERT_EQ(Zevo::CodecVorbis::unpackSetupPacket(packet.data(), (uint32_t)packet.size(), channels,
                                                           entry->shortBlock, entry->longBlock, &setup, &memory,
                                                           nullptr),
                      ZEVO_OK);
            // The unpacked setup comes with one block of memory that the caller frees; setup
            // itself is not freed separately and must not be used afterwards.
            free(memory);
            checked++;
        }
    }
    // 8 rates with 100 qualities and 2 channel counts make 1600. The spot checks add 8 * 4 * 4 =
    // 128, so the full run reaches 1728, and a count of 1600 would mean that they were left out.
    EXPECT_GT(checked, 1600);
}

struct Damage
{
    // Also becomes the name of the test, so it has to be unique and made of letters and digits.
    const char* name;
    /// Changes the built file; layout and the first packet's offset given.
    void (*apply)(Bytes& file, const Layout& l, size_t packet);
    ZEVO_RESULT expected;
    unsigned int from = 0; // frame the read starts at (a seek)
};

// Each case spoils one thing in an otherwise good container and names the result that opening,
// seeking or reading must give. The lambdas capture nothing, since they are stored as plain
// function pointers.
const Damage kDamages[] = {
    { "FirstBitSet",
      [](Bytes& f, const Layout&, size_t p) {
          // Steps over the first packet: its length field of two bytes and then its content. With
          // a length of 50 the second packet's length field is at p + 52.
          const size_t second = p + 2 + (f[p] | (f[p + 1] << 8));
          // Past the two length bytes lies the packet's first byte, whose lowest bit tells audio
          // from headers.
          f[second + 2] |= 1;
      },
      ZEVO_ERR_FILE_BAD },
    { "CutPacket",
      [](Bytes& f, const Layout&, size_t p) {
          // The second packet claims half its length: its audio ends early.
          const size_t second = p + 2 + (f[p] | (f[p + 1] << 8));
          const unsigned int half = (f[second] | (f[second + 1] << 8)) / 2;
          f[second] = (uint8_t)(half & 0xFF);
          f[second + 1] = (uint8_t)(half >> 8);
      },
      ZEVO_ERR_FILE_BAD },
    { "LengthZero",
      [](Bytes& f, const Layout&, size_t p) {
          const size_t second = p + 2 + (f[p] | (f[p + 1] << 8));
          f[second] = 0;
          f[second + 1] = 0;
      },
      ZEVO_ERR_FILE_BAD },
    { "LengthOverTheLimit",
      [](Bytes& f, const Layout&, size_t p) {
          f[p] = 0x01;
          f[p + 1] = 0x20; // 8193 bytes, above 6144 for two channels
      },
      ZEVO_ERR_INTERNAL },
    { "UnknownCrc", [](Bytes& f, const Layout& l, size_t) { f[l.recordAt] ^= 0x5A; }, ZEVO_ERR_FILE_VERSION },
    { "ShortSetupRecord",
      [](Bytes& f, const Layout& l, size_t) {
          // The record's chunk head claims 4 bytes: no room for the CRC and the table size.
          const size_t head = l.recordAt - Zevo::Vqz5::kChunkHeadBytes;
          // Unpacked, changed and packed again so that the other fields of the head keep their
          // values.
          Zevo::Vqz5::ChunkHead h = Zevo::Vqz5::unpackChunkHead(Zevo::Vqz5::getLE32(f.data() + head));
          h.size = 4;
          const uint32_t packed = Zevo::Vqz5::packChunkHead(h);
          memcpy(f.data() + head, &packed, 4);
      },
      ZEVO_ERR_FILE_BAD },
    { "SeekEntryOutsideTheData",
      [](Bytes& f, const Layout& l, size_t) {
          // Entry 1 of the 44100 Hz, 2.5 s sound serves a seek to 2 s; its offset points past the data.
          f[l.recordAt + 20] = 0xFF;
          f[l.recordAt + 21] = 0xFF;
          f[l.recordAt + 22] = 0xFF;
      },
      ZEVO_ERR_FILE_BAD, 2 * 44100 + 5 },
    { "LastPacketBeyondTheData",
      [](Bytes& f, const Layout&, size_t p) {
          // The last packet claims two bytes more than the data holds; a seek near the end must stop there.
          size_t last = p;
          // Walks from length field to length field. It ends at a zero length, which is padding,
          // or where a length would run past the file.
          for (size_t at = p; at + 2 <= f.size();) {
              const size_t length = f[at] | (f[at + 1] << 8);
              if (length == 0 || at + 2 + length > f.size())
                  break;
              last = at;
              at += 2 + length;
          }
          // Counts from the length field to the end of the file, including the field's own two
          // bytes. With 100 bytes left, 98 can belong to the packet but 100 are claimed.
          const size_t length = f.size() - last;
          f[last] = (uint8_t)(length & 0xFF);
          f[last + 1] = (uint8_t)(length >> 8);
      },
      ZEVO_ERR_FILE_BAD, 44100 * 5 / 2 - 50 },
};

class BankVorbisDamage : public BankVorbis, public ::testing::WithParamInterface<Damage>
{};

TEST_P(BankVorbisDamage, FailsWithTheDesignedResult)
{
    const Damage& d = GetParam();
    ASSERT_EQ(build(toneSignal(44100 * 5 / 2, 2, 44100), 2, 44100, 40, "d"), VQZBANK_RESULT_OK);
    Bytes file = readFile(mFolder.file("d.vqz"));
    const Layout l = layoutOf(file);
    // Several cases write at offsets relative to the record, so it must have been found first.
    ASSERT_GT(l.recordBytes, 0u);
    // The data of sub-sound 0 begins with its first packet, so dataAt serves as the packet offset.
    d.apply(file, l, l.dataAt);
    const std::string bad = mFolder.file("bad.vqz");
    ASSERT_TRUE(writeFile(bad, file));
    ZEVO_RESULT result = ZEVO_OK;
    // Only the result matters, not the samples. 20000 frames from the start reach well past the
    // second packet, and from frame 110200 the request goes beyond the sound's 110250 frames and
    // so needs the last packet.
    decode(bad, 2, d.from, 20000, ZEVO_CREATESTREAM, &result);
    // The result started as ZEVO_OK, so damage that goes unnoticed fails here.
    EXPECT_EQ(result, d.expected);
}

INSTANTIATE_TEST_SUITE_P(Packets, BankVorbisDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

} // namespace
