#include "FadingGraphicsItem.h"

#include "AppStyleProperties.h"
#include "Framework/Environment.h"
#include "Framework/SelectionTint.h"
#include "TimerWithTimeElapsed.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

QColor fadeFillColor()
{
    return styleColor(QStringLiteral("Mixer.MixerStrip.FadeAnimation.FillColor"));
}

} // namespace

FadingGraphicsItem::FadingGraphicsItem(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
}

TimerWithTimeElapsed* FadingGraphicsItem::animationTimer()
{
    static TimerWithTimeElapsed* timer = [] {
        auto* made = new TimerWithTimeElapsed;
        made->start(35);
        return made;
    }();
    return timer;
}

void FadingGraphicsItem::setRect(const QRectF& rect)
{
    prepareGeometryChange();
    mRect = rect;
}

double FadingGraphicsItem::currentValue() const
{
    if (mDuration == 0)
        return mEnd;
    const double c = double(mElapsed) / double(mDuration);
    return mStart + (mEnd - mStart) * c * (2.0 - c);
}

void FadingGraphicsItem::setFadedOut(bool fadedOut)
{
    const int duration
        = appStyleStringOr(QStringLiteral("Mixer.MixerStrip.FadeAnimation.Duration"), QString()).toInt();
    if (fadedOut)
        startAnimation(0.0, 1.0, duration);
    else
        startAnimation(1.0, 0.0, duration);
}

void FadingGraphicsItem::startAnimation(double start, double end, int duration)
{
    const double v = currentValue();
    // Already where it would end (the monitoring tells every strip it is not faded out, faded or not): nothing to
    // step or draw afresh. Stepped all the same, every track row would repaint on the next tick.
    if (v == end) {
        if (mConnected) {
            disconnect(
                animationTimer(), &TimerWithTimeElapsed::timeout, this, &FadingGraphicsItem::advanceAnimation);
            mConnected = false;
        }
        mStart = end;
        mEnd = end;
        mDuration = 0;
        mElapsed = 0;
        return;
    }
    mElapsed = 0;
    if (duration != 0 && end != start) {
        // The inverse of the ease-out curve at v; v outside the new range clamps to its ends.
        const double fraction = qBound(0.0, (v - start) / (end - start), 1.0);
        mElapsed = qMin(duration, int(double(duration) * (1.0 - std::sqrt(1.0 - fraction))));
    }
    mStart = start;
    mEnd = end;
    mDuration = duration;
    if (!mConnected) {
        connect(animationTimer(), &TimerWithTimeElapsed::timeout, this, &FadingGraphicsItem::advanceAnimation,
            Qt::UniqueConnection);
        mConnected = true;
    }
}

void FadingGraphicsItem::advanceAnimation()
{
    if (mElapsed >= mDuration) {
        disconnect(
            animationTimer(), &TimerWithTimeElapsed::timeout, this, &FadingGraphicsItem::advanceAnimation);
        mConnected = false;
    } else {
        mElapsed = qMin(mDuration, mElapsed + animationTimer()->elapsed());
    }
    // A test driver that sees the overlays needs them present at every opacity.
    if (!isNativeDialogsDisabled())
        setVisible(currentValue() != 0.0);
    update();
}

QColor FadingGraphicsItem::fadedColor(const QColor& base) const
{
    const QColor fill = fadeFillColor();
    const double w = fill.alphaF() * currentValue();
    const auto mix = [w](int from, int to) { return int(double(from) * (1.0 - w) + double(to) * w) & 0xff; };
    return QColor(
        mix(base.red(), fill.red()), mix(base.green(), fill.green()), mix(base.blue(), fill.blue()), 255);
}

void FadingGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // Fully faded in, the overlay shows nothing; every track row carries one.
    const double opacity = currentValue();
    if (opacity <= 0.0)
        return;
    painter->save();
    if (option)
        painter->setClipRect(option->exposedRect, Qt::IntersectClip);
    painter->setOpacity(opacity);
    painter->fillRect(boundingRect(), fadeFillColor());
    painter->restore();
}
