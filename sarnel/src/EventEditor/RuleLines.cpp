/*
 * Draws thin vertical lines that carry axis positions down through the track area, and decides
 * when each line moves, resizes or shows. A shared base turns a position and a length into
 * whole-pixel geometry through the parameter's ruler, while subclasses supply the values and
 * connect the signals that announce changes to them. Horizontal moves go through updatePosition();
 * changes of zoom, length, parent or scene go through updateGeometry(), which ends in the former.
 * A rule set maps the markers of a timeline to their lines, and each of those lines owns a
 * top-level clone that follows it in scene coordinates.
 */
#include "EventEditor/RuleLines.h"

#include "EditorSettings.h"
#include "Framework/SelectionTint.h"
#include "Model/Marker.h"
#include "Model/Parameter.h"
#include "Model/Ruler.h"
#include "Model/Timeline.h"
#include "Model/TransitionMarker.h"

#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

// Z values order siblings only, so this value ranks a rule among its container's children, but
// ranks a clone, which has no parent, among the scene's top-level items.
constexpr double RuleZ = 100.0;

bool markerLinesShown()
{
    // Without a settings instance the lines count as shown.
    EditorSettings* settings = EditorSettings::instance();
    return !settings || settings->boolPropertyValue("showMarkerLines");
}

} // namespace

// --- VerticalRuleGraphicsItem

VerticalRuleGraphicsItem::VerticalRuleGraphicsItem(Parameter* parameter, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , mParameter(parameter)
{
    // A parent passed to the constructor has to be connected here: while the QGraphicsObject base
    // is being built, its item-change notifications do not reach this class's itemChange().
    // Geometry is not computed here, because position() is still pure virtual at this stage.
    if (QGraphicsWidget* widget = parentWidget()) {
        mWatchedParent = widget;
        connect(widget, &QGraphicsWidget::geometryChanged, this, &VerticalRuleGraphicsItem::updateGeometry);
    }
    if (parameter && parameter->ruler())
        connect(parameter->ruler(), &Ruler::scaleChanged, this, &VerticalRuleGraphicsItem::updateGeometry);
    setZValue(RuleZ);
}

VerticalRuleGraphicsItem::~VerticalRuleGraphicsItem() = default;

void VerticalRuleGraphicsItem::setTopMargin(double top)
{
    mTopMargin = top;
    updatePosition();
}

void VerticalRuleGraphicsItem::updateGeometry()
{
    const Ruler* scale = mParameter ? mParameter->ruler() : nullptr;
    if (!scale)
        return;
    // Must come before mGeometry changes, since the scene indexes the item by the bounding
    // rectangle it has had so far.
    prepareGeometryChange();
    int width = 1;
    // The width spans from the first to the last pixel column the length touches. With a start at
    // pixel 10.25 and a length of 4 pixels, ceil(0.25 + 4) - 1 = 4, so the edges fall on columns
    // 10 and 14. With a start at exactly 10 the result is 3, and the edges fall on 10 and 13.
    if (length() != 0.0) {
        const double d = scale->pixelOf(position());
        // Rounding noise below a millionth of a pixel does not make a further column.
        width = int(std::ceil(d - std::floor(d) + length() / scale->scaleRatio() - 1e-6)) - 1;
    }
    // The closest ancestor widget sets the height; the scene's height serves only when there is
    // none, and with neither the height stays 0.
    double height = 0.0;
    if (QGraphicsWidget* widget = parentWidget())
        height = widget->boundingRect().height();
    else if (scene())
        height = scene()->height();
    mGeometry = QRectF(0, 0, width, height);
    updatePosition();
}

void VerticalRuleGraphicsItem::updatePosition()
{
    const Ruler* scale = mParameter ? mParameter->ruler() : nullptr;
    if (!scale)
        return;
    // Rounding down must match the floor() in updateGeometry(), which measures the width from this
    // same whole pixel.
    setPos(std::floor(scale->pixelOf(position())), mTopMargin);
}

QVariant VerticalRuleGraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    switch (change) {
    // At this point scene() is still the old scene, so this is the moment to drop its connection;
    // the new one is connected once the change has happened.
    case ItemSceneChange:
        if (scene())
            disconnect(scene(), nullptr, this, nullptr);
        break;
    case ItemSceneHasChanged:
        if (scene())
            connect(scene(), &QGraphicsScene::sceneRectChanged, this, &VerticalRuleGraphicsItem::updateGeometry);
        updateGeometry();
        break;
    // The old parent is remembered in a guarded pointer, which reads null if that widget has
    // already been destroyed.
    case ItemParentChange:
        if (mWatchedParent)
            disconnect(mWatchedParent, &QGraphicsWidget::geometryChanged, this, &VerticalRuleGraphicsItem::updateGeometry);
        mWatchedParent = nullptr;
        break;
    case ItemParentHasChanged:
        if (QGraphicsWidget* widget = parentWidget()) {
            mWatchedParent = widget;
            connect(widget, &QGraphicsWidget::geometryChanged, this, &VerticalRuleGraphicsItem::updateGeometry);
        }
        updateGeometry();
        break;
    default:
        break;
    }
    return QGraphicsObject::itemChange(change, value);
}

