#include "ProgressDialog.h"

#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>

#include <cmath>
#include <numeric>

namespace {

constexpr int kRange = 5000;
constexpr int kLabelWidth = 250;
constexpr qint64 kHiddenEventsIntervalMs = 10;

QWidget* firstWorkspaceWindow()
{
    const QList<WorkspaceWindow*>& windows = WorkspaceWindowContext::instance()->windows();
    return windows.isEmpty() ? nullptr : windows.first();
}

} // namespace

ProgressDialog::ProgressDialog(const QList<int>& stepWeights, bool hidden)
    : QProgressDialog(firstWorkspaceWindow(), Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , mStepWeights(stepWeights)
    , mHidden(hidden)
    , mWeightSum(std::accumulate(stepWeights.cbegin(), stepWeights.cend(), 0))
{
    setAutoClose(false);
    setAutoReset(false);
    setCancelButton(nullptr);
    setWindowModality(Qt::WindowModal);
    setMinimumDuration(0);
    setRange(0, kRange);
    setValue(0);
    setFixedWidth(300);
    if (!mHidden)
        show();
    QCoreApplication::processEvents();
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::setVisible(bool visible)
{
    if (visible && mHidden)
        return;
    QProgressDialog::setVisible(visible);
}

void ProgressDialog::setLabelTextForFile(const QString& label, const QString& filePath)
{
    const QFontMetrics metrics(font());
    const int room
        = qMax(0, kLabelWidth - metrics.horizontalAdvance(QString(label).remove(QStringLiteral("%1"))));
    setLabelText(label.arg(metrics.elidedText(QFileInfo(filePath).fileName(), Qt::ElideMiddle, room)));
}

double ProgressDialog::stepWeight(int step) const
{
    if (step < 0 || step >= mStepWeights.size() || mWeightSum == 0)
        return 0.0;
    return double(mStepWeights.at(step)) / double(mWeightSum);
}

void ProgressDialog::advanceProgress(const QString& status, int minorStepsToAdvance, int totalMinorSteps)
{
    if (!mHidden)
        setLabelText(status);
    advanceProgress(minorStepsToAdvance, totalMinorSteps);
}

void ProgressDialog::advanceProgress(int minorStepsToAdvance, int totalMinorSteps)
{
    // A report without a total has no fraction to show.
    if (!mHidden && totalMinorSteps > 0) {
        mMinorStepsDone += minorStepsToAdvance;
        // Only an exact total finishes the step: an overshoot stays in it, past its share.
        if (mMinorStepsDone == totalMinorSteps) {
            ++mCurrentStep;
            mMinorStepsDone = 0;
        }
        double progress = stepWeight(mCurrentStep) * (double(mMinorStepsDone) / double(totalMinorSteps));
        for (int step = 0; step < mCurrentStep; ++step)
            progress += stepWeight(step);
        // Weights that sum to 0 tell nothing: the bar is full.
        const int value = mWeightSum == 0 ? kRange : int(std::floor(progress * kRange + 0.5));
        setValue(qBound(0, value, kRange));
    }
    if (mHidden && mSinceEvents.isValid() && mSinceEvents.elapsed() < kHiddenEventsIntervalMs)
        return;
    QCoreApplication::processEvents();
    mSinceEvents.start();
}
