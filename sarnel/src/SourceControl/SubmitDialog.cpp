/*
 * Shows the files to submit in two tabs, "Changes" and "On Hold", and moves items between them by
 * context menu or by dragging rows onto a tab title. Menu actions and drops only set the state of
 * the selected items. An item whose state changes emits submitStateChanged, and the dialog's slot
 * then moves its row to the other tree and refreshes the Submit button, so linked items that
 * follow along move their rows the same way. The controllers and the tab bar need their trees
 * before they can act, and setItems() connects the items before it applies the stored on-hold
 * paths.
 */
#include "SubmitDialog.h"

#include "AppStyleProperties.h"
#include "Framework/TextUtilities.h"
#include "ManagedObjectDataSet.h"
#include "Model/WorkspaceChangelist.h"
#include "ObjectModelServices.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SubmitItem.h"
#include "SourceControl/SubmitItemRevert.h"
#include "Workspace.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Only marks the drag: the dragged indexes are not stored under it, because the tab bar takes the
// items from the selection of the current tab.
const char kDragType[] = "application/x-sarnel-submitdialog-internal-dragndrop";

void sendSubmitDialogEvent(const char* label)
{
    ObjectModelServices::sendUsageEvent(QStringLiteral("sourceControl"), QStringLiteral("submitDialog"), QLatin1String(label), -1);
}

// A missing data set, a root that is not a Workspace or a missing changelist all give null, since
// qobject_cast passes null on. setItems() then puts nothing on hold.
WorkspaceChangelist* changelistOf(SourceControlDataSet* dataSet)
{
    ManagedObjectDataSet* objects = dataSet ? dataSet->objectDataSet() : nullptr;
    const auto* root = objects ? qobject_cast<Workspace*>(objects->rootObject()) : nullptr;
    return root ? qobject_cast<WorkspaceChangelist*>(root->changelist()) : nullptr;
}

bool anyAdded(const QList<SubmitItem*>& items)
{
    return std::any_of(items.cbegin(), items.cend(),
        [](const SubmitItem* item) { return item->fileStat().action == SourceControlFileStat::Add; });
}

} // namespace

SubmitItemController::SubmitItemController(SourceControlDataSet* dataSet, QObject* parent)
    : QObject(parent)
    , mDataSet(dataSet)
{
}

QStringList SubmitItemController::mimeTypes() const
{
    return { QLatin1String(kDragType), QStringLiteral("text/uri-list") };
}

QMimeData* SubmitItemController::mimeData(const QModelIndexList& indexes) const
{
    Q_UNUSED(indexes);
    auto* data = new QMimeData;
    data->setData(QLatin1String(kDragType), QByteArray());
    return data;
}

// Reports success without changing an item; the state change of a drag is made in
// SubmitDialogTabBar::dropEvent().
bool SubmitItemController::dropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    Q_UNUSED(data);
    Q_UNUSED(action);
    Q_UNUSED(row);
    Q_UNUSED(column);
    Q_UNUSED(parent);
    return true;
}

void SubmitItemController::putItemsOnHold()
{
    sendSubmitDialogEvent("onHold");
    if (!mTree)
        return;
    // Each call leads back into updateUIWithSubmitState(), so rows leave this tree while the loop
    // runs. A selected item that an earlier one has already taken along is skipped by
    // setSubmitState(), as its state no longer differs.
    for (SubmitItem* item : mTree->selectedSubmitItems())
        item->setSubmitState(SubmitItem::OnHold, true);
}

void SubmitItemController::putItemsInChanges()
{
    if (!mTree)
        return;
    for (SubmitItem* item : mTree->selectedSubmitItems())
        item->setSubmitState(SubmitItem::InChanges, true);
}

void SubmitItemController::revert()
{
    // The usage event sits in the callback, so revertSubmitItems() decides whether and when it is
    // sent.
    if (mTree)
        revertSubmitItems(mDataSet, mTree->selectedSubmitItems(), [] { sendSubmitDialogEvent("revert"); });
}