QPen VerticalRuleGraphicsItem::rulePen() const
{
    // Width 0 and the cosmetic flag keep the line one device pixel wide under any scaling,
    // including that of the overview.
    QPen pen(color(), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

void VerticalRuleGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    paintLine(painter);
}

void VerticalRuleGraphicsItem::paintLine(QPainter* painter) const
{
    painter->setPen(rulePen());
    const QRectF rect = boundingRect();
    const double c = rect.center().x();
    painter->drawLine(QPointF(c, rect.top()), QPointF(c, rect.bottom()));
}

void VerticalRuleGraphicsItem::paintBirdsEye(QPainter* painter)
{
    if (!isVisible())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Subclasses' paint() receives a null option here and must cope with it; the transition
    // region's grid is skipped for that reason.
    paint(painter, nullptr, nullptr);
    painter->restore();
}

// --- ParameterCursorBirdsEyePainter, PlayheadCursorBirdsEyePainter

ParameterCursorBirdsEyePainter::ParameterCursorBirdsEyePainter(Parameter* parameter, QGraphicsItem* parent)
    : ParameterCursorBirdsEyePainter(parameter, parent, false)
{
}

// The flag selects the signals and the initial visibility, because a virtual call made here would
// not yet reach the playhead subclass.
ParameterCursorBirdsEyePainter::ParameterCursorBirdsEyePainter(
    Parameter* parameter, QGraphicsItem* parent, bool playhead)
    : VerticalRuleGraphicsItem(parameter, parent)
{
    if (!parameter)
        return;
    Parameter* root = parameter->rootParameter();
    if (playhead) {
        connect(parameter, &Parameter::playheadPositionChanged, this, &VerticalRuleGraphicsItem::updatePosition);
        connect(parameter, &Parameter::playheadActivated, this, &ParameterCursorBirdsEyePainter::updateVisibility);
        setVisible(root && root->activePlayheadParameter() == parameter);
    } else {
        connect(parameter, &Parameter::cursorPositionChanged, this, &VerticalRuleGraphicsItem::updatePosition);
        connect(parameter, &Parameter::cursorActivated, this, &ParameterCursorBirdsEyePainter::updateVisibility);
        setVisible(root && root->activeCursorParameter() == parameter);
    }
}

double ParameterCursorBirdsEyePainter::position() const
{
    return parameter() ? parameter()->cursorPosition() : 0.0;
}

QColor ParameterCursorBirdsEyePainter::color() const
{
    return styleColor(QStringLiteral("EventEditor.MultiTrack.Cursor"));
}

// Deliberately empty, so the line stays out of the tracks; paintBirdsEye() therefore calls
// paintLine() directly instead of going through paint().
void ParameterCursorBirdsEyePainter::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}

void ParameterCursorBirdsEyePainter::paintBirdsEye(QPainter* painter)
{
    if (!isVisible())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Multiplies with the opacity already set: a painter at 0.5 draws the cursor at 0.15 and the
    // playhead at 0.5.
    painter->setOpacity(painter->opacity() * birdsEyeOpacity());
    paintLine(painter);
    painter->restore();
}

