/*
 * Shows a module as a box in its track's row, placed by passing the module's start and length
 * through the row's ruler. Changes come back as model signals that resize the box, recolour it or
 * replace its fade items. Dragging onto another row changes the audio track in the model, not the
 * parent item; the track's change signal then moves the item to the new row. That reparenting runs
 * through itemChange(), which drops the old row's connections before making those of the new one.
 */
#include "EventEditor/ModuleGraphicsWidget.h"

#include "AppStyleProperties.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/FadeCurveGraphicsWidget.h"
#include "EventEditor/ModuleLabelGraphicsWidget.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "Framework/SelectionTint.h"
#include "Framework/TextContrast.h"
#include "ManagedObjectSelectionModel.h"
#include "MergingUndoMacroCommand.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/FadeCurve.h"
#include "Model/GroupTrack.h"
#include "Model/Module.h"
#include "Model/Parameter.h"
#include "Model/Ruler.h"
#include "MousePressCounter.h"
#include "UndoMacroScope.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHash>
#include <QPainter>

#include <cmath>

namespace {

// In the item's own coordinates; the painted strip, the line under it and the height of the fade
// handles all depend on it.
constexpr double TitleStripBottom = 14.0;
// Widens the area that takes the mouse, not the box that is drawn.
constexpr double MinimumHitWidth = 15.0;
constexpr double EdgeHandleWidth = 5.0;

} // namespace

ModuleGraphicsWidget::ModuleGraphicsWidget(Module* module, TrackGraphicsWidget* track)
    : MultiTrackItem(track)
    , mModule(module)
{
    initEventEditorResources();
    setFlag(ItemSendsGeometryChanges);
    setFlag(ItemUsesExtendedStyleOption);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setFocusPolicy(Qt::ClickFocus);
    connect(module, &Module::audioTrackChanged, this, &ModuleGraphicsWidget::setParentItemToTrackWidgetFor);
    connect(module, &Module::startChanged, this, &ModuleGraphicsWidget::resizeToScale);
    connect(module, &Module::lengthChanged, this, &ModuleGraphicsWidget::resizeToScale);
    // The label's colour is chosen against the title strip, which is derived from the module's
    // colour, so both are renewed together.
    connect(module, &Module::colorChanged, this, [this] {
        updateLabelColor();
        update();
    });
    connect(module, &Module::nameChanged, this, [this] { update(); });
    connect(module, &Module::fadeInCurveAdded, this, &ModuleGraphicsWidget::addFadeInCurve);
    connect(module, &Module::fadeInCurveRemoved, this, &ModuleGraphicsWidget::removeFadeInCurve);
    connect(module, &Module::fadeOutCurveAdded, this, &ModuleGraphicsWidget::addFadeOutCurve);
    connect(module, &Module::fadeOutCurveRemoved, this, &ModuleGraphicsWidget::removeFadeOutCurve);
    // The name, then the body that holds the fades.
    mLabel = new ModuleLabelGraphicsWidget(module, this);
    // Needs mLabel, so it cannot run before the label is created.
    updateLabelColor();
    mContentWidget = new QGraphicsWidget(this);
    mContentWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Keeps the fade items from drawing over the label or past the box.
    mContentWidget->setFlag(ItemClipsChildrenToShape);
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addItem(mLabel);
    layout->addItem(mContentWidget);
    setLayout(layout);
    // Applies the layout now instead of at the next pass of the event loop, so label and body have
    // their places before the fades are added.
    layout->activate();
    // The parent was handed to the base constructor, at a time when this class's itemChange()
    // could not be reached, so the attaching has to be done by hand.
    attachToLane(track);
    // Fades the module already has send no added signal and must be picked up here.
    if (FadeCurve* curve = module->fadeInCurve())
        addFadeInCurve(curve);
    if (FadeCurve* curve = module->fadeOutCurve())
        addFadeOutCurve(curve);
}

ModuleGraphicsWidget::~ModuleGraphicsWidget() = default;

ManagedObject* ModuleGraphicsWidget::object() const
{
    return mModule.get();
}

