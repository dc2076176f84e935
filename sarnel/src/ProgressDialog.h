#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QProgressBar;

// A modal progress dialog without a cancel button for work made of weighted steps. Each step
// reports increments against its own total; a step whose increments reach its total hands on to
// the next one, and the bar shows the weighted share of all steps done.
class ProgressDialog : public QDialog
{
    Q_OBJECT
public:
    // Shown at once unless hidden.
    ProgressDialog(const QList<int>& stepWeights, bool hidden, QWidget* parent = nullptr);
    ~ProgressDialog() override;

    // The label: the text with %1 replaced by the path's file name, shortened in the middle so
    // that the label fits 250 pixels.
    void setFileLabel(const QString& text, const QString& path);
    QString labelText() const;
    int value() const;
    int maximum() const;
    // The step that the next increments count for (the number of steps once all are done).
    int currentStep() const { return mStep; }

public slots:
    void advanceProgress(int progress, int totalSteps);
    void advanceProgress(const QString& text, int progress, int totalSteps);

private:
    void showProgress();

    QList<int> mWeights;
    int mWeightSum = 0;
    int mStep = 0;
    int mDone = 0;
    QLabel* mLabel;
    QProgressBar* mBar;
};
