/*
 * Shows the effect chain of one bus as a rack of units and turns mouse work on the rack into edits
 * of that chain. setBus() is the hub: it takes references on the bus and its event, empties the
 * rack, refills it from the chain and connects to the chain, whose signals drive the add, remove
 * and move slots. Drops and moves edit the chain, not the rack, which follows through those
 * signals. An event filter on the viewport feeds selection, dragging and dropping. Positions are
 * translated on the footing that rack order equals chain order.
 */
#include "Deck/EffectsDeckWidget.h"

#include "Commands/CopyCommands.h"
#include "Commands/EffectCommands.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/SendCommands.h"
#include "AssetBrowser/AssetCommands.h"
#include "Controls/ExpandingGraphicsViewWithLinearLayout.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Deck/BusMeterPanel.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/EffectsDummyPlaceHolder.h"
#include "Deck/EffectsUnitGraphicsWidget.h"
#include "Deck/EffectsUnitPanel.h"
#include "Framework/SelectionTint.h"
#include "Framework/TextUtilities.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/AudioTrack.h"
#include "Model/Event.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Panels/BulkEditObjects.h"
#include "Panels/PannerPanels.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"
#include "UndoMacroScope.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEventMap.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QGraphicsScene>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// The line that marks where dropped units would go.
class EffectsDropIndicator : public QGraphicsItem
{
public:
    // The pen is as wide as this rectangle and runs down its middle, so 3 units of pen centred on
    // x = 1.5 cover x from 0 to 3.
    QRectF boundingRect() const override { return QRectF(0, 0, 3, 176); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        Q_UNUSED(option);
        Q_UNUSED(widget);
        const QRectF r = boundingRect();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(styleColor(QStringLiteral("ControlStrip.Selection")), r.width(), Qt::SolidLine, Qt::RoundCap,
            Qt::BevelJoin));
        painter->drawLine(QPointF(r.x() + r.width() / 2, r.y() + 2), QPointF(r.x() + r.width() / 2, r.y() + r.height()));
    }
};

namespace {

void registerEffectType()
{
    // The static local makes the registration run once per process, however many decks are built.
    static const int sType = qRegisterMetaType<MixerEffect*>("MixerEffect*");
    Q_UNUSED(sType);
}

ExpandingGraphicsViewWithLinearLayout* newSideView(const QMarginsF& margins, QWidget* parent)
{
    auto* view = new ExpandingGraphicsViewWithLinearLayout(1, parent);
    view->layout()->setContentsMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
    view->layout()->setSpacing(3);
    return view;
}

// Expects an item already taken out of its layout, which then no longer deletes it. A widget is
// deleted through its QGraphicsItem side, which also takes it off its scene; an item without that
// side, such as a nested layout, is deleted directly.
void deleteLayoutItem(QGraphicsLayoutItem* item)
{
    if (QGraphicsItem* graphics = item->graphicsItem())
        delete graphics;
    else
        delete item;
}

// The dragged objects of the class, in drag order; a drag of one kind has as many as objects.
template <typename T> QList<T*> objectsOf(const QList<ManagedObject*>& objects)
{
    // Objects of another class are left out, so a shorter result tells the caller that the drag is
    // mixed: two effects and one return give 2 effects for 3 objects.
    QList<T*> typed;
    for (ManagedObject* object : objects) {
        if (auto* one = qobject_cast<T*>(object))
            typed.append(one);
    }
    return typed;
}

QList<ManagedObject*> asManagedObjects(const QList<MixerEffect*>& effects)
{
    QList<ManagedObject*> objects;
    for (MixerEffect* effect : effects)
        objects.append(effect);
    return objects;
}

} // namespace

