/*
 * Draws and edits the automation lanes of an audio track and lays out the heads beside them. A
 * lane paints its own curve and, pale beneath it, those of the events edited together; the curve
 * widgets hold paths and grips but paint nothing. A press makes a grip current on the lane's root,
 * which passes the choice to the equivalent grip of each curve, and moves edit those grips until
 * the release clears them. Model changes come back as signals that end in recomputePath, which
 * places the grips and rebuilds the path. The stacks keep one entry per automation track.
 */
#include "EventEditor/AutomationLanes.h"
#include "AppStyleProperties.h"
#include "CurveStrategy.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Controls/SimpleLabelGraphicsItem.h"

#include "BulkEditWatcher.h"

#include "Command.h"
#include "Commands/CopyCommands.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/SplitCommands.h"
#include "Commands/TimelineCommands.h"
#include "Entity.h"
#include "AssetBrowser/AssetCommands.h"
#include "CurveShape.h"
#include "EditorSettings.h"
#include "EventEditor/MarkerItems.h"
#include "EventEditor/TrackHeadsGraphicsView.h"
#include "Framework/SelectionTint.h"
#include "ManagedObjectSelectionModel.h"
#include "ManagedProperty.h"
#include "MergingUndoMacroCommand.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/NewObject.h"
#include "Model/Parameter.h"
#include "Model/PropertyDescriptor.h"
#include "Model/Ruler.h"
#include "MousePressCounter.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerTrackItems.h"
#include "UndoMacroScope.h"

#include <QAction>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

constexpr double GripSize = 12.0;
constexpr double CurveHitDistance = 6.0;

// Runs the edits as one macro that merges with the other macros of the same mouse press.
template <typename Work> void gestureMacro(const QString& text, Work work)
{
    // The press count is the key for merging: the moves of one drag share it, and the next press
    // starts a new undo step.
    UndoMacroScope scope(text, new MergingUndoMacroCommand(MousePressCounter::instance()->count(), nullptr));
    work();
}

QRectF gripRect(const QPointF& centre)
{
    return QRectF(centre.x() - GripSize / 2, centre.y() - GripSize / 2, GripSize, GripSize);
}

// The shape's height fraction at the handle's width fraction.
float midpointFraction(const CurveShape& shape)
{
    // A plain segment has its handle halfway along: shape 0 gives 1 / (1 + 1) = 0.5, shape 1 gives
    // 1 / 33.33 = 0.03 and shape -1 gives 0.97. An S has its first handle at a quarter: shape 0
    // gives 0.25, 0.5 gives 0.5^2 * 0.5 = 0.125 and -1 gives 1.75 * 0.25 = 0.4375. The two S
    // branches meet at 0.25, so the handle does not jump when the shape changes sign.
    const float s = shape.shape();
    if (shape.isSCurve)
        return s > 0 ? std::pow(0.5f, 2 * s + 1) * 0.5f : (1 - 0.75f * s) * 0.25f;
    return 1.0f / (std::pow(32.333336f, s) + 1.0f);
}

// The inverse of midpointFraction for the shape's family.
float shapeForFraction(const CurveShape& shape, float f)
{
    // The test finds the branch that midpointFraction used: below 0.25 the shape is positive. For
    // f = 0.125 the result is (log2(4) - 1) / 2 = 0.5, for f = 0.4375 it is -0.375 / 0.375 = -1. A
    // fraction of 0 or 1 gives an infinite shape or one out of range, so the caller has to clamp.
    if (shape.isSCurve)
        return 2 * f < 0.5f ? (std::log2(1.0f / (2 * f)) - 1) * 0.5f : (0.5f - 2 * f) / 0.375f;
    return std::log(1.0f / f - 1.0f) / std::log(32.333336f);
}

// A stack that gained or lost an entry takes its new height, and so does the column or area
// that holds it (which sizes itself only when its rows are rebuilt).
void growWithLayout(QGraphicsWidget* stack, QGraphicsLinearLayout* layout)
{
    // The width is kept and only the height follows the preferred size. The climb ends at the
    // first ancestor without a layout, which keeps its size.
    layout->activate();
    stack->resize(stack->size().width(), stack->effectiveSizeHint(Qt::PreferredSize).height());
    // Up through the row that holds the stack to the column or area that holds the row.
    for (QGraphicsWidget* owner = stack->parentWidget(); owner && owner->layout(); owner = owner->parentWidget()) {
        owner->layout()->activate();
        owner->resize(owner->size().width(), owner->effectiveSizeHint(Qt::PreferredSize).height());
    }
}

} // namespace

// --- AutomationTrackGraphicsWidget

AutomationTrackGraphicsWidget::AutomationTrackGraphicsWidget(
    AutomationTrack* track, Parameter* parameter, QGraphicsItem* parent)
    : TrackGraphicsWidget(track, parameter, parent)
{
    // This connection is made before the one by which a derived curve widget rebuilds its path on
    // the same signal. Qt calls slots in the order of connection, so the cached curve is dropped
    // before valueToY reads it again.
    if (track)
        connect(track, &AutomationTrack::propertyDescriptorChanged, this, [this] { mValueCurveKnown = false; });
}

CurveStrategyPointer AutomationTrackGraphicsWidget::valueCurve() const
{
    // Null is a valid result as well, hence the separate flag: a test of the pointer would ask a
    // track without a curve again on each call.
    if (!mValueCurveKnown) {
        AutomationTrack* shown = automationTrack();
        mValueCurve = shown ? shown->valueCurve() : nullptr;
        mValueCurveKnown = true;
    }
    return mValueCurve;
}

AutomationTrack* AutomationTrackGraphicsWidget::automationTrack() const
{
    return qobject_cast<AutomationTrack*>(track());
}

double AutomationTrackGraphicsWidget::usableHeight() const
{
    return boundingRect().height() - 2 * curveMargin();
}

// The value curve turns a value into a place on its x axis, and the share of that axis becomes a
// height above the lower margin. With a height of 100, a margin of 8 and a share of 0.25 the
// result is 100 - 8 - 0.25 * 84 = 71. Without a curve, or with one whose ends coincide, each value
// lies on the lower margin, which also avoids a division by zero.
double AutomationTrackGraphicsWidget::valueToY(float value) const
{
    const double h = boundingRect().height();
    const double m = curveMargin();
    const CurveStrategyPointer& curve = valueCurve();
    if (!curve || curve->endX() == curve->startX())
        return h - m;
    const double t = (curve->positionAt(value) - curve->startX()) / (curve->endX() - curve->startX());
    return h - m - t * usableHeight();
}

// Reverses valueToY: in a lane 100 high with a margin of 8, y = 71 gives (100 - 8 - 71) / 84 =
// 0.25 of the axis. A y inside a margin gives a share below 0 or above 1, which is passed on
// unclamped. A lane no higher than its margins has no scale, so the answer is 0.
float AutomationTrackGraphicsWidget::yToValue(double y) const
{
    const CurveStrategyPointer& curve = valueCurve();
    const double u = usableHeight();
    if (!curve || u <= 0)
        return 0.0f;
    const double h = boundingRect().height();
    return curve->valueAt(float(curve->startX() + (curve->endX() - curve->startX()) * (h - curveMargin() - y) / u));
}

// --- AutomationPointGrip

AutomationPointGrip::AutomationPointGrip(AutomationPoint* point, AutomationCurveGraphicsWidget* curve)
    : GrippableObject(curve->root())
    , mPoint(point)
    , mCurve(curve)
{
    // Owned as child grips, deleted with this one.
    mShapeGrips = { new AutomationShapeGrip(point, 0, this), new AutomationShapeGrip(point, 1, this) };
    updateGeometry();
}

// Without a selection model, or once the point is gone, the grip counts as unselected.
// cannibalizeWithin uses the answer to spare the points that move with the drag.
bool AutomationPointGrip::isSelected() const
{
    ManagedObjectSelectionModel* model = mCurve->selectionModel();
    return model && mPoint && model->selection().contains(mPoint.get());
}

QString AutomationPointGrip::valueText() const
{
    AutomationTrack* track = mCurve->automationTrack();
    const float value = mPoint ? mPoint->value() : 0.0f;
    if (PropertyDescriptor* descriptor = track ? track->propertyDescriptor() : nullptr)
        return descriptor->valueToString(double(value));
    return QString::number(double(value), 'f', 2);
}

// Places a single grip from the model. recomputePath sets the same geometry for all the grips from
// values it has already read, so a change to the rule here has to be made there too.
GrippableItem::Geometry AutomationPointGrip::computeGeometry() const
{
    if (!mPoint)
        return { QRectF(), QPointF(), false };
    const QPointF p(mCurve->xOf(mPoint->position()), mCurve->valueToY(mPoint->value()));
    return { gripRect(p), p, true };
}

