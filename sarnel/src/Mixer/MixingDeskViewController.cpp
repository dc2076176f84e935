/*
 * Shows a mixer's strips in one graphics scene, the bus hierarchy beside the VCA row, and keeps
 * their selection in step with a selection model. Strips may start unfinished; they are completed
 * near the view, in idle turns, or all together before Tab moves the focus. The scene's event
 * filter turns strip events into anchor, range and current changes, and the mSyncing guard stops
 * scene and model from echoing each other's selection. Building a context menu records its strips
 * in mContextStrips, which the send and 3-EQ slots read later, so the menu has to be built before
 * they run.
 */
#include "Mixer/MixingDeskViewController.h"

#include "Menu.h"
#include "Command.h"
#include "Commands/ColourCommands.h"
#include "Commands/CopyCommands.h"
#include "Commands/FindSendsCommand.h"
#include "Commands/MixerViewCommands.h"
#include "Commands/OpenCommands.h"
#include "Commands/SnapshotScopeCommands.h"
#include "Commands/VCACommands.h"
#include "AssetBrowser/AssetCommands.h"
#include "Browser/SourceControlItemDelegate.h"
#include "Controls/ControlSurfaceBindableSource.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/ExpandingGraphicsViewWithLinearLayout.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Editor/EditorContext.h"
#include "AppStyleProperties.h"
#include "ManagedObjectSelectionModel.h"
#include "PropertyAccessor.h"
#include "Mixer/MixerDeskLayoutWidgets.h"
#include "Mixer/MixerStripGraphicsWidget.h"
#include "Model/Mixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/MixerVCA.h"
#include "Model/NewObject.h"
#include "Model/Snapshot.h"
#include "Model/ThreeEQEffect.h"
#include "UndoMacroScope.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowEvent.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMap>
#include <QPointer>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <functional>

namespace {

// Every effect of the chain, nested chains included.
void visitEffects(const EffectChain* chain, const std::function<void(MixerEffect*)>& visit)
{
    // A null chain ends the walk quietly. hasThreeEQ() and sendsTo() rely on this, as they pass a
    // bus's chain on without checking it.
    if (!chain)
        return;
    for (MixerEffect* effect : chain->effects()) {
        // A nested chain is itself an effect, so it is visited first and its contents right after
        // it.
        visit(effect);
        if (auto* nested = qobject_cast<EffectChain*>(effect))
            visitEffects(nested, visit);
    }
}

// The walk can't be stopped early, so the flag is carried through it: once an effect matches, the
// remaining visits leave it true. A bus without a chain gives false.
bool hasThreeEQ(const MixerBus* bus)
{
    bool found = false;
    visitEffects(bus->effectChain(), [&](MixerEffect* effect) { found = found || qobject_cast<ThreeEQEffect*>(effect); });
    return found;
}

bool sendsTo(const MixerBus* bus, const MixerReturn* target)
{
    // Fetched once before the walk, so each effect costs one set lookup. An effect that is no send
    // casts to null and is looked up as null.
    const QSet<MixerSend*> feeding = target->inputs();
    bool found = false;
    visitEffects(bus->effectChain(), [&](MixerEffect* effect) {
        found = found || feeding.contains(qobject_cast<MixerSend*>(effect));
    });
    return found;
}

// The return buses of the mixer depth first from the master bus, in input order.
void collectReturns(const MixerGroup* group, QList<MixerReturn*>& returns)
{
    if (!group)
        return;
    // Returns are appended where they are met and groups are entered in place. With inputs
    // group(R1), R2 the list becomes R1, R2. Inputs that are neither are passed over.
    for (MixerBus* input : group->inputs()) {
        if (auto* target = qobject_cast<MixerReturn*>(input))
            returns.append(target);
        else if (auto* child = qobject_cast<MixerGroup*>(input))
            collectReturns(child, returns);
    }
}

// One switch for every desk in the process. It is read as each strip is created, so a change
// leaves the existing strips as they are.
bool gDeskStripsOnDemand = true;

// The scene's root row: as wide as its strips want, as high as the scene.
class MixingDeskRoot : public ExpandingGraphicsWidget
{
public:
    MixingDeskRoot()
        : ExpandingGraphicsWidget(Qt::Horizontal)
    {
    }

protected:
    // The layout is activated first: with instant propagation, a resize of a widget whose layout
    // is not yet active sends the next layout request at once, which would come back here. The
    // fit itself sends none once the layout is active; the guard keeps it to one level anyway.
    bool event(QEvent* event) override
    {
        // The base class handles the event first, so the size hint read below already reflects the
        // layout request.
        const bool handled = ExpandingGraphicsWidget::event(event);
        if (event->type() == QEvent::LayoutRequest && !mFitting) {
            const QScopedValueRollback<bool> fitting(mFitting, true);
            const qreal width = effectiveSizeHint(Qt::PreferredSize).width();
            // Only the width follows the strips; the height is kept, because it comes from the
            // desk. An equal width is left alone to spare a needless resize.
            if (width != size().width())
                resize(width, size().height());
        }
        return handled;
    }

private:
    bool mFitting = false;
};

} // namespace

