/*
 * Draws and handles the transition items of the multi-track editor: markers, regions, and the
 * source and destination modules of a transition timeline. Both marker kinds look up their
 * destination through TransitionOwner and follow it by signals, so a rename updates the text and a
 * move may flip the direction. A double click toggles the transition timeline, making one when
 * there is none. While the timeline is shown, the item is not selectable and offers no menu; its
 * clone repeats its painting and closes the timeline on a double click. The modules paint a faded
 * clone beneath their own outline and, at zero length, accept only the drag that gives them one.
 */
#include "EventEditor/TransitionItems.h"

#include "Command.h"
#include "Commands/CopyCommands.h"
#include "Commands/TimelineCommands.h"
#include "AssetBrowser/AssetCommands.h"
#include "Controls/ClonePainter.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Framework/WidgetUtilities.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Marker.h"
#include "Model/Module.h"
#include "Model/NewObject.h"
#include "Model/Quantization.h"
#include "Model/Ruler.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionTimeline.h"
#include "UndoMacroScope.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QPainter>

#include <cmath>

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be used inside the
// anonymous namespace below. It has to run before a cursor image is loaded from the resource path.
static void initTransitionCursors()
{
    Q_INIT_RESOURCE(EventEditorIcons);
}

namespace {

constexpr double TagHeight = 18;
constexpr double ArrowWidth = 10;

// Casting a null marker gives null, and so does a marker of a kind that owns no transition. The
// helpers below rely on this and take either without a check of their own.
TransitionOwner* ownerOf(Marker* marker)
{
    return dynamic_cast<TransitionOwner*>(marker);
}

NamedMarker* destinationOf(Marker* marker)
{
    TransitionOwner* owner = ownerOf(marker);
    return owner ? owner->destination(marker) : nullptr;
}

bool hasTimeline(Marker* marker)
{
    TransitionOwner* owner = ownerOf(marker);
    return owner && owner->transitionTimeline(marker);
}

bool timelineShown(Marker* marker)
{
    TransitionOwner* owner = ownerOf(marker);
    return owner && owner->isTransitionTimelineVisible(marker);
}

QString labelFor(Marker* marker)
{
    NamedMarker* destination = destinationOf(marker);
    return destination ? QStringLiteral("To %1").arg(destination->name()) : QString();
}

// No destination, or one at the marker's own position, counts as forward. For a marker at 8, a
// destination at 8 or 12 is forward and one at 4 is backward. A null marker has no destination, so
// its position is not read.
bool forwardFor(Marker* marker)
{
    NamedMarker* destination = destinationOf(marker);
    return !destination || !(destination->position() < marker->position());
}

// Follows the marker's destination: its renames update the text, its moves the direction.
template <typename Item>
void followDestination(Item* item, Retained<NamedMarker>& followed, Marker* marker)
{
    // Dropping all connections from the old destination to the item keeps it from updating a label
    // that no longer names it. This must come before the reset, which replaces the only reference
    // to the old destination held here.
    if (NamedMarker* old = followed)
        QObject::disconnect(old, nullptr, item, nullptr);
    followed.reset(destinationOf(marker));
    if (NamedMarker* destination = followed) {
        QObject::connect(destination, &NamedMarker::nameChanged, item, &Item::updateDestinationText);
        QObject::connect(destination, &Marker::positionChanged, item, &Item::updateDirection);
    }
}

QLinearGradient transitionGradient(const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, styleColor(QStringLiteral("EventEditor.MultiTrack.TransitionMarkerWidget.ColorA")));
    gradient.setColorAt(1, styleColor(QStringLiteral("EventEditor.MultiTrack.TransitionMarkerWidget.ColorB")));
    return gradient;
}

void drawIndicator(QPainter* painter, const QPointF& centre)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(centre, 2, 2);
    painter->restore();
}