EffectsDeckWidget::EffectsDeckWidget(QWidget* parent)
    : DeckWidget(Qt::Horizontal, parent)
    , mRack(new GraphicsLinearLayout(1))
    , mInputView(newSideView(QMarginsF(9, 0, 12, 0), this))
    , mOutputView(newSideView(QMarginsF(12, 0, 9, 0), this))
    , mInputMeter(new BusMeterPanel(false))
    , mOutputMeter(new BusMeterPanel(true))
    , mPannerUnit(new DeckUnitGraphicsWidget(NoBackground))
    , mDropIndicator(new EffectsDropIndicator)
{
    registerEffectType();
    auto* inputUnit = new DeckUnitGraphicsWidget(mInputMeter, NoBackground);
    addChild(inputUnit);
    mInputView->layout()->addItem(inputUnit);
    addLeftWidget(mInputView);

    mRack->setSpacing(3);
    unitsLayout()->addItem(mRack);

    addChild(mPannerUnit);
    mPannerUnit->panelsLayout()->setSpacing(0);
    mOutputView->layout()->addItem(mPannerUnit);
    auto* outputUnit = new DeckUnitGraphicsWidget(mOutputMeter, NoBackground);
    addChild(outputUnit);
    mOutputView->layout()->addItem(outputUnit);
    addRightWidget(mOutputView);

    // A graphics view receives mouse and drag events on its viewport, so both the drop flag and
    // the event filter belong there and not on the view.
    view()->viewport()->setAcceptDrops(true);
    view()->viewport()->installEventFilter(this);
    // Keeps the line above units with a lower z value while a drag passes over them.
    mDropIndicator->setZValue(100);
    mDropIndicator->hide();
    view()->scene()->addItem(mDropIndicator);
    connect(view()->scene(), &QGraphicsScene::selectionChanged, this, &EffectsDeckWidget::updateSelectionShortcuts);
    // A null bus passes the early return in setBus(), so this hides the views and sets up the
    // first shortcuts. It comes last because setBus() uses the layouts, meters and panner unit
    // prepared above.
    setBus(nullptr);
}

EffectsDeckWidget::~EffectsDeckWidget()
{
    // Nothing reaches the deck's slots while its parts go.
    disconnect(view()->scene(), nullptr, this, nullptr);
    // shownChain() reads mBus, so the chain is disconnected while the field is still set.
    if (mBus) {
        if (EffectChain* chain = shownChain())
            disconnect(chain, nullptr, this, nullptr);
        disconnect(mBus, nullptr, this, nullptr);
    }
    // The units and their panels release their effects before the bus goes.
    while (mRack->count() > 0) {
        QGraphicsLayoutItem* item = mRack->itemAt(0);
        mRack->removeAt(0);
        deleteLayoutItem(item);
    }
    // The field is cleared before the release, so code that runs during the release finds no event
    // here. The bus below is treated the same way.
    if (Event* event = mEvent) {
        mEvent = nullptr;
        event->release();
    }
    if (MixerBus* bus = mBus) {
        mBus = nullptr;
        bus->release();
    }
}

QString EffectsDeckWidget::title() const
{
    return mBus ? mBus->stringPropertyValue("name") : QString();
}

// Null without a bus, for an input and for the master, although title() still returns their names.
PropertyAccessor* EffectsDeckWidget::createTitleAccessor(QObject* parent)
{
    if (!mBus || qobject_cast<MixerInput*>(mBus) || qobject_cast<MixerMaster*>(mBus))
        return nullptr;
    auto* interface = qobject_cast<PropertyAccessorInterface*>(mBus);
    return interface ? interface->createPropertyAccessor(QByteArrayLiteral("name"), parent) : nullptr;
}

bool EffectsDeckWidget::canShowObject(QObject* object) const
{
    // Tested before the bus check, so an input is refused even where it would also pass as a
    // MixerBus.
    if (qobject_cast<MixerInput*>(object))
        return false;
    if (qobject_cast<MixerBus*>(object))
        return true;
    if (auto* track = qobject_cast<AudioTrack*>(object))
        return qobject_cast<MixerBus*>(track->bus()) != nullptr;
    return false;
}

// A track stands for its bus. Null, or an object that is neither a track nor a bus, ends as
// setBus(nullptr) and empties the deck.
void EffectsDeckWidget::setObject(QObject* object)
{
    if (auto* track = qobject_cast<AudioTrack*>(object))
        setBus(qobject_cast<MixerBus*>(track->bus()));
    else
        setBus(qobject_cast<MixerBus*>(object));
}

// Virtual, yet the constructor doesn't reach it, because it shows no bus and so creates no unit.
DeckUnitGraphicsWidget* EffectsDeckWidget::createUnitForPanel(DeckPanel* panel)
{
    auto* unit = new EffectsUnitGraphicsWidget(panel);
    // Without this flag Qt ignores setSelected(), and selectedEffects(), on which copy, delete and
    // dragging depend, would stay empty.
    unit->setFlag(QGraphicsItem::ItemIsSelectable);
    addChild(unit);
    return unit;
}

