#include "BrowserWidget.h"

#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Framework/SimpleButton.h"
#include "FilterDelegate.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

FilteringTreeView::FilteringTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

void FilteringTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    emit contextMenuRequested(event);
}

void FilteringTreeView::setModel(QAbstractItemModel* newModel)
{
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    QTreeView::setModel(newModel);
    mFiltered = false;
    if (!newModel)
        return;
    // Rows that come later are filtered too.
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &FilteringTreeView::scheduleFilter);
    connect(newModel, &QAbstractItemModel::modelReset, this, &FilteringTreeView::scheduleFilter);
    connect(newModel, &QAbstractItemModel::dataChanged, this, &FilteringTreeView::scheduleFilter);
    scheduleFilter();
}

void FilteringTreeView::setFilterDelegate(FilterDelegate* delegate)
{
    mFilterDelegate = delegate;
    if (delegate)
        delegate->setFilterText(mFilterText);
    applyFilter();
}

void FilteringTreeView::setFilterText(const QString& text)
{
    mFilterText = text;
    if (mFilterDelegate)
        mFilterDelegate->setFilterText(text);
    applyFilter();
}

void FilteringTreeView::applyFilter()
{
    mScheduled = false;
    const bool filtering = mFilterDelegate && !mFilterText.isEmpty();
    if (!model() || (!filtering && !mFiltered))
        return;
    applyBelow(QModelIndex(), filtering);
    mFiltered = filtering;
}

void FilteringTreeView::scheduleFilter()
{
    if (mScheduled || (!mFiltered && (!mFilterDelegate || mFilterText.isEmpty())))
        return;
    mScheduled = true;
    QTimer::singleShot(0, this, &FilteringTreeView::applyFilter);
}

bool FilteringTreeView::applyBelow(const QModelIndex& parent, bool filtering)
{
    QAbstractItemModel* rows = model();
    bool any = false;
    const int count = rows->rowCount(parent);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = rows->index(row, 0, parent);
        const bool below = applyBelow(index, filtering);
        const bool visible = !filtering || below || mFilterDelegate->acceptsIndex(index);
        // Only changes: the view re-lays its rows out on every call.
        if (isRowHidden(row, parent) == visible)
            setRowHidden(row, parent, !visible);
        any = any || visible;
    }
    return any;
}

BrowserWidget::BrowserWidget(QWidget* parent)
    : QWidget(parent)
    , mLayout(new QVBoxLayout(this))
    , mSearchBox(new QLineEdit(this))
    , mSearchButton(new QToolButton(this))
    , mTreeView(new FilteringTreeView(this))
    , mBottomBar(new QFrame(this))
{
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setSpacing(2);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(0, 0, 0, 0);
    mSearchBox->setPlaceholderText(tr("Search"));
    mSearchBox->setClearButtonEnabled(true);
    connect(mSearchBox, &QLineEdit::textChanged, mTreeView, &FilteringTreeView::setFilterText);
    mSearchButton->setText(QStringLiteral("#"));
    mSearchButton->setToolTip(tr("Search Filters"));
    searchRow->addWidget(mSearchBox);
    searchRow->addWidget(mSearchButton);
    mLayout->addLayout(searchRow);
    mLayout->addWidget(mTreeView, 1);
    mLayout->addWidget(mBottomBar);
    connect(mSearchButton, &QToolButton::clicked, this, &BrowserWidget::showSearchTermsMenu);
}

BrowserWidget::~BrowserWidget() = default;

void BrowserWidget::addHeaderWidget(QWidget* widget)
{
    mLayout->insertWidget(mLayout->indexOf(mBottomBar), widget);
}

SimpleButton* BrowserWidget::addFooterButton(const QString& iconName, Qt::Alignment alignment)
{
    if (!mFooterLayout) {
        mFooterLayout = new QHBoxLayout(mBottomBar);
        mFooterLayout->setContentsMargins(2, 0, 2, 0);
        mFooterLayout->setSpacing(3);
        mFooterLayout->addStrut(18);
        mFooterLayout->addStretch();
    }
    auto* button = new SimpleButton(
        coloredIcon(iconName, styleColor(QStringLiteral("MixerDialBezel.DefaultNumberBoxColor"))), mBottomBar);
    button->setToolTip(iconName);
    if (alignment & Qt::AlignRight)
        mFooterLayout->addWidget(button);
    else
        mFooterLayout->insertWidget(0, button);
    mBottomBar->show();
    return button;
}

void BrowserWidget::fillSearchTermsMenu(QMenu* menu)
{
    emit searchTermsRequested(menu);
}

void BrowserWidget::showSearchTermsMenu()
{
    QMenu menu(this);
    fillSearchTermsMenu(&menu);
    if (!menu.isEmpty())
        menu.exec(mSearchButton->mapToGlobal(QPoint(0, mSearchButton->height())));
}

void BrowserWidget::selectSearchTermForSender()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        mSearchBox->setText(action->data().toString());
}

void BrowserWidget::expandAndEdit(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    mTreeView->scrollTo(index);
    mTreeView->setCurrentIndex(index);
    if (index.flags() & Qt::ItemIsEditable)
        mTreeView->edit(index);
}
