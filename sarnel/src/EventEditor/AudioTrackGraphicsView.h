#pragma once

#include "Command.h"
#include "ControlSurfaces/ControlSurfaceWindowDelegate.h"
#include "EventEditor/TrackGraphicsView.h"

#include <QGraphicsObject>
#include <QHash>
#include <QPointer>
#include <QSet>

class AudioAutomationPairGraphicsWidget;
class AudioTrack;
class AudioTrackGraphicsView;
class AutomationMultiCurveWidget;
class ClonePainter;
class Event;
class ManagedObject;
class Marker;
class MarkerRuleGraphicsItem;
class MarkerRuleSet;
class Module;
class ModuleGraphicsWidget;
class ParameterCursorBirdsEyePainter;
class PlayheadCursorBirdsEyePainter;
class Parameter;
class QGraphicsItem;
class QMenu;
class TimerWithTimeElapsed;

// Found on a view by a meta-object cast to its name: paints, for a transition sound item, the
// track container whose audio lies under it (the caller owns the painter; null for other items).
class ClonePainterFactory
{
public:
    virtual ~ClonePainterFactory() = default;
    virtual ClonePainter* createClonePainter(QGraphicsItem* item) = 0;
};
Q_DECLARE_INTERFACE(ClonePainterFactory, "ClonePainterFactory")

// The audio lane of one track: its background in the track kind's style colour and one
// instrument item per instrument of the track on the view's parameter.
class AudioTrackGraphicsWidget : public TrackGraphicsWidget
{
    Q_OBJECT
public:
    AudioTrackGraphicsWidget(AudioTrack* track, Parameter* parameter, QGraphicsItem* parent = nullptr);

    AudioTrack* audioTrack() const;
    QColor backgroundColor() const override;
    QList<ModuleGraphicsWidget*> moduleWidgets() const;
    ModuleGraphicsWidget* moduleWidget(Module* module) const;

public slots:
    void addModule(Module* module);
    void removeModule(Module* module);

private:
    void updateModuleAxis();
};

// The lane of a group track or of the master track: accepts dropped audio files, events,
// snapshots, audio-table keys and web assets as new instruments, each drop one undo step.
class GroupTrackGraphicsWidget : public AudioTrackGraphicsWidget
{
    Q_OBJECT
public:
    GroupTrackGraphicsWidget(AudioTrack* track, Parameter* parameter, QGraphicsItem* parent = nullptr);

    QColor backgroundColor() const override;
    // The axis position of a drop at the lane's point: snapped to the grid unless switched off
    // or Ctrl is held.
    double dropPosition(const QPointF& lanePos) const;
    // The length of an instrument dropped at the position: an audio file's length on a timeline,
    // else the ruler's major step there.
    double defaultLength(double position, double contentsLength) const;

    void addSoundForFile(const QString& path, double position);
    void addMultiSoundForFiles(const QStringList& paths, double position);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void placeModule(Module* module, double position, double length, bool parameterLast = true);
};

// The lane of a return track, which takes no drops.
class ReturnTrackGraphicsWidget : public AudioTrackGraphicsWidget
{
    Q_OBJECT
public:
    ReturnTrackGraphicsWidget(AudioTrack* track, Parameter* parameter, QGraphicsItem* parent = nullptr);
    QColor backgroundColor() const override;
};

// The lane of a snapshot's track of one mixer strip, which takes no drops.
class SnapshotTrackGraphicsWidget : public AudioTrackGraphicsWidget
{
    Q_OBJECT
public:
    SnapshotTrackGraphicsWidget(AudioTrack* track, Parameter* parameter, QGraphicsItem* parent = nullptr);
    QColor backgroundColor() const override;
};

// The lane of a snapshot's own master track, which takes no drops.
class SnapshotMasterTrackGraphicsWidget : public AudioTrackGraphicsWidget
{
    Q_OBJECT
public:
    SnapshotMasterTrackGraphicsWidget(AudioTrack* track, Parameter* parameter, QGraphicsItem* parent = nullptr);
    QColor backgroundColor() const override;
};

// The rows of one axis: for each of the event's group tracks, return tracks and master track
// (a snapshot's tracks, a profiler session's tracks) in the model's order, the row of its lane
// over its automation lanes; kept when a track is added, removed or moved.
class AudioTrackContainerGraphicsWidget : public TrackContainerGraphicsWidget
{
    Q_OBJECT
public:
    AudioTrackContainerGraphicsWidget(Parameter* parameter, QGraphicsItem* parent = nullptr);