// The row's parameter comes first, so the item answers for the axis it is shown on; the module's
// own serves while there is no row.
Parameter* ModuleGraphicsWidget::parameter() const
{
    TrackGraphicsWidget* lane = trackWidget();
    return lane ? lane->parameter() : (mModule ? mModule->parameter() : nullptr);
}

// Null while the item has no parent or the parent is not a track row. Callers test for it, because
// the item passes through that state when it is moved.
TrackGraphicsWidget* ModuleGraphicsWidget::trackWidget() const
{
    QGraphicsItem* lane = parentItem();
    return lane ? qobject_cast<TrackGraphicsWidget*>(lane->toGraphicsObject()) : nullptr;
}

double ModuleGraphicsWidget::start() const
{
    return mModule ? mModule->start() : 0.0;
}
double ModuleGraphicsWidget::end() const
{
    return mModule ? mModule->end() : 0.0;
}
double ModuleGraphicsWidget::fadeInPosition() const
{
    return mModule ? mModule->fadeInEnd() : 0.0;
}
double ModuleGraphicsWidget::fadeOutPosition() const
{
    return mModule ? mModule->fadeOutStart() : 0.0;
}

// The shortest length the box is drawn at, in ruler units: room for both outlines plus 5 pixels,
// but at least the ruler's resolution. With a pen width of 2 that is 9 pixels, or 0.09 at a ratio
// of 0.01.
double ModuleGraphicsWidget::minimumLength() const
{
    const Ruler* scale = ruler();
    if (!scale)
        return 0.0;
    const int w = outlinePen().width();
    return std::max(scale->scaleRatio() * (2 * w + 5), scale->resolution());
}

QColor ModuleGraphicsWidget::moduleColor(const QString& name)
{
    static const QHash<QString, QColor> table = {
        { QStringLiteral("Blue"), QColor(0x3a, 0x85, 0xee) },
        { QStringLiteral("Cyan"), QColor(0x3a, 0xb2, 0xee) },
        { QStringLiteral("Green"), QColor(0x58, 0xee, 0x3a) },
        { QStringLiteral("Magenta"), QColor(0xee, 0x3a, 0xee) },
        { QStringLiteral("Red"), QColor(0xee, 0x4f, 0x3a) },
        { QStringLiteral("Yellow"), QColor(0xee, 0xcd, 0x3a) },
    };
    // A name not in the table, such as the empty one used without a module, falls back to blue.
    return table.value(name, table.value(QStringLiteral("Blue")));
}

QColor ModuleGraphicsWidget::moduleColor() const
{
    return moduleColor(mModule ? mModule->color() : QString());
}