EffectChain* EffectsDeckWidget::shownChain() const
{
    return mBus ? mBus->effectChain() : nullptr;
}

QList<EffectsUnitGraphicsWidget*> EffectsDeckWidget::units() const
{
    QList<EffectsUnitGraphicsWidget*> found;
    // Layout order is kept, so the result is in rack order. Layout items that are not effect units
    // are skipped.
    for (int i = 0; i < mRack->count(); ++i) {
        QGraphicsItem* item = mRack->itemAt(i)->graphicsItem();
        if (auto* unit = item ? qobject_cast<EffectsUnitGraphicsWidget*>(item->toGraphicsObject()) : nullptr)
            found.append(unit);
    }
    return found;
}

QGraphicsItem* EffectsDeckWidget::dropIndicator() const
{
    return mDropIndicator;
}

void EffectsDeckWidget::setBus(MixerBus* bus)
{
    // Only a non-null bus can match here; a null one runs through the whole method again and
    // clears the deck.
    if (bus && bus == mBus)
        return;
    // Must come before mBus changes, since shownChain() would otherwise return the new chain and
    // leave the old one connected to the slots.
    if (mBus) {
        if (EffectChain* chain = shownChain())
            disconnect(chain, nullptr, this, nullptr);
        disconnect(mBus, &MixerStrip::nameChanged, this, &DeckWidget::titleChanged);
    }
    // Retained before the old bus is released, in case the new bus is kept alive only through the
    // old one.
    if (bus)
        bus->retain();
    if (MixerBus* old = mBus)
        old->release();
    // Set before the rack is filled, because updatePlaceholders() finds the chain through mBus
    // when no chain signal is being handled.
    mBus = bus;

    while (mRack->count() > 0) {
        QGraphicsLayoutItem* item = mRack->itemAt(0);
        mRack->removeAt(0);
        deleteLayoutItem(item);
    }
    removePlaceholders();
    mInputMeter->setBus(bus);
    mOutputMeter->setBus(bus);
    mPannerUnit->panelsLayout()->removeAllPanels();

    Event* event = nullptr;
    if (bus) {
        mPannerUnit->panelsLayout()->addPanel(new StereoPannerPanel(bus->panner()));
        mPannerUnit->panelsLayout()->addPanel(new SurroundPannerPanel(bus->panner()));
        EffectChain* chain = shownChain();
        // The effects come in chain order, so each lands at the end: indexes 0, 1 and 2 meet rack
        // counts of 0, 1 and 2. Placeholders are rebuilt on each pass, and those of the last pass
        // remain.
        for (MixerEffect* effect : chain->effects())
            addPanelForEffect(effect);
        connect(chain, &EffectChain::effectAdded, this, &EffectsDeckWidget::addPanelForEffect);
        connect(chain, &EffectChain::effectRemoved, this, &EffectsDeckWidget::removePanelForEffect);
        connect(chain, &EffectChain::effectMoved, this, &EffectsDeckWidget::movePanelForEffect);
        connect(bus, &MixerStrip::nameChanged, this, &DeckWidget::titleChanged);
        mInputView->show();
        mOutputView->show();
        view()->show();
        // A bus without an owner track, or whose track has no event, leaves the event null.
        AudioTrack* track = bus->ownerTrack();
        event = track ? track->event() : nullptr;
    } else {
        mInputView->hide();
        mOutputView->hide();
        view()->hide();
    }
    // Two buses may share one event. If the deck held its last reference, retaining first takes
    // the count from 1 to 2 and back to 1, while releasing first would reach 0 and lose the event.
    if (event)
        event->retain();
    if (Event* old = mEvent)
        old->release();
    mEvent = event;
    // The shortcut commands were built for the previous chain and selection, so they are renewed
    // once mBus and the rack are final.
    updateSelectionShortcuts();
    mInputView->update();
    mOutputView->update();
}