// Returns null when the anchor is null, its data set is no WorkspaceDataSet, or source control is
// off for it; callers have to check before adding the menu. An empty object list stands for the
// anchor alone, which is why the list is taken by value and may be appended to here.
QMenu* createMixerSourceControlMenu(ManagedObject* anchor, QList<ManagedObject*> objects, QWidget* parent)
{
    auto* dataSet = anchor ? qobject_cast<WorkspaceDataSet*>(anchor->dataSet()) : nullptr;
    if (!dataSet || !isSourceControlEnabled(dataSet))
        return nullptr;
    if (objects.isEmpty())
        objects.append(anchor);
    return dataSet->createSourceControlMenu(objects, true, true, parent);
}

// The order of the steps matters. The view, idle timer and blank-view hint are created before the
// hierarchy and VCA row receive the mixer, because createStripWidget() uses the timer and the hint
// without checking them. The shape hints are shared by all strips of this desk.
MixingDeskViewController::MixingDeskViewController(
    EditorContext* context, ManagedObjectSelectionModel* selectionModel, QWidget* parent)
    : QWidget(parent)
    , mContext(context)
    , mSelectionModel(selectionModel)
    , mShapeHints(std::make_shared<MixerStripShapeHints>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mView = new GraphicsViewWithExpandingScene(2, this);
    mView->setStyleSheet(appStyleString(QStringLiteral("MixerView.MixingDesk.StyleSheet")));
    mView->setAlignment(Qt::AlignRight);
    // The bars are hidden but still hold the scroll position: the horizontal one is registered as
    // a control surface source and its valueChanged signal completes strips that scroll into view.
    mView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mView->setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
    ControlSurfaceBindableRegistry::instance()->registerScrollBar(mView->horizontalScrollBar());
    layout->addWidget(mView);
    // Whatever brings strips into view builds them before they are painted.
    mView->viewport()->installEventFilter(this);
    mView->installEventFilter(this);
    connect(mView->horizontalScrollBar(), &QScrollBar::valueChanged, this, &MixingDeskViewController::completeStripsNearView);
    mIdleBuild = new QTimer(this);
    mIdleBuild->setSingleShot(true);
    // A zero interval fires once the event loop has dealt with its waiting events, and single shot
    // means each turn has to ask for the next one.
    mIdleBuild->setInterval(0);
    connect(mIdleBuild, &QTimer::timeout, this, &MixingDeskViewController::completeStripsWhileIdle);

    mScene = new QGraphicsScene(this);
    // The desk's items move with every layout pass and are found by walking their strips: a
    // spatial index would be rebuilt for thousands of items each time.
    mScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    // As high as the desk from the start: a rectangle grown to the items' bounds would lay every
    // strip out once more at that height.
    mScene->setSceneRect(0, 0, 0, height());
    mView->setScene(mScene);
    mScene->installEventFilter(this);

    auto* root = new MixingDeskRoot;
    mScene->addItem(root);
    auto* rootLayout = new GraphicsLinearLayout(Qt::Horizontal);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    // adjustSceneForItemsGeometryChange() adds the same 6 between the two parts when it works out
    // the scene width. Change both together, or the scene rectangle no longer fits the row.
    rootLayout->setSpacing(6);
    root->setLayout(rootLayout);
    root->resize(root->size().width(), height());

    mHierarchy = new MixerHierarchyGraphicsWidget(this);
    connect(mHierarchy, &QGraphicsWidget::geometryChanged, this, &MixingDeskViewController::adjustSceneForItemsGeometryChange);
    rootLayout->addItem(mHierarchy);
    mVcaRow = new MixerVCAsGraphicsWidget(this);
    connect(mVcaRow, &QGraphicsWidget::geometryChanged, this, &MixingDeskViewController::adjustSceneForItemsGeometryChange);
    rootLayout->addItem(mVcaRow);

    connect(mScene, &QGraphicsScene::selectionChanged, this, &MixingDeskViewController::updateSelectionModel);
    if (selectionModel) {
        connect(selectionModel, &ManagedObjectSelectionModel::currentChanged, this,
            &MixingDeskViewController::setCurrentFromSelectionModel);
        connect(selectionModel, &ManagedObjectSelectionModel::selectionChanged, this,
            &MixingDeskViewController::setSelectionFromSelectionModel);
    }
    // Taken from the context once, here; mixer() reads this pointer from then on, including for
    // the two setMixer() calls at the end of the constructor.
    mMixer = ManagedObjectPtr(context ? context->mixer() : nullptr);

    mHint = new BlankViewHintMessage(context, this);
    if (context)
        connect(context, &EditorContext::filterChanged, this, &MixingDeskViewController::reapplyMixerViewFiltering);
    setContext(context);

    mHierarchy->setMixer(mixer());
    mVcaRow->setMixer(mixer());
    adjustSceneForItemsGeometryChange();
}