    QList<AudioAutomationPairGraphicsWidget*> pairRows() const { return mRows; }
    AudioAutomationPairGraphicsWidget* pairForTrack(AudioTrack* track) const;
    // The rows' lanes, in the rows' order.
    QList<AudioTrackGraphicsWidget*> trackWidgets() const;
    AudioTrackGraphicsWidget* trackWidget(AudioTrack* track) const;
    // The lane made for a track of the container's owner, by the track's class.
    AudioTrackGraphicsWidget* createTrackWidget(AudioTrack* track) const;
    MarkerRuleGraphicsItem* ruleFor(Marker* marker) const;
    // The cursor and playhead lines the overview draws over the rows.
    ParameterCursorBirdsEyePainter* cursorPainter() const { return mCursor; }
    PlayheadCursorBirdsEyePainter* playheadPainter() const { return mPlayhead; }

public slots:
    void rebuildRows();

private:
    QList<AudioAutomationPairGraphicsWidget*> mRows;
    MarkerRuleSet* mRules = nullptr;
    ParameterCursorBirdsEyePainter* mCursor = nullptr;
    PlayheadCursorBirdsEyePainter* mPlayhead = nullptr;
};

// Keeps the playhead in view while the event plays: centres it when it leaves the view or
// crosses the centre, scrolls along with it while easing it back to the centre, keeps it visible
// while stopped, and lets a scroll by hand during playback switch following off.
class ParameterCursorFollower : public QObject
{
    Q_OBJECT
public:
    ParameterCursorFollower(Parameter* parameter, AudioTrackGraphicsView* view, QObject* parent);

    bool isReturning() const { return mReturning; }
    double playheadSceneX() const;
    // The transition marker or region unfolded because the playhead entered its timeline.
    Marker* unfoldedMarker() const { return mUnfoldedMarker; }

public slots:
    void disableFollowCursor();
    void applyInitialFollow();
    void applyFollowUpdate();
    // Also unfolds the transition timeline the playhead enters, and folds it when it leaves.
    void applyFollowUpdate(Parameter* sender);
    void updateCursorReturn();
    void resetCursorReturn();

private:
    bool isEventPlaying() const;
    bool followOn() const;
    QRectF visibleRange() const;
    void centreOnPlayhead();
    void startCursorReturn();

    QPointer<Parameter> mParameter;
    AudioTrackGraphicsView* mView;
    Retained<Marker> mUnfoldedMarker;
    bool mUpdating = false;
    bool mReturning = false;
    TimerWithTimeElapsed* mReturnTimer;
    double mLastPlayheadX = 0.0;
    double mReturnElapsed = 0.0;
    double mReturnDistance = 0.0;
    double mScrollPosition = 0.0;
};