PlayheadCursorBirdsEyePainter::PlayheadCursorBirdsEyePainter(Parameter* parameter, QGraphicsItem* parent)
    : ParameterCursorBirdsEyePainter(parameter, parent, true)
{
}

double PlayheadCursorBirdsEyePainter::position() const
{
    return parameter() ? parameter()->playheadPosition() : 0.0;
}

// --- MarkerRuleGraphicsItem

MarkerRuleGraphicsItem* MarkerRuleGraphicsItem::create(Marker* marker, Parameter* parameter)
{
    MarkerRuleGraphicsItem* rule = nullptr;
    // TransitionRegion is a Region too, so it must be tested first or it would get the plain
    // region rule without a grid.
    if (auto* transition = qobject_cast<TransitionRegion*>(marker))
        rule = new TransitionRegionRuleGraphicsItem(transition, parameter);
    else if (auto* region = qobject_cast<Region*>(marker))
        rule = new RegionRuleGraphicsItem(region, parameter);
    else
        rule = new MarkerRuleGraphicsItem(marker, parameter);
    // Markers matching neither case, such as plain regions, keep the constructor's colour.
    // setColor() replaces that colour together with its alpha of 204.
    if (qobject_cast<NamedMarker*>(marker)) {
        rule->setColor(styleColor(QStringLiteral("EventEditor.MultiTrack.NamedMarkerWidget.Color")));
    } else if (qobject_cast<TransitionMarker*>(marker) || qobject_cast<TransitionRegion*>(marker)) {
        rule->setColor(styleColor(QStringLiteral("EventEditor.MultiTrack.TransitionMarkerWidget.ColorB")));
    }
    return rule;
}

MarkerRuleGraphicsItem::MarkerRuleGraphicsItem(Marker* marker, Parameter* parameter, QGraphicsItem* parent)
    : VerticalRuleGraphicsItem(parameter, parent)
    , mMarker(marker)
    , mColor(styleColor(QStringLiteral("EventEditor.MultiTrack.RegionWidget.ColorA")))
{
    mColor.setAlpha(204);
    connect(marker, &Marker::positionChanged, this, &MarkerRuleGraphicsItem::updatePosition);
    // Qt sends ItemScenePositionHasChanged only with this flag; without it the clone would stay
    // behind when the rule or an ancestor moves.
    setFlag(ItemSendsScenePositionChanges);
    mClone = std::make_unique<MarkerRuleCloneGraphicsItem>(this);
}

MarkerRuleGraphicsItem::~MarkerRuleGraphicsItem()
{
    // The clone reads its bounds, shape and painting from this rule through a raw pointer, so it
    // goes while the rule is still whole.
    mClone.reset();
}

double MarkerRuleGraphicsItem::position() const
{
    return mMarker ? mMarker->position() : 0.0;
}

void MarkerRuleGraphicsItem::setAlwaysOnTopCloneVisible(bool visible)
{
    // The clone joins the scene on first use, and follows if the rule has since moved to another
    // scene.
    if (scene() && mClone->scene() != scene())
        scene()->addItem(mClone.get());
    mClone->setPos(scenePos());
    mClone->setVisible(visible);
}

QVariant MarkerRuleGraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemScenePositionHasChanged && mClone)
        mClone->setPos(value.toPointF());
    return VerticalRuleGraphicsItem::itemChange(change, value);
}

// --- RegionRuleGraphicsItem

RegionRuleGraphicsItem::RegionRuleGraphicsItem(Region* region, Parameter* parameter, QGraphicsItem* parent)
    : MarkerRuleGraphicsItem(region, parameter, parent)
{
    // Makes Qt fill in the option's exact exposedRect, which the transition region's paint() uses
    // to limit its grid.
    setFlag(ItemUsesExtendedStyleOption);
    // A new length changes the width, so moving the item would not be enough.
    connect(region, &Region::lengthChanged, this, &RegionRuleGraphicsItem::updateGeometry);
}