MixingDeskViewController::~MixingDeskViewController()
{
    // The scene and its strips go after this body: nothing of theirs may reach the selection.
    mSyncing = true;
    // From here on each route back into this object is cut: the timer, the event filters, and the
    // signals of scroll bar, scene, selection model and context. The model and the context are
    // checked first, since either may be null.
    mIdleBuild->stop();
    mView->viewport()->removeEventFilter(this);
    mView->removeEventFilter(this);
    disconnect(mView->horizontalScrollBar(), nullptr, this, nullptr);
    mScene->removeEventFilter(this);
    disconnect(mScene, nullptr, this, nullptr);
    if (mSelectionModel)
        disconnect(mSelectionModel, nullptr, this, nullptr);
    if (mContext)
        disconnect(mContext, nullptr, this, nullptr);
}

ManagedObjectSelectionModel* MixingDeskViewController::selectionModel() const
{
    return mSelectionModel;
}

// Null when the desk was made without a context or a mixer, so callers test the result before
// using it.
Mixer* MixingDeskViewController::mixer() const
{
    return qobject_cast<Mixer*>(mMixer.data());
}

void MixingDeskViewController::setBuildsStripsOnDemand(bool onDemand)
{
    gDeskStripsOnDemand = onDemand;
}

bool MixingDeskViewController::buildsStripsOnDemand()
{
    return gDeskStripsOnDemand;
}

// Makes a bus strip for inputs, groups and returns, a VCA strip for VCAs, and returns null for
// other objects. The shape hints are set before hasShapeHints() is asked, as the answer depends on
// them. Each strip counted in the blank-view hint is uncounted by its destroyed signal, which
// keeps the count right however the strip goes away.
MixerStripGraphicsWidget* MixingDeskViewController::createStripWidget(ManagedObject* object)
{
    const auto building = gDeskStripsOnDemand ? MixerStripGraphicsWidget::BuildPartsOnDemand
                                              : MixerStripGraphicsWidget::BuildPartsNow;
    MixerStripGraphicsWidget* strip = nullptr;
    if (qobject_cast<MixerInput*>(object) || qobject_cast<MixerGroup*>(object) || qobject_cast<MixerReturn*>(object))
        strip = new MixerBusGraphicsWidget(static_cast<MixerBus*>(object), nullptr, building);
    else if (auto* vca = qobject_cast<MixerVCA*>(object))
        strip = new MixerVCAGraphicsWidget(vca, nullptr, building);
    if (!strip)
        return nullptr;
    strip->setShapeHints(mShapeHints);
    mHint->incrementStrips();
    connect(strip, &QObject::destroyed, mHint, &BlankViewHintMessage::decrementStrips);
    addChild(strip);
    // The first strip of its shape is built at once: the others of that shape take its size.
    if (!strip->isComplete() && !strip->hasShapeHints())
        strip->complete();
    // The overview paints every strip at once, the built ones and the others.
    strip->prepareOverview();
    // A hidden desk schedules nothing; showEvent() starts both kinds of build for the strips made
    // in the meantime.
    if (!strip->isComplete() && isVisible()) {
        scheduleNearViewBuild();
        mIdleBuild->start();
    }
    return strip;
}

// Many strips are usually created in one go; the pending flag folds their requests into a single
// queued pass.
void MixingDeskViewController::scheduleNearViewBuild()
{
    // Once the pending layout has placed the strips.
    if (mNearViewBuildPending)
        return;
    mNearViewBuildPending = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the pass, so that a strip created while it runs can queue another one.
        mNearViewBuildPending = false;
        completeStripsNearView();
    }, Qt::QueuedConnection);
}

void MixingDeskViewController::completeStripsNearView()
{
    if (!isVisible())
        return;
    const QRectF shown = mView->mapToScene(mView->viewport()->rect()).boundingRect();
    // Half a view's width is added on both sides, so a short scroll finds its strips ready. A view
    // showing x 1000 to 1800 completes the strips that touch 600 to 2200.
    const QRectF near = shown.adjusted(-shown.width() / 2, 0, shown.width() / 2, 0);
    for (MixerStripGraphicsWidget* strip : allStripWidgets()) {
        if (!strip->isComplete() && strip->sceneBoundingRect().intersects(near))
            strip->complete();
    }
}

