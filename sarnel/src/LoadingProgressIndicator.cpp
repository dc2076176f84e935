#include "LoadingProgressIndicator.h"

#include <QTimer>

namespace {
constexpr int PaintIntervalMilliseconds = 50;

// Whether a widget of the window is in its paint event: a load its painting asked for (a browser row reading an
// object not loaded yet) reports its progress from inside that paint, where painting the bar at once would paint
// into the window's backing store while the other painter is still open on it.
bool windowIsPainting(const QWidget* widget)
{
    const QWidget* window = widget->window();
    if (window->testAttribute(Qt::WA_WState_InPaintEvent))
        return true;
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        if (child->testAttribute(Qt::WA_WState_InPaintEvent))
            return true;
    }
    return false;
}
} // namespace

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
    // Nor while its window paints: its new value is then painted by the update that follows.
    const bool paintNow = (!mPainted.isValid() || mPainted.elapsed() >= PaintIntervalMilliseconds)
        && !windowIsPainting(this);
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
