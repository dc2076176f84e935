// The audio file reader: sample conversion of every width, ranges, blocks and cancelling, reads
// from memory that never pass their samples, the 16-bit WAV header, and trimmed copies that wrap
// once and clamp.
#include "Framework/AudioFileReader.h"
#include "Framework/TrimmedCopyWriter.h"
#include "WavFixtures.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Records what the hooks see.
class RecordingReader : public AudioFileReader
{
public:
    QStringList events;
    QVector<QVector<float>> channels; // per channel, every sample
    // Blocks count from 0, so -1 matches none and the read runs to its end.
    int cancelAfterBlock = -1;

protected:
    void readStarted() override { events << QStringLiteral("start"); }
    void blockStarted(int block) override { events << QStringLiteral("block %1").arg(block); }
    void processSample(int channel, float value) override
    {
        // A channel's list appears with its first sample. A read that delivers nothing leaves
        // channels empty, which is why the tests check for that before indexing.
        if (channels.size() <= channel)
            channels.resize(channel + 1);
        channels[channel].append(value);
    }
    void blockFinished(int block) override
    {
        // The event is noted before cancelling, so the block that cancels still leaves its "end"
        // entry.
        events << QStringLiteral("end %1").arg(block);
        if (block == cancelAfterBlock)
            cancel();
    }
    void readFinished() override { events << QStringLiteral("finish"); }
};

// The pattern is anchored at the start and includes the space, so "end 0", "start" and "finish" do
// not count.
int countBlocks(const QStringList& events)
{
    return int(events.filter(QRegularExpression(QStringLiteral("^block "))).size());
}

} // namespace

TEST(AudioFileReader, SamplesOfEveryWidthConvertToFloats)
{
    struct Case {
        int bits;
        int format; // engine sound format: 1 to 4 integer PCM, 5 float
        // Bytes are little-endian: "0080" is 0x8000, or -32768. Widths 8 to 24 divide by the
        // largest positive value, so 0x7fff gives exactly 1.0 and the lowest 16-bit value lands
        // slightly below -1.
        QByteArray bytes;
        float expected;
    } cases[] = {
        { 8, 1, QByteArray::fromHex("81"), -127.0f / 127.0f },
        { 8, 1, QByteArray::fromHex("7f"), 1.0f },
        { 16, 2, QByteArray::fromHex("0080"), -32768.0f / 32767.0f },
        { 16, 2, QByteArray::fromHex("ff7f"), 1.0f },
        { 24, 3, QByteArray::fromHex("000080"), -8388608.0f / 8388607.0f },
        { 24, 3, QByteArray::fromHex("ffff7f"), 1.0f },
        { 24, 3, QByteArray::fromHex("010000"), 1.0f / 8388607.0f },
        { 32, 4, QByteArray::fromHex("00000080"), -1.0f },
        { 32, 4, QByteArray::fromHex("00000040"), 0.5f },
        { 32, 5, QByteArray::fromHex("0000c03f"), 1.5f }, // float is passed on unchanged
        { 12, 2, QByteArray::fromHex("ff7f"), 0.0f },      // no such width: silence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().constData());
        RecordingReader reader;
        // One channel and one frame, so each row's bytes are exactly one sample.
        reader.setFormat(c.bits, 1, 48000.0f, 1, c.format);
        reader.readMemory(c.bytes.constData(), c.bytes.size());
        // For the unknown width either outcome passes: no sample at all, or a first sample of 0.
        if (c.bits == 12) {
            EXPECT_TRUE(reader.channels.isEmpty() || reader.channels[0].isEmpty()
                        || reader.channels[0].first() == 0.0f);
            continue;
        }
        ASSERT_EQ(reader.channels.size(), 1);
        ASSERT_EQ(reader.channels[0].size(), 1);
        EXPECT_FLOAT_EQ(reader.channels[0].first(), c.expected);
    }
}

