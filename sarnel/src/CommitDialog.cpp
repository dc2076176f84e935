#include "CommitDialog.h"

#include "CommandLineOutput.h"
#include "ExtendedMessageBox.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

CommitDialog::CommitDialog(QWidget* parent)
    : QDialog(parent)
    , mStatus(new QLabel(this))
    , mProgress(new QProgressBar(this))
    , mCancel(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Saving changes to disk"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // As wide as the elided texts and one line high: a new status text, sent for every file a save
    // writes, repaints the label without laying the dialog out again.
    mStatus->ensurePolished();
    mStatus->setFixedSize(500, mStatus->fontMetrics().height());
    mStatus->setAlignment(Qt::AlignCenter);
    layout->addWidget(mStatus, 0, Qt::AlignCenter);
    mProgress->setTextVisible(true);
    mProgress->setFixedWidth(500);
    mProgress->setValue(0);
    layout->addWidget(mProgress);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(mCancel);
    layout->addLayout(row);
    connect(mCancel, &QPushButton::clicked, this, &CommitDialog::emitCancel);
    setResult(-1);
}

CommitDialog::~CommitDialog() = default;

void CommitDialog::advanceProgress(int steps)
{
    mProgress->setValue(mProgress->value() + steps);
    std::fflush(stdout);
}

void CommitDialog::updateStatusText(const QString& text)
{
    if (isCommandLineMode()) {
        printCommandLineText(text);
        return;
    }
    mStatus->setText(QFontMetrics(mStatus->font()).elidedText(text, Qt::ElideLeft, 500));
}

void CommitDialog::showCommitError(const QString& msg)
{
    ExtendedMessageBox::warning(nullptr, tr("Error"), msg, QMessageBox::Ok);
    mCancel->setEnabled(false);
    emit cancel();
}

int CommitDialog::exec()
{
    if (!isCommandLineMode())
        return QDialog::exec();
    while (result() != QDialog::Accepted && result() != QDialog::Rejected)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return result();
}

void CommitDialog::emitCancel()
{
    mCancel->setEnabled(false);
    emit cancel();
}
