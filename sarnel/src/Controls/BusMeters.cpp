/*
 * Feeds and draws the level meters of a bus, either with all channels folded into one level or
 * with one bar per speaker channel. On an update a meter reads the metering record, passes the
 * levels and the elapsed milliseconds to its channel objects and then calls the base; painting and
 * the repaint test work from the state those objects hold. The outline and the multichannel
 * background change rarely, so they are kept as pixmaps and redrawn when something they depend on
 * changes.
 */
#include "Controls/BusMeters.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The combined RMS and the largest peak over the record's channels.
std::pair<float, float> combined(const Zevo::DspMeteringInfo& record)
{
    // The squares are summed before the root is taken, so channels at 0.3 and 0.4 give sqrt(0.09 +
    // 0.16) = 0.5. The result can pass 1.0: two channels at 1.0 give about 1.41. A record without
    // channels gives 0 for both values.
    float sum = 0.0f;
    float peak = 0.0f;
    for (int i = 0; i < MeterDelegate::recordChannelCount(record); ++i) {
        sum += record.rmslevel[i] * record.rmslevel[i];
        peak = std::max(peak, record.peaklevel[i]);
    }
    return { std::sqrt(sum), peak };
}

// Above six channels the bars get thinner to hold the total down: eight narrow bars of 6 take 48
// pixels, the same as six of 8, gaps aside.
double multichannelBarWidth(int channels, bool narrow)
{
    if (channels > 6)
        return narrow ? 6.0 : 12.0;
    return narrow ? 8.0 : 15.0;
}

void strokeOutline(QPainter& painter, const QRectF& frame, double radius)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, radius, radius);
}

} // namespace

void RoundedOutline::paint(QPainter& painter, const QRectF& frame, double radius)
{
    const QTransform& transform = painter.deviceTransform();
    // Transform types above TxTranslate scale, rotate or project. The picture has one pixel per
    // unit, so a device with another pixel ratio gets the direct stroke too.
    if (transform.type() > QTransform::TxTranslate || !painter.device()
        || painter.device()->devicePixelRatioF() != 1.0) {
        strokeOutline(painter, frame, radius);
        return;
    }
    // The picture holds the outline at the frame's place within a device pixel, with a pixel to
    // spare on each side for the pen's half outside the frame, and is drawn at whole pixels.
    const QPointF device = transform.map(frame.topLeft());
    // A device position of 10.25 gives a phase of 0.25, and -0.25 gives 0.75, since floor() rounds
    // down; the phase is always from 0 up to, but not including, 1.
    const QPointF phase(device.x() - std::floor(device.x()), device.y() - std::floor(device.y()));
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    // Moving the frame by whole pixels leaves the phase as it was and reuses the picture; moving
    // it by half a pixel strokes it again.
    if (mPicture.isNull() || mSize != frame.size() || mPhase != phase || mRadius != radius
        || mAntialiased != antialiased) {
        mSize = frame.size();
        mPhase = phase;
        mRadius = radius;
        mAntialiased = antialiased;
        // The 3 extra pixels are one margin on each side and one for the phase. A frame 20 wide at
        // phase 0.5 runs from 1.5 to 21.5 in a picture 23 wide, which leaves room for the pen.
        mPicture = QPixmap(int(std::ceil(frame.width())) + 3, int(std::ceil(frame.height())) + 3);
        mPicture.fill(Qt::transparent);
        QPainter picture(&mPicture);
        picture.setRenderHint(QPainter::Antialiasing, antialiased);
        strokeOutline(picture, QRectF(QPointF(1.0, 1.0) + phase, frame.size()), radius);
    }
    // Taking off margin and phase lands the picture on a whole device pixel: a frame at 10.25 puts
    // it at 10.25 - 1 - 0.25 = 9, and the outline at 1.25 inside it falls on 10.25 again.
    painter.drawPixmap(frame.topLeft() - QPointF(1.0, 1.0) - phase, mPicture);
    // The painter is left as the stroke would leave it.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
}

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
    // The outline comes last so that the channel does not cover the pen's inner half.
    mOutline.paint(painter, rect, 1.5);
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
    // The qualified name is needed because the override with a parameter hides the base's
    // updateLevels() without one.
    MeterDelegate::updateLevels();
}

MultichannelMeter::MultichannelMeter(int speakerMode, int side, bool narrow, QObject* parent)
    : BusMeterDelegate(side, parent)
{
    // The bar width depends on the channel count, so a first layout with width 0 is made just to
    // learn the count.
    const int channels = MeterChannelLayout::forSpeakerMode(speakerMode, 0).channelCount;
    mLayout = MeterChannelLayout::forSpeakerMode(speakerMode, multichannelBarWidth(channels, narrow));
    mChannels.assign(static_cast<size_t>(mLayout.channelCount), MeterChannel(mLayout.barWidth));
}

void MultichannelMeter::setScale(const CurveStrategyPointer& scale)
{
    for (MeterChannel& channel : mChannels)
        channel.scale = scale;
    // The kept picture shows the zones of the old scale. A null pixmap has size 0 by 0, so the
    // size test in paint() makes the next repaint draw it anew.
    mFramePicture = QPixmap();
}

void MultichannelMeter::paint(QPainter& painter, const QRectF& rect)
{
    constexpr double Radius = 4.0;
    // The frame is centred by a whole number of pixels: 25 spare pixels give an offset of 12. A
    // rect narrower than the layout gives a negative offset, and the frame then sticks out.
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
            // Offsets count from the frame's left edge, which is 0 inside the picture; the bars
            // drawn on the painter below add frame.left().
            drawStandardMeterBackground(picture,
                QRectF(mLayout.offsets.value(static_cast<int>(i)), 0, mLayout.barWidth, frame.height()),
                mChannels[i].scale);
        }
    }
    painter.drawPixmap(frame.topLeft(), mFramePicture);
    for (size_t i = 0; i < mChannels.size(); ++i) {
        const QRectF bar(frame.left() + mLayout.offsets.value(static_cast<int>(i)), frame.top(), mLayout.barWidth,
            frame.height());
        // The zones are already there from the shared picture, so the channels are not painted
        // whole as in CompactMeter: each is told its bar and adds just its mask.
        mChannels[i].markPainted(bar);
        mChannels[i].paintMask(painter, bar, frame, Radius);
    }
    mOutline.paint(painter, frame, Radius);
}

void MultichannelMeter::resetLevels()
{
    for (MeterChannel& channel : mChannels)
        channel.reset();
}

bool MultichannelMeter::needsRepaint() const
{
    // One channel in need is enough, since paint() draws the whole meter.
    return std::any_of(mChannels.begin(), mChannels.end(), [](const MeterChannel& c) { return c.needsRepaint(); });
}

void MultichannelMeter::updateLevels(int milliseconds)
{
    // The record is read once, so all bars of an update come from the same measurement.
    const Zevo::DspMeteringInfo record = readRecord();
    // The loop follows the layout's channel count, not the record's, and reads no entry past index
    // 31.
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
    // Only the combined RMS is used; the peak is dropped. The level is not capped here and can be
    // above 1.0.
    mChannel.update(combined(readRecord()).first, milliseconds);
    MeterDelegate::updateLevels();
}