TEST(AudioFileReader, AFileIsReadBlockByBlockWithinItsRange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ramp.wav"));
    WavFixture wav;
    wav.channels = 2;
    wav.bits = 16;
    // A frame's value is its own index, so each sample tells where it was read. The second channel
    // is negated, so swapped channels would fail too.
    ASSERT_TRUE(wav.write(path, 1000, [](int frame, int channel) { return channel == 0 ? frame : -frame; }));

    struct Case {
        unsigned start;
        // The end is exclusive: 250 to 260 gives the 10 frames 250 to 259.
        unsigned end;
        // The block size is in bytes. A stereo 16-bit frame takes 4, so 400 bytes hold 100 frames
        // and 1000 frames need 10 blocks; 0x10000 bytes hold 16384 frames, so the whole file fits
        // in one.
        int blockSize;
        int frames;
        int blocks;
    } cases[] = {
        { 0, 0, 0x10000, 1000, 1 },  // end 0 reads to the end
        { 0, 0, 400, 1000, 10 },     // 100 frames per block
        { 250, 260, 0x10000, 10, 1 },
        { 990, 0, 0x10000, 10, 1 },
        { 1000, 0, 0x10000, 0, 0 },  // nothing past the end, and no wrap
        { 5000, 0, 0x10000, 0, 0 },
        { 600, 500, 0x10000, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2/%3").arg(c.start).arg(c.end).arg(c.blockSize).toStdString());
        RecordingReader reader;
        reader.setSoundFilePath(path);
        reader.setRange(c.start, c.end);
        reader.setBlockSize(c.blockSize);
        reader.readFile();
        // The length stays that of the file, however narrow or empty the range is.
        EXPECT_EQ(reader.length(), 1000u);
        EXPECT_EQ(reader.channelCount(), 2);
        EXPECT_EQ(reader.bits(), 16);
        EXPECT_FLOAT_EQ(reader.sampleRate(), 48000.0f);
        // Start and finish are reported even when the range is empty and no block is read.
        EXPECT_EQ(reader.events.first(), QStringLiteral("start"));
        EXPECT_EQ(reader.events.last(), QStringLiteral("finish"));
        EXPECT_EQ(countBlocks(reader.events), c.blocks);
        const int frames = reader.channels.isEmpty() ? 0 : reader.channels[0].size();
        ASSERT_EQ(frames, c.frames);
        for (int i = 0; i < frames; ++i) {
            // Sample i of the result is frame start + i of the file: with a start of 250 the first
            // value is 250 / 32767.
            ASSERT_FLOAT_EQ(reader.channels[0][i], float(int(c.start) + i) / 32767.0f) << i;
            ASSERT_FLOAT_EQ(reader.channels[1][i], -float(int(c.start) + i) / 32767.0f) << i;
        }
    }
}

TEST(AudioFileReader, CancellingStopsBeforeTheNextBlockAndAMissingFileReadsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(WavFixture().writeSine(path, 4800, 440.0));
    RecordingReader reader;
    reader.setSoundFilePath(path);
    // In this mono 16-bit file 1000 bytes are 500 frames. Cancelling in block 1 therefore leaves
    // two whole blocks, 1000 of the 4800 frames.
    reader.setBlockSize(1000);
    reader.cancelAfterBlock = 1;
    reader.readFile();
    // The cancelled read still ends with "finish", so a subclass can do its closing work there in
    // either case.
    EXPECT_EQ(reader.events, (QStringList { "start", "block 0", "end 0", "block 1", "end 1", "finish" }));
    EXPECT_EQ(reader.channels[0].size(), 1000);

    RecordingReader missing;
    missing.setSoundFilePath(dir.filePath(QStringLiteral("none.wav")));
    missing.readFile();
    // A file that cannot be opened gives the same two outer events with no block between them.
    EXPECT_EQ(missing.events, (QStringList { "start", "finish" }));
}

TEST(AudioFileReader, MemoryReadsNeverPassTheSamplesGiven)
{
    // The format claims 100 frames; only 10 are there.
    QList<qint16> samples;
    for (int i = 0; i < 10; ++i)
        samples << qint16(i * 100);
    RecordingReader fromList;
    fromList.setFormat(16, 1, 48000.0f, 100, 2);
    // 8 bytes are 4 samples, so the 8 samples left after the start offset take two blocks, and the
    // limit is tested across a block border.
    fromList.setBlockSize(8);
    // An end of 0 means the end of the data. That must be the 10 samples given and not the 100
    // frames claimed, so starting at 2 leaves 8.
    fromList.setRange(2, 0);
    fromList.readMemory(samples);
    ASSERT_EQ(fromList.channels.size(), 1);
    ASSERT_EQ(fromList.channels[0].size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(fromList.channels[0][i], float((i + 2) * 100) / 32767.0f);

    // Four samples in two channels make two frames, (1, 2) and (3, 4), so the second sample of
    // channel 1 is 4.
    const QByteArray raw = QByteArray::fromHex("0100020003000400");
    RecordingReader fromBytes;
    fromBytes.setFormat(16, 2, 48000.0f, 100, 2);
    fromBytes.readMemory(raw.constData(), raw.size());
    ASSERT_EQ(fromBytes.channels.size(), 2);
    EXPECT_EQ(fromBytes.channels[0].size(), 2);
    EXPECT_FLOAT_EQ(fromBytes.channels[1][1], 4.0f / 32767.0f);
}

TEST(WavWriting, TheHeaderDescribesSixteenBitPcm)
{
    QBuffer buffer;
    writeWaveHeader(&buffer, 2, 48000, 100); // not open: nothing
    EXPECT_TRUE(buffer.data().isEmpty());
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // 100 frames of 2 channels at 2 bytes each are 400 bytes of data. The other sizes follow from
    // that: 436 is 400 + 36, and the byte rate is 48000 × 4 = 192000.
    writeWaveHeader(&buffer, 2, 48000, 100);
    const QByteArray h = buffer.data();
    // The offsets below hold only for this plain 44-byte layout, so any other size stops the test
    // before they are read.
    ASSERT_EQ(h.size(), 44);
    auto u32 = [&h](int at) { return qFromLittleEndian<quint32>(h.constData() + at); };
    auto u16 = [&h](int at) { return qFromLittleEndian<quint16>(h.constData() + at); };
    EXPECT_EQ(h.left(4), QByteArray("RIFF"));
    EXPECT_EQ(u32(4), 436u);
    EXPECT_EQ(h.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u);
    EXPECT_EQ(u16(22), 2u);
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u32(28), 192000u);
    EXPECT_EQ(u16(32), 4u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(h.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(u32(40), 400u);

    QVector<qint16> samples { 1, -2, 300 };
    // The last argument counts samples: with 2, the values 1 and -2 are written and 300 is left
    // out.
    writePcmSamples(&buffer, samples, 2);
    EXPECT_EQ(buffer.data().mid(44), QByteArray::fromHex("0100feff"));
}

namespace {

// The 16-bit samples of a WAV file written by the trimmed copy, after its 44-byte header.
QVector<qint16> samplesOf(const QString& path)
{
    // A file that cannot be opened gives an empty list, the same as a file with a header alone, so
    // tests that expect no samples also check the header or the file size.
    QFile file(path);
    QVector<qint16> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray data = file.readAll().mid(44);
    // The condition i + 1 keeps the two-byte read inside the data; an odd last byte is ignored.
    for (int i = 0; i + 1 < data.size(); i += 2)
        samples.append(qFromLittleEndian<qint16>(data.constData() + i));
    return samples;
}

} // namespace

TEST(TrimmedCopyWriter, ARegionStartsInsideTheFileAndWrapsOnceToItsBeginning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("two-seconds.wav"));
    WavFixture wav;
    wav.rate = 8000;
    // At 8000 Hz, 16000 frames are 2 seconds. The modulo has no effect at this length, so each
    // value names its frame.
    ASSERT_TRUE(wav.write(source, 16000, [](int frame, int) { return frame % 30000; })); // 2 s ramp

    struct Case {
        double start;
        double duration;
        // Start times turn into frames after the wrap: 3.5 s modulo 2 s is 1.5 s, and 1.5 × 8000
        // is frame 12000.
        int firstFrame; // of the source
        int frames;
    } cases[] = {
        { 0.5, 1.0, 4000, 8000 },
        { 3.5, 0.25, 12000, 2000 },  // the start is taken modulo the length
        { 1.5, 3.0, 12000, 16000 },  // 1.5 to 2 s, then 0 to 1.5 s: never more than the file
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        const QString output = dir.filePath(QStringLiteral("trimmed-%1.wav").arg(index++));
        TrimmedCopyWriter writer(source, output);
        writer.setRegion(c.start, c.duration);
        ASSERT_TRUE(writer.write());
        const QVector<qint16> written = samplesOf(output);
        ASSERT_EQ(written.size(), c.frames);
        for (int i = 0; i < c.frames; ++i) {
            // In the third case sample 4000 comes from (12000 + 4000) % 16000, which is frame 0:
            // the copy goes on at the beginning of the source.
            const int frame = (c.firstFrame + i) % 16000;
            // Samples pass through floats and are truncated on the way back, so a difference of 1
            // is allowed.
            ASSERT_NEAR(written[i], frame, 1) << i;
        }
        QFile out(output);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        // The field at offset 40 is the data size in bytes, two for each mono frame: 8000 frames
        // give 16000.
        EXPECT_EQ(qFromLittleEndian<quint32>(out.read(44).constData() + 40), quint32(c.frames * 2));
    }
}

TEST(TrimmedCopyWriter, ValuesBeyondFullScaleAreClampedAndBadFilesRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("hot.wav"));
    WavFixture wav;
    wav.bits = 32;
    wav.isFloat = true;
    const double values[] = { 1.5, -1.5, 0.5, -1.0 };
    ASSERT_TRUE(wav.write(source, 4, [&](int frame, int) { return values[frame]; }));
    const QString output = dir.filePath(QStringLiteral("out.wav"));
    TrimmedCopyWriter writer(source, output);
    writer.setRegion(0.0, 1.0);
    ASSERT_TRUE(writer.write());
    // Clamping is symmetric: -1.5 and -1.0 both give -32767, never -32768. The one-second region
    // is longer than the 4 frames, so each of them appears just once.
    EXPECT_EQ(samplesOf(output), (QVector<qint16> { 32767, -32767, 16383, -32767 }));

    TrimmedCopyWriter missing(dir.filePath(QStringLiteral("none.wav")), dir.filePath(QStringLiteral("x.wav")));
    missing.setRegion(0.0, 1.0);
    EXPECT_FALSE(missing.write());
    // The folder does not exist, so the output cannot be opened, and write() reports that with
    // false just as it does for a missing source.
    TrimmedCopyWriter unwritable(source, dir.filePath(QStringLiteral("no/such/folder/x.wav")));
    unwritable.setRegion(0.0, 1.0);
    EXPECT_FALSE(unwritable.write());
}

namespace {

// A trimmed copy written into a temporary folder from a generated mono 16-bit source whose
// frame i holds the value 100 × (i + 1).
struct TrimmedCopy
{
    // The folder must stay declared before the two paths: members are initialised in declaration
    // order and both paths are built from it. It is removed with the object, so the files have to
    // be checked while the object lives.
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("source.wav"));
    QString output = dir.filePath(QStringLiteral("copy.wav"));

    bool makeSource(int frames, int rate)
    {
        WavFixture wav;
        wav.rate = rate;
        return wav.write(source, frames, [](int frame, int) { return 100 * (frame + 1); });
    }
    QByteArray header() const
    {
        QFile file(output);
        return file.open(QIODevice::ReadOnly) ? file.read(44) : QByteArray();
    }
    quint32 headerField(int offset) const
    {
        const QByteArray h = header();
        // A header that is missing or short reads as 0xffffffff, which no size expected in these
        // tests can equal.
        return h.size() == 44 ? qFromLittleEndian<quint32>(h.constData() + offset) : 0xffffffffu;
    }
};

// Stops the read after its first block, as a source that ends before its announced length does.
class CutShortWriter : public TrimmedCopyWriter
{
public:
    using TrimmedCopyWriter::TrimmedCopyWriter;

protected:
    void blockFinished(int block) override
    {
        // The base class goes first, so the block counts as finished before the read is cancelled.
        TrimmedCopyWriter::blockFinished(block);
        cancel();
    }
};

} // namespace

