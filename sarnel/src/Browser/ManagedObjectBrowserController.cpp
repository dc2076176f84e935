/*
 * Keeps a browser's view, its item model and the window's object selection in step. A change in
 * the view reaches the object selection through updateSelectionForModel, a change there comes back
 * through updateSelectionFromModel, and mUpdating stops one from answering the other. For a
 * TreeModel two hashes, kept by the model's signals, tie objects to rows, so that findIndex need
 * not walk the tree. Rows that are removed and inserted again, as in a move, get their expansion
 * and selection back from mPreviousSelection, which a timer empties once the event loop runs. The
 * edit commands are built from the selected objects, so they are registered anew when the view's
 * selection changes.
 */
#include "ManagedObjectBrowserController.h"

#include "AssetBrowser/AssetCommands.h"
#include "BrowserWidget.h"
#include "Commands/CopyCommands.h"
#include "Commands/DuplicateCommand.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "ExtendedMessageBox.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/WorkspaceItem.h"
#include "UndoManager.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHash>
#include <QItemSelection>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>

#include <algorithm>
#include <deque>
#include <vector>

#include "EditorSettings.h"
#include "Editor/ProfilerView.h"
#include "Workspace/PaneFocusNavigator.h"
#include "Workspace/WorkspaceWindow.h"

// Tab and Backtab anywhere in the browser's window step the window's current object through
// its selection (in a profiler window: the default graph type), unless a text field takes them;
// with no more than one object selected they move the focus from pane to pane.
// With Ctrl held the keys pass on, so tab widgets still switch their pages.
class BrowserTabKeyFilter : public QObject
{
public:
    // The controller is also the parent, so the filter is destroyed with it and does not outlive
    // the pointer it keeps.
    explicit BrowserTabKeyFilter(ManagedObjectBrowserController* controller)
        : QObject(controller)
        , mController(controller)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees the events of its objects, so the cheapest
        // test comes first.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the first press of a held key steps; its repeats pass on to the widget.
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) || key->isAutoRepeat())
            return false;
        if (key->modifiers() & Qt::ControlModifier)
            return false;
        auto* receiver = qobject_cast<QWidget*>(watched);
        BrowserWidget* browser = mController->browser();
        // An ignored key press is offered to the parent widgets in turn, and the filter sees it
        // each time; asking for the focus widget makes one press count once. The window and
        // visibility tests leave keys meant for other windows, or for a hidden browser, alone.
        if (!receiver || !receiver->hasFocus() || receiver->window() != browser->window() || !browser->isVisible())
            return false;
        if (qobject_cast<QLineEdit*>(receiver) || qobject_cast<QTextEdit*>(receiver))
            return false;
        // In the Properties pane Tab walks the pane's controls (the 3D preview on to the tags, the
        // user properties and the notes) and leaves the pane after the last one.
        for (QWidget* holder = receiver; holder; holder = holder->parentWidget()) {
            // inherits() compares class names at run time: renaming that widget class would end
            // this exception without a compile error.
            if (holder->inherits("PropertiesOverviewWidget"))
                return false;
        }
        ManagedObjectSelectionModel* selection = mController->selectionModel();
        auto* window = qobject_cast<WorkspaceWindow*>(browser->window());
        if (!selection || !window)
            return false;
        const int step = key->key() == Qt::Key_Tab ? 1 : -1;
        if (qobject_cast<ProfilerView*>(window->centralWidget())) {
            // In a profiler window the key changes the application's setting and leaves the object
            // selection as it is.
            EditorSettings::instance()->cycleDefaultProfilerGraphType(step);
        } else if (selection->selection().size() > 1 && selection->isSelected(selection->current())) {
            // The area is read before the current object moves, and the signal is sent afterwards
            // with that value, so listeners hear of the step although the number may be the same
            // as before.
            const int area = window->activeArea();
            selection->moveCurrent(step);
            emit window->activeAreaChanged(area);
        } else if (auto* panes = window->findChild<PaneFocusNavigator*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Nothing to step through: the key moves the focus to the next pane instead of doing nothing.
            panes->step(step);
        }
        // Taken even when none of the branches found something to step, so Qt's own Tab handling
        // does not move the focus as well.
        key->accept();
        return true;
    }

