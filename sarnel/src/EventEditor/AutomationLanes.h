#pragma once

#include "Controls/MouseDragTracker.h"
#include "Controls/ValueDragMapper.h"
#include "Deck/GrippableItem.h"
#include "Editor/BirdsEyeGraphicsView.h"
#include "EventEditor/Retained.h"
#include "EventEditor/TrackGraphicsView.h"
#include "EventEditor/TrackHeadsGraphicsView.h"

#include <QHash>
#include <QPainterPath>
#include <QPointer>

#include <array>

class AudioTrack;
class BulkEditWatcher;
class CurveShape;
class AutomationCurve;
class AutomationCurveGraphicsWidget;
class AutomationPoint;
class AutomationTrack;
class QGraphicsLinearLayout;

// What the lane and its curve widgets share: the vertical mapping of the automated property's
// values over the widget's height, values rising upwards inside a margin.
class AutomationTrackGraphicsWidget : public TrackGraphicsWidget
{
    Q_OBJECT
public:
    AutomationTrackGraphicsWidget(AutomationTrack* track, Parameter* parameter, QGraphicsItem* parent = nullptr);

    AutomationTrack* automationTrack() const;
    virtual double curveMargin() const { return 0.0; }
    double usableHeight() const;
    double valueToY(float value) const;
    float yToValue(double y) const;

private:
    // The property's value curve, looked up once until the property's descriptor changes.
    CurveStrategyPointer valueCurve() const;

    mutable CurveStrategyPointer mValueCurve;
    mutable bool mValueCurveKnown = false;
};

class AutomationShapeGrip;

// The grip of one automation point: a 12 px square on the point, drawn as a dot.
class AutomationPointGrip : public GrippableObject
{
    Q_OBJECT
public:
    AutomationPointGrip(AutomationPoint* point, AutomationCurveGraphicsWidget* curve);

    AutomationPoint* point() const { return mPoint; }
    AutomationCurveGraphicsWidget* curveWidget() const { return mCurve; }
    // Its two shape handles (its child grips), the S-curve's second one last.
    const std::array<AutomationShapeGrip*, 2>& shapeGrips() const { return mShapeGrips; }
    bool isSelected() const;
    QString valueText() const;

    Geometry computeGeometry() const override;
    void paint(QPainter* painter) override;
    // Removes the point, and its curve with its last point, as one step.
    void remove() override;

private:
    Retained<AutomationPoint> mPoint;
    AutomationCurveGraphicsWidget* mCurve;
    std::array<AutomationShapeGrip*, 2> mShapeGrips {};
};

// A shape handle of the segment that starts at a point: on the drawn segment, shown when the
// segment is at least 6 px tall; the second is only shown on an S-curve.
class AutomationShapeGrip : public GrippableObject
{
    Q_OBJECT
public:
    AutomationShapeGrip(AutomationPoint* point, int index, AutomationPointGrip* parent);

    int index() const { return mIndex; }
    AutomationPoint* point() const;
    AutomationPoint* nextPoint() const;
    // The grip of the point after this one on the curve, set by the curve widget as it orders
    // its points; the handle stands between the two grips' positions.
    void setNextGrip(AutomationPointGrip* grip);
    QPointF positionOfPoint(AutomationPoint* point) const;
    QPointF handlePosition() const;
    QPointF handleBetween(const CurveShape& shape, const QPointF& p, const QPointF& q) const;
    // The handle's geometry on the segment from p to q of the shape.
    Geometry geometryBetween(const CurveShape& shape, const QPointF& p, const QPointF& q) const;
    // Bends the segment so that it passes through the handle's height at q; one step.
    void changeCurveShape(const QPointF& q);

    Geometry computeGeometry() const override;
    void paint(QPainter* painter) override;
    // Toggles the segment between plain and S-curve.
    void remove() override;

private:
    AutomationCurveGraphicsWidget* curveWidget() const;

    QPointer<AutomationPoint> mPoint;
    QPointer<AutomationPointGrip> mNextGrip;
    int mIndex;
};

// One automation track's curve on one parameter with its grips; the lane paints it and takes
// its mouse events.
class AutomationCurveGraphicsWidget : public AutomationTrackGraphicsWidget
{
    Q_OBJECT
public:
    struct CannibalizedPoint
    {
        double position = 0.0;
        float value = 0.0f;
        float curveShape = 0.0f;
        bool isSCurve = false;
    };

    AutomationCurveGraphicsWidget(AutomationTrack* track, Parameter* parameter, QGraphicsItem* parent = nullptr);
    ~AutomationCurveGraphicsWidget() override;

