// The engine's Vorbis decoder against libvorbisfile (a reference used by tests only): packets encoded by
// libvorbisenc with the sample-bank encoder's configuration, the setup taken from the engine's own table, the
// reference fed the same packets in an Ogg stream.
#include "zevo_codec_vorbis.h"
#include "zevo_crc32.h"
#include "zevo_vorbis_decoder.h"
#include "zevo_vorbis_reference.h"
#include "zevo_vorbis_setups.h"

#include <gtest/gtest.h>
#include <math.h>
#include <set>
#include <stdlib.h>
#include <string.h>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

struct DecodeCase
{
    int rate, channels, quality;
};

class VorbisDecoderReference : public testing::TestWithParam<DecodeCase>
{};

TEST_P(VorbisDecoderReference, MatchesLibvorbisfileOnEverySample)
{
    const DecodeCase c = GetParam();
    // One and a half seconds of input, for example 66150 frames at 44100 Hz, leaves a margin over
    // the one-second minimum checked after decoding.
    Encoded e = encode(c.rate, c.channels, c.quality, c.rate * 3 / 2);
    const PackedCodecSetup* entry = findPackedCodecSetup(e.setupCrc);
    ASSERT_NE(nullptr, entry) << "setup not in the engine's table";
    VorbisBytes setup(entry->length);
    assemblePackedCodecSetup(*entry, setup.data());
    // A matching CRC alone does not prove equal bytes, so the packet assembled from the table is
    // compared with the encoder's own.
    ASSERT_EQ(e.headers[2], setup);
    ASSERT_EQ(ZEVO_OK, CodecVorbis::addCodecSetup(c.channels, c.rate, e.setupCrc));
    const VorbisSetup* s = CodecVorbis::findCodecSetup(e.setupCrc);
    ASSERT_NE(nullptr, s);
    std::vector<int16_t> ours = engineDecode(s, c.channels, e.packets);
    VorbisBytes ogg = oggStream(e.headers[0], setup, e.packets, entry->shortBlock, entry->longBlock);
    std::vector<float> reference = referenceDecode(ogg, c.channels);
    ASSERT_EQ(reference.size(), ours.size());
    // Both decode helpers can return an empty vector on failure, and two empty vectors would pass
    // the size comparison; this minimum rules that out.
    ASSERT_GE(ours.size(), (size_t)c.rate * c.channels);
    double worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < ours.size(); i++) {
        // The engine truncates toward zero, so it can differ from the scaled reference by almost
        // 1: -0.5 scales to -16383.5 and comes out as -16383. The limit of 1.1 leaves about 0.1
        // for float differences.
        double d = fabs(ours[i] - 32767.0 * reference[i]);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    EXPECT_LT(worst, 1.1) << "at sample " << at;
    EXPECT_EQ(ZEVO_OK, CodecVorbis::releaseCodecSetup(e.setupCrc));
}

// All 8 rates; 1, 2, 6 and 8 channels; qualities 1, 10, 50 and 100; every block-size pair of the table
// (512/512 at 8 and 11 kHz, 1024/1024 and 512/1024 at 16-24 kHz, 512/4096 and 256/2048 at 32-48 kHz).
const DecodeCase kDecodeCases[] = {
    { 8000, 1, 1 },   { 11000, 2, 50 }, { 16000, 1, 10 }, { 16000, 2, 100 }, { 22050, 6, 50 }, { 24000, 2, 1 },
    { 32000, 1, 1 },  { 32000, 8, 50 }, { 44100, 2, 50 }, { 44100, 1, 100 }, { 48000, 6, 10 }, { 48000, 2, 100 },
};

INSTANTIATE_TEST_SUITE_P(Configurations, VorbisDecoderReference, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must be unique, so a case reads like
                             // 44100Hz2ChannelsQuality50.
                             return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.channels) + "Channels"
                                 + "Quality" + std::to_string(info.param.quality);
                         });

TEST(VorbisDecoderReference, CasesCoverEveryBlockSizePair)
{
    std::set<std::pair<int, int>> table, covered;
    for (int i = 0; i < packedCodecSetupCount(); i++)
        table.insert({ packedCodecSetup(i)->shortBlock, packedCodecSetup(i)->longBlock });
    for (const DecodeCase& c : kDecodeCases) {
        // A hundred frames are enough, because only the setup CRC is used and it is taken from the
        // headers before audio is submitted.
        Encoded e = encode(c.rate, c.channels, c.quality, 100);
        const PackedCodecSetup* entry = findPackedCodecSetup(e.setupCrc);
        ASSERT_NE(nullptr, entry);
        covered.insert({ entry->shortBlock, entry->longBlock });
    }
    // Covered pairs are read from table entries, so a mismatch means that some block-size pair of
    // the table has no decode case.
    EXPECT_EQ(table, covered);
}

} // namespace