double RegionRuleGraphicsItem::length() const
{
    return marker() ? marker()->length() : 0.0;
}

void RegionRuleGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->setPen(rulePen());
    const QRectF rect = boundingRect();
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->drawLine(rect.topRight(), rect.bottomRight());
}

// --- TransitionRegionRuleGraphicsItem

TransitionRegionRuleGraphicsItem::TransitionRegionRuleGraphicsItem(
    TransitionRegion* region, Parameter* parameter, QGraphicsItem* parent)
    : RegionRuleGraphicsItem(region, parameter, parent)
{
    connect(region, &TransitionRegion::quantizationIntervalChanged, this,
        &TransitionRegionRuleGraphicsItem::updateForQuantizationIntervalChanged);
}

void TransitionRegionRuleGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    RegionRuleGraphicsItem::paint(painter, option, widget);
    auto* region = qobject_cast<TransitionRegion*>(marker());
    const Ruler* scale = parameter() ? parameter()->ruler() : nullptr;
    if (!option || !region || !scale || region->quantizationInterval() == 0)
        return;
    painter->save();
    // Shifts the painter so that scene coordinates can be used directly: for an item at scene x
    // 120, a grid line at scene x 130 lands on local x 10.
    painter->translate(-mapToScene(boundingRect().topLeft()));
    painter->setOpacity(0.4);
    scale->drawQuantizationGrid(painter, mapRectToScene(option->exposedRect), region->quantizationInterval());
    painter->restore();
}

// --- MarkerRuleCloneGraphicsItem

MarkerRuleCloneGraphicsItem::MarkerRuleCloneGraphicsItem(MarkerRuleGraphicsItem* rule)
    : mRule(rule)
{
    setZValue(RuleZ);
    setOpacity(0.7);
    // Mouse presses pass through to the items beneath.
    setAcceptedMouseButtons(Qt::NoButton);
    hide();
}

// --- MarkerRuleSet

MarkerRuleSet::MarkerRuleSet(QGraphicsWidget* container, Parameter* parameter)
    : QObject(container)
    , mContainer(container)
    , mParameter(parameter)
{
    if (EditorSettings* settings = EditorSettings::instance())
        connect(settings, &EditorSettings::showMarkerLinesChanged, this, &MarkerRuleSet::updateVisibility);
    // Only a timeline reports markers. Those already on it get no rule here;
    // addRulesForAllMarkers() has to be called for them.
    if (auto* timeline = qobject_cast<Timeline*>(parameter)) {
        connect(timeline, &Timeline::markerAdded, this, &MarkerRuleSet::addRuleForMarker);
        connect(timeline, &Timeline::markerRemoved, this, &MarkerRuleSet::removeRuleForMarker);
    }
}

void MarkerRuleSet::addRulesForAllMarkers()
{
    if (auto* timeline = qobject_cast<Timeline*>(mParameter.get())) {
        for (Marker* marker : timeline->markers())
            addRuleForMarker(marker);
    }
}

MarkerRuleGraphicsItem* MarkerRuleSet::addRuleForMarker(Marker* marker)
{
    // A repeated call returns the existing rule without emitting ruleAdded again, and a null
    // marker yields null.
    if (!marker || mRules.contains(marker))
        return mRules.value(marker);
    MarkerRuleGraphicsItem* rule = MarkerRuleGraphicsItem::create(marker, mParameter);
    // Parenting triggers itemChange(), which computes the rule's first geometry.
    rule->setParentItem(mContainer);
    rule->setVisible(markerLinesShown());
    mRules.insert(marker, rule);
    // Emitted after the insertion, so a slot can already find the rule with ruleFor().
    emit ruleAdded(marker, rule);
    return rule;
}

void MarkerRuleSet::removeRuleForMarker(Marker* marker)
{
    // take() yields null for an unknown marker, which delete ignores. Deleting a rule also
    // destroys its clone.
    delete mRules.take(marker);
}

void MarkerRuleSet::updateVisibility()
{
    const bool shown = markerLinesShown();
    for (MarkerRuleGraphicsItem* rule : qAsConst(mRules))
        rule->setVisible(shown);
}
