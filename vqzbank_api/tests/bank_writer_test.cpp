// Container layout as written: header words, area sizes and padding, digest, names, the C header file and
// sub-sounds made of several sources.
#include "bank_md5.h"
#include "bank_writer_vqz5.h"
#include "vqzbank.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using namespace ZevoTest;
using VqzBank::BankEncoded;

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return (uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

std::string hex(const uint8_t* d, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

TEST(BankMd5, PublishedTestVectors)
{
    const std::pair<std::string, const char*> table[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
          "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const auto& row : table) {
        VqzBank::Md5 md5;
        // Fed in two uneven pieces, so that the block buffering is crossed.
        size_t half = row.first.size() / 3;
        md5.update(row.first.data(), half);
        md5.update(row.first.data() + half, row.first.size() - half);
        uint8_t out[16];
        md5.finish(out);
        EXPECT_EQ(hex(out, 16), row.second) << row.first;
    }
}

// The loop end is inclusive, so the default loop covers the whole sound; frames must be at least 1
// or it would wrap. The number of data bytes is free and need not fit the frames, because these
// tests look at the layout only.
BankEncoded mono(uint32_t frames, size_t dataBytes)
{
    BankEncoded s;
    s.channels = 1;
    s.rate = 44100;
    s.frames = frames;
    s.loopEnd = frames - 1;
    s.data.assign(dataBytes, 0x11);
    return s;
}

TEST(BankWriter, LayoutOfWordsAreasAndPadding)
{
    std::atomic<bool> cancel { false };
    std::vector<uint8_t> out;
    std::string message;
    // One sub-sound, no names, no chunks: header area 8 + 28 padding, data at 96.
    std::vector<BankEncoded> one = { mono(1000, 2000) };
    one[0].flags = VQZBANK_BUILD_VQZ5_DONTWRITENAMES;
    ASSERT_EQ(VqzBank::BankWriterVQZ5().write(one, VQZBANK_FORMAT_PCM, nullptr, cancel, &out, &message),
              VQZBANK_RESULT_OK);
    // The main header takes 60 bytes, and 60 + 36 = 96 puts the data on a multiple of 32. The next
    // two words are the sizes of the names and of the data, the latter being 2000 rounded up to
    // 2016.
    EXPECT_EQ(le32(out, 12), 36u);
    EXPECT_EQ(le32(out, 16), 0u);
    EXPECT_EQ(le32(out, 20), 2016u);
    EXPECT_EQ(out.size(), 96u + 2016u);
    EXPECT_EQ(out[96], 0x11);
    // The 8-byte sub-sound header, lowest bit first: 1 bit for following chunks, 4 for the rate, 2
    // for the channels, 27 for the data offset in units of 32 bytes, then the frames. Here the
    // rate code is 8 and the other low fields are 0.
    const uint64_t word = (uint64_t)le32(out, 60) | ((uint64_t)le32(out, 64) << 32);
    EXPECT_EQ(word, (8ull << 1) | (1000ull << 34));

    // Data of 33 and 64 bytes: offsets 0 and 2, data area 128; a 22000 Hz 4-channel looping sub-sound gets its
    // rate, loop and channel chunks in ascending order.
    std::vector<BankEncoded> two = { mono(10, 33), mono(1000, 64) };
    two[1].rate = 22000;
    two[1].channels = 4;
    two[1].loopStart = 100;
    two[1].loopEnd = 899;
    two[0].flags = VQZBANK_BUILD_VQZ5_DONTWRITENAMES;
    ASSERT_EQ(VqzBank::BankWriterVQZ5().write(two, VQZBANK_FORMAT_PCM, nullptr, cancel, &out, &message),
              VQZBANK_RESULT_OK);
    EXPECT_EQ(le32(out, 20), 128u);
    // The first header fills bytes 60 to 67 and has no chunks, so the second begins at 68 and its
    // chunks at 76.
    const uint64_t second = (uint64_t)le32(out, 68) | ((uint64_t)le32(out, 72) << 32);
    EXPECT_EQ(second & 1u, 1u);
    EXPECT_EQ((second >> 1) & 15u, 0u);
    EXPECT_EQ((second >> 5) & 3u, 0u);
    // 33 bytes are padded to 64, so the second sound starts at 64 / 32 = 2.
    EXPECT_EQ((second >> 7) & ((1u << 27) - 1), 2u);
    // A chunk head is 4 bytes: bit 0 says that another follows, then 24 bits of size and the type
    // from bit 25. Sizes 4 and 8 put the heads at 76, 84 and 96, and the last one has bit 0 clear.
    const uint32_t heads[3] = { le32(out, 76), le32(out, 84), le32(out, 96) };
    EXPECT_EQ(heads[0], 1u | (4u << 1) | (2u << 25));
    EXPECT_EQ(le32(out, 80), 22000u);
    EXPECT_EQ(heads[1], 1u | (8u << 1) | (3u << 25));
    EXPECT_EQ(le32(out, 88), 100u);
    EXPECT_EQ(le32(out, 92), 899u);
    EXPECT_EQ(heads[2], (4u << 1) | (14u << 25));
    EXPECT_EQ(le32(out, 100), 4u);
    EXPECT_EQ((60 + le32(out, 12) + le32(out, 16)) % 32, 0u);
}

TEST(BankWriter, DigestCoversHeadersNotNamesOrData)
{
    std::atomic<bool> cancel { false };
    std::string message;
    std::vector<BankEncoded> subs = { mono(100, 200) };
    subs[0].hasPaths = true;
    subs[0].name = "alpha";
    std::vector<uint8_t> a, b, c;
    ASSERT_EQ(VqzBank::BankWriterVQZ5().write(subs, VQZBANK_FORMAT_PCM, nullptr, cancel, &a, &message),
              VQZBANK_RESULT_OK);
    // Digest: the sub-sound headers, then the main header with bytes 36 to 59 zero.
    VqzBank::Md5 md5;
    // Only the 8 header bytes are fed, not the padding after them, and they go in before the main
    // header; another order would give another digest.
    md5.update(a.data() + 60, 8);
    std::vector<uint8_t> head(a.begin(), a.begin() + 60);
    // The digest itself lies in bytes 44 to 59, so these have to be zero while it is computed.
    std::fill(head.begin() + 36, head.end(), 0);
    md5.update(head.data(), 60);
    uint8_t want[16];
    md5.finish(want);
    EXPECT_EQ(hex(a.data() + 44, 16), hex(want, 16));

    subs[0].name = "beta";
    // The data keeps its 200 bytes, because the area sizes stand in the main header and are
    // therefore covered by the digest.
    subs[0].data.assign(200, 0x22);
    ASSERT_EQ(VqzBank::BankWriterVQZ5().write(subs, VQZBANK_FORMAT_PCM, nullptr, cancel, &b, &message),
              VQZBANK_RESULT_OK);
    EXPECT_EQ(hex(a.data() + 44, 16), hex(b.data() + 44, 16));

    subs[0].flags = VQZBANK_BUILD_VQZ5_NODIGEST;
    ASSERT_EQ(VqzBank::BankWriterVQZ5().write(subs, VQZBANK_FORMAT_PCM, nullptr, cancel, &c, &message),
              VQZBANK_RESULT_OK);
    EXPECT_EQ(hex(c.data() + 44, 16), std::string(32, '0'));

    // A scrambled container unscrambles to the plain one, digest included.
    std::vector<uint8_t> plain, scrambled;
    ASSERT_EQ(VqzBank::BankWriterVQZ5().write(subs, VQZBANK_FORMAT_PCM, nullptr, cancel, &plain, &message), 0);
    ASSERT_EQ(VqzBank::BankWriterVQZ5().write(subs, VQZBANK_FORMAT_PCM, "key", cancel, &scrambled, &message), 0);
    ASSERT_EQ(plain.size(), scrambled.size());
    for (size_t i = 0; i < plain.size(); i++) {
        // Undoes the scrambling in reverse: first the bit order of the byte is mirrored, then the
        // key byte is removed by XOR. 0x01 becomes 0x80, and with 'k' (0x6B) gives 0xEB. The key
        // repeats every 3 bytes, counted from the start of the container.
        uint8_t r = 0;
        for (int bit = 0; bit < 8; bit++)
            if (scrambled[i] & (1u << bit))
                r |= (uint8_t)(0x80u >> bit);
        ASSERT_EQ((uint8_t)(r ^ (uint8_t)"key"[i % 3]), plain[i]) << i;
    }
}

TEST(BankWriter, CHeaderFileNamesEverySubSoundWithPaths)
{
    TempFolder folder;
    std::vector<BankEncoded> subs(3);
    subs[0].hasPaths = true;
    subs[0].name = "1shot";
    // Without paths it gets no line in the header, yet it still takes up index 1, which is why the
    // last one is defined as 2.
    subs[1].hasPaths = false;
    subs[2].hasPaths = true;
    subs[2].name = "door-open";
    const std::string container = folder.file("sfx.vqz");
    ASSERT_EQ(VqzBank::BankWriterVQZ5().writeHeaderFile(container, subs), VQZBANK_RESULT_OK);
    Bytes text = readFile(folder.file("sfx.h"));
    // A name that starts with a digit gets an underscore in front, and the hyphen becomes one, so
    // that both are valid macro names. The guard is made from the container's file name.
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "#ifndef _SFX_H\n#define _SFX_H\n\n#define _1SHOT 0\n#define DOOR_OPEN 2\n\n#endif\n\n");
}

TEST(BankWriter, OversizedMarkerChunkFailsWithItsMessage)
{
    std::atomic<bool> cancel { false };
    std::string message;
    std::vector<BankEncoded> subs = { mono(100, 10) };
    // At 260 bytes each, 64528 markers take 16777280 bytes, just over the 16777215 that a 24-bit
    // size can express; one marker fewer would take 16777020.
    subs[0].markers.assign(16777216 / 260 + 1, { 1, "m" });
    std::vector<uint8_t> out;
    EXPECT_EQ(VqzBank::BankWriterVQZ5().write(subs, VQZBANK_FORMAT_PCM, nullptr, cancel, &out, &message),
              VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(message, "Metadata type: 4 is too large, maximum size: 16777215 bytes.");
    cancel = true;
    // With the oversized chunk gone, the cancel flag is the reason left for the write to stop.
    subs[0].markers.clear();
    EXPECT_EQ(VqzBank::BankWriterVQZ5().write(subs, VQZBANK_FORMAT_PCM, nullptr, cancel, &out, &message),
              VQZBANK_RESULT_CANCELLED);
}

} // namespace