    double curveMargin() const override { return 4.0; }
    Ruler* ruler() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    AutomationCurve* automationCurve() const { return mCurve; }
    // The track's curve on the host timeline of a sub-timeline axis, whose values the line starts
    // and ends with; null otherwise.
    AutomationCurve* hostAutomationCurve() const { return mHostCurve; }
    GrippableItemOwner* root() const;
    const QPainterPath& path() const { return mPath; }
    QPointF pointOnCurveAt(const QPointF& p) const;
    AutomationPointGrip* gripForPoint(AutomationPoint* point) const { return mGrips.value(point); }
    QList<AutomationPoint*> points() const { return mGrips.keys(); }
    QList<AutomationPointGrip*> gripsInPositionOrder() const;
    GrippableItem* addAutomationPoint(const QPointF& widgetPoint);
    void cannibalizeWithin(const QList<QPair<double, double>>& intervals);
    const QList<CannibalizedPoint>& cannibalizedPoints() const { return mCannibalized; }
    void paintPointValues(QPainter* painter, GrippableItem* hovered) const;
    double xOf(double position) const;

public slots:
    void connectToAutomationCurve(AutomationCurve* curve);
    void disconnectFromAutomationCurve(AutomationCurve* curve);
    void addGraphicsItemForAutomationPoint(AutomationPoint* point);
    void removeGraphicsItemForAutomationPoint(AutomationPoint* point);
    void recomputePath();
    void recomputePathForCombinedBaseValueChanged();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    class Root;
    void paintPointValue(QPainter* painter, AutomationPointGrip* grip, AutomationPointGrip* previous,
        AutomationPointGrip* next) const;
    double slopeTowards(AutomationPointGrip* grip, AutomationPointGrip* other) const;

    std::unique_ptr<Root> mRoot;
    Retained<AutomationCurve> mCurve;
    Retained<AutomationCurve> mHostCurve;
    bool mConnecting = false;
    QHash<AutomationPoint*, AutomationPointGrip*> mGrips;
    QList<CannibalizedPoint> mCannibalized;
    QPainterPath mPath;
};

// The lane of one automation track on one parameter: its curve through the points with their
// grips and shape handles; a click on the curve adds a point, drags move points in time and
// value and reshape segments, a double-click removes a point or toggles an S-curve; every
// gesture is one undo step.
class AutomationMultiCurveWidget : public AutomationTrackGraphicsWidget, public BirdsEyePainter
{
    Q_OBJECT
    Q_INTERFACES(BirdsEyePainter)
public:
    AutomationMultiCurveWidget(AutomationTrack* track, Parameter* parameter, QGraphicsItem* parent = nullptr);
    ~AutomationMultiCurveWidget() override;

    AutomationCurveGraphicsWidget* mainCurveWidget() const { return mMain; }
    // The curves of the same property in the events edited together, drawn pale in this lane.
    QList<AutomationCurveGraphicsWidget*> analogousCurveWidgets() const { return mAnalogous.values(); }
    // The analogous curves, then the lane's own.
    QList<AutomationCurveGraphicsWidget*> curveWidgets() const;
    GrippableItem* activeGrip() const;
    GrippableItem* hoveredGrip() const;
    GrippableItem* addAutomationPoint(const QPointF& widgetPoint);
    void cannibalizeForGrip(AutomationPointGrip* grip);
    const ValueDragMapper& valueDragMapper() const { return mMapper; }
    // What the lane's Copy Curve copies (its own curve) and Delete Curve deletes (its own and the
    // curves of the events edited together), for its menu and the editor's keys alike.
    QList<ManagedObject*> curvesToCopy() const;
    QList<ManagedObject*> curvesToDelete() const;

    ManagedObject* selectionObject() const override;
    QList<ManagedObject*> objects(const QRectF& rect) const override;
    int hitTest(const QPointF& itemPos) const override;
    double start() const override;
    double end() const override;
    TrackGraphicsWidget* trackWidget() const override { return const_cast<AutomationMultiCurveWidget*>(this); }
    void moveSelectionBy(double delta) override;
    QColor backgroundColor() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void paintBirdsEye(QPainter* painter) override;

public slots:
    void updateAnalogousCurves();

protected:
    void updateBulkEditModel(BulkEditModel* model) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    class Owner;
    void setActiveGrip(GrippableItem* grip);
    void activeGripChanged(GrippableItem* grip);
    void setHoveredGrip(GrippableItem* grip);

    MouseDragTracker mDragTracker;
    ValueDragMapper mMapper;
    AutomationCurveGraphicsWidget* mMain;
    QHash<AutomationTrack*, AutomationCurveGraphicsWidget*> mAnalogous;
    BulkEditWatcher* mTrackWatcher;
    BulkEditWatcher* mParameterWatcher;
    std::unique_ptr<Owner> mOwner;
    QPointF mActiveGripPoint;
    bool mPressedOnGrip = false;
    // Guarded: removing the hovered point (double-click, swallowing, undo) must not leave it dangling.
    QPointer<QObject> mHoveredGrip;
};

