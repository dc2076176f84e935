// The convolution reverb against impulse-response files the tests write: the stored blobs,
// the trim of the tail, the conversion to 16 bits, and what is kept when a file or a stored
// blob carries nothing usable.
#include "ProjectModelTestSupport.h"

#include "../audio/WavFixtures.h"
#include "Model/ConvolutionReverbEffect.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "Model/OfflineImpulseProcessor.h"
#include "Model/Runtime/RuntimeBuiltInEffect.h"
#include "UndoStack.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Writes WAV files into a temporary folder, loads them into a convolution reverb and checks what
// comes out at each stage. A load stores the whole decoded file as one blob and a trimmed 16-bit
// response as another, and the twin receives the second. The effect's OfflineImpulseProcessor
// holds the samples as floats, measures them and must follow the stored blobs through undo, redo
// and reopening. Some tests drive a processor on its own with handmade blobs, and the last one
// covers the byte arrays that large responses are read into.
class ConvolutionReverbTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        ASSERT_TRUE(files.isValid());
        reverb = make<ConvolutionReverbEffect>("ConvolutionReverbEffect");
        ASSERT_NE(reverb, nullptr);
    }

    // A file of the given samples (raw 16-bit values, or floats for a float file).
    QString write(const char* name, const WavFixture& format, int frames,
        const std::function<double(int, int)>& sample)
    {
        const QString path = files.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(format.write(path, frames, sample));
        return path;
    }

    // A mono 16-bit response at the rate: full scale at frame 0, a small value at `lastLoud`,
    // silence elsewhere.
    QString tailFile(int rate, int lastLoud, int frames)
    {
        // The fixture's defaults supply mono and 16 bits. Files of the same rate share a name, so
        // a second call replaces the first file.
        WavFixture format;
        format.rate = rate;
        return write(rate == 48000 ? "tail48.wav" : "tail44.wav", format, frames,
            [=](int frame, int) { return frame == 0 ? 32767.0 : frame == lastLoud ? 1000.0 : 0.0; });
    }

    void load(const QString& path)
    {
        // Each load is an edit of its own, so one undo takes back exactly one load.
        edit([&] { reverb->setIRFromFilePath(path); });
    }

    // The 16-bit blob starts with a two-byte channel count, followed by interleaved samples. The
    // index counts samples, not frames: in a stereo blob, index 1 is frame 0 of the second
    // channel.
    static qint16 sampleAt(const QByteArray& blob, int index)
    {
        return qFromLittleEndian<qint16>(blob.constData() + 2 + 2 * index);
    }

    QTemporaryDir files;
    ConvolutionReverbEffect* reverb = nullptr;
};

} // namespace

TEST_F(ConvolutionReverbTest, OriginalBlobHoldsTheWholeDecodedFile)
{
    WavFixture stereo;
    stereo.channels = 2;
    const QString path = files.filePath(QStringLiteral("stereo.wav"));
    ASSERT_TRUE(stereo.writeSine(path, 96000, 440.0, 0.5));
    load(path);

    const QByteArray blob = reverb->originalIR();
    // The header takes 16 bytes: channel count (4), rate as a double (8) and frame count (4). Then
    // come 96,000 frames of two channels at 8 bytes a sample.
    ASSERT_EQ(blob.size(), 16 + 8 * 192000);
    EXPECT_EQ(qFromLittleEndian<qint32>(blob.constData()), 2);
    double rate = 0.0;
    // The double starts at offset 4, which is not aligned for it, so its bytes are copied out
    // instead of read through a cast pointer.
    std::memcpy(&rate, blob.constData() + 4, 8);
    EXPECT_EQ(qFromLittleEndian(rate), 48000.0);
    EXPECT_EQ(qFromLittleEndian<quint32>(blob.constData() + 12), 96000u);
    EXPECT_EQ(reverb->impulseFilePath(), path);
    EXPECT_EQ(reverb->startFrame(), 0);
    // The end frame is inclusive, hence the + 1; the last factor is the two channels.
    EXPECT_EQ(reverb->impulseResponse().size(), 2 + 2 * (reverb->endFrame() + 1) * 2);
    EXPECT_FLOAT_EQ(reverb->impulseLengthMs(), 2000.0f);
}

