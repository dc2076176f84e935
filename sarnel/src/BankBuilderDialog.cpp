/*
 * Shows a bank build in a modal window and lets the user decide where the command line would
 * follow an option. build() goes through refusals, files changed on disk and prebuild issues, each
 * of which can end it before anything starts. It then starts the builder and stays in exec() until
 * the finished signal accepts the dialog. The connections made in the constructor drive the
 * widgets and gather warnings and errors, from which build() makes the outcome line once the
 * window has closed.
 */
#include "BankBuilderDialog.h"

#include "BankBuilder.h"
#include "ExtendedMessageBox.h"
#include "Framework/Log.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "Model/Platform.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog takes platforms before banks, while the builder takes banks before platforms.
BankBuilderDialog::BankBuilderDialog(Workspace* workspace, const QList<Platform*>& platforms, const QList<Bank*>& banks,
    QWidget* parent)
    : QDialog(parent)
    , mWorkspace(workspace)
    , mBankBuilder(new BankBuilder(workspace, banks, platforms))
    , mProgressBar(new QProgressBar(this))
{
    auto* layout = new QVBoxLayout(this);
    // Keeps the window at the size its contents ask for, so it adapts as the Continue button comes
    // and goes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* status = new QLabel(this);
    status->setAlignment(Qt::AlignCenter);
    connect(mBankBuilder, &BankBuilder::statusChanged, status, &QLabel::setText);
    layout->addWidget(status);
    mProgressBar->setTextVisible(true);
    mProgressBar->setFixedWidth(300);
    connect(mBankBuilder, &BankBuilder::progressRangeChanged, mProgressBar, &QProgressBar::setRange);
    // Goes through a slot of the dialog, not straight to the bar, because the slot also repaints
    // it.
    connect(mBankBuilder, &BankBuilder::progressValueChanged, this, &BankBuilderDialog::setBuildProgress);
    layout->addWidget(mProgressBar);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    auto* continueButton = new QPushButton(QStringLiteral("Continue"), this);
    continueButton->setObjectName(QStringLiteral("continueButton"));
    continueButton->hide();
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(continueButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    // Slots run in the order they were connected. On an error Continue appears first, then the
    // error is counted, and last the message box opens, which holds up whatever would follow it.
    connect(mBankBuilder, &BankBuilder::error, continueButton, &QWidget::show);
    // The builder's thread is blocked while it waits, so continuing runs here.
    connect(continueButton, &QPushButton::clicked, mBankBuilder, &BankBuilder::continueBuilding, Qt::DirectConnection);
    // Hidden again until the next error, since there is nothing to continue while the builder is
    // running.
    connect(continueButton, &QPushButton::clicked, continueButton, &QWidget::hide);
    connect(cancelButton, &QPushButton::clicked, this, &BankBuilderDialog::reject);
    connect(mBankBuilder, &BankBuilder::warning, this, [this](const QString& message) { mWarnings.append(message); });
    connect(mBankBuilder, &BankBuilder::error, this, [this] { ++mErrors; });
    connect(mBankBuilder, &BankBuilder::finished, this, &QDialog::accept);
    connect(mBankBuilder, &BankBuilder::error, this,
        qOverload<const QString&, const QString&>(&BankBuilderDialog::showBuildError));
    setWindowTitle(QStringLiteral("Build"));
}

BankBuilderDialog::~BankBuilderDialog()
{
    // Freed in the destructor's body, thus before the base class deletes the child widgets that
    // the builder's signals lead to.
    delete mBankBuilder;
}

bool BankBuilderDialog::build()
{
    // Looks at the project's platforms, not at the list given to the constructor.
    if (mWorkspace->platforms().isEmpty()) {
        ExtendedMessageBox::warning(nullptr, tr("Project Build Error"),
            tr("The project cannot be built as no platforms have been configured. Please check the project build "
               "settings."));
        return false;
    }
    // Refusals leave no choice: they are shown together in one box and the build ends here.
    const QStringList refusals = mBankBuilder->refusals();
    if (!refusals.isEmpty()) {
        ExtendedMessageBox::warning(nullptr, tr("Project Build Error"), refusals.join(QLatin1Char('\n')));
        return false;
    }
    // The build reads the project as this window holds it: files changed on disk since are not in it.
    QStringList changed;
    // Without a registry the list stays empty and the question is not asked.
    if (const ManagedObjectDataSetRegistry* registry = mWorkspace->dataSetRegistry()) {
        for (const ManagedObjectFileMapper* file : registry->fileMappers()) {
            if (file->changedOnDisk())
                changed.append(QDir::toNativeSeparators(file->absoluteFilePath()));
        }
    }
    if (!changed.isEmpty()) {
        changed.sort();
        ExtendedMessageBox box;
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(tr("Files Changed on Disk"));
        box.setText(tr("These object files changed on disk since Zevo Sarnel read them (source control, a merge or "
                       "another program changed them):\n%1\n\nThe build builds the project as Zevo Sarnel holds it, "
                       "without those changes.")
                        .arg(changed.join(QLatin1Char('\n'))));
        QPushButton* buildButton = box.addButton(tr("Build"), QMessageBox::AcceptRole);
        QPushButton* cancelButton = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        // Enter declines here, because building would leave out changes that are already on disk.
        // For the issues further down, Continue is the default.
        box.setDefaultButton(cancelButton);
        box.exec();
        // Anything other than a click on Build declines.
        if (box.clickedButton() != buildButton)
            return false;
    }
    const QStringList issues = mBankBuilder->prebuildChecks();
    if (!issues.isEmpty()) {
        ExtendedMessageBox box;
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(tr("Project Build Warnings"));
        box.setText(tr("There are issues that should be resolved before building the project."));
        box.setInformativeText(tr("Are you sure you want to continue building?"));
        box.setDetailedText(issues.join(QLatin1Char('\n')));
        QPushButton* continueButton = box.addButton(tr("Continue"), QMessageBox::YesRole);
        QPushButton* cancelButton = box.addButton(tr("Cancel"), QMessageBox::NoRole);
        box.setDefaultButton(continueButton);
        box.exec();
        if (box.clickedButton() == cancelButton)
            return false;
    }
    // Cleared for each run, so that a second build() does not report the first one's findings. The
    // returns above come before this and leave mOutcome as it was.
    mWarnings.clear();
    mErrors = 0;
    mCancelled = false;
    // Started before exec(), whose event loop then delivers the signals queued from the builder's
    // thread. exec() returns when finished leads to accept().
    mBankBuilder->start();
    exec();
    // Cancelling takes precedence in the text: a run with two errors that was then cancelled reads
    // as cancelled, though it is still logged as a warning because mErrors is 2.
    if (mCancelled) {
        mOutcome = tr("Build cancelled.");
    } else {
        QStringList places;
        // Two platforms give one line of the form: A in "x"; B in "y".
        for (const Platform* platform : mBankBuilder->platforms())
            places.append(tr("%1 in \"%2\"").arg(platform->name(), QDir::toNativeSeparators(mBankBuilder->platformOutputFolder(platform))));
        mOutcome = (mErrors ? tr("Build finished with errors: banks for %1.") : tr("Build finished: banks for %1."))
                       .arg(places.join(QStringLiteral("; ")));
    }
    writeLog(LogCategoryGeneral, mErrors ? LogLevelWarning : LogLevelInformation, mOutcome);
    // Warnings do not interrupt the build; they are gathered while it runs and shown here in one
    // box, also after a cancelled run.
    if (!mWarnings.isEmpty())
        ExtendedMessageBox::warning(nullptr, tr("Build Warnings"), mWarnings.join(QLatin1Char('\n')));
    return true;
}

void BankBuilderDialog::setBuildProgress(int value)
{
    mProgressBar->setValue(value);
    // Shows the value now, also while the window system is busy.
    mProgressBar->repaint();
}

// Only informs: closing this box does not resume the builder, which waits for the Continue button
// of the build window.
void BankBuilderDialog::showBuildError(const QString& msg, const QString& additionalInfo)
{
    ExtendedMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("Build Error"));
    box.setText(msg);
    box.setDetailedText(additionalInfo);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void BankBuilderDialog::showBuildError(const QString& msg)
{
    showBuildError(msg, QString());
}

// Reached from the Cancel button and, as QDialog routes them here, from Escape and the window's
// close button. The base class is deliberately not called: it would end exec() while the builder
// is still at work, and build() would report an outcome too early.
void BankBuilderDialog::reject()
{
    // Set before cancel(), so that build() finds it however soon the builder finishes.
    mCancelled = true;
    mBankBuilder->cancel();
}
