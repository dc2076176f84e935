/*
 * Draws a fader and converts between values and points on its track. The track line, derived from
 * the size, the margins and the handles' extent, is the base for the scale, the meter and both
 * conversions, so whatever moves it must end in updateHandles. The conversions count whole-pixel
 * steps along the track and leave the step's value to the curve taken from the descriptor.
 * Painting puts together pictures of the scale and the track, which are redrawn only when their
 * inputs change; the handles are child items that paint themselves.
 */
#include "Controls/FaderBase.h"

#include "Controls/FaderHandles.h"
#include "Controls/MeterDelegate.h"
#include "Controls/StylePainting.h"
#include "LinearCurveStrategy.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/NumericPropertyDescriptor.h"

#include <QCache>
#include <QtMath>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

QCache<QString, QPixmap>& scaleCache()
{
    // One cache for the faders of the whole process. Pictures go in at a cost of 1, so up to 50
    // are kept and the least recently used make way for new ones.
    static QCache<QString, QPixmap> cache(50);
    return cache;
}

QString rolloffIcon(int value)
{
    // Values outside 0 to 4 have no icon.
    switch (value) {
    case 0: return QStringLiteral(":/3DPanner/DistanceAttnLinearSquaredIcon.png");
    case 1: return QStringLiteral(":/3DPanner/DistanceAttnLinearIcon.png");
    case 2: return QStringLiteral(":/3DPanner/DistanceAttnInverseIcon.png");
    case 3: return QStringLiteral(":/3DPanner/DistanceAttnInverseTaperedIcon.png");
    case 4: return QStringLiteral(":/3DPanner/DistanceAttnOffIcon.png");
    default: return QString();
    }
}

} // namespace

FaderBase::FaderBase(int orientation, int sizeClass, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mOrientation(orientation)
    , mLineWidth(sizeClass == 1 ? 1.75 : 2.0)
    , mEndInset(sizeClass == 1 ? 3.0 : 4.0)
{
    // Handles are children and can reach past the fader's rectangle; clipping them to its shape
    // would cut them off.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
}

void FaderBase::setDescriptor(PropertyDescriptor* descriptor)
{
    mDescriptor = descriptor;
    // Numbers bring their own curve, and a switch gets a straight one from 0 to 1 that puts off
    // and on at the two ends of the track. Other descriptors leave the fader without a curve: it
    // then has no ticks, and valueAtPoint returns 0.
    if (auto* numeric = qobject_cast<NumericPropertyDescriptor*>(descriptor))
        mCurve = numeric->valueCurve();
    else if (qobject_cast<BoolPropertyDescriptor*>(descriptor))
        mCurve = std::make_shared<LinearCurveStrategy>(0.0f, 1.0f);
    else
        mCurve = nullptr;
    updateHandles();
}

void FaderBase::setMargins(double left, double top, double right, double bottom)
{
    // Margins are stored by role, so the geometry code needs no sides. Start is the end of the
    // track with the highest step, the top or the right; end is where step 0 lies. Leading is the
    // side before the track, trailing the side where the meter sits.
    if (mOrientation == Vertical) {
        mLeadingMargin = left;
        mTrailingMargin = right;
        mStartMargin = top;
        mEndMargin = bottom;
    } else {
        mLeadingMargin = top;
        mTrailingMargin = bottom;
        mStartMargin = right;
        mEndMargin = left;
    }
    // The track moved: the handles go with it.
    updateHandles();
}

void FaderBase::setMeter(MeterDelegate* meter)
{
    // Cuts the replaced meter's signals, which would otherwise go on repainting this fader. The
    // old meter is not deleted here.
    if (mMeter)
        disconnect(mMeter, nullptr, this, nullptr);
    mMeter = meter;
    if (meter) {
        connect(meter, &MeterDelegate::levelsChanged, this, &FaderBase::updateMeter);
        // Showing or hiding the meter changes the width left to the scale, so the whole fader is
        // redrawn, not just the meter's strip.
        connect(meter, &MeterDelegate::visibleChanged, this, &FaderBase::updateHandles);
    }
}

void FaderBase::addHandle(DragableFaderHandle* handle)
{
    mHandles.insert(handle);
    handle->setParentItem(this);
    handle->setZValue(100);
    // The track moves in by the largest hot spot of its simple handles, which leaves them room
    // before it: hot spots of 8 and 12 give 12. The handles already present must follow, hence the
    // update of the whole set.
    if (auto* simple = qobject_cast<SimpleHandle*>(handle))
        mHandleExtent = std::max(mHandleExtent, mOrientation == Vertical ? simple->hotSpot().x() : simple->hotSpot().y());
    updateHandles();
}

void FaderBase::setShowTrackLine(bool show)
{
    mShowTrackLine = show;
    update();
}

void FaderBase::setShowScale(bool show)
{
    mShowScale = show;
    update();
}

void FaderBase::setShowScaleLabels(bool show)
{
    mShowScaleLabels = show;
    update();
}

// Start and end are values, not pixels; painting converts them with the curve, so the bracket
// follows a resize.
void FaderBase::setRangeBracket(bool show, double start, double end)
{
    mShowRangeBracket = show;
    mRangeBracketStart = start;
    mRangeBracketEnd = end;
    update();
}

void FaderBase::setScaleColor(const QColor& color)
{
    // A repaint is enough: the colour is part of the scale picture's key, so painting finds the
    // old picture outdated.
    mScaleColor = color;
    update();
}

void FaderBase::setTrackColor(const QColor& color)
{
    mTrackColor = color;
    update();
}

void FaderBase::setScaleFontSize(int pixelSize)
{
    mScaleFontSize = pixelSize;
    update();
}

void FaderBase::updateHandles()
{
    for (DragableFaderHandle* handle : qAsConst(mHandles))
        handle->reposition();
    update();
}

void FaderBase::updateMeter()
{
    // Level changes repaint only the meter's strip; handles and scale do not depend on them.
    update(meterRect());
}

void FaderBase::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
    updateHandles();
}

