// Peak data: generation from files, levels, waveform lines, the pool, and peak files that are
// used only when whole and current, else regenerated.
#include "AudioBin/PeakData.h"
#include "AudioBin/PeakDataGenerator.h"
#include "AudioBin/PeakDataSource.h"
#include "WavFixtures.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The smallest concrete source: two fixed paths and a notification counter. Tests make several of
// these on the same pair of paths, so that what one leaves on disk is what the next finds.
class FileSource : public PeakDataSource
{
public:
    FileSource(const QString& audio, const QString& peak)
        : mAudio(audio)
        , mPeak(peak)
    {
    }
    // The pool finds records by the source's address. Discarding here keeps a later source that
    // lands on the same stack address, as in the loops below, from finding this one's record, and
    // drops a generation still running.
    ~FileSource() override { discardPeakData(); }
    QString peakFilePath() const override { return mPeak; }
    QString audioFilePath() const override { return mAudio; }
    void notifyPeakDataAdded() override { ++batches; }
    // Waits until a running generation has handed over its record.
    bool finish()
    {
        // qWaitFor keeps processing events while it polls, which a plain sleep would not do. It
        // gives up after 20,000 ms and returns false.
        return QTest::qWaitFor([this] { return pendingGeneration() == nullptr; }, 20000);
    }
    int batches = 0;

private:
    QString mAudio;
    QString mPeak;
};

// Gives each test its own temporary folder with a two-channel tone. At the 100 frames per block
// that the tests expect, 250,000 frames make 2,500 blocks, enough for one reduced level.
class PeakFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        audio = dir.filePath(QStringLiteral("tone.wav"));
        // Nothing here creates the cache folder: generation has to make it, and a test that writes
        // its own peak file first must do so itself.
        peak = dir.filePath(QStringLiteral("cache/tone.pdc"));
        WavFixture wav;
        wav.channels = 2;
        ASSERT_TRUE(wav.writeSine(audio, 250000, 100.0, 0.8));
    }

    // Generates the peak file once and returns its bytes.
    QByteArray generated()
    {
        // The checks in this method are EXPECT because a fatal ASSERT can only be used in a
        // function returning void. A failure to open the file gives an empty array, which the
        // callers catch by requiring more than 48 bytes.
        FileSource source(audio, peak);
        EXPECT_TRUE(source.ensurePeakData());
        EXPECT_NE(source.pendingGeneration(), nullptr);
        EXPECT_TRUE(source.finish());
        EXPECT_GT(source.batches, 0);
        QFile file(peak);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString audio;
    QString peak;
};

// Returns a patched copy, so calls can be nested to change several fields. QDataStream writes
// big-endian by default, matching the file's words. Byte offsets used below: 0 magic, 12 audio
// time, 16 channels, 20 frames, 24 record magic, 32 record size, 36 block count, 40 frames per
// block as a double, 48 first value.
QByteArray withWord(QByteArray bytes, int offset, quint32 value)
{
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    stream.device()->seek(offset);
    stream << value;
    return bytes;
}

// Overwrites eight bytes, since the stream writes a double in full; at offset 40 that ends exactly
// where the values begin.
QByteArray withDouble(QByteArray bytes, int offset, double value)
{
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    stream.device()->seek(offset);
    stream << value;
    return bytes;
}

} // namespace

TEST(PeakDataGenerator, ASquareWaveSpansTheLaneAndAnEmptyBlockSitsInItsMiddle)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("square.wav"));
    WavFixture wav;
    // The sign flips every 10 frames, so each block of 100 holds five runs of either sign and must
    // reach both extremes. Samples are stored shifted to the range 0 to 1, with silence at 0.5.
    ASSERT_TRUE(wav.write(path, 1000, [](int frame, int) { return (frame / 10) % 2 ? 32767 : -32767; }));
    PeakDataGenerator generator;
    generator.setSoundFilePath(path);
    generator.setResolution(100.0, false);
    generator.readFile();
    ASSERT_EQ(generator.minima().size(), 10);
    for (int b = 0; b < 10; ++b) {
        EXPECT_FLOAT_EQ(generator.minima()[b], 0.0f);
        EXPECT_FLOAT_EQ(generator.maxima()[b], 1.0f);
    }
    PeakData record(1000, 1, 100.0, QDateTime());
    record.append(generator.minima(), generator.maxima(), 1000);
    QVector<QLineF> lines;
    record.appendLines(0.0, 50.0, 100.0, 0.0, 1000.0, lines); // one pixel per block
    ASSERT_EQ(lines.size(), 10);
    // Y grows downwards: a value v lies at top + height * (1 - v). The minimum 0 is therefore at y
    // 50 and the maximum 1 at y 0.
    EXPECT_EQ(lines.first(), QLineF(0.0, 50.0, 0.0, 0.0));

    // Untouched blocks (min at the largest float) draw at the centre.
    FloatVector min(2, PeakData::kEmptyMin), max(2, -PeakData::kEmptyMin);
    // These blocks have a minimum above their maximum, which no real audio gives. Scaled like
    // ordinary values they would land far outside the lane; instead each becomes a flat line one
    // pixel long at half of the height, 40 / 2 = 20.
    PeakData empty(200, 1, 100.0, QDateTime());
    empty.append(min, max, 200);
    lines.clear();
    empty.appendLines(0.0, 40.0, 100.0, 0.0, 200.0, lines);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first(), QLineF(0.0, 20.0, 1.0, 20.0));
}

