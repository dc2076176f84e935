// The capture writer: 16-bit PCM from normalised blocks, silence for gaps, steps of 100 frames,
// the WAV header written at the start and completed at the end, overlaps and clock jumps dropped.
#include "Profiler/CaptureWriterThread.h"
#include "Profiler/ProfilerAudioCapture.h"
#include "Profiler/ProfilerSessionData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A capture file cut where the checks need it: the first 44 bytes stay raw, and the rest is read
// as little-endian 16-bit samples with the channels interleaved. Both members stay empty when the
// file cannot be opened, so a size check fails before any sample is indexed.
struct Wav
{
    QByteArray header;
    QVector<qint16> samples;
};

Wav readWav(const QString& path)
{
    QFile file(path);
    Wav wav;
    if (!file.open(QIODevice::ReadOnly))
        return wav;
    const QByteArray bytes = file.readAll();
    wav.header = bytes.left(44);
    // The bound on i + 1 leaves out a trailing odd byte, and a file of 44 bytes or fewer gives no
    // samples.
    for (int i = 44; i + 1 < bytes.size(); i += 2)
        wav.samples << qFromLittleEndian<qint16>(bytes.constData() + i);
    return wav;
}

quint32 le32(const QByteArray& h, int at) { return qFromLittleEndian<quint32>(h.constData() + at); }
quint16 le16(const QByteArray& h, int at) { return qFromLittleEndian<quint16>(h.constData() + at); }

class CaptureWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        data.setFileResolver([this](const QString& name) { return folder.filePath(name); });
    }

    // A capture at `start` of `channels` channels at 48 kHz, recording into the folder.
    ProfilerAudioCapture* startCapture(int channels, quint64 start = 1000)
    {
        capture.reset(new ProfilerAudioCapture(&data, QStringLiteral("capture-0000.wav"),
                                               folder.filePath(QStringLiteral("capture-0000.wav")), 0.0, 48000,
                                               channels, start));
        return capture.get();
    }

    // The position counts frames on the same clock as the capture's start, whatever the channel
    // count. The buffer holds one value per channel and frame, so 250 stereo frames make 500
    // samples. A capture must exist first, since its channel count sizes the buffer.
    void append(quint64 position, int frames, qint16 value, float scale = 1.0f)
    {
        const QVector<qint16> samples(frames * capture->channelCount(), value);
        capture->append(position, samples.constData(), frames, scale);
    }

    QTemporaryDir folder;
    ProfilerSessionData data;
    // Declared last and so destroyed first, before the session data it was given a pointer to and
    // before the folder is removed.
    std::unique_ptr<ProfilerAudioCapture> capture;
};

TEST_F(CaptureWriterTest, ContiguousBlocksHaveNoSilenceAndAGapIsFilledWithZeros)
{
    startCapture(1);
    append(1000, 480, 100);
    append(1480, 480, 200);
    // The second block ends at 1480 + 480 = 1960, so starting at 2960 leaves 1000 missing frames,
    // which are samples 960 to 1959 of the file.
    append(1960 + 1000, 480, 300);
    capture->stop();
    const Wav wav = readWav(folder.filePath("capture-0000.wav"));
    // A fatal check, because the indexes below would run past a shorter list.
    ASSERT_EQ(wav.samples.size(), 480 + 480 + 1000 + 480);
    // Scale 1.0 maps 32767 to full scale: 100 becomes trunc(100 / 32767 * 32768).
    EXPECT_EQ(wav.samples[0], 100);
    EXPECT_EQ(wav.samples[479], 100);
    EXPECT_EQ(wav.samples[480], 200);
    EXPECT_EQ(wav.samples[959], 200);
    EXPECT_EQ(wav.samples.mid(960, 1000), QVector<qint16>(1000, 0));
    EXPECT_EQ(wav.samples[1960], 300);
    // Silence counts as frames: 3 * 480 + 1000 = 2440.
    EXPECT_EQ(capture->frameCount(), 2440);
}

TEST_F(CaptureWriterTest, WritesInStepsOfHundredFramesAndTheRestAtTheFinish)
{
    startCapture(2);
    append(1000, 250, 1000);
    // 200 frames go to the file at once; 50 wait for more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture->frameCount() == 200; }, 5000));
    // A stereo frame takes 4 bytes, so the size is 844. The capture is still open here, so the 200
    // frames must really have reached the file.
    EXPECT_EQ(QFileInfo(folder.filePath("capture-0000.wav")).size(), 44 + 200 * 4);
    capture->stop();
    EXPECT_EQ(capture->frameCount(), 250);
    const Wav wav = readWav(folder.filePath("capture-0000.wav"));
    // The data size at offset 40 covers the 50 late frames too: 250 * 4 = 1000 bytes.
    EXPECT_EQ(le32(wav.header, 40), 250u * 4u);
    EXPECT_EQ(wav.samples.size(), 500);
}

