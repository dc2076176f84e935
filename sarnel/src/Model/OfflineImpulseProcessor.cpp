#include "OfflineImpulseProcessor.h"

#include <QtEndian>

#include <sys/mman.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr int BlobHeaderBytes = 16;
constexpr int BlobBytesPerSample = 8;
// Below this the pages of a new byte array fault in one by one as it is written.
constexpr size_t PrefaultMinimum = size_t(256) << 10;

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

// A stored sample, as the float it was.
float storedSample(const char* at)
{
    return float(qFromLittleEndian<double>(at));
}

// toSample16 over a run of stored samples (little-endian doubles), written as 16-bit little-endian
// values. Eight at a time where SSE2 is there: the same narrowing to float, the same truncation, the
// same limits, NaN held at -32767 as in the single form.
void writeSamples16(const char* in, int count, char* out)
{
    int i = 0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const __m128 scale = _mm_set1_ps(32767.0f);
    const __m128 low = _mm_set1_ps(-32767.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    const auto load4 = [in](int at) {
        const auto* d = reinterpret_cast<const double*>(in + 8 * at);
        return _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(d)), _mm_cvtpd_ps(_mm_loadu_pd(d + 2)));
    };
    for (; i + 8 <= count; i += 8) {
        // maxps gives its second operand for NaN, so NaN becomes -32767.
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(load4(i), scale), low), high);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(load4(i + 4), scale), low), high);
        const __m128i packed = _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), packed);
    }
#endif
    for (; i < count; ++i)
        qToLittleEndian<qint16>(toSample16(storedSample(in + 8 * i)), out + 2 * i);
}

} // namespace

