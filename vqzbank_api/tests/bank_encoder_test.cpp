// The encoder table, the encoding pipeline's channel check and stages, and the shared channel, byte-order and
// block operations.
#include "bank_encoder.h"
#include "bank_log_manager.h"
#include "zevo_common.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace VqzBank;

namespace {

// Tests the encoders from the table of their properties up to the full pipeline, and then the
// sample and block functions they share. Encoders taken straight from makeEncoderOfFormat are
// freed with delete, while those from BankEncoder::create go back through BankEncoder::destroy.
// The tests of creation and of the pipeline hand a log manager to the context and compare the
// posted records, which drain copies out of the queue. Input comes from toneOf or from small
// arrays whose expected results are written out in full.
struct Record
{
    int stage;
    int code;
    std::string text;
};

// Copies stage, code and text before each release, so the records stay valid once the items are
// gone. An item without detail gives code 0 and an empty text. The queue is empty afterwards.
std::vector<Record> drain(BankLogManager& progress)
{
    std::vector<Record> out;
    const VQZBANK_PROGRESSITEM* item = nullptr;
    while (progress.fetch(&item) == VQZBANK_RESULT_OK && item) {
        out.push_back({ item->stage, item->detail ? item->detail->code : 0,
                        item->detail ? item->detail->text : "" });
        progress.release(item);
    }
    return out;
}

// Makes interleaved samples that climb by 37 from -5000 and wrap at 16 bits, so neighbouring
// samples differ and a misplaced one shows. Needs at least one frame, since the loop end of zero
// frames would wrap around.
BankRawSound toneOf(int channels, uint32_t frames)
{
    BankRawSound s;
    s.channels = channels;
    s.rate = 48000;
    s.frames = frames;
    s.loopEnd = frames - 1;
    for (uint32_t i = 0; i < frames * (uint32_t)channels; i++)
        s.samples.push_back((int16_t)(i * 37 - 5000));
    return s;
}

TEST(BankEncoderTable, EveryFormatHasItsClassProperties)
{
    struct Row
    {
        int format;
        uint32_t mask;
        float storedAt44100;
        float storedAt96000;
        uint32_t block;
        const char* library;
        const char* origin;
        bool threadSafe;
    };
    // PCM and ZADPCM keep 96000 while the others come down to 48000, and both AT9 formats also
    // raise 44100 to 48000. A null library marks an encoder that needs no separate file.
    const Row rows[] = {
        { VQZBANK_FORMAT_PCM, 0x04, 44100, 96000, 1, nullptr, "Zevo SDK", true },
        { VQZBANK_FORMAT_PCM_BE, 0x04, 44100, 96000, 1, nullptr, "Zevo SDK", true },
        { VQZBANK_FORMAT_XMA, 0x04, 44100, 48000, 512, "dravik.dll", "Zevo Xbox360 / XboxOne SDK", true },
        { VQZBANK_FORMAT_AT9_VITA, 0x04, 48000, 48000, 1024, "libatrac9.dll", "Sony PS Vita SDK", false },
        { VQZBANK_FORMAT_AT9_PS4, 0x04, 48000, 48000, 1024, "libatrac9.dll", "Sony PS4 SDK", false },
        { VQZBANK_FORMAT_VORBIS, 0x20, 44100, 48000, 1, "libvqzvorbis64.dll", "Zevo SDK", true },
        { VQZBANK_FORMAT_ZADPCM, 0x04, 44100, 96000, 256, nullptr, "Zevo SDK", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        BankEncoder* encoder = makeEncoderOfFormat(row.format);
        ASSERT_NE(encoder, nullptr);
        EXPECT_EQ(encoder->sourceFormatMask(), row.mask);
        EXPECT_EQ(encoder->storedSampleRate(44100), row.storedAt44100);
        EXPECT_EQ(encoder->storedSampleRate(96000), row.storedAt96000);
        EXPECT_EQ(encoder->samplesPerBlock(), row.block);
        // EXPECT_STREQ takes two null pointers as equal and a null and a text as different, so the
        // rows without a library need no case of their own.
        EXPECT_STREQ(encoder->libraryFileName(), row.library);
        EXPECT_STREQ(encoder->libraryOrigin(), row.origin);
        EXPECT_EQ(encoder->isThreadSafe(), row.threadSafe);
        EXPECT_TRUE(encoder->supportsChannels(16));
        EXPECT_FALSE(encoder->supportsChannels(17));
        delete encoder;
    }
}

TEST(BankEncoderTable, VorbisStoresAtTheNextStandardRate)
{
    BankEncoder* vorbis = makeEncoderOfFormat(VQZBANK_FORMAT_VORBIS);
    ASSERT_NE(vorbis, nullptr);
    // Pairs of source rate and stored rate. A rate in the list is kept and one just above it moves
    // up, as 22051 does to 24000. The exception is 11025, which goes down to 11000, while 12000
    // already takes 16000. Above 48000 there is nothing higher, so 192000 is lowered to it.
    const float cases[][2] = { { 7000, 8000 },   { 8000, 8000 },   { 8001, 11000 }, { 11025, 11000 },
                               { 12000, 16000 }, { 22050, 22050 }, { 22051, 24000 }, { 30000, 32000 },
                               { 44100, 44100 }, { 44101, 48000 }, { 192000, 48000 } };
    for (const auto& c : cases)
        EXPECT_EQ(vorbis->storedSampleRate(c[0]), c[1]) << c[0];
    delete vorbis;
}

TEST(BankEncoderTable, LibraryFilesGetTheSystemsNames)
{
    // The ending ".dll" becomes ".so", and "lib" is put in front only where it is not there yet. A
    // name without ".dll" comes back unchanged, without a new prefix.
    EXPECT_EQ(BankEncoder::systemLibraryName("dravik.dll"), "libdravik.so");
    EXPECT_EQ(BankEncoder::systemLibraryName("libatrac9.dll"), "libatrac9.so");
    EXPECT_EQ(BankEncoder::systemLibraryName("libvqzvorbis64.dll"), "libvqzvorbis64.so");
    EXPECT_EQ(BankEncoder::systemLibraryName("plain.so"), "plain.so");
}

TEST(BankEncoderCreate, RefusesUnknownFormatsAndNullOutput)
{
    BankEncodeContext context;
    // Any non-null value will do here; the pointer is never followed. It lets the check below see
    // that a failed create writes null to the output instead of leaving it alone.
    BankEncoder* encoder = reinterpret_cast<BankEncoder*>(&context);
    EXPECT_EQ(BankEncoder::create(7, context, &encoder), VQZBANK_RESULT_ENCODER_UNSUPPORTED);
    EXPECT_EQ(encoder, nullptr);
    EXPECT_EQ(BankEncoder::create(-1, context, &encoder), VQZBANK_RESULT_ENCODER_UNSUPPORTED);
    // The format is valid here, so the refusal comes from the null output alone.
    EXPECT_EQ(BankEncoder::create(VQZBANK_FORMAT_PCM, context, nullptr), VQZBANK_RESULT_INVALID_ARGUMENT);
}

TEST(BankEncoderCreate, AMissingLibraryPostsWhereToCopyItFrom)
{
    // The AT9 library is not shipped; the XMA library is, beside the executables.
    struct Case
    {
        int format;
        const char* text;
    };
    // The two formats share one library file and differ only in the origin named. The message uses
    // the system's file name, not the ".dll" name from the table. The rows hold only where that
    // library cannot be found.
    const Case cases[] = {
        { VQZBANK_FORMAT_AT9_PS4, "Could not find encoder library 'libatrac9.so', please copy it from the Sony PS4 "
                                  "SDK to the application directory." },
        { VQZBANK_FORMAT_AT9_VITA, "Could not find encoder library 'libatrac9.so', please copy it from the Sony PS "
                                   "Vita SDK to the application directory." },
    };
    for (const Case& c : cases) {
        // A new manager for each row, so the single record counted below can only come from this
        // create.
        BankLogManager progress;
        progress.setEnabled(true);
        BankEncodeContext context;
        context.progress = &progress;
        BankEncoder* encoder = nullptr;
        EXPECT_EQ(BankEncoder::create(c.format, context, &encoder), VQZBANK_RESULT_ENCODER_LIBRARY_MISSING);
        EXPECT_EQ(encoder, nullptr);
        const std::vector<Record> posted = drain(progress);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].stage, VQZBANK_STAGE_FAILED);
        EXPECT_EQ(posted[0].code, VQZBANK_RESULT_ENCODER_LIBRARY_MISSING);
        EXPECT_EQ(posted[0].text, c.text);
    }
}

