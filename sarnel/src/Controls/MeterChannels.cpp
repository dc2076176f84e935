/*
 * Turns linear levels into smoothed decibel values and bar positions, and paints them as meters.
 * An update filters the new level and maps it through the channel's scale, using the bar height
 * noted at the last paint; needsRepaint() then compares that position with the painted one. The
 * standard and gain reduction meters draw a fully lit background, cached by size, and darken the
 * part that should be off, while the compact meter draws its bar directly. Painting works from the
 * decibel values and the given rectangle, not from the stored positions.
 */
#include "Controls/MeterChannels.h"

#include "AppStyleProperties.h"
#include "Framework/SelectionTint.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerStrip.h"

#include <QCache>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The lowest value toDb() returns, and the bottom of the range when a channel has no scale.
constexpr float FloorDb = -80.0f;
// Bounds how long a peak takes to fall: from 40 dB down to -80 dB at 12 dB per second is 10
// seconds after the hold.
constexpr float PeakCeilingDb = 40.0f;
constexpr int PeakHoldMilliseconds = 1000;
constexpr float PeakFallPerMillisecond = 12.0f * 0.001f;
// Raises a level by about 3 dB, so that a sine of peak 1, whose RMS is about 0.707, reads 0 dB.
constexpr float Sqrt2 = 1.41421356f;
constexpr double EdgeInset = 0.7;
const QColor MaskColor(0, 0, 0, 181);

float smoothing(int milliseconds, float timeConstant)
{
    // The weight of the new sample in a one-pole filter: 30 ms against a constant of 90 gives
    // 0.25. It is 0 for no elapsed time and stays below 1 for a long gap, so the filter never
    // overshoots.
    return static_cast<float>(milliseconds) / (static_cast<float>(milliseconds) + timeConstant);
}

float toDb(float linear)
{
    // The logarithm has no finite value here. Above zero, 1 gives 0 dB, 0.5 about -6 dB, and
    // anything below 0.0001 ends at the floor.
    if (linear <= 0.0f)
        return FloorDb;
    return std::max(20.0f * std::log10(linear), FloorDb);
}

float positionOn(const CurveStrategyPointer& scale, float db, float height)
{
    // Without a scale every value sits at 0, so all bands have no height.
    return scale ? scale->positionOf(db, height, 0.0f) : 0.0f;
}

float scaleMinimum(const CurveStrategyPointer& scale)
{
    return scale ? curveStrategyMinimum(scale) : FloorDb;
}

float scaleMaximum(const CurveStrategyPointer& scale)
{
    return scale ? curveStrategyMaximum(scale) : 10.0f;
}

int threshold(const char* key)
{
    // Text that is not a whole number, such as "-18.5", also gives 0.
    return appStyleStringOr(QString::fromLatin1(key), QStringLiteral("0")).toInt();
}

// The y offset, from the rectangle's top, of a value in a bar `height` tall.
double offsetOf(const CurveStrategyPointer& scale, float value, double height)
{
    // Scale positions grow upward and y grows downward, hence the subtraction. Rounding puts edges
    // on whole pixel steps from the top: position 70.4 in a bar of 100 gives 30.
    return height - std::round(positionOn(scale, value, static_cast<float>(height)));
}

// The full-width band between two values of the rectangle.
QRectF band(const QRectF& rect, const CurveStrategyPointer& scale, float from, float to)
{
    // The two values may come in either order.
    const float low = std::min(from, to);
    const float high = std::max(from, to);
    const double top = rect.top() + offsetOf(scale, high, rect.height());
    const double bottom = rect.top() + offsetOf(scale, low, rect.height());
    return QRectF(rect.left(), top, rect.width(), bottom - top);
}

QRectF narrowed(const QRectF& rect, double by)
{
    return rect.adjusted(by, 0, -by, 0);
}

