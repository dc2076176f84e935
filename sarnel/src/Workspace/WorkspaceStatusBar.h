#pragma once

#include <QStatusBar>

class LiveUpdateIndicator;
class LoadingProgressIndicator;
class PlatformsSelectorComboBox;
class ValidationIndicator;
class WorkspaceWindow;

// The status bar of a workspace window: temporary messages in a dark rounded box, and the
// project's validation, live-update, active-platform and loading indicators.
class WorkspaceStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit WorkspaceStatusBar(WorkspaceWindow* window);

    ValidationIndicator* validationIndicator() const { return mValidation; }
    LiveUpdateIndicator* liveUpdateIndicator() const { return mLiveUpdate; }
    PlatformsSelectorComboBox* platformsSelector() const { return mPlatforms; }
    LoadingProgressIndicator* loadingIndicator() const { return mLoading; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* mSpacer;
    ValidationIndicator* mValidation;
    LiveUpdateIndicator* mLiveUpdate;
    PlatformsSelectorComboBox* mPlatforms;
    LoadingProgressIndicator* mLoading;
};
