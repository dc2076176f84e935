#pragma once

#include <QObject>
#include <QString>

class QProgressDialog;
class SourceControlDataSet;

// Checks, before a save under source control, that the project's folder is mapped in the
// provider's workspace: asks the provider for the project file's state and waits for the answer
// behind a progress dialog. 0 mapped, 1 save without source control (provider removed), 2 abandon.
class WorkspaceMappingVerifier : public QObject
{
    Q_OBJECT

public:
    WorkspaceMappingVerifier(SourceControlDataSet* dataSet, const QString& path, QObject* parent = nullptr);
    ~WorkspaceMappingVerifier() override;

    int verify();
    QProgressDialog* progressDialog() const { return mProgress; }

    // How long the command line waits for the answer.
    static int commandLineTimeoutMs();
    static void setCommandLineTimeoutMs(int ms);

public slots:
    void closeProgressDialog(unsigned int operationId);

private:
    SourceControlDataSet* mDataSet;
    QProgressDialog* mProgress;
    QString mPath;
    unsigned int mOperationId = 0;
};