TEST(BankEncoderPipeline, SeventeenChannelsFailBeforeAnythingIsEncodedSixteenPass)
{
    for (int channels : { 17, 16 }) {
        BankLogManager progress;
        progress.setEnabled(true);
        BankEncodeContext context;
        context.progress = &progress;
        BankEncoder* encoder = nullptr;
        ASSERT_EQ(BankEncoder::create(VQZBANK_FORMAT_PCM, context, &encoder), VQZBANK_RESULT_OK);
        BankRawSound sound = toneOf(channels, 10);
        BankEncoded out;
        const VQZBANK_RESULT r = encoder->encode(sound, context, &out);
        // Destroyed before the records are checked, because a failing ASSERT further down would
        // leave the test and leak the encoder.
        EXPECT_EQ(BankEncoder::destroy(encoder), VQZBANK_RESULT_OK);
        const std::vector<Record> posted = drain(progress);
        if (channels == 17) {
            EXPECT_EQ(r, VQZBANK_RESULT_BAD_SOURCE);
            // The channel check comes after the preparing record and before any output, so the
            // result stays empty and no encoding record is posted.
            EXPECT_EQ(out.dataBytes(), 0u);
            ASSERT_EQ(posted.size(), 2u);
            EXPECT_EQ(posted[0].stage, VQZBANK_STAGE_PREPARING);
            EXPECT_EQ(posted[1].code, VQZBANK_RESULT_BAD_SOURCE);
            EXPECT_EQ(posted[1].text, "Cannot encode file, encoder does not support source files with 17 channels.");
        } else {
            EXPECT_EQ(r, VQZBANK_RESULT_OK);
            // 10 frames of 16 channels at 2 bytes are 320 bytes, and 32 closing bytes for each
            // channel add 512, which makes 832.
            EXPECT_EQ(out.dataBytes(), 10u * 16 * 2 + 16 * 32);
            ASSERT_EQ(posted.size(), 2u);
            EXPECT_EQ(posted[0].stage, VQZBANK_STAGE_PREPARING);
            EXPECT_EQ(posted[1].stage, VQZBANK_STAGE_ENCODING);
        }
    }
}

