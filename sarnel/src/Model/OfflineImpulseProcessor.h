#pragma once

#include "Framework/AudioFileReader.h"

#include <QByteArray>
#include <QVector>

#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Memory for the megabytes of an impulse response. A large block is placed on 2 MiB boundaries,
// advised to huge pages and faulted in with one call: freshly faulted 4 KiB pages are what such a
// response costs most to write. Blocks come from the C allocator and go back with free().
void* allocateLargeBlock(size_t bytes, size_t* usableBytes);

template <typename T>
struct LargeBlockAllocator
{
    using value_type = T;
    LargeBlockAllocator() = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept { }
    T* allocate(size_t count)
    {
        size_t usable = 0;
        void* memory = allocateLargeBlock(count * sizeof(T), &usable);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) noexcept { std::free(memory); }
    // Growing leaves new values unset; they are written once, when known.
    template <typename U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const LargeBlockAllocator<U>&) const noexcept { return false; }
};

using ImpulseSamples = std::vector<float, LargeBlockAllocator<float>>;

// A convolution reverb's impulse response: reads a whole file (or the blob the project keeps
// of it) as floats, trims it to a frame range, converts that range to 16-bit samples and
// measures it for display. Everything runs synchronously on the calling thread.
class OfflineImpulseProcessor : public AudioFileReader
{
    Q_OBJECT
public:
    explicit OfflineImpulseProcessor(QObject* parent = nullptr);

    const ImpulseSamples& samples() const { return mSamples; }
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
    // Takes over what `reader` read, as if `blob` (its `originalIRBlob`) had been loaded: a
    // later `loadOriginalIR` of that blob then costs nothing.
    void takeResponse(OfflineImpulseProcessor& reader, const QByteArray& blob);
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
    // The first sample and the sample count of the trim range held inside the response; false when it
    // gives no samples.
    bool trimmedSamples(size_t* offset, int* count) const;

    ImpulseSamples mSamples;
    // Samples received so far. `mSamples` is sized to what the header announced: a longer stream
    // keeps only that much, a shorter one is padded with silence.
    size_t mSampleCount = 0;
    QByteArray mLoadedBlob;
    int mStartFrame = 0;
    int mEndFrame = 0;
    QVector<short> mProcessedIR;
    float mPeakEnergy = 0.0f;
};