// Builds unfinished strips for about 4 ms, then restarts the timer if some are left. The time is
// checked before each strip and not during it, so a turn can run over by the length of one build.
// When nothing is left the timer stays off until a new strip or showEvent() starts it.
void MixingDeskViewController::completeStripsWhileIdle()
{
    if (!mBuildsWhileIdle)
        return;
    // A few milliseconds a turn, so that the desk answers input meanwhile.
    QElapsedTimer spent;
    spent.start();
    bool left = false;
    for (MixerStripGraphicsWidget* strip : allStripWidgets()) {
        if (strip->isComplete())
            continue;
        if (spent.elapsed() >= 4) {
            left = true;
            break;
        }
        strip->complete();
    }
    if (left)
        mIdleBuild->start();
}

void MixingDeskViewController::completeAllStrips()
{
    for (MixerStripGraphicsWidget* strip : allStripWidgets())
        strip->complete();
}

// Looks in the bus hierarchy first and in the VCA row after it. The result is null when neither
// has a strip for the object, which happens for selected objects that this desk doesn't show.
MixerStripGraphicsWidget* MixingDeskViewController::stripWidgetFor(const ManagedObject* object) const
{
    if (MixerStripGraphicsWidget* strip = mHierarchy->stripWidgetFor(object))
        return strip;
    return mVcaRow->stripWidgetFor(object);
}

MixerStripGraphicsWidget* MixingDeskViewController::stripWidgetForCurrent() const
{
    return mSelectionModel ? stripWidgetFor(mSelectionModel->current()) : nullptr;
}

namespace {

// Returns the name label only if it can be edited now: the strip has a header with a label, the
// label is editable, and its property accessor exists and is not read-only. The context menu uses
// the same test as renameStrip(), so Rename is offered just for a strip that passes it.
EditableSimpleLabelGraphicsItem* editableNameOf(const MixerStripGraphicsWidget* strip)
{
    EditableSimpleLabelGraphicsItem* name = strip && strip->header() ? strip->header()->nameLabel() : nullptr;
    return name && name->isEditable() && name->propertyAccessor() && !name->propertyAccessor()->isReadOnly() ? name
                                                                                                              : nullptr;
}

} // namespace

// A null strip means the current one. The result is true only if editing really started; the F2
// handling depends on that, as it consumes the key on true and passes it on otherwise.
bool MixingDeskViewController::renameStrip(MixerStripGraphicsWidget* strip)
{
    if (!strip)
        strip = stripWidgetForCurrent();
    EditableSimpleLabelGraphicsItem* name = editableNameOf(strip);
    return name && name->startEditing();
}

QList<MixerStripGraphicsWidget*> MixingDeskViewController::allStripWidgets() const
{
    return mHierarchy->allStripWidgets() + mVcaRow->stripWidgets();
}

// Sums the widths of the hierarchy and the VCA row, with a gap of 6 only between parts that have a
// width. Widths 300 and 100 give 406, while 300 and 0 give 300, so an empty VCA row leaves no
// stray gap. The height is carried over from the present scene rectangle.
void MixingDeskViewController::adjustSceneForItemsGeometryChange()
{
    double width = 0;
    int shown = 0;
    for (QGraphicsWidget* part : { static_cast<QGraphicsWidget*>(mHierarchy), static_cast<QGraphicsWidget*>(mVcaRow) }) {
        const double partWidth = part->size().width();
        width += partWidth;
        if (partWidth != 0)
            ++shown;
    }
    if (shown > 0)
        width += 6 * (shown - 1);
    mScene->setSceneRect(0, 0, width, mScene->sceneRect().height());
}

void MixingDeskViewController::reapplyMixerViewFiltering()
{
    // While the strips are refiltered, scene selection changes must not overwrite the model's
    // selection. The earlier value is put back instead of false, so a call made during another
    // sync doesn't end that sync's guard. The model then decides again which strips are current
    // and selected.
    const bool wasSyncing = mSyncing;
    mSyncing = true;
    mHierarchy->reapplyFiltering();
    mVcaRow->reapplyFiltering();
    mSyncing = wasSyncing;
    if (mSelectionModel) {
        setCurrentFromSelectionModel();
        setSelectionFromSelectionModel();
    }
}

void MixingDeskViewController::setCurrentFromSelectionModel()
{
    ManagedObject* current = mSelectionModel ? mSelectionModel->current() : nullptr;
    // Every strip is told, not just the new current one, so the previous one loses its mark.
    // Without a current object all marks are cleared.
    for (MixerStripGraphicsWidget* strip : allStripWidgets())
        strip->setIsCurrent(current && strip->object() == current);
}