void AutomationPointGrip::paint(QPainter* painter)
{
    painter->save();
    // The lane paints the grips with its curve's pen still set, so a point takes the colour of its
    // curve; the grip of the running gesture turns white.
    const QColor colour = currentGripOfOwner() == this ? QColor(Qt::white) : painter->pen().color();
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    // The square of 12 pixels holds a dot of 7, and the ring of a selected point is 8.5 wide; the
    // rest only widens the target for the mouse.
    painter->drawEllipse(rect().adjusted(2.5, 2.5, -2.5, -2.5));
    if (isSelected()) {
        const QString key = isItemInActiveEditorArea(mCurve) ? QStringLiteral("ControlStrip.Selection")
                                                         : QStringLiteral("ControlStrip.InactiveSelection");
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(styleColor(key), 2));
        painter->drawEllipse(rect().adjusted(1.75, 1.75, -1.75, -1.75));
    }
    painter->restore();
}

void AutomationPointGrip::remove()
{
    // Point and curve are copied to locals because deleting the point can make the curve widget
    // delete this grip, after which no member may be read.
    AutomationPoint* point = mPoint;
    if (!point)
        return;
    AutomationCurve* curve = mCurve->automationCurve();
    gestureMacro(QStringLiteral("Remove Automation Point"), [&] {
        point->deleteObject();
        if (curve && curve->automationPoints().isEmpty())
            curve->deleteObject();
    });
}

// --- AutomationShapeGrip

AutomationShapeGrip::AutomationShapeGrip(AutomationPoint* point, int index, AutomationPointGrip* parent)
    : GrippableObject(parent)
    , mPoint(point)
    , mIndex(index)
{
    updateGeometry();
}

AutomationPoint* AutomationShapeGrip::point() const
{
    return mPoint;
}

AutomationPoint* AutomationShapeGrip::nextPoint() const
{
    return mNextGrip ? mNextGrip->point() : nullptr;
}

void AutomationShapeGrip::setNextGrip(AutomationPointGrip* grip)
{
    // Reassigning the same grip would still renew the guard's reference: paths are rebuilt often.
    if (mNextGrip != grip)
        mNextGrip = grip;
}

AutomationCurveGraphicsWidget* AutomationShapeGrip::curveWidget() const
{
    return static_cast<AutomationPointGrip*>(parentGrip())->curveWidget();
}

QPointF AutomationShapeGrip::positionOfPoint(AutomationPoint* point) const
{
    AutomationCurveGraphicsWidget* curve = curveWidget();
    return point ? QPointF(curve->xOf(point->position()), curve->valueToY(point->value())) : QPointF();
}

QPointF AutomationShapeGrip::handlePosition() const
{
    if (!mPoint || !mNextGrip)
        return QPointF();
    return handleBetween(mPoint->effectiveCurveShape(), parentGrip()->position(), mNextGrip->position());
}

// Turns the height fraction into a place between two point grips. A plain segment has one handle
// at half its width; an S has two, at a quarter and three quarters, with heights c and 1 - c,
// mirrored about the middle. From (0, 100) to (100, 20) with an S shape of 0.5, c is 0.125 and the
// handles land at (25, 90) and (75, 30).
QPointF AutomationShapeGrip::handleBetween(const CurveShape& shape, const QPointF& p, const QPointF& q) const
{
    const float c = midpointFraction(shape);
    double fx = 0.5;
    double fy = c;
    if (shape.isSCurve) {
        fx = mIndex == 0 ? 0.25 : 0.75;
        fy = mIndex == 0 ? c : 1 - c;
    }
    return QPointF(p.x() + fx * (q.x() - p.x()), p.y() + fy * (q.y() - p.y()));
}

GrippableItem::Geometry AutomationShapeGrip::computeGeometry() const
{
    // Reads the two point grips' positions, which the curve widget updates first.
    if (!mPoint || !mNextGrip)
        return { QRectF(), QPointF(), false };
    return geometryBetween(mPoint->effectiveCurveShape(), parentGrip()->position(), mNextGrip->position());
}

GrippableItem::Geometry AutomationShapeGrip::geometryBetween(
    const CurveShape& shape, const QPointF& p, const QPointF& q) const
{
    // With less than 6 pixels between the two heights the handle would have hardly any way to
    // travel, so it is hidden. The second handle is for an S only.
    const bool shown = std::abs(q.y() - p.y()) >= 6.0 && (mIndex == 0 || shape.isSCurve);
    if (!shown)
        return { QRectF(), QPointF(), false };
    const QPointF h = handleBetween(shape, p, q);
    return { gripRect(h), h, true };
}

void AutomationShapeGrip::paint(QPainter* painter)
{
    painter->save();
    QPen pen = painter->pen();
    pen.setWidthF(2);
    pen.setJoinStyle(Qt::MiterJoin);
    if (currentGripOfOwner() == this)
        pen.setColor(Qt::white);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QRectF r = rect().adjusted(2.5, 2.5, -2.5, -2.5);
    const QPointF c = r.center();
    painter->drawPolygon(QPolygonF({ QPointF(c.x(), r.top()), QPointF(r.right(), c.y()), QPointF(c.x(), r.bottom()),
        QPointF(r.left(), c.y()), QPointF(c.x(), r.top()) }));
    painter->restore();
}

// Turns a height within the segment into a shape. With the point at y = 100, the next at 20 and q
// at 80, r is 20 / 80 = 0.25, and a plain segment gets ln(3) / ln(32.33) = 0.32. The second handle
// of an S lies at 1 - c, so its r is mirrored first. Clamping to -1..1 also catches the infinite
// results at r = 0 and r = 1, and a level segment is refused because it has no height to divide
// by.
void AutomationShapeGrip::changeCurveShape(const QPointF& q)
{
    if (!mPoint || !nextPoint())
        return;
    const QPointF p = positionOfPoint(mPoint);
    const QPointF n = positionOfPoint(nextPoint());
    if (n.y() == p.y())
        return;
    double r = std::clamp((q.y() - p.y()) / (n.y() - p.y()), 0.0, 1.0);
    if (mIndex == 1)
        r = 1 - r;
    const CurveShape shape = mPoint->effectiveCurveShape();
    const float s = std::clamp(shapeForFraction(shape, float(r)), -1.0f, 1.0f);
    gestureMacro(QStringLiteral("Change Curve Shape"), [&] { mPoint->setCurveShape(s); });
}

// Deletes nothing: it switches the segment between the plain and the S form. The shape is reset
// with it, to 0.5 for an S and 0 for a plain segment, because the same number means another handle
// height in the other form.
void AutomationShapeGrip::remove()
{
    if (!mPoint)
        return;
    gestureMacro(QStringLiteral("Change Curve Shape"), [&] {
        const bool sCurve = !mPoint->isSCurve();
        mPoint->setIsSCurve(sCurve);
        mPoint->setCurveShape(sCurve ? 0.5f : 0.0f);
    });
}

// --- AutomationCurveGraphicsWidget

// The root of the curve's grips: it has no geometry, and a change of its current grip ends
// the gesture's swallowed-point records.
class AutomationCurveGraphicsWidget::Root : public GrippableItemOwner
{
public:
    explicit Root(AutomationCurveGraphicsWidget* widget)
        : mWidget(widget)
    {
    }
    void currentGripChanged(GrippableItem* grip) override
    {
        Q_UNUSED(grip);
        mWidget->mCannibalized.clear();
        mWidget->update();
    }

private:
    AutomationCurveGraphicsWidget* mWidget;
};

AutomationCurveGraphicsWidget::AutomationCurveGraphicsWidget(
    AutomationTrack* track, Parameter* parameter, QGraphicsItem* parent)
    : AutomationTrackGraphicsWidget(track, parameter, parent)
    , mRoot(std::make_unique<Root>(this))
{
    setFlag(ItemIsFocusable);
    if (track) {
        // The signal may bring a curve of another parameter; connectToAutomationCurve keeps only
        // that of this parameter or of its host timeline.
        connect(track, &AutomationTrack::automationCurveAdded, this, &AutomationCurveGraphicsWidget::connectToAutomationCurve);
        connect(track, &AutomationTrack::automationCurveRemoved, this,
            &AutomationCurveGraphicsWidget::disconnectFromAutomationCurve);
        connect(track, &AutomationTrack::combinedBaseValueChanged, this,
            &AutomationCurveGraphicsWidget::recomputePathForCombinedBaseValueChanged);
        connect(track, &AutomationTrack::propertyDescriptorChanged, this, &AutomationCurveGraphicsWidget::recomputePath);
    }
    // Grips and path are stored in pixels, so a new size makes them stale, just as a new ruler
    // scale does.
    connect(this, &QGraphicsWidget::geometryChanged, this, &AutomationCurveGraphicsWidget::recomputePath);
    if (Ruler* scale = ruler())
        connect(scale, &Ruler::scaleChanged, this, &AutomationCurveGraphicsWidget::recomputePath);
    if (EditorSettings* settings = EditorSettings::instance())
        connect(settings, &EditorSettings::showAutomationPointValuesChanged, this,
            &AutomationCurveGraphicsWidget::recomputePath);
    if (track) {
        // The signals tell only of later curves. Those that exist already are picked up here, the
        // parameter's own and then the host timeline's.
        connectToAutomationCurve(track->automationCurveForParameter(parameter));
        Parameter* host = parameter ? parameter->hostTimeline() : nullptr;
        if (host && host != parameter)
            connectToAutomationCurve(track->automationCurveForParameter(host));
    }
    recomputePath();
}