TEST_F(ConvolutionReverbTest, TailIsTrimmedThroughSinglePrecisionMilliseconds)
{
    // The last loud frame is 12345 in both files. Turning it into float milliseconds and back
    // loses a fraction at 48000, which truncates to 12344, while 44100 returns to 12345. Doing the
    // sum in doubles or rounding the result would change which frames a project keeps.
    const struct
    {
        int rate;
        int endFrame;
    } cases[] = { { 48000, 12344 }, { 44100, 12345 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        load(tailFile(c.rate, 12345, 20000));
        EXPECT_EQ(reverb->startFrame(), 0);
        EXPECT_EQ(reverb->endFrame(), c.endFrame);
        const QByteArray ir = reverb->impulseResponse();
        ASSERT_EQ(ir.size(), 2 + 2 * (c.endFrame + 1));
        EXPECT_EQ(qFromLittleEndian<qint16>(ir.constData()), 1);
        EXPECT_EQ(sampleAt(ir, 0), 32767);
        // The engine receives exactly these bytes; the original blob never goes.
        EXPECT_EQ(reverb->runtimeBuiltInEffect()->parameterValue(0).toByteArray(), ir);
        // The twin has no parameter for the full-length blob, so the lookup by name gives an
        // invalid value.
        EXPECT_FALSE(reverb->runtimeBuiltInEffect()->propertyValue(QStringLiteral("originalIR")).isValid());
    }

    // Silence keeps every frame.
    WavFixture mono;
    load(write("silence.wav", mono, 500, [](int, int) { return 0.0; }));
    // With no loud frame to trim to, the end is the last index, 500 - 1.
    EXPECT_EQ(reverb->endFrame(), 499);
}

TEST_F(ConvolutionReverbTest, SamplesBecomeSixteenBitsTruncatedAndHeldAtFullScale)
{
    // A float file can carry values beyond full scale, which a 16-bit file could not bring to the
    // conversion.
    WavFixture floats;
    floats.bits = 32;
    floats.isFloat = true;
    // More values than one run of the block conversion, so that every case also lands in its wide lanes.
    const double values[] = { 1.0, -1.0, 0.50001, -0.50001, 1.5, -2.0, 0.0, -0.00001, 0.99999, -0.99999, 0.25,
                              -1.00001, 3e-5, -3e-5 };
    // Each value is multiplied by 32767 and cut toward zero: 0.50001 gives 16383.8 and becomes
    // 16383, and 3e-5 gives 0.98 and becomes 0. Values beyond full scale are held at 32767 or
    // -32767, so -32768 does not appear.
    const qint16 expected[] = { 32767, -32767, 16383, -16383, 32767, -32767, 0, 0, 32766, -32766, 8191, -32767, 0, 0 };
    constexpr int count = int(sizeof(values) / sizeof(values[0]));
    // A loud last frame keeps the whole file.
    load(write("floats.wav", floats, count + 3, [&](int frame, int) { return frame < count ? values[frame] : 1.0; }));
    // The file has 17 frames, so its last index is 16. Asking for at least 14 leaves room for the
    // trim to land a frame early and still covers every value the loop reads.
    ASSERT_GE(reverb->endFrame(), count);
    const QByteArray ir = reverb->impulseResponse();
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(sampleAt(ir, i), expected[i]) << values[i];
}

TEST_F(ConvolutionReverbTest, EditingTheRangeEmptiesTheCacheButKeepsTheStoredResponse)
{
    load(tailFile(48000, 12345, 20000));
    const QByteArray stored = reverb->impulseResponse();
    OfflineImpulseProcessor* processor = reverb->impulseProcessor();
    // Called for its side effect: the response is worked out on request and then cached, and the
    // test needs a filled cache to see it emptied.
    processor->processedImpulseResponse();
    ASSERT_TRUE(processor->hasProcessedImpulseResponse());
    QSignalSpy start(reverb, &ConvolutionReverbEffect::startFrameChanged);
    edit([&] { reverb->setStartFrame(100); });
    EXPECT_EQ(start.count(), 1);
    EXPECT_FALSE(processor->hasProcessedImpulseResponse());
    // Moving the start does not rewrite the stored response, which still begins at frame 0.
    EXPECT_EQ(reverb->impulseResponse(), stored);
    // Both ends count, so frames 100 to 12344 make 12245 samples.
    EXPECT_EQ(processor->processedImpulseResponse().size(), 12344 - 100 + 1);

    // A range reaching outside the response is held inside it; an empty one gives nothing.
    const struct
    {
        int start;
        int end;
        int samples;
    } ranges[] = { { -1, -1, 1 }, { 19990, 30000, 10 }, { 500, 400, 0 }, { -5, 9, 10 } };
    // The limits are those of the full 20,000 frames, not of the trimmed end. So 19990..30000
    // stops at 19999 and gives 10 samples, -5..9 becomes 0..9, and -1..-1 becomes the single frame
    // 0. A start behind its end gives no samples.
    for (const auto& r : ranges) {
        processor->setRange(r.start, r.end);
        // The engine's blob is written without the cache and holds the same 16-bit samples.
        const QByteArray blob = processor->impulseResponseBlob();
        // The turn before filled the cache, so this also shows that setRange() empties it, besides
        // showing that writing the blob leaves it empty.
        EXPECT_FALSE(processor->hasProcessedImpulseResponse());
        const QVector<short> processed = processor->processedImpulseResponse();
        EXPECT_EQ(processed.size(), r.samples) << r.start << ".." << r.end;
        // An empty range still yields the two bytes of the channel count.
        ASSERT_EQ(blob.size(), 2 + 2 * r.samples) << r.start << ".." << r.end;
        EXPECT_EQ(qFromLittleEndian<qint16>(blob.constData()), 1);
        for (int i = 0; i < r.samples; ++i)
            ASSERT_EQ(sampleAt(blob, i), processed[i]) << r.start << ".." << r.end << " sample " << i;
    }
}

TEST_F(ConvolutionReverbTest, NullPathClearsEverything)
{
    load(tailFile(48000, 100, 1000));
    ASSERT_FALSE(reverb->originalIR().isEmpty());
    // A null path is a request to clear, unlike a path that cannot be read, which leaves the old
    // response in place.
    load(QString());
    EXPECT_TRUE(reverb->impulseFilePath().isNull());
    EXPECT_TRUE(reverb->originalIR().isEmpty());
    EXPECT_TRUE(reverb->impulseResponse().isEmpty());
    EXPECT_EQ(reverb->startFrame(), 0);
    EXPECT_EQ(reverb->endFrame(), 0);
}

TEST_F(ConvolutionReverbTest, UnreadableFileChangesNothing)
{
    // A good response goes in first, so that a failed load has something to lose.
    const QString good = tailFile(48000, 100, 1000);
    load(good);
    const QByteArray original = reverb->originalIR();
    const QByteArray ir = reverb->impulseResponse();
    const QString broken = files.filePath(QStringLiteral("broken.wav"));
    {
        // The inner block closes the file, which puts its text on disk before the load opens it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not audio at all");
    }
    // One file exists but is no audio, the other does not exist. After either, the path must still
    // name the good file, in step with the blobs it produced.
    for (const QString& path : { broken, files.filePath(QStringLiteral("missing.wav")) }) {
        load(path);
        EXPECT_EQ(reverb->impulseFilePath(), good);
        EXPECT_EQ(reverb->originalIR(), original);
        EXPECT_EQ(reverb->impulseResponse(), ir);
    }
}

TEST_F(ConvolutionReverbTest, StoredBlobReloadsAndCorruptBlobsReadAsNothing)
{
    load(tailFile(48000, 100, 1000));
    const QByteArray blob = reverb->originalIR();

    OfflineImpulseProcessor reloaded;
    reloaded.loadOriginalIR(blob);
    // All 1000 frames come back although the stored 16-bit response was trimmed, because the
    // original blob holds the whole file.
    EXPECT_EQ(reloaded.samples().size(), 1000u);
    EXPECT_FLOAT_EQ(reloaded.peakEnergy(), reverb->impulseProcessor()->peakEnergy());
    // Loading and writing out again is lossless, byte for byte.
    EXPECT_EQ(reloaded.originalIRBlob(), blob);

    // QDataStream writes floats as 8-byte doubles by default, so the rate and the samples take the
    // widths of a real blob. The sample count is separate from the announced frames so that the
    // two can disagree.
    const auto header = [](qint32 channels, float rate, quint32 frames, int samples) {
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::LittleEndian);
        stream << channels << rate << frames;
        for (int i = 0; i < samples; ++i)
            stream << 0.5f;
        return data;
    };
    // The overflow case announces 2^30 channels of 2^31 frames, which is 2^61 samples or 2^64
    // bytes. In 64 bits that wraps to 0, exactly the amount of sample data supplied, so a plain
    // comparison of the product with the data size would accept it.
    const struct
    {
        const char* what;
        QByteArray blob;
    } corrupt[] = {
        { "length beyond the data", header(1, 48000.0f, 4000000000u, 4) },
        { "more data than the length", header(1, 48000.0f, 2, 4) },
        { "no channels", header(0, 48000.0f, 4, 4) },
        { "no rate", header(1, 0.0f, 4, 4) },
        { "counts whose byte count passes 64 bits", header(1 << 30, 48000.0f, 1u << 31, 0) },
        { "truncated header", QByteArray("\x01\x00", 2) },
    };
    for (const auto& c : corrupt) {
        OfflineImpulseProcessor processor;
        processor.loadOriginalIR(c.blob);
        EXPECT_TRUE(processor.samples().empty()) << c.what;
        EXPECT_TRUE(processor.processedImpulseResponse().isEmpty()) << c.what;
    }
}