private:
    ManagedObjectBrowserController* mController;
};

// Makes a TreeModel owned by the controller, which is also told about the controller before any
// view shows it.
ManagedObjectBrowserController::ManagedObjectBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet,
                                                               QObject* parent)
    : QObject(parent)
    , mBrowser(browser)
    , mModel(new TreeModel(this))
    , mDataSet(dataSet)
    , mDeferral(new QTimer(this))
{
    static_cast<TreeModel*>(mModel)->setController(this);
    connectModelAndView();
}

// Works on a model made elsewhere, which is not reparented here, so its owner stays the same. If
// it is not a TreeModel, the object hashes stay empty and lookups walk the rows.
ManagedObjectBrowserController::ManagedObjectBrowserController(BrowserWidget* browser, QAbstractItemModel* model,
                                                               ManagedObjectDataSet* dataSet, QObject* parent)
    : QObject(parent)
    , mBrowser(browser)
    , mModel(model)
    , mDataSet(dataSet)
    , mDeferral(new QTimer(this))
{
    connectModelAndView();
}

// Slots run in the order they were connected. The removal slots are connected before setModel
// gives the view its own connections, so they still find the rows' expansion and selection as they
// were before the view reacts to the removal.
void ManagedObjectBrowserController::connectModelAndView()
{
    mDeferral->setSingleShot(true);
    // A timer of zero fires when control returns to the event loop, so a removal and the insertion
    // that follows it in the same call share one recorded state.
    mDeferral->setInterval(0);
    connect(mModel, &QAbstractItemModel::rowsInserted, this, &ManagedObjectBrowserController::reselectPreviousSelection);
    connect(mModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &ManagedObjectBrowserController::addToPreviousSelection);
    connect(mDeferral, &QTimer::timeout, this, &ManagedObjectBrowserController::clearPreviousSelection);
    if (treeModel()) {
        connect(mModel, &QAbstractItemModel::rowsInserted, this, &ManagedObjectBrowserController::addRowsOfObjects);
        connect(mModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &ManagedObjectBrowserController::removeRowsOfObjects);
        connect(mModel, &QAbstractItemModel::dataChanged, this, &ManagedObjectBrowserController::updateRowsOfObjects);
        // A reset may destroy the nodes whose addresses both hashes hold, so they are emptied
        // before it and filled again after it.
        connect(mModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            mRowsByObject.clear();
            mObjectsByRow.clear();
        });
        connect(mModel, &QAbstractItemModel::modelReset, this, &ManagedObjectBrowserController::rebuildRowsOfObjects);
        // The model may already have rows, for which no rowsInserted will come.
        rebuildRowsOfObjects();
    }
    view()->setModel(mModel);
    connect(view(), &FilteringTreeView::contextMenuRequested, this, &ManagedObjectBrowserController::showContextMenu);
    // The view's effective selection: it follows a clicked row once the button is released.
    connect(view(), &FilteringTreeView::effectiveSelectionUpdated, this,
            &ManagedObjectBrowserController::updateSelectionForModel);
    // Direct: the commands' callers rely on the new row being current once the command returns.
    connect(this, &ManagedObjectBrowserController::indexCreated, mBrowser, &BrowserWidget::expandAndEdit);
    // Two filters with different reach: this one sees only the view's events and handles its
    // focus, the other sees the whole application's and handles Tab.
    view()->installEventFilter(this);
    qApp->installEventFilter(new BrowserTabKeyFilter(this));
}

ManagedObjectBrowserController::~ManagedObjectBrowserController() = default;

FilteringTreeView* ManagedObjectBrowserController::view() const
{
    return mBrowser->treeView();
}

ManagedObjectDataSet* ManagedObjectBrowserController::dataSet() const
{
    return mDataSet.data();
}