void MixingDeskViewController::setSelectionFromSelectionModel()
{
    if (mSyncing || !mScene || !mSelectionModel)
        return;
    // Changing items below makes the scene emit selectionChanged, which calls
    // updateSelectionModel(). The guard makes that call return at once; otherwise a half-applied
    // selection would be written back to the model.
    mSyncing = true;
    QSet<QGraphicsItem*> chosen;
    for (ManagedObject* object : mSelectionModel->selection()) {
        if (MixerStripGraphicsWidget* strip = stripWidgetFor(object))
            chosen.insert(strip);
    }
    // Only items outside the chosen set are deselected, so strips that stay selected don't flicker
    // through an unselected state. Selected objects without a strip here are skipped and stay in
    // the model.
    for (QGraphicsItem* item : mScene->selectedItems()) {
        if (!chosen.contains(item))
            item->setSelected(false);
    }
    for (QGraphicsItem* item : chosen)
        item->setSelected(true);
    mSyncing = false;
}

// The model's selection is replaced by the selected strips' objects. The map is keyed by scene x,
// so the model receives them from left to right, whatever order they were clicked in.
void MixingDeskViewController::updateSelectionModel()
{
    if (mSyncing || !mSelectionModel)
        return;
    mSyncing = true;
    // The desk's own strips, not the scene's list: a strip being destroyed is in neither layout.
    QMap<double, ManagedObject*> byPosition;
    for (MixerStripGraphicsWidget* strip : allStripWidgets()) {
        if (strip->isSelected() && strip->object())
            byPosition.insert(strip->scenePos().x(), strip->object());
    }
    mSelectionModel->setSelection(byPosition.values());
    mSyncing = false;
}

