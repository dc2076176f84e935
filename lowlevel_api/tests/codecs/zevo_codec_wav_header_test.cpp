// WAV header writer: the 68 bytes it writes, and files made with it that read back through the WAV codec.
#include "zevo_codec_test_support.h"
#include "zevo_codec_wav.h"
#include "temp_path.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// Writes headers to temporary files and checks them twice over: byte by byte at fixed offsets, and
// by opening the finished file with the WAV codec. The field tests load the whole file into memory
// and pick values out with the little-endian helpers. The round-trip tests add sample data and
// compare what the codec returns with what was written, once from memory and once from disk
// through a small file buffer.
unsigned int le16(const Bytes& b, size_t at) { return (unsigned int)b[at] | ((unsigned int)b[at + 1] << 8); }
// The low half comes first: bytes 40 42 0F 00 in hex give 0x4240 | (0x000F << 16) = 1000000.
unsigned int le32(const Bytes& b, size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

Bytes fileBytes(FILE* f)
{
    // Output still held in the stream's buffer has to reach the file before it is measured and
    // read. The stream is left at its end afterwards.
    fflush(f);
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    Bytes b((size_t)size);
    EXPECT_EQ(fread(b.data(), 1, b.size(), f), b.size());
    return b;
}

struct TmpFile
{
    // A failed creation is recorded but doesn't stop the constructor, so the destructor checks for
    // null. Closing the stream also deletes the file.
    TmpFile() : f(tmpfile()) { EXPECT_NE(f, nullptr); }
    ~TmpFile()
    {
        if (f)
            fclose(f);
    }
    FILE* f;
};

TEST(WavHeader, Pcm16StereoFields)
{
    TmpFile t;
    // The 68 bytes are 12 for RIFF and WAVE, 8 + 40 for the format chunk and 8 for the data
    // header. The RIFF size leaves out its own first 8 bytes: 60 + 1000000 = 1000060. A frame is 2
    // * 2 = 4 bytes, so the byte rate is 48000 * 4 = 192000. Plain PCM keeps the 40-byte format
    // chunk, with an extension size of 0 and the rest zeroed.
    ASSERT_EQ(writeWavHeader(t.f, ZEVO_SOUND_FORMAT_PCM16, 2, 48000, 1000000), ZEVO_OK);
    Bytes h = fileBytes(t.f);
    ASSERT_EQ(h.size(), 68u);
    EXPECT_EQ(memcmp(h.data(), "RIFF", 4), 0);
    EXPECT_EQ(le32(h, 4), 1000060u);
    EXPECT_EQ(memcmp(h.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(h, 16), 40u);
    EXPECT_EQ(le16(h, 20), 1u);
    EXPECT_EQ(le16(h, 22), 2u);
    EXPECT_EQ(le32(h, 24), 48000u);
    EXPECT_EQ(le32(h, 28), 192000u);
    EXPECT_EQ(le16(h, 32), 4u);
    EXPECT_EQ(le16(h, 34), 16u);
    EXPECT_EQ(le16(h, 36), 0u);
    for (size_t i = 38; i < 60; i++)
        EXPECT_EQ(h[i], 0) << "offset " << i;
    EXPECT_EQ(memcmp(h.data() + 60, "data", 4), 0);
    EXPECT_EQ(le32(h, 64), 1000000u);
}

TEST(WavHeader, ExtensibleForFloatWideAndMultichannel)
{
    // Each row has its own reason for the extensible tag 0xFFFE: float samples, more than 16 bits,
    // or more than two channels. The extension is 22 bytes: valid bits at 38, a channel mask of 0
    // at 40 and the 16-byte subformat at 44.
    struct Case
    {
        int format, channels;
        unsigned int bits;
        const uint8_t* guid;
    } cases[] = {
        { ZEVO_SOUND_FORMAT_PCMFLOAT, 2, 32, gWavSubFormatFloat },
        { ZEVO_SOUND_FORMAT_PCM24, 2, 24, gWavSubFormatPCM },
        { ZEVO_SOUND_FORMAT_PCM16, 6, 16, gWavSubFormatPCM },
    };
    for (const Case& c : cases) {
        TmpFile t;
        ASSERT_EQ(writeWavHeader(t.f, c.format, c.channels, 44100, 0), ZEVO_OK);
        Bytes h = fileBytes(t.f);
        EXPECT_EQ(le16(h, 20), 0xFFFEu) << c.format;
        EXPECT_EQ(le16(h, 34), c.bits) << c.format;
        EXPECT_EQ(le16(h, 36), 22u) << c.format;
        EXPECT_EQ(le16(h, 38), c.bits) << c.format;
        EXPECT_EQ(le32(h, 40), 0u) << c.format;
        EXPECT_EQ(memcmp(h.data() + 44, c.guid, 16), 0) << c.format;
    }
}

TEST(WavHeader, NullFileIsRefused)
{
    EXPECT_EQ(writeWavHeader(nullptr, ZEVO_SOUND_FORMAT_PCM16, 2, 48000, 0), ZEVO_ERR_INVALID_PARAM);
}

TEST(WavHeader, WrittenFilesReadBack)
{
    CodecGlobals globals;
    struct Case
    {
        int format, channels;
    } cases[] = { { ZEVO_SOUND_FORMAT_PCM8, 1 },  { ZEVO_SOUND_FORMAT_PCM16, 2 }, { ZEVO_SOUND_FORMAT_PCM24, 2 },
                  { ZEVO_SOUND_FORMAT_PCM32, 1 }, { ZEVO_SOUND_FORMAT_PCMFLOAT, 6 }, { ZEVO_SOUND_FORMAT_PCM16, 6 } };
    for (const Case& c : cases) {
        const unsigned int frames = 300;
        unsigned int bps = (unsigned int)codecBytesPerSample(c.format);
        // The seed mixes format and channel count, so the stereo and six-channel PCM16 cases get
        // different data.
        Bytes samples = patternBytes(frames, (unsigned int)c.channels, bps, (unsigned int)c.format * 10 + c.channels);
        TmpFile t;
        // As a writer output does it: a header with no data yet, the data, then the header again.
        ASSERT_EQ(writeWavHeader(t.f, c.format, c.channels, 32000, 0), ZEVO_OK);
        ASSERT_EQ(fwrite(samples.data(), 1, samples.size(), t.f), samples.size());
        // The test doesn't rewind after writing the samples, so the header function has to go back
        // to the start of the file itself and overwrite the first header in place.
        ASSERT_EQ(writeWavHeader(t.f, c.format, c.channels, 32000, (unsigned int)samples.size()), ZEVO_OK);

        OpenedCodec wav;
        ASSERT_EQ(wav.open(CodecWav::getDescription(), fileBytes(t.f)), ZEVO_OK) << c.format << "/" << c.channels;
        ZEVO_CODEC_WAVEFORMAT wf = wav.waveFormat();
        EXPECT_EQ(wf.format, c.format);
        EXPECT_EQ(wf.channels, c.channels);
        EXPECT_EQ(wf.frequency, 32000);
        EXPECT_EQ(wf.lengthpcm, frames);
        Bytes expected = samples;
        // WAV stores 8-bit samples unsigned, while the codec returns them signed: 128 becomes 0,
        // and 0 becomes -128.
        if (c.format == ZEVO_SOUND_FORMAT_PCM8)
            for (uint8_t& b : expected)
                b = (uint8_t)(b - 128);
        ZEVO_RESULT last = ZEVO_OK;
        EXPECT_TRUE(wav.readAll(64, &last) == expected) << c.format << "/" << c.channels;
    }
}

TEST(WavHeader, DiskFileReadsBackThroughAnOddBuffer)
{
    CodecGlobals globals;
    std::string pathText = zevoTempPath("zevo_wav_header_testXXXXXX");
    // mkstemp replaces the trailing X characters in place, so it needs the string's own writable
    // storage; path then names the real file.
    char* path = &pathText[0];
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "w+b");
    ASSERT_NE(f, nullptr);
    const unsigned int frames = 5000;
    Bytes samples = patternBytes(frames, 2, 3, 77);
    ASSERT_EQ(writeWavHeader(f, ZEVO_SOUND_FORMAT_PCM24, 2, 48000, (unsigned int)samples.size()), ZEVO_OK);
    ASSERT_EQ(fwrite(samples.data(), 1, samples.size(), f), samples.size());
    // Closing flushes the samples to disk before the codec opens the file by name.
    fclose(f);

    // A 1,001-byte buffer splits frames and samples across its blocks.
    OpenedCodec wav;
    ASSERT_EQ(wav.openDisk(CodecWav::getDescription(), path, 1001), ZEVO_OK);
    EXPECT_EQ(wav.waveFormat().lengthpcm, frames);
    ZEVO_RESULT last = ZEVO_OK;
    EXPECT_TRUE(wav.readAll(333, &last) == samples);
    EXPECT_EQ(last, ZEVO_ERR_FILE_EOF);
    // The codec lets go of the file before it is removed.
    wav.close();
    unlink(path);
}

} // namespace