// Null when the data set is not a WorkspaceDataSet.
Workspace* ManagedObjectBrowserController::workspace() const
{
    const auto* project = qobject_cast<const WorkspaceDataSet*>(mDataSet.data());
    return project ? project->workspace() : nullptr;
}

ManagedObjectSelectionModel* ManagedObjectBrowserController::selectionModel() const
{
    return mSelectionModel.data();
}

// Searches depth first, testing each row before its subtree, in column 0 only; the parent itself
// is not tested. An object without a row costs a walk of everything below the parent.
QModelIndex ManagedObjectBrowserController::walkForIndex(const ManagedObject* object, const QModelIndex& parent) const
{
    const int rows = mModel->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = mModel->index(row, 0, parent);
        if (objectFromIndex<ManagedObject>(index) == object)
            return index;
        const QModelIndex below = walkForIndex(object, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

namespace {

// The rows leading from the model's root to the node, the top row first.
std::vector<int> rowPath(const TreeModelNode* node)
{
    // The root has no parent and adds nothing. A node at row 2 below top row 0 pushes 2, then 0,
    // and is reversed to {0, 2}.
    std::vector<int> path;
    for (; node && node->parent; node = node->parent)
        path.push_back(node->row());
    std::reverse(path.begin(), path.end());
    return path;
}

// A node does not count as below itself, and a null node is below nothing.
bool isBelow(const TreeModelNode* node, const TreeModelNode* ancestor)
{
    for (node = node ? node->parent : nullptr; node; node = node->parent) {
        if (node == ancestor)
            return true;
    }
    return false;
}

} // namespace

// Gives the row walkForIndex would give, but from the hash when there is a TreeModel. An object
// may have several rows, so the candidates below the parent are compared by their place in the
// tree. Null, or an object without a row there, gives an invalid index.
QModelIndex ManagedObjectBrowserController::findIndex(const ManagedObject* object, const QModelIndex& parent) const
{
    if (!object)
        return QModelIndex();
    TreeModel* tree = treeModel();
    if (!tree)
        return walkForIndex(object, parent);
    const TreeModelNode* under = tree->nodeForIndex(parent);
    // The first row of the object in the walk's order (each row before its subtree).
    const TreeModelNode* first = nullptr;
    std::vector<int> firstPath;
    // Entries with equal keys lie next to each other in the hash, so the loop ends at the first
    // other key.
    for (auto it = mRowsByObject.constFind(object); it != mRowsByObject.constEnd() && it.key() == object; ++it) {
        if (!isBelow(it.value(), under))
            continue;
        if (!first) {
            first = it.value();
            continue;
        }
        // Paths are built only once a second candidate turns up; an object with a single row needs
        // none.
        if (firstPath.empty())
            firstPath = rowPath(first);
        std::vector<int> path = rowPath(it.value());
        // Vectors compare element by element, and a shorter one that starts a longer one comes
        // first. So {0} comes before {0, 2}, and {0, 2} before {1}: a row, its subtree, then the
        // next row.
        if (path < firstPath) {
            first = it.value();
            firstPath = std::move(path);
        }
    }
    return first ? tree->indexForNode(first) : QModelIndex();
}

// Visits the row itself and then its subtree, with a stack of its own instead of recursion. The
// stack holds plain indexes, which a change of the model's structure would invalidate, so the
// visitor must not insert or remove rows.
template <typename F> void ManagedObjectBrowserController::forEachRowBelow(const QModelIndex& index, F&& visit) const
{
    std::vector<QModelIndex> pending { index };
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        visit(at);
        // Pushed from the last row to the first, so that the first is popped next and rows are
        // visited from top to bottom.
        for (int row = mModel->rowCount(at) - 1; row >= 0; --row)
            pending.push_back(mModel->index(row, 0, at));
    }
}

// An inserted row can arrive with children already below it, for which no signal of their own need
// come, so the whole subtree is recorded. Rows that show no object get no entry. Both hashes
// change together: each pair in one has its reverse in the other.
void ManagedObjectBrowserController::addRowsOfObjects(const QModelIndex& parent, int first, int last)
{
    TreeModel* tree = treeModel();
    for (int row = first; row <= last; ++row) {
        forEachRowBelow(mModel->index(row, 0, parent), [&](const QModelIndex& index) {
            const TreeModelNode* node = tree->nodeForIndex(index);
            if (const ManagedObject* object = objectFromIndex<ManagedObject>(index)) {
                mRowsByObject.insert(object, node);
                mObjectsByRow.insert(node, object);
            }
        });
    }
}

// Must run while the rows still exist, hence on rowsAboutToBeRemoved: the subtree can't be walked
// afterwards, and the hashes would keep addresses of deleted nodes.
void ManagedObjectBrowserController::removeRowsOfObjects(const QModelIndex& parent, int first, int last)
{
    TreeModel* tree = treeModel();
    for (int row = first; row <= last; ++row) {
        forEachRowBelow(mModel->index(row, 0, parent), [&](const QModelIndex& index) {
            const TreeModelNode* node = tree->nodeForIndex(index);
            const auto found = mObjectsByRow.find(node);
            if (found == mObjectsByRow.end())
                return;
            // The object comes from the record and not from the row, so the pair taken out is
            // exactly the one that was put in. The first hash goes first because erasing the entry
            // ends the use of found.
            mRowsByObject.remove(found.value(), node);
            mObjectsByRow.erase(found);
        });
    }
}

void ManagedObjectBrowserController::updateRowsOfObjects(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // A row may be given another item, showing another object.
    TreeModel* tree = treeModel();
    // Rows are recorded by their column 0, so a change that starts further right cannot alter an
    // entry.
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.column() > 0)
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex index = topLeft.sibling(row, 0);
        const TreeModelNode* node = tree->nodeForIndex(index);
        const ManagedObject* object = objectFromIndex<ManagedObject>(index);
        const auto found = mObjectsByRow.find(node);
        const ManagedObject* was = found == mObjectsByRow.end() ? nullptr : found.value();
        // dataChanged also comes for a new text or icon; a row that still shows the same object,
        // or still shows none, keeps its entry.
        if (was == object)
            continue;
        if (was) {
            mRowsByObject.remove(was, node);
            mObjectsByRow.erase(found);
        }
        if (object) {
            mRowsByObject.insert(object, node);
            mObjectsByRow.insert(node, object);
        }
    }
}

