/*
 * Builds the transport bar and its time display and binds both to the event in view. Updating the
 * event drops the connections to the previous one, makes new ones and rereads the state. Button
 * presses go to the event, its runtime twin, a profiler session or the shared settings, and the
 * checked states are then set from what those report. The buttons therefore mirror state held
 * elsewhere. Whether the window is a profiler window is settled when the widgets are shown, and
 * pressing Record there without a session creates one.
 */
#include "Transport/TransportBar.h"

#include "Commands/OpenCommands.h"
#include "EditorSettings.h"
#include "Framework/SelectionTint.h"
#include "ProfilerSession.h"
#include "Entity.h"
#include "Framework/MakeUniqueName.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"
#include "Editor/EditorContext.h"
#include "Editor/ProfilerView.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SimpleButton.h"
#include "Model/Event.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Timeline.h"
#include "Transport/EditorTypeWidget.h"
#include "Transport/TimeCodeLabel.h"
#include "Transport/TransportBarParameters.h"
#include "Workspace/FlashingTimer.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The clock's digits on their #1a1a1a display.
const QColor labelGrey(153, 153, 153);
// Marks the time of a timeline that does not belong to the event in view.
const QColor otherTimelineGreen(122, 191, 39);

// Makes a button whose check is set by code to show a state and is not flipped by the click. With
// no focus policy, a click on it leaves the keyboard focus where it is, for instance in the time
// label being edited.
SimpleButton* stateButton(const QIcon& icon, QWidget* parent)
{
    auto* button = new SimpleButton(icon, parent);
    button->setCheckable(true);
    button->setSelfToggle(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QIcon textToggleIcon(const QString& text)
{
    IconPainter painter;
    painter.text = text;
    painter.fontPixelSize = 9;
    painter.color = styleColor(QStringLiteral("EventEditor.MultiTrack.TransportBar.ModeText"));
    painter.accentColor = painter.color;
    return paintedIcon(painter);
}

} // namespace

// Accepts null, which gives false. The answer depends on the window the widget sits in at the time
// of the call, so the callers ask in showEvent and not in their constructors, when the parent
// chain may still be incomplete.
bool isInProfilerWindow(const QWidget* widget)
{
    auto* main = qobject_cast<QMainWindow*>(widget ? widget->window() : nullptr);
    return main && qobject_cast<ProfilerView*>(main->centralWidget());
}

// The time display.

TimeCodeWidget::TimeCodeWidget(QWidget* parent)
    : QWidget(parent)
    , mLabel(new TimeCodeLabel(nullptr, TimeCodeLabel::TimeMode, false, this))
    , mTimeButton(stateButton(textToggleIcon(QStringLiteral("TIME")), this))
    , mBeatsButton(stateButton(textToggleIcon(QStringLiteral("BEATS")), this))
    , mLoopButton(stateButton(styleIcon(QStringLiteral("EventEditor.MultiTrack.TransportBar.LoopButton")), this))
    , mFollowButton(stateButton(styleIcon(QStringLiteral("EventEditor.MultiTrack.TransportBar.FollowButton")), this))
    , mApiPlaybackButton(
          stateButton(styleIcon(QStringLiteral("EventEditor.MultiTrack.TransportBar.ApiPlaybackButton")), this))
{
    mLabel->setFrame(false);
    // Stays read-only until updateEvent brings an event, as there is no playhead to move before
    // that.
    mLabel->setReadOnly(true);
    mLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mLabel->setStyleSheet(labelStyleSheet(false));
    // QLineEdit emits this on Return and also when the field loses focus, so leaving the field
    // applies the time too.
    connect(mLabel, &QLineEdit::editingFinished, this, &TimeCodeWidget::setTime);

    for (SimpleButton* button : { mTimeButton, mBeatsButton }) {
        button->setCursor(Qt::PointingHandCursor);
        // Both buttons share one slot that tells them apart by sender(), so they must be connected
        // to it directly; through a lambda the sender would no longer be the button.
        connect(button, &QAbstractButton::pressed, this, &TimeCodeWidget::setDisplayMode);
    }
    mLoopButton->setToolTip(tr("Loop Playback"));
    mFollowButton->setToolTip(tr("Follow Cursor"));
    mApiPlaybackButton->setToolTip(tr("Playback with API Capture"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* display = new QVBoxLayout;
    display->setContentsMargins(0, 0, 0, 0);
    display->setSpacing(1);
    auto* modes = new QHBoxLayout;
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(6);
    modes->setAlignment(Qt::AlignLeft);
    modes->addWidget(mTimeButton);
    modes->addWidget(mBeatsButton);
    display->addLayout(modes);
    display->addWidget(mLabel);
    display->addStretch();
    layout->addLayout(display);
    layout->addWidget(createTransportSeparator(this));
    auto* toggles = new QVBoxLayout;
    toggles->setContentsMargins(0, 0, 0, 0);
    toggles->setSpacing(3);
    toggles->addWidget(mLoopButton);
    toggles->addWidget(mFollowButton);
    toggles->addWidget(mApiPlaybackButton);
    layout->addLayout(toggles);

    // The toggles show the tool settings and change them on press; every bar follows the
    // settings' signals, so the windows stay in step.
    if (EditorSettings* settings = EditorSettings::instance()) {
        mLoopButton->setChecked(settings->loopPlayback());
        mFollowButton->setChecked(settings->followCursor());
        mApiPlaybackButton->setChecked(settings->apiPlaybackEnabled());
        // The settings object is the context of the connection, so the lambda goes away with it
        // and cannot use a dead pointer. The press only writes the setting; the check changes
        // through the signals connected below.
        connect(mLoopButton, &QAbstractButton::pressed, settings,
            [settings] { settings->setLoopPlayback(!settings->loopPlayback()); });
        connect(mFollowButton, &QAbstractButton::pressed, settings,
            [settings] { settings->setFollowCursor(!settings->followCursor()); });
        connect(mApiPlaybackButton, &QAbstractButton::pressed, settings,
            [settings] { settings->setApiPlaybackEnabled(!settings->apiPlaybackEnabled()); });
        // setChecked does not emit pressed, so a change arriving from the settings cannot run back
        // into them.
        connect(settings, &EditorSettings::loopPlaybackChanged, mLoopButton, &QAbstractButton::setChecked);
        connect(settings, &EditorSettings::followCursorChanged, mFollowButton, &QAbstractButton::setChecked);
        connect(
            settings, &EditorSettings::apiPlaybackEnabledChanged, mApiPlaybackButton, &QAbstractButton::setChecked);
        connect(settings, &EditorSettings::timeDisplayModeChanged, this, &TimeCodeWidget::updateDisplayMode);
        updateDisplayMode(settings->timeDisplayMode());
    }
}

TimeCodeWidget::~TimeCodeWidget() = default;

// Both %1 markers are replaced by the one arg call, so the text and the selection background share
// a colour: #999999 for the grey, #7abf27 for the green.
QString TimeCodeWidget::labelStyleSheet(bool otherTimelineActive)
{
    return QStringLiteral("TimeCodeLabel { font: normal 20px \"Droid Sans Mono\"; color: %1; background: #1a1a1a; "
                          "selection-color: #1a1a1a; selection-background-color: %1; }")
        .arg((otherTimelineActive ? otherTimelineGreen : labelGrey).name());
}

// Returns the parameter whose playhead is active, which may differ from the event's own timeline.
// Null means no event, no timeline or no active playhead, and callers must check for it.
Parameter* TimeCodeWidget::activeTimeline() const
{
    auto* event = qobject_cast<Event*>(mEvent.data());
    Timeline* timeline = event ? event->timeline() : nullptr;
    return timeline ? timeline->activePlayheadParameter() : nullptr;
}

// The old event is read from mEvent, so its timeline must be disconnected before the new event is
// stored. Otherwise the old timeline would go on triggering updates of this label.
void TimeCodeWidget::updateEvent(Event* event)
{
    if (auto* old = qobject_cast<Event*>(mEvent.data())) {
        if (Timeline* timeline = old->timeline())
            disconnect(timeline, nullptr, this, nullptr);
    }
    mEvent = event;
    Timeline* timeline = event ? event->timeline() : nullptr;
    if (timeline) {
        connect(timeline, &Parameter::activePlayheadPositionChanged, this, &TimeCodeWidget::updateTimeCode);
        connect(timeline, &Timeline::tempoChanged, this, &TimeCodeWidget::updateTimeCode);
    }
    mLabel->setParameter(timeline);
    mLabel->setReadOnly(!event);
    EditorSettings* settings = EditorSettings::instance();
    // Without settings the label's own mode is applied again, which still brings the two mode
    // buttons into line with it.
    updateDisplayMode(settings ? settings->timeDisplayMode() : mLabel->displayMode());
    updateTimeCode();
}

void TimeCodeWidget::updateTimeCode()
{
    // While setTime moves the cursor, the timeline may report the new position at once. The flag
    // stops that report from rewriting the label in the middle of the edit.
    if (mSettingTime)
        return;
    auto* event = qobject_cast<Event*>(mEvent.data());
    Parameter* active = activeTimeline();
    mLabel->setValue(active ? active->playheadPosition() : 0.0);
    // With no active playhead the label shows 0 and this is false, so the text falls back to grey.
    const bool other = event && active && active != event->timeline();
    // This runs on each playhead change, so the style sheet is set just when the colour flips and
    // not with every new position.
    if (other != mOtherTimelineActive) {
        mOtherTimelineActive = other;
        mLabel->setStyleSheet(labelStyleSheet(other));
    }
}

// Applies the typed time to the active timeline, which may be another one than the event's own.
// The value is clamped to that timeline's range: with a range of 0 to 10, a typed 12 becomes 10
// and a typed -3 becomes 0.
void TimeCodeWidget::setTime()
{
    Parameter* active = mEvent ? activeTimeline() : nullptr;
    if (!active)
        return;
    mSettingTime = true;
    const Parameter::Range range = active->range();
    const double position = std::max(range.first, std::min(mLabel->value(), range.second));
    active->setCursorPositionFromRuntime(position);
    mSettingTime = false;
}

// Writes the mode to the settings and leaves the buttons alone. The settings' change signal then
// reaches updateDisplayMode here and in the other time displays.
void TimeCodeWidget::setDisplayMode()
{
    int mode = -1;
    if (sender() == mTimeButton)
        mode = TimeCodeLabel::TimeMode;
    else if (sender() == mBeatsButton)
        mode = TimeCodeLabel::BeatsMode;
    // A direct call has no sender, so the mode stays -1 and the setting is not touched.
    if (mode < 0)
        return;
    if (EditorSettings* settings = EditorSettings::instance())
        settings->setTimeDisplayMode(mode);
}

void TimeCodeWidget::updateDisplayMode(int mode)
{
    mTimeButton->setChecked(mode == TimeCodeLabel::TimeMode);
    mBeatsButton->setChecked(mode == TimeCodeLabel::BeatsMode);
    mLabel->setDisplayMode(mode);
    // The position is the same in both modes. It is set again after the mode has changed so that
    // the text can be written in the new form.
    mLabel->setValue(mLabel->value());
}

// Loop playback is offered in ordinary windows and API capture in profiler windows. Both buttons
// are set at each show, before the base class handles it.
void TimeCodeWidget::showEvent(QShowEvent* event)
{
    const bool profiler = isInProfilerWindow(this);
    mLoopButton->setVisible(!profiler);
    mApiPlaybackButton->setVisible(profiler);
    QWidget::showEvent(event);
}

void TimeCodeWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    paintTransportPanel(this);
}

// The bar.

TransportBar::TransportBar(QWidget* parent)
    : QWidget(parent)
    , mStopButton(stateButton(styleIcon(QStringLiteral("EventEditor.MultiTrack.TransportBar.StopButton")), this))
    , mPlayButton(stateButton(styleIcon(QStringLiteral("EventEditor.MultiTrack.TransportBar.PlayButton")), this))
    , mRecordButton(stateButton(styleIcon(QStringLiteral("EventEditor.MultiTrack.TransportBar.RecordButton")), this))
    , mTimeCode(new TimeCodeWidget(this))
    , mEditorType(new EditorTypeWidget(this))
    , mProfilerSummary(new ProfilerSummaryWidget(this))
    , mKeyOff(new TransportBarKeyOffWidget(this))
    , mParameters(new TransportBarParametersWidget(this))
    , mProfilerBox(new QWidget(this))
    , mEventBox(new QWidget(this))
{
    setFixedHeight(57);
    setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
    mStopButton->setToolTip(tr("Stop"));
    mPlayButton->setToolTip(tr("Play"));
    mRecordButton->setToolTip(tr("Record"));
    // Hidden before the button box is measured below; showEvent brings it back in profiler
    // windows.
    mRecordButton->hide();
    connect(mRecordButton, &QAbstractButton::pressed, this, &TransportBar::toggleRecording);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 5, 12, 5);
    layout->setSpacing(6);
    auto* buttonBox = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttonBox);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addWidget(mStopButton);
    buttons->addWidget(mPlayButton);
    buttons->addWidget(mRecordButton);
    buttons->addStretch();
    // A layout leaves hidden widgets out of its minimum size, so this width covers Stop and Play
    // plus 41 pixels: a minimum of 46 would give 87. Being fixed, it does not shift the time
    // display when Record appears.
    buttonBox->setFixedWidth(buttons->minimumSize().width() + 41);
    layout->addWidget(buttonBox);
    layout->addSpacing(40);
    layout->addWidget(mTimeCode);
    layout->addWidget(mEditorType);

    auto* profiler = new QHBoxLayout(mProfilerBox);
    profiler->setContentsMargins(0, 0, 0, 0);
    profiler->setSpacing(6);
    profiler->addWidget(mProfilerSummary);
    profiler->addStretch();
    mProfilerBox->hide();
    layout->addWidget(mProfilerBox);

    auto* eventBox = new QHBoxLayout(mEventBox);
    eventBox->setContentsMargins(0, 0, 0, 0);
    eventBox->setSpacing(6);
    eventBox->addSpacing(6);
    eventBox->addWidget(mKeyOff);
    eventBox->addWidget(mParameters);
    // The stretch factor gives the event box the width left over, which the parameter dials use.
    layout->addWidget(mEventBox, 1);

    // The bar calls updateEvent on none of these itself. Key-off and the dials get their event
    // from the bar's own updateEvent.
    addChild(mTimeCode);
    addChild(mEditorType);
    addChild(mProfilerSummary);
    addChild(mKeyOff);
    addChild(mParameters);
    // With no event yet this lights Stop and leaves Play and Record dark.
    updateTransportButtons();
}