TEST(PeakData, LevelsHalveUntilAThousandBlocksRemain)
{
    struct Case {
        int blocks;
        QList<int> levels;
    } cases[] = { { 1000, {} }, { 2000, { 2 } }, { 2001, { 2 } }, { 4001, { 2, 4 } } };
    // Levels depend on the block count alone, so no values are appended here. A level's key is its
    // reduction factor: 4,001 blocks give about 2,000 at factor 2 and 1,000 at factor 4, where
    // halving stops, while 1,000 blocks get no level.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        PeakData record(unsigned(c.blocks * 100), 2, 100.0, QDateTime());
        record.buildLevels();
        EXPECT_EQ(record.levels().keys(), c.levels);
    }
    PeakData record(400000, 1, 100.0, QDateTime());
    FloatVector min(4000), max(4000);
    // Minima fall steadily, so the lower one of a pair is the second; maxima rise within the first
    // pair. A level that merely copied the first block of each pair would fail the checks below.
    for (int i = 0; i < 4000; ++i) {
        min[i] = 0.5f - 0.0001f * i;
        max[i] = 0.5f + 0.0001f * (i % 7);
    }
    record.append(min, max, 400000);
    record.buildLevels();
    // 4,000 blocks merge into 2,000, each with a minimum and a maximum for the single channel.
    ASSERT_EQ(record.levels().value(2).size(), 4000);
    EXPECT_FLOAT_EQ(record.levels().value(2)[0], min[1]);
    EXPECT_FLOAT_EQ(record.levels().value(2)[1], std::max(max[0], max[1]));
    // The argument is frames per pixel. The level chosen is the coarsest whose blocks are no wider
    // than a pixel: 399 frames still take factor 2, with 200 frames per block, and 400 take factor
    // 4. 0 stands for the unreduced values.
    EXPECT_EQ(record.levelFor(150.0), 0);
    EXPECT_EQ(record.levelFor(200.0), 2);
    EXPECT_EQ(record.levelFor(399.0), 2);
    EXPECT_EQ(record.levelFor(400.0), 4);
    EXPECT_GT(record.costInKB(), 0);
}

TEST(PeakData, StepModeDrawsOneStepPerBlockAndNoConnectorsForEqualValues)
{
    PeakData record(500, 1, 100.0, QDateTime());
    record.append(FloatVector(5, 0.25f), FloatVector(5, 0.75f), 500);
    QVector<QLineF> lines;
    record.appendLines(0.0, 100.0, 5.0, 0.0, 500.0, lines); // 20 pixels per block
    // One connector from the lane's top to the first value, then one step per block.
    ASSERT_EQ(lines.size(), 6);
    // The step follows the block's maximum: 100 * (1 - 0.75) = 25. The first step comes before the
    // connector in the list, so the four remaining steps start at index 2.
    EXPECT_EQ(lines.at(0), QLineF(0.0, 25.0, 20.0, 25.0));
    EXPECT_EQ(lines.at(1), QLineF(0.0, 0.0, 0.0, 25.0));
    for (int i = 2; i < 6; ++i)
        EXPECT_DOUBLE_EQ(lines.at(i).dy(), 0.0);
}

