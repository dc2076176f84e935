#pragma once

#include "Framework/AudioFileReader.h"

#include <QByteArray>
#include <QVector>

#include <cstddef>
#include <vector>

// A byte array of `size` bytes, contents unset, for the megabytes of an impulse response: the pages
// of a large one are faulted in with one call instead of one fault each as they are first written.
// Fresh pages are what such a response costs most to write.
QByteArray prefaultedByteArray(int size);

// A convolution reverb's impulse response: reads a whole file (or the blob the project keeps
// of it) as floats, trims it to a frame range, converts that range to 16-bit samples and
// measures it for display. Everything runs synchronously on the calling thread.
//
// The samples live in the project's layout itself (see `originalIRBlob`): a read writes each one
// there once, as the double it is stored as, and a loaded blob is kept as it is, shared with the
// project's copy. Each reads back as the float it was.
class OfflineImpulseProcessor : public AudioFileReader
{
    Q_OBJECT
public:
    explicit OfflineImpulseProcessor(QObject* parent = nullptr);

    // Samples held, interleaved by channel.
    size_t sampleCount() const { return mCount; }
    bool hasSamples() const { return mCount > 0; }
    float sampleAt(size_t index) const;
    // A copy of all of them.
    std::vector<float> samples() const;
    float peakEnergy() const { return mPeakEnergy; }
    // Frames of the response as read.
    int frameCount() const;

    // The whole response as the project stores it: channel count, rate and length, then every
    // sample, all little-endian, floating-point values as doubles.
    QByteArray originalIRBlob() const;
    // Reads such a blob back. A blob whose header disagrees with its size, that has no channels
    // or no positive rate reads as no samples. The blob the processor holds already (the same
    // shared data) is not read again.
    void loadOriginalIR(const QByteArray& blob);
    // Takes over what `reader` read, as if its `originalIRBlob` had been loaded: a later
    // `loadOriginalIR` of that blob then costs nothing.
    void takeResponse(OfflineImpulseProcessor& reader);
    // A new trim range empties the processed response.
    void setRange(int startFrame, int endFrame);
    int rangeStart() const { return mStartFrame; }
    int rangeEnd() const { return mEndFrame; }
    // The trimmed 16-bit response, processed first when it is not.
    QVector<short> processedImpulseResponse();
    bool hasProcessedImpulseResponse() const { return !mProcessedIR.isEmpty(); }
    // The same trimmed response in the engine's layout (the channel count, then the samples, 16-bit
    // little-endian), written straight from the samples without filling the processed cache.
    QByteArray impulseResponseBlob() const;
    // The time in ms of the last frame whose energy lies less than `thresholdDb` under the peak.
    float lastTimeAbove(float thresholdDb) const;
    // The energy envelope in dB against the peak, decimated to about `pointCount` values.
    QVector<float> energyEnvelope(int pointCount) const;

signals:
    void processedIRReady(const QVector<short>& processedIR);

private slots:
    void processIR();

protected:
    void readStarted() override;
    void processSample(int channel, float value) override;
    void readFinished() override;

private:
    // The stored doubles of the samples.
    const char* sampleBytes() const;
    // The first sample and the sample count of the trim range held inside the response; false when it
    // gives no samples.
    bool trimmedSamples(size_t* offset, int* count) const;
    void clearSamples();

    // Header and samples in the stored layout; `mCount` samples. A read sizes it once from the file's
    // header: a longer stream keeps only that much, a shorter one is padded with silence.
    QByteArray mBlob;
    size_t mCount = 0;
    // Where a read writes its samples, and how many it has written.
    char* mWrite = nullptr;
    size_t mSampleCount = 0;
    // The blob was written by a read, so it is exactly what `originalIRBlob` would build. A loaded
    // one may hold doubles that are no floats.
    bool mBlobWrittenHere = false;
    int mStartFrame = 0;
    int mEndFrame = 0;
    QVector<short> mProcessedIR;
    float mPeakEnergy = 0.0f;
};