AutomationCurveGraphicsWidget::~AutomationCurveGraphicsWidget()
{
    // The map only points to the grips, which hang on the root, so it is emptied before the root
    // goes.
    mGrips.clear();
    mRoot.reset();
}

GrippableItemOwner* AutomationCurveGraphicsWidget::root() const
{
    return mRoot.get();
}

Ruler* AutomationCurveGraphicsWidget::ruler() const
{
    // Drawn on the lane's axis.
    if (auto* lane = dynamic_cast<TrackGraphicsWidget*>(parentItem()))
        return lane->ruler();
    return TrackGraphicsWidget::ruler();
}

double AutomationCurveGraphicsWidget::xOf(double position) const
{
    const Ruler* scale = ruler();
    return scale ? scale->pixelOf(position) : position;
}

// The lane strokes path() and paints the grips itself, so that the curves edited together, its own
// curve and the value texts stack in a fixed order.
void AutomationCurveGraphicsWidget::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}

void AutomationCurveGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // An ignored press goes on to the lane underneath, which runs the gesture.
    event->ignore();
}

void AutomationCurveGraphicsWidget::connectToAutomationCurve(AutomationCurve* curve)
{
    if (!curve)
        return;
    if (curve->parameter() != parameter()) {
        // A sub-timeline follows its host timeline's curve at its two ends.
        Parameter* axis = parameter();
        Parameter* host = axis ? axis->hostTimeline() : nullptr;
        // Curves of unrelated parameters are dropped here. The host's curve gets no grips: only
        // its values at two places are read, so a change of values is all that is listened to.
        if (!host || host == axis || curve->parameter() != host)
            return;
        if (mHostCurve && mHostCurve.get() != curve)
            disconnect(mHostCurve.get(), nullptr, this, nullptr);
        mHostCurve.reset(curve);
        connect(curve, &AutomationCurve::valuesForRangeChanged, this, &AutomationCurveGraphicsWidget::recomputePath,
            Qt::UniqueConnection);
        recomputePath();
        return;
    }
    // The old curve's grips have to go before the new curve takes its place, or they would stay in
    // the map among the new ones.
    if (mCurve && mCurve.get() != curve)
        disconnectFromAutomationCurve(mCurve);
    mCurve.reset(curve);
    // The same curve may arrive twice, from the constructor and from the track's signal. The
    // unique connections and the duplicate check in addGraphicsItemForAutomationPoint leave
    // nothing doubled.
    connect(curve, &AutomationCurve::automationPointAdded, this,
        &AutomationCurveGraphicsWidget::addGraphicsItemForAutomationPoint, Qt::UniqueConnection);
    connect(curve, &AutomationCurve::automationPointRemoved, this,
        &AutomationCurveGraphicsWidget::removeGraphicsItemForAutomationPoint, Qt::UniqueConnection);
    connect(curve, &AutomationCurve::valuesForRangeChanged, this, &AutomationCurveGraphicsWidget::recomputePath,
        Qt::UniqueConnection);
    // One path for all the points, not one per point.
    mConnecting = true;
    for (AutomationPoint* point : curve->automationPoints())
        addGraphicsItemForAutomationPoint(point);
    mConnecting = false;
    recomputePath();
}

// The parameter's own curve loses its grips and its connections, the host's curve only its
// connection. A curve that is neither is ignored, as it may belong to another parameter.
void AutomationCurveGraphicsWidget::disconnectFromAutomationCurve(AutomationCurve* curve)
{
    if (curve && curve == mHostCurve.get()) {
        disconnect(curve, nullptr, this, nullptr);
        mHostCurve.reset();
        recomputePath();
        return;
    }
    if (!curve || curve != mCurve.get())
        return;
    const QList<AutomationPointGrip*> grips = mGrips.values();
    // The map is emptied before the grips are deleted, so that no lookup in between finds a dying
    // one.
    mGrips.clear();
    qDeleteAll(grips);
    disconnect(curve, nullptr, this, nullptr);
    mCurve.reset();
    recomputePath();
}

void AutomationCurveGraphicsWidget::addGraphicsItemForAutomationPoint(AutomationPoint* point)
{
    if (!point || mGrips.contains(point))
        return;
    auto* grip = new AutomationPointGrip(point, this);
    mGrips.insert(point, grip);
    if (!mConnecting)
        recomputePath();
}

void AutomationCurveGraphicsWidget::removeGraphicsItemForAutomationPoint(AutomationPoint* point)
{
    // take gives null for an unknown point, and deleting null does nothing. The path is rebuilt at
    // once because the handles of the point before have to be led to a new next grip.
    delete mGrips.take(point);
    recomputePath();
}

QList<AutomationPointGrip*> AutomationCurveGraphicsWidget::gripsInPositionOrder() const
{
    // Sorts by the stored pixel places, so the order is that of the last recomputePath.
    QList<AutomationPointGrip*> grips = mGrips.values();
    std::stable_sort(grips.begin(), grips.end(),
        [](AutomationPointGrip* a, AutomationPointGrip* b) { return a->position().x() < b->position().x(); });
    return grips;
}

namespace {

// Reads the values of many objects of one entity by property index, looked up once, instead of
// by name for each read; an object of another entity or a value of another type is read by name.
class PropertyReader
{
public:
    explicit PropertyReader(const QByteArray& name)
        : mName(name)
    {
    }

    template <typename T> T read(const ManagedObject* object)
    {
        const Entity* entity = object->entity();
        if (entity && entity != mEntity) {
            mEntity = entity;
            mIndex = entity->propertyIndex(mName);
        }
        const QVector<ManagedProperty*>& properties = object->properties();
        // The cast to unsigned turns a negative index into a huge number, so one comparison
        // rejects both a negative index and one past the end.
        if (entity && uint(mIndex) < uint(properties.size())) {
            const QVariant& value = properties.at(mIndex)->value();
            if (value.userType() == qMetaTypeId<T>())
                return value.value<T>();
        }
        return object->propertyValue<T>(mName);
    }

private:
    QByteArray mName;
    const Entity* mEntity = nullptr;
    int mIndex = -1;
};

} // namespace

// Works in an order that matters: the point grips are placed first, then the shape handles between
// them, then the two ends of the line, and last the path through all of it. Changes of values,
// points, curve, ruler and size all lead here.
void AutomationCurveGraphicsWidget::recomputePath()
{
    // Each point's values are read once: the grips, the handles and the path share them.
    struct Entry
    {
        double position;
        AutomationPointGrip* grip;
        QPointF at;
        CurveShape shape;
    };
    QVector<Entry> order;
    order.reserve(mGrips.size());
    const Ruler* scale = ruler();
    // The point's position, value and shape (as AutomationPoint reads them), thousands at a time.
    PropertyReader positions("position");
    PropertyReader values("value");
    PropertyReader shapes("curveShape");
    PropertyReader sCurves("isSCurve");
    for (AutomationPointGrip* grip : qAsConst(mGrips)) {
        if (AutomationPoint* point = grip->point()) {
            const double position = positions.read<double>(point);
            const double x = scale ? scale->pixelOf(position) : position;
            order.append({ position, grip, QPointF(x, valueToY(values.read<float>(point))),
                CurveShape(shapes.read<float>(point), sCurves.read<bool>(point)) });
        }
    }
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.position < b.position; });
    QList<AutomationPointGrip*> grips;
    grips.reserve(order.size());
    for (const Entry& entry : qAsConst(order)) {
        entry.grip->setGeometry({ gripRect(entry.at), entry.at, true });
        grips.append(entry.grip);
    }
    // Then each shape handle between its point's grip and the next one.
    for (int i = 0; i < order.size(); ++i) {
        // The last point has no next grip, so its handles are hidden.
        AutomationPointGrip* next = i + 1 < order.size() ? order.at(i + 1).grip : nullptr;
        for (AutomationShapeGrip* handle : order.at(i).grip->shapeGrips()) {
            handle->setNextGrip(next);
            handle->setGeometry(next ? handle->geometryBetween(order.at(i).shape, order.at(i).at, order.at(i + 1).at)
                                     : GrippableItem::Geometry { QRectF(), QPointF(), false });
        }
    }
    const double right = boundingRect().right();
    QPointF startPoint;
    QPointF endPoint;
    Parameter* axis = parameter();
    // Decides how the line reaches the lane's edges. A host curve supplies both ends. Without one,
    // an empty lane or one whose parameter has another host timeline starts and ends at the
    // property's base value. Otherwise the first and last points extend level: points at y = 40
    // and y = 70 give a start at 40 and an end at 70.
    const bool hosted = axis && axis->hostTimeline() != axis;
    if (mHostCurve && axis) {
        // The host timeline's automation where the sub-timeline begins and ends.
        startPoint = QPointF(0, valueToY(mHostCurve->valueAt(axis->hostStartPosition())));
        endPoint = QPointF(right, valueToY(mHostCurve->valueAt(axis->hostEndPosition())));
    } else if (grips.isEmpty() || hosted) {
        AutomationTrack* shown = automationTrack();
        const double y = valueToY(shown ? shown->combinedBaseValue().toFloat() : 0.0f);
        startPoint = QPointF(0, y);
        endPoint = QPointF(right, y);
    } else {
        startPoint = QPointF(0, grips.first()->position().y());
        endPoint = QPointF(right, grips.last()->position().y());
    }
    QPainterPath path(startPoint);
    if (!grips.isEmpty()) {
        path.lineTo(grips.first()->position());
        for (int i = 0; i + 1 < order.size(); ++i)
            order.at(i).shape.appendToPath(path, order.at(i).at, order.at(i + 1).at);
    }
    // A last point beyond the right edge has already taken the path past its end; a line back
    // would break the left-to-right order that pathPartWithin relies on.
    if (path.currentPosition().x() < endPoint.x())
        path.lineTo(endPoint);
    mPath = path;
    if (QGraphicsItem* lane = parentItem())
        lane->update();
    update();
}