// The shade over an unfolded transition timeline, darker towards its edges; never takes the mouse.
class TransitionTimelineFoldGraphicsItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit TransitionTimelineFoldGraphicsItem(QGraphicsItem* parent);

    void setRect(const QRectF& rect);
    QRectF boundingRect() const override { return mRect; }
    QPainterPath shape() const override { return QPainterPath(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF mRect;
};

// "Zoom In", "Zoom Out" and "Zoom to Fit" of an audio track view.
class ZoomCommand : public Command
{
    Q_OBJECT
public:
    enum Mode
    {
        ZoomIn = 0,
        ZoomOut = 1,
        ZoomToFit = 2,
    };
    ZoomCommand(AudioTrackGraphicsView* view, int mode, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override { return mView != nullptr; }
    int mode() const { return mMode; }

protected:
    void doExecute() override;

private:
    QPointer<AudioTrackGraphicsView> mView;
    int mMode;
};

// A command on instrument items of the track area, made from one item (none for a null one) or a
// list of them.
class ModuleGraphicsWidgetCommand : public Command
{
    Q_OBJECT
public:
    explicit ModuleGraphicsWidgetCommand(ModuleGraphicsWidget* item, QObject* parent = nullptr);
    explicit ModuleGraphicsWidgetCommand(const QList<ModuleGraphicsWidget*>& items, QObject* parent = nullptr);

    // The items still there, in list order.
    QList<ModuleGraphicsWidget*> items() const;

private:
    // Guarded: an item may go with its instrument while a menu holds the command.
    QList<QPointer<ModuleGraphicsWidget>> mItems;
};

// "Bring to Front" and "Send to Back": restack instrument items above or below the others by the
// mouse-press count; only the scene changes, the model is not written.
class BringToFrontCommand : public ModuleGraphicsWidgetCommand
{
    Q_OBJECT
public:
    using ModuleGraphicsWidgetCommand::ModuleGraphicsWidgetCommand;
    QString text() const override { return QStringLiteral("Bring to Front"); }
    bool canExecute() const override { return !items().isEmpty(); }

protected:
    void doExecute() override;
};

class SendToBackCommand : public ModuleGraphicsWidgetCommand
{
    Q_OBJECT
public:
    using ModuleGraphicsWidgetCommand::ModuleGraphicsWidgetCommand;
    QString text() const override { return QStringLiteral("Send to Back"); }
    bool canExecute() const override { return !items().isEmpty(); }

protected:
    void doExecute() override;
};

// The track area of one tab: the audio rows of the event on the tab's parameter, the cursor and
// playhead lines, the zoom commands and the cursor follower. Zoom and scroll are kept in the
// parameter's transient properties, so they survive tab switches and rebuilds.
class AudioTrackGraphicsView : public TrackGraphicsView,
                               public ClonePainterFactory,
                               public ControlSurfaceWindowDelegate
{
    Q_OBJECT
    Q_INTERFACES(ClonePainterFactory ControlSurfaceWindowDelegate)
public:
    AudioTrackGraphicsView(Parameter* parameter, QWidget* parent = nullptr);
    ~AudioTrackGraphicsView() override;

    AudioTrackContainerGraphicsWidget* audioContainer() const;
    ParameterCursorFollower* cursorFollower() const { return mFollower; }
    ZoomCommand* zoomCommand(int mode) const { return mZoom.value(mode); }
    // The last context-menu click: its axis position, its track (null off a track) and axis.
    double menuPosition() const { return mMenuPosition; }
    AudioTrack* menuTrack() const;
    Parameter* menuParameter() const;
    // The selected instruments' items, topmost first.
    QList<ModuleGraphicsWidget*> selectedModuleItems() const;
    TransitionTimelineFoldGraphicsItem* foldItem() const { return mFoldItem; }
    // Source sounds mirror the main rows, destination sounds the rows after the transition.
    ClonePainter* createClonePainter(QGraphicsItem* item) override;

    // The control surfaces' window controls: the timeline zooms about the playhead; the rows
    // keep their height.
    void zoomHorizontally(float amount) override { zoomAtPlayhead(amount); }
    void zoomVertically(float amount) override { Q_UNUSED(amount); }

public slots:
    void showTransitionTimelineFor(Marker* marker) override;
    void updateFoldBoundingRect();
    void clearFoldGraphicsItem();
    void disableFollowCursor();
    void storeViewState();
    // Never zoomed out past the whole axis: a scale coarser than the fit becomes the fit.
    void adjustScaleToFit();
    // Adds the instrument the sending menu action names (or whose plug-in it carries) at the
    // last context-menu click, in one undo step named by the action.
    void addSoundForSenderActionTextAtMousePos();
    void updateSelectionShortcuts();
    // The lanes this view shows for the objects when all are automation tracks; else none.
    QList<AutomationMultiCurveWidget*> lanesOf(const QList<ManagedObject*>& objects) const;
    void updatePasteShortcut(bool update = true);
    void updateTrackHighlighting();
    void setCurrentFromSelectionModel(ManagedObject* current, ManagedObject* previous);

protected:
    TrackContainerGraphicsWidget* createContainerWidget() override;
    TrackContainerGraphicsWidget* createTransitionTimelineContainer(TransitionTimeline* timeline) override;
    TrackContainerGraphicsWidget* createTransitionDestinationContainer() override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateEditorSelectionModel(ManagedObjectSelectionModel* model) override;
    // Also where the outlines of the selected tracks change, and when the current track's row
    // is not the one highlighted.
    void followSelection() override;

private:
    void bindViewRequests();
    // After an undo or redo, brings what it changed into view when none of it is in view.
    void followUndoStack();
    void showUndoneChange();
    // Outlines the selected tracks' lanes, open towards the right edge of the view.
    void drawSelectionOutlines(QPainter* painter);
    // The lanes of the selected tracks and shown automation tracks, each once.
    QList<QGraphicsWidget*> selectionOutlineWidgets() const;

    void buildTrackMenu(QMenu* menu);
    void buildSelectionMenu(QMenu* menu, const QList<ManagedObject*>& selection, ModuleGraphicsWidget* under);
    Event* viewEvent() const;

    // The scene columns of the cursor line and of the playhead line (NaN when not drawn).
    QPair<double, double> lineColumns() const;
    // Repaints the strips the cursor and playhead lines left and moved to, not the whole view.
    void updateLineStrips();

    ParameterCursorFollower* mFollower = nullptr;
    // The columns of the lines as last asked to be drawn.
    QPair<double, double> mDrawnLines { qQNaN(), qQNaN() };
    QPointer<TransitionTimelineFoldGraphicsItem> mFoldItem;
    QList<QPointer<ZoomCommand>> mZoom;
    bool mRestored = false;
    // The objects the running undo or redo changed, compared by address only.
    QSet<const ManagedObject*> mUndoneObjects;
    bool mUndoneShowQueued = false;
    double mMenuPosition = 0.0;
    QPointer<AudioTrack> mMenuTrack;
    QPointer<Parameter> mMenuParameter;
    QPointer<Module> mCurrentModule;
    // The lanes outlined when the view last followed the selection.
    QList<QGraphicsWidget*> mOutlined;
};