bool MixingDeskViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Catches strips that come into view without scrolling, such as after a resize. False lets the
    // viewport go on to handle the event itself.
    if (watched == mView->viewport() && (event->type() == QEvent::Paint || event->type() == QEvent::Resize)) {
        completeStripsNearView();
        return false;
    }
    // Tab moves the focus along the parts of every strip.
    if (watched == mView && event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        // The focus can only move to parts that exist, so the unfinished strips are completed
        // before the view handles the key.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            completeAllStrips();
        // F2 renames the current strip, as in every other pane.
        if (key == Qt::Key_F2 && press->modifiers() == Qt::NoModifier && renameStrip()) {
            event->accept();
            return true;
        }
        return false;
    }
    if (watched == mScene) {
        const QEvent::Type type = event->type();
        // Presses on a strip's parts go to the strip first, through this one filter on the scene
        // rather than a filter on every item of every strip.
        if (type == QEvent::GraphicsSceneMousePress) {
            auto* press = static_cast<QGraphicsSceneMouseEvent*>(event);
            // The overlays and outlines over a strip take no press: the topmost part item decides.
            for (QGraphicsItem* item : mScene->items(press->scenePos())) {
                if (!item->isVisible())
                    continue;
                if (MixerStripGraphicsWidget* strip = MixerStripGraphicsWidget::stripOfPart(item)) {
                    // A consumed press is still the desk's: the view must not pass it on.
                    const bool consumed = strip->filterPartPress(press);
                    if (consumed)
                        press->accept();
                    return consumed;
                }
            }
            // No strip is under the pointer, so the scene handles the press in its usual way.
            return false;
        }
        // Remembers where a range selection starts: one unit inside the item's left edge, so that
        // the path drawn from here begins within that strip and not on its border.
        if (type == MixerStripAnchorEvent::eventType()) {
            QGraphicsItem* item = static_cast<MixerStripSceneEvent*>(event)->item();
            if (item)
                mAnchor = item->scenePos() + QPointF(1, 0);
            return true;
        }
        if (type == MixerStripRangeSelectEvent::eventType()) {
            if (QGraphicsItem* item = static_cast<MixerStripSceneEvent*>(event)->item()) {
                // The path is a line from the anchor to the centre of the target strip. The scene
                // replaces its selection with the selectable items the line touches, which takes
                // in the strips between the two ends, and its selectionChanged signal carries the
                // result to the model.
                QPainterPath path(mAnchor);
                path.lineTo(item->sceneBoundingRect().center());
                mScene->setSelectionArea(path, QTransform());
            }
            return true;
        }
        if (type == MixerStripCurrentEvent::eventType()) {
            // Ignored during a sync, so that strips changed by the model don't write back to it.
            // An event whose item is no strip, or that has no item, clears the current object.
            if (!mSyncing && mSelectionModel) {
                auto* strip = qobject_cast<MixerStripGraphicsWidget*>(
                    static_cast<MixerStripSceneEvent*>(event)->item()
                        ? static_cast<MixerStripSceneEvent*>(event)->item()->toGraphicsObject()
                        : nullptr);
                mSelectionModel->setCurrent(strip ? strip->object() : nullptr);
            }
            return true;
        }
        // Accepting the override makes Qt deliver the keys as an ordinary key press instead of
        // triggering a shortcut. That press then reaches the branch below, which copies the id of
        // the current strip's object, not those of the whole selection.
        if (type == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)
            && stripWidgetForCurrent()) {
            // Copy with a current strip is the desk's, not the window's.
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            if (MixerStripGraphicsWidget* current = stripWidgetForCurrent())
                QApplication::clipboard()->setText(current->object()->id().toString());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A press that gets as far as the desk itself was taken by nothing in the view, so it clears both
// the current object and the selection.
void MixingDeskViewController::mousePressEvent(QMouseEvent* event)
{
    if (mSelectionModel) {
        mSelectionModel->setCurrent(nullptr);
        mSelectionModel->setSelection({});
    }
    QWidget::mousePressEvent(event);
}

void MixingDeskViewController::showEvent(QShowEvent* event)
{
    if (mContext)
        mContext->setGraphicsViewInView(mView);
    QWidget::showEvent(event);
    scheduleNearViewBuild();
    mIdleBuild->start();
}

// Chooses the strips a menu acts on. If a selected strip is under the position, it is the whole
// selection; failing that, the current strip if it is under the position; otherwise none. With A
// and B selected, a click on B gives A and B, and a click on an unselected C gives C only if C is
// current.
QSet<MixerStripGraphicsWidget*> MixingDeskViewController::stripsForContextMenuAt(const QPoint& viewPosition) const
{
    QSet<MixerStripGraphicsWidget*> under;
    for (QGraphicsItem* item : mView->items(viewPosition)) {
        // Climbs from the hit item to the nearest strip that contains it, since the hit is usually
        // a part of a strip. Items outside strips reach the top and add nothing.
        for (QGraphicsItem* walk = item; walk; walk = walk->parentItem()) {
            if (auto* strip = qobject_cast<MixerStripGraphicsWidget*>(walk->toGraphicsObject())) {
                under.insert(strip);
                break;
            }
        }
    }
    QSet<MixerStripGraphicsWidget*> selected;
    if (mSelectionModel) {
        for (ManagedObject* object : mSelectionModel->selection()) {
            if (MixerStripGraphicsWidget* strip = stripWidgetFor(object))
                selected.insert(strip);
        }
    }
    if (selected.intersects(under))
        return selected;
    MixerStripGraphicsWidget* current = stripWidgetForCurrent();
    if (current && under.contains(current))
        return { current };
    return {};
}

// A menu opened while the left button is still held receives that button's release. The flag notes
// this case so the release can be handed to the viewport, which saw the press.
MixingDeskContextMenu::MixingDeskContextMenu(QWidget* viewport, bool leftButtonDown, QWidget* parent)
    : QMenu(parent)
    , mViewport(viewport)
    , mForwardRelease(leftButtonDown)
{
}

void MixingDeskContextMenu::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mForwardRelease || event->button() != Qt::LeftButton) {
        QMenu::mouseReleaseEvent(event);
        return;
    }
    // Cleared before forwarding, so only the first left release goes to the viewport; later ones
    // choose menu entries as usual.
    mForwardRelease = false;
    if (mViewport) {
        // The position is converted from global to viewport coordinates, because the event carries
        // the menu's own.
        QMouseEvent release(QEvent::MouseButtonRelease, mViewport->mapFromGlobal(event->globalPos()), event->globalPos(),
            event->button(), event->buttons(), event->modifiers());
        QApplication::sendEvent(mViewport, &release);
    }
    event->accept();
}

void MixingDeskViewController::contextMenuEvent(QContextMenuEvent* event)
{
    // Ignored at first and accepted only once a menu exists, so a request with no strips to act on
    // passes on to the parent widget.
    event->ignore();
    const QPoint viewPosition = mView->viewport()->mapFrom(this, event->pos());
    QSet<MixerStripGraphicsWidget*> strips = stripsForContextMenuAt(viewPosition);
    // From the keyboard (the Menu key, Shift+F10) the position is no strip's: the menu is the
    // selected strips', at the header of the leftmost.
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard && strips.isEmpty()) {
        MixerStripGraphicsWidget* leftmost = nullptr;
        if (mSelectionModel) {
            for (ManagedObject* object : mSelectionModel->selection()) {
                if (MixerStripGraphicsWidget* strip = stripWidgetFor(object)) {
                    strips.insert(strip);
                    leftmost = !leftmost || strip->scenePos().x() < leftmost->scenePos().x() ? strip : leftmost;
                }
            }
        }
        // With nothing selected that has a strip here, the current strip serves both as the menu's
        // target and as its position.
        if (strips.isEmpty() && (leftmost = stripWidgetForCurrent()))
            strips.insert(leftmost);
        if (leftmost)
            at = mView->viewport()->mapToGlobal(mView->mapFromScene(leftmost->header()->sceneBoundingRect().center()));
    }
    QMenu* menu = createContextMenu(strips);
    if (!menu)
        return;
    event->accept();
    showWindowKeys(menu, mView);
    menu->exec(at);
    delete menu;
}

