#pragma once

#include <QDialog>
#include <QStringList>

class Bank;
class BankBuilder;
class Platform;
class QProgressBar;
class Workspace;

// The modal build window: a status line, a progress bar, Continue after an error, and Cancel.
class BankBuilderDialog : public QDialog
{
    Q_OBJECT
public:
    BankBuilderDialog(Workspace* workspace, const QList<Platform*>& platforms, const QList<Bank*>& banks,
        QWidget* parent = nullptr);
    ~BankBuilderDialog() override;

    BankBuilder* bankBuilder() const { return mBankBuilder; }
    // True when the build ran (also with errors or cancelled); false when refused or declined.
    bool build();
    // What the last build came to, as one line for the windows: finished (and where each
    // platform's banks went), finished with errors, or cancelled; empty before a build ran.
    QString outcome() const { return mOutcome; }

public slots:
    void setBuildProgress(int value);
    void showBuildError(const QString& msg, const QString& additionalInfo);
    void showBuildError(const QString& msg);
    // Cancels the build; the dialog closes when the builder has finished.
    void reject() override;

private:
    Workspace* mWorkspace;
    BankBuilder* mBankBuilder;
    QProgressBar* mProgressBar;
    // The builder's warnings, shown together once the build is done.
    QStringList mWarnings;
    int mErrors = 0;
    bool mCancelled = false;
    QString mOutcome;
};
