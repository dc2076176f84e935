#include "PeakData.h"

#include <QDataStream>
#include <QtEndian>

#include <cmath>

namespace {

const quint32 kRecordMagic = 0x43444B50;
const quint32 kRecordVersion = 2;

bool fuzzyEqual(double a, double b)
{
    return std::fabs(a - b) * 1000000000000.0 <= std::min(std::fabs(a), std::fabs(b));
}

} // namespace

PeakData::PeakData(unsigned int totalFrames, int channels, double framesPerPeak, const QDateTime& timeStamp)
    : mTotalFrames(totalFrames)
    , mChannels(channels)
    , mFramesPerPeak(framesPerPeak)
    , mTimeStamp(timeStamp)
{
    const int blocks = framesPerPeak > 0.0 ? int(std::ceil(totalFrames / framesPerPeak)) : 0;
    mValues.fill(0.5f, qMax(0, channels) * blocks * 2);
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
    if (newCount > mTotalFrames) {
        const int blocks = int(std::ceil(newCount / mFramesPerPeak));
        mValues.resize(blocks * mChannels * 2);
        mTotalFrames = newCount;
    }
    const int first = int(std::floor(mFramesWritten / mFramesPerPeak)) * mChannels * 2;
    const int count = qMin(min.size(), max.size());
    for (int i = 0; i < count && first + 2 * i + 1 < mValues.size(); ++i) {
        mValues[first + 2 * i] = min.at(i);
        mValues[first + 2 * i + 1] = max.at(i);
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
    const int b0 = int(std::floor(startFrame / f));
    const double w = f / framesPerPixel;
    const double x = x0 - (startFrame / f - b0) * w;
    const bool step = framesPerPixel < w;
    const int blockCount = int(endFrame / f) - b0;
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
    const quint64 values = quint64(blocks) * quint64(channels) * 2u;
    // The size word must agree with the block count, and the blocks must fit the record.
    const double capacity = std::ceil(totalFrames / framesPerPeak);
    if (quint64(size) != 4u * values + 8u || double(blocks) > capacity)
        return nullptr;
    auto* record = new PeakData(totalFrames, channels, framesPerPeak, timeStamp);
    QByteArray raw(int(values * 4u), Qt::Uninitialized);
    if (stream.readRawData(raw.data(), raw.size()) != raw.size()) {
        delete record;
        return nullptr;
    }
    for (quint64 i = 0; i < values; ++i)
        record->mValues[int(i)] = qFromLittleEndian<float>(raw.constData() + i * 4);
    record->mFramesWritten = totalFrames;
    return record;
}