// A stored blob is kept as it is, but whatever is measured or rebuilt from it works on floats: doubles
// that are no floats (a project written elsewhere) act as the floats nearest to them.
TEST_F(ConvolutionReverbTest, StoredDoublesThatAreNoFloatsActAsTheirNearestFloats)
{
    // None of these has an exact float, so each one changes when it is narrowed.
    const double values[] = { 0.1, -0.7, 1.0 / 3.0 };
    QByteArray blob;
    {
        QDataStream stream(&blob, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::LittleEndian);
        // Set explicitly, since the test depends on the full doubles reaching the blob, the rate
        // included.
        stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
        stream << qint32(1) << 44100.1 << quint32(3);
        for (double value : values)
            stream << value;
    }
    OfflineImpulseProcessor processor;
    processor.loadOriginalIR(blob);
    ASSERT_EQ(processor.sampleCount(), 3u);
    EXPECT_EQ(processor.sampleRate(), float(44100.1));
    // Peak energy is the square of the largest magnitude, here that of the negative sample. It is
    // multiplied in floats, so the exact comparison holds.
    EXPECT_EQ(processor.peakEnergy(), float(-0.7) * float(-0.7));

    const QByteArray rebuilt = processor.originalIRBlob();
    // The size stays at 16 + 8 * 3 = 40 bytes, but the contents differ from the input: the rate
    // and samples are now floats widened back to doubles.
    ASSERT_EQ(rebuilt.size(), blob.size());
    EXPECT_EQ(qFromLittleEndian<double>(rebuilt.constData() + 4), double(float(44100.1)));
    processor.setRange(0, 2);
    const QByteArray response = processor.impulseResponseBlob();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(processor.sampleAt(size_t(i)), float(values[i]));
        EXPECT_EQ(qFromLittleEndian<double>(rebuilt.constData() + 16 + 8 * i), double(float(values[i])));
        // Scaled in floats and cut toward zero: 0.1 becomes 3276 and -0.7 becomes -22936.
        EXPECT_EQ(sampleAt(response, i), qint16(float(values[i]) * 32767.0f));
    }
}

