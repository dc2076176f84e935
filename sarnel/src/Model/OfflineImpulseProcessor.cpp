#include "OfflineImpulseProcessor.h"

#include <QtEndian>

#include <sys/mman.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

constexpr int BlobHeaderBytes = 16;
constexpr int BlobBytesPerSample = 8;
constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t SmallPage = size_t(4) << 10;
// Below this a block takes the usual way: rounding it up to a huge page would waste too much.
constexpr size_t LargeBlockMinimum = HugePage - HugePage / 8;

// Truncated toward zero; values beyond full scale are held at it.
short toSample16(float value)
{
    const float scaled = value * 32767.0f;
    if (!(scaled > -32767.0f))
        return -32767;
    if (scaled >= 32767.0f)
        return 32767;
    return short(scaled);
}

// toSample16 over a run of samples, written as 16-bit little-endian values. Four at a time where SSE2
// is there: the same truncation, the same limits, NaN held at -32767 as in the single form.
void writeSamples16(const float* in, int count, char* out)
{
    int i = 0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const __m128 scale = _mm_set1_ps(32767.0f);
    const __m128 low = _mm_set1_ps(-32767.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    for (; i + 8 <= count; i += 8) {
        // maxps gives its second operand for NaN, so NaN becomes -32767.
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i), scale), low), high);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i + 4), scale), low), high);
        const __m128i packed = _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), packed);
    }
#endif
    for (; i < count; ++i)
        qToLittleEndian<qint16>(toSample16(in[i]), out + 2 * i);
}

// Floats widened to doubles (exactly), written as little-endian doubles; two at a time with SSE2.
void writeSamplesAsDoubles(const float* in, size_t count, char* out)
{
    size_t i = 0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd(reinterpret_cast<double*>(out + 8 * i),
                      _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)))));
#endif
    for (; i < count; ++i)
        qToLittleEndian<double>(double(in[i]), out + 8 * i);
}

// A byte array of `size` bytes, contents unset, in a large block when it is large. The block is laid
// out as the byte array lays out its own (header, then the bytes and a closing null) and released
// with free(), as the byte array releases its own.
QByteArray largeByteArray(int size)
{
    using Data = QByteArrayData;
    const size_t needed = sizeof(Data) + size_t(qMax(size, 0)) + 1;
    size_t bytes = 0;
    void* memory = needed >= LargeBlockMinimum ? allocateLargeBlock(needed, &bytes) : nullptr;
    if (!memory || bytes - sizeof(Data) > size_t(std::numeric_limits<int>::max())) {
        std::free(memory);
        return QByteArray(size, Qt::Uninitialized);
    }
    auto* data = static_cast<Data*>(memory);
    data->ref.initializeOwned();
    data->size = size;
    data->alloc = uint(bytes - sizeof(Data));
    data->capacityReserved = 0;
    data->offset = sizeof(Data);
    static_cast<char*>(data->data())[size] = 0;
    return QByteArray(QByteArrayDataPtr { data });
}

} // namespace