TEST(PeakDataPool, ARecordLargerThanTheLimitRaisesIt)
{
    FileSource big { QString(), QString() };
    FileSource small { QString(), QString() };
    PeakDataSource::insertIntoPool(&small, new PeakData(100, 1, 100.0, QDateTime()));
    const int limit = PeakDataSource::poolLimitKB();
    // A mono block takes 8 bytes, two floats, and covers 100 frames. The product gives as many
    // blocks as fill the limit exactly, and the extra 100,000 frames add 1,000 blocks to go past
    // it.
    auto* huge = new PeakData(unsigned(limit) * 1024u / 8u * 100u + 100000u, 1, 100.0, QDateTime());
    ASSERT_GT(huge->costInKB(), limit);
    PeakDataSource::insertIntoPool(&big, huge);
    EXPECT_EQ(PeakDataSource::poolLimitKB(), huge->costInKB());
    EXPECT_EQ(PeakDataSource::poolLookup(&small), nullptr); // evicted
    EXPECT_EQ(PeakDataSource::poolLookup(&big), huge);
    big.discardPeakData();
    EXPECT_EQ(PeakDataSource::poolLookup(&big), nullptr);
}

TEST_F(PeakFileTest, AWrittenPeakFileIsReadBackWithoutDecoding)
{
    const QByteArray bytes = generated();
    ASSERT_GT(bytes.size(), 48);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("48444b50"));
    FileSource source(audio, peak);
    ASSERT_TRUE(source.ensurePeakData());
    EXPECT_EQ(source.pendingGeneration(), nullptr); // from the file
    const PeakData* record = source.currentPeakData();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->channels(), 2);
    EXPECT_EQ(record->totalFrames(), 250000u);
    // 2,500 blocks times 2 channels times 2 values. Minimum and maximum alternate, which is why
    // the loop below steps by two.
    EXPECT_EQ(record->values().size(), 2500 * 2 * 2);
    EXPECT_TRUE(record->levels().contains(2));
    // 0.8 of full scale: peaks near 0.1 and 0.9.
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < record->values().size(); i += 2) {
        lowest = std::min(lowest, record->values().at(i));
        highest = std::max(highest, record->values().at(i + 1));
    }
    EXPECT_NEAR(lowest, 0.1, 0.01);
    EXPECT_NEAR(highest, 0.9, 0.01);
    QVector<QLineF> lines;
    source.waveformLines(lines, QRectF(0, 0, 500, 80), 500.0, 0.0, QRectF());
    EXPECT_GE(lines.size(), 500);
}

TEST_F(PeakFileTest, DamagedOrOutdatedPeakFilesAreRegenerated)
{
    const QByteArray good = generated();
    ASSERT_GT(good.size(), 48);
    const QDateTime modified = QFileInfo(audio).lastModified();
    // Most damaged cases keep the other fields consistent, so that one particular check has to
    // reject them. A million blocks, for example, come with 100,000,000 frames and a size word of
    // 4 * 1,000,000 * 4 + 8: everything agrees except the length of the file.
    struct Case {
        const char* name;
        QByteArray bytes;
        int timeShift; // seconds the audio file's time moves
    } cases[] = {
        { "cut", good.left(good.size() - 10), 0 },
        { "header only", good.left(30), 0 },
        { "wrong magic", withWord(good, 0, 0x12345678), 0 },
        { "wrong record magic", withWord(good, 24, 0x12345678), 0 },
        { "one second later", good, 1 },
        { "one second earlier", good, -1 },
        { "oversized count", withWord(withWord(good, 36, 100000), 32, 4 * 100000 * 4 + 8), 0 },
        { "size word disagrees", withWord(good, 32, 12), 0 },
        { "zero blocks", withWord(good, 36, 0), 0 },
        // Counts that the file's bytes do not back: once a float count converted to int out of range, a signed
        // product that overflowed, a record sized from the frame count alone and a negative size, which threw
        // std::bad_alloc out of the waveform's drawing.
        { "frames per peak so small no record holds its blocks", withDouble(good, 40, 1e-300), 0 },
        { "channels whose values overflow a count",
            withWord(withWord(withWord(good, 16, 0x10000000), 36, 1), 32, 0x80000008), 0 },
        { "2 GB of values in a file of 48 bytes",
            withWord(withWord(withWord(withWord(good, 16, 1), 20, 0xFFFFFFFF), 36, 0x10000000), 32, 0x80000008)
                .left(48),
            0 },
        { "values the file does not hold",
            withWord(withWord(withWord(good, 20, 100000000), 36, 1000000), 32, 4 * 1000000 * 4 + 8), 0 },
        { "a frame count asking for more blocks than the file holds", withWord(good, 20, 0xFFFFFFFF), 0 },
        { "not-a-number frames per peak", [&] {
              QByteArray b = good;
              QDataStream s(&b, QIODevice::ReadWrite);
              s.device()->seek(40);
              // Comparisons with NaN are false, so a range check written as a rejection of too
              // small or too large values would let it through.
              s << std::numeric_limits<double>::quiet_NaN();
              return b;
          }(), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(peak);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        QFile touch(audio);
        // setFileTime needs an open file, and ReadWrite opens the audio without truncating it. The
        // time is set in every round, also for a shift of 0, to undo the shift of an earlier case.
        ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touch.setFileTime(modified.addSecs(c.timeShift), QFileDevice::FileModificationTime));
        touch.close();

        FileSource source(audio, peak);
        EXPECT_FALSE(source.loadPeakDataFile(peak, audio));
        ASSERT_TRUE(source.ensurePeakData());
        EXPECT_NE(source.pendingGeneration(), nullptr);
        ASSERT_TRUE(source.finish());
        QFile rewritten(peak);
        ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
        const QByteArray bytes = rewritten.readAll();
        // Only the sizes are compared, because the time word differs after a shift.
        EXPECT_EQ(bytes.size(), good.size());
        FileSource again(audio, peak);
        EXPECT_TRUE(again.loadPeakDataFile(peak, audio));
    }
}