// Called by setBus() for the initial fill and by the chain's signal afterwards. A null effect adds
// no unit and only refreshes the placeholders.
void EffectsDeckWidget::addPanelForEffect(MixerEffect* effect)
{
    removePlaceholders();
    if (effect) {
        DeckUnitGraphicsWidget* unit = createUnitForPanel(createPanelForEffect(effect));
        // The index is clamped to the rack: with 3 units, an index of 5 becomes 3 and appends, and
        // -1 becomes 0.
        mRack->insertItem(qBound(0, effect->indexInChain(), mRack->count()), unit);
    }
    // On a direct call from setBus() the sender is not the chain, so the cast can give null and
    // updatePlaceholders() falls back to the shown chain.
    updatePlaceholders(qobject_cast<EffectChain*>(sender()));
}

void EffectsDeckWidget::removePanelForEffect(MixerEffect* effect)
{
    removePlaceholders();
    for (int i = 0; i < mRack->count(); ++i) {
        QGraphicsItem* item = mRack->itemAt(i)->graphicsItem();
        auto* unit = item ? qobject_cast<EffectsUnitGraphicsWidget*>(item->toGraphicsObject()) : nullptr;
        // Matched by the panel's target and not by index, so the result doesn't depend on whether
        // the chain's list has changed yet.
        if (unit && unit->effectPanel() && unit->effectPanel()->targetObject() == effect) {
            mRack->removeAt(i);
            delete unit;
            break;
        }
    }
    // The chain announces a removal before its list drops the effect.
    updatePlaceholders(qobject_cast<EffectChain*>(sender()), effect);
}

void EffectsDeckWidget::movePanelForEffect(int from, int to)
{
    removePlaceholders();
    // Rack and chain indexes are the same numbers here. An index outside the rack is ignored: with
    // 3 units only 0 to 2 are accepted at either end.
    if (from >= 0 && from < mRack->count() && to >= 0 && to < mRack->count())
        mRack->moveItem(from, to);
    updatePlaceholders(qobject_cast<EffectChain*>(sender()));
}

// The rack is itself one item of unitsLayout(), and whatever else is found there is deleted as a
// placeholder. Anything added to that layout for another purpose would vanish at the next chain
// edit.
void EffectsDeckWidget::removePlaceholders()
{
    // Runs backwards so that a removal doesn't shift the items still to be visited.
    for (int i = unitsLayout()->count() - 1; i >= 0; --i) {
        QGraphicsLayoutItem* item = unitsLayout()->itemAt(i);
        if (item == mRack)
            continue;
        unitsLayout()->removeAt(i);
        deleteLayoutItem(item);
    }
}

// Only adds, so callers run removePlaceholders() first. A chain without a fader, or one whose
// fader is leaving, gets none. Example: in a chain of an effect and the fader, with the effect
// leaving, the list still has 2 entries; without the effect the fader has index 0 and the size is
// 1, so both sides get a placeholder.
void EffectsDeckWidget::updatePlaceholders(EffectChain* chain, const MixerEffect* leaving)
{
    if (!chain)
        chain = shownChain();
    auto* busChain = qobject_cast<MixerBusEffectChain*>(chain);
    MixerEffect* fader = busChain ? busChain->fader() : nullptr;
    if (!fader || fader == leaving)
        return;
    QList<MixerEffect*> effects = chain->effects();
    effects.removeAll(const_cast<MixerEffect*>(leaving));
    const int index = effects.indexOf(fader);
    if (index == 0) {
        // Queued: an insertion from the menu deletes the placeholder that was pressed.
        auto* before = new EffectsDummyPlaceHolder(0);
        connect(before, &EffectsDummyPlaceHolder::pressed, this, &EffectsDeckWidget::showContextMenuForDeck,
            Qt::QueuedConnection);
        unitsLayout()->insertItem(0, before);
    }
    if (effects.size() == index + 1) {
        auto* after = new EffectsDummyPlaceHolder(1);
        connect(after, &EffectsDummyPlaceHolder::pressed, this, &EffectsDeckWidget::showContextMenuForDeck,
            Qt::QueuedConnection);
        unitsLayout()->addItem(after);
    }
}

EffectsUnitGraphicsWidget* EffectsDeckWidget::unitForEffect(const MixerEffect* effect) const
{
    for (EffectsUnitGraphicsWidget* unit : units()) {
        if (unit->effect() == effect)
            return unit;
    }
    return nullptr;
}

QList<MixerEffect*> EffectsDeckWidget::selectedEffects() const
{
    QList<MixerEffect*> effects;
    for (EffectsUnitGraphicsWidget* unit : units()) {
        if (unit->isSelected() && unit->effect())
            effects.append(unit->effect());
    }
    return effects;
}

