/*
 * Lays out the mixing desk: rows of strips, the hierarchy that orders those rows, and the hint for
 * an empty desk. A row keeps its filtered strips as bare objects in a hash and asks its subclass
 * where a shown strip belongs. The hierarchy owns one row per group bus, creates and places the
 * rows first, and has them filled with strips afterwards. Both follow the model's added, removed
 * and moved signals, so a change to a group reaches its row and the hierarchy separately.
 * Positions are derived from the model's current input or VCA order and are not stored.
 */
#include "Mixer/MixerDeskLayoutWidgets.h"

#include "AppStyleProperties.h"
#include "Commands/MixerStripPlacement.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Editor/EditorContext.h"
#include "Editor/MixerStripFilter.h"
#include "Framework/SelectionTint.h"
#include "Mixer/MixerStripGraphicsWidget.h"
#include "Mixer/MixingDeskViewController.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/MixerVCA.h"

#include <QEvent>
#include <QGraphicsLinearLayout>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

// Strip grouping base

MixerStripGroupingGraphicsWidget::MixerStripGroupingGraphicsWidget(MixingDeskViewController* desk, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mDesk(desk)
    , mLayout(new QGraphicsLinearLayout(Qt::Horizontal))
{
    // Without this flag Qt hands paint() the whole bounding rectangle as exposedRect instead of
    // the part that needs painting.
    setFlag(ItemUsesExtendedStyleOption);
    mLayout->setContentsMargins(1, 0, 1, 0);
    mLayout->setSpacing(1);
    setLayout(mLayout);
}

MixerStripGroupingGraphicsWidget::~MixerStripGroupingGraphicsWidget() = default;

bool MixerStripGroupingGraphicsWidget::isFilteredOut(ManagedObject* object) const
{
    EditorContext* context = mDesk ? mDesk->editorContext() : nullptr;
    // Without a desk or a context nothing counts as filtered, so strips are shown by default.
    return context && context->isFilteredOut(qobject_cast<MixerStrip*>(object));
}

bool MixerStripGroupingGraphicsWidget::isHidden(const ManagedObject* object) const
{
    return mHiddenStrips.contains(object);
}

// Either parks the object as hidden or gives it a strip widget at the place the subclass picks.
// Adding an object that is already shown changes nothing, so callers may repeat it.
void MixerStripGroupingGraphicsWidget::addStrip(ManagedObject* object)
{
    if (!object || !qobject_cast<MixerStrip*>(object))
        return;
    if (isFilteredOut(object)) {
        // A filtered object gets no widget, just this entry, from which reapplyFiltering() can
        // bring it back.
        mHiddenStrips.insert(object, ManagedObjectPtr(object));
        return;
    }
    if (stripWidgetFor(object))
        return;
    MixerStripGraphicsWidget* strip = mDesk ? mDesk->createStripWidget(object) : nullptr;
    if (!strip)
        return;
    // The index is worked out while the new strip is still outside the layout, so it counts the
    // strips already there.
    mLayout->insertItem(insertIndexFor(object), strip);
}

int MixerStripGroupingGraphicsWidget::layoutIndexOf(const ManagedObject* object) const
{
    for (int i = 0; i < mLayout->count(); ++i) {
        // The cast holds because addStrip() and repositionStrip() put nothing but strip widgets
        // into this layout. Code that inserts another kind of item would break it here and in
        // stripWidgets().
        auto* strip = static_cast<MixerStripGraphicsWidget*>(mLayout->itemAt(i));
        if (strip->object() == object)
            return i;
    }
    return -1;
}

// Works for shown and hidden objects alike, and does nothing for an unknown one. The object is
// looked up by identity and not by its place in the model, so it can be removed after the model
// has already dropped it.
void MixerStripGroupingGraphicsWidget::removeStrip(ManagedObject* object)
{
    mHiddenStrips.remove(object);
    const int index = layoutIndexOf(object);
    if (index < 0)
        return;
    auto* strip = static_cast<MixerStripGraphicsWidget*>(mLayout->itemAt(index));
    // Taking an item out of the layout does not delete it. The strip is hidden at once and deleted
    // from the event loop, so a removal set off by one of the strip's own events does not destroy
    // it while that event is running.
    mLayout->removeAt(index);
    strip->releaseCurrent();
    strip->hide();
    strip->deleteLater();
    if (mLayout->count() == 0)
        adjustSize();
}

void MixerStripGroupingGraphicsWidget::repositionStrip(ManagedObject* object)
{
    const int index = layoutIndexOf(object);
    if (index < 0)
        return;
    QGraphicsLayoutItem* item = mLayout->itemAt(index);
    // Out first, then the index is asked for, so that it refers to the row without this strip. The
    // widget itself is kept.
    mLayout->removeAt(index);
    mLayout->insertItem(insertIndexFor(object), item);
}

// Runs in two passes: shown strips that the filter now hides are parked, then parked ones that it
// now lets through get a new widget. Objects parked by the first pass are seen again by the second
// and stay, since the filter still hides them.
void MixerStripGroupingGraphicsWidget::reapplyFiltering()
{
    for (MixerStripGraphicsWidget* strip : stripWidgets()) {
        ManagedObject* object = strip->object();
        if (object && isFilteredOut(object)) {
            // Held by a local across the removal. The hidden entry is made after removeStrip(),
            // which would otherwise erase it again.
            ManagedObjectPtr held(object);
            removeStrip(object);
            mHiddenStrips.insert(object, held);
        }
    }
    // A copy of the values, because the loop removes entries from the hash it came from.
    const QList<ManagedObjectPtr> hidden = mHiddenStrips.values();
    for (const ManagedObjectPtr& object : hidden) {
        if (!isFilteredOut(object.data())) {
            mHiddenStrips.remove(object.data());
            addStrip(object.data());
        }
    }
    updateGeometry();
}

void MixerStripGroupingGraphicsWidget::clear()
{
    mHiddenStrips.clear();
    // The loop runs over a list made beforehand, so removing strips from the layout does not upset
    // it.
    for (MixerStripGraphicsWidget* strip : stripWidgets())
        removeStrip(strip->object());
}

QList<MixerStripGraphicsWidget*> MixerStripGroupingGraphicsWidget::stripWidgets() const
{
    QList<MixerStripGraphicsWidget*> strips;
    for (int i = 0; i < mLayout->count(); ++i)
        strips.append(static_cast<MixerStripGraphicsWidget*>(mLayout->itemAt(i)));
    return strips;
}

QList<ManagedObject*> MixerStripGroupingGraphicsWidget::shownObjects() const
{
    QList<ManagedObject*> objects;
    for (MixerStripGraphicsWidget* strip : stripWidgets())
        objects.append(strip->object());
    return objects;
}

MixerStripGraphicsWidget* MixerStripGroupingGraphicsWidget::stripWidgetFor(const ManagedObject* object) const
{
    const int index = layoutIndexOf(object);
    return index < 0 ? nullptr : static_cast<MixerStripGraphicsWidget*>(mLayout->itemAt(index));
}

void MixerStripGroupingGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (rect().isNull())
        return;
    // The style table leaves this colour unset, so nothing shows.
    painter->fillRect(option->exposedRect, styleColor(QStringLiteral("MixerStripGroupingGraphicsWidget.Background")));
}