// The menu of both transition items over the current selection.
void execTransitionMenu(MultiTrackItem* item, QGraphicsSceneContextMenuEvent* event)
{
    ManagedObjectSelectionModel* model = item->selectionModel();
    // Without a selection model the menu acts on the item's own object alone.
    const QList<ManagedObject*> selected = model ? model->selection() : QList<ManagedObject*>{ item->object() };
    QMenu menu;
    // The commands get the menu as parent and the menu lives on the stack, so they last through
    // exec and go when this function returns.
    addCommandAction(&menu, new MoveToCommand(selected, &menu));
    addCommandAction(&menu, new MoveToCursorCommand(selected, &menu));
    menu.addSeparator();
    addCommandAction(&menu, new SetTransitionDestinationCommand(selected, &menu));
    addCommandAction(&menu, new RemoveTransitionTimelineCommand(selected, &menu));
    menu.addSeparator();
    addCommandAction(&menu, new CopyCommand(selected, &menu));
    addCommandAction(&menu, new DeleteCommand(selected, &menu));
    // exec blocks until the menu closes, and a chosen command may have removed the marker by then,
    // so only the event is used afterwards.
    menu.exec(event->screenPos());
    event->accept();
}

// Opens or closes the marker's transition timeline; without one, makes one of four major ruler
// steps in one undo step.
void toggleTransitionTimeline(MultiTrackItem* item, Marker* marker)
{
    TransitionOwner* owner = ownerOf(marker);
    if (!owner)
        return;
    {
        // Only the transient flag changes here, which leaves no undo step.
        UndoMacroScope scope(QStringLiteral("Show Transition Timeline"));
        // The flag turns before the timeline is looked for, so a hidden marker without a timeline
        // is already marked visible when the new one is made, and a single double click both makes
        // and opens it. The inner block ends this macro before the next one starts, which keeps
        // the two apart.
        TransitionOwner::setTransitionTimelineVisible(marker, !owner->isTransitionTimelineVisible(marker));
    }
    if (owner->transitionTimeline(marker))
        return;
    UndoMacroScope scope(QStringLiteral("Add Transition Timeline"));
    const ManagedObjectPtr made = createNewObject(marker, QStringLiteral("TransitionTimeline"),
        [marker](ManagedObject* object) { object->addRelationshipDestination("event", marker); });
    auto* timeline = qobject_cast<TransitionTimeline*>(made.data());
    // Creation may yield nothing or an object of another class; cancelling the scope keeps a
    // failed attempt from counting as a finished step.
    if (!timeline) {
        scope.cancel();
        return;
    }
    timeline->setOwner(marker);
    // With a ruler step of 2 at the marker the timeline becomes 4 * 2 = 8 long. Without a ruler it
    // keeps the length it was created with.
    if (const Ruler* scale = item->ruler())
        timeline->setLength(4 * scale->step(marker->position()));
}

// The chevrons of a region's direction, made once: white at alpha 51 on transparent.
const QPixmap& chevrons(bool forward)
{
    // Function statics are built at the first call, so the pixmaps are made only when something
    // paints; a QPixmap needs a running GUI application. The 18 px height equals TagHeight, so
    // exactly one row of chevrons fits the tag when the pixmap is used as a texture.
    static const QPixmap right = [] {
        QPixmap pixmap(20, 18);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 51));
        painter.drawPolygon(QPolygonF(
            { QPointF(0, 0), QPointF(10, 0), QPointF(20, 9), QPointF(10, 18), QPointF(0, 18), QPointF(10, 9) }));
        return pixmap;
    }();
    static const QPixmap left = QPixmap::fromImage(right.toImage().mirrored(true, false));
    return forward ? right : left;
}

} // namespace

// --- TransitionCloneGraphicsItem

TransitionCloneGraphicsItem::TransitionCloneGraphicsItem(MarkerGraphicsWidget* item)
    : AlwaysOnTopCloneGraphicsItem(item)
{
    setOpacity(1.0);
}

// The clone has no picture of its own: it calls the source's paint, so both look alike, and it
// draws nothing once the source is gone.
void TransitionCloneGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (QGraphicsObject* item = source())
        item->paint(painter, option, widget);
}

void TransitionCloneGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // Unlike a double click on the item itself, this one only hides the timeline and never makes
    // one. The cast to the marker item also covers regions, whose widget derives from it.
    event->accept();
    auto* item = qobject_cast<MarkerGraphicsWidget*>(source());
    if (Marker* marker = item ? item->marker() : nullptr) {
        UndoMacroScope scope(QStringLiteral("Hide Transition Timeline"));
        TransitionOwner::setTransitionTimelineVisible(marker, false);
    }
}

// --- TransitionMarkerGraphicsWidget

