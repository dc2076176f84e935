/*
 * Builds a deck unit: a row or column of panels with a trigger drawer before it and a modulation
 * drawer after it, each opened by a tab. When a panel comes or goes, the unit works out again
 * which objects its panels show, and adds or removes a watcher and drawer sections to match. Tabs
 * appear only while their drawer contains panels, and the open state comes from a property of the
 * shown objects or, without one, from the tab's button. Painting asks the watchers whether
 * equivalent objects exist and tints the background accordingly. The layout and drawers made in
 * build must exist before the first panel is inserted, as the slots it sets off use them all.
 */
#include "Deck/DeckUnitGraphicsWidget.h"

#include "BulkEditWatcher.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/DropdownGraphicsWidget.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Deck/DialControl.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckDrawerSections.h"
#include "Deck/DeckItemHelpers.h"
#include "Panels/PanelLayouts.h"
#include "Deck/DeckPanel.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/PluginIssueOverlay.h"
#include "Framework/SelectionTint.h"
#include "Model/AudioTrack.h"
#include "Model/Event.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/GroupTrack.h"
#include "Model/MixerBusFader.h"

#include <QGraphicsLinearLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQueue>

namespace {

// Finds the section for an object by walking the layout and skipping items of another type. Both
// sides are compared as ManagedObject pointers. Returns null if there is none.
template<typename Section>
Section* sectionOf(QGraphicsLinearLayout* layout, ManagedObject* object)
{
    for (int index = 0; index < layout->count(); ++index) {
        auto* section = dynamic_cast<Section*>(layout->itemAt(index));
        if (section && static_cast<ManagedObject*>(section->object()) == object)
            return section;
    }
    return nullptr;
}

} // namespace

DeckUnitTab::DeckUnitTab(QGraphicsWidget* drawer, const QString& title, int side, bool darkStyle,
    const QByteArray& drawerProperty, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mDrawer(drawer)
    , mTitle(title)
    , mDrawerProperty(drawerProperty)
    , mSide(side)
    , mDarkStyle(darkStyle)
{
    setPreferredWidth(24);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    layout->setSpacing(0);
    layout->setContentsMargins(6, 6, 6, 6);
    const QString off = QStringLiteral(":/MultiTrack/RevealAcrossButtonOff.png");
    const QString on = QStringLiteral(":/MultiTrack/RevealAcrossButtonOn.png");
    // Side 2 swaps the two images, so the same pair of pictures serves tabs on opposite sides of
    // the panels.
    mButton = new SimpleButtonGraphicsWidget(side == 2 ? createTwoStateIcon(off, on) : createTwoStateIcon(on, off));
    mButton->setCheckable(true);
    mButton->setChecked(true);
    layout->addItem(mButton);
    layout->addStretch();
    connect(mButton, &SimpleButtonGraphicsWidget::pressed, this, &DeckUnitTab::setDrawerVisible);
    // Starts hidden and without size; updateVisibility shows it once the drawer has a panel.
    hide();
    setPreferredSize(0, 0);
}

void DeckUnitTab::setTitle(const QString& title)
{
    mTitle = title;
    update();
}

bool DeckUnitTab::isDrawerVisible() const
{
    // A null property name means the state belongs to this tab alone, and the button is its only
    // store.
    if (mDrawerProperty.isNull())
        return mButton->isChecked();
    // One object with the property set is enough to open the drawer for all. With no objects a
    // stored drawer counts as closed.
    for (ManagedObject* object : mObjects) {
        if (object->boolPropertyValue(mDrawerProperty))
            return true;
    }
    return false;
}

// Searches the drawer's item tree breadth first, since panels sit several levels down inside
// sections and containers. Hidden panels count as well, so closing the drawer doesn't make its own
// tab vanish.
bool DeckUnitTab::hasPanels() const
{
    QQueue<QGraphicsItem*> queue;
    queue.enqueue(mDrawer);
    while (!queue.isEmpty()) {
        for (QGraphicsItem* child : queue.dequeue()->childItems()) {
            if (dynamic_cast<DeckPanel*>(child))
                return true;
            queue.enqueue(child);
        }
    }
    return false;
}

// Brings tab, button and drawer in line with the panels and the open state. It must be called
// after either changes. If the property is true but the drawer has no panels, tab and drawer are
// both hidden while the property keeps its value, so the drawer opens again when a panel arrives.
void DeckUnitTab::updateVisibility()
{
    const bool panels = hasPanels();
    setVisible(panels);
    const bool open = isDrawerVisible();
    mButton->setChecked(open);
    mDrawer->setVisible(panels && open);
}

void DeckUnitTab::setDrawerVisible(bool visible)
{
    if (mDrawerProperty.isNull()) {
        mButton->setChecked(visible);
    } else {
        // Transient state: written to every shown object, no undo step.
        for (ManagedObject* object : mObjects)
            object->setPropertyValue(mDrawerProperty, visible);
    }
    // For a stored drawer this reads the value back from the objects, which also sets the button.
    updateVisibility();
}

QVariant DeckUnitTab::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The tab gives up its room while hidden. When shown it asks for a width of 24, and -1 leaves
    // the height to the layout.
    if (change == ItemVisibleHasChanged) {
        if (value.toBool())
            setPreferredSize(24, -1);
        else
            setPreferredSize(0, 0);
    }
    return QGraphicsWidget::itemChange(change, value);
}