QSizeF MixerStripGroupingGraphicsWidget::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const
{
    // An invalid size instead of the layout's own hint, in which the side margins would still
    // count.
    if (mLayout->count() == 0)
        return QSizeF();
    return QGraphicsWidget::sizeHint(which, constraint);
}

// Bus grouping

MixerBusGroupingGraphicsWidget::MixerBusGroupingGraphicsWidget(
    MixerGroup* group, MixingDeskViewController* desk, QGraphicsItem* parent)
    : MixerStripGroupingGraphicsWidget(desk, parent)
{
    // Set before the signals are connected, because group() and through it the insert position
    // depend on it. The strips are not added here; addInputStrips() does that once the row has its
    // place.
    mOwner = ManagedObjectPtr(group);
    if (!group)
        return;
    connect(group, &MixerGroup::inputAdded, this, &MixerBusGroupingGraphicsWidget::addMixerBusGraphicsWidget);
    connect(group, &MixerGroup::inputRemoved, this, &MixerBusGroupingGraphicsWidget::removeMixerBusGraphicsWidget);
    connect(group, &MixerGroup::inputMoved, this, &MixerBusGroupingGraphicsWidget::moveMixerBusGraphicsWidget);
}

void MixerBusGroupingGraphicsWidget::addInputStrips()
{
    if (MixerGroup* owner = group()) {
        for (MixerBus* input : owner->inputs())
            addStrip(input);
    }
}