void* allocateLargeBlock(size_t bytes, size_t* usableBytes)
{
    *usableBytes = bytes;
    if (bytes < LargeBlockMinimum)
        return std::malloc(qMax<size_t>(bytes, 1));
    // Whole huge pages when that wastes at most an eighth; else huge pages where they fit and small
    // pages for the rest.
    const size_t huge = (bytes + HugePage - 1) & ~(HugePage - 1);
    const size_t total = (huge - bytes) * 8 <= bytes ? huge : (bytes + SmallPage - 1) & ~(SmallPage - 1);
    void* memory = nullptr;
    if (posix_memalign(&memory, HugePage, total) != 0)
        return nullptr;
    // Hints only: either may be refused.
#ifdef MADV_HUGEPAGE
    madvise(memory, total, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    madvise(memory, total, MADV_POPULATE_WRITE);
#endif
    *usableBytes = total;
    return memory;
}

OfflineImpulseProcessor::OfflineImpulseProcessor(QObject* parent)
    : AudioFileReader(parent)
{
}

int OfflineImpulseProcessor::frameCount() const
{
    const unsigned int end = endFrame() ? endFrame() : length();
    return end > startFrame() ? int(end - startFrame()) : 0;
}

void OfflineImpulseProcessor::readStarted()
{
    // Sized, not filled (the allocator leaves new floats unset): each sample's memory is written
    // once, when it arrives.
    mSamples.clear();
    mSamples.resize(size_t(frameCount()) * size_t(qMax(channelCount(), 0)));
    mSampleCount = 0;
    mPeakEnergy = 0.0f;
    mProcessedIR.clear();
    mLoadedBlob.clear();
}

void OfflineImpulseProcessor::processSample(int, float value)
{
    // A stream longer than its header said keeps only what the header announced.
    if (mSampleCount >= mSamples.size())
        return;
    mSamples[mSampleCount++] = value;
    mPeakEnergy = qMax(mPeakEnergy, value * value);
}

void OfflineImpulseProcessor::readFinished()
{
    std::fill(mSamples.begin() + std::ptrdiff_t(mSampleCount), mSamples.end(), 0.0f);
    mSampleCount = mSamples.size();
}

void OfflineImpulseProcessor::takeResponse(OfflineImpulseProcessor& reader, const QByteArray& blob)
{
    // The format a load of the blob sets.
    setFormat(32, reader.channelCount(), reader.sampleRate(), reader.length(), 0);
    AudioFileReader::setRange(0, 0);
    mSamples.swap(reader.mSamples);
    mSampleCount = mSamples.size();
    mPeakEnergy = reader.mPeakEnergy;
    mProcessedIR.clear();
    mLoadedBlob = blob;
}

QByteArray OfflineImpulseProcessor::originalIRBlob() const
{
    // The layout of a little-endian data stream with double precision, written directly.
    QByteArray blob = largeByteArray(int(BlobHeaderBytes + BlobBytesPerSample * qint64(mSamples.size())));
    char* out = blob.data();
    qToLittleEndian<qint32>(channelCount(), out);
    qToLittleEndian<double>(double(sampleRate()), out + 4);
    qToLittleEndian<quint32>(length(), out + 12);
    writeSamplesAsDoubles(mSamples.data(), mSamples.size(), out + BlobHeaderBytes);
    return blob;
}

void OfflineImpulseProcessor::loadOriginalIR(const QByteArray& blob)
{
    if (!blob.isEmpty() && blob.isSharedWith(mLoadedBlob))
        return;
    qint32 channels = 0;
    float rate = 0.0f;
    quint32 frames = 0;
    if (blob.size() >= BlobHeaderBytes) {
        channels = qFromLittleEndian<qint32>(blob.constData());
        rate = float(qFromLittleEndian<double>(blob.constData() + 4));
        frames = qFromLittleEndian<quint32>(blob.constData() + 12);
    }
    const qint64 expected = BlobHeaderBytes + qint64(BlobBytesPerSample) * qint64(frames) * qMax(channels, 0);
    const bool sound = channels > 0 && rate > 0.0f && expected == blob.size();
    // A corrupt header allocates nothing.
    setFormat(32, sound ? channels : 0, sound ? rate : 0.0f, sound ? frames : 0, 0);
    AudioFileReader::setRange(0, 0);
    readStarted();
    if (!sound)
        return;
    const char* in = blob.constData() + BlobHeaderBytes;
    const qint64 count = qint64(frames) * channels;
    for (qint64 i = 0; i < count; ++i, in += BlobBytesPerSample) {
        const float value = float(qFromLittleEndian<double>(in));
        mSamples[size_t(i)] = value;
        mPeakEnergy = qMax(mPeakEnergy, value * value);
    }
    mSampleCount = mSamples.size();
    mLoadedBlob = blob;
}

void OfflineImpulseProcessor::setRange(int startFrame, int endFrame)
{
    if (startFrame != mStartFrame || endFrame != mEndFrame)
        mProcessedIR.clear();
    mStartFrame = startFrame;
    mEndFrame = endFrame;
}

QVector<short> OfflineImpulseProcessor::processedImpulseResponse()
{
    if (mProcessedIR.isEmpty())
        processIR();
    return mProcessedIR;
}

bool OfflineImpulseProcessor::trimmedSamples(size_t* offset, int* count) const
{
    const int channels = channelCount();
    const int frames = channels > 0 ? int(mSamples.size()) / channels : 0;
    if (frames == 0)
        return false;
    // A range reaching outside the response (an edit beyond the file, or the unset -1) is
    // held inside it; an empty range gives no samples.
    const int first = qBound(0, mStartFrame, frames - 1);
    const int last = qBound(0, mEndFrame, frames - 1);
    if (last < first)
        return false;
    *offset = size_t(first) * size_t(channels);
    *count = (last - first + 1) * channels;
    return true;
}

void OfflineImpulseProcessor::processIR()
{
    size_t offset = 0;
    int count = 0;
    if (!trimmedSamples(&offset, &count))
        return;
    mProcessedIR.resize(count);
    for (int i = 0; i < count; ++i)
        mProcessedIR[i] = toSample16(mSamples[offset + size_t(i)]);
    emit processedIRReady(mProcessedIR);
}

QByteArray OfflineImpulseProcessor::impulseResponseBlob() const
{
    size_t offset = 0;
    int count = 0;
    if (!trimmedSamples(&offset, &count))
        count = 0;
    QByteArray blob = largeByteArray(2 + 2 * count);
    char* out = blob.data();
    qToLittleEndian<qint16>(qint16(channelCount()), out);
    if (count > 0)
        writeSamples16(mSamples.data() + offset, count, out + 2);
    return blob;
}

float OfflineImpulseProcessor::lastTimeAbove(float thresholdDb) const
{
    if (mSamples.empty() || channelCount() <= 0 || sampleRate() <= 0.0f)
        return 0.0f;
    const float limit = float(double(mPeakEnergy) * std::pow(10.0, double(thresholdDb) / 10.0));
    for (size_t i = mSamples.size(); i-- > 0;) {
        if (mSamples[i] * mSamples[i] > limit)
            return float(int(i) / channelCount()) / sampleRate() * 1000.0f;
    }
    return float(length()) / sampleRate() * 1000.0f;
}

QVector<float> OfflineImpulseProcessor::energyEnvelope(int pointCount) const
{
    const int channels = channelCount();
    const int frames = frameCount();
    if (mSamples.empty() || channels <= 0 || frames <= 0 || pointCount < 1)
        return {};
    const int step = (frames + pointCount - 1) / pointCount;
    QVector<float> envelope((frames + step - 1) / step, 0.0f);
    QVector<float> maxima(channels, 0.0f);
    const auto finishEntry = [&](int entry) {
        float largest = 0.0f;
        for (float& m : maxima) {
            largest = qMax(largest, m);
            m = 0.0f;
        }
        const float quotient = mPeakEnergy > 0.0f ? largest / mPeakEnergy : 0.0f;
        envelope[entry] = quotient > 0.0f ? 10.0f * std::log10(quotient) : -80.0f;
    };
    int entry = 0;
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const float value = mSamples[size_t(frame) * size_t(channels) + size_t(channel)];
            maxima[channel] = qMax(maxima[channel], value * value);
        }
        if ((frame + 1) % step == 0)
            finishEntry(entry++);
    }
    if (entry < envelope.size())
        finishEntry(entry);
    return envelope;
}
