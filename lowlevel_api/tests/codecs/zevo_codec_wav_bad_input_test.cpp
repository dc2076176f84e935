// WAV codec on broken and hostile files: every case gives the codec's result, and reads that follow stay
// inside the data (run under AddressSanitizer).
#include "zevo_codec_test_support.h"
#include "zevo_codec_wav.h"

#include <gtest/gtest.h>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// Builds a table of damaged or unusual WAV files in memory and runs one parameterised test over
// it. The small helpers produce the awkward pieces, badCases assembles them with the result each
// file must give, and the suite at the end turns each row into a named test. A row that fails to
// open is finished after the result check. A row that opens is read to its end, then sought and
// read again at several positions, which exercises the codec's bounds after the header has been
// accepted.
Bytes pcm16Mono() { return fmtChunk(1, 1, 44100, 16); }

Bytes truncatedTo(Bytes b, size_t n)
{
    // The callers pass a size below the current one; a larger size would pad the file with zero
    // bytes instead of cutting it.
    b.resize(n);
    return b;
}

Bytes nestedLists(int depth)
{
    // Works from the inside out, each pass wrapping the previous result in one more list. A level
    // costs 12 bytes, so 200 levels take about 2.4 KB: a tiny file can demand deep recursion from
    // a parser that follows lists without a limit.
    Bytes inner = chunk("junk", Bytes(4, 0));
    for (int i = 0; i < depth; i++) {
        Bytes body = { 'a', 'd', 't', 'l' };
        append(body, inner);
        inner = chunk("LIST", body);
    }
    return inner;
}

Bytes hugeCueCount()
{
    // The count claims 4294967295 records, but just 8 bytes follow, less than one 24-byte cue
    // record. Multiplying the count by the record size doesn't fit in 32 bits, so it can't be used
    // to size an allocation. The file must still open and play.
    Bytes body;
    putLE32(body, 0xFFFFFFFFu);
    putLE32(body, 1);
    putLE32(body, 10);
    return chunk("cue ", body);
}

struct BadCase
{
    // Becomes the end of the test's name, so it must be unique in the table and use just letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    Bytes file;
    ZEVO_RESULT expected;
    // For files that open: the frames that reading all of the data yields.
    unsigned int framesReadable;
};