MixerGroup* MixerBusGroupingGraphicsWidget::group() const
{
    return qobject_cast<MixerGroup*>(mOwner.data());
}

// Counts the shown strips whose bus comes earlier among the group's inputs, then lets
// mixerStripInsertLimit() settle the final index from that wish and the shown strips. Without an
// owner or a bus the strip goes to the end.
int MixerBusGroupingGraphicsWidget::insertIndexFor(ManagedObject* object) const
{
    MixerGroup* owner = group();
    auto* bus = qobject_cast<MixerBus*>(object);
    const QList<MixerStrip*> shown = mixerStripsOf(shownObjects());
    if (!owner || !bus)
        return shown.size();
    // Counted among the shown strips only: hidden inputs take no place. The inputs are read once.
    const QList<MixerBus*> inputs = owner->inputs();
    // With inputs A, B, C, D and B hidden, the row shows A and D. For C this is 2, A at 0 counts
    // and D at 3 does not, so the wanted place is 1. A bus that is not among the inputs gives -1
    // and wants place 0.
    const int own = inputs.indexOf(bus);
    int wanted = 0;
    for (MixerStrip* strip : shown) {
        auto* other = qobject_cast<MixerBus*>(strip);
        if (other && other != bus && inputs.indexOf(other) < own)
            ++wanted;
    }
    return mixerStripInsertLimit(shown, bus, wanted);
}

void MixerBusGroupingGraphicsWidget::addMixerBusGraphicsWidget(MixerBus* bus)
{
    addStrip(bus);
}

void MixerBusGroupingGraphicsWidget::removeMixerBusGraphicsWidget(MixerBus* bus)
{
    removeStrip(bus);
}

void MixerBusGroupingGraphicsWidget::moveMixerBusGraphicsWidget(int, int to)
{
    if (MixerGroup* owner = group()) {
        // The position is looked up in the group's present order, so this expects the move to be
        // done when the signal arrives. The old position is not needed, as the strip is found by
        // its object.
        if (MixerBus* bus = owner->inputAt(to))
            repositionStrip(bus);
    }
}

// VCA row

MixerVCAsGraphicsWidget::MixerVCAsGraphicsWidget(MixingDeskViewController* desk, QGraphicsItem* parent)
    : MixerStripGroupingGraphicsWidget(desk, parent)
{
}

void MixerVCAsGraphicsWidget::setMixer(Mixer* mixer)
{
    if (ManagedObject* old = mOwner.data()) {
        clear();
        // The old mixer must be cut off before it is replaced, or its VCA signals would go on
        // changing this row. It also keeps a second call with the same mixer from connecting
        // twice.
        disconnect(old, nullptr, this, nullptr);
    }
    // Comes before the strips are added, since insertIndexFor() reads the VCA order from the
    // owner.
    mOwner = ManagedObjectPtr(mixer);
    if (!mixer)
        return;
    for (MixerVCA* vca : mixer->vcas())
        addStrip(vca);
    connect(mixer, &Mixer::VCAAdded, this, &MixerVCAsGraphicsWidget::addMixerVCAToLayout);
    connect(mixer, &Mixer::VCARemoved, this, &MixerVCAsGraphicsWidget::removeMixerVCAFromLayout);
    connect(mixer, &Mixer::VCAMoved, this, &MixerVCAsGraphicsWidget::moveMixerVCAInLayout);
}