// Starts from empty hashes, since adding to filled ones would enter a row twice.
void ManagedObjectBrowserController::rebuildRowsOfObjects()
{
    mRowsByObject.clear();
    mObjectsByRow.clear();
    if (mModel->rowCount() > 0)
        addRowsOfObjects(QModelIndex(), 0, mModel->rowCount() - 1);
}

// The result has one entry for each entry of the list, in the same order, so callers can match
// them by position. Null and objects without a row give an invalid index.
QModelIndexList ManagedObjectBrowserController::findIndexes(const QList<ManagedObject*>& objects,
                                                            const QModelIndex& parent) const
{
    // One walk of the tree for all objects, each at the row findIndex gives (the first in the walk's
    // order): a walk per object costs the selection's size times the tree's.
    QHash<const ManagedObject*, QModelIndex> found;
    for (const ManagedObject* object : objects) {
        if (object)
            found.insert(object, QModelIndex());
    }
    // Counts distinct objects: for {A, null, B, A} it is 2, and the walk ends when both are found,
    // while the result still has four entries.
    int missing = found.size();
    // Depth first, each row before its subtree and the subtree before the next row, as findIndex walks.
    std::vector<QModelIndex> pending;
    const auto pushChildren = [&](const QModelIndex& of) {
        for (int row = mModel->rowCount(of) - 1; row >= 0; --row)
            pending.push_back(mModel->index(row, 0, of));
    };
    pushChildren(parent);
    while (missing > 0 && !pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        auto it = found.find(objectFromIndex<ManagedObject>(index));
        // A row without an object looks up null, which was never inserted, and finds nothing. An
        // index that is already valid is kept, so the first row of an object wins and missing
        // drops once for each object.
        if (it != found.end() && !it->isValid()) {
            *it = index;
            --missing;
        }
        pushChildren(index);
    }
    QModelIndexList indexes;
    indexes.reserve(objects.size());
    for (const ManagedObject* object : objects)
        indexes.append(found.value(object));
    return indexes;
}