TEST_F(ConvolutionReverbTest, EnergyEnvelopeDecimatesInSteps)
{
    WavFixture mono;
    // Nine frames at a tenth of full scale, which is -20 dB, and a last one at full scale, 0 dB.
    load(write("ten.wav", mono, 10, [](int frame, int) { return frame == 9 ? 32767.0 : 3276.7; }));
    const QVector<float> envelope = reverb->energyEnvelope(4);
    ASSERT_EQ(envelope.size(), 4);
    EXPECT_NEAR(envelope[0], -20.0f, 0.01f);
    // Ten frames do not divide evenly into four points. The last point must still take in frame 9,
    // the one loud frame, or it would read -20.
    EXPECT_NEAR(envelope[3], 0.0f, 0.001f);
    EXPECT_TRUE(reverb->energyEnvelope(3).size() == 3);
}

TEST_F(ConvolutionReverbTest, UndoAndRedoOfALoadKeepTheMeasuredResponseInStepWithTheStoredOne)
{
    WavFixture mono;
    // The two files differ in length, sign and loud part, so a value left over from the wrong load
    // cannot pass for the right one.
    const QString first = write("first.wav", mono, 4800, [](int frame, int) { return frame < 100 ? 20000.0 : 0.0; });
    const QString second = write("second.wav", mono, 9600, [](int frame, int) { return frame < 4000 ? -8000.0 : 0.0; });
    load(first);
    // The pointer is held across the second load, undo and redo: the effect must refresh this same
    // processor, not replace it.
    OfflineImpulseProcessor* processor = reverb->impulseProcessor();
    ASSERT_NE(processor, nullptr);
    // A copy, so that the second load cannot change what the undo is compared with.
    const std::vector<float> firstSamples = processor->samples();
    const float firstPeak = processor->peakEnergy();
    load(second);
    const std::vector<float> secondSamples = processor->samples();
    const QByteArray secondResponse = reverb->propertyValue<QVariant>("impulseResponse").toByteArray();
    ASSERT_EQ(secondSamples.size(), 9600u);
    // 16-bit samples are divided by 32767, not 32768, the same factor that is used on the way
    // back.
    EXPECT_FLOAT_EQ(secondSamples.front(), float(-8000.0 / 32767.0));

    // What the effect measures is what its stored blob holds, whichever way it got there.
    OfflineImpulseProcessor fromBlob;
    // An independent reader of the stored blob: the processor filled from the file must match it
    // in samples and in every measure.
    fromBlob.loadOriginalIR(reverb->originalIR());
    EXPECT_EQ(fromBlob.samples(), secondSamples);
    EXPECT_EQ(fromBlob.peakEnergy(), processor->peakEnergy());
    EXPECT_EQ(fromBlob.channelCount(), processor->channelCount());
    EXPECT_EQ(fromBlob.sampleRate(), processor->sampleRate());
    EXPECT_EQ(fromBlob.frameCount(), processor->frameCount());

    project->dataSet->undoStack()->undo();
    EXPECT_EQ(processor->samples(), firstSamples);
    EXPECT_EQ(processor->peakEnergy(), firstPeak);
    EXPECT_EQ(reverb->impulseFilePath(), first);
    project->dataSet->undoStack()->redo();
    EXPECT_EQ(processor->samples(), secondSamples);
    // Twice the samples plus the two-byte header gives the stored size, so the redo must also have
    // brought back the trimmed range.
    EXPECT_EQ(processor->processedImpulseResponse().size() * 2 + 2, secondResponse.size());
    EXPECT_EQ(reverb->impulseFilePath(), second);
}