// The objects of the recorded strips, ordered from left to right by scene x. The strips are
// dereferenced here, so this has to be called while they still exist, as createContextMenu() does
// right after recording them.
QList<ManagedObject*> MixingDeskViewController::contextObjects() const
{
    QMap<double, ManagedObject*> byPosition;
    for (MixerStripGraphicsWidget* strip : mContextStrips)
        byPosition.insert(strip->scenePos().x(), strip->object());
    return byPosition.values();
}

// The buses behind the recorded strips, in desk order and each once, even if several strips share
// a volume object. Strips whose volume object is no bus are left out. The loop runs over the
// desk's present strips and only compares them with the recorded pointers, so a strip removed
// since the menu was built is not dereferenced.
QList<MixerBus*> MixingDeskViewController::contextBuses() const
{
    QList<MixerBus*> buses;
    for (MixerStripGraphicsWidget* strip : allStripWidgets()) {
        if (!mContextStrips.contains(strip))
            continue;
        if (auto* bus = qobject_cast<MixerBus*>(strip->volumeObject()); bus && !buses.contains(bus))
            buses.append(bus);
    }
    return buses;
}

QMenu* MixingDeskViewController::createContextMenu(const QSet<MixerStripGraphicsWidget*>& strips)
{
    // Recorded before anything else, as contextObjects() and contextBuses() below read it, and so
    // do the slots once an entry is chosen. An empty set is recorded too, which clears the strips
    // of an earlier menu.
    mContextStrips = strips;
    if (strips.isEmpty())
        return nullptr;
    auto* menu = new MixingDeskContextMenu(
        mView ? mView->viewport() : nullptr, QGuiApplication::mouseButtons().testFlag(Qt::LeftButton), this);
    const QList<ManagedObject*> objects = contextObjects();
    Event* event = mContext ? mContext->event() : nullptr;
    // With an event in the context that is no snapshot, the menu offers only the colour command.
    if (event && !qobject_cast<Snapshot*>(event)) {
        addCommandAction(menu, new SetColorCommand(objects, menu), true);
        return menu;
    }
    ManagedObject* current = mSelectionModel ? mSelectionModel->current() : nullptr;
    addCommandAction(menu, new OpenInWindowCommand(current, WorkspaceWindowEventScope(current), menu), true);
    menu->addSeparator();
    const QList<MixerBus*> buses = contextBuses();
    if (!buses.isEmpty()) {
        QAction* threeEQ = menu->addAction(tr("Add 3-EQ"), this, &MixingDeskViewController::addThreeEQ);
        // Enabled if at least one bus lacks the effect; addThreeEQ() skips the buses that already
        // have one.
        threeEQ->setEnabled(std::any_of(buses.begin(), buses.end(), [](MixerBus* bus) { return !hasThreeEQ(bus); }));
        QList<MixerReturn*> returns;
        collectReturns(mixer() ? mixer()->masterBus() : nullptr, returns);
        const QString newReturn = tr("New Return \"%1\"").arg(mixer() ? mixer()->uniqueLetterReturnName() : QString());
        for (bool pre : { true, false }) {
            QMenu* sends = menu->addMenu(pre ? tr("Add Pre-Fader Send") : tr("Add Post-Fader Send"));
            for (MixerReturn* target : returns) {
                // A return is left out only if all the buses already send to it. With buses A and
                // B where only A feeds the return, the entry is shown and choosing it adds a send
                // to B alone.
                if (std::all_of(buses.begin(), buses.end(), [&](MixerBus* bus) { return sendsTo(bus, target); }))
                    continue;
                QAction* action = sends->addAction(target->name(), this,
                    pre ? &MixingDeskViewController::addPreFaderSend : &MixingDeskViewController::addPostFaderSend);
                // The target travels with the action as a QObject pointer, the exact type that
                // returnForAction() reads back. Storing another pointer type would make that
                // lookup yield null.
                action->setData(QVariant::fromValue(static_cast<QObject*>(target)));
            }
            sends->addSeparator();
            sends->addAction(newReturn, this,
                pre ? &MixingDeskViewController::addPreFaderSendForNewReturn
                    : &MixingDeskViewController::addPostFaderSendForNewReturn);
        }
    }
    addCommandAction(menu, new AssignToVCACommand(objects, mixer(), menu), true);
    addCommandAction(menu, new ToggleScopeInSnapshotCommand(objects, mContext ? mContext->snapshotInView() : nullptr, menu), true);
    addCommandAction(menu, new RemoveFromUiMixerViewCommand(objects, mContext ? mContext->uiMixerView() : nullptr, menu), true);
    MixerMaster* masterBus = mixer() ? mixer()->masterBus() : nullptr;
    if (QMenu* sourceControl = createMixerSourceControlMenu(masterBus, objects, menu)) {
        menu->addSeparator();
        menu->addMenu(sourceControl);
    }
    menu->addSeparator();
    // One strip's name, renamed in place as its header's double click and F2 do.
    if (strips.size() == 1 && editableNameOf(*strips.begin())) {
        QAction* rename = menu->addAction(tr("Rename"));
        rename->setShortcut(QKeySequence(Qt::Key_F2));
        QPointer<MixerStripGraphicsWidget> renamed = *strips.begin();
        // After the menu has closed: the name field takes the keyboard from it.
        connect(rename, &QAction::triggered, this,
            [this, renamed] { QTimer::singleShot(0, this, [this, renamed] { if (renamed) renameStrip(renamed); }); });
    }
    addCommandAction(menu, new SetColorCommand(objects, menu), true);
    menu->addSeparator();
    addCommandAction(menu, new CopyPathCommand(objects, menu), true);
    addCommandAction(menu, new CopyGuidCommand(objects, menu), true);
    addCommandAction(menu, new FindReferencesCommand(objects, menu), true);
    addCommandAction(menu, new FindSendsCommand(objects, menu), true);
    return menu;
}

