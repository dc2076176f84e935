#include "ProgressDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <numeric>

namespace {

constexpr int kRange = 5000;
constexpr int kLabelWidth = 250;

} // namespace

ProgressDialog::ProgressDialog(const QList<int>& stepWeights, bool hidden, QWidget* parent)
    : QDialog(parent)
    , mWeights(stepWeights)
    , mWeightSum(std::accumulate(stepWeights.cbegin(), stepWeights.cend(), 0))
    , mLabel(new QLabel(this))
    , mBar(new QProgressBar(this))
{
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mLabel);
    mBar->setRange(0, kRange);
    mBar->setValue(0);
    layout->addWidget(mBar);
    if (!hidden) {
        show();
        QCoreApplication::processEvents();
    }
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::setFileLabel(const QString& text, const QString& path)
{
    const QFontMetrics metrics(mLabel->font());
    const int room = qMax(0, kLabelWidth - metrics.horizontalAdvance(QString(text).remove(QStringLiteral("%1"))));
    mLabel->setText(text.arg(metrics.elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, room)));
}

QString ProgressDialog::labelText() const
{
    return mLabel->text();
}

int ProgressDialog::value() const
{
    return mBar->value();
}

int ProgressDialog::maximum() const
{
    return mBar->maximum();
}

void ProgressDialog::advanceProgress(int progress, int totalSteps)
{
    if (totalSteps <= 0 || mStep >= mWeights.size())
        return;
    mDone += progress;
    if (mDone >= totalSteps) {
        ++mStep;
        mDone = 0;
    }
    // The share of the steps done so far plus the part of the current one.
    qint64 weight = std::accumulate(mWeights.cbegin(), mWeights.cbegin() + mStep, 0);
    double share = double(weight);
    if (mStep < mWeights.size())
        share += double(mWeights.at(mStep)) * double(mDone) / double(totalSteps);
    const int value = mWeightSum > 0 ? int(share * kRange / mWeightSum) : kRange;
    mBar->setValue(qBound(0, value, kRange));
    showProgress();
}

void ProgressDialog::advanceProgress(const QString& text, int progress, int totalSteps)
{
    mLabel->setText(text);
    advanceProgress(progress, totalSteps);
}

void ProgressDialog::showProgress()
{
    if (isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
