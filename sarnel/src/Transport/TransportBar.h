#pragma once

#include "Controls/ControlContext.h"
#include "ManagedObjectPtr.h"

#include <QPointer>
#include <QWidget>

class EditorContext;
class EditorTypeWidget;
class Event;
class Parameter;
class ProfilerSummaryWidget;
class SimpleButton;
class TimeCodeLabel;
class TransportBarKeyOffWidget;
class TransportBarParametersWidget;

// The time display of the transport bar: the playhead of the event's active timeline, typed
// over to move the cursor, shown as time or bars and beats (a tool setting), with the loop,
// follow and API-playback setting toggles.
class TimeCodeWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit TimeCodeWidget(QWidget* parent = nullptr);
    ~TimeCodeWidget() override;

    TimeCodeLabel* label() const { return mLabel; }
    SimpleButton* timeButton() const { return mTimeButton; }
    SimpleButton* beatsButton() const { return mBeatsButton; }
    SimpleButton* loopButton() const { return mLoopButton; }
    SimpleButton* followButton() const { return mFollowButton; }
    SimpleButton* apiPlaybackButton() const { return mApiPlaybackButton; }
    bool isOtherTimelineActive() const { return mOtherTimelineActive; }
    // The label's style: grey text, green while a timeline other than the event's own plays.
    static QString labelStyleSheet(bool otherTimelineActive);

    void updateEvent(Event* event) override;

public slots:
    void updateTimeCode();
    void setTime();
    void setDisplayMode();
    void updateDisplayMode(int mode);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Parameter* activeTimeline() const;

    ManagedObjectPtr mEvent;
    TimeCodeLabel* mLabel;
    SimpleButton* mTimeButton;
    SimpleButton* mBeatsButton;
    SimpleButton* mLoopButton;
    SimpleButton* mFollowButton;
    SimpleButton* mApiPlaybackButton;
    bool mSettingTime = false;
    bool mOtherTimelineActive = false;
};

// The bar across the top of every editor: Play, Stop (a short press pauses, a 500 ms hold
// stops with fade-out) and Record drive the runtime twin of the event in view; beside them
// the time display, the editor type switch, the profiler summary (profiler windows) and the
// key-off button and parameter dials (other windows).
class TransportBar : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit TransportBar(QWidget* parent = nullptr);
    ~TransportBar() override;

    SimpleButton* stopButton() const { return mStopButton; }
    SimpleButton* playButton() const { return mPlayButton; }
    SimpleButton* recordButton() const { return mRecordButton; }
    TimeCodeWidget* timeCodeWidget() const { return mTimeCode; }
    EditorTypeWidget* editorTypeWidget() const { return mEditorType; }
    ProfilerSummaryWidget* profilerSummaryWidget() const { return mProfilerSummary; }
    TransportBarKeyOffWidget* keyOffWidget() const { return mKeyOff; }
    TransportBarParametersWidget* parametersWidget() const { return mParameters; }
    QWidget* profilerBox() const { return mProfilerBox; }
    QWidget* eventBox() const { return mEventBox; }

    void updateEvent(Event* event) override;

public slots:
    void setEditorContext(EditorContext* context);
    void updateTransportButtons();
    void updateFlashingButtons(bool state);
    void toggleRecording();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ManagedObjectPtr mEvent;
    QList<QMetaObject::Connection> mEventConnections;
    SimpleButton* mStopButton;
    SimpleButton* mPlayButton;
    SimpleButton* mRecordButton;
    TimeCodeWidget* mTimeCode;
    EditorTypeWidget* mEditorType;
    ProfilerSummaryWidget* mProfilerSummary;
    TransportBarKeyOffWidget* mKeyOff;
    TransportBarParametersWidget* mParameters;
    QWidget* mProfilerBox;
    QWidget* mEventBox;
    // The button that flashes: Stop while a fade-out runs, Play while paused by Stop.
    enum class Flashing { None, Stop, Play };
    Flashing mFlashing = Flashing::None;
};

// True when the widget's window shows the profiler as its central view.
bool isInProfilerWindow(const QWidget* widget);
