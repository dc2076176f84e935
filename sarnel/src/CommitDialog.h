#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The modal dialog that shows the progress of a work sequence and offers Cancel. In command-line mode
// status texts are printed to standard output and exec runs no modal loop.
class CommitDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CommitDialog(QWidget* parent = nullptr);
    ~CommitDialog() override;

    QProgressBar* progressBar() const { return mProgress; }
    QPushButton* cancelButton() const { return mCancel; }

public slots:
    void advanceProgress(int steps);
    void updateStatusText(const QString& text);
    void showCommitError(const QString& msg);
    int exec() override;
    void emitCancel();

signals:
    void cancel();

private:
    QLabel* mStatus;
    QProgressBar* mProgress;
    QPushButton* mCancel;
};
