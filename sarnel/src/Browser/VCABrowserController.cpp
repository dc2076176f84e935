/*
 * Keeps a two-level tree in step with the project mixer: a top-level row for each VCA and, below
 * it, a row for each strip it controls. The constructor reads the mixer once and connects to its
 * signals; after that rows change in the slots those signals call. Drops, sorting and the menu
 * commands therefore edit the mixer or its VCAs, not the rows, and the rows follow through the
 * signals. The same strip can sit under several VCAs, so a strip's row is looked up together with
 * the VCA above it.
 */
#include "Browser/VCABrowserController.h"

#include "Menu.h"
#include "AppStyleProperties.h"
#include "AssetBrowser/AssetCommands.h"
#include "Browser/BrowserItemAdapter.h"
#include "Browser/BrowserWidget.h"
#include "Browser/ManagedObjectFilterDelegate.h"
#include "Browser/ObjectHelpers.h"
#include "Browser/SourceControlItemDelegate.h"
#include "Browser/TreeModel.h"
#include "Command.h"
#include "Commands/CopyCommands.h"
#include "Commands/CreateCommands.h"
#include "Commands/MixerStripPlacement.h"
#include "Commands/MixerViewCommands.h"
#include "Commands/OpenCommands.h"
#include "Commands/VCACommands.h"
#include "Framework/SimpleButton.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerVCA.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <map>
#include <memory>

// Both mimeTypes and mimeData take the format from here, so what a drag out of the pane carries is
// also what the pane accepts back.
QString vcaBrowserDragFormat()
{
    return appStyleStringOr(QStringLiteral("MimeType.VCABrowser"),
                            QStringLiteral("application/x-sarnel-vcabrowser-internal-dragndrop"));
}

VCABrowserController::VCABrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent)
    : ManagedObjectBrowserController(browser, dataSet, parent)
{
    view()->setFilterDelegate(new ManagedObjectFilterDelegate(dataSet, this));
    connect(browser->addFooterButton(tr("New VCA")), &QAbstractButton::released, this, [this] {
        clearSelection();
        // This command lives on the stack because it is tested and run at once. The event map and
        // the context menu are handed commands made with new instead.
        NewVCACommand command(this);
        if (command.canExecute())
            command.execute();
    });
    view()->setItemDelegate(new SourceControlItemDelegate(dataSet, view(), this));
    // Without a workspace this stays null: no signals are connected and no rows are made, and the
    // methods that need the mixer test for that first.
    mMixer = workspace() ? workspace()->mixer() : nullptr;
    if (auto* mixer = qobject_cast<Mixer*>(mMixer.data())) {
        connect(mixer, &Mixer::VCAInserted, this, &VCABrowserController::insertVCAToMixer);
        connect(mixer, &Mixer::VCARemoved, this, &VCABrowserController::removeVCAFromMixer);
        connect(mixer, &Mixer::VCAMoved, this, &VCABrowserController::moveVCAInMixer);
        // VCAs go in at their own mixer index, in mixer order, so that top-level rows and mixer
        // positions agree. moveVCAInMixer depends on this when it passes mixer positions on as
        // rows.
        for (MixerVCA* vca : mixer->vcas())
            insertVcaRow(vca, mixer->indexOfVca(vca), QModelIndex());
    }
    WorkspaceWindowEventMap::addMapping(browser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewEvent),
                                        WorkspaceWindowArea::AnyArea, new NewVCACommand(this));
}

VCABrowserController::~VCABrowserController()
{
    mMixer = nullptr;
}

MixerMaster* VCABrowserController::masterBus() const
{
    auto* mixer = qobject_cast<Mixer*>(mMixer.data());
    return mixer ? mixer->masterBus() : nullptr;
}

ManagedObject* VCABrowserController::rootObject() const
{
    return masterBus();
}

// Lets a drop land in the space below the rows. It arrives with an invalid parent, which
// dropMimeData reads as a change of the VCA order rather than an assignment.
Qt::ItemFlags VCABrowserController::rootFlags() const
{
    return Qt::ItemIsDropEnabled;
}

// Rows.