TEST(BankEncoderPcm, StoresFramesThenThirtyTwoZeroBytesPerChannel)
{
    for (bool bigEndian : { false, true })
        for (int channels : { 1, 2 }) {
            BankEncodeContext context;
            BankEncoder* encoder = makeEncoderOfFormat(bigEndian ? VQZBANK_FORMAT_PCM_BE : VQZBANK_FORMAT_PCM);
            ASSERT_NE(encoder, nullptr);
            BankRawSound sound = toneOf(channels, 1000);
            // Two known values at the front make the byte order readable. In mono they are the
            // first two frames, in stereo the two channels of the first frame.
            sound.samples[0] = 0x1234;
            sound.samples[1] = (int16_t)0xABCD;
            BankEncoded out;
            ASSERT_EQ(encoder->encodeSamples(sound, context, &out), VQZBANK_RESULT_OK);
            // The pipeline's encoding, which may take the frames over, stores the same bytes.
            BankRawSound taken = sound;
            BankEncoded handed;
            // Works on a copy because this call may take the samples out of its input, and the
            // original is still needed for the last sample below.
            ASSERT_EQ(encoder->encodeTaking(taken, context, &handed), VQZBANK_RESULT_OK);
            // The handed-over result is in two parts, the frames as 16-bit values and the
            // remaining bytes in data. Joined in that order they must equal the single block from
            // encodeSamples.
            std::vector<uint8_t> handedBytes((const uint8_t*)handed.frames16.data(),
                                             (const uint8_t*)(handed.frames16.data() + handed.frames16.size()));
            handedBytes.insert(handedBytes.end(), handed.data.begin(), handed.data.end());
            EXPECT_TRUE(handedBytes == out.data);
            delete encoder;
            // 1000 frames of 2 bytes for each channel and then the zeros: 2032 bytes in mono, 4064
            // in stereo.
            ASSERT_EQ(out.data.size(), 2000u * (unsigned)channels + 32u * (unsigned)channels);
            const std::vector<uint8_t> head(out.data.begin(), out.data.begin() + 4);
            EXPECT_EQ(head, bigEndian ? std::vector<uint8_t>({ 0x12, 0x34, 0xAB, 0xCD })
                                      : std::vector<uint8_t>({ 0x34, 0x12, 0xCD, 0xAB }));
            for (size_t i = 2000u * (unsigned)channels; i < out.data.size(); i++)
                ASSERT_EQ(out.data[i], 0) << i;
            const uint16_t last = (uint16_t)sound.samples.back();
            // Start of the last sample, just before the zeros. In mono that sample is 999 * 37 -
            // 5000 = 31963, or 0x7CDB, so big-endian has 0x7C at 1998 and 0xDB at 1999.
            const size_t at = 2000u * (unsigned)channels - 2;
            EXPECT_EQ(out.data[at + (bigEndian ? 1 : 0)], (uint8_t)last);
            EXPECT_EQ(out.data[at + (bigEndian ? 0 : 1)], (uint8_t)(last >> 8));
        }
}