// Null when the slot wasn't called by an action or the action carries no return; addSends() then
// does nothing.
MixerReturn* MixingDeskViewController::returnForAction(const QObject* action) const
{
    auto* triggered = qobject_cast<const QAction*>(action);
    return triggered ? qobject_cast<MixerReturn*>(triggered->data().value<QObject*>()) : nullptr;
}

// Adds a send to the target on each bus of the context menu. Buses without a chain are passed
// over, and with skipExisting so are those that already feed the target, nested chains included.
// The return and the level are set before the send joins the chain.
void MixingDeskViewController::addSends(MixerReturn* target, bool preFader, bool skipExisting)
{
    if (!target)
        return;
    for (MixerBus* bus : contextBuses()) {
        MixerBusEffectChain* chain = bus->effectChain();
        if (!chain || (skipExisting && sendsTo(bus, target)))
            continue;
        ManagedObjectPtr made = createNewObject(bus, QStringLiteral("MixerSend"));
        auto* send = qobject_cast<MixerSend*>(made.data());
        if (!send)
            continue;
        send->setMixerReturn(target);
        send->setLevel(-80.0f);
        MixerEffect* fader = chain->fader();
        // Inserting at the fader's own index puts the send just ahead of it: for EQ, fader, delay
        // the index is 1 and the result EQ, send, fader, delay. A post-fader send goes to the end,
        // as does a pre-fader one if the chain has no fader.
        if (preFader && fader)
            chain->insertEffect(chain->effects().indexOf(fader), send);
        else
            chain->addEffect(send);
    }
}

void MixingDeskViewController::addPreFaderSend()
{
    UndoMacroScope scope(tr("Add Send"));
    addSends(returnForAction(sender()), true, true);
}

void MixingDeskViewController::addPostFaderSend()
{
    UndoMacroScope scope(tr("Add Send"));
    addSends(returnForAction(sender()), false, true);
}

void MixingDeskViewController::addPreFaderSendForNewReturn()
{
    Mixer* owner = mixer();
    // Checked before the undo scope opens, so that without a mixer no empty step is started. The
    // scope then spans both the new return and its sends.
    if (!owner)
        return;
    UndoMacroScope scope(tr("Add Send To New Return"));
    // The name is asked for again here and not taken from the menu entry's text. Existing sends
    // need no check, as the return has just been created.
    addSends(owner->createReturnBus(owner->uniqueLetterReturnName()), true, false);
}

void MixingDeskViewController::addPostFaderSendForNewReturn()
{
    Mixer* owner = mixer();
    if (!owner)
        return;
    UndoMacroScope scope(tr("Add Send To New Return"));
    addSends(owner->createReturnBus(owner->uniqueLetterReturnName()), false, false);
}

void MixingDeskViewController::addThreeEQ()
{
    UndoMacroScope scope(tr("Add 3-EQ"));
    for (MixerBus* bus : contextBuses()) {
        MixerBusEffectChain* chain = bus->effectChain();
        // Tested again per bus, because the menu entry is enabled as soon as one of the buses
        // lacks the effect. The new one goes to index 0, ahead of everything else in the chain.
        if (!chain || hasThreeEQ(bus))
            continue;
        ManagedObjectPtr made = createNewObject(bus, QStringLiteral("ThreeEQEffect"));
        if (auto* effect = qobject_cast<MixerEffect*>(made.data()))
            chain->insertEffect(0, effect);
    }
}