void AutomationCurveGraphicsWidget::recomputePathForCombinedBaseValueChanged()
{
    // The base value draws only the level line of a lane without a host curve whose own curve
    // has no points (or that shows a sub-timeline). While the event plays, the base value of an
    // automated property follows the playhead: its curve is not drawn again for that.
    Parameter* axis = parameter();
    if (mHostCurve && axis)
        return;
    const bool hosted = axis && axis->hostTimeline() != axis;
    const bool hasPoints = std::any_of(mGrips.cbegin(), mGrips.cend(), [](AutomationPointGrip* grip) { return grip->point(); });
    if (hasPoints && !hosted)
        return;
    recomputePath();
}

// Finds the curve's y at p.x by area instead of solving the segments. The region between the path
// and the top edge is cut with a column one pixel wide, and the bottom of the cut is the curve: a
// level curve at y = 30 leaves a cut from 0 to 30, so the answer is 30. Where the curve slopes, it
// is the lowest place within that pixel. Beside the path the cut is empty and the widget's bottom
// is returned.
QPointF AutomationCurveGraphicsWidget::pointOnCurveAt(const QPointF& p) const
{
    QPainterPath region = mPath;
    const QRectF bounds = mPath.controlPointRect();
    region.lineTo(bounds.right(), 0);
    region.lineTo(bounds.left(), 0);
    region.closeSubpath();
    QPainterPath column;
    column.addRect(QRectF(p.x(), 0, 1, boundingRect().height()));
    const QRectF hit = region.intersected(column).controlPointRect();
    return QPointF(p.x(), hit.isNull() ? boundingRect().height() : hit.bottom());
}

// Returns the grip of the new point, or null without a ruler, track or parameter or when no point
// came about. A missing curve is made in the same macro as the point, so one undo takes both away.
GrippableItem* AutomationCurveGraphicsWidget::addAutomationPoint(const QPointF& widgetPoint)
{
    const Ruler* scale = ruler();
    AutomationTrack* shown = automationTrack();
    if (!scale || !shown || !parameter())
        return nullptr;
    AutomationPoint* added = nullptr;
    gestureMacro(QStringLiteral("Add Automation Point"), [&] {
        if (!mCurve) {
            Parameter* axis = parameter();
            const ManagedObjectPtr curve = createNewObject(shown, QStringLiteral("AutomationCurve"),
                [&](ManagedObject* made) {
                    qobject_cast<AutomationCurve*>(made)->setParameterAndAutomationTrack(axis, shown);
                });
            Q_UNUSED(curve);
        }
        // Nothing here assigns mCurve: connectToAutomationCurve does that when the track reports
        // the new curve. It is therefore read again after the creation and may still be null.
        AutomationCurve* curve = mCurve;
        if (!curve)
            return;
        // Reverses the ruler: with 0.01 units per pixel and a minimum of 2, x = 150 gives a
        // position of 3.5.
        const double position = scale->scaleRatio() * widgetPoint.x() + scale->minimum();
        const float value = yToValue(widgetPoint.y());
        const ManagedObjectPtr point = createNewObject(curve, QStringLiteral("AutomationPoint"), [&](ManagedObject* made) {
            auto* p = qobject_cast<AutomationPoint*>(made);
            // Position and value are set before the point joins the curve, because joining leads
            // to its grip and a new path, which read them.
            p->setPosition(position);
            p->setValue(value);
            curve->addAutomationPoint(p);
        });
        added = qobject_cast<AutomationPoint*>(point.data());
    });
    return added ? gripForPoint(added) : nullptr;
}

// Deletes the unselected points inside the swept intervals and records each; a record that lies
// outside them becomes a point again. Called on each move, this lets a drag swallow points and
// give them back when it retreats. With an interval of 3.5 to 5.0 a point at 4.2 vanishes; once
// the interval has shrunk to 3.5 to 4.0 the point is made anew with its old position, value and
// shape.
void AutomationCurveGraphicsWidget::cannibalizeWithin(const QList<QPair<double, double>>& intervals)
{
    AutomationCurve* curve = mCurve;
    if (!curve)
        return;
    const auto inside = [&](double position) {
        for (const auto& interval : intervals) {
            if (interval.first <= position && position <= interval.second)
                return true;
        }
        return false;
    };
    gestureMacro(QStringLiteral("Cannibalize Automation Point"), [&] {
        // Deleting a point can change mGrips through the curve's signal, so the loop runs over a
        // copy.
        const QList<AutomationPointGrip*> grips = mGrips.values();
        for (AutomationPointGrip* grip : grips) {
            AutomationPoint* point = grip->point();
            // The dragged grip and the selected points move together and must not swallow one
            // another.
            if (!point || grip == mRoot->currentGrip() || grip->isSelected() || !inside(point->position()))
                continue;
            mCannibalized.append({ point->position(), point->value(), point->curveShape(), point->isSCurve() });
            point->deleteObject();
        }
        // The index stands still after a removal, because the next record has moved into that
        // place.
        for (int i = 0; i < mCannibalized.size();) {
            const CannibalizedPoint record = mCannibalized.at(i);
            if (inside(record.position)) {
                ++i;
                continue;
            }
            const ManagedObjectPtr made = createNewObject(curve, QStringLiteral("AutomationPoint"), [&](ManagedObject* o) {
                auto* p = qobject_cast<AutomationPoint*>(o);
                p->setPosition(record.position);
                p->setValue(record.value);
                p->setCurveShape(record.curveShape);
                p->setIsSCurve(record.isSCurve);
                curve->addAutomationPoint(p);
            });
            Q_UNUSED(made);
            mCannibalized.removeAt(i);
        }
    });
}

// The result is 0 when a neighbour or the ruler is missing, so the first and last points count as
// level on their open side. The ruler's ratio turns a slope per unit of position into one per
// pixel of width.
double AutomationCurveGraphicsWidget::slopeTowards(AutomationPointGrip* grip, AutomationPointGrip* other) const
{
    const Ruler* scale = ruler();
    if (!grip || !other || !mCurve || !scale || !grip->point() || !other->point())
        return 0.0;
    return usableHeight() * mCurve->slopeAt(grip->point(), other->point(), grip->point()->position()) * scale->scaleRatio();
}

void AutomationCurveGraphicsWidget::paintPointValues(QPainter* painter, GrippableItem* hovered) const
{
    const QList<AutomationPointGrip*> grips = gripsInPositionOrder();
    if (grips.isEmpty())
        return;
    QFont font = painter->font();
    font.setPixelSize(10);
    painter->setFont(font);
    EditorSettings* settings = EditorSettings::instance();
    for (int i = 0; i < grips.size(); ++i) {
        // With the setting on, each point in view shows its value; otherwise only the one under
        // the mouse does. value() gives null past either end of the list, which slopeTowards
        // treats as a level neighbour.
        if (settings && settings->boolPropertyValue("showAutomationPointValues")) {
            paintPointValue(painter, grips.at(i), grips.value(i - 1), grips.value(i + 1));
        } else if (grips.at(i) == hovered) {
            paintPointValue(painter, grips.at(i), grips.value(i - 1), grips.value(i + 1));
            break;
        }
    }
}