QByteArray prefaultedByteArray(int size)
{
    QByteArray bytes(qMax(size, 0), Qt::Uninitialized);
#ifdef MADV_POPULATE_WRITE
    // Only whole pages inside the array's own memory; the partial ones at its ends fault as usual.
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    if (page > 0 && size_t(bytes.size()) >= PrefaultMinimum) {
        const auto start = reinterpret_cast<uintptr_t>(bytes.data());
        const uintptr_t first = (start + page - 1) & ~(page - 1);
        const uintptr_t end = (start + uintptr_t(bytes.size())) & ~(page - 1);
        // A hint only: an older kernel refuses it.
        if (end > first)
            madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    }
#endif
    return bytes;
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

void OfflineImpulseProcessor::clearSamples()
{
    mBlob = QByteArray();
    mCount = 0;
    mWrite = nullptr;
    mSampleCount = 0;
    mBlobWrittenHere = false;
    mPeakEnergy = 0.0f;
    mProcessedIR.clear();
}

void OfflineImpulseProcessor::readStarted()
{
    clearSamples();
    const qint64 count = qint64(frameCount()) * qMax(channelCount(), 0);
    // Beyond what a byte array holds the file reads as no samples.
    if (count > (std::numeric_limits<int>::max() - BlobHeaderBytes) / BlobBytesPerSample)
        return;
    // Sized once, contents unset: each sample's memory is written once, when it arrives.
    mBlob = prefaultedByteArray(int(BlobHeaderBytes + BlobBytesPerSample * count));
    char* out = mBlob.data();
    qToLittleEndian<qint32>(channelCount(), out);
    qToLittleEndian<double>(double(sampleRate()), out + 4);
    qToLittleEndian<quint32>(length(), out + 12);
    mWrite = out + BlobHeaderBytes;
    mCount = size_t(count);
    mBlobWrittenHere = true;
}

void OfflineImpulseProcessor::processSample(int, float value)
{
    // A stream longer than its header said keeps only what the header announced.
    if (mSampleCount >= mCount)
        return;
    qToLittleEndian<double>(double(value), mWrite + BlobBytesPerSample * mSampleCount);
    ++mSampleCount;
    mPeakEnergy = qMax(mPeakEnergy, value * value);
}

void OfflineImpulseProcessor::readFinished()
{
    if (mWrite)
        std::memset(mWrite + BlobBytesPerSample * mSampleCount, 0, BlobBytesPerSample * (mCount - mSampleCount));
    mSampleCount = mCount;
    mWrite = nullptr;
}

const char* OfflineImpulseProcessor::sampleBytes() const
{
    return mBlob.constData() + BlobHeaderBytes;
}

float OfflineImpulseProcessor::sampleAt(size_t index) const
{
    return storedSample(sampleBytes() + BlobBytesPerSample * index);
}

std::vector<float> OfflineImpulseProcessor::samples() const
{
    std::vector<float> values(mCount);
    for (size_t i = 0; i < mCount; ++i)
        values[i] = sampleAt(i);
    return values;
}

void OfflineImpulseProcessor::takeResponse(OfflineImpulseProcessor& reader)
{
    // The format a load of the blob sets.
    setFormat(32, reader.channelCount(), reader.sampleRate(), reader.length(), 0);
    AudioFileReader::setRange(0, 0);
    clearSamples();
    std::swap(mBlob, reader.mBlob);
    mCount = reader.mCount;
    mSampleCount = mCount;
    mBlobWrittenHere = reader.mBlobWrittenHere;
    mPeakEnergy = reader.mPeakEnergy;
    reader.clearSamples();
}

QByteArray OfflineImpulseProcessor::originalIRBlob() const
{
    if (mBlobWrittenHere)
        return mBlob;
    // The layout of a little-endian data stream with double precision, written directly.
    QByteArray blob = prefaultedByteArray(int(BlobHeaderBytes + BlobBytesPerSample * qint64(mCount)));
    char* out = blob.data();
    qToLittleEndian<qint32>(channelCount(), out);
    qToLittleEndian<double>(double(sampleRate()), out + 4);
    qToLittleEndian<quint32>(length(), out + 12);
    for (size_t i = 0; i < mCount; ++i)
        qToLittleEndian<double>(double(sampleAt(i)), out + BlobHeaderBytes + BlobBytesPerSample * i);
    return blob;
}

void OfflineImpulseProcessor::loadOriginalIR(const QByteArray& blob)
{
    if (!blob.isEmpty() && blob.isSharedWith(mBlob))
        return;
    qint32 channels = 0;
    float rate = 0.0f;
    quint32 frames = 0;
    if (blob.size() >= BlobHeaderBytes) {
        channels = qFromLittleEndian<qint32>(blob.constData());
        rate = float(qFromLittleEndian<double>(blob.constData() + 4));
        frames = qFromLittleEndian<quint32>(blob.constData() + 12);
    }
    // The data must hold exactly frames x channels samples; compared by division, as the product of a damaged
    // header's counts passes 64 bits.
    const qint64 frameBytes = qint64(BlobBytesPerSample) * qMax(channels, 0);
    const qint64 payload = qint64(blob.size()) - BlobHeaderBytes;
    const bool sound = channels > 0 && rate > 0.0f && payload >= 0 && payload % frameBytes == 0
        && payload / frameBytes == qint64(frames);
    setFormat(32, sound ? channels : 0, sound ? rate : 0.0f, sound ? frames : 0, 0);
    AudioFileReader::setRange(0, 0);
    clearSamples();
    if (!sound)
        return;
    // Kept as it is, shared: only the peak is measured.
    mBlob = blob;
    mCount = size_t(frames) * size_t(channels);
    mSampleCount = mCount;
    const char* in = sampleBytes();
    for (size_t i = 0; i < mCount; ++i) {
        const float value = storedSample(in + BlobBytesPerSample * i);
        mPeakEnergy = qMax(mPeakEnergy, value * value);
    }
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
    const int frames = channels > 0 ? int(mCount / size_t(channels)) : 0;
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
        mProcessedIR[i] = toSample16(sampleAt(offset + size_t(i)));
    emit processedIRReady(mProcessedIR);
}

QByteArray OfflineImpulseProcessor::impulseResponseBlob() const
{
    size_t offset = 0;
    int count = 0;
    if (!trimmedSamples(&offset, &count))
        count = 0;
    QByteArray blob = prefaultedByteArray(2 + 2 * count);
    char* out = blob.data();
    qToLittleEndian<qint16>(qint16(channelCount()), out);
    if (count > 0)
        writeSamples16(sampleBytes() + BlobBytesPerSample * offset, count, out + 2);
    return blob;
}

float OfflineImpulseProcessor::lastTimeAbove(float thresholdDb) const
{
    if (mCount == 0 || channelCount() <= 0 || sampleRate() <= 0.0f)
        return 0.0f;
    const float limit = float(double(mPeakEnergy) * std::pow(10.0, double(thresholdDb) / 10.0));
    for (size_t i = mCount; i-- > 0;) {
        const float value = sampleAt(i);
        if (value * value > limit)
            return float(int(i) / channelCount()) / sampleRate() * 1000.0f;
    }
    return float(length()) / sampleRate() * 1000.0f;
}

QVector<float> OfflineImpulseProcessor::energyEnvelope(int pointCount) const
{
    const int channels = channelCount();
    const int frames = frameCount();
    if (mCount == 0 || channels <= 0 || frames <= 0 || pointCount < 1)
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
            const float value = sampleAt(size_t(frame) * size_t(channels) + size_t(channel));
            maxima[channel] = qMax(maxima[channel], value * value);
        }
        if ((frame + 1) % step == 0)
            finishEntry(entry++);
    }
    if (entry < envelope.size())
        finishEntry(entry);
    return envelope;
}