// Responses of megabytes are read straight into prefaulted blobs that the effect's processor then
// shares. What each load stored must stay its own through a second load, undo and redo, and the
// stored blobs must behave as any byte array when copied, changed or grown.
TEST_F(ConvolutionReverbTest, LargeResponsesKeepTheBytesOfEachLoadThroughUndoAndRedo)
{
    WavFixture mono;
    WavFixture stereo;
    stereo.channels = 2;
    // Both formulas avoid zero and end on a loud frame (19994 and -9988), so the trim keeps every
    // frame and the sizes below can be exact.
    const auto firstValue = [](int frame, int channel) { return double((frame * 7 + channel * 1000) % 20000 + 1); };
    const auto secondValue = [](int frame, int) { return double(-((frame * 13) % 30000) - 1); };
    // Stereo 240,000 frames: a 3.84 MB stored blob. Mono 1,000,000 frames: a 2 MB 16-bit response.
    const QString first = write("large1.wav", stereo, 240000, firstValue);
    const QString second = write("large2.wav", mono, 1000000, secondValue);

    // The stored blob of a 16-bit file, as a little-endian double-precision stream writes it.
    const auto expectedOriginal = [](const WavFixture& format, int frames, const std::function<double(int, int)>& value) {
        // Built apart from the loader as a reference. The division is done in floats and the
        // stream widens the result to a double, so the bytes match only if the loader rounds in
        // the same way.
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::LittleEndian);
        stream << qint32(format.channels) << float(format.rate) << quint32(frames);
        for (int frame = 0; frame < frames; ++frame) {
            // The channel loop is the inner one because samples are interleaved frame by frame.
            for (int channel = 0; channel < format.channels; ++channel)
                stream << float(value(frame, channel)) / 32767.0f;
        }
        return data;
    };

    load(first);
    const QByteArray firstOriginal = expectedOriginal(stereo, 240000, firstValue);
    ASSERT_EQ(reverb->originalIR(), firstOriginal);
    // A deep copy: nothing later may reach these bytes.
    const QByteArray firstResponse(reverb->impulseResponse().constData(), reverb->impulseResponse().size());
    ASSERT_EQ(firstResponse.size(), 2 + 2 * 2 * 240000);
    // Index 1 is frame 0 of the second channel, value 1001. The expectation repeats the float
    // division and multiplication, since truncating their result may land one below the original
    // number.
    EXPECT_EQ(sampleAt(firstResponse, 1), qint16(float(firstValue(0, 1)) / 32767.0f * 32767.0f));

    load(second);
    const QByteArray secondOriginal = expectedOriginal(mono, 1000000, secondValue);
    ASSERT_EQ(reverb->originalIR(), secondOriginal);
    const QByteArray secondResponse = reverb->impulseResponse();
    ASSERT_EQ(secondResponse.size(), 2 + 2 * 1000000);
    EXPECT_EQ(sampleAt(secondResponse, 999999), qint16(float(secondValue(999999, 0)) / 32767.0f * 32767.0f));

    // A copy changed or grown leaves the stored blob as it was.
    QByteArray changed = reverb->originalIR();
    // Byte 20 lies inside the first sample, which covers bytes 16 to 23, and the XOR always alters
    // it. The first 20 bytes can therefore still be compared.
    changed[20] = char(changed[20] ^ 0x55);
    // Another 3 MB no longer fits the old size, so the array has to grow while the stored blob
    // stays as it is.
    changed.append(QByteArray(3 << 20, 'x'));
    EXPECT_EQ(reverb->originalIR(), secondOriginal);
    EXPECT_EQ(changed.left(20), secondOriginal.left(20));
    EXPECT_EQ(changed.mid(secondOriginal.size()), QByteArray(3 << 20, 'x'));

    project->dataSet->undoStack()->undo();
    EXPECT_EQ(reverb->originalIR(), firstOriginal);
    EXPECT_EQ(reverb->impulseResponse(), firstResponse);
    // The twin and the processor must follow the undo as well, or the engine would go on with the
    // second response while the model shows the first.
    EXPECT_EQ(reverb->runtimeBuiltInEffect()->parameterValue(0).toByteArray(), firstResponse);
    EXPECT_EQ(reverb->impulseProcessor()->originalIRBlob(), firstOriginal);

    project->dataSet->undoStack()->redo();
    EXPECT_EQ(reverb->originalIR(), secondOriginal);
    EXPECT_EQ(reverb->impulseResponse(), secondResponse);
    EXPECT_EQ(reverb->runtimeBuiltInEffect()->parameterValue(0).toByteArray(), secondResponse);
}