// Walks the row up to the first strip whose VCA comes later in the mixer's order, which relies on
// the row being in that order already. With V0 to V3 in the mixer and V0 and V3 shown, V2 has
// position 2: V0 is passed, V3 at 3 stops the walk, and the result is 1.
int MixerVCAsGraphicsWidget::insertIndexFor(ManagedObject* object) const
{
    auto* mixer = qobject_cast<Mixer*>(mOwner.data());
    auto* vca = qobject_cast<MixerVCA*>(object);
    if (!mixer || !vca)
        return mLayout->count();
    const QList<MixerVCA*> order = mixer->vcas();
    const int own = order.indexOf(vca);
    int index = 0;
    for (MixerStripGraphicsWidget* strip : stripWidgets()) {
        if (order.indexOf(qobject_cast<MixerVCA*>(strip->object())) > own)
            break;
        // The strip itself takes no place, so the index is right whether or not it is still in the
        // row.
        if (strip->object() != object)
            ++index;
    }
    return index;
}

void MixerVCAsGraphicsWidget::addMixerVCAToLayout(MixerVCA* vca)
{
    addStrip(vca);
}

void MixerVCAsGraphicsWidget::removeMixerVCAFromLayout(MixerVCA* vca)
{
    removeStrip(vca);
}

void MixerVCAsGraphicsWidget::moveMixerVCAInLayout(int, int to)
{
    if (auto* mixer = qobject_cast<Mixer*>(mOwner.data())) {
        if (MixerVCA* vca = mixer->vcaAt(to))
            repositionStrip(vca);
    }
}

// Hierarchy