QMenu* SubmitItemController::createMenu(QWidget* parent)
{
    const QList<SubmitItem*> selected = mTree ? mTree->selectedSubmitItems() : QList<SubmitItem*>();
    if (selected.isEmpty())
        return nullptr;
    auto* menu = new QMenu(parent);
    const QString word = pluralize(QStringLiteral("Item"), selected.size());
    // The first selected item picks the direction for the whole selection. If it is on hold and
    // the second is in Changes, the entry moves the first and leaves the second where it is.
    if (selected.first()->submitState() != SubmitItem::InChanges)
        menu->addAction(tr("Move %1 to Changes").arg(word), this, &SubmitItemController::putItemsInChanges);
    else
        menu->addAction(tr("Move %1 to On Hold").arg(word), this, &SubmitItemController::putItemsOnHold);
    // One added file in the selection is enough to drop the Revert entry for all of it.
    if (!anyAdded(selected))
        menu->addAction(QStringLiteral("Revert"), this, &SubmitItemController::revert);
    return menu;
}

// The menu is built only when runContextMenu() calls the lambda. If that returns true the event
// stops here, otherwise the base class decides.
bool SubmitItemController::eventFilter(QObject* watched, QEvent* event)
{
    return runContextMenu(event, [this] { return createMenu(nullptr); }) || QObject::eventFilter(watched, event);
}

// Builds the resource name from the local action and, where another user's state matters, a suffix
// for it. A local Delete of a file that another user has locked gives
// ":/SourceControl/DeleteAndOthersLockedStatusIcon.png". An added file has a single picture
// whatever others do, and actions without a case give an empty path.
QString SubmitStatusItemDelegate::statusIconPath(const SubmitItem* item)
{
    if (!item)
        return QString();
    const SourceControlFileStat& stat = item->fileStat();
    QString prefix;
    switch (stat.action) {
    case SourceControlFileStat::Add:
        return QStringLiteral(":/SourceControl/AddedStatusIcon.png");
    case SourceControlFileStat::Delete:
        prefix = QStringLiteral("Delete");
        break;
    case SourceControlFileStat::Edit:
    case SourceControlFileStat::MovedTo:
    case SourceControlFileStat::MovedFrom:
    case SourceControlFileStat::MoveEdit:
        prefix = QStringLiteral("CheckedOut");
        break;
    default:
        return QString();
    }
    // The first user in list order with a matching state decides. Lock before delete before edit
    // ranks only the states of that one user, so an editing user listed first hides a lock held by
    // the second.
    for (const SourceControlFileStat::OtherUserStat& other : stat.otherUserStats) {
        if (other.otherLocked)
            return QStringLiteral(":/SourceControl/%1AndOthersLockedStatusIcon.png").arg(prefix);
        if (other.otherAction == SourceControlFileStat::Delete)
            return QStringLiteral(":/SourceControl/%1AndOthersDeleteStatusIcon.png").arg(prefix);
        if (other.otherAction == SourceControlFileStat::Edit)
            return QStringLiteral(":/SourceControl/%1AndOthersCheckedOutStatusIcon.png").arg(prefix);
    }
    return QStringLiteral(":/SourceControl/%1StatusIcon.png").arg(prefix);
}

QPixmap SubmitStatusItemDelegate::statusPixmap(const QModelIndex& index) const
{
    SubmitItem* item = SubmitItemTreeWidget::submitItemAt(index);
    if (!item)
        return QPixmap();
    const QString path = statusIconPath(item);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

SubmitDialogTabBar::SubmitDialogTabBar(QWidget* parent)
    : QTabBar(parent)
{
    // Without this the widget gets no drag or drop events at all.
    setAcceptDrops(true);
    setDrawBase(false);
}

void SubmitDialogTabBar::setTrees(SubmitItemTreeWidget* changes, SubmitItemTreeWidget* onHold)
{
    mTrees[0] = changes;
    mTrees[1] = onHold;
}

// Walks the links breadth first from the item, through dependents and co-submitted items, and
// fails on the first one that is fixed or not locked. One blocked file thus stops the move of the
// whole group.
bool SubmitDialogTabBar::canMoveItem(SubmitItem* item)
{
    QList<SubmitItem*> work { item };
    QSet<SubmitItem*> visited;
    while (!work.isEmpty()) {
        SubmitItem* next = work.takeFirst();
        // Links can form a cycle, for example A depends on B and B is co-submitted with A, so the
        // walk ends only because visited items are skipped.
        if (!next || visited.contains(next))
            continue;
        visited.insert(next);
        if (next->isFixed() || !next->fileStat().locked)
            return false;
        work.append(next->dependents().values());
        work.append(next->coSubmitted().values());
    }
    return true;
}

// The tab shown is the one the drag started from, so its selection stands for the dragged rows.
// The range check covers a bar without tabs, where currentIndex() is -1; a tree not set yet gives
// an empty list.
QList<SubmitItem*> SubmitDialogTabBar::selectedOfCurrentTab() const
{
    const int current = currentIndex();
    SubmitItemTreeWidget* tree = current >= 0 && current < 2 ? mTrees[current] : nullptr;
    return tree ? tree->selectedSubmitItems() : QList<SubmitItem*>();
}

void SubmitDialogTabBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted wherever the pointer enters, because Qt sends move events only after an accepted
    // enter. The real decision is made per position in dragMoveEvent().
    event->acceptProposedAction();
}

