#include "Controls/BusMeters.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The combined RMS and the largest peak over the record's channels.
std::pair<float, float> combined(const Zevo::DspMeteringInfo& record)
{
    float sum = 0.0f;
    float peak = 0.0f;
    for (int i = 0; i < MeterDelegate::recordChannelCount(record); ++i) {
        sum += record.rmslevel[i] * record.rmslevel[i];
        peak = std::max(peak, record.peaklevel[i]);
    }
    return { std::sqrt(sum), peak };
}

double multichannelBarWidth(int channels, bool narrow)
{
    if (channels > 6)
        return narrow ? 6.0 : 12.0;
    return narrow ? 8.0 : 15.0;
}

} // namespace

CompactMeter::CompactMeter(int side, double width, QObject* parent)
    : BusMeterDelegate(side, parent)
    , mWidth(width)
    , mChannel(width)
{
}

void CompactMeter::setScale(const CurveStrategyPointer& scale)
{
    mChannel.scale = scale;
}

void CompactMeter::paint(QPainter& painter, const QRectF& rect)
{
    mChannel.paint(painter, rect);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, 1.5, 1.5);
}

void CompactMeter::resetLevels()
{
    mChannel.reset();
}

bool CompactMeter::needsRepaint() const
{
    return mChannel.needsRepaint();
}

void CompactMeter::updateLevels(int milliseconds)
{
    const auto [rms, peak] = combined(readRecord());
    mChannel.updateRms(rms, milliseconds);
    mChannel.updatePeak(peak, milliseconds);
    MeterDelegate::updateLevels();
}

MultichannelMeter::MultichannelMeter(int speakerMode, int side, bool narrow, QObject* parent)
    : BusMeterDelegate(side, parent)
{
    const int channels = MeterChannelLayout::forSpeakerMode(speakerMode, 0).channelCount;
    mLayout = MeterChannelLayout::forSpeakerMode(speakerMode, multichannelBarWidth(channels, narrow));
    mChannels.assign(static_cast<size_t>(mLayout.channelCount), MeterChannel(mLayout.barWidth));
}

void MultichannelMeter::setScale(const CurveStrategyPointer& scale)
{
    for (MeterChannel& channel : mChannels)
        channel.scale = scale;
    mFramePicture = QPixmap();
}

void MultichannelMeter::paint(QPainter& painter, const QRectF& rect)
{
    constexpr double Radius = 4.0;
    const QRectF frame(rect.left() + std::floor((rect.width() - mLayout.totalWidth) / 2), rect.top(),
        mLayout.totalWidth, rect.height());
    // Clipping every repaint to the rounded frame would cost more than the painting itself: the
    // frame and the zones are drawn clipped once per size, and the masks leave the corners out.
    const QSize size = frame.size().toSize();
    if (mFramePicture.size() != size) {
        mFramePicture = QPixmap(size);
        mFramePicture.fill(Qt::transparent);
        QPainter picture(&mFramePicture);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(QPointF(), frame.size()), Radius, Radius);
        picture.setClipPath(outline);
        picture.fillRect(mFramePicture.rect(), Qt::black);
        for (size_t i = 0; i < mChannels.size(); ++i) {
            drawStandardMeterBackground(picture,
                QRectF(mLayout.offsets.value(static_cast<int>(i)), 0, mLayout.barWidth, frame.height()),
                mChannels[i].scale);
        }
    }
    painter.drawPixmap(frame.topLeft(), mFramePicture);
    for (size_t i = 0; i < mChannels.size(); ++i) {
        const QRectF bar(frame.left() + mLayout.offsets.value(static_cast<int>(i)), frame.top(), mLayout.barWidth,
            frame.height());
        mChannels[i].markPainted(bar);
        mChannels[i].paintMask(painter, bar, frame, Radius);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, Radius, Radius);
}

void MultichannelMeter::resetLevels()
{
    for (MeterChannel& channel : mChannels)
        channel.reset();
}

bool MultichannelMeter::needsRepaint() const
{
    return std::any_of(mChannels.begin(), mChannels.end(), [](const MeterChannel& c) { return c.needsRepaint(); });
}

void MultichannelMeter::updateLevels(int milliseconds)
{
    const Zevo::DspMeteringInfo record = readRecord();
    for (size_t i = 0; i < mChannels.size() && i < 32; ++i) {
        mChannels[i].updateRms(record.rmslevel[i], milliseconds);
        mChannels[i].updatePeak(record.peaklevel[i], milliseconds);
    }
    MeterDelegate::updateLevels();
}

BirdsEyeMeterDelegate::BirdsEyeMeterDelegate(QObject* parent)
    : BusMeterDelegate(1, parent)
{
}

void BirdsEyeMeterDelegate::setScale(const CurveStrategyPointer& scale)
{
    mChannel.scale = scale;
}

void BirdsEyeMeterDelegate::paint(QPainter& painter, const QRectF& rect)
{
    mChannel.paint(painter, rect);
}

void BirdsEyeMeterDelegate::resetLevels()
{
    mChannel.reset();
}

bool BirdsEyeMeterDelegate::needsRepaint() const
{
    return mChannel.needsRepaint();
}

void BirdsEyeMeterDelegate::updateLevels(int milliseconds)
{
    mChannel.update(combined(readRecord()).first, milliseconds);
    MeterDelegate::updateLevels();
}