ManagedObject* ManagedObjectBrowserController::objectForIndex(const QModelIndex& index) const
{
    return objectFromIndex<ManagedObject>(index);
}

// Null when the model is not a TreeModel, since only its rows are backed by tree items.
TreeItem* ManagedObjectBrowserController::itemForIndex(const QModelIndex& index) const
{
    const TreeModel* tree = treeModel();
    return tree ? tree->objectForIndex(index) : nullptr;
}

QModelIndexList ManagedObjectBrowserController::selectedIndexes() const
{
    // The global function is meant; without the colons the name would find this member.
    return ::selectedIndexes(this);
}

QList<ManagedObject*> ManagedObjectBrowserController::selectedObjects() const
{
    return ::selectedObjects<ManagedObject>(this);
}

QList<ManagedObject*> ManagedObjectBrowserController::selectedTopLevelObjects() const
{
    return ::selectedTopLevelObjects<ManagedObject>(this);
}

QItemSelectionModel* ManagedObjectBrowserController::viewSelectionModel() const
{
    return view()->selectionModel();
}

// A view can have a current row that is not selected, for example after it was deselected with
// Ctrl held. Such a row gives an invalid index here.
QModelIndex ManagedObjectBrowserController::currentSelectedIndex() const
{
    QItemSelectionModel* rows = view()->selectionModel();
    const QModelIndex current = rows ? rows->currentIndex() : QModelIndex();
    return current.isValid() && rows->isSelected(current) ? current : QModelIndex();
}

// Removes the row while keeping the object selection of an object that is only moving. While
// mUpdating is set, updateSelectionForModel does not pass on what the view deselects as the row
// goes.
void ManagedObjectBrowserController::removeIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const ManagedObject* object = objectForIndex(index);
    // The old value is put back at the end instead of false, so a call made during another update
    // does not end that update's guard early.
    const bool wasUpdating = mUpdating;
    // A moving object stays selected and current in the selection model; a deleted one leaves it.
    if (object && object->isInGraph())
        mUpdating = true;
    QItemSelectionModel* rows = view()->selectionModel();
    // Qt's selection model would otherwise make a neighbouring row or the parent current when the
    // current row is removed.
    if (rows && rows->currentIndex() == index)
        rows->setCurrentIndex(QModelIndex(), QItemSelectionModel::Current);
    mModel->removeRow(index.row(), index.parent());
    mUpdating = wasUpdating;
}

// Takes the place of the previous model, whose signals are cut off first so that it can no longer
// change the view. Null is allowed and leaves the view's selected rows as they are.
void ManagedObjectBrowserController::setSelectionModel(ManagedObjectSelectionModel* selectionModel)
{
    if (mSelectionModel)
        disconnect(mSelectionModel, nullptr, this, nullptr);
    mSelectionModel = selectionModel;
    if (!selectionModel)
        return;
    connect(selectionModel, &ManagedObjectSelectionModel::internalCurrentChanged, this,
            &ManagedObjectBrowserController::updateSelectionFromModel);
    connect(selectionModel, &ManagedObjectSelectionModel::internalSelectionChanged, this,
            &ManagedObjectBrowserController::updateSelectionFromModel);
    // The signals tell only of later changes, so the present state is fetched once.
    updateSelectionFromModel();
}

// Clears the objects, not the rows; the view follows through the signals connected in
// setSelectionModel.
void ManagedObjectBrowserController::clearSelection()
{
    if (!mSelectionModel)
        return;
    mSelectionModel->setCurrent(nullptr);
    mSelectionModel->setSelection({});
}

ManagedObject* ManagedObjectBrowserController::currentObject() const
{
    return mSelectionModel ? mSelectionModel->effectiveCurrent() : nullptr;
}

