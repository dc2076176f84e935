#include "PeakData.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <cmath>

namespace {

const quint32 kRecordMagic = 0x43444B50;
const quint32 kRecordVersion = 2;

// The most values one record holds (1 GB of floats): far more than the peaks of any audio file at 100 frames a
// peak, and within what a vector's int size can count.
const qint64 kMaxValues = qint64(1) << 28;

bool fuzzyEqual(double a, double b)
{
    return std::fabs(a - b) * 1000000000000.0 <= std::min(std::fabs(a), std::fabs(b));
}

// Blocks of `framesPerPeak` frames that `frames` frames take; -1 when that is no count a record can hold.
qint64 blocksFor(double frames, double framesPerPeak)
{
    if (!(framesPerPeak > 0.0))
        return 0;
    const double blocks = std::ceil(frames / framesPerPeak);
    if (!(blocks >= 0.0) || blocks > double(kMaxValues))
        return -1;
    return qint64(blocks);
}

// Values of `blocks` blocks of `channels` channels (a minimum and a maximum each); -1 when too many.
qint64 valuesFor(qint64 blocks, int channels)
{
    if (blocks < 0 || channels < 0)
        return -1;
    if (blocks == 0 || channels == 0)
        return 0;
    if (blocks > kMaxValues / 2 / channels)
        return -1;
    return blocks * channels * 2;
}

// A block index from a frame position in blocks, clamped so that a far position stays a far index.
int blockIndex(double blocks)
{
    if (!(blocks > -1.0e9))
        return -1000000000;
    return blocks < 1.0e9 ? int(blocks) : 1000000000;
}

} // namespace

PeakData::PeakData(unsigned int totalFrames, int channels, double framesPerPeak, const QDateTime& timeStamp)
    : mTotalFrames(totalFrames)
    , mChannels(channels)
    , mFramesPerPeak(framesPerPeak)
    , mTimeStamp(timeStamp)
{
    // A length too long for any record leaves the record without values: it draws nothing.
    const qint64 values = valuesFor(blocksFor(totalFrames, framesPerPeak), qMax(0, channels));
    if (values > 0)
        mValues.fill(0.5f, int(values));
}

PeakData::PeakData(const PeakData& record, int factor)
    : mValues(record.mLevels.value(factor))
    , mFramesWritten(record.mFramesWritten)
    , mTotalFrames(record.mTotalFrames)
    , mChannels(record.mChannels)
    , mFramesPerPeak(record.mFramesPerPeak * factor)
{
}

int PeakData::costInKB() const
{
    qint64 count = mValues.size();
    for (const FloatVector& level : mLevels)
        count += level.size();
    return int((4 * count + 48 + 1023) / 1024);
}

void PeakData::append(const FloatVector& min, const FloatVector& max, unsigned int frames)
{
    const unsigned int newCount = mFramesWritten + frames;
    if (newCount < mFramesWritten)
        return; // past what a frame count can say
    if (newCount > mTotalFrames) {
        const qint64 values = valuesFor(blocksFor(newCount, mFramesPerPeak), mChannels);
        if (values < 0)
            return;
        mValues.resize(int(values));
        mTotalFrames = newCount;
    }
    const qint64 first = qint64(std::floor(mFramesWritten / mFramesPerPeak)) * mChannels * 2;
    const qint64 count = qMin(min.size(), max.size());
    for (qint64 i = 0; i < count && first + 2 * i + 1 < mValues.size(); ++i) {
        mValues[int(first + 2 * i)] = min.at(int(i));
        mValues[int(first + 2 * i + 1)] = max.at(int(i));
    }
    mFramesWritten = newCount;
}

void PeakData::buildLevels()
{
    if (mChannels <= 0)
        return;
    FloatVector source = mValues;
    const int entries = mChannels * 2;
    for (int factor = 2; source.size() / entries > 1000; factor *= 2) {
        const int blocks = source.size() / entries / 2;
        FloatVector level(blocks * entries);
        for (int j = 0; j < blocks; ++j) {
            const float* a = source.constData() + (2 * j) * entries;
            const float* b = a + entries;
            float* out = level.data() + j * entries;
            for (int e = 0; e < entries; e += 2) {
                out[e] = std::min(a[e], b[e]);
                out[e + 1] = std::max(a[e + 1], b[e + 1]);
            }
        }
        mLevels.insert(factor, level);
        source = level;
    }
}

