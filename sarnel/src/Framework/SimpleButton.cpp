/*
 * Shows nothing but its icon, at a size the icon itself offers, and lets a flag decide whether a
 * click changes the checked state.
 */
#include "SimpleButton.h"

#include <QPainter>

SimpleButton::SimpleButton(const QIcon& icon, QWidget* parent)
    : QAbstractButton(parent)
{
    setIcon(icon);
}

QSize SimpleButton::sizeHint() const
{
    if (icon().isNull())
        return QWidget::sizeHint();
    const QList<QSize> sizes = icon().availableSizes(QIcon::Normal, QIcon::Off);
    // An icon that lists no sizes leaves the hint to QWidget.
    return sizes.isEmpty() ? QWidget::sizeHint() : sizes.first();
}

void SimpleButton::nextCheckState()
{
    if (mSelfToggle)
        QAbstractButton::nextCheckState();
}

void SimpleButton::paintEvent(QPaintEvent*)
{
    // A disabled button shows its disabled Off image, checked or not.
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QIcon::State state = isEnabled() && (isChecked() || isDown()) ? QIcon::On : QIcon::Off;
    const QList<QSize> sizes = icon().availableSizes(mode, state);
    // Larger images shrink to the button; smaller ones are not enlarged.
    const QSize size = sizes.isEmpty() ? this->size() : sizes.first().boundedTo(this->size());
    const QPixmap pixmap = icon().pixmap(size, mode, state);
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    // Pixmap sizes are in device pixels. At a ratio of 2, 64 pixels are shown 32 wide, and in a
    // button 40 wide they start at 4.
    const QSize shown = pixmap.size() / pixmap.devicePixelRatio();
    painter.drawPixmap(QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), pixmap);
}