QModelIndex VCABrowserController::vcaRow(const MixerVCA* vca) const
{
    // A path of one value matches a top-level row only, so a VCA that is itself a slave of another
    // VCA is found at its own row and not at the nested one.
    return treeModel()->indexForPath({ QVariant::fromValue(static_cast<QObject*>(const_cast<MixerVCA*>(vca))) },
                                     ObjectRole);
}

// Looks only below the given VCA, because the strip may have rows under other VCAs as well. The
// index is invalid when the VCA has no row or does not list the strip.
QModelIndex VCABrowserController::slaveRow(const MixerStrip* strip, const MixerVCA* vca) const
{
    const QModelIndex parent = vcaRow(vca);
    if (!parent.isValid())
        return QModelIndex();
    for (int row = 0; row < model()->rowCount(parent); ++row) {
        const QModelIndex child = model()->index(row, 0, parent);
        if (objectForIndex(child) == strip)
            return child;
    }
    return QModelIndex();
}

// An invalid index is ignored, so callers can pass the result of a row lookup without testing it
// first.
void VCABrowserController::emitChanged(const QModelIndex& index)
{
    if (index.isValid())
        emit model()->dataChanged(index, index);
}

// Adds the VCA's row and connects its signals, then adds all its slaves in one insertion. The
// connections are unique because the same object can come by more than once: a strip under two
// VCAs, or a VCA that is also a slave, would otherwise refresh its rows twice per rename. Unique
// connections need member function slots; a lambda would not do here.
void VCABrowserController::insertVcaRow(MixerVCA* vca, int row, const QModelIndex& parent)
{
    treeModel()->insertItems(row, { BrowserItemAdapter::create(vca) }, parent);
    connect(vca, &MixerVCA::slaveAdded, this, &VCABrowserController::addSlaveToVCA, Qt::UniqueConnection);
    connect(vca, &MixerVCA::slaveRemoved, this, &VCABrowserController::removeSlaveFromVCA, Qt::UniqueConnection);
    connect(vca, &MixerVCA::slaveMoved, this, &VCABrowserController::moveSlaveInVCA, Qt::UniqueConnection);
    connect(vca, &MixerStrip::nameChanged, this, &VCABrowserController::updateNameForStrip, Qt::UniqueConnection);
    // The new row is looked up by its object instead of being taken from the row argument, since
    // insertItems appends when that argument lies past the end.
    const QModelIndex vcaIndex = vcaRow(vca);
    const QList<MixerStrip*> slaves = groupMixerStripsByKind(vca->slaves());
    QList<TreeItem*> items;
    for (MixerStrip* strip : slaves) {
        connect(strip, &MixerStrip::nameChanged, this, &VCABrowserController::updateNameForStrip, Qt::UniqueConnection);
        // A null entry would become a row without content, so strips that get no adapter are left
        // out.
        if (BrowserItemAdapter* item = BrowserItemAdapter::create(strip))
            items.append(item);
    }
    treeModel()->insertItems(0, items, vcaIndex);
}

void VCABrowserController::insertVCAToMixer(int index, MixerVCA* vca)
{
    insertVcaRow(vca, index, QModelIndex());
}

// The slave signals are cut before the row goes, so later changes to the VCA's slaves no longer
// reach this pane. The name connection stays; a rename then finds no top-level row and emitChanged
// drops the invalid index. Should the VCA come back, insertVcaRow connects the slave signals
// again.
void VCABrowserController::removeVCAFromMixer(MixerVCA* vca)
{
    disconnect(vca, &MixerVCA::slaveAdded, this, nullptr);
    disconnect(vca, &MixerVCA::slaveRemoved, this, nullptr);
    disconnect(vca, &MixerVCA::slaveMoved, this, nullptr);
    const QModelIndex row = vcaRow(vca);
    if (row.isValid())
        removeIndex(row);
}

void VCABrowserController::moveVCAInMixer(int from, int to)
{
    treeModel()->moveItem(from, to);
}

