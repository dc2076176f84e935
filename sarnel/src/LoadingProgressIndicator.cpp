#include "LoadingProgressIndicator.h"

#include <QTimer>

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
    setValue(qBound(minimum(), int(share * double(maximum())), maximum()));
}

void LoadingProgressIndicator::lazyLoadInProgress(bool isLoading)
{
    mSum = 0;
    mStages = 0;
    if (!isLoading)
        QTimer::singleShot(0, this, &QProgressBar::reset);
}