TEST_F(CaptureWriterTest, HeaderOfAStereoSecond)
{
    startCapture(2);
    for (int block = 0; block < 100; ++block)
        append(1000 + quint64(block) * 480, 480, 7);
    capture->stop();
    const QByteArray h = readWav(folder.filePath("capture-0000.wav")).header;
    ASSERT_EQ(h.size(), 44);
    EXPECT_EQ(h.left(4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus 192000 of
    // data.
    EXPECT_EQ(le32(h, 4), 192036u);
    EXPECT_EQ(h.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(h, 16), 16u);
    EXPECT_EQ(le16(h, 20), 1u);
    EXPECT_EQ(le16(h, 22), 2u);
    EXPECT_EQ(le32(h, 24), 48000u);
    EXPECT_EQ(le32(h, 28), 192000u);
    EXPECT_EQ(le16(h, 32), 4u);
    EXPECT_EQ(le16(h, 34), 16u);
    EXPECT_EQ(h.mid(36, 4), "data");
    EXPECT_EQ(le32(h, 40), 192000u);
    EXPECT_EQ(capture->filePath(), folder.filePath("capture-0000.wav"));
}

TEST_F(CaptureWriterTest, SamplesAreScaledTruncatedAndClamped)
{
    struct Case
    {
        qint16 in;
        float scale;
        qint16 out;
    };
    // At scale 1.0, 32767 becomes 32768 and is clamped to 32767, while -32767 becomes -32768,
    // which still fits. At 0.5 the results are exactly 16384 and -16384.
    const Case cases[] = { { 32767, 1.0f, 32767 }, { -32767, 1.0f, -32768 }, { 32767, 0.5f, 16384 },
                           { -32767, 0.5f, -16384 }, { 0, 1.0f, 0 } };
    startCapture(1);
    quint64 position = 1000;
    for (const Case& c : cases) {
        // Blocks of one frame, back to back, put case i at sample i.
        append(position, 1, c.in, c.scale);
        ++position;
    }
    capture->stop();
    const Wav wav = readWav(folder.filePath("capture-0000.wav"));
    ASSERT_EQ(wav.samples.size(), int(std::size(cases)));
    for (int i = 0; i < wav.samples.size(); ++i)
        EXPECT_EQ(wav.samples[i], cases[i].out) << "case " << i;
}

TEST_F(CaptureWriterTest, OverlapsAndClockJumpsAreDropped)
{
    startCapture(1);
    append(1000, 100, 10);
    // Half of this block lies before the end already received: only its second half is kept.
    append(1050, 100, 20);
    // Before the capture's start: dropped whole.
    append(0, 100, 30);
    // A jump of more than five minutes of audio would be gigabytes of silence: dropped.
    append(1150 + 48000ull * 301, 100, 40);
    // The half-kept block ended at 1150, so this one is contiguous. It is kept without silence
    // before it, which shows that neither dropped block moved the expected position.
    append(1150, 100, 50);
    capture->stop();
    const Wav wav = readWav(folder.filePath("capture-0000.wav"));
    QVector<qint16> expected = QVector<qint16>(100, 10) + QVector<qint16>(50, 20) + QVector<qint16>(100, 50);
    EXPECT_EQ(wav.samples, expected);
    EXPECT_EQ(le32(wav.header, 40), 250u * 2u);
}

TEST_F(CaptureWriterTest, AFileThatCannotBeOpenedStillCountsItsFrames)
{
    // A plain file where the capture's folder would be.
    QFile blocker(folder.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    capture.reset(new ProfilerAudioCapture(&data, QStringLiteral("capture-0000.wav"),
                                           folder.filePath(QStringLiteral("file/capture-0000.wav")), 0.0, 48000, 1, 0));
    // This capture starts at 0 rather than at the helper's 1000, so the block is contiguous and
    // adds no silence to the count.
    append(0, 300, 5);
    capture->stop();
    EXPECT_EQ(capture->frameCount(), 300);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("file/capture-0000.wav")));
}

} // namespace