QLineF FaderBase::trackLine() const
{
    // A vertical fader of 60 by 200 with a handle extent of 12, a left margin of 5 and 10 at top
    // and bottom has its track at x = 17 from y = 10 to 190.
    const QRectF r = rect();
    if (mOrientation == Vertical) {
        const double x = r.left() + mHandleExtent + mLeadingMargin;
        return QLineF(x, r.top() + mStartMargin, x, r.bottom() - mEndMargin);
    }
    const double y = r.top() + mHandleExtent + mLeadingMargin;
    return QLineF(r.left() + mEndMargin, y, r.right() - mStartMargin, y);
}

int FaderBase::trackLength() const
{
    // Cut to whole pixels, since the curve counts in steps: 180.6 gives 180. Both conversions use
    // this length, so they agree with each other.
    return std::max(0, static_cast<int>(trackLine().length()));
}

QPointF FaderBase::positionOfValue(float value) const
{
    const QLineF line = trackLine();
    const int length = trackLength();
    // Steps count from the bottom of a vertical track: with the track from 10 to 190, step 45 lies
    // at y = 10 + 180 - 45 = 145.
    const int n = curveStepOfValue(mCurve, value, length);
    if (mOrientation == Vertical)
        return QPointF(line.x1(), line.y1() + length - n);
    return QPointF(line.x1() + n, line.y1());
}

float FaderBase::valueAtPoint(const QPointF& point) const
{
    if (!mCurve)
        return 0.0f;
    const QLineF line = trackLine();
    const int length = trackLength();
    // The reverse of positionOfValue: y = 145 on that track gives 180 - 135 = 45. A point between
    // two steps goes to the nearer one, so 145.4 gives 44.6 and also ends at 45.
    const double s = mOrientation == Vertical ? length - (point.y() - line.y1()) : point.x() - line.x1();
    return curveValueAtStep(mCurve, static_cast<int>(std::lround(s)), length);
}

QPointF FaderBase::clampToTrack(const QPointF& point) const
{
    // Only the coordinate along the track is kept from the point; the other one is replaced by the
    // track's own.
    const QLineF line = trackLine();
    if (mOrientation == Vertical)
        return QPointF(line.x1(), std::clamp(point.y(), line.y1(), line.y2()));
    return QPointF(std::clamp(point.x(), line.x1(), line.x2()), line.y1());
}

QRectF FaderBase::scaleRect() const
{
    const QLineF line = trackLine();
    const int length = trackLength();
    const bool meterShown = mMeter && mMeter->isVisible();
    if (mOrientation == Vertical) {
        // The scale starts clear of half the line width and the inset. A track at 17 with width 2
        // and inset 4 gives 22; in a fader 60 wide with a trailing margin of 2 and a shown meter
        // of 16 it ends at 60 - 2 - 6 - 16 = 36. When the two cross, the width is 0.
        const double left = line.x1() + mLineWidth / 2 + mEndInset;
        double right = rect().right() - mTrailingMargin;
        if (meterShown)
            right -= 6 + mMeter->meterWidth();
        return QRectF(left, line.y1(), std::max(0.0, right - left), length);
    }
    const double top = line.y1() + mLineWidth / 2 + mEndInset;
    double bottom = rect().bottom() - mTrailingMargin;
    if (meterShown)
        bottom -= 6 + mMeter->meterHeight();
    return QRectF(line.x1(), top, length, std::max(0.0, bottom - top));
}