// The signal carries only the strip, so the VCA comes from sender(); called directly, outside a
// signal, the slot does nothing. The row is the strip's index in the VCA, which means the VCA must
// already list the strip when it emits.
void VCABrowserController::addSlaveToVCA(MixerStrip* strip)
{
    auto* vca = qobject_cast<MixerVCA*>(sender());
    const QModelIndex parent = vca ? vcaRow(vca) : QModelIndex();
    if (!parent.isValid() || !strip)
        return;
    connect(strip, &MixerStrip::nameChanged, this, &VCABrowserController::updateNameForStrip, Qt::UniqueConnection);
    if (BrowserItemAdapter* item = BrowserItemAdapter::create(strip))
        treeModel()->insertItems(vca->indexOfSlave(strip), { item }, parent);
}

// Only the row under the sending VCA is removed. The strip's name stays connected, because it may
// still be shown under other VCAs.
void VCABrowserController::removeSlaveFromVCA(MixerStrip* strip)
{
    const QModelIndex row = slaveRow(strip, qobject_cast<MixerVCA*>(sender()));
    if (row.isValid())
        removeIndex(row);
}

void VCABrowserController::moveSlaveInVCA(int from, int to)
{
    const QModelIndex parent = vcaRow(qobject_cast<MixerVCA*>(sender()));
    if (parent.isValid())
        treeModel()->moveItem(from, to, parent);
}

// One rename can touch several rows: a VCA that is also controlled by two others has its own
// top-level row and one below each of those, so three rows are refreshed. The new name is not
// needed, as the rows read it from their items.
void VCABrowserController::updateNameForStrip(const QString& name)
{
    Q_UNUSED(name);
    auto* strip = qobject_cast<MixerStrip*>(sender());
    if (!strip)
        return;
    if (auto* vca = qobject_cast<MixerVCA*>(strip))
        emitChanged(vcaRow(vca));
    for (MixerVCA* master : strip->masters())
        emitChanged(slaveRow(strip, master));
}

// Keeps which VCA each strip was selected under: a strip selected below two VCAs gives two pairs.
// A top-level row has no VCA above it and gives none.
QList<QPair<MixerStrip*, MixerVCA*>> VCABrowserController::selectedSlaveMasters() const
{
    QList<QPair<MixerStrip*, MixerVCA*>> pairs;
    for (const QModelIndex& index : selectedIndexes()) {
        auto* strip = qobject_cast<MixerStrip*>(objectForIndex(index));
        auto* vca = qobject_cast<MixerVCA*>(objectForIndex(index.parent()));
        if (strip && vca)
            pairs.append({ strip, vca });
    }
    return pairs;
}

// The command receives the selection as it is at this call, so the mapping reflects a later
// selection only after another call.
void VCABrowserController::registerEditCommands()
{
    WorkspaceWindowEventMap::addMapping(browser(), WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Delete),
                                        WorkspaceWindowArea::BrowserArea,
                                        new DeleteOrRemoveFromVCACommand(selectedTopLevelObjects(), selectedSlaveMasters()));
}

// Drag and drop.

QStringList VCABrowserController::mimeTypes() const
{
    return { vcaBrowserDragFormat(),
             appStyleStringOr(QStringLiteral("MimeType.BusesBrowser"),
                              QStringLiteral("application/x-sarnel-busesbrowser-internal-dragndrop")),
             appStyleStringOr(QStringLiteral("MimeType.EventsBrowser"),
                              QStringLiteral("application/x-sarnel-workspacebrowser-internal-dragndrop")),
             appStyleStringOr(QStringLiteral("MimeType.BanksBrowser"),
                              QStringLiteral("application/x-sarnel-banksbrowser-internal-dragndrop")) };
}

// Takes the objects from the selection rather than from the indexes, and leaves out those that are
// not mixer strips. Qt takes over the returned object.
QMimeData* VCABrowserController::mimeData(const QModelIndexList& indexes) const
{
    Q_UNUSED(indexes);
    QList<ManagedObject*> strips;
    for (ManagedObject* object : selectedObjects()) {
        if (qobject_cast<MixerStrip*>(object))
            strips.append(object);
    }
    auto* data = new ManagedObjectDragDropMimeData;
    data->setObjects(vcaBrowserDragFormat(), strips);
    return data;
}