EffectsUnitGraphicsWidget* EffectsDeckWidget::unitAt(const QPoint& viewportPosition) const
{
    // The items come topmost first and include the parts inside a unit as well as plain items such
    // as the drop line. The cast lets only the unit itself through.
    for (QGraphicsItem* item : view()->items(viewportPosition)) {
        QGraphicsObject* object = item->toGraphicsObject();
        if (auto* unit = object ? qobject_cast<EffectsUnitGraphicsWidget*>(object) : nullptr)
            return unit;
    }
    return nullptr;
}

// Picks a reference unit: the one under the pointer, else the first whose centre lies to the
// right, else the last. Left of its centre the answer is its index, otherwise one more. With
// centres at 50, 150 and 250, x = 160 over the second unit gives 2, x = 300 beyond the last gives
// 3, and x = 20 before the first gives 0. An empty rack gives the end of the chain.
int EffectsDeckWidget::insertIndexAt(const QPoint& viewportPosition) const
{
    const QList<EffectsUnitGraphicsWidget*> rack = units();
    if (rack.isEmpty())
        return shownChain() ? shownChain()->effects().size() : 0;
    const QPointF scenePosition = view()->mapToScene(viewportPosition);
    auto centreOf = [](const EffectsUnitGraphicsWidget* unit) { return unit->mapToScene(unit->boundingRect().center()); };
    EffectsUnitGraphicsWidget* reference = unitAt(viewportPosition);
    for (int i = 0; !reference && i < rack.size(); ++i) {
        if (centreOf(rack.at(i)).toPoint().x() > scenePosition.toPoint().x())
            reference = rack.at(i);
    }
    if (!reference)
        reference = rack.last();
    const int index = reference->effect() ? reference->effect()->indexInChain() : 0;
    return scenePosition.x() < centreOf(reference).x() ? index : index + 1;
}

QSet<MixerReturn*> EffectsDeckWidget::sentReturns() const
{
    // Several sends to one return count once, and a send that feeds no return is skipped.
    QSet<MixerReturn*> returns;
    for (MixerSend* send : sendsInChain(shownChain())) {
        if (MixerReturn* fed = send->mixerReturn())
            returns.insert(fed);
    }
    return returns;
}

// Plays the moves through on a copy, following the same steps as moveEffects(). In a chain A B C
// D, moving A to index 1 puts it back at 0 and gives false; moving A and C to index 2 gives B A C
// D and true. An effect that isn't in the shown chain gives false at once, which keeps dropAt()
// from moving effects of another chain.
bool EffectsDeckWidget::moveChangesChain(const QList<MixerEffect*>& effects, int index) const
{
    EffectChain* chain = shownChain();
    if (!chain || effects.isEmpty())
        return false;
    const QList<MixerEffect*> real = chain->effects();
    QList<MixerEffect*> copy = real;
    int a = index;
    for (MixerEffect* effect : effects) {
        const int c = copy.indexOf(effect);
        if (c < 0)
            return false;
        // The target is a gap between effects. Taking an effect from before the gap shifts it left
        // by one, hence a - 1; the gap behind the placed effect is then a again, so a grows only
        // for an effect from a or later.
        copy.move(c, c < a ? a - 1 : qMin(a, copy.size() - 1));
        if (c >= a)
            ++a;
    }
    for (int i = 0; i < copy.size(); ++i) {
        if (copy.at(i) != real.at(i))
            return true;
    }
    return false;
}

void EffectsDeckWidget::moveEffects(const QList<MixerEffect*>& effects, int index)
{
    // Lives to the end of the method and so gathers the moves into one undo step.
    UndoMacroScope edit(QStringLiteral("Move Effect"));
    int a = index;
    for (MixerEffect* effect : effects) {
        // Read afresh for each effect, because the moves before it may have shifted its place.
        const int c = effect->indexInChain();
        if (c < a)
            --a;
        // The equivalents are moved by the same two positions as the effect itself. A chain too
        // short to have both positions is left as it is.
        for (MixerEffect* each : objectsForBulkEdit<MixerEffect>(bulkEditModel(), effect)) {
            EffectChain* chain = each->chain();
            if (chain && a < chain->effects().size() && c < chain->effects().size())
                chain->moveEffect(c, a);
        }
        ++a;
    }
}

