/*
 * Shows a bubble-shaped popup whose painting and window mask both come from outline(), which is
 * computed from the present size. Each resize rebuilds the mask, and hiding reports closed through
 * a compressor instead of directly. Give the widget its final size before calling showAt, which
 * places it by its width and height.
 */
#include "PopupWidget.h"

#include "Framework/SignalCompressor.h"

#include <QBitmap>
#include <QPainter>
#include <QVBoxLayout>

PopupWidget::PopupWidget(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , mClosing(new SignalCompressor(this))
    , mLayout(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    mClosing->setInterval(1);
    connect(mClosing, &SignalCompressor::triggered, this, &PopupWidget::closed);
    // Room for the arrow below the contents.
    mLayout->setContentsMargins(3, 3, 3, 19);
    hide();
}

QPainterPath PopupWidget::outline() const
{
    const int w = width();
    const int h = height();
    // Integer division, the same as in showAt, so the arrow's tip has exactly the x of the given
    // point, also for odd widths.
    const qreal middle = w / 2;
    QPainterPath arrow;
    arrow.moveTo(middle - 15, h - 15 - 2.5);
    arrow.lineTo(middle, h - 2.5);
    arrow.lineTo(middle + 15, h - 15 - 2.5);
    arrow.closeSubpath();
    QPainterPath body;
    // The body ends where the arrow's base lies: at height 100 both are at y 82.5, and the tip is
    // at 97.5. Uniting them leaves no line between the two.
    body.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -17.5), 4, 4);
    return body.united(arrow).simplified();
}

void PopupWidget::showAt(const QPoint& point)
{
    move(point.x() - width() / 2, point.y() - height());
}

void PopupWidget::popUp()
{
    show();
    activateWindow();
}

void PopupWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, 3);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(palette().window());
    painter.drawPath(outline());
}

void PopupWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same pen width and join as in paintEvent; a thinner pen here would cut off the outer
    // part of the border.
    QPen pen(Qt::color1, 3);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::color1);
    painter.drawPath(outline());
    painter.end();
    setMask(mask);
}

void PopupWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    mClosing->trigger();
}