QLinearGradient verticalGradient(const QRectF& rect, const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

quint64 sizeKey(const QSize& size)
{
    // Width in the upper 32 bits, height in the lower, so 20 by 100 and 100 by 20 differ. The cast
    // through quint32 keeps a negative height from spilling into the width's half.
    return (static_cast<quint64>(static_cast<quint32>(size.width())) << 32) | static_cast<quint32>(size.height());
}

QCache<quint64, QPixmap>& standardBackgrounds()
{
    // Each picture costs 1, so two sizes fit; a third pushes out the one used least recently.
    static QCache<quint64, QPixmap> cache(2);
    return cache;
}

QCache<quint64, QPixmap>& gainReductionBackgrounds()
{
    static QCache<quint64, QPixmap> cache(1);
    return cache;
}

// The cached picture of a size, drawn by `draw` into a transparent pixmap 2 pixels larger the
// first time.
template <typename Draw> QPixmap cachedBackground(QCache<quint64, QPixmap>& cache, const QSize& size, Draw draw)
{
    if (const QPixmap* cached = cache.object(sizeKey(size)))
        return *cached;
    auto* picture = new QPixmap(size.width() + 2, size.height() + 2);
    picture->fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied and handed to the cache.
        QPainter painter(picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The bar starts at (1, 1), leaving a pixel of margin for soft edges; whoever draws the
        // picture must shift it back by one pixel.
        draw(painter, QRectF(1, 1, size.width(), size.height()));
    }
    // Taken before the insertion, because the cache then owns the picture and may delete it. The
    // copy shares the pixel data, so it costs little.
    const QPixmap copy = *picture;
    cache.insert(sizeKey(size), picture, 1);
    return copy;
}

QPixmap standardBackground(const QSize& size, const CurveStrategyPointer& scale)
{
    return cachedBackground(standardBackgrounds(), size, [&scale](QPainter& painter, const QRectF& bar) {
        const QRectF area = narrowed(bar, EdgeInset);
        const float low = static_cast<float>(threshold("Mixer.Meter.StandardMeter.LowThreshold"));
        const float medium = static_cast<float>(threshold("Mixer.Meter.StandardMeter.MediumThreshold"));
        const float high = static_cast<float>(threshold("Mixer.Meter.StandardMeter.HighThreshold"));
        const float minimum = scaleMinimum(scale);
        const float maximum = scaleMaximum(scale);
        // Neighbouring bands share a threshold and so round to the same edge, which leaves neither
        // a gap nor an overlap between colours.
        painter.fillRect(band(area, scale, minimum, low), styleColor(QStringLiteral("Mixer.Meter.LowColor")));
        painter.fillRect(band(area, scale, low, medium), styleColor(QStringLiteral("Mixer.Meter.MediumColor")));
        painter.fillRect(band(area, scale, medium, high), styleColor(QStringLiteral("Mixer.Meter.HighColor")));
        painter.fillRect(band(area, scale, high, maximum), styleColor(QStringLiteral("Mixer.Meter.ClipColor")));
        const QRectF shade = band(narrowed(area, EdgeInset), scale, minimum, maximum);
        painter.fillRect(shade, verticalGradient(shade, QColor(0, 0, 0, 0), QColor(0, 0, 0, 63)));
    });
}

QPixmap gainReductionBackground(const QSize& size, const CurveStrategyPointer& scale)
{
    return cachedBackground(gainReductionBackgrounds(), size, [&scale](QPainter& painter, const QRectF& bar) {
        const float minimum = scaleMinimum(scale);
        // Lit over the whole range up to 0 dB; GainReductionChannel::paint() darkens it from
        // below, so the lit part hangs down from 0 dB.
        const QRectF lit = band(narrowed(bar, EdgeInset), scale, minimum, 0.0f);
        painter.fillRect(lit.adjusted(-EdgeInset, -EdgeInset, EdgeInset, EdgeInset), QColor(0, 0, 0, 25));
        painter.fillRect(lit,
            verticalGradient(lit, styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.StartColor")),
                styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.EndColor"))));
        const QRectF shade = narrowed(lit, EdgeInset);
        painter.fillRect(shade, verticalGradient(shade, QColor(0, 0, 0, 0), QColor(0, 0, 0, 63)));
    });
}

// The level colours at their places on the mixer's volume scale, in thousandths.
struct LevelRamp
{
    // Positions run from 0 to 1 in rising order, as the search in meterLevelColor() expects.
    std::vector<std::pair<float, QColor>> stops;
    CurveStrategyPointer scale;
};

const LevelRamp& levelRamp()
{
    // Built at the first call and then kept, so the colours and thresholds stay those read at that
    // moment.
    static const LevelRamp ramp = [] {
        LevelRamp r;
        r.scale = MixerStrip::volumeDescriptor()->valueCurve();
        const auto at = [&r](float db) {
            return std::round(positionOn(r.scale, db, 1.0f) * 1000.0f) / 1000.0f;
        };
        const QColor low = styleColor(QStringLiteral("Mixer.Meter.LowColor"));
        // The first two stops have the same colour, so everything up to the low threshold is
        // plain; blending starts above it.
        r.stops = {
            { 0.0f, low },
            { at(static_cast<float>(threshold("Mixer.Meter.StandardMeter.LowThreshold"))), low },
            { at(static_cast<float>(threshold("Mixer.Meter.StandardMeter.MediumThreshold"))),
                styleColor(QStringLiteral("Mixer.Meter.MediumColor")) },
            { at(static_cast<float>(threshold("Mixer.Meter.StandardMeter.HighThreshold"))),
                styleColor(QStringLiteral("Mixer.Meter.HighColor")) },
            { 1.0f, styleColor(QStringLiteral("Mixer.Meter.ClipColor")) },
        };
        return r;
    }();
    return ramp;
}

} // namespace

QColor meterLevelColor(float levelDb)
{
    const LevelRamp& ramp = levelRamp();
    if (!ramp.scale)
        return ramp.stops.front().second;
    const float x = std::clamp(positionOn(ramp.scale, levelDb, 1.0f), 0.0f, 1.0f);
    for (size_t i = 1; i < ramp.stops.size(); ++i) {
        const auto& [x0, c0] = ramp.stops[i - 1];
        const auto& [x1, c1] = ramp.stops[i];
        // Goes on to the first stop at or above x, so the pair around x is the one blended.
        if (x > x1)
            continue;
        // Between stops at 0.5 and 0.75, x = 0.625 gives 0.5, an even mix. Two stops at one place
        // would divide by zero, so the upper colour is taken whole.
        const float t = x1 > x0 ? (x - x0) / (x1 - x0) : 1.0f;
        const auto mix = [t](int a, int b) { return qRound(a + (b - a) * t); };
        return QColor(mix(c0.red(), c1.red()), mix(c0.green(), c1.green()), mix(c0.blue(), c1.blue()));
    }
    return ramp.stops.back().second;
}

int standardMeterBackgroundCount()
{
    return standardBackgrounds().count();
}

bool hasStandardMeterBackground(int width, int height)
{
    return standardBackgrounds().contains(sizeKey(QSize(width, height)));
}

void drawStandardMeterBackground(QPainter& painter, const QRectF& rect, const CurveStrategyPointer& scale)
{
    painter.drawPixmap(rect.topLeft() - QPointF(1, 1), standardBackground(rect.size().toSize(), scale));
}

void MeterChannel::updateRms(float level, int milliseconds)
{
    const float a = smoothing(milliseconds, 90.0f);
    // From silence, a level of 1 for 30 ms gives 0.25. The cap keeps a huge input from taking very
    // long to decay.
    rms = std::min((1.0f - a) * rms + a * level, 100.0f);
    rmsDb = toDb(Sqrt2 * rms);
    rmsPosition = positionOn(scale, rmsDb, height);
}

void MeterChannel::updatePeak(float peak, int milliseconds)
{
    lastPeak = peak;
    // The hold runs out before the fall begins: with updates every 30 ms the 34th takes it from 10
    // to -20, and from the next on the peak drops 0.36 dB each time.
    if (holdTime > 0)
        holdTime -= milliseconds;
    else
        heldPeakDb -= static_cast<float>(milliseconds) * PeakFallPerMillisecond;
    const float peakDb = toDb(peak);
    // Equal counts as well, so a steady peak keeps renewing its hold instead of sagging between
    // updates.
    if (peakDb >= heldPeakDb) {
        heldPeakDb = std::min(peakDb, PeakCeilingDb);
        holdTime = PeakHoldMilliseconds;
    }
    heldPeakDb = std::max(heldPeakDb, FloorDb);
    peakPosition = positionOn(scale, heldPeakDb, height);
}

void MeterChannel::reset()
{
    // The painted positions stay untouched, so that needsRepaint() can still notice the drop.
    rms = 0.0f;
    rmsDb = FloorDb;
    heldPeakDb = FloorDb;
    holdTime = 0;
    rmsPosition = 0.0f;
    peakPosition = 0.0f;
}

bool MeterChannel::needsRepaint() const
{
    // Measured against the last painted state, not the last update, so slow drifts add up until
    // they pass half a pixel.
    return std::abs(rmsPosition - paintedRmsPosition) > 0.5f || std::abs(peakPosition - paintedPeakPosition) > 0.5f;
}

void MeterChannel::markPainted(const QRectF& rect)
{
    paintedRmsPosition = rmsPosition;
    paintedPeakPosition = peakPosition;
    // Later updates compute positions for this height, so a resize shows up as a changed position
    // as well.
    height = static_cast<float>(rect.height());
}

void MeterChannel::paint(QPainter& painter, const QRectF& rect)
{
    markPainted(rect);
    drawStandardMeterBackground(painter, rect, scale);
    paintMask(painter, rect);
}

void MeterChannel::paintMask(QPainter& painter, const QRectF& rect, const QRectF& frame, double radius) const
{
    const float minimum = scaleMinimum(scale);
    const float maximum = scaleMaximum(scale);
    // Both values are held within the scale, so the masks below cannot reach past its ends.
    const float level = std::clamp(rmsDb, minimum, maximum);
    const float peak = std::clamp(heldPeakDb, minimum, maximum);
    const QRectF area = narrowed(rect, 0.35);
    const auto fill = [&](const QRectF& mask) {
        if (frame.isNull())
            painter.fillRect(mask, MaskColor);
        else
            fillInsideRoundedFrame(painter, mask, frame, radius, MaskColor);
    };
    if (peak > level) {
        fill(band(area, scale, peak, maximum));
        QRectF between = band(area, scale, level, peak);
        between.setTop(between.top() + 2);
        // Level and peak closer than 2 pixels leave nothing to darken between them.
        if (between.height() > 0)
            fill(between);
    } else {
        fill(band(area, scale, level, maximum));
    }
}

void fillInsideRoundedFrame(QPainter& painter, const QRectF& rect, const QRectF& frame, double radius, const QColor& color)
{
    // Between the corners the frame has its full width, so one fill does; only the rows at the
    // corners need insets.
    const QRectF middle = rect & frame.adjusted(0, radius, 0, -radius);
    if (!middle.isEmpty())
        painter.fillRect(middle, color);
    const int rows = static_cast<int>(std::ceil(radius));
    for (int row = 0; row < rows; ++row) {
        // How far the corner's arc lies inside the frame at the middle of this row.
        const double fromCentre = radius - (row + 0.5);
        // For radius 4 the outermost row is inset by about 2.06 and the fourth by about 0.03. The
        // inner maximum keeps the root from getting a negative number.
        const double inset = radius - std::sqrt(std::max(0.0, radius * radius - fromCentre * fromCentre));
        const QRectF inside = frame.adjusted(inset, 0, -inset, 0);
        // Top and bottom corners mirror each other, so one inset serves a row at each end.
        for (const double top : { frame.top() + row, frame.bottom() - row - 1 }) {
            const QRectF piece = rect & QRectF(inside.left(), top, inside.width(), 1);
            if (!piece.isEmpty())
                painter.fillRect(piece, color);
        }
    }
}

void GainReductionChannel::update(float newRatio, int milliseconds)
{
    const float a = smoothing(milliseconds, 100.0f);
    ratio = (1.0f - a) * ratio + a * newRatio;
    reductionDb = toDb(ratio);
    position = positionOn(scale, reductionDb, height);
}

void GainReductionChannel::reset()
{
    // A ratio of 1 means no reduction, which is 0 dB, so the filter starts from there and not from
    // silence.
    ratio = 1.0f;
    reductionDb = 0.0f;
    position = 0.0f;
}

bool GainReductionChannel::needsRepaint() const
{
    return std::abs(position - paintedPosition) > 0.5f;
}

void GainReductionChannel::paint(QPainter& painter, const QRectF& rect)
{
    paintedPosition = position;
    height = static_cast<float>(rect.height());
    painter.drawPixmap(rect.topLeft() - QPointF(1, 1), gainReductionBackground(rect.size().toSize(), scale));
    const float minimum = scaleMinimum(scale);
    // A ratio above 1 counts as no reduction. At a ratio of 0.5 the mask reaches up to about -6
    // dB, and the stretch from there to 0 dB stays lit.
    const float reduction = std::clamp(reductionDb, minimum, 0.0f);
    painter.fillRect(band(narrowed(rect, 0.35), scale, minimum, reduction), MaskColor);
}

void CompactLevelChannel::update(float newLevel, int milliseconds)
{
    const float a = smoothing(milliseconds, 90.0f);
    level = (1.0f - a) * level + a * newLevel;
    levelDb = toDb(Sqrt2 * level);
    position = positionOn(scale, levelDb, height);
}

void CompactLevelChannel::reset()
{
    level = 0.0f;
    levelDb = FloorDb;
    position = 0.0f;
}

bool CompactLevelChannel::needsRepaint() const
{
    return std::abs(position - paintedPosition) > 0.5f;
}

void CompactLevelChannel::paint(QPainter& painter, const QRectF& rect)
{
    paintedPosition = position;
    height = static_cast<float>(rect.height());
    const float minimum = scaleMinimum(scale);
    const QRectF bar = band(rect, scale, minimum, std::clamp(levelDb, minimum, scaleMaximum(scale)));
    // One colour for the whole bar, looked up on the mixer's volume scale even if this channel's
    // own scale differs.
    QColor color = meterLevelColor(levelDb);
    color.setAlpha(230);
    painter.fillRect(bar, color);
    // Spans the scale up to 0 dB whatever the level is, so the shading does not move with the bar.
    const QRectF shade = band(rect, scale, minimum, 0.0f);
    painter.fillRect(shade, verticalGradient(shade, QColor(0, 0, 0, 0), QColor(0, 0, 0, 36)));
    const double glowHeight = rect.height() * 0.15;
    // The dark fade sits just above the bar but never leaves the rectangle: in a height of 100, a
    // bar top at 40 puts it at 25 to 40, while a bar top at 5 puts it at 0 to 15, partly over the
    // bar.
    const double glowTop = std::max(rect.top(), bar.top() - glowHeight);
    const QRectF glow(rect.left(), glowTop, rect.width(), glowHeight);
    painter.fillRect(glow, verticalGradient(glow, QColor(0, 0, 0, 0), QColor(0, 0, 0, 30)));
}