void AutomationCurveGraphicsWidget::paintPointValue(
    QPainter* painter, AutomationPointGrip* grip, AutomationPointGrip* previous, AutomationPointGrip* next) const
{
    const QRectF bounds = boundingRect();
    const QPointF p = grip->position();
    if (p.x() < bounds.left() || p.x() > bounds.right())
        return;
    const QString text = grip->valueText();
    const double w = QFontMetricsF(painter->font()).horizontalAdvance(text);
    const double b = slopeTowards(grip, previous);
    const double c = slopeTowards(grip, next);
    const QRectF r = grip->rect();
    const double l = std::floor(bounds.height());
    // The text is 10 pixels high, like the font the caller sets; one pixel more keeps it off the
    // grip.
    const QPointF above(p.x() - w / 2, r.top() - 11);
    const QPointF below(p.x() - w / 2, r.bottom() + 1);
    const QPointF right(r.right() + 1, p.y() - 5);
    const QPointF left(r.left() - w - 1, p.y() - 5);
    QPointF at;
    // Picks the side by the slopes towards the previous point (b) and the next (c) and by the room
    // left. On a level stretch both are 0 and the text goes above: a point at y = 30 has its
    // grip's top at 24 and the text's at 13. At y = 10 the grip's top is 4, less than the 11
    // pixels needed, and as neither slope is steep the text goes below, at 17.
    if (b >= -0.2 && c <= 0.2)
        at = r.top() >= 11 ? above : c <= -0.8 ? right : b >= 0.8 ? left : below;
    else
        at = r.bottom() <= l - 11 ? below : c >= 0.8 ? right : b <= -0.8 ? left : above;
    // The place is rounded to whole pixels, then pushed back inside at the sides, so that the
    // value of a point near an edge stays readable.
    QRectF label(QPointF(std::round(at.x()), std::round(at.y())), QSizeF(w, 10));
    if (label.left() < bounds.left())
        label.moveLeft(bounds.left());
    else if (label.right() > bounds.right())
        label.moveRight(bounds.right());
    painter->drawText(label, Qt::AlignCenter, text);
}

// --- AutomationMultiCurveWidget

// The lane's own root: its current grip is the grip of the running gesture.
class AutomationMultiCurveWidget::Owner : public GrippableItemOwner
{
public:
    explicit Owner(AutomationMultiCurveWidget* lane)
        : mLane(lane)
    {
    }
    void currentGripChanged(GrippableItem* grip) override { mLane->activeGripChanged(grip); }

private:
    AutomationMultiCurveWidget* mLane;
};

AutomationMultiCurveWidget::AutomationMultiCurveWidget(AutomationTrack* track, Parameter* parameter, QGraphicsItem* parent)
    : AutomationTrackGraphicsWidget(track, parameter, parent)
    , mDragTracker(this)
    , mMain(new AutomationCurveGraphicsWidget(track, parameter, this))
    , mTrackWatcher(new BulkEditWatcher(this))
    , mParameterWatcher(new BulkEditWatcher(this))
    , mOwner(std::make_unique<Owner>(this))
{
    mDragTracker.setAxisMask(2);
    addChild(mMain);
    setAcceptHoverEvents(true);
    setFocusPolicy(Qt::ClickFocus);
    // The exposed part, so that a narrow repaint strokes only the curve's part in it.
    setFlag(ItemUsesExtendedStyleOption);
    connect(mTrackWatcher, &BulkEditWatcher::equivalentObjectsChanged, this, &AutomationMultiCurveWidget::updateAnalogousCurves);
    connect(mParameterWatcher, &BulkEditWatcher::equivalentObjectsChanged, this,
        &AutomationMultiCurveWidget::updateAnalogousCurves);
    // The targets are set after the connections, so that a change reported because of them reaches
    // updateAnalogousCurves.
    mTrackWatcher->setTarget(track);
    mParameterWatcher->setTarget(parameter);
}

QList<AutomationCurveGraphicsWidget*> AutomationMultiCurveWidget::curveWidgets() const
{
    // The lane's own widget comes last, and mouseDoubleClickEvent depends on that: it looks up the
    // equivalents of one of this widget's grips, and removing that grip can delete it, so the
    // other curves have to be served before.
    QList<AutomationCurveGraphicsWidget*> widgets = mAnalogous.values();
    widgets.append(mMain);
    return widgets;
}

void AutomationMultiCurveWidget::updateBulkEditModel(BulkEditModel* model)
{
    // Both watchers need the model: one finds the equivalent tracks, the other the equivalent
    // parameters, and a further curve is shown only where the two meet in one event.
    mTrackWatcher->setBulkEditModel(model);
    mParameterWatcher->setBulkEditModel(model);
    AutomationTrackGraphicsWidget::updateBulkEditModel(model);
}

void AutomationMultiCurveWidget::updateAnalogousCurves()
{
    // The parameters edited together with the lane's, by event; a later one of an event wins.
    QHash<Event*, Parameter*> parameters;
    for (ManagedObject* object : mParameterWatcher->equivalentObjects()) {
        if (auto* equivalent = qobject_cast<Parameter*>(object))
            parameters.insert(equivalent->event(), equivalent);
    }
    QSet<AutomationTrack*> kept;
    for (ManagedObject* object : mTrackWatcher->equivalentObjects()) {
        auto* track = qobject_cast<AutomationTrack*>(object);
        if (!track || track == automationTrack())
            continue;
        // Pairs a track with the parameter of its own event. A track whose event has no such
        // parameter gets no curve.
        AudioTrack* audio = track->audioTrack();
        Parameter* axis = parameters.value(audio ? audio->event() : nullptr);
        if (!axis)
            continue;
        // A widget that is already there stays, with its grips. A new one gets the lane's size at
        // once, because resizeEvent passes a size on only when the lane changes.
        if (!mAnalogous.contains(track)) {
            auto* curve = new AutomationCurveGraphicsWidget(track, axis, this);
            addChild(curve);
            curve->resize(size());
            mAnalogous.insert(track, curve);
        }
        kept.insert(track);
    }
    for (auto it = mAnalogous.begin(); it != mAnalogous.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        disconnect(it.key(), nullptr, it.value(), nullptr);
        delete it.value();
        it = mAnalogous.erase(it);
    }
    update();
}

AutomationMultiCurveWidget::~AutomationMultiCurveWidget()
{
    // The lane's root holds no grips; its current grip points into the curve widget's tree.
    mOwner.reset();
}

GrippableItem* AutomationMultiCurveWidget::activeGrip() const
{
    return mOwner ? mOwner->currentGrip() : nullptr;
}

GrippableItem* AutomationMultiCurveWidget::hoveredGrip() const
{
    return dynamic_cast<GrippableItem*>(mHoveredGrip.data());
}

void AutomationMultiCurveWidget::setHoveredGrip(GrippableItem* grip)
{
    QObject* object = grip ? grip->object() : nullptr;
    if (object == mHoveredGrip)
        return;
    mHoveredGrip = object;
    update();
}

void AutomationMultiCurveWidget::setActiveGrip(GrippableItem* grip)
{
    mOwner->setCurrentGrip(grip);
}

// Starts or ends a gesture. The grip's place at this moment is kept as the origin from which
// cannibalizeForGrip measures the drag, and each curve's root makes its own equivalent of the grip
// current. Null ends the gesture and stops the scrolling.
void AutomationMultiCurveWidget::activeGripChanged(GrippableItem* grip)
{
    if (grip)
        mActiveGripPoint = grip->position();
    else
        stopAutoScroll();
    for (AutomationCurveGraphicsWidget* curve : curveWidgets())
        curve->root()->setCurrentGrip(curve->root()->findEquivalent(grip));
}

GrippableItem* AutomationMultiCurveWidget::addAutomationPoint(const QPointF& widgetPoint)
{
    return mMain->addAutomationPoint(widgetPoint);
}

// Works out the stretch each selected point has swept since the press. d is how far the active
// point has moved from its origin: pressed at 2.0 and now at 3.5, d is 1.5, and another selected
// point now at 5.0 has swept 3.5 to 5.0. min and max keep the interval in order when the drag goes
// left and d is negative.
void AutomationMultiCurveWidget::cannibalizeForGrip(AutomationPointGrip* grip)
{
    const Ruler* scale = ruler();
    ManagedObjectSelectionModel* model = selectionModel();
    if (!grip || !grip->point() || !scale || !model)
        return;
    const double d = grip->point()->position() - (scale->scaleRatio() * mActiveGripPoint.x() + scale->minimum());
    QList<QPair<double, double>> intervals;
    for (ManagedObject* selected : model->selection()) {
        if (auto* point = qobject_cast<AutomationPoint*>(selected)) {
            const double p = point->position();
            intervals.append({ std::min(p - d, p), std::max(p - d, p) });
        }
    }
    for (AutomationCurveGraphicsWidget* curve : curveWidgets())
        curve->cannibalizeWithin(intervals);
}

ManagedObject* AutomationMultiCurveWidget::selectionObject() const
{
    auto* grip = dynamic_cast<AutomationPointGrip*>(activeGrip());
    return grip ? grip->point() : nullptr;
}

QList<ManagedObject*> AutomationMultiCurveWidget::objects(const QRectF& rect) const
{
    QList<ManagedObject*> found;
    for (AutomationCurveGraphicsWidget* curve : curveWidgets()) {
        for (AutomationPointGrip* grip : curve->gripsInPositionOrder()) {
            const double x = grip->position().x();
            // Only x counts: points are found by their place along the axis, at whatever height
            // they lie.
            if (grip->point() && x >= rect.left() && x <= rect.right())
                found.append(grip->point());
        }
    }
    return found;
}

