/*
 * Runs a ProjectValidator on its worker thread behind a modal progress window, then shows what it
 * found in a row of message boxes. The constructor wires the validator's signals to the widgets;
 * validate() starts the run and stays in exec() until the finished signal or Cancel closes the
 * window. Only then are the findings read: those of the model first, then either the audio
 * warnings and the no-errors box, or the unloaded files, model problems, audio files and the
 * recovery of invalid objects.
 */
#include "ProjectValidatorDialog.h"

#include "ExtendedMessageBox.h"
#include "Framework/Log.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ModelCheck.h"
#include "ProjectRecovery.h"
#include "ProjectValidator.h"
#include "Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ProjectValidatorDialog::ProjectValidatorDialog(Workspace* project, QWidget* parent)
    : QDialog(parent)
    , mProject(project)
    , mValidator(new ProjectValidator(project))
    , mProgressBar(new QProgressBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(mValidator, &ProjectValidator::finished, this, &QDialog::accept);
    auto* status = new QLabel(this);
    status->setAlignment(Qt::AlignCenter);
    connect(mValidator, &ProjectValidator::statusChanged, status, &QLabel::setText);
    layout->addWidget(status);
    mProgressBar->setTextVisible(true);
    mProgressBar->setFixedWidth(300);
    connect(mValidator, &ProjectValidator::progressRangeChanged, mProgressBar, &QProgressBar::setRange);
    // Goes through the dialog's own slot and not straight to the bar, because that slot also
    // repaints at once.
    connect(mValidator, &ProjectValidator::progressValueChanged, this, &ProjectValidatorDialog::setValidationProgress);
    layout->addWidget(mProgressBar);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    auto* cancel = new QPushButton(tr("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &ProjectValidatorDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    setWindowTitle(tr("Project Validation"));
}

ProjectValidatorDialog::~ProjectValidatorDialog()
{
    // The validator has no QObject parent, since Qt does not move an object with a parent to
    // another thread, so nothing else here deletes it.
    delete mValidator;
}

bool ProjectValidatorDialog::validate()
{
    // Signals emitted on the worker thread are queued for this one and delivered once exec() runs
    // its event loop, so even a very short run still closes the window.
    mValidator->start();
    exec();
    // Values and paths the build would refuse or change are named, whatever else was found.
    const QStringList findings = mValidator->modelFindings();
    if (!findings.isEmpty())
        ExtendedMessageBox::warning(parentWidget(), tr("Project Validation"), findings.join(QStringLiteral("\n\n")));
    if (mValidator->result()) {
        // Audio files the build takes as they are, with a warning (a file cut short).
        const QStringList audio = mValidator->audioFileFindings();
        if (!audio.isEmpty())
            ExtendedMessageBox::warning(parentWidget(), tr("Project Validation"), audio.join(QStringLiteral("\n\n")));
        QMessageBox box;
        box.setWindowTitle(tr("Project Validation"));
        box.setText(tr("No errors were found in the project."));
        box.exec();
    } else {
        // Files left out of the project: nothing in it can recover them, so the box names them, the first
        // few and a count of the rest, which the log names.
        ManagedObjectDataSetRegistry* registry = mProject ? mProject->dataSetRegistry() : nullptr;
        const QStringList unloaded = registry ? registry->unloadedFiles() : QStringList();
        if (!unloaded.isEmpty()) {
            // The log gets the full list only when it has more than BoxListLines entries; a
            // shorter one is already complete in the box.
            if (unloaded.size() > BoxListLines)
                writeLog(LogCategoryGeneral, LogLevelWarning, incompleteProjectText(unloaded));
            ExtendedMessageBox::warning(
                parentWidget(), tr("Project Validation"), incompleteProjectText(boxListLines(unloaded)));
        }
        const QStringList broken = registry ? registry->modelProblems() : QStringList();
        if (!broken.isEmpty()) {
            if (broken.size() > BoxListLines)
                writeLog(LogCategoryGeneral, LogLevelWarning, model_check::modelProblemsText(broken));
            ExtendedMessageBox::warning(
                parentWidget(), tr("Project Validation"), model_check::modelProblemsText(boxListLines(broken)));
        }
        const QStringList audio = mValidator->audioFileFindings();
        if (!audio.isEmpty())
            ExtendedMessageBox::warning(parentWidget(), tr("Project Validation"), audio.join(QStringLiteral("\n\n")));
        recoverInvalidObjects(mProject);
    }
    return true;
}

void ProjectValidatorDialog::setValidationProgress(int value)
{
    mProgressBar->setValue(value);
    // Shows the value now, also while the window system is busy.
    mProgressBar->repaint();
}

void ProjectValidatorDialog::reject()
{
    // The Cancel button, Escape and the window's close button all lead here. Cancelling comes
    // first because it waits for the worker thread, so validate() reads the findings after exec()
    // with no run still changing them.
    mValidator->cancel();
    QDialog::reject();
}

void recoverInvalidObjects(Workspace* project)
{
    if (project)
        recoverInvalidObjects(project->model());
}