MixerHierarchyGraphicsWidget::MixerHierarchyGraphicsWidget(MixingDeskViewController* desk, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mLayout(new GraphicsLinearLayout(Qt::Horizontal))
    , mDesk(desk)
{
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setSpacing(6);
    setLayout(mLayout);
}

void MixerHierarchyGraphicsWidget::setMixer(Mixer* mixer)
{
    // The old rows are found by walking the old mixer's groups, so this has to happen before
    // mMixer changes.
    if (auto* old = qobject_cast<Mixer*>(mMixer.data()))
        removeGroupingsFor(old->masterBus());
    mMixer = ManagedObjectPtr(mixer);
    if (!mixer)
        return;
    // Built from nothing, the row stays in order as each grouping goes in, so each place can be
    // found by halving.
    mBuilding = groupings().isEmpty();
    addGroupingsFor(mixer->masterBus());
    mBuilding = false;
}

QList<MixerBusGroupingGraphicsWidget*> MixerHierarchyGraphicsWidget::groupings() const
{
    QList<MixerBusGroupingGraphicsWidget*> list;
    for (int i = 0; i < mLayout->count(); ++i)
        list.append(static_cast<MixerBusGroupingGraphicsWidget*>(mLayout->itemAt(i)));
    return list;
}

MixerBusGroupingGraphicsWidget* MixerHierarchyGraphicsWidget::groupingFor(const MixerGroup* group) const
{
    // Gives null for a null group and for one that has no row.
    return group ? mGroupingOf.value(group) : nullptr;
}

QList<MixerStripGraphicsWidget*> MixerHierarchyGraphicsWidget::allStripWidgets() const
{
    QList<MixerStripGraphicsWidget*> strips;
    for (MixerBusGroupingGraphicsWidget* grouping : groupings())
        strips += grouping->stripWidgets();
    return strips;
}

MixerStripGraphicsWidget* MixerHierarchyGraphicsWidget::stripWidgetFor(const ManagedObject* object) const
{
    for (MixerBusGroupingGraphicsWidget* grouping : groupings()) {
        if (MixerStripGraphicsWidget* strip = grouping->stripWidgetFor(object))
            return strip;
    }
    return nullptr;
}

namespace {

// The groups from the bus's output up to and including the top of the hierarchy.
QList<const MixerGroup*> fullRoutingPath(const MixerBus* bus)
{
    QList<const MixerGroup*> path;
    // The bus itself is not part of its path: for a group inside Sub inside the master the path is
    // Sub, master, and the master's own path is empty. The contains() test ends the walk if the
    // outputs form a loop.
    for (const MixerGroup* group = bus->output(); group && !path.contains(group); group = group->output())
        path.append(group);
    return path;
}

} // namespace

bool MixerHierarchyGraphicsWidget::groupPrecedes(const MixerGroup* a, const MixerGroup* b)
{
    if (!a || !b || a == b)
        return false;
    return groupPrecedes(a, fullRoutingPath(a), b, fullRoutingPath(b));
}

// Orders two groups by depth first: the one with the longer path stands further left. At equal
// depth the paths are followed up to the first group they share, and the order of that group's
// inputs decides between the two branches. Paths of equal length that share no group give false
// both ways.
bool MixerHierarchyGraphicsWidget::groupPrecedes(const MixerGroup* a, const QList<const MixerGroup*>& pathA,
    const MixerGroup* b, const QList<const MixerGroup*>& pathB, QHash<const MixerGroup*, QList<MixerBus*>>* inputsCache)
{
    if (pathA.size() != pathB.size())
        return pathA.size() > pathB.size();
    for (int i = 0; i < pathA.size(); ++i) {
        if (pathA.at(i) != pathB.at(i))
            continue;
        // The branch is the element just below the shared group. Say the master has inputs X and
        // Y, with X1 in X and Y1 in Y. The paths X, master and Y, master meet at index 1, so X and
        // Y are compared, and X1 precedes Y1. At index 0 the groups themselves are the inputs.
        const MixerBus* compareA = i == 0 ? static_cast<const MixerBus*>(a) : pathA.at(i - 1);
        const MixerBus* compareB = i == 0 ? static_cast<const MixerBus*>(b) : pathB.at(i - 1);
        // On equal indices the second comes first.
        const MixerGroup* common = pathA.at(i);
        QList<MixerBus*> uncached;
        if (!inputsCache)
            uncached = common->inputs();
        else if (!inputsCache->contains(common))
            inputsCache->insert(common, common->inputs());
        // A reference to either the cached list or the local one, so the inputs are not copied per
        // comparison.
        const QList<MixerBus*>& inputs = inputsCache ? *inputsCache->find(common) : uncached;
        return inputs.indexOf(const_cast<MixerBus*>(compareA)) < inputs.indexOf(const_cast<MixerBus*>(compareB));
    }
    return false;
}

// The routing paths and input lists read while groupings are placed, each read once.
struct MixerHierarchyGraphicsWidget::PlacementCache
{
    QHash<const MixerGroup*, QList<const MixerGroup*>> paths;
    QHash<const MixerGroup*, QList<MixerBus*>> inputs;
};

// The result refers into the cache's hash. Use it at once, before another path is added.
const QList<const MixerGroup*>& MixerHierarchyGraphicsWidget::routingPathOf(
    const MixerGroup* group, PlacementCache& cache) const
{
    auto found = cache.paths.find(group);
    if (found == cache.paths.end())
        found = cache.paths.insert(group, fullRoutingPath(group));
    return found.value();
}

void MixerHierarchyGraphicsWidget::insertGrouping(MixerBusGroupingGraphicsWidget* grouping)
{
    PlacementCache single;
    PlacementCache& cache = mPlacement ? *mPlacement : single;
    MixerGroup* inserted = grouping->group();
    // Kept by value, because goesBefore() may add further paths to the same hash, and a reference
    // into a QHash need not survive an insert.
    const QList<const MixerGroup*> insertedPath = inserted ? routingPathOf(inserted, cache) : QList<const MixerGroup*>();
    // Whether the grouping goes before the placed one at the index; the row is read in place, not
    // copied for each grouping placed.
    const auto goesBefore = [&](int i) {
        MixerGroup* group = static_cast<MixerBusGroupingGraphicsWidget*>(mLayout->itemAt(i))->group();
        // The master's row yields to whatever is inserted, which keeps it last without comparing
        // paths.
        return qobject_cast<MixerMaster*>(group)
            || (inserted && group && group != inserted
                && groupPrecedes(inserted, insertedPath, group, routingPathOf(group, cache), &cache.inputs));
    };
    const int placed = mLayout->count();
    int index = placed;
    // While building, goesBefore() is false up to some place and true from there on, and halving
    // finds that border. With five rows and the border at 3, the middle goes 2, 4, 3 and both ends
    // meet at 3. If no row yields, the new one goes to the end.
    if (mBuilding) {
        int low = 0;
        while (low < index) {
            const int middle = (low + index) / 2;
            if (goesBefore(middle))
                index = middle;
            else
                low = middle + 1;
        }
    } else {
        // Outside a build the row may be out of order for a moment: reinsertGroupingsFor() moves
        // one row at a time while others still stand at their old places. Halving needs a sorted
        // row, so this looks for the first match from the left.
        for (int i = 0; i < placed; ++i) {
            if (goesBefore(i)) {
                index = i;
                break;
            }
        }
    }
    mLayout->insertItem(index, grouping);
}

// Takes the row out of the layout without deleting it; the caller either inserts it again or
// disposes of it.
void MixerHierarchyGraphicsWidget::takeGrouping(MixerBusGroupingGraphicsWidget* grouping)
{
    for (int i = 0; i < mLayout->count(); ++i) {
        if (mLayout->itemAt(i) == grouping) {
            mLayout->removeAt(i);
            return;
        }
    }
}

void MixerHierarchyGraphicsWidget::addGroupingsFor(MixerGroup* group)
{
    // The groupings join the hierarchy empty and get their strips afterwards: a widget that joins
    // a parent walks the focus chain of every widget already below that parent.
    PlacementCache cache;
    // The outermost call owns the cache and shares it through mPlacement; a nested call uses the
    // one already set.
    const bool batch = !mPlacement;
    if (batch)
        mPlacement = &cache;
    QList<MixerBusGroupingGraphicsWidget*> created;
    createGroupingsFor(group, created);
    // The pointer refers to a local, so it must be cleared before the function returns.
    if (batch)
        mPlacement = nullptr;
    for (MixerBusGroupingGraphicsWidget* grouping : qAsConst(created))
        grouping->addInputStrips();
}

// Creates the row of a group, then those of the groups below it. A group that already has a row is
// skipped together with its subtree, which prevents double connections.
void MixerHierarchyGraphicsWidget::createGroupingsFor(MixerGroup* group, QList<MixerBusGroupingGraphicsWidget*>& created)
{
    if (!group || groupingFor(group))
        return;
    auto* grouping = new MixerBusGroupingGraphicsWidget(group, mDesk, this);
    // Registered before the descent, so that a group reached a second time is recognised and the
    // recursion ends.
    mGroupingOf.insert(group, grouping);
    created.append(grouping);
    insertGrouping(grouping);
    connect(grouping, &QGraphicsWidget::geometryChanged, this, [this] { updateGeometry(); });
    // The hierarchy listens to each group that has a row, so a group added at some deeper level is
    // noticed too. The row connected itself in its constructor, and Qt calls slots in connection
    // order, so the row handles its strip before the hierarchy handles the subtree.
    connect(group, &MixerGroup::inputAdded, this, &MixerHierarchyGraphicsWidget::addBusGroupingWidgetIfApplicable);
    connect(group, &MixerGroup::inputRemoved, this, &MixerHierarchyGraphicsWidget::removeBusGroupingWidgetIfApplicable);
    connect(group, &MixerGroup::inputMoved, this, &MixerHierarchyGraphicsWidget::moveBusGroupingWidgetIfApplicable);
    for (MixerBus* input : group->inputs()) {
        if (auto* child = qobject_cast<MixerGroup*>(input))
            createGroupingsFor(child, created);
    }
}

void MixerHierarchyGraphicsWidget::removeGroupingsFor(MixerGroup* group)
{
    if (!group)
        return;
    if (MixerBusGroupingGraphicsWidget* grouping = groupingFor(group)) {
        // Without this, a group that is added again later would be connected twice.
        disconnect(group, nullptr, this, nullptr);
        mGroupingOf.remove(group);
        takeGrouping(grouping);
        grouping->clear();
        grouping->hide();
        grouping->deleteLater();
        if (mLayout->count() == 0)
            adjustSize();
    }
    // Descends even when the group itself had no row, so rows further down are still found.
    for (MixerBus* input : group->inputs()) {
        if (auto* child = qobject_cast<MixerGroup*>(input))
            removeGroupingsFor(child);
    }
}

// Places the rows of a whole subtree anew after a move. The descendants have to go along, because
// their order depends on the branch they sit in: if X moves behind Y in the master, the row of X1
// must move behind that of Y1 as well. The cache starts empty here, so input lists are read after
// the move.
void MixerHierarchyGraphicsWidget::reinsertGroupingsFor(MixerGroup* group)
{
    PlacementCache cache;
    const bool batch = !mPlacement;
    if (batch)
        mPlacement = &cache;
    for (MixerBus* input : group->inputs()) {
        if (auto* child = qobject_cast<MixerGroup*>(input))
            reinsertGroupingsFor(child);
    }
    if (MixerBusGroupingGraphicsWidget* grouping = groupingFor(group)) {
        takeGrouping(grouping);
        insertGrouping(grouping);
    }
    if (batch)
        mPlacement = nullptr;
}

void MixerHierarchyGraphicsWidget::addBusGroupingWidgetIfApplicable(MixerBus* bus)
{
    if (auto* group = qobject_cast<MixerGroup*>(bus))
        addGroupingsFor(group);
}

void MixerHierarchyGraphicsWidget::removeBusGroupingWidgetIfApplicable(MixerBus* bus)
{
    if (auto* group = qobject_cast<MixerGroup*>(bus))
        removeGroupingsFor(group);
}

void MixerHierarchyGraphicsWidget::moveBusGroupingWidgetIfApplicable(int, int to)
{
    // One slot serves the signals of many groups, and the sender tells whose input moved. A direct
    // call has no sender and does nothing. Neither does the move of a bus that is not a group,
    // since it has no row of its own.
    auto* sender = qobject_cast<MixerGroup*>(QObject::sender());
    if (auto* group = qobject_cast<MixerGroup*>(sender ? sender->inputAt(to) : nullptr))
        reinsertGroupingsFor(group);
}

void MixerHierarchyGraphicsWidget::reapplyFiltering()
{
    // The rows change first, and the size is then taken from the result.
    for (MixerBusGroupingGraphicsWidget* grouping : groupings())
        grouping->reapplyFiltering();
    adjustSize();
    updateGeometry();
}

QSizeF MixerHierarchyGraphicsWidget::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const
{
    if (mLayout->count() == 0)
        return QSizeF();
    return QGraphicsWidget::sizeHint(which, constraint);
}

// Blank-view hint

BlankViewHintMessage::BlankViewHintMessage(EditorContext* context, QWidget* desk)
    : QWidget(desk)
{
    // The hint covers the whole desk, so mouse events have to pass through to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (desk) {
        // The hint is in no layout and follows the desk's size through this filter.
        desk->installEventFilter(this);
        resize(desk->size());
    }
    MixerStripFilter* filter = context ? context->mixerStripFilter() : nullptr;
    // The text is chosen once, here. An open mixer view wins over a filter with a selection model,
    // and the last text covers the rest, including a missing context.
    if (context && context->uiMixerView())
        mText = tr("Drag in buses from the browser to add their mixer strips to this view");
    else if (filter && filter->selectionModel())
        mText = tr("Select buses from the browser to view their mixer strips");
    else
        mText = tr("Add global buses in the browser to view their mixer strips");
}

void BlankViewHintMessage::incrementStrips()
{
    // Acts on the step from 0 to 1; a second or third strip changes the count alone.
    if (mStripCount++ == 0)
        hide();
}

void BlankViewHintMessage::decrementStrips()
{
    // The counterpart: the step from 1 to 0 brings the hint back.
    if (mStripCount-- == 1)
        show();
}

bool BlankViewHintMessage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        resize(static_cast<QWidget*>(watched)->size());
    return QWidget::eventFilter(watched, event);
}

void BlankViewHintMessage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font(QStringLiteral("Droid Serif"));
    font.setPixelSize(12);
    font.setWeight(QFont::Light);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(styleColor(QStringLiteral("HintText.Color")));
    painter.drawText(rect(), Qt::AlignCenter, mText);
}