int AutomationMultiCurveWidget::hitTest(const QPointF& itemPos) const
{
    Q_UNUSED(itemPos);
    // The place is not looked at. mousePressEvent makes the grip under the mouse active before it
    // calls the base class, so an active grip is the whole answer.
    return activeGrip() ? MoveDrag : NoDrag;
}

double AutomationMultiCurveWidget::start() const
{
    auto* grip = dynamic_cast<AutomationPointGrip*>(activeGrip());
    // The active point is an item without length: start and end are both its position. With no
    // point active the lane answers as the base class does.
    return grip && grip->point() ? grip->point()->position() : MultiTrackItem::start();
}

double AutomationMultiCurveWidget::end() const
{
    auto* grip = dynamic_cast<AutomationPointGrip*>(activeGrip());
    return grip && grip->point() ? grip->point()->position() : MultiTrackItem::end();
}

void AutomationMultiCurveWidget::moveSelectionBy(double delta)
{
    // The base class goes first, so that the swept stretches are measured from the new positions.
    MultiTrackItem::moveSelectionBy(delta);
    if (auto* grip = dynamic_cast<AutomationPointGrip*>(activeGrip()))
        cannibalizeForGrip(grip);
}

QColor AutomationMultiCurveWidget::backgroundColor() const
{
    return styleColor(isHighlighted() ? QStringLiteral("EventEditor.MultiTrack.AutomationTrack.Background.Highlighted")
                                      : QStringLiteral("EventEditor.MultiTrack.AutomationTrack.Background"));
}

namespace {

// The part of a curve path along the axis (its x never goes back) that reaches into the columns
// from `left` to `right`: the segments that overlap them, one run. Stroking a long curve whole for
// a narrow repaint (a playhead step) was most of the lane's cost.
QPainterPath pathPartWithin(const QPainterPath& path, double left, double right)
{
    const int count = path.elementCount();
    if (count < 2)
        return path;
    QPainterPath part;
    bool started = false;
    QPointF last = path.elementAt(0);
    // Walks the path by segments: a curve takes three elements, its two control points and its
    // end, and a line takes one. For segments 0 to 100, 100 to 200 and 200 to 300 and columns 120
    // to 150, the part is the middle segment alone, begun with a move to x = 100.
    for (int i = 1; i < count;) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            // Not a curve along the axis: drawn whole.
            return path;
        }
        double low = last.x();
        double high = last.x();
        QPointF end = element;
        int size = 1;
        if (element.isCurveTo() && i + 2 < count) {
            const QPointF second = path.elementAt(i + 1);
            end = path.elementAt(i + 2);
            // A cubic curve stays within the hull of its four points, so their range surely covers
            // it.
            low = std::min({ low, element.x, second.x(), end.x() });
            high = std::max({ high, element.x, second.x(), end.x() });
            size = 3;
        } else {
            low = std::min(low, end.x());
            high = std::max(high, end.x());
        }
        if (high >= left && low <= right) {
            if (!started) {
                part.moveTo(last);
                started = true;
            }
            if (size == 3)
                part.cubicTo(element, path.elementAt(i + 1), end);
            else
                part.lineTo(end);
        } else if (started) {
            break;
        }
        last = end;
        i += size;
    }
    return part;
}

} // namespace

void AutomationMultiCurveWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    TrackGraphicsWidget::paint(painter, option, widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    if (!mAnalogous.isEmpty()) {
        // The curves of the events edited together, pale, under the lane's own.
        painter->setPen(QPen(QColor(255, 255, 255, 102), 2));
        for (AutomationCurveGraphicsWidget* analogous : qAsConst(mAnalogous)) {
            painter->drawPath(analogous->path());
            analogous->root()->paintAll(painter);
        }
        painter->setPen(QPen(QColor(229, 224, 206, 255), 3));
    } else {
        const QColor curveColour = mMain->automationCurve()
            ? styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.CurveColor"))
            : QColor(0, 0, 0, 64);
        painter->setPen(QPen(curveColour, 2));
    }
    // The curve where it is exposed, with room for the pen's width and joins at either side.
    const double reach = painter->pen().widthF() * 3 + 2;
    const QRectF exposed = option ? option->exposedRect : QRectF();
    // A pen of 2 pixels reaches 8 to either side, one of 3 reaches 11. Without a valid exposed
    // rectangle the whole path is drawn.
    painter->drawPath(exposed.isValid() ? pathPartWithin(mMain->path(), exposed.left() - reach, exposed.right() + reach) : mMain->path());
    // Has to come before the text colour is set, or the grips would take that colour.
    mMain->root()->paintAll(painter);
    painter->setPen(styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.FontColor")));
    mMain->paintPointValues(painter, hoveredGrip());
    painter->restore();
}

void AutomationMultiCurveWidget::paintBirdsEye(QPainter* painter)
{
    if (!isVisible())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(mMain->automationCurve() ? styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrack.CurveColor"))
                                      : QColor(0, 0, 0, 64),
        1);
    // A cosmetic pen stays one pixel wide whatever scale the painter has.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(mMain->path());
    painter->restore();
}

void AutomationMultiCurveWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    // The curve widgets get the lane's size, so that a place in the lane is the same place in each
    // of them; the mouse handlers pass event positions on without mapping. The new size also makes
    // each widget rebuild its path.
    for (AutomationCurveGraphicsWidget* analogous : qAsConst(mAnalogous))
        analogous->resize(size());
    mMain->resize(size());
    AutomationTrackGraphicsWidget::resizeEvent(event);
}

void AutomationMultiCurveWidget::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    hoverMoveEvent(event);
}

void AutomationMultiCurveWidget::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // The grip is tested before the curve, since a point lies on the curve and would otherwise get
    // the cross that announces a new point.
    GrippableItem* grip = mMain->root()->gripAt(event->pos());
    setHoveredGrip(grip);
    if (grip)
        setCursor(Qt::SizeAllCursor);
    else if (std::abs(mMain->pointOnCurveAt(event->pos()).y() - event->pos().y()) <= CurveHitDistance)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void AutomationMultiCurveWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (std::abs(mMain->pointOnCurveAt(event->pos()).y() - event->pos().y()) > CurveHitDistance) {
        // Off the curve the lane becomes current, as a row does, and the press passes on.
        TrackGraphicsWidget::mousePressEvent(event);
        return;
    }
    if (!mDragTracker.press(event))
        return;
    if (ManagedObjectSelectionModel* model = selectionModel())
        model->setCurrent(automationTrack());
    GrippableItem* grip = mMain->root()->gripAt(event->pos());
    mPressedOnGrip = grip != nullptr;
    setActiveGrip(grip);
    // The new point takes the curve's height, not the mouse's, which may be up to 6 pixels off;
    // the value does not jump on the press.
    if (!grip)
        setActiveGrip(addAutomationPoint(mMain->pointOnCurveAt(event->pos())));
    setHoveredGrip(activeGrip());
    if (GrippableItem* active = activeGrip()) {
        AutomationTrack* shown = automationTrack();
        mMapper.setCurve(shown ? shown->controlCurve() : nullptr);
        // The coarse range is as long as the usable height in pixels, and the mapper starts from
        // the value at the grip; the moves then feed it pixel steps.
        mMapper.setCoarseRange(int(usableHeight()));
        mMapper.setFineRange(1000);
        mMapper.setValue(yToValue(active->position().y()));
    }
    if (dynamic_cast<AutomationPointGrip*>(activeGrip()))
        MultiTrackItem::mousePressEvent(event);
    event->accept();
}

void AutomationMultiCurveWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF delta = mDragTracker.move(event);
    GrippableItem* active = activeGrip();
    if (!active)
        return;
    if (auto* pointGrip = dynamic_cast<AutomationPointGrip*>(active)) {
        // The move along the axis, the new value and the swallowed points form one macro, which
        // merges with those of the earlier moves of the same press.
        gestureMacro(QStringLiteral("Move Automation Point"), [&] {
            MultiTrackItem::mouseMoveEvent(event);
            // The event's modifiers: they are the keyboard's at the move.
            const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::AltModifier;
            // Shift alone leaves the value as it is. Alt is masked out first, so holding it as
            // well does not change that test.
            if (modifiers != Qt::ShiftModifier && !delta.isNull()) {
                const float value = mMapper.dragBy(int(delta.y()), modifiers.testFlag(Qt::ControlModifier));
                // One value is worked out and given to the current point of each curve, so points
                // that differed before become equal.
                for (AutomationCurveGraphicsWidget* curve : curveWidgets()) {
                    auto* grip = dynamic_cast<AutomationPointGrip*>(curve->root()->currentGrip());
                    if (grip && grip->point())
                        grip->point()->setValue(value);
                }
            }
            // pointGrip was read before the base class ran, so it is used again only if it is
            // still the active grip.
            if (pointGrip == activeGrip())
                cannibalizeForGrip(pointGrip);
        });
    } else if (dynamic_cast<AutomationShapeGrip*>(active) && !delta.isNull()) {
        for (AutomationCurveGraphicsWidget* curve : curveWidgets()) {
            // Each curve applies the step to its own handle, so shapes that differed are not
            // forced to be equal.
            if (auto* grip = dynamic_cast<AutomationShapeGrip*>(curve->root()->currentGrip()))
                grip->changeCurveShape(grip->position() - delta);
        }
    }
    event->accept();
}

void AutomationMultiCurveWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!mDragTracker.release(event))
        return;
    MultiTrackItem::mouseReleaseEvent(event);
    // The mouse and the grip may have drifted apart during the drag, so the cursor is set back
    // onto the grip, by way of scene, viewport and screen coordinates. This needs the active grip
    // and so has to come before it is cleared.
    if (GrippableItem* active = activeGrip()) {
        QWidget* viewport = event->widget();
        auto* view = viewport ? qobject_cast<QGraphicsView*>(viewport->parentWidget()) : nullptr;
        if (view)
            QCursor::setPos(viewport->mapToGlobal(view->mapFromScene(mapToScene(active->position()))));
    }
    setActiveGrip(nullptr);
    event->accept();
}

void AutomationMultiCurveWidget::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // A double-click whose press made a new point adds nothing more.
    if (event->button() != Qt::LeftButton || !mPressedOnGrip)
        return;
    // What remove does depends on the grip: a point is deleted, a shape handle switches its
    // segment between the plain and the S form.
    GrippableItem* grip = mMain->root()->gripAt(event->pos());
    if (!grip)
        return;
    // The press counter counts the double-click as a press, so it is a gesture of its own.
    for (AutomationCurveGraphicsWidget* curve : curveWidgets()) {
        if (GrippableItem* equivalent = curve->root()->findEquivalent(grip))
            equivalent->remove();
    }
    mPressedOnGrip = false;
    event->accept();
}

void AutomationMultiCurveWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // Commands given the menu as their parent live as long as it does. The menu ends with this
    // function, and exec returns only when it has closed.
    QMenu menu;
    GrippableItem* grip = mMain->root()->gripAt(event->pos());
    AutomationCurve* curve = mMain->automationCurve();
    if (auto* pointGrip = dynamic_cast<AutomationPointGrip*>(grip)) {
        QList<AutomationPoint*> points;
        QList<ManagedObject*> objects;
        for (AutomationCurveGraphicsWidget* each : curveWidgets()) {
            auto* equivalent = dynamic_cast<AutomationPointGrip*>(each->root()->findEquivalent(pointGrip));
            if (equivalent && equivalent->point()) {
                points.append(equivalent->point());
                objects.append(equivalent->point());
            }
        }
        addCommandAction(&menu, new MovePointToCommand(points, curve, &menu), false);
        // Delete in the track area removes the selected points, this one once it is clicked.
        if (QAction* removePoint = addCommandAction(&menu, new DeleteCommand(objects, &menu), false))
            removePoint->setShortcut(QKeySequence::Delete);
        menu.addSeparator();
    }
    const QList<ManagedObject*> own = curvesToCopy();
    // The keys that do the same in the track area, once the lane is clicked off its curve.
    if (QAction* copy = addCommandAction(&menu, new CopyCommand(own, &menu), false))
        copy->setShortcut(QKeySequence::Copy);
    addCommandAction(&menu, new CopyCurveToAllCommand(own, &menu), false);
    addCommandAction(&menu,
        new PasteFromClipboardCommand(new AutomationCurvePasteDestination(automationTrack(), parameter())), false);
    QAction* remove = addCommandAction(&menu, new DeleteCommand(curvesToDelete(), &menu), false);
    // On a point the key removes the point, as its own entry does.
    if (remove && !dynamic_cast<AutomationPointGrip*>(grip))
        remove->setShortcut(QKeySequence::Delete);
    menu.exec(event->screenPos());
    event->accept();
}

// Only the lane's own curve is copied, while curvesToDelete also takes those of the events edited
// together.
QList<ManagedObject*> AutomationMultiCurveWidget::curvesToCopy() const
{
    AutomationCurve* curve = mMain->automationCurve();
    return curve ? QList<ManagedObject*> { curve } : QList<ManagedObject*> {};
}

QList<ManagedObject*> AutomationMultiCurveWidget::curvesToDelete() const
{
    QList<ManagedObject*> curves;
    for (AutomationCurveGraphicsWidget* each : curveWidgets()) {
        if (each->automationCurve())
            curves.append(each->automationCurve());
    }
    return curves;
}

// --- AutomationTrackStackGraphicsWidget