void SubmitDialogTabBar::dragMoveEvent(QDragMoveEvent* event)
{
    const QList<SubmitItem*> selected = selectedOfCurrentTab();
    const bool movable = std::all_of(selected.cbegin(), selected.cend(), &SubmitDialogTabBar::canMoveItem);
    // The current tab already holds the rows, so it is no target. The event is still accepted, but
    // with IgnoreAction, which tells the drag source that no move would happen at this spot.
    if (!movable || tabAt(event->pos()) == currentIndex()) {
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    event->acceptProposedAction();
}

void SubmitDialogTabBar::dropEvent(QDropEvent* event)
{
    // tabAt() gives -1 beside the titles; such a drop changes nothing.
    const int tab = tabAt(event->pos());
    if (tab >= 0) {
        const int state = tab == 1 ? SubmitItem::OnHold : SubmitItem::InChanges;
        // The selection is a copy taken before the first state change, which matters because
        // setSubmitState() makes the dialog take rows out of the tree during the loop.
        for (SubmitItem* item : selectedOfCurrentTab())
            item->setSubmitState(state, true);
        if (tab == 1)
            sendSubmitDialogEvent("onHoldViaTab");
    }
    event->acceptProposedAction();
}

SubmitDialogTabWidget::SubmitDialogTabWidget(QWidget* parent)
    : TabWidget(0, parent)
    , mBar(new SubmitDialogTabBar)
{
    // The bar is created without a parent and is owned by the tab widget from here on. It has to
    // be in place before the first addTab().
    setTabBar(mBar);
}

WorkspaceDataSetSubmitDialog::WorkspaceDataSetSubmitDialog(SourceControlDataSet* dataSet, QWidget* parent)
    : QDialog(parent)
    , mDataSet(dataSet)
{
    sendSubmitDialogEvent("open");
    setMinimumWidth(450);
    setWindowTitle(QStringLiteral("Submit"));
    mSubmit = new QPushButton(tr("Submit"));
    mSubmit->setMinimumSize(58, 26);
    mSubmit->setMaximumSize(58, 26);
    mSubmit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(mSubmit, &QPushButton::clicked, this, &WorkspaceDataSetSubmitDialog::accept);
    // Stays disabled until there is a description and an item that is not on hold; see
    // updateStateOfSubmitButton().
    mSubmit->setEnabled(false);
    mTabs = new SubmitDialogTabWidget;
    mTabs->setStyleSheet(appStyleString(QStringLiteral("SimpleBrowser.StyleSheet")));

    // Every tab gets its own controller, since a controller acts on the selection of exactly one
    // tree. The dialog is the parent and so deletes both.
    auto* changesController = new SubmitItemController(dataSet, this);
    mChanges = new SubmitItemTreeWidget(dataSet, changesController, new SubmitStatusItemDelegate);
    changesController->setTree(mChanges);
    mChanges->installEventFilter(changesController);
    mDescription = new NoteEntryWidget(
        appStyleString(QStringLiteral("WorkspaceDataSetSubmitDialog.NoteEntryWidget.QTextEdit.HintText.StyleSheet")), 12, 4);
    mDescription->setStyleSheet(appStyleString(QStringLiteral("WorkspaceDataSetSubmitDialog.NoteEntryWidget.StyleSheet")));
    mDescription->textEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    mDescription->textEdit()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    mDescription->hintText = QStringLiteral("Enter description here");
    mDescription->setHintShown(true);
    mDescription->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Connected after the hint is set up, so preparing the entry can't run the slot while the
    // dialog is half built.
    connect(mDescription->textEdit(), &QTextEdit::textChanged, this, &WorkspaceDataSetSubmitDialog::updateStateOfSubmitButton);
    auto* row = new QHBoxLayout;
    row->addWidget(mDescription);
    row->addWidget(mSubmit);
    row->setContentsMargins(13, 13, 13, 13);
    row->setSpacing(13);
    mChanges->layout()->addLayout(row);
    // Added first to get index 0. The tab bar's mTrees and dropEvent() rely on Changes being 0 and
    // On Hold being 1.
    mTabs->addTab(mChanges, QStringLiteral("Changes"));

    auto* onHoldController = new SubmitItemController(dataSet, this);
    mOnHold = new SubmitItemTreeWidget(dataSet, onHoldController, new SubmitStatusItemDelegate);
    onHoldController->setTree(mOnHold);
    mOnHold->installEventFilter(onHoldController);
    mTabs->addTab(mOnHold, QStringLiteral("On Hold"));
    mTabs->submitTabBar()->setTrees(mChanges, mOnHold);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mTabs);
}

