#pragma once

#include <QElapsedTimer>
#include <QProgressBar>

// The status bar's bar that follows a load: three stages (reading files, linking, finishing),
// each reported as increments against its own total.
class LoadingProgressIndicator : public QProgressBar
{
    Q_OBJECT
public:
    explicit LoadingProgressIndicator(QWidget* parent = nullptr);

public slots:
    void updateProgress(int progress, int totalSteps);
    void lazyLoadInProgress(bool isLoading);

private:
    void showValue(int value);

    QElapsedTimer mPainted;
    int mSum = 0;
    int mStages = 0;
};
