/*
 * Writes whole bank files with a fake encoder and checks where the sample data lands. The
 * fixture's fill builds a bank and assigns its waveforms to sample banks, write serializes both
 * into memory, and topChunks and readOffsets take the result apart again, so that the offsets
 * stored in the header can be compared with the real chunk positions. The encoder records what it
 * was asked for and emits bytes that identify each container. Further tests cover failing outputs,
 * refused versions and equality between two kinds of output stream.
 */
#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_bankwriter.h"
#include "zevo_globals.h"
#include "zevo_resourcemodel.h"
#include "zevo_riffstream.h"
#include "zevo_soundbankwriter.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

using namespace Zevo;
using namespace BankTest;
using RuntimeAPI::SubSoundRecord;
using RuntimeTest::guid;

namespace {

/// Writes a container of 17 + 5·index bytes, each the index + 1, through the window it is given; it seeks
/// back to its first byte once to stamp it, as container writers patch their headers.
class RecordingEncoder : public RuntimeAPI::EncoderInterface
{
public:
    // What one encodeSoundBank call received. File names are copied into strings so that they can
    // be compared once the write is over.
    struct Call
    {
        std::vector<std::string> names;
        int32_t format;
        unsigned int buildFlags;
        int index, count;
        uint64_t startTell;
    };
    std::vector<Call> calls;
    // Returned after the call is recorded but before a byte is written.
    ZEVO_RESULT failWith = ZEVO_OK;

    // Succeeds without filling its outputs; the tests hand formats straight to assignWaveform
    // instead.
    ZEVO_RESULT getWaveformEncoding(const ZEVO_GUID&, int32_t*, int32_t*, float*, int32_t*) override { return ZEVO_OK; }
    ZEVO_RESULT getAudioTableEncoding(const ZEVO_GUID&, int32_t*, int32_t*, float*, int32_t*) override { return ZEVO_OK; }
    ZEVO_RESULT encodeSoundBank(const SubSoundRecord* records, int count, int32_t format, unsigned int buildFlags,
                                int index, int soundBankCount, RuntimeAPI::OutputStream* stream) override
    {
        // startTell begins at 99 so that a later 0 can only come from the stream's tell.
        Call call { {}, format, buildFlags, index, soundBankCount, 99 };
        for (int i = 0; i < count; i++)
            call.names.push_back(records[i].fileNames[0]);
        EXPECT_EQ(stream->tell(&call.startTell), ZEVO_OK);
        calls.push_back(call);
        if (failWith != ZEVO_OK)
            return failWith;
        // Index 0 gives 17 bytes of value 1, index 1 gives 22 bytes of value 2. Odd and even sizes
        // alternate, so chunks with and without a RIFF pad byte both occur.
        std::vector<uint8_t> body(containerSize(index), (uint8_t)(index + 1));
        // Zero until the stamp replaces it: a seek that lands elsewhere leaves this 0 where the
        // test looks for 0xC5.
        body[0] = 0;
        ZEVO_CHECK_RESULT(stream->write(body.data(), (unsigned int)body.size()));
        ZEVO_CHECK_RESULT(stream->seek(0, 0));
        const uint8_t stamp = 0xC5;
        ZEVO_CHECK_RESULT(stream->write(&stamp, 1));
        // The stamp leaves the position at 1, so moving on by size - 1 reaches the end of the
        // container: for 17 bytes, 1 + 16 = 17.
        return stream->seek((int64_t)body.size() - 1, 1);
    }
    static size_t containerSize(int index) { return 17 + 5 * (size_t)index; }
};

struct TopChunk
{
    std::string id;
    size_t start, size;
};

/// The chunks directly inside the RIFF form, in file order.
std::vector<TopChunk> topChunks(const Bytes& file)
{
    std::vector<TopChunk> chunks;
    // The first 12 bytes are the RIFF id, the form's size and the form type. The condition makes
    // sure a whole 8-byte chunk header is left to read.
    for (size_t at = 12; at + 8 <= file.size();) {
        uint32_t size;
        memcpy(&size, &file[at + 4], 4);
        chunks.push_back({ std::string((const char*)&file[at], 4), at + 8, size });
        // RIFF chunks start at even positions: a chunk of odd size is followed by a pad byte that
        // its size does not count. A size of 17 advances by 8 + 17 + 1 = 26.
        at += 8 + size + (size & 1);
    }
    return chunks;
}

class BankWriter : public RuntimeTest::ModelsFixture
{
protected:
    // Also cleans up when an assertion ended the test early. The bank goes first, while the base
    // fixture's state is still in place.
    void TearDown() override
    {
        releaseBank();
        RuntimeTest::ModelsFixture::TearDown();
    }

