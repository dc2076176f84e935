/*
 * Numbers user actions with one shared timer: a recorded edit restarts the gap, a timeout outside
 * a hold raises the count, and advance() raises it at once.
 */
#include "ActionCounter.h"

#include <QTimer>

namespace {
constexpr int kActionGapMs = 1000;
constexpr int kReleaseGraceMs = 100;
} // namespace

ActionCounter* ActionCounter::instance()
{
    static ActionCounter* sInstance = new ActionCounter;
    return sInstance;
}

ActionCounter::ActionCounter()
    : mTimer(new QTimer(this))
{
    connect(mTimer, &QTimer::timeout, this, &ActionCounter::handleTimeout);
}

void ActionCounter::handleTimeout()
{
    mReleasePending = false;
    if (mHoldDepth == 0)
        ++mCount;
}

void ActionCounter::beginHold()
{
    ++mHoldDepth;
}

void ActionCounter::endHold()
{
    mHoldDepth = qMax(0, mHoldDepth - 1);
    if (mHoldDepth == 0) {
        mReleasePending = true;
        mTimer->start(kReleaseGraceMs);
    }
}

void ActionCounter::advance()
{
    mTimer->stop();
    ++mCount;
    mReleasePending = false;
}

void ActionCounter::editRecorded()
{
    // During the release grace the timer keeps its short interval, so late edits cannot stretch
    // the released action.
    if (!mReleasePending)
        mTimer->start(kActionGapMs);
}