// The connections link the event to the bar and its child widgets, so they are cut while those
// still exist. Disconnecting one that has already gone merely returns false.
TransportBar::~TransportBar()
{
    for (const QMetaObject::Connection& connection : qAsConst(mEventConnections))
        disconnect(connection);
}

void TransportBar::setEditorContext(EditorContext* context)
{
    setContext(context, SnapshotInView);
}

// Moves the bar to another event, or to none when null. The old connections have to go first, or
// Play, Stop and key-off would act on the previous event as well as on the new one.
void TransportBar::updateEvent(Event* event)
{
    mParameters->clearParameterDials();
    for (const QMetaObject::Connection& connection : qAsConst(mEventConnections))
        disconnect(connection);
    mEventConnections.clear();
    mEvent = event;
    if (event) {
        // The stop control's press and release go to the twin, which times the 500 ms hold.
        const auto twin = [event] { return event->runtimeEvent(); };
        // The twin is looked up at each press and release instead of being kept, because it may be
        // absent or change while the event stays in view. With the event as context, the lambdas
        // do not outlive the pointer they capture.
        mEventConnections << connect(event, &Event::playStateChanged, this, &TransportBar::updateTransportButtons)
                          << connect(mPlayButton, &QAbstractButton::pressed, event, &Event::play)
                          << connect(mStopButton, &QAbstractButton::pressed, event,
                                 [twin] {
                                     if (RuntimeEvent* runtime = twin())
                                         runtime->beginStopAction();
                                 })
                          << connect(mStopButton, &QAbstractButton::released, event,
                                 [twin] {
                                     if (RuntimeEvent* runtime = twin())
                                         runtime->endStopAction();
                                 })
                          << connect(mKeyOff, &TransportBarKeyOffWidget::keyOffPressed, event, &Event::keyOff)
                          << connect(event, &Event::parameterInserted, mParameters,
                                 &TransportBarParametersWidget::addDialForParameter)
                          << connect(event, &Event::parameterRemoved, mParameters,
                                 &TransportBarParametersWidget::removeDialForParameter)
                          << connect(event, &Event::parameterMoved, mParameters,
                                 &TransportBarParametersWidget::moveDialForParameter);
        // Parameters that exist already send no insertion signal, so their dials are made here. A
        // dial's index equals its parameter's index, which the insert and move signals rely on
        // later.
        const QList<Parameter*> parameters = event->parameters();
        for (int index = 0; index < parameters.size(); ++index)
            mParameters->addDialForParameter(index, parameters.at(index));
    }
    mKeyOff->setEvent(event);
    // Also settles the flashing: if the old event was fading out and the new one is idle, the
    // timer is disconnected here.
    updateTransportButtons();
}