// Handles two kinds of drop: strips or events on or among a VCA's rows are assigned to that VCA,
// and VCAs dropped at the top level are reordered. It answers true on every path, also when the
// drop changes nothing.
bool VCABrowserController::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                        const QModelIndex& parent)
{
    auto* mixer = qobject_cast<Mixer*>(mMixer.data());
    if (action == Qt::IgnoreAction || column >= 1 || !mixer)
        return true;
    auto* drag = ManagedObjectDragDropMimeData::castForTarget(data, mixer, true);
    if (!drag)
        return true;
    const QList<ManagedObject*> carried = drag->objects();
    QList<MixerStrip*> strips;
    for (ManagedObject* object : carried) {
        if (auto* strip = qobject_cast<MixerStrip*>(object))
            strips.append(strip);
    }
    // An event stands for its mixer input. An event without one adds nothing to the list, which
    // makes the count below come out short.
    for (ManagedObject* object : carried) {
        if (isPlainEvent(object)) {
            if (MixerInput* input = static_cast<Event*>(object)->mixerInput())
                strips.append(input);
        }
    }
    // The counts agree only when every carried object gave a strip. Two buses and an event with an
    // input give 3 of 3 and are assigned; with a bank in place of the event it is 2 of 3, and
    // nothing happens. VCAs dropped on a row also pass this test, so the reordering further down
    // is reached only for top-level drops.
    if (parent.isValid() && strips.size() == carried.size()) {
        UndoMacroScope macro(tr("Assign to VCA"));
        auto* target = qobject_cast<MixerVCA*>(objectForIndex(parent));
        // A drop on a slave's row counts for the VCA above it.
        if (!target)
            target = qobject_cast<MixerVCA*>(objectForIndex(parent.parent()));
        if (!target)
            return true;
        const bool adding = QApplication::keyboardModifiers() & Qt::ControlModifier;
        for (MixerStrip* strip : qAsConst(strips)) {
            // Tested before the strip leaves its present VCAs, so a strip the target refuses keeps
            // them.
            if (!target->canAddSlave(strip))
                continue;
            if (!adding) {
                for (MixerVCA* master : strip->masters())
                    master->removeSlave(strip);
            }
            // The position is counted without the strip itself. If it is one of the target's 3
            // slaves, 2 others remain, and a drop at row 3 is held to position 2. A negative row,
            // which Qt sends for a drop onto a row, means the end.
            QList<MixerStrip*> others = target->slaves();
            others.removeAll(strip);
            const int wanted = row < 0 ? others.size() : std::min(row, int(others.size()));
            target->insertSlave(mixerStripInsertLimit(others, strip, wanted), strip);
        }
        // The edits have replaced rows, so the selection is built anew from the rows below the
        // target; the same strips may also be shown elsewhere.
        viewSelectionModel()->clearSelection();
        for (MixerStrip* strip : qAsConst(strips))
            viewSelectionModel()->select(slaveRow(strip, target), QItemSelectionModel::Select);
        return true;
    }
    // The empty case is excluded explicitly because all_of is true for an empty list. The cast in
    // the loop below relies on this test.
    const bool onlyVcas = !carried.isEmpty() && std::all_of(carried.begin(), carried.end(), [](ManagedObject* object) {
        return qobject_cast<MixerVCA*>(object);
    });
    if (!onlyVcas)
        return true;
    UndoMacroScope macro(tr("Move VCA"));
    // The target is a gap between rows, counted before the VCA is taken out. A VCA at 1 dropped in
    // gap 3 moves to 2, while gaps 1 and 2 both leave it where it is. Moving up needs no
    // correction: from 4 to gap 1 is position 1.
    const int target = row < 0 ? mixer->vcas().size() : row;
    for (ManagedObject* object : carried) {
        const int current = mixer->indexOfVca(static_cast<MixerVCA*>(object));
        if ((current < target && target == current + 1) || current == target)
            continue;
        mixer->moveVca(current, current < target ? target - 1 : target);
    }
    return true;
}

// Sorting.