// A saved project keeps the stored bytes; the reopened effect measures what its blob holds.
TEST_F(ConvolutionReverbTest, ASavedResponseReopensWithItsBytesAndItsMeasures)
{
    MixerGroup* bus = mixer->createGroupBus(QStringLiteral("Bus"));
    ASSERT_NE(bus, nullptr);
    edit([&] { bus->effectChain()->insertEffect(0, reverb); });
    WavFixture stereo;
    stereo.channels = 2;
    // The last 2000 frames are silent, so the end frame is really measured and is neither 0 nor
    // the last index.
    load(write("saved.wav", stereo, 6000,
        [](int frame, int channel) { return frame < 4000 ? double((frame * 37 + channel * 5000) % 30000 - 15000) : 0.0; }));
    // Everything to compare is copied now, as the effect is gone once the project is reset.
    const QUuid id = reverb->id();
    const QByteArray original = reverb->originalIR();
    const QByteArray response = reverb->impulseResponse();
    const int endFrame = reverb->endFrame();
    const float peak = reverb->impulseProcessor()->peakEnergy();
    const QVector<float> envelope = reverb->energyEnvelope(50);
    ASSERT_EQ(original.size(), 16 + 8 * 6000 * 2);
    ASSERT_GT(endFrame, 0);

    workspace->setProjectPath(QDir(projectFolder()).filePath(QStringLiteral("Game.kavro")));
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    ASSERT_TRUE(project->unit->save());
    // References and the raw pointer are dropped before the project itself, so nothing of the
    // first session survives and the values below have to come from disk.
    held.clear();
    reverb = nullptr;
    project.reset();

    persistence_test::Project reopened(projectFolder());
    ASSERT_NO_THROW(reopened.registry()->load());
    ManagedObject::ensureAllLoaded(reopened.model->entity(QStringLiteral("ManagedObject"))->instances(true).values());
    auto* loaded = qobject_cast<ConvolutionReverbEffect*>(reopened.find(id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->originalIR(), original);
    EXPECT_EQ(loaded->impulseResponse(), response);
    EXPECT_EQ(loaded->endFrame(), endFrame);
    OfflineImpulseProcessor* processor = loaded->impulseProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->peakEnergy(), peak);
    // The frame count is that of the whole file, silence included; the trim shows in the end frame
    // instead.
    EXPECT_EQ(processor->frameCount(), 6000);
    EXPECT_EQ(loaded->energyEnvelope(50), envelope);
    EXPECT_EQ(processor->originalIRBlob(), original);
    EXPECT_EQ(processor->impulseResponseBlob(), response);
}