    // Lets one test fill several banks in turn. The sample banks were handed the waveforms, so
    // they are cleared before those are destroyed. With no bank left it stops early, which allows
    // TearDown to call it again.
    void releaseBank()
    {
        mSoundBanks.clear();
        mEncoder.calls.clear();
        if (!mBank)
            return;
        // The listed models are destroyed one by one before the bank, because its lists are how
        // they are reached.
        for (int t = 0; t < ModelType_Count; t++)
            for (int i = 0; i < mBank->mModels[t].count(); i++)
                destroyModel(mBank->mModels[t][i]);
        destroyModel(mBank);
        mBank = nullptr;
    }

    /// A bank whose `waveforms` waveforms go into sample banks of the given formats; the loose waveform's
    /// path length moves the end of the project list.
    void fill(const std::vector<uint32_t>& formats, size_t pathLength)
    {
        mBank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, mModels);
        mBank->mID = guid(500);
        LooseWaveformResourceModel* loose = allocModel<LooseWaveformResourceModel>(ZEVO_SRC, __LINE__, guid(501));
        loose->mPath.assign(std::string(pathLength, 'p').c_str());
        ASSERT_EQ(mBank->mModels[ModelType_LooseWaveformResource].add(loose), ZEVO_OK);
        for (size_t i = 0; i < formats.size(); i++) {
            BankWaveformResourceModel* w = allocModel<BankWaveformResourceModel>(ZEVO_SRC, __LINE__);
            w->mID = guid(600 + (uint32_t)i);
            ASSERT_EQ(mBank->mModels[ModelType_BankWaveformResource].add(w), ZEVO_OK);
            std::string name = "audio/" + std::to_string(i) + ".wav";
            const char* names[1] = { name.c_str() };
            SubSoundRecord record;
            record.fileNames = names;
            record.fileCount = 1;
            // Waveforms of equal format share a sample bank, and sample banks follow the order in
            // which formats first appear: { 5, 7, 5 } gives one bank with waveforms 0 and 2, then
            // one with waveform 1.
            ASSERT_EQ(mSoundBanks.assignWaveform(w, formats[i], record), ZEVO_OK);
        }
    }

    // The bytes come back whether or not the write succeeded, so callers check the result first.
    Bytes write(int version, ZEVO_RESULT* result)
    {
        MemorySerializer out;
        *result = writeBankFile(&out, mBank, version, &mSoundBanks);
        return bytesOf(out);
    }

    /// Reads the written project list back and returns its "SNDH" entries.
    std::vector<SampleDataLocation> readOffsets(const Bytes& file)
    {
        // A second bank receives the project list, which keeps the offsets under test independent
        // of what the writer left in mBank.
        RuntimeBankModel* back = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, mModels);
        std::vector<SampleDataLocation> offsets;
        {
            MemoryInput in(file);
            RIFF::ReadStream stream(&in.mReader);
            EXPECT_EQ(stream.open(FORMID_QRX), ZEVO_OK);
            EXPECT_EQ(serializeProject(&stream, back), ZEVO_OK);
            for (int i = 0; i < back->mSoundBankOffsets.count(); i++)
                offsets.push_back(back->mSoundBankOffsets[i]);
        }
        for (int t = 0; t < ModelType_Count; t++)
            for (int i = 0; i < back->mModels[t].count(); i++)
                destroyModel(back->mModels[t][i]);
        destroyModel(back);
        return offsets;
    }

    RecordingEncoder mEncoder;
    SoundBankWriter mSoundBanks { &mEncoder };
    RuntimeBankModel* mBank = nullptr;
};

