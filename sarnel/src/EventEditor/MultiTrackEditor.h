#pragma once

#include "Controls/ControlContext.h"
#include "EventEditor/Retained.h"

#include <QWidget>

class AudioTrackGraphicsView;
class EditorContext;
class Event;
class MarkerTrack;
class MarkerTrackGraphicsView;
class MarqueeSelectionWidget;
class Parameter;
class ParameterBar;
class QLabel;
class QStackedWidget;
class SimpleButton;
class TrackHeadsGraphicsView;

// A plain widget filled with one colour.
class SolidColorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SolidColorWidget(QWidget* parent = nullptr);
    QColor color;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The header above the heads column: "Logic Tracks" and the button that shows or hides them.
class MarkerTracksLabel : public QWidget
{
    Q_OBJECT
public:
    explicit MarkerTracksLabel(QWidget* parent = nullptr);
    void setEvent(Event* event);
    SimpleButton* revealButton() const { return mButton; }

public slots:
    void updateTracksVisibilityButton();

private:
    Retained<Event> mEvent;
    SimpleButton* mButton;
};

// The handle beside the marker area, whose bottom edge resizes it by whole rows.
class MarkerTracksResizeHandle : public SolidColorWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit MarkerTracksResizeHandle(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool isOverHandle(const QPoint& pos) const;
    bool mDragging = false;
};

// The multitrack editor of an event editor: one tab per axis of the context's event (the
// timeline first, then the event's parameters), each with its ruler, its marker-track view and
// its audio-track view, beside the column of track heads. It holds no model data of its own.
class MultiTrackEditor : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    MultiTrackEditor(EditorContext* context, QWidget* parent = nullptr);
    ~MultiTrackEditor() override;

    Event* shownEvent() const { return mEvent; }
    ParameterBar* parameterBar() const { return mParameterBar; }
    TrackHeadsGraphicsView* trackHeadsView() const { return mTrackHeads; }
    QStackedWidget* markerViewStack() const { return mMarkerStack; }
    QStackedWidget* audioViewStack() const { return mAudioStack; }
    MarkerTracksLabel* markerTracksLabel() const { return mLabel; }
    MarqueeSelectionWidget* marquee() const { return mMarquee; }
    AudioTrackGraphicsView* currentAudioView() const;
    int tabOf(Parameter* parameter) const;

public slots:
    void setEvent(Event* event);
    void setParameter(Parameter* parameter);
    void insertTabForParameter(int index, Parameter* parameter);
    void removeTabForParameter(Parameter* parameter);
    void moveTabForParameter(int from, int to);
    void moveParameter(int from, int to);
    void updateMarkerTrackViewHeight();
    void updateTabNameForParameterSender(const QString& name);
    void updateEditorContextForParameterChanged();
    void updateMarqueeConstraint();
    void updateMarqueeViews();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // F2 anywhere in the editor renames the selected track at its head.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void removeAllTabs();
    // Ends a press that no child took: the marquee, and a short click places the cursor.
    void finishPress(const QPoint& position);

    ParameterBar* mParameterBar;
    TrackHeadsGraphicsView* mTrackHeads;
    QStackedWidget* mMarkerStack;
    QStackedWidget* mAudioStack;
    MarkerTracksLabel* mLabel;
    SolidColorWidget* mTopSpacer;
    SolidColorWidget* mBottomSpacer;
    MarqueeSelectionWidget* mMarquee;
    Retained<Event> mEvent;
    bool mMoving = false;
    QPoint mPressPosition;
    bool mPressReachedEditor = false;
};