void DeckUnitTab::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QFont tabFont = font();
    tabFont.setPixelSize(10);
    tabFont.setStyleStrategy(QFont::PreferAntialias);
    QPainterPath path;
    // Drawn as a path so that the title can be centred on the bounds of its glyphs.
    path.addText(0, 0, tabFont, mTitle);
    const QRectF textBounds = path.boundingRect();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The transforms act on the text in reverse order: its centre moves to the origin, it turns by
    // 90 degrees, and then it moves to the middle of the tab.
    painter->translate(rect().center());
    painter->rotate(90);
    painter->translate(-textBounds.center());
    painter->setPen(Qt::NoPen);
    painter->setBrush(mDarkStyle ? QColor(175, 175, 175) : QColor(Qt::black));
    painter->drawPath(path);
    painter->restore();
    if (mDarkStyle) {
        // For a tab of 24 by 178 the inset gives y from 1 to 177, then 6 to 151 after the two
        // adjustments, so the line runs down x = 1 from 6 to 151.
        QRectF line = rect().adjusted(1, 1, -1, -1);
        line.setTop(line.top() + 5);
        line.setBottom(line.bottom() - 26);
        painter->setPen(QPen(QColor(77, 77, 77), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(line.topLeft(), line.bottomLeft());
    }
}

DeckUnitGraphicsWidget::DeckUnitGraphicsWidget(int options, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mOptions(options)
{
    build();
}

DeckUnitGraphicsWidget::DeckUnitGraphicsWidget(DeckPanel* panel, int options, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mOptions(options)
{
    build();
    // A horizontal unit caps the height of its panel; a vertical one leaves it free.
    if (!(mOptions & Vertical))
        panel->setMaximumHeight(DeckPanelsLayout::kHorizontalPanelHeight);
    // Has to come after build, which connects panelAdded and creates the tabs and drawers that the
    // new panel's objects are entered in.
    mPanels->insertPanel(0, panel);
    PluginIssueOverlay::createFor(panel->targetObject(), this);
}

// Reads mOptions, so both constructors set it before calling this. It creates the structure
// without any panel.
void DeckUnitGraphicsWidget::build()
{
    const Qt::Orientation orientation = (mOptions & Vertical) ? Qt::Vertical : Qt::Horizontal;
    const bool dark = mOptions & NoBackground;
    connect(this, &QGraphicsWidget::geometryChanged, this, &DeckUnitGraphicsWidget::emitUnitGeometryChanged);
    connect(this, &QGraphicsWidget::geometryChanged, this, &DeckUnitGraphicsWidget::refreshStyleForNoBackground);

    mPanels = new DeckPanelsLayout(orientation);
    addChild(mPanels);
    connect(mPanels, &DeckPanelsLayout::panelAdded, this, &DeckUnitGraphicsWidget::connectToPanel);
    connect(mPanels, &DeckPanelsLayout::panelRemoved, this, &DeckUnitGraphicsWidget::disconnectFromPanel);

    auto* triggerDrawer = new QGraphicsWidget;
    mTriggerDrawer = newLinearLayout(orientation, 0);
    triggerDrawer->setLayout(mTriggerDrawer);
    // The property name makes the open state a matter of the shown objects, so other units showing
    // the same object read the same state.
    mTriggerTab = new DeckUnitTab(
        triggerDrawer, tr("Trigger Behavior"), 1, dark, QByteArrayLiteral("uiTriggerBehaviorDrawerVisible"));
    auto* modulationDrawer = new QGraphicsWidget;
    mModulationDrawer = newLinearLayout(orientation, 0);
    modulationDrawer->setLayout(mModulationDrawer);
    mModulationTab
        = new DeckUnitTab(modulationDrawer, tr("Modulation"), 2, dark, QByteArrayLiteral("uiModulationDrawerVisible"));
    triggerDrawer->hide();
    modulationDrawer->hide();

    // The order here is the order on screen: the trigger drawer opens before the panels and the
    // modulation drawer after them.
    QGraphicsLinearLayout* main = newLinearLayout(orientation, 0);
    main->addItem(mTriggerTab);
    main->addItem(triggerDrawer);
    main->addItem(mPanels);
    main->addItem(mModulationTab);
    main->addItem(modulationDrawer);
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    else
        setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);

    if (!(mOptions & CollapsibleUnit)) {
        setLayout(main);
        return;
    }
    QGraphicsLinearLayout* outer = newLinearLayout(orientation, 0);
    this->setLayout(outer);
    // A collapsible unit moves everything into a body widget, which the collapse tab treats as its
    // drawer. Without a property name the collapsed state stays with this unit.
    auto* body = new QGraphicsWidget;
    body->setLayout(main);
    mCollapseTab = new DeckUnitTab(body, QString(), 1, dark, QByteArray());
    outer->addItem(mCollapseTab);
    outer->addItem(body);
    // The tab takes the title of the panel added last. The unique connection keeps a panel that is
    // added again from being connected to the tab twice.
    connect(mPanels, &DeckPanelsLayout::panelAdded, this, [this](DeckPanel* panel) {
        mCollapseTab->setTitle(panel->title());
        mCollapseTab->updateVisibility();
        connect(panel, &DeckPanel::titleChanged, mCollapseTab, &DeckUnitTab::setTitle, Qt::UniqueConnection);
    });
    connect(mPanels, &DeckPanelsLayout::panelRemoved, this, [this] { mCollapseTab->updateVisibility(); });
}

DeckUnitGraphicsWidget::~DeckUnitGraphicsWidget()
{
    // The panels and the panels layout go with the unit's children; their geometry changes on
    // the way must not reach the unit's slots, which read them, while it is half destroyed.
    disconnect(this, &QGraphicsWidget::geometryChanged, this, nullptr);
    if (mPanels) {
        disconnect(mPanels, nullptr, this, nullptr);
        for (DeckPanel* panel : mPanels->panels())
            disconnect(panel, nullptr, this, nullptr);
    }
}

// The union of the visible panels in the unit's coordinates. It is null when none is visible,
// which paint and unitArea test for.
QRectF DeckUnitGraphicsWidget::panelsRect() const
{
    QRectF united;
    for (DeckPanel* panel : mPanels->panels()) {
        if (panel->isVisible())
            united = united.united(panel->mapRectToItem(this, panel->rect()));
    }
    return united;
}

bool DeckUnitGraphicsWidget::hasEquivalentObjects() const
{
    for (BulkEditWatcher* watcher : mWatchers) {
        if (!watcher->equivalentObjects().isEmpty())
            return true;
    }
    return false;
}

// Reaches the watchers that exist now; addObject gives later ones the current model.
void DeckUnitGraphicsWidget::updateBulkEditModel(BulkEditModel* model)
{
    for (BulkEditWatcher* watcher : mWatchers)
        watcher->setBulkEditModel(model);
}

void DeckUnitGraphicsWidget::connectToPanel(DeckPanel* panel)
{
    connect(panel, &QGraphicsWidget::geometryChanged, this, &DeckUnitGraphicsWidget::emitUnitGeometryChanged);
    // The new panel brings controls with their own colours, so the style for units without
    // background is applied again.
    refreshStyleForNoBackground();
    // Collects from the panels layout and not from the argument, so the panel must already be in
    // it.
    updateManagedObjects();
    addChild(panel);
}

void DeckUnitGraphicsWidget::disconnectFromPanel(DeckPanel* panel)
{
    disconnect(panel, &QGraphicsWidget::geometryChanged, this, &DeckUnitGraphicsWidget::emitUnitGeometryChanged);
    // An object is dropped only if no panel left in the layout shows it, so the removed panel must
    // be out of the layout by now.
    updateManagedObjects();
}

QRectF DeckUnitGraphicsWidget::unitArea() const
{
    const QRectF panels = panelsRect();
    // Covers the unit and its panels but ends at the bottom of the panels. A unit of 300 by 200
    // whose panels reach down to 178 gives an area of 300 by 178.
    QRectF area = rect().united(panels);
    if (!panels.isNull())
        area.setBottom(panels.bottom());
    return area;
}

void DeckUnitGraphicsWidget::emitUnitGeometryChanged()
{
    emit unitGeometryChanged(unitArea());
}

// Compares the objects the panels show with those being watched and changes only the difference.
// With A and B watched and panels now showing B and C, A is removed, C is added at index 1, and B
// keeps its watcher, sections and filter.
void DeckUnitGraphicsWidget::updateManagedObjects()
{
    QList<ManagedObject*> objects;
    QMap<ManagedObject*, QSet<QByteArray>> filters;
    const auto append = [&](ManagedObject* object) {
        // Several panels may share a target, and a fader may have no chain owner; duplicates and
        // null are dropped here.
        if (object && !objects.contains(object))
            objects << object;
    };
    for (DeckPanel* panel : mPanels->panels()) {
        auto* target = qobject_cast<ManagedObject*>(panel->targetObject());
        if (!target)
            continue;
        // A fader is represented by its chain owner, with "volume" noted as the filter for that
        // object's modulation section.
        if (auto* fader = qobject_cast<MixerBusFader*>(target)) {
            target = fader->chainOwnerObject();
            if (target)
                filters[target].insert(QByteArrayLiteral("volume"));
        } else if (auto* properties = qobject_cast<EventAutomatableProperties*>(target)) {
            Event* event = properties->event();
            MasterTrack* master = event ? event->masterTrack() : nullptr;
            // Event properties bring in the bus of the master track as a second object, filtered
            // to "pitch", ahead of the properties object itself.
            if (ManagedObject* bus = master ? master->bus() : nullptr) {
                filters[bus].insert(QByteArrayLiteral("pitch"));
                append(bus);
            }
        }
        append(target);
    }
    // keys() returns a separate list, so removeObject can take entries out of mWatchers during the
    // loop.
    for (ManagedObject* watched : mWatchers.keys()) {
        if (!objects.contains(watched))
            removeObject(watched);
    }
    for (int index = 0; index < objects.size(); ++index) {
        if (!mWatchers.contains(objects.at(index)))
            addObject(index, objects.at(index), filters.value(objects.at(index)));
    }
}

void DeckUnitGraphicsWidget::addObject(int index, ManagedObject* object, const QSet<QByteArray>& filter)
{
    auto* watcher = new BulkEditWatcher(this);
    // Connected before the model and target are set, so a change signalled by either call already
    // repaints the unit.
    connect(watcher, &BulkEditWatcher::equivalentObjectsChanged, this,
        &DeckUnitGraphicsWidget::updateForEquivalentObjectsChanged);
    watcher->setBulkEditModel(bulkEditModel());
    watcher->setTarget(object);
    mWatchers.insert(object, watcher);

    auto* automatable = qobject_cast<AutomatableObject*>(object);
    // An object that can't be automated still has a watcher, and so can tint the unit, but gets no
    // drawer sections.
    if (!automatable)
        return;
    auto* modulation = new ModulationSection(automatable, filter);
    addChild(modulation);
    connect(modulation, &ModulationSection::panelsChanged, mModulationTab, &DeckUnitTab::updateVisibility);
    // The index counts all shown objects, while the drawer holds sections for automatable ones
    // only, so it is capped. If the first object has no section, the second arrives with index 1
    // at an empty drawer and goes in at 0.
    mModulationDrawer->insertItem(std::min(index, mModulationDrawer->count()), modulation);
    // The object must be in the tab's set before updateVisibility, which reads the open state from
    // that set.
    mModulationTab->objects().insert(object);
    mModulationTab->updateVisibility();

    auto* trigger = new TriggerBehaviourSection(object);
    addChild(trigger);
    mTriggerDrawer->insertItem(std::min(index, mTriggerDrawer->count()), trigger);
    mTriggerTab->objects().insert(object);
    mTriggerTab->updateVisibility();
}

// Undoes addObject. The object must still be alive, because the cast and the section lookup come
// after its watcher is deleted.
void DeckUnitGraphicsWidget::removeObject(ManagedObject* object)
{
    delete mWatchers.take(object);
    if (!qobject_cast<AutomatableObject*>(object))
        return;
    if (auto* modulation = sectionOf<ModulationSection>(mModulationDrawer, object)) {
        // The section leaves the layout and the context tree before it is deleted, so neither is
        // left with a pointer to it.
        mModulationDrawer->removeItem(modulation);
        removeChild(modulation);
        delete modulation;
    }
    if (auto* trigger = sectionOf<TriggerBehaviourSection>(mTriggerDrawer, object)) {
        mTriggerDrawer->removeItem(trigger);
        removeChild(trigger);
        delete trigger;
    }
    mModulationTab->objects().remove(object);
    mTriggerTab->objects().remove(object);
    // Comes last, when the deleted sections no longer count as panels and the object no longer
    // counts for the open state.
    mModulationTab->updateVisibility();
    mTriggerTab->updateVisibility();
}

void DeckUnitGraphicsWidget::updateForEquivalentObjectsChanged()
{
    // A repaint is enough, since paint asks the watchers afresh.
    update();
}

void DeckUnitGraphicsWidget::refreshStyleForNoBackground()
{
    if (!(mOptions & NoBackground))
        return;
    // This runs on every geometry change, so most setters below are skipped when the value is
    // already in place. Dropdowns are also found as labels and must be handled first, or they
    // would get the plain label colour. Deck labels and number boxes keep their own.
    for (SimpleLabelGraphicsItem* label : itemsBelow<SimpleLabelGraphicsItem>(this)) {
        if (auto* dropdown = qobject_cast<DropdownGraphicsWidget*>(label)) {
            dropdown->setBackgroundColor(QColor(73, 73, 73));
            if (dropdown->color() != QColor(240, 240, 240))
                dropdown->setColor(QColor(240, 240, 240));
            continue;
        }
        if (dynamic_cast<DeckLabel*>(label) || dynamic_cast<NumberBoxGraphicsWidget*>(label))
            continue;
        if (label->color() != QColor(175, 175, 175))
            label->setColor(QColor(175, 175, 175));
    }
    for (MinMaxFaderControl* range : itemsBelow<MinMaxFaderControl>(this)) {
        if (range->look() != MinMaxFaderControl::ConditionLook)
            range->setLook(MinMaxFaderControl::ConditionLook);
    }
    // Dials on the dark backdrop take the deck's bezel instead of the mixer's.
    for (DeckDialControl* dial : itemsBelow<DeckDialControl>(this)) {
        if (dial->dialGraphicsWidget()->isKnobStyle())
            dial->dialGraphicsWidget()->setKnobStyle(false);
    }
}

void DeckUnitGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Separators are left out here too, not only the fill.
    if (mOptions & NoBackground)
        return;
    const QRectF panels = panelsRect();
    if (panels.isNull())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const bool tinted = hasEquivalentObjects();
    const auto tint = [tinted](const char* key) { return selectionTint(styleColor(QLatin1String(key)), tinted); };
    QBrush brush;
    if (!(mOptions & Vertical)) {
        const QRectF area = unitArea();
        QLinearGradient fill(area.topLeft(), area.bottomLeft());
        fill.setColorAt(0, tint("Mixer.EffectsDeck.ModulationPanel.StartColor"));
        fill.setColorAt(1, tint("Mixer.EffectsDeck.ModulationPanel.EndColor"));
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(area, 4, 4);
        // A shadow lies over the unit's fill, darkest across the panels and fading out over 10
        // pixels on either side.
        if (panels.isValid() && area.width() > 0) {
            QLinearGradient shadow(area.topLeft(), area.topRight());
            // Turns an x position into a gradient stop, held within the 0 to 1 that QGradient
            // accepts. With an area from 0 to 300 and panels from 24 to 200, the stops are about
            // 0.047, 0.08, 0.667 and 0.7.
            const auto at = [&](double x) { return std::min(1.0, std::max(0.0, (x - area.left()) / area.width())); };
            shadow.setColorAt(at(panels.left() - 10), QColor(0, 0, 0, 0));
            shadow.setColorAt(at(panels.left()), QColor(0, 0, 0, 77));
            shadow.setColorAt(at(panels.right()), QColor(0, 0, 0, 77));
            shadow.setColorAt(at(panels.right() + 10), QColor(0, 0, 0, 0));
            painter->setBrush(shadow);
            painter->drawRoundedRect(area, 4, 4);
        }
        QLinearGradient unit(panels.topLeft(), panels.bottomLeft());
        unit.setColorAt(0, tint("Mixer.EffectsDeck.EffectsUnit.StartColor"));
        unit.setColorAt(1, tint("Mixer.EffectsDeck.EffectsUnit.EndColor"));
        brush = unit;
    } else {
        // A vertical unit has no fill beyond its panels, just one flat colour behind them.
        brush = selectionTint(QColor(70, 70, 70), tinted);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(panels, 4, 4);
    // Drawn after the panels' fill, which would otherwise cover the lines. The option affects only
    // the unit's own panels; the trigger sections below draw theirs regardless.
    if (!(mOptions & NoPanelSeparators))
        mPanels->paintSeparators(painter, tinted, this);
    for (int index = 0; index < mTriggerDrawer->count(); ++index) {
        auto* section = dynamic_cast<TriggerBehaviourSection*>(mTriggerDrawer->itemAt(index));
        // A section in a closed drawer isn't visible either, so its lines go away with the drawer.
        if (section && section->isVisible())
            section->panelsLayout()->paintSeparators(painter, tinted, this);
    }
}