// Carries the view's rows over to the object selection. Without the guard, the signal of
// setSelection could bring updateSelectionFromModel back in before setCurrent ran, and it would
// write the old current object into the view.
void ManagedObjectBrowserController::updateSelectionForModel()
{
    if (mSelectionModel && !mUpdating) {
        mUpdating = true;
        mSelectionModel->setSelection(selectedObjects());
        mSelectionModel->setCurrent(currentObjectFor(view()->currentIndex()));
        mUpdating = false;
    }
    // Outside the guard on purpose of order: the commands are registered also while
    // updateSelectionFromModel is changing the rows, when nothing is to be sent back.
    registerEditCommands();
}

// Carries the object selection over to the view: first the current row, then the selected rows.
// Objects without a row in this browser are left out.
void ManagedObjectBrowserController::updateSelectionFromModel()
{
    if (!mSelectionModel || mUpdating)
        return;
    mUpdating = true;
    QItemSelectionModel* rows = view()->selectionModel();
    const QModelIndex current = findIndex(mSelectionModel->current());
    // Setting the current index through a visible view can also change which rows are selected.
    // That does not last, as the select call at the end replaces the selected rows and leaves the
    // current one alone.
    if (mBrowser->isVisible())
        view()->setCurrentIndex(current);
    else
        rows->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    // Rows that follow each other in the selection's order make one range: the view's selection
    // model compares each range with every other as it takes them.
    QItemSelection selection;
    QModelIndex first;
    QModelIndex last;
    for (const QModelIndex& index : findIndexes(mSelectionModel->selection())) {
        if (!index.isValid())
            continue;
        // Only the next row down under the same parent extends the open range. Rows 2, 3, 4, 7
        // give the ranges 2 to 4 and 7 to 7; the order 4, 3, 2 gives three ranges.
        if (last.isValid() && index.parent() == last.parent() && index.row() == last.row() + 1) {
            last = index;
            continue;
        }
        if (first.isValid())
            selection.select(first, last);
        first = last = index;
    }
    // The last range is still open when the loop ends. With no valid index at all none was opened,
    // and the selection stays empty.
    if (first.isValid())
        selection.select(first, last);
    // ClearAndSelect drops the rows selected before, so an empty selection clears the view.
    rows->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    mUpdating = false;
}

// The commands get their objects here, at registration, and not when the key is pressed; a
// selection change that skipped this would leave them with the former objects.
void ManagedObjectBrowserController::registerEditCommands()
{
    const QList<ManagedObject*> topLevel = selectedTopLevelObjects();
    const QList<ManagedObject*> all = selectedObjects();
    const int browserArea = WorkspaceWindowArea::BrowserArea;
    WorkspaceWindowEventMap::addMapping(mBrowser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Copy),
                                        browserArea, new CopyCommand(topLevel));
    WorkspaceWindowEventMap::addMapping(mBrowser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Delete),
                                        browserArea, new DeleteCommand(topLevel));
    // With nothing selected, paste goes to the root object; otherwise to the first of the
    // top-level objects. A target that is null or not a WorkspaceItem gets the null destination,
    // so the paste command always has one.
    ManagedObject* target = topLevel.isEmpty() ? rootObject() : topLevel.first();
    PasteDestination* destination = qobject_cast<WorkspaceItem*>(target)
        ? static_cast<PasteDestination*>(new WorkspaceItemPasteDestination(target))
        : new NullPasteDestination;
    // Paste is the only one mapped to AnyArea as well, so it is not bound to the browser area as
    // the others are.
    WorkspaceWindowEventMap::addMapping(mBrowser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Paste),
                                        WorkspaceWindowArea::BrowserArea | WorkspaceWindowArea::AnyArea,
                                        new PasteFromClipboardCommand(destination));
    WorkspaceWindowEventMap::addMapping(mBrowser,
                                        WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Duplicate),
                                        browserArea, new DuplicateCommand(topLevel));
    WorkspaceWindowEventMap::addMapping(mBrowser,
                                        WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::OpenInExplorer),
                                        browserArea, new OpenInFileSystemCommand(all));
    WorkspaceWindowEventMap::addMapping(
        mBrowser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::OpenInExternalEditor), browserArea,
        new OpenInExternalEditorCommand(all));
}