// A header announcing more samples than a stored blob can hold (a corrupt or forged file) reads as
// nothing, instead of writing past a blob whose size did not fit.
TEST(OfflineImpulseProcessorTest, AHeaderAnnouncingMoreThanABlobHoldsReadsAsNothing)
{
    OfflineImpulseProcessor processor;
    // 200,000,000 frames of two channels at 8 bytes a sample need 3.2 billion bytes, more than a
    // 32-bit int can express.
    processor.setFormat(16, 2, 48000.0f, 200000000u, 0);
    // The data itself is two small stereo frames, so the refusal must come from the announced
    // count.
    const char data[8] = { 1, 0, 2, 0, 3, 0, 4, 0 };
    processor.readMemory(data, sizeof(data));
    EXPECT_FALSE(processor.hasSamples());
    // Without samples the blob shrinks to its channel count, and the time asked for below is 0.
    EXPECT_TRUE(processor.impulseResponseBlob().size() == 2);
    EXPECT_EQ(processor.lastTimeAbove(-80.0f), 0.0f);
}

// Sizes around the one from which pages are faulted in at once, and around page and huge-page sizes.
TEST(LargeBlockTest, PrefaultedByteArraysHoldWhatWasAskedAndActAsAnyByteArray)
{
    constexpr int Page = 4096;
    // Each boundary is tried just below and exactly on it: 256 KB and 2 MB. The size with 12345
    // added ends in the middle of a page.
    const int sizes[] = { 0, 1, (256 << 10) - 1, 256 << 10, (2 << 20) - 1, 2 << 20, 3 * (2 << 20) + 12345, 10 * Page };
    for (int size : sizes) {
        SCOPED_TRACE(size);
        QByteArray bytes = prefaultedByteArray(size);
        ASSERT_EQ(bytes.size(), size);
        // One past the end is the terminating zero that a QByteArray keeps, which must be there
        // even for size 0.
        EXPECT_EQ(bytes.constData()[size], '\0');
        std::memset(bytes.data(), 0xA5, size_t(size));
        // The copy shares its data until the write below, which has to detach the array and leave
        // the copy with the old byte.
        const QByteArray copy = bytes;
        if (size > 0) {
            bytes[size - 1] = 'x';
            EXPECT_EQ(bytes.at(size - 1), 'x');
            EXPECT_EQ(copy.at(size - 1), char(0xA5));
            // With a size of 1 the first byte is also the last, so it is the one just changed.
            EXPECT_EQ(bytes.at(0), size > 1 ? char(0xA5) : 'x');
        }
        // Appending makes the array outgrow the block it was given, which must work as for any
        // other array and leave the copy's size alone.
        bytes.append("end");
        EXPECT_TRUE(bytes.endsWith("end"));
        EXPECT_EQ(copy.size(), size);
    }
}