TEST_F(BankWriter, SampleBanksFollowTheProjectListAlignedAndLocatedByTheHeader)
{
    // Bit 0 of exportFlags puts the sample data into the file; bit 1 keeps the names, which shows
    // in the build flags passed to the encoder.
    struct Case
    {
        const char* name;
        uint32_t exportFlags;
        std::vector<uint32_t> formats;
        size_t pathLength;
    };
    std::vector<Case> cases = {
        { "two sample banks with names", 3, { 5, 7, 5 }, 1 },
        { "two sample banks without names", 1, { 5, 7, 5 }, 2 },
        { "three sample banks", 3, { 1, 2, 3 }, 0 },
        { "no sample data", 2, { 5, 7 }, 1 },
        { "no sample banks", 3, {}, 5 },
    };
    // The project list's length moves by one byte per path character: every padding from 0 to 31 bytes.
    for (size_t length = 0; length < 32; length++)
        cases.push_back({ "one sample bank after a shifted project list", 1, { 4 }, 40 + length });
    // Counts sample banks by whether their data needed padding: [0] without, [1] with.
    int paddingSeen[2] = { 0, 0 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.pathLength));
        fill(c.formats, c.pathLength);
        mBank->mExportFlags = c.exportFlags;
        ZEVO_RESULT result;
        Bytes file = write(RIFF::CURRENT_FILEVERSION, &result);
        ASSERT_EQ(result, ZEVO_OK);
        const int n = mSoundBanks.count();
        const bool withData = c.exportFlags & 1;

        std::vector<TopChunk> chunks = topChunks(file);
        // The format chunk and the project list, then one chunk per sample bank if data is
        // exported: formats { 5, 7, 5 } give 4 chunks with data, { 5, 7 } without data gives 2.
        ASSERT_EQ(chunks.size(), 2u + (withData ? n : 0));
        EXPECT_EQ(chunks[0].id, "FMT ");
        EXPECT_EQ(chunks[1].id, "LIST");
        std::vector<SampleDataLocation> offsets = readOffsets(file);
        ASSERT_EQ((int)offsets.size(), n);
        ASSERT_EQ(mEncoder.calls.size(), withData ? (size_t)n : 0u);
        for (int j = 0; j < n; j++) {
            SCOPED_TRACE(j);
            if (!withData) {
                // Without data the header still has an entry for each sample bank, but a zeroed
                // one.
                EXPECT_EQ(offsets[j].offset, 0u);
                EXPECT_EQ(offsets[j].size, 0u);
                continue;
            }
            const TopChunk& snd = chunks[2 + j];
            EXPECT_EQ(snd.id, "SND ");
            // The stored offset points at the container itself, past the padding. The padding must
            // be the shortest that reaches a multiple of 32: chunk data starting at byte 100 would
            // get 28 bytes, putting the container at 128.
            const size_t start = offsets[j].offset;
            EXPECT_EQ(start % 32, 0u);
            EXPECT_GE(start, snd.start);
            EXPECT_LT(start - snd.start, 32u);
            paddingSeen[start == snd.start ? 0 : 1]++;
            for (size_t k = snd.start; k < start; k++)
                EXPECT_EQ(file[k], 0) << "padding byte " << k;
            ASSERT_EQ(offsets[j].size, RecordingEncoder::containerSize(j));
            // The chunk's size takes in the alignment padding as well as the container.
            EXPECT_EQ(snd.size, start - snd.start + offsets[j].size);
            EXPECT_EQ(file[start], 0xC5);
            EXPECT_EQ(file[start + offsets[j].size - 1], (uint8_t)(j + 1));

            const RecordingEncoder::Call& call = mEncoder.calls[j];
            EXPECT_EQ(call.index, j);
            EXPECT_EQ(call.count, n);
            // The encoder sees a stream that starts at 0 although the file already holds the
            // project list. Its seek back to 0 therefore stamps its own container and not the head
            // of the file.
            EXPECT_EQ(call.startTell, 0u);
            EXPECT_EQ(call.format, (int32_t)mSoundBanks.soundBank(j)->mFormat);
            // Leaving bit 1 clear adds 0x80 to the flags.
            EXPECT_EQ(call.buildFlags, (c.exportFlags & 2) ? 0x200u : 0x280u);
            EXPECT_EQ((int)call.names.size(), mSoundBanks.soundBank(j)->mEntryCount);
        }
        if (n == 0) {
            // An empty sample data header: the chunk id, a zero size and nothing else.
            const char* sndh = (const char*)memmem(file.data(), file.size(), "SNDH", 4);
            ASSERT_NE(sndh, nullptr);
            uint32_t size;
            memcpy(&size, sndh + 4, 4);
            EXPECT_EQ(size, 0u);
        }
        releaseBank();
    }
    // Both sides of the alignment were exercised.
    EXPECT_GT(paddingSeen[0], 0);
    EXPECT_GT(paddingSeen[1], 0);
}

