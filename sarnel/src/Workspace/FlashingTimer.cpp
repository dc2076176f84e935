/*
 * Flips one shared flag on a repeating timer and emits each new value; the instance is created on
 * first use.
 */
#include "Workspace/FlashingTimer.h"

FlashingTimer* FlashingTimer::instance()
{
    static FlashingTimer* timer = new FlashingTimer;
    return timer;
}

FlashingTimer::FlashingTimer()
{
    mTimer.setInterval(333);
    connect(&mTimer, &QTimer::timeout, this, &FlashingTimer::toggleFlash);
    mTimer.start();
}

void FlashingTimer::toggleFlash()
{
    mState = !mState;
    emit flashChanged(mState);
}