void ManagedObjectBrowserController::showContextMenu(QContextMenuEvent*)
{
}

ManagedObject* ManagedObjectBrowserController::currentObjectFor(const QModelIndex& index)
{
    return objectFromIndex<ManagedObject>(index);
}

// Records the state of rows about to go, by object, since their indexes will not survive. The walk
// goes below expanded rows only: what lies under a folded row is not recorded.
void ManagedObjectBrowserController::addToPreviousSelection(const QModelIndex& parent, int first, int last)
{
    std::deque<QModelIndex> pending;
    for (int row = first; row <= last; ++row)
        pending.push_back(mModel->index(row, 0, parent));
    while (!pending.empty()) {
        const QModelIndex index = pending.front();
        pending.pop_front();
        const bool expanded = view()->isExpanded(index);
        if (const ManagedObject* object = objectForIndex(index)) {
            PreviousSelectionState state;
            state.expanded = expanded;
            if (mSelectionModel) {
                // The state is read from the object selection and not from the view, where
                // removeIndex may already have cleared the current row.
                state.current = mSelectionModel->effectiveCurrent() == object;
                state.selected = mSelectionModel->selection().contains(const_cast<ManagedObject*>(object));
            }
            mPreviousSelection.insert(object, state);
        }
        if (expanded) {
            for (int row = 0; row < mModel->rowCount(index); ++row)
                pending.push_back(mModel->index(row, 0, index));
        }
    }
    startDeferral();
}

// Gives inserted rows the state recorded for their objects. Only the rows named by the signal are
// looked up, not those below them. Entries stay after use, so a second row of the same object gets
// the same state until the timer clears them.
void ManagedObjectBrowserController::reselectPreviousSelection(const QModelIndex& parent, int first, int last)
{
    if (mPreviousSelection.isEmpty())
        return;
    QItemSelectionModel* rows = view()->selectionModel();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = mModel->index(row, 0, parent);
        // A row without an object looks up null, for which nothing is ever recorded.
        const auto found = mPreviousSelection.constFind(objectForIndex(index));
        if (found == mPreviousSelection.constEnd())
            continue;
        view()->setExpanded(index, found->expanded);
        // Select adds to the rows already selected, so rows that come back one by one build up the
        // earlier selection instead of replacing each other. Here it selects the current row too.
        if (found->current)
            rows->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (found->selected)
            rows->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    startDeferral();
}

void ManagedObjectBrowserController::startDeferral()
{
    // Started once for a run of removals or inserts: a restart scans every timer of the thread.
    if (!mDeferral->isActive())
        mDeferral->start();
}

// Forgets the recorded states, so that a later insertion does not select or unfold rows because of
// an old removal. While the undo manager is busy with the root's model the timer is started again,
// and the states last until it is done.
void ManagedObjectBrowserController::clearPreviousSelection()
{
    const ManagedObject* root = rootObject();
    if (root && UndoManager::instance()->isBusy(root->model())) {
        mDeferral->start();
        return;
    }
    mPreviousSelection.clear();
}

