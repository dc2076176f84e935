#include "LoadingProgressIndicator.h"

#include <QTimer>

namespace {
constexpr int PaintIntervalMilliseconds = 50;
}

LoadingProgressIndicator::LoadingProgressIndicator(QWidget* parent)
    : QProgressBar(parent)
{
    setFormat(tr("Loading %p%"));
    setFixedSize(120, 18);
    setRange(0, 1000);
}

void LoadingProgressIndicator::updateProgress(int progress, int totalSteps)
{
    if (totalSteps <= 0)
        return;
    mSum += progress;
    if (mSum == totalSteps) {
        ++mStages;
        mSum = 0;
    }
    const double share = (double(mSum) / double(totalSteps) + double(mStages)) / 3.0;
    showValue(qBound(minimum(), int(share * double(maximum())), maximum()));
}

void LoadingProgressIndicator::showValue(int value)
{
    // The bar repaints itself at once whenever its text changes, and a run of small loads (a script
    // reading objects one by one) changes it thousands of times: it is painted at once at most every
    // 50 ms, and between those its new value waits for the window's next paint.
    const bool paintNow = !mPainted.isValid() || mPainted.elapsed() >= PaintIntervalMilliseconds;
    if (!paintNow)
        setUpdatesEnabled(false);
    setValue(value);
    if (paintNow)
        mPainted.start();
    else
        setUpdatesEnabled(true);
}

void LoadingProgressIndicator::lazyLoadInProgress(bool isLoading)
{
    mSum = 0;
    mStages = 0;
    if (!isLoading)
        QTimer::singleShot(0, this, &QProgressBar::reset);
}