// Runs while the tests are being registered, before any fixture and its codec globals exist, so it
// may build bytes but must not open a codec.
std::vector<BadCase> badCases()
{
    // A valid file of 100 frames. Cuts inside the first 12 bytes give the end-of-file error, while
    // cuts further on, such as at 16 in the first chunk header or at 30 in the format body, give
    // the format error.
    Bytes good = riffWave({ pcm16Mono(), chunk("data", patternBytes(100, 1, 2, 1)) });
    // Frame counts round down to whole frames: 101 bytes of 16-bit mono give 50, and 47 bytes of
    // 24-bit stereo give 7 with 5 left over. A size of 0xFFFFFFF8 plus the 8-byte chunk header
    // wraps to 0 in 32 bits, which could send a parser back over the same chunk. The 20-byte
    // stereo ADPCM block has 12 code bytes, enough for 13 frames by plain arithmetic, but codes
    // come in 8-byte groups, so one whole group gives 9. Three ADPCM channels are refused in a WAV
    // file, though a container parent may use them.
    std::vector<BadCase> cases = {
        { "empty", Bytes(), ZEVO_ERR_FILE_EOF, 0 },
        { "truncated_riff_header", truncatedTo(good, 6), ZEVO_ERR_FILE_EOF, 0 },
        { "truncated_before_wave", truncatedTo(good, 10), ZEVO_ERR_FILE_EOF, 0 },
        { "not_riff", Bytes({ 'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E' }), ZEVO_ERR_FORMAT, 0 },
        { "not_wave", Bytes({ 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' ' }), ZEVO_ERR_FORMAT, 0 },
        { "riff_without_chunks", riffWave({}), ZEVO_ERR_FORMAT, 0 },
        { "truncated_chunk_header", truncatedTo(good, 16), ZEVO_ERR_FORMAT, 0 },
        { "truncated_fmt", truncatedTo(good, 30), ZEVO_ERR_FORMAT, 0 },
        { "no_fmt", riffWave({ chunk("data", Bytes(10, 0)) }), ZEVO_ERR_FORMAT, 0 },
        { "no_data", riffWave({ pcm16Mono() }), ZEVO_ERR_FORMAT, 0 },
        { "fmt_size_past_end", riffWave({ chunk("fmt ", Bytes(16, 1), 0x7FFFFFF0), chunk("data", Bytes(8, 0)) }),
          ZEVO_ERR_FORMAT, 0 },
        { "fmt_size_wraps", riffWave({ chunk("fmt ", Bytes(16, 1), 0xFFFFFFF8u), chunk("data", Bytes(8, 0)) }),
          ZEVO_ERR_FORMAT, 0 },
        { "junk_size_wraps", riffWave({ pcm16Mono(), chunk("junk", Bytes(4, 0), 0xFFFFFFF8u), chunk("data", Bytes(8)) }),
          ZEVO_ERR_FORMAT, 0 },
        // A data chunk that claims more than the file holds is cut to the end of the file.
        { "data_size_past_end", riffWave({ pcm16Mono(), chunk("data", patternBytes(50, 1, 2, 2), 1000000) }),
          ZEVO_OK, 50 },
        { "data_odd_length", riffWave({ pcm16Mono(), chunk("data", patternBytes(101, 1, 1, 4)) }), ZEVO_OK, 50 },
        { "data_odd_length_24bit_stereo", riffWave({ fmtChunk(1, 2, 44100, 24), chunk("data", Bytes(6 * 7 + 5, 1)) }),
          ZEVO_OK, 7 },
        { "zero_channels", riffWave({ fmtChunk(1, 0, 44100, 16, 2), chunk("data", Bytes(8, 0)) }), ZEVO_ERR_FORMAT,
          0 },
        { "zero_channels_adpcm", riffWave({ fmtImaAdpcm(0, 44100, 36, 65), chunk("data", Bytes(36, 0)) }),
          ZEVO_ERR_FORMAT, 0 },
        { "zero_rate", riffWave({ fmtChunk(1, 1, 0, 16), chunk("data", Bytes(8, 0)) }), ZEVO_ERR_FORMAT, 0 },
        { "absurd_rate", riffWave({ fmtChunk(1, 1, 0xFFFFFFFFu, 16), chunk("data", Bytes(8, 0)) }), ZEVO_ERR_FORMAT,
          0 },
        { "zero_bits", riffWave({ fmtChunk(1, 1, 44100, 0, 2), chunk("data", Bytes(8, 0)) }), ZEVO_ERR_FORMAT, 0 },
        { "twelve_bits", riffWave({ fmtChunk(1, 1, 44100, 12, 2), chunk("data", Bytes(8, 0)) }), ZEVO_ERR_FORMAT,
          0 },
        { "float_16_bits", riffWave({ fmtChunk(3, 1, 44100, 16), chunk("data", Bytes(8, 0)) }), ZEVO_ERR_FORMAT, 0 },
        { "extensible_float_24_bits",
          riffWave({ fmtExtensible(2, 44100, 24, 3, gWavSubFormatFloat), chunk("data", Bytes(12, 0)) }),
          ZEVO_ERR_FORMAT, 0 },
        { "extensible_unknown_subformat",
          riffWave({ fmtExtensible(2, 44100, 16, 3, (const uint8_t*)"0123456789abcdef"), chunk("data", Bytes(8)) }),
          ZEVO_ERR_FORMAT, 0 },
        { "mpeg_tag", riffWave({ fmtChunk(0x55, 2, 44100, 0, 1), chunk("data", Bytes(8, 0)) }), ZEVO_ERR_FORMAT, 0 },
        // Formats of the system's compression manager decline: there is no such manager here.
        { "compressed_tag", riffWave({ fmtChunk(2, 1, 44100, 4, 256), chunk("data", Bytes(256, 0)) }),
          ZEVO_ERR_FORMAT, 0 },
        { "huge_cue_count", riffWave({ pcm16Mono(), hugeCueCount(), chunk("data", patternBytes(10, 1, 2, 6)) }),
          ZEVO_OK, 10 },
        { "labl_before_cue", riffWave({ pcm16Mono(), adtlList({ { 1, "x" } }), chunk("data", Bytes(4, 0)) }), ZEVO_OK,
          2 },
        { "labl_shorter_than_id",
          riffWave({ pcm16Mono(), cueChunk({ { 1, 0 } }), chunk("LIST", Bytes({ 'a', 'd', 't', 'l', 'l', 'a', 'b', 'l',
                                                                              1, 0, 0, 0 })),
                     chunk("data", Bytes(4, 0)) }),
          ZEVO_OK, 2 },
        { "short_smpl", riffWave({ pcm16Mono(), chunk("smpl", Bytes(12, 0xFF)), chunk("data", Bytes(4, 0)) }),
          ZEVO_OK, 2 },
        { "deeply_nested_lists", riffWave({ pcm16Mono(), nestedLists(200), chunk("data", Bytes(4, 0)) }),
          ZEVO_ERR_FORMAT, 0 },
        { "adpcm_block_too_small_for_stereo_groups",
          riffWave({ fmtImaAdpcm(2, 44100, 20, 13), chunk("data", Bytes(40, 0)) }), ZEVO_ERR_FORMAT, 0 },
        { "adpcm_zero_block_align", riffWave({ fmtImaAdpcm(1, 44100, 0, 0), chunk("data", Bytes(40, 0)) }),
          ZEVO_ERR_FORMAT, 0 },
        { "adpcm_three_channels", riffWave({ fmtImaAdpcm(3, 44100, 108, 64), chunk("data", Bytes(108, 0)) }),
          ZEVO_ERR_FORMAT, 0 },
    };
    cases.push_back({ "fmt_too_short", riffWave({ chunk("fmt ", Bytes({ 1, 0 })), chunk("data", Bytes(8, 0)) }),
                      ZEVO_ERR_FORMAT, 0 });
    // Cue records cut off by the end of the file after the data.
    Bytes cutCues = riffWave({ pcm16Mono(), chunk("data", patternBytes(4, 1, 2, 5)), cueChunk({ { 1, 1 }, { 2, 2 } }) });
    // The cue chunk is 8 + 4 + 2 * 24 = 60 bytes, so removing 30 takes the second record and the
    // last 6 bytes of the first. The data before it is complete, so all 4 frames stay readable.
    cutCues.resize(cutCues.size() - 30);
    cases.push_back({ "cue_records_cut_by_eof", cutCues, ZEVO_OK, 4 });
    // An odd-sized chunk before the format is followed by its pad byte.
    cases.push_back({ "odd_chunk_then_pad", riffWave({ chunk("junk", Bytes(3, 7)), pcm16Mono(),
                                                       chunk("data", patternBytes(20, 1, 2, 8)) }),
                      ZEVO_OK, 20 });
    return cases;
}