QMimeData* EffectsDeckWidget::createDragData() const
{
    const QList<MixerEffect*> effects = selectedEffects();
    if (effects.isEmpty())
        return nullptr;
    auto* data = new ManagedObjectDragDropMimeData;
    data->setObjects(QLatin1String(kInternalMimeType), asManagedObjects(effects));
    return data;
}

bool EffectsDeckWidget::updateDropIndicator(const QPoint& viewportPosition, const QMimeData* data)
{
    auto* drag = qobject_cast<const ManagedObjectDragDropMimeData*>(data);
    const QList<ManagedObject*> objects = drag && mBus ? drag->objects() : QList<ManagedObject*>();
    bool show = false;
    if (!objects.isEmpty()) {
        const QList<MixerReturn*> returns = objectsOf<MixerReturn>(objects);
        const QList<MixerEffect*> effects = objectsOf<MixerEffect>(objects);
        const QSet<MixerReturn*> sent = sentReturns();
        if (returns.size() == objects.size()) {
            // One return without a send is enough to show the line, since dropAt() skips those
            // already fed. A mixed drag matches neither branch and shows nothing.
            for (MixerReturn* fed : returns)
                show = show || !sent.contains(fed);
        } else if (effects.size() == objects.size()) {
            show = moveChangesChain(effects, insertIndexAt(viewportPosition));
        }
    }
    if (!show) {
        mDropIndicator->hide();
        return false;
    }
    const int index = insertIndexAt(viewportPosition);
    const QList<MixerEffect*> chain = shownChain()->effects();
    if (index < chain.size()) {
        EffectsUnitGraphicsWidget* unit = unitForEffect(chain.at(index));
        // The line is 3 wide, so this offset sets it directly against the left edge of the panel.
        if (unit && unit->effectPanel())
            mDropIndicator->setPos(unit->effectPanel()->scenePos().x() - 3, unit->scenePos().y());
    } else if (EffectsUnitGraphicsWidget* last = chain.isEmpty() ? nullptr : unitForEffect(chain.last())) {
        mDropIndicator->setPos(last->sceneBoundingRect().topRight());
    }
    mDropIndicator->show();
    return true;
}

// True only when returns were dropped. A move of effects gives false even when it was carried out,
// so eventFilter() then neither accepts the proposed action nor stops the event.
bool EffectsDeckWidget::dropAt(const QPoint& viewportPosition, const QMimeData* data)
{
    ManagedObjectDragDropMimeData* drag = ManagedObjectDragDropMimeData::castForTarget(data, mBus, true);
    EffectChain* chain = shownChain();
    if (!drag || !chain)
        return false;
    const QList<ManagedObject*> objects = drag->objects();
    const QList<MixerReturn*> returns = objectsOf<MixerReturn>(objects);
    const QList<MixerEffect*> effects = objectsOf<MixerEffect>(objects);
    if (!returns.isEmpty() && returns.size() == objects.size()) {
        const QSet<MixerReturn*> sent = sentReturns();
        QList<MixerReturn*> fresh;
        for (MixerReturn* fed : returns) {
            if (!sent.contains(fed))
                fresh.append(fed);
        }
        // Taken once before the first insertion, since new units would change what lies under the
        // pointer. Counting up keeps the drag order: two new sends dropped at 2 go to 2 and 3.
        int index = insertIndexAt(viewportPosition);
        UndoMacroScope edit(pluralize(QStringLiteral("Add Send"), fresh.size()));
        for (MixerReturn* fed : fresh) {
            const ManagedObjectPtr send = createMixerSend(chain, fed);
            if (auto* effect = qobject_cast<MixerEffect*>(send.data()))
                chain->insertEffect(index++, effect);
        }
        return true;
    }
    if (!effects.isEmpty() && effects.size() == objects.size()) {
        const int index = insertIndexAt(viewportPosition);
        if (moveChangesChain(effects, index))
            moveEffects(effects, index);
    }
    return false;
}