TransitionMarkerGraphicsWidget::TransitionMarkerGraphicsWidget(TransitionMarker* marker, QGraphicsItem* parent)
    : MarkerGraphicsWidget(marker, parent)
{
    // The font has to be set before updateDestination, which measures the label with it to size
    // the tag.
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    connect(marker, &TransitionMarker::destinationChanged, this, &TransitionMarkerGraphicsWidget::updateDestination);
    connect(marker, &TransitionMarker::transitionTimelineChanged, this,
        &TransitionMarkerGraphicsWidget::updateTimelineIndicator);
    // The direction depends on which side of the destination the marker lies, so the item's own
    // moves are watched as well as the destination's.
    connect(this, &QGraphicsObject::xChanged, this, &TransitionMarkerGraphicsWidget::updateDirection);
    updateDestination();
    // Qt sends ItemScenePositionHasChanged only to items with this flag; without it the clone
    // would stay behind when the item moves.
    setFlag(ItemSendsScenePositionChanges);
    mClone = std::make_unique<TransitionCloneGraphicsItem>(this);
}

TransitionMarkerGraphicsWidget::~TransitionMarkerGraphicsWidget()
{
    // The clone paints through this item, so it goes first, while the item is still whole.
    mClone.reset();
    mDestination.reset();
}

QString TransitionMarkerGraphicsWidget::destinationLabel() const
{
    return labelFor(marker());
}

bool TransitionMarkerGraphicsWidget::isForward() const
{
    return !marker() || forwardFor(marker());
}

bool TransitionMarkerGraphicsWidget::isSelectable() const
{
    return !timelineShown(marker());
}

void TransitionMarkerGraphicsWidget::updateDestination()
{
    followDestination(this, mDestination, marker());
    updateDestinationText();
}

void TransitionMarkerGraphicsWidget::updateDestinationText()
{
    mDestinationText = destinationLabel();
    setToolTip(mDestinationText);
    // The text gets only half of the tag, hence twice its width plus 50. A 60 px label gives 170:
    // half is 85, less 10 for the arrow and 6 at each side leaves 63 px for the 60. An empty label
    // gets a fixed 160.
    const double width
        = mDestinationText.isEmpty() ? 160.0 : QFontMetricsF(font()).horizontalAdvance(mDestinationText) * 2 + 50;
    const QSizeF size(width, TagHeight);
    // Equal minimum and maximum pin the size, so resize cannot be clamped to an earlier label's
    // width.
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    // The tag is centred on the marker, so a new width needs a new x.
    updatePosition();
}

void TransitionMarkerGraphicsWidget::updateDirection()
{
    const int forward = isForward() ? 1 : 0;
    if (forward == mDirection)
        return;
    // The outline moves to the other half of the tag although the size stays, so the scene must be
    // told before the repaint. shape() and paint() ask isForward() directly; mDirection only
    // remembers the last direction handled, to skip needless repaints.
    prepareGeometryChange();
    mDirection = forward;
    update();
}

void TransitionMarkerGraphicsWidget::updatePosition()
{
    const Ruler* scale = ruler();
    if (!marker() || !scale)
        return;
    // The middle of the tag falls on the marker: at pixel 500 with a width of 170, x is 500 - 85 =
    // 415. floor comes before the int cast because the cast alone would round negative positions
    // towards zero, the other way.
    const double x = std::floor(scale->pixelOf(marker()->position()) - rect().center().x());
    setPos(int(x), rowTop());
    // A move of the marker or of its destination may turn the tag round.
    updateDirection();
}

QRectF TransitionMarkerGraphicsWidget::textRect() const
{
    const QRectF r(0, 0, size().width(), TagHeight);
    const double half = r.width() / 2;
    // For a width of 170, a forward text runs from 85 to 160 and a backward one from 10 to 86, so
    // the text begins at the marker and extends in the direction of the jump. The 10 px left at
    // the outer end hold the arrow head.
    return isForward() ? r.adjusted(half, 0, -ArrowWidth, 0) : r.adjusted(ArrowWidth, 0, 1 - half, 0);
}

QPainterPath TransitionMarkerGraphicsWidget::shape() const
{
    const QRectF r(0, 0, size().width(), TagHeight);
    QPainterPath path;
    path.addRect(textRect());
    QPainterPath arrow;
    if (isForward())
        arrow.addPolygon(QPolygonF({ QPointF(r.right() - ArrowWidth, r.top()), QPointF(r.right(), r.top() + 9),
            QPointF(r.right() - ArrowWidth, r.bottom()) }));
    else
        arrow.addPolygon(QPolygonF({ QPointF(r.left() + ArrowWidth, r.top()), QPointF(r.left(), r.top() + 9),
            QPointF(r.left() + ArrowWidth, r.bottom()) }));
    arrow.closeSubpath();
    // Uniting the text box with the arrow head removes their shared edge, so the selection outline
    // runs round one figure. The empty half of the tag is not part of the shape, so clicks there
    // do not count as hits on this item.
    return path.united(arrow).simplified();
}

void TransitionMarkerGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const QPainterPath outline = shape();
    const QRectF r(0, 0, size().width(), TagHeight);
    const bool forward = isForward();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(transitionGradient(r));
    painter->drawPath(outline);
    painter->setPen(Qt::black);
    painter->setFont(font());
    painter->drawText(textRect().adjusted(6, 0, -6, 0),
        (forward ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, mDestinationText);
    painter->restore();
    // The indicator sits 3 px inside the text box, next to the arrow: at x = 157 in a 170 px
    // forward tag whose arrow starts at 160.
    if (hasTimeline(marker()))
        drawIndicator(painter, forward ? QPointF(r.right() - 13, 6) : QPointF(r.left() + 13, 6));
    paintSelection(painter, outline);
}

void TransitionMarkerGraphicsWidget::setAlwaysOnTopCloneVisible(bool visible)
{
    showCloneOver(this, mClone.get(), visible);
}

void TransitionMarkerGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (isSelectable())
        execTransitionMenu(this, event);
}

void TransitionMarkerGraphicsWidget::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    resetPressDragType();
    event->accept();
    toggleTransitionTimeline(this, marker());
}

QVariant TransitionMarkerGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The clone does not exist yet while the constructor places the item. The new value is a scene
    // position, and the clone is placed with it directly.
    if (change == ItemScenePositionHasChanged && mClone)
        mClone->setPos(value.toPointF());
    return MarkerGraphicsWidget::itemChange(change, value);
}

// --- TransitionRegionGraphicsWidget

TransitionRegionGraphicsWidget::TransitionRegionGraphicsWidget(TransitionRegion* region, QGraphicsItem* parent)
    : RegionGraphicsWidget(region, parent)
{
    setFlag(ItemSendsScenePositionChanges);
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    connect(region, &TransitionRegion::destinationChanged, this, &TransitionRegionGraphicsWidget::updateDestination);
    connect(region, &TransitionRegion::quantizationIntervalChanged, this,
        &TransitionRegionGraphicsWidget::updateIndicators);
    connect(region, &TransitionRegion::transitionTimelineChanged, this,
        &TransitionRegionGraphicsWidget::updateIndicators);
    // The clone is made last, so the calls before it must cope without one; itemChange checks for
    // that.
    updateDestination();
    mClone = std::make_unique<TransitionCloneGraphicsItem>(this);
}

TransitionRegionGraphicsWidget::~TransitionRegionGraphicsWidget()
{
    mClone.reset();
    mDestination.reset();
}

QString TransitionRegionGraphicsWidget::destinationLabel() const
{
    return labelFor(marker());
}

bool TransitionRegionGraphicsWidget::isForward() const
{
    return !marker() || forwardFor(marker());
}

bool TransitionRegionGraphicsWidget::isSelectable() const
{
    return !timelineShown(marker());
}

bool TransitionRegionGraphicsWidget::acceptsDrag(int dragType) const
{
    // Moving and changing either end are the only drags a region takes, and none of them while its
    // timeline is shown.
    return (dragType == MoveDrag || dragType == StartDrag || dragType == EndDrag) && !timelineShown(marker());
}

void TransitionRegionGraphicsWidget::updateDestination()
{
    followDestination(this, mDestination, marker());
    updateDestinationText();
}

void TransitionRegionGraphicsWidget::updateDestinationText()
{
    mDestinationText = destinationLabel();
    setToolTip(mDestinationText);
    // A region's size does not depend on its label, so a repaint is enough; paint shortens the
    // text to fit.
    update();
}

void TransitionRegionGraphicsWidget::updateDirection()
{
    const int forward = isForward() ? 1 : 0;
    if (forward == mDirection)
        return;
    // Only the chevrons turn round here and the outline stays, so unlike the marker's tag no
    // geometry change is announced.
    mDirection = forward;
    update();
}