TEST(TrimmedCopyWriter, TheRegionInFramesWrapsOnceAndTheHeaderAnnouncesIt)
{
    struct Case {
        int sourceFrames;
        int rate;
        double start;
        double duration;
        // At 10 frames a second, 0.8 s is frame 8 and 0.5 s is 5 frames: 8 and 9, then 0 to 2
        // after the wrap. A duration of 0.05 s is half a frame and gives none.
        QVector<int> frames; // of the source, in the order written
    } cases[] = {
        { 10, 10, 0.8, 0.5, { 8, 9, 0, 1, 2 } },
        // A start beyond the source's length wraps: 2.5 s on a 1-second source begins half way in.
        { 10, 10, 2.5, 0.3, { 5, 6, 7 } },
        // A duration longer than the source gives exactly one copy of it, beginning at the start.
        { 10, 10, 0.3, 7.0, { 3, 4, 5, 6, 7, 8, 9, 0, 1, 2 } },
        // No frame: the header alone, announcing no data.
        { 10, 10, 0.0, 0.05, {} },
        { 10, 10, 0.4, 0.0, {} },
        // Negative values count as 0.
        { 10, 10, -0.5, 0.2, { 0, 1 } },
        { 10, 10, 0.2, -1.0, {} },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        // Each case gets a folder of its own, so no output of an earlier case can be read by
        // mistake.
        TrimmedCopy copy;
        ASSERT_TRUE(copy.makeSource(c.sourceFrames, c.rate));
        TrimmedCopyWriter writer(copy.source, copy.output);
        writer.setRegion(c.start, c.duration);
        ASSERT_TRUE(writer.write());
        QVector<qint16> expected;
        // Source values start at 100, so frame 0 differs from silence and a missing frame would
        // show.
        for (const int frame : c.frames)
            expected.append(qint16(100 * (frame + 1)));
        EXPECT_EQ(samplesOf(copy.output), expected);
        EXPECT_EQ(copy.headerField(40), quint32(c.frames.size() * 2));
        // The size at offset 4 covers the data and the 36 header bytes after that field: 5 frames
        // are 10 bytes of data, 46 here and 54 for the whole file.
        EXPECT_EQ(copy.headerField(4), quint32(c.frames.size() * 2 + 36));
        EXPECT_EQ(QFileInfo(copy.output).size(), 44 + c.frames.size() * 2);
    }
}