void EffectsDeckWidget::updateSelectionShortcuts()
{
    // The commands are handed the selection of this moment, so this runs again on every selection
    // change and at the end of setBus().
    const QList<MixerEffect*> selected = selectedEffects();
    const QList<ManagedObject*> objects = asManagedObjects(selected);
    WorkspaceWindowEventMap::addMapping(this, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Copy),
        WorkspaceWindowArea::DeckArea, new CopyCommand(objects));
    WorkspaceWindowEventMap::addMapping(this, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Delete),
        WorkspaceWindowArea::DeckArea, new DeleteCommand(objects));
    WorkspaceWindowEventMap::addMapping(this, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Paste),
        WorkspaceWindowArea::DeckArea | WorkspaceWindowArea::AnyArea,
        new PasteFromClipboardCommand(new EffectChainPasteDestination(shownChain(), selected.value(0))));
}

// True means the press stops here and the view never sees it. A plain left press only sets the
// anchor and leaves selecting to the view.
bool EffectsDeckWidget::handlePress(QMouseEvent* event)
{
    EffectsUnitGraphicsWidget* unit = unitAt(event->pos());
    if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier)) {
        if (event->button() == Qt::LeftButton) {
            mSelectionAnchor = unit ? unit->sceneBoundingRect().center() : QPointF(0, 0);
            return false;
        }
        if (event->button() == Qt::RightButton) {
            // A right press on a selected unit keeps the whole selection, so a menu can act on
            // several units; on an unselected one it selects that unit alone.
            if (unit && !unit->isSelected()) {
                for (EffectsUnitGraphicsWidget* each : units())
                    each->setSelected(false);
                unit->setSelected(true);
            }
            return true;
        }
        return false;
    }
    if (unit) {
        // Selects what the line from the anchor to this unit's centre touches, replacing the old
        // selection. A plain press on the first unit and a Shift press on the fourth select all
        // four; the anchor stays, so a Shift press on the second then leaves two.
        QPainterPath line(mSelectionAnchor);
        line.lineTo(unit->sceneBoundingRect().center());
        view()->scene()->setSelectionArea(line, QTransform());
    }
    return true;
}

bool EffectsDeckWidget::startDrag()
{
    QMimeData* data = createDragData();
    if (!data)
        return false;
    // The drag takes over the data. exec() returns only when the drag is over, so a drop onto this
    // same deck is handled inside this call.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    return true;
}

bool EffectsDeckWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view()->viewport())
        return DeckWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            mDragArmed = true;
            mPressPosition = press->pos();
        }
        return handlePress(press);
    }
    case QEvent::MouseButtonRelease:
        mDragArmed = false;
        return false;
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        // The grabber is the item that took the press. A control inside a panel that took it keeps
        // the gesture, and a press swallowed by handlePress() leaves no grabber, so neither starts
        // a drag. With a start distance of 10, a move of 6 across and 4 down is enough.
        QGraphicsItem* grabber = view()->scene()->mouseGrabberItem();
        QGraphicsObject* grabbed = grabber ? grabber->toGraphicsObject() : nullptr;
        if (mDragArmed && (move->buttons() & Qt::LeftButton)
            && (move->pos() - mPressPosition).manhattanLength() >= QApplication::startDragDistance() && grabbed
            && qobject_cast<EffectsUnitGraphicsWidget*>(grabbed)) {
            // Disarmed before the drag runs, so that one press starts at most one drag.
            mDragArmed = false;
            return startDrag();
        }
        return false;
    }
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        updateDropIndicator(enter->pos(), enter->mimeData());
        // Accepted even where nothing would be dropped, because Qt sends no move events after a
        // refused enter. Each move then decides for its own position.
        enter->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        if (updateDropIndicator(move->pos(), move->mimeData())) {
            move->accept();
            return true;
        }
        return false;
    }
    case QEvent::DragLeave:
        mDropIndicator->hide();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Hidden whatever the drop does, as no leave event follows a drop.
        mDropIndicator->hide();
        const bool consumed = dropAt(drop->pos(), drop->mimeData());
        if (consumed)
            drop->acceptProposedAction();
        return consumed;
    }
    default:
        return false;
    }
}

void EffectsDeckWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The event's own position is relative to the widget that received it, so the global one is
    // mapped into each side view in turn. A point in neither gets the deck's menu.
    const QPoint global = event->globalPos();
    QWidget* input = mInputView->viewport();
    QWidget* output = mOutputView->viewport();
    if (input->rect().contains(input->mapFromGlobal(global)))
        showContextMenuForInputFormat(global);
    else if (output->rect().contains(output->mapFromGlobal(global)))
        showContextMenuForOutputFormat(global);
    else
        showContextMenuForDeck(global);
    event->accept();
}