QPen ModuleGraphicsWidget::outlinePen()
{
    return QPen(QBrush(Qt::black), 1.75, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The outline is stroked centred on its path, so the path is set in by half the pen's width to
// keep the stroke within the item.
QRectF ModuleGraphicsWidget::innerRect() const
{
    const double half = outlinePen().width() / 2.0;
    return rect().adjusted(half, half, -half, -half);
}

QPainterPath ModuleGraphicsWidget::outlinePath() const
{
    QPainterPath path;
    path.addRoundedRect(innerRect(), 4, 4);
    return path;
}

QRectF ModuleGraphicsWidget::titleStrip() const
{
    QRectF strip = innerRect();
    // Moves the bottom edge alone; the strip keeps its height when the row grows.
    strip.setBottom(TitleStripBottom);
    return strip;
}

// Used both for painting the strip and for choosing the label's colour, so the contrast is
// measured against what is really shown.
QColor ModuleGraphicsWidget::titleStripColor() const
{
    return moduleColor().darker(133);
}

// The name reads on every colour a user may give the sound: white or black, whichever contrasts more.
void ModuleGraphicsWidget::updateLabelColor()
{
    mLabel->setColor(readableTextColor(titleStripColor()));
}

// A narrow box gets a wider area about its centre: an inner rectangle from 1 to 6 has its centre
// at 3.5 and becomes -4 to 11.
QRectF ModuleGraphicsWidget::boundingRect() const
{
    QRectF bounds = innerRect();
    if (bounds.width() < MinimumHitWidth) {
        // Stored before either edge moves, since setLeft() would shift the centre.
        const double centre = bounds.center().x();
        bounds.setLeft(centre - MinimumHitWidth / 2);
        bounds.setRight(centre + MinimumHitWidth / 2);
    }
    return bounds;
}

// Follows boundingRect(), not the drawn outline, so a very short module can still be hit.
QPainterPath ModuleGraphicsWidget::shape() const
{
    QPainterPath path;
    path.addRoundedRect(boundingRect(), 4, 4);
    return path;
}

// At the minimum width of 15 the two edge handles take 5 pixels each, which leaves 5 in the middle
// for moving.
QRectF ModuleGraphicsWidget::startHandle() const
{
    const QRectF bounds = boundingRect();
    return QRectF(bounds.topLeft(), bounds.bottomLeft() + QPointF(EdgeHandleWidth, 0));
}

QRectF ModuleGraphicsWidget::endHandle() const
{
    const QRectF bounds = boundingRect();
    return QRectF(bounds.topRight() - QPointF(EdgeHandleWidth, 0), bounds.bottomRight());
}

// A square of 20 pixels around the position, just below the title strip. It is a null rectangle
// without a ruler or row, which hitTest() checks for.
QRectF ModuleGraphicsWidget::fadeHandleAt(double position) const
{
    const Ruler* scale = ruler();
    TrackGraphicsWidget* lane = trackWidget();
    if (!scale || !lane)
        return QRectF();
    // Turns a position into pixels of the row: with a minimum of 1 and a ratio of 0.01, position 3
    // lies at x 200. It is mapped into the item afterwards because the item has its own offset in
    // the row.
    const QPointF inLane((position - scale->minimum()) / scale->scaleRatio(), TitleStripBottom + 10);
    const QPointF centre = mapFromItem(lane, inLane);
    return QRectF(centre - QPointF(10, 10), QSizeF(20, 20));
}

// A curve tied to a related module gets no handle here. A module without a curve still has one,
// placed at its fade-in end.
QRectF ModuleGraphicsWidget::fadeInHandle() const
{
    FadeCurve* curve = mModule ? mModule->fadeInCurve() : nullptr;
    if (!mModule || (curve && curve->relatedModule()))
        return QRectF();
    return fadeHandleAt(mModule->fadeInEnd());
}

QRectF ModuleGraphicsWidget::fadeOutHandle() const
{
    FadeCurve* curve = mModule ? mModule->fadeOutCurve() : nullptr;
    if (!mModule || (curve && curve->relatedModule()))
        return QRectF();
    return fadeHandleAt(mModule->fadeOutStart());
}

// The order settles overlaps: fade handles win over the edges, and the edges over moving. With a
// fade-in end at the module's start, the 20-pixel square covers part of the start handle and takes
// the press there. Drags that are not accepted are passed over.
int ModuleGraphicsWidget::hitTest(const QPointF& point) const
{
    const QRectF in = fadeInHandle();
    if (acceptsDrag(FadeInDrag) && !in.isNull() && in.contains(point))
        return FadeInDrag;
    const QRectF out = fadeOutHandle();
    if (acceptsDrag(FadeOutDrag) && !out.isNull() && out.contains(point))
        return FadeOutDrag;
    if (acceptsDrag(StartDrag) && startHandle().contains(point))
        return StartDrag;
    if (acceptsDrag(EndDrag) && endHandle().contains(point))
        return EndDrag;
    return acceptsDrag(MoveDrag) ? MoveDrag : NoDrag;
}

void ModuleGraphicsWidget::updateHoverCursor(int dragType)
{
    switch (dragType) {
    case StartDrag:
    case EndDrag:
        setCursor(Qt::SizeHorCursor);
        break;
    case FadeInDrag:
        // The two numbers are the hot spot within the pixmap, the point that counts as the mouse
        // position.
        setCursor(QCursor(QPixmap(QStringLiteral(":/MultiTrack/FadeInCursor")), 23, 16));
        break;
    case FadeOutDrag:
        setCursor(QCursor(QPixmap(QStringLiteral(":/MultiTrack/FadeOutCursor")), 8, 16));
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void ModuleGraphicsWidget::resizeToScale()
{
    const Ruler* scale = ruler();
    TrackGraphicsWidget* lane = trackWidget();
    // The flag stops re-entry: this method also answers the row's geometryChanged, which resizing
    // the item could set off again.
    if (mResizing || !scale || !lane || !mModule)
        return;
    mResizing = true;
    const double length = mModule->length();
    const double startAt = mModule->start();
    const double minimum = minimumLength();
    const double k = scale->scaleRatio();
    const double m = scale->minimum();
    const QRectF contents = lane->contentsRect();
    // Too short a module is drawn at the minimum width around its middle. With a ratio of 0.01, a
    // minimum of 0.09, the ruler starting at 0 and a module at 1 of length 0.02, the box is 9
    // pixels wide and starts at floor(96.5) = 96.
    if (length < minimum) {
        resize(minimum / k, contents.height());
        setPos(std::floor((startAt + length / 2 - minimum / 2 - m) / k), contents.top());
    } else {
        resize(length / k, contents.height());
        // The left edge is rounded down to a whole pixel; the width keeps its fraction.
        setPos(std::floor((startAt - m) / k), contents.top());
    }
    mResizing = false;
}

FadeCurveGraphicsWidget* ModuleGraphicsWidget::makeFadeItem(FadeCurve* curve, int kind)
{
    return curve ? new FadeCurveGraphicsWidget(curve, kind, this, mContentWidget) : nullptr;
}

// Takes the pointer by reference and clears it, so calling it twice does no harm.
void ModuleGraphicsWidget::dropFadeItem(FadeCurveGraphicsWidget*& item)
{
    if (!item)
        return;
    // deleteLater() destroys the item only when the event loop gets to it, so it must vanish now.
    // It is hidden before it loses its parent; otherwise it would stand in the scene as a
    // top-level item meanwhile.
    item->hide();
    item->setParentItem(nullptr);
    item->deleteLater();
    item = nullptr;
}

void ModuleGraphicsWidget::addFadeInCurve(FadeCurve* curve)
{
    // The old item goes first, since the pointer to it is overwritten on the next line.
    dropFadeItem(mFadeInItem);
    mFadeInItem = makeFadeItem(curve, FadeCurveGraphicsWidget::FadeIn);
}

void ModuleGraphicsWidget::removeFadeInCurve()
{
    dropFadeItem(mFadeInItem);
}

void ModuleGraphicsWidget::addFadeOutCurve(FadeCurve* curve)
{
    dropFadeItem(mFadeOutItem);
    mFadeOutItem = makeFadeItem(curve, FadeCurveGraphicsWidget::FadeOut);
}

void ModuleGraphicsWidget::removeFadeOutCurve()
{
    dropFadeItem(mFadeOutItem);
}

// Counterpart of detachFromLane(): what is connected here has to be dropped there. A parent that
// is not a track row is ignored and leaves the geometry as it is.
void ModuleGraphicsWidget::attachToLane(QGraphicsItem* lane)
{
    auto* row = lane ? qobject_cast<TrackGraphicsWidget*>(lane->toGraphicsObject()) : nullptr;
    if (!row)
        return;
    row->addChild(this);
    connect(row, &QGraphicsWidget::geometryChanged, this, &ModuleGraphicsWidget::resizeToScale);
    if (Ruler* scale = row->ruler())
        connect(scale, &Ruler::scaleChanged, this, &ModuleGraphicsWidget::resizeToScale);
    // Rows can differ in ruler and height, so the item is fitted at once instead of at the next
    // change.
    resizeToScale();
}

void ModuleGraphicsWidget::detachFromLane(QGraphicsItem* lane)
{
    auto* row = lane ? qobject_cast<TrackGraphicsWidget*>(lane->toGraphicsObject()) : nullptr;
    if (!row)
        return;
    row->removeChild(this);
    // Drops all connections from the row to this item, including any that may be added elsewhere
    // later. Without this, the former row would go on resizing the item.
    disconnect(row, nullptr, this, nullptr);
    if (Ruler* scale = row->ruler())
        disconnect(scale, nullptr, this, nullptr);
}

QVariant ModuleGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Sent before the parent changes, so parentItem() is still the old row; at
    // ItemParentHasChanged it is the new one.
    if (change == ItemParentChange)
        detachFromLane(parentItem());
    else if (change == ItemParentHasChanged)
        attachToLane(parentItem());
    return MultiTrackItem::itemChange(change, value);
}

// The scene can hold several rows for one audio track, one per container. The item moves only to a
// row in the container it stands in, so it does not jump to another axis; with no such row it
// stays where it is.
void ModuleGraphicsWidget::setParentItemToTrackWidgetFor()
{
    // Each lane stands in its row, and the rows in the container of one axis.
    const auto containerOf = [](QGraphicsItem* lane) {
        QGraphicsItem* row = lane ? lane->parentItem() : nullptr;
        return row ? row->parentItem() : nullptr;
    };
    QGraphicsItem* lane = parentItem();
    QGraphicsItem* container = containerOf(lane);
    if (!scene() || !mModule)
        return;
    for (QGraphicsItem* item : scene()->items(Qt::DescendingOrder)) {
        auto* row = qobject_cast<AudioTrackGraphicsWidget*>(item->toGraphicsObject());
        if (row && row != lane && row->audioTrack() == mModule->audioTrack() && containerOf(row) == container) {
            // Sets off itemChange(), which moves the connections and resizes the item, so nothing
            // more is needed here.
            setParentItem(row);
            return;
        }
    }
}

AudioTrackGraphicsWidget* ModuleGraphicsWidget::trackWidgetAt(const QPointF& scenePos) const
{
    if (!scene())
        return nullptr;
    // Topmost items come first. The dragged box itself may be among them, but it is no track row
    // and is passed over.
    for (QGraphicsItem* item : scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        if (auto* row = qobject_cast<AudioTrackGraphicsWidget*>(item->toGraphicsObject()))
            return row;
    }
    return nullptr;
}

// Shifts the tracks of all selected modules by as many places as the dragged one has to move.
// Staying over the same row ends it early, before an undo step is opened.
void ModuleGraphicsWidget::moveToTrackAt(const QPointF& scenePos)
{
    AudioTrackGraphicsWidget* target = trackWidgetAt(scenePos);
    if (!target || target == parentItem() || !mModule)
        return;
    Event* owner = mModule->audioTrack() ? mModule->audioTrack()->event() : nullptr;
    ManagedObjectSelectionModel* model = selectionModel();
    if (!owner || !model)
        return;
    QList<AudioTrack*> order;
    for (AudioTrack* track : owner->groupTracks())
        order.append(track);
    // The master track ranks below the group tracks, so it can be reached by dragging past the
    // last of them.
    if (MasterTrack* master = owner->masterTrack())
        order.append(master);
    const int shift = order.indexOf(target->audioTrack()) - order.indexOf(mModule->audioTrack());
    if (order.indexOf(target->audioTrack()) < 0 || order.indexOf(mModule->audioTrack()) < 0)
        return;
    QList<Module*> moved;
    for (ManagedObject* selected : model->selection()) {
        if (auto* module = qobject_cast<Module*>(selected)) {
            const int index = order.indexOf(module->audioTrack());
            // All or nothing: with four tracks and a shift of 1, a selected module on the last one
            // would need index 4, so none of them moves. This keeps the distances between the
            // modules intact.
            if (index < 0 || index + shift < 0 || index + shift >= order.size())
                return;
            moved.append(module);
        }
    }
    stopAutoScroll();
    UndoMacroScope scope(QStringLiteral("Change Module Tracks"),
        new MergingUndoMacroCommand(MousePressCounter::instance()->count(), nullptr));
    for (Module* module : qAsConst(moved)) {
        // The index is within range because the loop above has checked it for these same modules.
        AudioTrack* destination = order.at(order.indexOf(module->audioTrack()) + shift);
        module->setAudioTrack(destination, true);
        // The module's automation goes along to the new track; otherwise it would stay on the one
        // the module has left.
        for (AutomationTrack* automation : module->automationTracks())
            destination->addAutomationTrack(automation);
    }
}

void ModuleGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // With a drag under way, a press of the other button is swallowed here, so it does not reach
    // the base class and start something new.
    if (dragType() != NoDrag) {
        event->accept();
        return;
    }
    MultiTrackItem::mousePressEvent(event);
}

void ModuleGraphicsWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The base class goes first and deals with the move along the time axis; dragType() is read
    // afterwards, and only a move drag may also change tracks.
    MultiTrackItem::mouseMoveEvent(event);
    if (dragType() == NoDrag)
        event->accept();
    else if (dragType() == MoveDrag)
        moveToTrackAt(event->scenePos());
}

void ModuleGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // Calls QGraphicsWidget's handler directly, passing over MultiTrackItem's.
    QGraphicsWidget::contextMenuEvent(event);
}