// Works out the whole button state afresh from the twin, so it can be called at any time. Playing
// lights Play; fading out flashes Stop with Play dark; paused flashes Play with Stop dark;
// stopped, or without event or twin, lights Stop.
void TransportBar::updateTransportButtons()
{
    auto* event = qobject_cast<Event*>(mEvent.data());
    RuntimeEvent* twin = event ? event->runtimeEvent() : nullptr;
    const bool playing = twin && twin->isPlaying();
    const bool stopping = twin && twin->isStopping();
    // Paused by Stop is not stopped: the instance (a snapshot's effect on the mix too) holds
    // until Play resumes it or a second Stop ends it, so Play flashes and Stop stays unlit.
    const bool paused = !playing && twin && twin->isPausedByStopAction();
    // A profiler session records into its own data, its twin's audition aside.
    auto* session = qobject_cast<ProfilerSession*>(event);
    const bool recording = session ? session->isRecording() : twin && twin->isRecording();
    mPlayButton->setChecked(playing && !stopping);
    mPlayButton->setToolTip(playing ? tr("Restart") : paused ? tr("Resume") : tr("Play"));
    // Pause is offered just while the event plays without fading out. When paused the tip reads
    // Stop, since the next press ends the instance.
    mStopButton->setToolTip(!playing || stopping ? tr("Stop") : tr("Pause (Hold for Non-immediate Stop)"));
    mRecordButton->setChecked(recording);
    const Flashing flashing = stopping ? Flashing::Stop : paused ? Flashing::Play : Flashing::None;
    // The timer is connected on leaving None and disconnected on returning to it. A direct change
    // from Stop to Play keeps the one connection, as a second would run the slot twice per tick.
    if (flashing != mFlashing) {
        if (mFlashing == Flashing::None)
            connect(FlashingTimer::instance(), &FlashingTimer::flashChanged, this, &TransportBar::updateFlashingButtons);
        else if (flashing == Flashing::None)
            disconnect(
                FlashingTimer::instance(), &FlashingTimer::flashChanged, this, &TransportBar::updateFlashingButtons);
        mFlashing = flashing;
    }
    // When flashing, the timer's current phase is applied at once instead of at its next tick, so
    // the button starts in step with others on the same timer.
    if (mFlashing == Flashing::None)
        mStopButton->setChecked(!playing);
    else
        updateFlashingButtons(FlashingTimer::instance()->state());
    // The flash slot touches just Play in this state, so a Stop button still lit from before has
    // to be cleared here.
    if (mFlashing == Flashing::Play)
        mStopButton->setChecked(false);
}