TEST_F(BankWriter, TheFirstSampleBankHoldsTheFirstFormatsWaveformsInOrder)
{
    fill({ 5, 7, 5 }, 1);
    mBank->mExportFlags = 1;
    ZEVO_RESULT result;
    write(RIFF::CURRENT_FILEVERSION, &result);
    ASSERT_EQ(result, ZEVO_OK);
    ASSERT_EQ(mEncoder.calls.size(), 2u);
    EXPECT_EQ(mEncoder.calls[0].names, (std::vector<std::string> { "audio/0.wav", "audio/2.wav" }));
    EXPECT_EQ(mEncoder.calls[0].format, 5);
    EXPECT_EQ(mEncoder.calls[1].names, (std::vector<std::string> { "audio/1.wav" }));
    EXPECT_EQ(mEncoder.calls[1].format, 7);
}

TEST_F(BankWriter, OutputFailuresAndVersionsOutsideTheTableStopTheWrite)
{
    fill({ 5 }, 1);
    mBank->mExportFlags = 1;
    ZevoTest::LogCapture log(RuntimeTest::kAllLevels);
    // These versions are refused before any output, hence the empty buffer.
    for (int version : { 43, 89 }) {
        SCOPED_TRACE(version);
        VectorStream stream;
        OutputStreamSerializer output(&stream);
        EXPECT_EQ(writeBankFile(&output, mBank, version, &mSoundBanks), ZEVO_ERR_INTERNAL);
        EXPECT_TRUE(stream.buffer.empty());
    }
    // Fails the output at an early, a slightly later and a much later write; the stream's error
    // has to come back from each.
    for (int failAt : { 1, 5, 40 }) {
        SCOPED_TRACE(failAt);
        VectorStream stream;
        stream.failWriteAt = failAt;
        OutputStreamSerializer output(&stream);
        EXPECT_EQ(writeBankFile(&output, mBank, 88, &mSoundBanks), ZEVO_ERR_FILE_EOF);
    }
    // An encoder's error reaches the caller unchanged.
    mEncoder.failWith = ZEVO_ERR_FILE_NOTFOUND;
    {
        VectorStream stream;
        OutputStreamSerializer output(&stream);
        EXPECT_EQ(writeBankFile(&output, mBank, 88, &mSoundBanks), ZEVO_ERR_FILE_NOTFOUND);
    }
    // The file's positions are 32-bit: an output that would pass 4 GiB fails rather than wrap.
    mEncoder.failWith = ZEVO_OK;
    {
        VectorStream stream;
        // Leaves 0x100 = 256 bytes below the 32-bit limit, which this bank outgrows.
        stream.base = 0xFFFFFF00u;
        OutputStreamSerializer output(&stream);
        EXPECT_EQ(writeBankFile(&output, mBank, 88, &mSoundBanks), ZEVO_ERR_INTERNAL);
    }
}

TEST_F(BankWriter, AWriteThroughTheToolsStreamEqualsOneInMemory)
{
    fill({ 5, 7 }, 3);
    mBank->mExportFlags = 3;
    ZEVO_RESULT result;
    Bytes inMemory = write(RIFF::CURRENT_FILEVERSION, &result);
    ASSERT_EQ(result, ZEVO_OK);
    VectorStream stream;
    // With the base at 0 both outputs start from the same position, so alignment and stored
    // offsets are comparable.
    stream.base = 0;
    OutputStreamSerializer output(&stream);
    // The same bank and sample banks are written a second time, so equality also shows that the
    // first write did not use them up.
    ASSERT_EQ(writeBankFile(&output, mBank, RIFF::CURRENT_FILEVERSION, &mSoundBanks), ZEVO_OK);
    EXPECT_EQ(stream.buffer, inMemory);
}

} // namespace