QPixmap TransitionRegionGraphicsWidget::badge() const
{
    auto* region = qobject_cast<TransitionRegion*>(marker());
    const int interval = region ? region->quantizationInterval() : 0;
    // An interval of 0 means no quantization badge. The null pixmap returned has width 0, so the
    // text layout needs no special case for it.
    if (interval == 0)
        return QPixmap();
    IconPainter description;
    description.text = quantizationIntervalLabel(interval);
    description.color = Qt::black;
    description.fontPixelSize = 10;
    description.height = 14;
    QFont badgeFont = font();
    badgeFont.setPixelSize(10);
    // The pill adds 8 px to the text's width.
    description.width = int(std::ceil(QFontMetricsF(badgeFont).horizontalAdvance(description.text)));
    description.drawText = true;
    const QPixmap pixmap = bestIconPixmap(paintedIcon(description), QSize(4096, 4096));
    // At least 24 px stay free beside the badge: a region 60 px wide shows one of up to 36 px and
    // drops a wider one altogether.
    if (pixmap.width() > size().width() - 24)
        return QPixmap();
    return pixmap;
}

QRectF TransitionRegionGraphicsWidget::textRect() const
{
    const double b = badge().width();
    const double t = hasTimeline(marker()) ? 6 : 0;
    // With a timeline indicator and a 20 px badge, a 100 px region leaves the text 6 to 68: the
    // right side gives up 6 + 6 + 20 = 32.
    return QRectF(0, 0, size().width(), TagHeight).adjusted(6, 0, -(6 + t + b), 0);
}

void TransitionRegionGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const QPainterPath outline = shape();
    const QRectF r(0, 0, size().width(), TagHeight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(transitionGradient(r));
    painter->drawPath(outline);
    // The texture repeats from the item's origin.
    painter->setBrush(QBrush(chevrons(isForward())));
    painter->drawPath(outline);
    painter->setPen(Qt::black);
    painter->setFont(font());
    const QPixmap mark = badge();
    const double t = hasTimeline(marker()) ? 6 : 0;
    // The same arithmetic as textRect(), repeated with the badge already at hand so that it is not
    // built twice; a change to one belongs in the other.
    const QRectF text = r.adjusted(6, 0, -(6 + t + mark.width()), 0);
    const QString shown = QFontMetricsF(font()).elidedText(mDestinationText, Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
    // The badge starts where the text area ends and is centred on the tag's height: a 14 px badge
    // begins at 9 - 7 = 2.
    if (!mark.isNull())
        painter->drawPixmap(QPointF(text.right(), text.center().y() - mark.height() / 2.0), mark);
    painter->restore();
    if (t > 0)
        drawIndicator(painter, QPointF(r.right() - 6, 6));
    paintSelection(painter, outline);
}

void TransitionRegionGraphicsWidget::setAlwaysOnTopCloneVisible(bool visible)
{
    // A region placed once and never moved has not put its clone into the scene yet.
    showCloneOver(this, mClone.get(), visible);
}

void TransitionRegionGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (isSelectable())
        execTransitionMenu(this, event);
}

void TransitionRegionGraphicsWidget::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    resetPressDragType();
    event->accept();
    toggleTransitionTimeline(this, marker());
}

QVariant TransitionRegionGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // A change of parent can bring the item into a scene or to another place in it, so the clone
    // then joins the same scene and is moved too. Its position comes from scenePos() because the
    // value sent with a parent change is not a point.
    if ((change == ItemScenePositionHasChanged || change == ItemParentHasChanged) && mClone) {
        if (scene() && mClone->scene() != scene())
            scene()->addItem(mClone.get());
        mClone->setPos(scenePos());
    }
    return RegionGraphicsWidget::itemChange(change, value);
}

// --- TransitionModuleGraphicsWidget

TransitionModuleGraphicsWidget::TransitionModuleGraphicsWidget(Module* module, TrackGraphicsWidget* track)
    : ModuleGraphicsWidget(module, track)
{
}

TransitionModuleGraphicsWidget::~TransitionModuleGraphicsWidget() = default;

QColor TransitionModuleGraphicsWidget::transitionColor()
{
    return styleColor(QStringLiteral("EventEditor.MultiTrack.TransitionModule.Color"));
}

bool TransitionModuleGraphicsWidget::hasLength() const
{
    // The tolerance lets a length that is only a rounding remainder count as zero. Such a module
    // paints nothing and takes no fade drags.
    return module() && std::abs(module()->length()) > 1e-12;
}