// One scene may be shown by several views; a single one in an active window whose editor area is
// active is enough. Without a scene the answer is false.
bool ModuleGraphicsWidget::isInActiveEditorArea() const
{
    const QList<QGraphicsView*> views = scene() ? scene()->views() : QList<QGraphicsView*>();
    for (QGraphicsView* view : views) {
        auto* window = qobject_cast<WorkspaceWindow*>(view->window());
        if (window && window->isActiveWindow() && window->activeArea() == WorkspaceWindowArea::EditorArea)
            return true;
    }
    return false;
}

void ModuleGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    // The background comes first because the shade, the line and the outline are laid over it.
    paintBackground(painter);
    paintForeground(painter);
}

void ModuleGraphicsWidget::paintBackground(QPainter* painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(titleStripColor());
    QPainterPath strip;
    strip.addRect(titleStrip());
    // Intersecting with the outline rounds the strip's upper corners and leaves its lower edge
    // straight.
    painter->drawPath(outlinePath().intersected(strip));
    painter->restore();
}

void ModuleGraphicsWidget::paintBirdsEye(QPainter* painter)
{
    const Ruler* scale = ruler();
    // Starts from the drawn box but takes its width from the module's length, so the minimum width
    // used in the editor does not exaggerate short modules here.
    QRectF mark = innerRect();
    if (mModule && scale && scale->scaleRatio() > 0)
        mark.setWidth(mModule->length() / scale->scaleRatio());
    // The overview shrinks the time axis many times: a short instrument keeps 3 pixels about its centre.
    const QTransform toDevice = painter->worldTransform();
    QRectF shown = toDevice.mapRect(mark);
    // Measured in device pixels: at a scale of 1 to 20 a mark 20 wide covers one pixel, is widened
    // to three and maps back to 60. The way back needs an invertible transform.
    if (shown.width() < 3 && toDevice.isInvertible()) {
        const double centre = shown.center().x();
        shown.setLeft(centre - 1.5);
        shown.setRight(centre + 1.5);
        mark = toDevice.inverted().mapRect(shown);
    }
    QColor fill = moduleColor();
    fill.setAlpha(125);
    QLinearGradient shade(mark.topLeft(), mark.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 50));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(mark, 4, 4);
    painter->setBrush(shade);
    painter->drawRoundedRect(mark, 4, 4);
    painter->restore();
}

void ModuleGraphicsWidget::paintForeground(QPainter* painter)
{
    const QRectF inner = innerRect();
    const QPainterPath outline = outlinePath();
    painter->save();
    // Antialiasing is off for this one line, which would otherwise blur across two rows of pixels.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QColor(32, 32, 32, 255));
    painter->drawLine(QPointF(inner.left(), TitleStripBottom), QPointF(inner.right(), TitleStripBottom));
    painter->setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient shade(inner.topLeft(), inner.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 50));
    painter->setPen(Qt::NoPen);
    painter->setBrush(shade);
    painter->drawPath(outline);

    painter->setBrush(Qt::NoBrush);
    painter->setPen(outlinePen());
    painter->drawPath(outline);
    if (isSelected()) {
        const QString key = isInActiveEditorArea() ? QStringLiteral("ControlStrip.Selection")
                                                   : QStringLiteral("ControlStrip.InactiveSelection");
        // Drawn on the same path after the black outline and slightly wider, so the selection
        // colour lies over it.
        painter->setPen(QPen(styleColor(key), 2));
        painter->drawPath(outline);
    }
    painter->restore();
}
