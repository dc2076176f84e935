#include "BrowserWidget.h"

#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Framework/SimpleButton.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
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