// Changes the flashing button alone; with None a tick has no effect.
void TransportBar::updateFlashingButtons(bool state)
{
    if (mFlashing == Flashing::Stop)
        mStopButton->setChecked(state);
    else if (mFlashing == Flashing::Play)
        mPlayButton->setChecked(state);
}

// Takes the first case that fits: a session in view, or else the context's session, is toggled;
// another event in view has its twin toggled; with neither, a new session is made, opened and
// recorded.
void TransportBar::toggleRecording()
{
    // The window's session records into its own data.
    EditorContext* context = editorContext();
    auto* shown = qobject_cast<ProfilerSession*>(mEvent.data());
    if (!shown)
        shown = qobject_cast<ProfilerSession*>(context ? context->profilerSession() : nullptr);
    if (!shown) {
        if (auto* event = qobject_cast<Event*>(mEvent.data())) {
            if (RuntimeEvent* twin = event->runtimeEvent())
                twin->toggleRecording();
            return;
        }
    }
    if (shown) {
        // The button follows the session, also when the recording ends by itself.
        connect(shown, &ProfilerSession::recordingChanged, mRecordButton, &QAbstractButton::setChecked,
            Qt::UniqueConnection);
        // The unique connection keeps repeated presses from adding more links. The check is read
        // back from the session, so it shows the real state even if the request had no effect.
        shown->setRecording(!shown->isRecording());
        mRecordButton->setChecked(shown->isRecording());
        return;
    }
    // A profiler window without a session: a new one opens in the window and records.
    auto* window = qobject_cast<WorkspaceWindow*>(this->window());
    Workspace* project = window ? window->workspace() : nullptr;
    // value(0) gives null for an empty list, so a project without the folder ends at the entity
    // check with nothing created.
    ManagedObject* folder = project ? project->relationshipDestinations("profilerSessionFolder").value(0) : nullptr;
    Entity* entity = folder && folder->model() ? folder->model()->entity(QStringLiteral("ProfilerSession")) : nullptr;
    if (!entity)
        return;
    // Making, filing, naming and the recording's start (its marker) are one undo step.
    UndoMacroScope macro(tr("New Session"));
    const ManagedObjectPtr session = ManagedObjectFactory(folder->model()).create(*entity, QUuid::createUuid());
    if (!session) {
        // Nothing was made, so the step is cancelled. The later returns do not cancel, and the
        // session stays in its folder.
        macro.cancel();
        return;
    }
    // The names are collected before the new session is filed, so its own initial name does not
    // count as taken.
    QStringList names;
    for (ManagedObject* item : folder->relationshipDestinations("items")) {
        if (item->entity() == entity)
            names << item->stringPropertyValue("name");
    }
    folder->insertRelationshipDestination("items", folder->relationshipDestinations("items").size(), session.data());
    auto* made = qobject_cast<ProfilerSession*>(session.data());
    // If the created object is not a ProfilerSession, it is still filed, named and opened, but
    // set-up and recording are skipped.
    if (made)
        made->setUpNewSession(project);
    session->setPropertyValue("name", makeUniqueName(tr("New Session"), names, QStringLiteral("%1 (%2)")));
    OpenInWindowCommand open(session.data(), WorkspaceWindowEventScope(window, session.data()));
    if (!open.canExecute())
        return;
    open.execute();
    // Opened, the session records: its twin starts recording, which also plays it.
    RuntimeEvent* twin = made ? made->runtimeEvent() : nullptr;
    if (!twin)
        return;
    // Connected before recording starts, so the change signal from the start is not missed. The
    // local pointer is used because mEvent need not hold the new session yet.
    connect(made, &ProfilerSession::recordingChanged, mRecordButton, &QAbstractButton::setChecked,
        Qt::UniqueConnection);
    // The call is a toggle, so a twin that already records must be left alone or it would stop.
    if (!twin->isRecording())
        twin->toggleRecording();
    mRecordButton->setChecked(made->isRecording());
}

// The constructor leaves the bar laid out for ordinary windows, so just the profiler case needs
// changes: Record and the summary replace key-off and the dials.
void TransportBar::showEvent(QShowEvent* event)
{
    if (isInProfilerWindow(this)) {
        mRecordButton->show();
        mProfilerBox->show();
        mEventBox->hide();
    }
    QWidget::showEvent(event);
}

void TransportBar::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // The style sheet makes the bar and its children transparent, so the grey behind them has to
    // be painted here.
    painter.fillRect(rect(), QColor(87, 87, 87));
}
