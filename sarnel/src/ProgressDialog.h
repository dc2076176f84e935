#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProgressDialog>

// The window-modal progress of a long operation on the interface thread, made of major steps
// with relative weights. Each major step reports minor steps against its own total; a step whose
// minor steps reach its total exactly hands on to the next, and the bar (0 to 5000) shows the
// weighted sum. Every call processes pending events so the window keeps painting. A hidden
// dialog is never shown and only processes events: at its first report, then at most once every
// 10 ms, since with nothing to paint the reports of thousands of files read would spend more on
// looking for events than on the files. Callers may add a cancel button themselves.
class ProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    // Parented to the first open workspace window; shown at once unless hidden.
    ProgressDialog(const QList<int>& stepWeights, bool hidden);
    ~ProgressDialog() override;

    // The label: `label` with its %1 replaced by the path's file name, shortened in the middle so
    // that the label fits 250 pixels.
    void setLabelTextForFile(const QString& label, const QString& filePath);
    // The major step in progress (the number of steps once all are done).
    int currentStep() const { return mCurrentStep; }
    bool isHiddenProgress() const { return mHidden; }
    // A hidden dialog refuses to be shown, also by the base class's delayed show.
    void setVisible(bool visible) override;

public slots:
    void advanceProgress(const QString& status, int minorStepsToAdvance = 1, int totalMinorSteps = 1);
    void advanceProgress(int minorStepsToAdvance = 1, int totalMinorSteps = 1);

private:
    double stepWeight(int step) const;

    QList<int> mStepWeights;
    int mCurrentStep = 0;
    int mMinorStepsDone = 0;
    bool mHidden;
    int mWeightSum = 0;
    // Since a hidden dialog last processed events.
    QElapsedTimer mSinceEvents;
};