int PeakData::levelFor(double framesPerPixel) const
{
    int result = 0;
    for (auto it = mLevels.cbegin(); it != mLevels.cend(); ++it) {
        if (framesPerPixel < it.key() * mFramesPerPeak)
            break;
        result = it.key();
    }
    return result;
}

void PeakData::appendLines(double x0, double height, double framesPerPixel, double startFrame, double endFrame,
                           QVector<QLineF>& lines) const
{
    if (mChannels <= 0 || framesPerPixel <= 0.0)
        return;
    if (const int factor = levelFor(framesPerPixel)) {
        PeakData(*this, factor).appendLines(x0, height, framesPerPixel, startFrame, endFrame, lines);
        return;
    }
    const double f = mFramesPerPeak;
    const int b0 = blockIndex(std::floor(startFrame / f));
    const double w = f / framesPerPixel;
    const double x = x0 - (startFrame / f - b0) * w;
    const bool step = framesPerPixel < w;
    const int blockCount = blockIndex(endFrame / f) - b0;
    QVector<double> previous(mChannels, 0.0);
    const double lane = height / mChannels;
    const int available = mValues.size() / (mChannels * 2);
    for (int k = 0; k < blockCount; ++k) {
        const int block = b0 + k;
        if (block < 0 || block >= available)
            break;
        const double bx = x + k * w;
        for (int c = 0; c < mChannels; ++c) {
            const int index = (c + block * mChannels) * 2;
            double mn = mValues.at(index);
            double mx = mValues.at(index + 1);
            if (float(mn) == kEmptyMin)
                mn = 0.5;
            if (float(mx) == -kEmptyMin)
                mx = 0.5;
            const double yMin = (1.0 - mn) * lane + c * lane;
            const double yMax = (1.0 - mx) * lane + c * lane;
            if (!step) {
                if (std::fabs(yMin - yMax) >= 0.01)
                    lines.append(QLineF(bx, yMin, bx, yMax));
                else
                    lines.append(QLineF(bx, yMin, bx + w, yMin));
            } else {
                lines.append(QLineF(bx, yMax, bx + w, yMax));
                if (!fuzzyEqual(previous.at(c), yMax)) {
                    lines.append(QLineF(bx, previous.at(c), bx, yMax));
                    previous[c] = yMax;
                }
            }
        }
    }
}

void PeakData::writeTo(QDataStream& stream) const
{
    const int blocks = mChannels > 0 ? mValues.size() / (mChannels * 2) : 0;
    stream << kRecordMagic << kRecordVersion << quint32(4 * mValues.size() + 8) << quint32(blocks) << mFramesPerPeak;
    QByteArray raw(mValues.size() * 4, Qt::Uninitialized);
    for (int i = 0; i < mValues.size(); ++i)
        qToLittleEndian<float>(mValues.at(i), raw.data() + i * 4);
    stream.writeRawData(raw.constData(), raw.size());
}

PeakData* PeakData::readFrom(QDataStream& stream, unsigned int totalFrames, int channels, const QDateTime& timeStamp)
{
    quint32 magic = 0, version = 0, size = 0, blocks = 0;
    double framesPerPeak = 0.0;
    stream >> magic >> version >> size >> blocks >> framesPerPeak;
    if (stream.status() != QDataStream::Ok || magic != kRecordMagic || version != kRecordVersion || size == 0
        || blocks == 0 || channels <= 0 || !std::isfinite(framesPerPeak) || !(framesPerPeak > 0.0))
        return nullptr;
    // Every count is checked against the bytes the file still holds before anything is made: the size word must
    // agree with the block count, the values must be in the file, and the blocks the frame count asks for must
    // be the file's (a record is never larger than the values that fill it).
    const qint64 values = valuesFor(blocks, channels);
    const QIODevice* device = stream.device();
    if (values <= 0 || quint64(size) != 4u * quint64(values) + 8u || !device
        || 4 * values > device->bytesAvailable())
        return nullptr;
    const qint64 capacity = blocksFor(totalFrames, framesPerPeak);
    if (capacity < 0 || qint64(blocks) > capacity || capacity > qint64(blocks) + 1)
        return nullptr;
    QByteArray raw(int(4 * values), Qt::Uninitialized);
    if (stream.readRawData(raw.data(), raw.size()) != raw.size())
        return nullptr;
    auto* record = new PeakData(totalFrames, channels, framesPerPeak, timeStamp);
    for (qint64 i = 0; i < values && i < record->mValues.size(); ++i)
        record->mValues[int(i)] = qFromLittleEndian<float>(raw.constData() + i * 4);
    record->mFramesWritten = totalFrames;
    return record;
}