// Fills the trees by each item's current state, then puts the paths kept in the workspace's
// changelist on hold.
void WorkspaceDataSetSubmitDialog::setItems(const QList<SubmitItem*>& items)
{
    mItems = items;
    QHash<QString, SubmitItem*> byPath;
    // Holds the moved-from items too, although they get no row, so a stored path can still reach
    // them. If two items share a key the later one wins.
    for (SubmitItem* item : items)
        byPath.insert(item->key(), item);
    for (SubmitItem* item : items) {
        // The old path of a move gets neither a row nor a connection.
        if (item->fileStat().action == SourceControlFileStat::MovedFrom)
            continue;
        // Unique, so passing the same item in a later call does not make the slot run twice per
        // change.
        connect(item, &SubmitItem::submitStateChanged, this, &WorkspaceDataSetSubmitDialog::updateUIWithSubmitState,
            Qt::UniqueConnection);
        nameAfterEvent(item);
        (item->submitState() == SubmitItem::InChanges ? mChanges : mOnHold)->addSubmitItem(item);
    }
    if (WorkspaceChangelist* changelist = changelistOf(mDataSet)) {
        // Comes after the rows and connections exist: an item that starts in Changes emits its new
        // state here, and the slot carries its row over to On Hold.
        for (const QString& path : changelist->filesOnHold()) {
            if (SubmitItem* item = byPath.value(path))
                item->setSubmitState(SubmitItem::OnHold, true);
        }
    }
    updateStateOfSubmitButton();
}

QString WorkspaceDataSetSubmitDialog::description() const
{
    return mDescription->text();
}

void WorkspaceDataSetSubmitDialog::updateStateOfSubmitButton()
{
    // An empty description disables Submit whatever the items are, and brings back the hint's
    // style.
    if (description().isEmpty()) {
        mDescription->textEdit()->setStyleSheet(
            appStyleString(QStringLiteral("WorkspaceDataSetSubmitDialog.NoteEntryWidget.QTextEdit.HintText.StyleSheet")));
        mSubmit->setEnabled(false);
        return;
    }
    mDescription->textEdit()->setStyleSheet(
        appStyleString(QStringLiteral("WorkspaceDataSetSubmitDialog.NoteEntryWidget.QTextEdit.StyleSheet")));
    // With an empty item list any_of gives false, so Submit stays disabled.
    mSubmit->setEnabled(std::any_of(mItems.cbegin(), mItems.cend(),
        [](const SubmitItem* item) { return item->submitState() != SubmitItem::OnHold; }));
}

// Runs once for each item that changes, so putting one item on hold can call it several times
// through the links. It relies on sender(); called directly it finds no item and just tidies the
// trees and refreshes the button.
void WorkspaceDataSetSubmitDialog::updateUIWithSubmitState()
{
    auto* item = qobject_cast<SubmitItem*>(sender());
    if (item) {
        switch (item->submitState()) {
        case SubmitItem::InChanges:
            mOnHold->removeSubmitItem(item);
            mChanges->addSubmitItem(item);
            break;
        case SubmitItem::OnHold:
            mOnHold->addSubmitItem(item);
            mChanges->removeSubmitItem(item);
            break;
        // A reverted item leaves both trees, but stays in mItems.
        case SubmitItem::Reverted:
            mOnHold->removeSubmitItem(item);
            mChanges->removeSubmitItem(item);
            break;
        default:
            break;
        }
    }
    // Taking items out can leave rows without content, and either tree may be the one that lost an
    // item.
    mOnHold->removeEmptyRows();
    mChanges->removeEmptyRows();
    updateStateOfSubmitButton();
}

// Makes no checks itself; the enabled state of the Submit button is what holds the dialog open
// until it can be submitted.
void WorkspaceDataSetSubmitDialog::accept()
{
    sendSubmitDialogEvent("submit");
    QDialog::accept();
}