bool ManagedObjectBrowserController::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the event from the view's own handler, though the widget still has the
    // focus. Focus gained by a click or by Tab has other reasons and passes.
    if (watched == view() && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back to the window must not move the window's selection to the browser.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// The kind is shown as given in the title and in lower case within sentences: "Folder" gives "Move
// Folder" and "already a folder named".
QMessageBox::StandardButton ManagedObjectBrowserController::confirmMerge(const QString& name, const QString& kind)
{
    const QString folded = kind.toLower();
    ExtendedMessageBox box;
    box.setWindowTitle(tr("Move %1").arg(kind));
    // Both values go into one arg call, which fills the places in a single pass; with chained
    // calls, a name containing "%1" would itself be filled in.
    box.setText(tr("There is already a %1 named \"%2\" in this location.\nDo you want to merge the two "
                   "identically-named %1s into one %1 with the combined contents of both?")
                    .arg(folded, name));
    box.setInformativeText(
        tr("You will be prompted to merge or rename any items that exist in both \"%2\" %1s.").arg(folded, name));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    const int answer = box.exec();
    // Whatever is not a plain Yes or No counts as Cancel, so the caller has three answers to
    // handle.
    return answer == QMessageBox::Yes || answer == QMessageBox::No ? QMessageBox::StandardButton(answer)
                                                                    : QMessageBox::Cancel;
}

// Answers Yes only when that button was chosen; every other way out of the box is Cancel, and the
// name is then not agreed to.
QMessageBox::StandardButton ManagedObjectBrowserController::confirmRename(const QString& existingName,
                                                                          const QString& proposedName)
{
    ExtendedMessageBox box;
    box.setWindowTitle(tr("Rename Item"));
    box.setText(tr("An item with the name \"%1\" already exists.").arg(existingName));
    box.setInformativeText(tr("Do you want to name this item \"%1\", instead?").arg(proposedName));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Cancel;
}

// Answers with the role of the chosen button: YesRole for Rename, DestructiveRole for Replace,
// NoRole for Skip and RejectRole for Cancel All.
QMessageBox::ButtonRole ManagedObjectBrowserController::askMoveConflict(const QString& name,
                                                                         const QString& proposedName)
{
    ExtendedMessageBox box;
    box.setWindowTitle(tr("Move Item"));
    box.setText(tr("An item with the name \"%1\" already exists in this location.").arg(name));
    box.setInformativeText(tr("Do you want to keep both items but rename the one you are moving from \"%1\" to "
                              "\"%2\", replace the item at the destination location with the one you are "
                              "moving, or skip moving this item for now?")
                               .arg(name, proposedName));
    // Standard buttons of the four roles, so that interceptors can answer them.
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::Discard | QMessageBox::No | QMessageBox::Cancel);
    // Only the labels change; the buttons keep their standard roles, on which the result rests.
    box.button(QMessageBox::Yes)->setText(tr("Rename"));
    box.button(QMessageBox::Discard)->setText(tr("Replace"));
    box.button(QMessageBox::No)->setText(tr("Skip"));
    box.button(QMessageBox::Cancel)->setText(tr("Cancel All"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    // An answer that matches none of the box's buttons finds null and counts as Cancel All.
    QAbstractButton* chosen = box.button(QMessageBox::StandardButton(answer));
    return chosen ? box.buttonRole(chosen) : QMessageBox::RejectRole;
}

// Gives one index in column 0 for each selected row, without duplicates. A null controller, or a
// view that has no model yet, gives an empty list.
QModelIndexList selectedIndexes(const ManagedObjectBrowserController* controller)
{
    QItemSelectionModel* selection = controller ? controller->view()->selectionModel() : nullptr;
    if (!selection || !selection->model())
        return QModelIndexList();
    // The selected rows in the order the view's selection model gives them. Its own list tests each
    // row against every range of the selection, which costs the square of a selection of separate
    // rows (a selection set from the model is one range per object); a row of a browser's one
    // column is selected when a range holds it and it can be selected.
    const QAbstractItemModel* model = selection->model();
    QModelIndexList rows;
    QSet<QModelIndex> seen;
    for (const QItemSelectionRange& range : selection->selection()) {
        const QModelIndex parent = range.parent();
        const bool oneColumn = model->columnCount(parent) == 1;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            // Ranges that share a row must not list it twice: 2 to 4 and 4 to 6 give five rows,
            // not six.
            if (seen.contains(index))
                continue;
            // With several columns a range may cover only some cells of a row, so the selection
            // model is asked whether the whole row is selected.
            const bool selected = oneColumn ? bool(index.flags() & Qt::ItemIsSelectable)
                                            : selection->isRowSelected(row, parent);
            if (selected) {
                seen.insert(index);
                rows.append(index);
            }
        }
    }
    return rows;
}