void VCABrowserController::sortVCAs()
{
    auto* mixer = qobject_cast<Mixer*>(mMixer.data());
    if (!mixer)
        return;
    QList<MixerVCA*> selected;
    for (ManagedObject* object : selectedObjects()) {
        if (auto* vca = qobject_cast<MixerVCA*>(object))
            selected.append(vca);
    }
    if (!selected.isEmpty()) {
        UndoMacroScope macro(tr("Sort VCA Slaves by Name"));
        for (MixerVCA* vca : qAsConst(selected)) {
            const QList<MixerStrip*> sorted = sortMixerStripsByName(vca->slaves());
            // Fills the positions from the front and looks each index up anew, since every move
            // shifts the slaves behind it. For B, C, A the first step moves A from 2 to 0, after
            // which B and C are already in place and no further move is made.
            for (int position = 0; position < sorted.size(); ++position) {
                const int current = vca->indexOfSlave(sorted.at(position));
                if (current != position)
                    vca->moveSlave(current, position);
            }
        }
        return;
    }
    // Exact names in code-unit order; a later namesake takes the key.
    std::map<QString, MixerVCA*> byName;
    for (MixerVCA* vca : mixer->vcas())
        byName[vca->name()] = vca;
    UndoMacroScope macro(tr("Sort VCAs by Name"));
    int position = 0;
    for (const auto& entry : byName) {
        const int current = mixer->indexOfVca(entry.second);
        if (current != position)
            mixer->moveVca(current, position);
        ++position;
    }
}

// The menu.

QMenu* VCABrowserController::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto* mixer = qobject_cast<Mixer*>(mMixer.data());
    if (!mixer)
        return menu;
    const QList<ManagedObject*> objects = selectedObjects();
    QList<MixerStrip*> strips;
    for (ManagedObject* object : objects) {
        if (auto* strip = qobject_cast<MixerStrip*>(object))
            strips.append(strip);
    }
    // True for an empty list as well, so each use below also tests that there are strips.
    const bool allVcas = std::all_of(strips.begin(), strips.end(), [](MixerStrip* strip) {
        return qobject_cast<MixerVCA*>(strip);
    });
    addCommandAction(menu, new NewVCACommand(this), true);
    menu->addSeparator();
    auto* window = qobject_cast<WorkspaceWindow*>(browser()->window());
    addCommandAction(menu, new OpenInWindowCommand(currentObject(), WorkspaceWindowEventScope(window, currentObject())),
                     true);
    menu->addSeparator();
    addCommandAction(menu, new AssignToVCACommand(objects, mixer), true);
    addCommandAction(menu, new AssignToMixerViewCommand(objects, mixer), true);
    if (!strips.isEmpty() && allVcas && isSourceControlEnabled(dataSet())) {
        if (auto* workspaceData = qobject_cast<WorkspaceDataSet*>(dataSet())) {
            QList<ManagedObject*> controlled(strips.begin(), strips.end());
            // The workspace may give no menu; the separator is added only together with one.
            if (QMenu* sourceControl = workspaceData->createSourceControlMenu(controlled, true, true, menu)) {
                menu->addSeparator();
                menu->addMenu(sourceControl);
            }
        }
    }
    // Offered in the two cases sortVCAs tells apart: nothing selected sorts the VCAs, selected
    // VCAs have their slaves sorted.
    if (objects.isEmpty() || (!strips.isEmpty() && allVcas)) {
        menu->addSeparator();
        menu->addAction(tr("Sort by Name"), this, &VCABrowserController::sortVCAs);
    }
    menu->addSeparator();
    addCommandAction(menu, new CopyPathCommand(objects), true);
    addCommandAction(menu, new CopyGuidCommand(objects), true);
    addCommandAction(menu, new FindReferencesCommand(objects), true);
    menu->addSeparator();
    // The window's Delete runs the same command on the same selection.
    setWindowEntry(
        addCommandAction(menu, new DeleteOrRemoveFromVCACommand(selectedTopLevelObjects(), selectedSlaveMasters()), true),
        QStringLiteral("Delete"));
    menu->addSeparator();
    addCommandAction(menu, new RecoverCommand(objects), true);
    return menu;
}

void VCABrowserController::showContextMenu(QContextMenuEvent* event)
{
    if (!mMixer)
        return;
    // exec blocks until the menu closes, and the pointer then deletes it. Left to its parent, each
    // menu would live as long as the browser.
    std::unique_ptr<QMenu> menu(createContextMenu(browser()));
    showWindowKeys(menu.get(), browser());
    menu->exec(event->globalPos());
    event->accept();
}