TEST(BankEncoderPcm, BigEndianStopsWithinOnePieceOfACancel)
{
    // Set before the encoding starts, so the cancel is already there when the first piece is done.
    std::atomic<bool> cancel { true };
    BankEncodeContext context;
    context.cancel = &cancel;
    BankEncoder* encoder = makeEncoderOfFormat(VQZBANK_FORMAT_PCM_BE);
    ASSERT_NE(encoder, nullptr);
    BankRawSound sound = toneOf(1, 100000);
    BankEncoded out;
    EXPECT_EQ(encoder->encodeSamples(sound, context, &out), VQZBANK_RESULT_CANCELLED);
    // One piece of 16384 samples at 2 bytes has been written when the cancel takes effect, out of
    // the 100000 samples given.
    EXPECT_EQ(out.data.size(), 16384u * 2);
    BankEncoded handed;
    // Comes last because it may take the samples over. Unlike the call above, a cancelled run here
    // leaves no data at all.
    EXPECT_EQ(encoder->encodeTaking(sound, context, &handed), VQZBANK_RESULT_CANCELLED);
    EXPECT_EQ(handed.dataBytes(), 0u);
    delete encoder;
}

TEST(BankEncoderOperations, ExtractChannelsTakesTheAskedRangeOfEveryFrame)
{
    // Four frames of six channels in which each sample holds its own index, so frame f has the
    // values 6f to 6f + 5. Channels 2 and 3 are then 2, 3 in the first frame and 8, 9 in the
    // second.
    std::vector<int16_t> six(6 * 4);
    for (size_t i = 0; i < six.size(); i++)
        six[i] = (int16_t)i;
    // Filled with -1, a value the source does not hold, so a slot that was never written would
    // show.
    std::vector<int16_t> two(2 * 4, -1);
    ASSERT_EQ(extractChannels(six.data(), (uint32_t)six.size() * 2, ZEVO_SOUND_FORMAT_PCM16, 6, two.data(), 2, 2),
              VQZBANK_RESULT_OK);
    EXPECT_EQ(two, std::vector<int16_t>({ 2, 3, 8, 9, 14, 15, 20, 21 }));
    std::vector<int16_t> all(six.size());
    // The full range from channel 0 has to give a plain copy.
    ASSERT_EQ(extractChannels(six.data(), (uint32_t)six.size() * 2, ZEVO_SOUND_FORMAT_PCM16, 6, all.data(), 0, 6),
              VQZBANK_RESULT_OK);
    EXPECT_EQ(all, six);
    struct Bad
    {
        uint32_t bytes;
        int format;
        int first;
        int count;
    };
    // In order: no bytes, no channels asked for, a range that ends past the sixth channel (5 + 2
    // is 7), a negative first channel, and an unknown format.
    const Bad bad[] = { { 0, ZEVO_SOUND_FORMAT_PCM16, 0, 1 }, { 48, ZEVO_SOUND_FORMAT_PCM16, 0, 0 },
                        { 48, ZEVO_SOUND_FORMAT_PCM16, 5, 2 }, { 48, ZEVO_SOUND_FORMAT_PCM16, -1, 1 },
                        { 48, 99, 0, 1 } };
    for (const Bad& b : bad)
        EXPECT_EQ(extractChannels(six.data(), b.bytes, b.format, 6, two.data(), b.first, b.count),
                  VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(extractChannels(nullptr, 48, ZEVO_SOUND_FORMAT_PCM16, 6, two.data(), 0, 1),
              VQZBANK_RESULT_INVALID_ARGUMENT);
}

TEST(BankEncoderOperations, SwapSampleBytesByFormat)
{
    uint8_t sixteen[] = { 0x34, 0x12, 0xCD, 0xAB };
    ASSERT_EQ(swapSampleBytes(sixteen, 4, ZEVO_SOUND_FORMAT_PCM16), VQZBANK_RESULT_OK);
    EXPECT_EQ(std::vector<uint8_t>(sixteen, sixteen + 4), std::vector<uint8_t>({ 0x12, 0x34, 0xAB, 0xCD }));
    // Integer and float samples of 32 bits are treated alike: the four bytes are reversed whatever
    // they mean.
    for (int format : { ZEVO_SOUND_FORMAT_PCM32, ZEVO_SOUND_FORMAT_PCMFLOAT }) {
        uint8_t word[] = { 1, 2, 3, 4 };
        ASSERT_EQ(swapSampleBytes(word, 4, format), VQZBANK_RESULT_OK);
        EXPECT_EQ(std::vector<uint8_t>(word, word + 4), std::vector<uint8_t>({ 4, 3, 2, 1 }));
    }
    uint8_t eight[] = { 1, 2 };
    // Single bytes have no order to swap, so the call succeeds and changes nothing. The 24-bit
    // format, by contrast, is refused, as are a length of zero and null data.
    ASSERT_EQ(swapSampleBytes(eight, 2, ZEVO_SOUND_FORMAT_PCM8), VQZBANK_RESULT_OK);
    EXPECT_EQ(eight[0], 1);
    EXPECT_EQ(swapSampleBytes(eight, 2, ZEVO_SOUND_FORMAT_PCM24), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(swapSampleBytes(eight, 0, ZEVO_SOUND_FORMAT_PCM16), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(swapSampleBytes(nullptr, 2, ZEVO_SOUND_FORMAT_PCM16), VQZBANK_RESULT_INVALID_ARGUMENT);
}

TEST(BankEncoderOperations, InterleavedBlocksLandAtTheirStreamsPlaces)
{
    std::vector<uint8_t> data;
    std::vector<uint8_t> block(384, 0x5A);
    // Block 3 of stream 1 out of 2 belongs at (3 * 2 + 1) * 384 = 2688. The vector grows to hold
    // it, and the places before it are filled with zeros.
    ASSERT_EQ(writeInterleavedBlocks(block.data(), 384, 384, 2, &data, 1, 3), VQZBANK_RESULT_OK);
    ASSERT_EQ(data.size(), 2688u + 384u);
    EXPECT_EQ(data[2687], 0);
    EXPECT_EQ(data[2688], 0x5A);
    // Two blocks of stream 0 from block 0: blocks 0 and 1 of that stream, with stream 1's places between.
    std::vector<uint8_t> two(8, 0);
    two[0] = 1;
    two[4] = 2;
    std::vector<uint8_t> mixed;
    ASSERT_EQ(writeInterleavedBlocks(two.data(), 8, 4, 2, &mixed, 0, 0), VQZBANK_RESULT_OK);
    // The blocks of 4 bytes land at 0 and 8, and bytes 4 to 7 stay free for stream 1. The vector
    // ends with the last block written, at 12, without room for stream 1's second block.
    ASSERT_EQ(mixed.size(), 12u);
    EXPECT_EQ(mixed[0], 1);
    EXPECT_EQ(mixed[8], 2);
    // With two streams the valid indexes are 0 and 1, so 2 is refused. The next two calls fail on
    // a block size of zero and on a null output.
    EXPECT_EQ(writeInterleavedBlocks(two.data(), 8, 4, 2, &mixed, 2, 0), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(writeInterleavedBlocks(two.data(), 8, 0, 2, &mixed, 0, 0), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(writeInterleavedBlocks(two.data(), 8, 4, 2, nullptr, 0, 0), VQZBANK_RESULT_INVALID_ARGUMENT);
}

} // namespace