AutomationTrackStackGraphicsWidget::AutomationTrackStackGraphicsWidget(AudioTrack* audioTrack, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mAudioTrack(audioTrack)
    , mLayout(new QGraphicsLinearLayout(Qt::Vertical, this))
{
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setSpacing(1);
    // The height is fixed at what the entries need; growWithLayout renews it when one comes or
    // goes.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Called by the derived constructors and not by this class's own: createEntry is virtual, and a
// call during the base constructor would not reach the derived version. The tracks already there
// are entered before the signals for later ones are connected.
void AutomationTrackStackGraphicsWidget::populate()
{
    AudioTrack* audioTrack = mAudioTrack;
    if (!audioTrack)
        return;
    for (AutomationTrack* track : audioTrack->automationTracks())
        insertAutomationTrackIntoLayout(mLayout->count(), track);
    connect(audioTrack, &AudioTrack::automationTrackInserted, this,
        &AutomationTrackStackGraphicsWidget::insertAutomationTrackIntoLayout);
    connect(audioTrack, &AudioTrack::automationTrackRemoved, this,
        &AutomationTrackStackGraphicsWidget::removeAutomationTrackFromLayout);
    connect(audioTrack, &AudioTrack::automationTrackMoved, this,
        &AutomationTrackStackGraphicsWidget::moveAutomationTrackInLayout);
}

AudioTrack* AutomationTrackStackGraphicsWidget::audioTrack() const
{
    return mAudioTrack;
}

int AutomationTrackStackGraphicsWidget::entryCount() const
{
    return mLayout->count();
}

QGraphicsWidget* AutomationTrackStackGraphicsWidget::entryAt(int index) const
{
    return dynamic_cast<QGraphicsWidget*>(mLayout->itemAt(index));
}

QGraphicsWidget* AutomationTrackStackGraphicsWidget::entryFor(const AutomationTrack* track) const
{
    for (int i = 0; i < mLayout->count(); ++i) {
        QGraphicsWidget* entry = entryAt(i);
        if (entry && mTracks.value(entry) == track)
            return entry;
    }
    return nullptr;
}

void AutomationTrackStackGraphicsWidget::setHighlighted(bool highlighted)
{
    for (int i = 0; i < mLayout->count(); ++i) {
        if (QGraphicsWidget* entry = entryAt(i))
            setEntryHighlighted(entry, highlighted);
    }
    // Kept for entries inserted later, which take on the current state.
    mHighlighted = highlighted;
}

void AutomationTrackStackGraphicsWidget::insertAutomationTrackIntoLayout(int index, AutomationTrack* track)
{
    QGraphicsWidget* entry = createEntry(track);
    if (auto* control = dynamic_cast<ControlContext*>(entry))
        addChild(control);
    setEntryHighlighted(entry, mHighlighted);
    mTracks.insert(entry, track);
    mLayout->insertItem(index, entry);
    growWithLayout(this, mLayout);
}

void AutomationTrackStackGraphicsWidget::removeAutomationTrackFromLayout(AutomationTrack* track)
{
    if (QGraphicsWidget* entry = entryFor(track)) {
        // The entry leaves the layout and the map before it is deleted, so neither holds a
        // dangling pointer while the new height is worked out.
        mLayout->removeItem(entry);
        mTracks.remove(entry);
        delete entry;
        growWithLayout(this, mLayout);
    }
}

void AutomationTrackStackGraphicsWidget::moveAutomationTrackInLayout(AutomationTrack* track)
{
    QGraphicsWidget* entry = entryFor(track);
    AudioTrack* owner = track ? track->audioTrack() : nullptr;
    if (!entry || !owner)
        return;
    // The index is read from the owner's list, which has the new order by the time the track
    // reports a move. The entries stay the same, so the stack needs no new height.
    mLayout->removeItem(entry);
    mLayout->insertItem(int(owner->automationTracks().indexOf(track)), entry);
}

// --- AutomationTrackContainerGraphicsWidget

AutomationTrackContainerGraphicsWidget::AutomationTrackContainerGraphicsWidget(
    AudioTrack* audioTrack, Parameter* parameter, QGraphicsItem* parent)
    : AutomationTrackStackGraphicsWidget(audioTrack, parent)
    , mParameter(parameter)
{
    // mParameter is set by now; createEntry, which runs from here, hands it to each lane.
    populate();
}

QList<AutomationMultiCurveWidget*> AutomationTrackContainerGraphicsWidget::lanes() const
{
    QList<AutomationMultiCurveWidget*> found;
    for (int i = 0; i < entryCount(); ++i) {
        // Entries that are not curve lanes are left out, so the list can be shorter than the stack
        // and its indexes need not match.
        if (auto* lane = dynamic_cast<AutomationMultiCurveWidget*>(entryAt(i)))
            found.append(lane);
    }
    return found;
}

AutomationMultiCurveWidget* AutomationTrackContainerGraphicsWidget::widgetForAutomationTrack(AutomationTrack* track) const
{
    return dynamic_cast<AutomationMultiCurveWidget*>(entryFor(track));
}

QGraphicsWidget* AutomationTrackContainerGraphicsWidget::createEntry(AutomationTrack* track)
{
    // A profiler session's graphs are drawn from the recording, not edited as curves.
    if (auto* graph = qobject_cast<ProfilerGraph*>(track))
        return new ProfilerGraphGraphicsWidget(graph, this);
    return new AutomationMultiCurveWidget(track, mParameter, this);
}

void AutomationTrackContainerGraphicsWidget::setEntryHighlighted(QGraphicsWidget* entry, bool highlighted)
{
    if (auto* lane = dynamic_cast<TrackGraphicsWidget*>(entry))
        lane->setHighlighted(highlighted);
}

// --- AutomationTrackHeadContainerGraphicsWidget

AutomationTrackHeadContainerGraphicsWidget::AutomationTrackHeadContainerGraphicsWidget(
    AudioTrack* audioTrack, QGraphicsItem* parent)
    : AutomationTrackStackGraphicsWidget(audioTrack, parent)
{
    populate();
}

int AutomationTrackHeadContainerGraphicsWidget::headCount() const
{
    return entryCount();
}

TrackHeadGraphicsWidget* AutomationTrackHeadContainerGraphicsWidget::headAt(int index) const
{
    return dynamic_cast<TrackHeadGraphicsWidget*>(entryAt(index));
}

TrackHeadGraphicsWidget* AutomationTrackHeadContainerGraphicsWidget::headForAutomationTrack(AutomationTrack* track) const
{
    return dynamic_cast<TrackHeadGraphicsWidget*>(entryFor(track));
}

QGraphicsWidget* AutomationTrackHeadContainerGraphicsWidget::createEntry(AutomationTrack* track)
{
    // The same test as in the lane container, so that head and lane in one row are of the same
    // kind.
    if (auto* graph = qobject_cast<ProfilerGraph*>(track))
        return new ProfilerGraphTrackHeadGraphicsWidget(graph, this);
    return new AutomationTrackHeadGraphicsWidget(track, this);
}

// Makes the same climb as growWithLayout but begins with the widget itself. It stops at the first
// ancestor without a layout, and a null widget does nothing.
void settleHeightUpward(QGraphicsWidget* widget)
{
    for (QGraphicsWidget* owner = widget; owner && owner->layout(); owner = owner->parentWidget()) {
        owner->layout()->activate();
        owner->resize(owner->size().width(), owner->effectiveSizeHint(Qt::PreferredSize).height());
    }
}

void addAutomationHeadLabels(QGraphicsWidget* head, SimpleLabelGraphicsItem* owner, SimpleLabelGraphicsItem* property)
{
    auto* column = new QGraphicsLinearLayout(Qt::Vertical);
    column->setContentsMargins(10, 6, 6, 6);
    column->setSpacing(3);
    QFont ownerFont = owner->labelFont();
    ownerFont.setPixelSize(12);
    owner->setLabelFont(ownerFont);
    QFont propertyFont = property->labelFont();
    propertyFont.setPixelSize(12);
    propertyFont.setWeight(QFont::Normal);
    property->setLabelFont(propertyFont);
    for (SimpleLabelGraphicsItem* label : { owner, property }) {
        label->alignment = Qt::AlignLeft | Qt::AlignVCenter;
        label->elideMode = Qt::ElideMiddle;
        label->setColor(QColor(238, 238, 238));
        label->setAcceptedMouseButtons(Qt::NoButton);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addItem(label);
    }
    // The stretch takes the spare height, so the labels stay at the top of a tall head.
    column->addStretch(1);
    head->setLayout(column);
}

// Splits at the last separator: "Reverb: Wet: Level" gives the owner "Reverb: Wet" and the
// property "Level". A name without one is all property, and the empty owner text makes
// fitAutomationHeadLabels hide that line.
void setAutomationHeadName(SimpleLabelGraphicsItem* owner, SimpleLabelGraphicsItem* property, const QString& name)
{
    const int at = name.lastIndexOf(QStringLiteral(": "));
    property->setText(at >= 0 ? name.mid(at + 2) : name);
    owner->setText(at >= 0 ? name.left(at).trimmed() : QString());
}

void fitAutomationHeadLabels(QGraphicsWidget* head, SimpleLabelGraphicsItem* owner, SimpleLabelGraphicsItem* property, int height)
{
    // An owner line fits only above the smallest heights.
    const bool shown = !owner->text().isEmpty() && height > 44;
    owner->setVisible(shown);
    // The labels' vertical policy is Fixed, so the preferred height is the height they get: at
    // least 16 pixels for a shown owner line and 0 for a hidden one, which lets the property line
    // move up.
    owner->setPreferredSize(shown ? owner->effectiveSizeHint(Qt::MinimumSize).expandedTo(QSizeF(0, 16)) : QSizeF(0, 0));
    property->setPreferredHeight(16);
    if (QGraphicsLayout* column = head->layout())
        column->invalidate();
}

AutomationTrackHeadGraphicsWidget::AutomationTrackHeadGraphicsWidget(AutomationTrack* track, QGraphicsItem* parent)
    : TrackHeadGraphicsWidget(track, parent)
    , mOwnerLabel(new SimpleLabelGraphicsItem(this))
    , mPropertyLabel(new SimpleLabelGraphicsItem(this))
{
    addAutomationHeadLabels(this, mOwnerLabel, mPropertyLabel);
    if (track) {
        connect(track, &AutomationTrack::nameChanged, this, &AutomationTrackHeadGraphicsWidget::updateTrackName);
        // The name comes first, because the fitting by height looks at the owner text. The next
        // call then replaces the preferred height used by updateTrackName with the track's own.
        updateTrackName(track->name());
        updateTrackHeight(track->uiTrackHeight());
    }
}

QColor AutomationTrackHeadGraphicsWidget::backgroundColor() const
{
    const QString key = QStringLiteral("EventEditor.MultiTrack.AutomationTrackHead.Background");
    return styleColor(isHighlighted() ? key + QStringLiteral(".Highlighted") : key);
}

void AutomationTrackHeadGraphicsWidget::updateTrackName(const QString& name)
{
    setAutomationHeadName(mOwnerLabel, mPropertyLabel, name);
    // A new name can gain or lose its owner part, so the lines are fitted again at the present
    // height.
    updateTrackHeight(int(preferredHeight()));
}

void AutomationTrackHeadGraphicsWidget::updateTrackHeight(int height)
{
    TrackHeadGraphicsWidget::updateTrackHeight(height);
    fitAutomationHeadLabels(this, mOwnerLabel, mPropertyLabel, height);
}

// Adds a scale at the right edge, for numeric properties only. In a head of 150 by 60 the band
// runs from x = 145 to 150 and from y = 4 to 56; a tick at offset 13 lies at y = 43, since offsets
// count up from the bottom. A head of 8 pixels or less leaves no band.
void AutomationTrackHeadGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    TrackHeadGraphicsWidget::paint(painter, option, widget);
    auto* automation = qobject_cast<AutomationTrack*>(track());
    PropertyDescriptor* descriptor = automation ? automation->propertyDescriptor() : nullptr;
    auto* numeric = dynamic_cast<FloatPropertyDescriptor*>(descriptor);
    const QRectF band(size().width() - 5, 4, 5, size().height() - 8);
    if (!numeric || band.height() <= 0)
        return;
    painter->save();
    painter->setPen(QColor(0, 0, 0, 100));
    const CurveStrategyPointer& curve = numeric->valueCurve();
    if (curve) {
        for (const auto& point : curve->pixelPoints(int(band.height())))
            painter->drawLine(QPointF(band.left(), band.bottom() - point.first), QPointF(band.right(), band.bottom() - point.first));
    }
    // The curve may run from high to low, so its ends are sorted before the smaller one is written
    // at the bottom.
    const float low = curve ? std::min(curve->startY(), curve->endY()) : 0.0f;
    const float high = curve ? std::max(curve->startY(), curve->endY()) : 0.0f;
    painter->setPen(styleColor(QStringLiteral("EventEditor.MultiTrack.AutomationTrackHead.ValueText")));
    QFont small = font();
    small.setPixelSize(10);
    painter->setFont(small);
    const QRectF text(0, band.top(), band.left() - 5, band.height());
    painter->drawText(text, Qt::AlignRight | Qt::AlignBottom, numeric->valueToString(low, -1));
    painter->drawText(text, Qt::AlignRight | Qt::AlignTop, numeric->valueToString(high, -1));
    painter->restore();
}

void AutomationTrackHeadContainerGraphicsWidget::setEntryHighlighted(QGraphicsWidget* entry, bool highlighted)
{
    if (auto* head = dynamic_cast<TrackHeadGraphicsWidget*>(entry))
        head->setHighlighted(highlighted);
}