QList<ManagedObject*> TransitionModuleGraphicsWidget::objects(const QRectF& rect) const
{
    Q_UNUSED(rect);
    // The module reports no objects for any rectangle, so a query by area finds nothing in it.
    return {};
}

QPainterPath TransitionModuleGraphicsWidget::openOutline(double left, double right) const
{
    QPainterPath path;
    // Positive amounts push the sides outwards: an inner rectangle from 0 to 100 with left 10 and
    // right 0 gives an outline from -10 to 100, its left corners rounded beyond the inner edge.
    path.addRoundedRect(innerRect().adjusted(-left, 0, right, 0), 4, 4);
    return path;
}

void TransitionModuleGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget);
    if (!hasLength() || (painter->hasClipping() && painter->clipPath().isEmpty()))
        return;
    // The clone painter comes from the first view of the scene that can make one, so it cannot be
    // made before the item is in a scene. If no view offers one, the search is repeated at the
    // next paint and the module shows only its strip and outline.
    if (!mClonePainter && scene()) {
        for (QGraphicsView* view : scene()->views()) {
            if (auto* factory = qobject_cast<ClonePainterFactory*>(view)) {
                mClonePainter.reset(factory->createClonePainter(this));
                break;
            }
        }
    }
    if (mClonePainter) {
        // save and restore confine the half opacity to the clone, so the strip and outline are
        // drawn at full strength.
        painter->save();
        painter->setOpacity(0.5);
        mClonePainter->paint(painter, option, this);
        painter->restore();
    }
    static const QColor colour = transitionColor();
    QPainterPath clip;
    clip.addRect(rect());
    // Intersecting keeps a clip the caller has set, which a plain setClipPath would replace. The
    // clip also cuts off whatever part of the 1.75 px outline falls outside the item.
    painter->setClipPath(painter->hasClipping() ? painter->clipPath().intersected(clip) : clip);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour.darker(120));
    QRectF strip = innerRect();
    strip.setBottom(14);
    QPainterPath stripPath;
    stripPath.addRect(strip);
    // Cutting the strip to the outline keeps its square top corners from showing outside the
    // rounded ones.
    painter->drawPath(stripPath.intersected(outlinePath()));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(colour), 1.75, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawPath(outlinePath());
    painter->restore();
}

void TransitionModuleGraphicsWidget::paintBirdsEye(QPainter* painter)
{
    if (!hasLength())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    QPen pen(QBrush(transitionColor()), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps its 1.2 px width whatever scale the painter has, so the outline stays
    // visible when the timeline is drawn small.
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawRoundedRect(innerRect(), 4, 4);
    painter->restore();
}

// --- TransitionSourceModuleGraphicsWidget

bool TransitionSourceModuleGraphicsWidget::acceptsDrag(int dragType) const
{
    // The end drag is accepted even at zero length, since it is how an empty source module is
    // pulled open; a fade needs some length to lie in.
    return dragType == EndDrag || (dragType == FadeOutDrag && hasLength());
}

void TransitionSourceModuleGraphicsWidget::updateHoverCursor(int dragType)
{
    // An empty module has no visible edge to point at, so a cursor of its own marks the place
    // where a drag would give it length. With a length, the usual module cursors apply.
    if (dragType == EndDrag && !hasLength()) {
        initTransitionCursors();
        setCursor(QCursor(QPixmap(QStringLiteral(":/MultiTrack/TransitionTimelineLeadInCursor")), 12, 16));
        return;
    }
    ModuleGraphicsWidget::updateHoverCursor(dragType);
}

// --- TransitionDestinationModuleGraphicsWidget

bool TransitionDestinationModuleGraphicsWidget::acceptsDrag(int dragType) const
{
    // The mirror of the source module: this one opens and resizes from its start and fades in.
    return dragType == StartDrag || (dragType == FadeInDrag && hasLength());
}

void TransitionDestinationModuleGraphicsWidget::updateHoverCursor(int dragType)
{
    // The special cursor is for the empty module only; other drags and modules with a length fall
    // through to the base class.
    if (dragType == StartDrag && !hasLength()) {
        initTransitionCursors();
        setCursor(QCursor(QPixmap(QStringLiteral(":/MultiTrack/TransitionTimelineLeadOutCursor")), 20, 16));
        return;
    }
    ModuleGraphicsWidget::updateHoverCursor(dragType);
}