class WavBadInput : public ::testing::TestWithParam<BadCase>
{
protected:
    CodecGlobals mGlobals;
};

// A refused file must give exactly the listed result, and an accepted one must report and deliver
// exactly the listed frames, ending with the end-of-file error.
TEST_P(WavBadInput, GivesTheCodecResult)
{
    const BadCase& c = GetParam();
    OpenedCodec wav;
    ZEVO_RESULT result = wav.open(CodecWav::getDescription(), c.file);
    ASSERT_EQ(result, c.expected);
    if (result != ZEVO_OK)
        return;
    ZEVO_CODEC_WAVEFORMAT wf = wav.waveFormat();
    EXPECT_EQ(wf.lengthpcm, c.framesReadable);
    ZEVO_RESULT last = ZEVO_OK;
    Bytes got = wav.readAll(16, &last);
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
    EXPECT_EQ(got.size(), (size_t)c.framesReadable * codecBytesPerSample(wf.format) * wf.channels);
    // Seeking anywhere, even past the end, and reading again stays inside the data.
    for (unsigned int position : { 0u, c.framesReadable / 2, c.framesReadable, 0xFFFFFFF0u }) {
        ZEVO_RESULT seek = wav.codec()->setPosition(0, position, ZEVO_TIMEUNIT_PCM);
        EXPECT_TRUE(seek == ZEVO_OK || seek == ZEVO_ERR_FILE_EOF) << position;
        unsigned char buffer[64];
        unsigned int frames = 0;
        // The read follows even when the seek failed, since the codec must stay usable then. The
        // count is rounded down to what fits: 32 frames of 16-bit mono, or 10 frames (60 bytes) of
        // 24-bit stereo. Its result is ignored, so frames starts at 0 for a read that delivers
        // nothing.
        wav.codec()->read(buffer, 64 / (codecBytesPerSample(wf.format) * wf.channels), &frames);
        EXPECT_LE(frames, c.framesReadable);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WavBadInput, ::testing::ValuesIn(badCases()),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

} // namespace
