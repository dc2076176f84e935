#include "ConflictResolutionDialog.h"

#include "AppStyleProperties.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ObjectModelServices.h"
#include "SourceControl/SourceControlWidgets.h"
#include "SourceControl/SubmitItem.h"
#include "SourceControl/SubmitItemRevert.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

ConflictItemController::ConflictItemController(SourceControlDataSet* dataSet, QObject* parent)
    : QObject(parent)
    , mDataSet(dataSet)
{
}

void ConflictItemController::setMethod(int method, const char* label)
{
    ObjectModelServices::sendUsageEvent(
        QStringLiteral("sourceControl"), QStringLiteral("conflictResolution"), QLatin1String(label), -1);
    if (!mTree)
        return;
    for (SubmitItem* item : mTree->selectedSubmitItems())
        item->setConflictResolutionMethod(method);
}

void ConflictItemController::acceptTheirs()
{
    setMethod(SubmitItem::AcceptTheirs, "Accept Theirs");
}

void ConflictItemController::acceptYours()
{
    setMethod(SubmitItem::AcceptYours, "Accept Yours");
}

void ConflictItemController::merge()
{
    setMethod(SubmitItem::Merge, "Merge");
}

void ConflictItemController::revert()
{
    if (mTree)
        revertSubmitItems(mDataSet, mTree->selectedSubmitItems());
}

QMenu* ConflictItemController::createMenu(QWidget* parent)
{
    const QList<SubmitItem*> selected = mTree ? mTree->selectedSubmitItems() : QList<SubmitItem*>();
    if (selected.isEmpty())
        return nullptr;
    auto* menu = new QMenu(parent);
    const int method = selected.size() == 1 ? selected.first()->conflictResolutionMethod() : int(SubmitItem::Unresolved);
    if (method != SubmitItem::AcceptTheirs)
        menu->addAction(tr("Accept Theirs"), this, &ConflictItemController::acceptTheirs);
    if (method != SubmitItem::AcceptYours)
        menu->addAction(tr("Accept Yours"), this, &ConflictItemController::acceptYours);
    if (method != SubmitItem::Merge)
        menu->addAction(tr("Merge"), this, &ConflictItemController::merge);
    const bool anyAdded = std::any_of(selected.cbegin(), selected.cend(),
        [](const SubmitItem* item) { return item->fileStat().action == SourceControlFileStat::Add; });
    if (!anyAdded)
        menu->addAction(QStringLiteral("Revert"), this, &ConflictItemController::revert);
    return menu;
}

bool ConflictItemController::eventFilter(QObject* watched, QEvent* event)
{
    return runContextMenu(event, [this] { return createMenu(nullptr); }) || QObject::eventFilter(watched, event);
}

QString ConflictResolutionItemDelegate::statusIconPath(const QModelIndex& index) const
{
    const SubmitItem* item = SubmitItemTreeWidget::submitItemAt(index);
    if (!item)
        return QString();
    switch (item ? item->conflictResolutionMethod() : -1) {
    case SubmitItem::AcceptYours:
        return QStringLiteral(":/SourceControl/AcceptYoursIcon.png");
    case SubmitItem::AcceptTheirs:
        return QStringLiteral(":/SourceControl/AcceptTheirsIcon.png");
    case SubmitItem::Merge:
        return QStringLiteral(":/SourceControl/AcceptMergeIcon.png");
    case SubmitItem::Unresolved:
        return QStringLiteral(":/SourceControl/UnresolvedConflictIcon.png");
    default:
        return QString();
    }
}

QPixmap ConflictResolutionItemDelegate::statusPixmap(const QModelIndex& index) const
{
    const QString path = statusIconPath(index);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

WorkspaceDataSetConflictResolutionDialog::WorkspaceDataSetConflictResolutionDialog(
    SourceControlDataSet* dataSet, QWidget* parent)
    : QDialog(parent)
    , mDataSet(dataSet)
{
    setMinimumWidth(450);
    setWindowTitle(QStringLiteral("Conflict Resolution"));
    mAccept = new QPushButton(tr("Accept"));
    mAccept->setMinimumSize(58, 26);
    mAccept->setMaximumSize(58, 26);
    mAccept->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(mAccept, &QPushButton::clicked, this, &QDialog::accept);
    mAccept->setEnabled(false);
    auto* tabs = new TabWidget(0);
    tabs->setStyleSheet(appStyleString(QStringLiteral("SimpleBrowser.StyleSheet")));
    mController = new ConflictItemController(dataSet, this);
    mTree = new SubmitItemTreeWidget(dataSet, mController, new ConflictResolutionItemDelegate);
    mController->setTree(mTree);
    mTree->installEventFilter(mController);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(mAccept);
    row->setContentsMargins(13, 13, 13, 13);
    row->setSpacing(13);
    mTree->layout()->addLayout(row);
    tabs->addTab(mTree, QStringLiteral("Conflict"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
}

void WorkspaceDataSetConflictResolutionDialog::setItems(const QList<SubmitItem*>& items)
{
    mItems = items;
    for (SubmitItem* item : items) {
        if (item->conflictResolutionMethod() != SubmitItem::Unresolved
            || item->fileStat().action == SourceControlFileStat::MovedFrom)
            continue;
        connect(item, &SubmitItem::conflictResolutionMethodChanged, this,
            &WorkspaceDataSetConflictResolutionDialog::updateStateOfAcceptButton, Qt::UniqueConnection);
        connect(item, &SubmitItem::submitStateChanged, this,
            &WorkspaceDataSetConflictResolutionDialog::updateUIWithSubmitState, Qt::UniqueConnection);
        nameAfterEvent(item);
        mTree->addSubmitItem(item);
    }
    updateStateOfAcceptButton();
}

void WorkspaceDataSetConflictResolutionDialog::updateStateOfAcceptButton()
{
    const bool unresolved = std::any_of(mItems.cbegin(), mItems.cend(),
        [](const SubmitItem* item) { return item->conflictResolutionMethod() == SubmitItem::Unresolved; });
    mAccept->setEnabled(!unresolved && !mItems.isEmpty());
}

void WorkspaceDataSetConflictResolutionDialog::updateUIWithSubmitState()
{
    auto* item = qobject_cast<SubmitItem*>(sender());
    if (item && item->submitState() == SubmitItem::Reverted) {
        mTree->removeSubmitItem(item);
        mItems.removeAll(item);
    }
    mTree->removeEmptyRows();
    updateStateOfAcceptButton();
}