QRectF FaderBase::meterRect() const
{
    // Visibility is not looked at here: a hidden meter still has its place, and paint decides
    // whether to draw it.
    if (!mMeter)
        return QRectF();
    const QLineF line = trackLine();
    const int length = trackLength();
    if (mOrientation == Vertical)
        return QRectF(rect().width() - mMeter->meterWidth() - mTrailingMargin, line.y1(), mMeter->meterWidth(), length);
    // Beside a horizontal fader the meter lies in the strip beyond the scale, along the track.
    return QRectF(line.x1(), rect().height() - mTrailingMargin - mMeter->meterHeight(), length, mMeter->meterHeight());
}

int FaderBase::cachedScaleCount()
{
    return scaleCache().count();
}

QPixmap FaderBase::scalePicture(QPointF* topLeft) const
{
    // The caller's topLeft stays unset in this case, so the picture must be tested for null before
    // the position is used.
    if (!mShowScale || !mDescriptor)
        return QPixmap();
    const QRectF area = scaleRect();
    // The picture starts 30 pixels before the scale area to leave room for the label at the far
    // end. The layout, the drawing and scaleLabelRects use the same 30 and must change together.
    if (topLeft)
        *topLeft = mOrientation == Vertical ? area.topLeft() - QPointF(0, 30) : area.topLeft() - QPointF(30, 0);
    // A new setting that alters the drawing has to join both this key and the string below, or an
    // outdated picture would be shown. The string writes floats with 9 digits and doubles with 17,
    // enough to tell two different values apart.
    const ScaleKey inputs { mScaleColor.rgba(), mDescriptor->displayName(), mCurve ? mCurve->startY() : 0.0f,
        mCurve ? mCurve->endY() : 0.0f, area.size(), mScaleFontSize, mOrientation, mShowScaleLabels };
    // The fader's own last picture comes first, which spares an ordinary repaint from building the
    // string.
    if (!mShownScale.isNull() && inputs == mShownScaleKey)
        return mShownScale;
    // The exact inputs as the key of the process-wide cache, never a hash of them.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                            .arg(inputs.color)
                            .arg(inputs.name)
                            .arg(static_cast<double>(inputs.start), 0, 'g', 9)
                            .arg(static_cast<double>(inputs.end), 0, 'g', 9)
                            .arg(inputs.size.width(), 0, 'g', 17)
                            .arg(inputs.size.height(), 0, 'g', 17)
                            .arg(inputs.fontSize)
                            .arg(inputs.orientation)
                            .arg(inputs.labels);
    // Stored before the lookup because both ways out below set the picture that belongs to it.
    mShownScaleKey = inputs;
    QCache<QString, QPixmap>& cache = scaleCache();
    if (const QPixmap* cached = cache.object(key)) {
        mShownScale = *cached;
        return mShownScale;
    }
    auto* picture = new QPixmap(drawScale(area));
    // Copied before the insertion, which hands the picture to the cache. The copy shares its
    // pixels and outlives the entry's removal.
    mShownScale = *picture;
    cache.insert(key, picture, 1);
    return mShownScale;
}

QFont FaderBase::scaleFont() const
{
    QFont font;
    font.setPixelSize(mScaleFontSize);
    font.setBold(true);
    return font;
}