// One entry per automation track of an audio track, in the track's order and in step with it:
// the lanes and the heads of the track's automation.
class AutomationTrackStackGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    AudioTrack* audioTrack() const;
    void setHighlighted(bool highlighted);
    // The entry of the automation track; null when the stack has none.
    QGraphicsWidget* entryFor(const AutomationTrack* track) const;

public slots:
    void insertAutomationTrackIntoLayout(int index, AutomationTrack* track);
    void removeAutomationTrackFromLayout(AutomationTrack* track);
    void moveAutomationTrackInLayout(AutomationTrack* track);

protected:
    AutomationTrackStackGraphicsWidget(AudioTrack* audioTrack, QGraphicsItem* parent);
    // Makes the entries of the track's automation tracks and follows its changes; called by the
    // subclasses' constructors, since the entries come from virtuals.
    void populate();
    int entryCount() const;
    QGraphicsWidget* entryAt(int index) const;

    virtual QGraphicsWidget* createEntry(AutomationTrack* track) = 0;
    virtual void setEntryHighlighted(QGraphicsWidget* entry, bool highlighted) = 0;

private:
    QPointer<AudioTrack> mAudioTrack;
    QGraphicsLinearLayout* mLayout;
    // The automation track of each entry, looked up only for entries still in the layout.
    QHash<const QGraphicsWidget*, const AutomationTrack*> mTracks;
    bool mHighlighted = false;
};

// The lanes of one audio track's automation tracks on one parameter, in the track's order.
class AutomationTrackContainerGraphicsWidget : public AutomationTrackStackGraphicsWidget
{
    Q_OBJECT
public:
    AutomationTrackContainerGraphicsWidget(AudioTrack* audioTrack, Parameter* parameter, QGraphicsItem* parent = nullptr);

    AutomationMultiCurveWidget* widgetForAutomationTrack(AutomationTrack* track) const;
    QList<AutomationMultiCurveWidget*> lanes() const;

protected:
    QGraphicsWidget* createEntry(AutomationTrack* track) override;
    void setEntryHighlighted(QGraphicsWidget* entry, bool highlighted) override;

private:
    Retained<Parameter> mParameter;
};

class TrackHeadGraphicsWidget;
class SimpleLabelGraphicsItem;

// The name lines of an automation head and of a profiler graph head: the automated object's
// name over the property's, set as the head's layout with a stretch below them.
void addAutomationHeadLabels(QGraphicsWidget* head, SimpleLabelGraphicsItem* owner, SimpleLabelGraphicsItem* property);
// The widget whose shown rows changed takes its new height at once, and so does each widget
// above it that lays it out: the heads and lanes below move down before anything paints.
void settleHeightUpward(QGraphicsWidget* widget);
// The owner line takes the name before its last ": " (trimmed), the property line the rest;
// without the separator the property line takes the whole name.
void setAutomationHeadName(SimpleLabelGraphicsItem* owner, SimpleLabelGraphicsItem* property, const QString& name);
// The owner line shows only with a text and above 44 pixels, and takes no room while hidden.
void fitAutomationHeadLabels(QGraphicsWidget* head, SimpleLabelGraphicsItem* owner, SimpleLabelGraphicsItem* property, int height);

// The head of an automation track: the automated object's name over the property's, and a ruler
// band at the right edge with the property's grid lines and its range.
class AutomationTrackHeadGraphicsWidget : public TrackHeadGraphicsWidget
{
    Q_OBJECT
public:
    AutomationTrackHeadGraphicsWidget(AutomationTrack* track, QGraphicsItem* parent = nullptr);

    SimpleLabelGraphicsItem* ownerLabel() const { return mOwnerLabel; }
    SimpleLabelGraphicsItem* propertyLabel() const { return mPropertyLabel; }
    QColor backgroundColor() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateTrackName(const QString& name);
    void updateTrackHeight(int height) override;

private:
    SimpleLabelGraphicsItem* mOwnerLabel;
    SimpleLabelGraphicsItem* mPropertyLabel;
};

// The heads of one audio track's automation tracks in the heads column, in step with its lanes.
class AutomationTrackHeadContainerGraphicsWidget : public AutomationTrackStackGraphicsWidget
{
    Q_OBJECT
public:
    AutomationTrackHeadContainerGraphicsWidget(AudioTrack* audioTrack, QGraphicsItem* parent = nullptr);

    int headCount() const;
    TrackHeadGraphicsWidget* headAt(int index) const;
    TrackHeadGraphicsWidget* headForAutomationTrack(AutomationTrack* track) const;

protected:
    QGraphicsWidget* createEntry(AutomationTrack* track) override;
    void setEntryHighlighted(QGraphicsWidget* entry, bool highlighted) override;
};