TEST_F(PeakFileTest, ACancelledGenerationWritesNoFileAndAnEmptyFileGetsNone)
{
    FileSource source(audio, peak);
    ASSERT_TRUE(source.ensurePeakData());
    ASSERT_NE(source.pendingGeneration(), nullptr);
    source.discardPeakData();
    EXPECT_EQ(source.pendingGeneration(), nullptr);
    EXPECT_EQ(source.currentPeakData(), nullptr);
    // Delivers whatever the cancelled generation may already have queued for this thread, so that
    // a late result would show up as a file in the check below.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(peak));

    const QString empty = dir.filePath(QStringLiteral("empty.wav"));
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FileSource none(empty, dir.filePath(QStringLiteral("cache/empty.pdc")));
    EXPECT_FALSE(none.ensurePeakData());
    QVector<QLineF> lines;
    none.waveformLines(lines, QRectF(0, 0, 100, 10), 100.0, 0.0, QRectF());
    EXPECT_TRUE(lines.isEmpty());
}

// A peak file the reader accepts may count up to 2^32 - 1 frames, past what an int holds: here one block of
// 4,294,967,295 frames. Drawn at any zoom, the waveform spans its width instead of vanishing (the frame range
// converted to int out of range).
TEST_F(PeakFileTest, AFileOfFourBillionFramesDrawsAcrossTheWidth)
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The time must equal the audio file's in whole seconds or the reader turns the file away.
        // Channels and frames need not match the audio, which here has two channels and 250,000
        // frames.
        stream << quint32(0x48444B50) << quint32(1) << quint32(12)
               << quint32(QFileInfo(audio).lastModified().toTime_t()) << qint32(1) << quint32(0xFFFFFFFF);
        // The size word 16 is one block of two floats plus 8. A block of 2^32 frames is one frame
        // longer than the whole count, so a single block covers it.
        stream << quint32(0x43444B50) << quint32(2) << quint32(16) << quint32(1) << double(4294967296.0);
        for (float value : { 0.25f, 0.75f }) {
            char raw[4];
            // Values are little-endian, unlike the words before them, and are written raw because
            // the stream's default precision would widen each float to eight bytes.
            qToLittleEndian<float>(value, raw);
            stream.writeRawData(raw, 4);
        }
    }
    QDir().mkpath(QFileInfo(peak).absolutePath());
    QFile file(peak);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    FileSource source(audio, peak);
    ASSERT_TRUE(source.loadPeakDataFile(peak, audio));
    ASSERT_EQ(source.currentPeakData()->totalFrames(), 0xFFFFFFFFu);
    // These widths span about 613 million down to 215 thousand frames per pixel, all far below the
    // single block's length. The bounds below allow one pixel of overhang at either end.
    for (double width : { 7.0, 500.0, 20000.0 }) {
        SCOPED_TRACE(width);
        QVector<QLineF> lines;
        source.waveformLines(lines, QRectF(0, 0, width, 64), width, 3.0, QRectF());
        ASSERT_FALSE(lines.isEmpty());
        for (const QLineF& line : lines) {
            EXPECT_GE(std::min(line.x1(), line.x2()), -1.0);
            EXPECT_LE(std::max(line.x1(), line.x2()), width + 1.0);
        }
    }
}
