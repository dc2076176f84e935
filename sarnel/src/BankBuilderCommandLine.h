#pragma once

#include <QObject>

class Bank;
class BankBuilder;
class Platform;
class Workspace;

// Builds banks in command-line mode: prints the status lines and errors as they come, never
// stops at an error, and tells whether any error occurred.
class BankBuilderCommandLine : public QObject
{
    Q_OBJECT
public:
    BankBuilderCommandLine(Workspace* workspace, const QList<Bank*>& banks, const QList<Platform*>& platforms,
        QObject* parent = nullptr);
    ~BankBuilderCommandLine() override;

    BankBuilder* bankBuilder() const { return mBankBuilder; }
    // True when the build ran without any error.
    bool build();

public slots:
    void showBuildStatus(const QString& msg);
    void showBuildError(const QString& msg, const QString& additionalInfo);
    void updateFinished();

private:
    Workspace* mWorkspace;
    BankBuilder* mBankBuilder;
    bool mSucceeded = false;
    int mFinished = 0;
};