QList<FaderBase::ScaleLabel> FaderBase::layOutScaleLabels(
    const QRectF& area, const QFontMetrics& metrics) const
{
    QList<ScaleLabel> labels;
    if (!mDescriptor)
        return labels;
    const bool vertical = mOrientation == Vertical;
    // Picture coordinates: the scale area starts 30 pixels in.
    const QPointF origin = vertical ? QPointF(0, 30) : QPointF(30, 0);
    const double length = vertical ? area.height() : area.width();
    const double across = vertical ? area.width() : area.height();
    const auto* floatDescriptor = qobject_cast<FloatPropertyDescriptor*>(mDescriptor.data());
    // This one property shows an icon per value instead of a number. It is found by its display
    // name, so renaming it would turn the icons back into text.
    const bool rolloff = mDescriptor->displayName() == QLatin1String("3D Rolloff Type");
    const int lineHeight = metrics.height();
    const std::map<int, float> points
        = mCurve ? mCurve->pixelPoints(static_cast<int>(length)) : std::map<int, float>();
    // A label that would overlap one already laid out is left out, so a short track keeps
    // readable marks instead of a pile of digits where the curve's ticks crowd.
    const auto overlaps = [&labels](const QRectF& rect) {
        return std::any_of(labels.cbegin(), labels.cend(),
            [&rect](const ScaleLabel& other) { return other.taken.intersects(rect); });
    };
    QString previousUnit;
    // The map runs from the lowest pixel up, so where labels crowd, the one nearer step 0 is
    // placed first and wins.
    for (const auto& [pixel, value] : points) {
        const QPointF end
            = vertical ? origin + QPointF(across, length - pixel) : origin + QPointF(pixel, across);
        // The label ends where its tick ends, 4 pixels above it on a vertical fader and 4 to the
        // left on a horizontal one.
        const QPointF labelPoint = vertical ? end - QPointF(0, 4) : end - QPointF(4, 0);
        if (rolloff) {
            initControlsResources();
            ScaleLabel label;
            label.icon = QPixmap(rolloffIcon(qRound(value)));
            label.taken
                = QRectF(labelPoint - QPointF(label.icon.width(), label.icon.height()), label.icon.size());
            if (!overlaps(label.taken))
                labels.append(label);
            continue;
        }
        ScaleLabel label;
        label.text = floatDescriptor ? floatDescriptor->numberText(value) : mDescriptor->valueToString(value);
        // The 200 pixels are only room for right-aligned text; the space really covered is worked
        // out in taken.
        label.textRect = QRectF(labelPoint.x() - 200, labelPoint.y() - lineHeight, 200, lineHeight);
        const QString unit = floatDescriptor ? floatDescriptor->unitText(value) : QString();
        // A unit is written only where it differs from that of the last placed label: Hz, Hz, kHz
        // shows it at the first and third.
        const bool withUnit = floatDescriptor && unit != previousUnit;
        const int width
            = metrics.horizontalAdvance(withUnit && unit.size() > label.text.size() ? unit : label.text);
        // With a line height of 12, a width of 20 and a label point of 50, 100, the number takes
        // 30 to 50 by 88 to 100; a unit line above it extends that up to 76.
        label.taken = QRectF(label.textRect.right() - width,
            label.textRect.top() - (withUnit ? lineHeight : 0), width, lineHeight * (withUnit ? 2 : 1));
        if (overlaps(label.taken))
            continue;
        if (withUnit)
            label.unit = unit;
        // Reached only by labels that are kept, so the unit of a dropped label passes to the next
        // one that fits.
        previousUnit = unit;
        labels.append(label);
    }
    return labels;
}

QList<QRectF> FaderBase::scaleLabelRects() const
{
    QList<QRectF> rects;
    if (!mShowScale || !mShowScaleLabels || !mDescriptor)
        return rects;
    const QRectF area = scaleRect();
    const QPointF topLeft
        = mOrientation == Vertical ? area.topLeft() - QPointF(0, 30) : area.topLeft() - QPointF(30, 0);
    // Measured with the font that drawScale uses, so the rectangles match the labels as drawn.
    const QFontMetrics metrics(scaleFont());
    for (const ScaleLabel& label : layOutScaleLabels(area, metrics))
        rects.append(label.taken.translated(topLeft));
    return rects;
}

QPixmap FaderBase::drawScale(const QRectF& area) const
{
    const bool vertical = mOrientation == Vertical;
    // The 30 pixels of label room plus one for the last tick: a vertical area of 14 by 180 gives a
    // picture of 15 by 211.
    const QSize size = vertical ? QSize(static_cast<int>(area.width()) + 1, static_cast<int>(area.height()) + 31)
                                : QSize(static_cast<int>(area.width()) + 31, static_cast<int>(area.height()) + 1);
    QPixmap picture(size);
    // A new pixmap's contents are undefined until it is filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setFont(scaleFont());
    painter.setPen(mScaleColor);
    // Picture coordinates: the scale area starts 30 pixels in.
    const QPointF origin = vertical ? QPointF(0, 30) : QPointF(30, 0);
    const double length = vertical ? area.height() : area.width();
    const double across = vertical ? area.width() : area.height();
    const int lineHeight = painter.fontMetrics().height();
    const std::map<int, float> points = mCurve ? mCurve->pixelPoints(static_cast<int>(length)) : std::map<int, float>();
    // Without the scale's own labels the control draws its values on the label row: the ticks stop short of it.
    const double tick = mShowScaleLabels ? across : std::max(across / 3.0, across - lineHeight);
    for (const auto& [pixel, value] : points) {
        Q_UNUSED(value);
        if (vertical) {
            // The same count from the bottom as in positionOfValue, which lines the ticks up with
            // the handles.
            const QPointF start = origin + QPointF(0, length - pixel);
            painter.drawLine(start, start + QPointF(tick, 0));
        } else {
            const QPointF start = origin + QPointF(pixel, 0);
            painter.drawLine(start, start + QPointF(0, tick));
        }
    }
    if (!mShowScaleLabels)
        return picture;
    for (const ScaleLabel& label : layOutScaleLabels(area, painter.fontMetrics())) {
        if (!label.icon.isNull()) {
            painter.drawPixmap(label.taken.topLeft(), label.icon);
            continue;
        }
        painter.drawText(label.textRect, Qt::AlignRight | Qt::AlignBottom, label.text);
        if (!label.unit.isEmpty())
            painter.drawText(
                label.textRect.translated(0, -lineHeight), Qt::AlignRight | Qt::AlignBottom, label.unit);
    }
    return picture;
}

