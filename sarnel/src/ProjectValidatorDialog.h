#pragma once

#include <QDialog>

class ProjectValidator;
class QProgressBar;
class Workspace;

// The modal progress window of a project validation; afterwards it says that nothing was found
// or offers to recover the invalid objects.
class ProjectValidatorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProjectValidatorDialog(Workspace* project, QWidget* parent = nullptr);
    ~ProjectValidatorDialog() override;

    // Runs the validation modally; always true.
    bool validate();
    ProjectValidator* validator() const { return mValidator; }

public slots:
    void setValidationProgress(int value);
    // Cancels the run, waits for it to end, then closes.
    void reject() override;

private:
    Workspace* mProject;
    ProjectValidator* mValidator;
    QProgressBar* mProgressBar;
};

// Offers to repair the invalid objects of the project's data set (see ProjectRecovery.h).
void recoverInvalidObjects(Workspace* project);