TEST(TrimmedCopyWriter, SamplesScaleToSixteenBitsTruncatedTowardZeroAndNotANumberIsSilence)
{
    TrimmedCopy copy;
    WavFixture wav;
    wav.bits = 32;
    wav.isFloat = true;
    // Six frames at 4 a second last 1.5 s, exactly the region set below, so nothing wraps and
    // nothing is left out.
    wav.rate = 4;
    const double values[] = { 1.0, -1.0, 0.5, -0.5, std::nan(""), 0.0 };
    ASSERT_TRUE(wav.write(copy.source, 6, [&](int frame, int) { return values[frame]; }));
    TrimmedCopyWriter writer(copy.source, copy.output);
    writer.setRegion(0.0, 1.5);
    ASSERT_TRUE(writer.write());
    // 0.5 × 32767 is 16383.5 and becomes 16383. The negative value becomes -16383, where rounding
    // down would give -16384.
    EXPECT_EQ(samplesOf(copy.output), (QVector<qint16> { 32767, -32767, 16383, -16383, 0, 0 }));
}

TEST(TrimmedCopyWriter, AOneSecondMonoCopyAtFortyEightKilohertzHasTheRiffSizesOfItsData)
{
    TrimmedCopy copy;
    WavFixture wav;
    wav.rate = 48000;
    ASSERT_TRUE(wav.write(copy.source, 72000, [](int frame, int) { return frame % 30000; }));
    TrimmedCopyWriter writer(copy.source, copy.output);
    // The region runs from frame 12000 to 59999 of 72000, so it does not wrap.
    writer.setRegion(0.25, 1.0);
    ASSERT_TRUE(writer.write());
    EXPECT_EQ(QFileInfo(copy.output).size(), 96044);
    const QByteArray h = copy.header();
    ASSERT_EQ(h.size(), 44);
    EXPECT_EQ(h.left(4), QByteArray("RIFF"));
    EXPECT_EQ(h.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(qFromLittleEndian<quint16>(h.constData() + 20), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(h.constData() + 22), 1);
    EXPECT_EQ(copy.headerField(24), 48000u);
    EXPECT_EQ(copy.headerField(28), 96000u);
    EXPECT_EQ(qFromLittleEndian<quint16>(h.constData() + 32), 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(h.constData() + 34), 16);
    EXPECT_EQ(copy.headerField(40), 96000u);
    const QVector<qint16> samples = samplesOf(copy.output);
    ASSERT_EQ(samples.size(), 48000);
    EXPECT_EQ(samples.front(), 12000);
    // The last frame is 59999, and the ramp restarts at 30000, so the value is 29999.
    EXPECT_EQ(samples.back(), (12000 + 47999) % 30000);
}

TEST(TrimmedCopyWriter, ASourceThatEndsEarlyIsReportedAndTheHeaderSaysWhatWasWritten)
{
    TrimmedCopy copy;
    ASSERT_TRUE(copy.makeSource(1000, 100));
    CutShortWriter writer(copy.source, copy.output);
    writer.setBlockSize(200); // 100 frames a block: the read stops after the first
    // At 100 frames a second the region asks for 500 frames from frame 100 on, but the writer gets
    // only one block of 100.
    writer.setRegion(1.0, 5.0);
    EXPECT_FALSE(writer.write());
    EXPECT_EQ(samplesOf(copy.output).size(), 100);
    // The header must match the file and not the plan: 100 frames are 200 bytes, not the 1000
    // asked for. With the header the file has 244 bytes.
    EXPECT_EQ(copy.headerField(40), 200u);
    EXPECT_EQ(copy.headerField(4), 236u);
    EXPECT_EQ(QFileInfo(copy.output).size(), 244);
}

TEST(TrimmedCopyWriter, AFileCutShortOnDiskIsTakenAtTheLengthItHasAndCopiedWhole)
{
    TrimmedCopy copy;
    // The data chunk announces 1,000 frames; only 600 are on disk. The decoder measures the file,
    // so the copy is of the 600 and complete.
    WavFixture wav;
    wav.rate = 1000;
    QByteArray bytes = wav.bytes(1000, [](int frame, int) { return frame; });
    // This removes the last 400 two-byte frames and leaves the header as it was, still announcing
    // 1000.
    bytes.chop(400 * 2);
    {
        QFile source(copy.source);
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write(bytes);
    }
    TrimmedCopyWriter writer(copy.source, copy.output);
    // Starting at frame 500, the region asks for 1000 frames and is held to the 600 there are. The
    // wrap must use the measured length as well: with 1000, the copy would run past the data after
    // frame 599.
    writer.setRegion(0.5, 1.0);
    EXPECT_TRUE(writer.write());
    EXPECT_EQ(writer.length(), 600u);
    const QVector<qint16> samples = samplesOf(copy.output);
    ASSERT_EQ(samples.size(), 600);
    EXPECT_EQ(copy.headerField(40), 1200u);
    // From half a second in, wrapping once: 500 to 599, then 0 to 499.
    EXPECT_EQ(samples.at(0), 500);
    EXPECT_EQ(samples.at(99), 599);
    EXPECT_EQ(samples.at(100), 0);
    EXPECT_EQ(samples.at(599), 499);
}
