#pragma once

#include "Controls/ControlContext.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "EventEditor/Retained.h"

#include <QGraphicsWidget>
#include <QPointer>
#include <QWidget>

class AudioAutomationTrackHeadPairGraphicsWidget;
class AudioTrack;
class ManagedObject;
class ManagedObjectSelectionModel;
class Event;
class Track;
class QGraphicsLinearLayout;
class QMenu;
class QMimeData;
class TrackHeadsGraphicsWidget;

// The drag format of a head dragged within the heads column.
inline constexpr const char* TrackHeadsDragFormat = "application/x-sarnel-trackheads-internal-dragndrop";

// The line between two heads where a dragged track would land.
class TrackHeadsDropIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit TrackHeadsDropIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The head of one track row: its colour strip, as tall as the row; the kinds add their names. A press selects
// the track (Ctrl toggles, Shift selects the range from the column's anchor); a press near the
// bottom edge resizes the track to the nearest preset height.
class TrackHeadGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    TrackHeadGraphicsWidget(Track* track, QGraphicsItem* parent = nullptr);

    Track* track() const { return mTrack; }
    // The column the head stands in: the first heads column among the items above it.
    TrackHeadsGraphicsWidget* column() const;
    // The head's fill for its highlighted state.
    virtual QColor backgroundColor() const = 0;
    QColor trackColor() const;
    // The colour strip's colour of a track colour name; invalid outside the table.
    static QColor trackColor(const QString& name);
    // The preset height nearest to y; the first preset wins a tie.
    static int nearestPreset(double y);
    // The owner part before the last ": " (trimmed) and the rest; no owner without it.
    static QPair<QString, QString> splitName(const QString& name);
    // The name and the kind an audio head's name block reads; none for other heads.
    virtual QString kindText() const;
    virtual QString labelText() const;

    bool isHighlighted() const { return mHighlighted; }
    void setHighlighted(bool highlighted);
    // The left corners of the outline, squared where a head joins the heads above or below it
    // into one block.
    bool roundTopLeftCorner() const { return mRoundTopLeftCorner; }
    bool roundBottomLeftCorner() const { return mRoundBottomLeftCorner; }
    void setRoundTopLeftCorner(bool round);
    void setRoundBottomLeftCorner(bool round);
    void selectOnlyThis();
    void toggleThis();
    void selectRangeToThis();
    // The mime data a drag of this head carries: its track under the heads' drag format.
    QMimeData* createDragMimeData() const;

    // The outline: rounded left corners where the flags ask for them, square right corners.
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    virtual void updateTrackHeight(int height);

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    Retained<Track> mTrack;
    bool mHighlighted = false;
    bool mRoundTopLeftCorner = true;
    bool mRoundBottomLeftCorner = true;
    int mPressMode = 0;
    int mPressModifier = 0;
    double mPressY = 0.0;
};

// The column of heads in step with the audio rows of the event, in the model's order.
class TrackHeadsGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit TrackHeadsGraphicsWidget(QGraphicsItem* parent = nullptr);

    void setEvent(Event* event);
    QList<AudioAutomationTrackHeadPairGraphicsWidget*> headPairs() const { return mPairs; }
    AudioAutomationTrackHeadPairGraphicsWidget* headPairForTrack(AudioTrack* track) const;
    // The audio tracks' heads, in the rows' order.
    QList<TrackHeadGraphicsWidget*> heads() const;
    TrackHeadGraphicsWidget* head(Track* track) const;
    // The heads as they show, top to bottom: each audio head, then its shown automation heads.
    QList<TrackHeadGraphicsWidget*> shownHeads() const;
    Track* rangeAnchor() const;
    void setRangeAnchor(Track* track);
    QList<ManagedObject*> tracksBetweenAnchorAnd(Track* track) const;

    // Where dragged tracks would land: `valid` false when they cannot be dropped here; a null
    // track with `valid` means after the last of their kind.
    struct DropTarget
    {
        bool valid = false;
        Track* track = nullptr;
    };
    DropTarget dropTargetAt(const QList<ManagedObject*>& objects, const QPointF& scenePos);
    // "Move Track(s)": moves the dragged tracks before the target, in one undo step.
    void dropTracks(const QList<ManagedObject*>& objects, const QPointF& scenePos);
    TrackHeadsDropIndicator* dropIndicator() const { return mDropIndicator; }
    void createDropIndicator();
    // Black, showing between the head blocks and under the last.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void rebuildHeads();
    void updateHighlights();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDropIndicatorAt(const QPointF& scenePos);
    void hideDropIndicator();

    TrackHeadsDropIndicator* mDropIndicator = nullptr;
    Retained<Event> mEvent;
    QList<AudioAutomationTrackHeadPairGraphicsWidget*> mPairs;
    // Guarded, so that a freed track never matches a new one at the same address.
    QPointer<Track> mRangeAnchor;
};

// The left column of the editor: the heads, scrolling up and down with the track area.
class TrackHeadsGraphicsView : public GraphicsViewWithExpandingSceneWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit TrackHeadsGraphicsView(QWidget* parent = nullptr);

    void setEvent(Event* event);
    TrackHeadsGraphicsWidget* column() const { return mColumn; }
    // An audio track itself, an automation track's or an instrument's audio track; else null.
    static AudioTrack* audioTrackOf(ManagedObject* object);
    // The audio tracks the editor shows rows and heads for: the event's tracks, without a profiler
    // session's own master track.
    static QList<AudioTrack*> shownAudioTracks(const Event* event);
    // The track of the head under the pointer at the last press; null once that track is gone.
    Track* contextTrack() const;
    // The tracks' menu about the context track, run at the global position; none without a
    // context track or a selection.
    void showContextMenu(const QPoint& globalPos);
    // Opens the name field of the selection's current track head (F2, the menu's Rename); false when
    // that head has no name a designer may edit.
    bool renameCurrentTrack();
    // Up and Down (with Shift, extending the range) select the track above or below the selection's
    // track, or the first or last one when none is selected; false for other keys.
    bool selectNeighbourTrack(const QKeyEvent* event);

public slots:
    void updateTrackHighlighting();
    void setCurrentFromSelectionModel(ManagedObject* current, ManagedObject* previous);

protected:
    void showEvent(QShowEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void updateEditorSelectionModel(ManagedObjectSelectionModel* model) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The track the selection's keys act on: the current object when it is a shown track, else the
    // first selected track.
    Track* selectedTrack() const;
    void buildContextMenu(QMenu* menu, const QList<ManagedObject*>& selection);
    // The shared output of the selected audio tracks, and the "Output" submenu of reroutes.
    void addOutputSection(QMenu* menu, const QList<ManagedObject*>& selection);
    // Binds the window's Paste request to the menu's Paste about the current track.
    void updatePasteShortcut();

    TrackHeadsGraphicsWidget* mColumn;
    QPointer<Event> mShownEvent;
    QPointer<Track> mContextTrack;
};
