/*
 * Draws the badge as the icon of a button and blinks by flipping the button's checked state on the
 * ticks of a shared timer. The flash counter holds the toggles still to come, and a nonzero value
 * also means that the timer is connected, so counter and connection have to change together.
 */
#include "Workspace/StatusBarIndicator.h"

#include "Framework/SimpleButton.h"
#include "Workspace/FlashingTimer.h"

#include <QHBoxLayout>

StatusBarIndicator::StatusBarIndicator(QWidget* parent)
    : QWidget(parent)
    , mButton(new SimpleButton(QIcon(), this))
{
    mBadge.height = 18;
    mBadge.fontPixelSize = 11;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mButton);
    mButton->setCheckable(true);
    mButton->setSelfToggle(false);
    mButton->setCursor(Qt::PointingHandCursor);
    connect(mButton, &QAbstractButton::pressed, this, &StatusBarIndicator::activate);
}

void StatusBarIndicator::setBadge(const QString& text, const QColor& color)
{
    mBadge.text = text;
    mBadge.color = color;
    mButton->setIcon(paintedIcon(mBadge));
    mButton->updateGeometry();
}

void StatusBarIndicator::setCheckedAndFlash(bool checked, int flashes)
{
    // A restart during a blink drops the old connection first; two connections would toggle twice
    // per tick.
    if (mFlashCount != 0)
        disconnect(FlashingTimer::instance(), &FlashingTimer::flashChanged, this, &StatusBarIndicator::toggleFlash);
    // An even number of toggles ends where it began: 3 flashes make 6 toggles, and the last one
    // restores `checked`.
    mFlashCount = flashes * 2;
    mButton->setChecked(checked);
    if (mFlashCount != 0)
        connect(FlashingTimer::instance(), &FlashingTimer::flashChanged, this, &StatusBarIndicator::toggleFlash);
}

void StatusBarIndicator::toggleFlash()
{
    --mFlashCount;
    mButton->setChecked(!mButton->isChecked());
    if (mFlashCount <= 0) {
        mFlashCount = 0;
        disconnect(FlashingTimer::instance(), &FlashingTimer::flashChanged, this, &StatusBarIndicator::toggleFlash);
    }
}