void FaderBase::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // Everything but the bracket is a picture drawn antialiased once; a clip that leaves the
    // whole fader exposed would only slow the drawing down.
    if (!option->exposedRect.contains(rect()))
        painter->setClipRect(option->exposedRect);
    QPointF scaleTopLeft;
    const QPixmap scale = scalePicture(&scaleTopLeft);
    if (!scale.isNull())
        painter->drawPixmap(scaleTopLeft, scale);
    if (mMeter && mMeter->isVisible())
        mMeter->paint(*painter, meterRect());
    if (mShowRangeBracket) {
        const QPointF a = positionOfValue(static_cast<float>(mRangeBracketStart));
        const QPointF b = positionOfValue(static_cast<float>(mRangeBracketEnd));
        // With a leading margin of 5, an extent of 12 and an inset of 4, the bracket stands 13
        // pixels to the right of a vertical track, or above a horizontal one; its two short arms
        // point back to the track.
        const double shift = mLeadingMargin + mHandleExtent - mEndInset;
        const QPointF offset = mOrientation == Vertical ? QPointF(shift, 0) : QPointF(0, -shift);
        const QPointF back = mOrientation == Vertical ? QPointF(-4, 0) : QPointF(0, 4);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Qt::blue, 1));
        painter->drawLine(a + offset, b + offset);
        painter->drawLine(a + offset, a + offset + back);
        painter->drawLine(b + offset, b + offset + back);
    }
    // Drawn last, so the track line lies over the scale, the meter and the bracket.
    if (mShowTrackLine) {
        QPointF trackTopLeft;
        const QPixmap track = trackPicture(&trackTopLeft);
        painter->drawPixmap(trackTopLeft, track);
    }
}

QPixmap FaderBase::trackPicture(QPointF* topLeft) const
{
    const QLineF line = trackLine();
    QColor color = mTrackColor;
    // A disabled fader fades its line. The alpha is part of the colour compared below, so enabling
    // or disabling redraws the picture.
    color.setAlphaF(isEnabled() ? 1.0 : 0.22);
    // The corner falls on whole pixels and the fraction stays in the local line: x = 17.5 with
    // width 2 gives a corner of 15 and a line at 2.5. The spare line width holds the stroke's half
    // width and its round caps.
    const QPointF corner(std::floor(std::min(line.x1(), line.x2()) - mLineWidth),
        std::floor(std::min(line.y1(), line.y2()) - mLineWidth));
    if (topLeft)
        *topLeft = corner;
    const QLineF local = line.translated(-corner);
    // The line width is fixed at construction; the rest makes the picture.
    if (mTrackPicture.isNull() || local != mTrackPictureLine || color.rgba() != mTrackPictureColor) {
        const QSize size(qCeil(std::max(local.x1(), local.x2()) + mLineWidth) + 1,
            qCeil(std::max(local.y1(), local.y2()) + mLineWidth) + 1);
        mTrackPicture = QPixmap(size);
        mTrackPicture.fill(Qt::transparent);
        // The painter lives only within this block, so it has finished with the pixmap before the
        // copy is returned.
        QPainter picture(&mTrackPicture);
        picture.setRenderHint(QPainter::Antialiasing);
        picture.setPen(QPen(color, mLineWidth, Qt::SolidLine, Qt::RoundCap));
        picture.drawLine(local);
        mTrackPictureLine = local;
        mTrackPictureColor = color.rgba();
    }
    return mTrackPicture;
}
