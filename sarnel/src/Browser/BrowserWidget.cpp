/*
 * Stacks a search box, a tree and a footer bar in one column and wires them: typed text goes
 * straight from the box to the tree's filter, and requests for search terms go on to whoever
 * connects to this widget. An event filter on the tree and on the line edit moves the focus
 * between them by arrow key. The footer's layout is made with the first button, so a null
 * mFooterLayout stands for a footer without buttons, which showEvent hides.
 */
#include "BrowserWidget.h"

#include "Browser/BrowserItemAdapter.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Framework/SimpleButton.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>

namespace {

// The footer glyph of the name tinted in the colour; a painted text badge for a name without one.
QIcon footerIcon(const QString& name, const QColor& colour)
{
    BrowserItemAdapter::initBrowserIcons();
    QImage glyph(QStringLiteral(":/BrowserFooter/%1").arg(name));
    if (glyph.isNull())
        return coloredIcon(name, colour);
    // SourceIn keeps the glyph's alpha and takes the colour from the fill, so the image needs an
    // alpha channel: with an opaque colour, a pixel of alpha 128 becomes that colour at alpha 128,
    // and an empty one stays empty.
    glyph = glyph.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&glyph);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(glyph.rect(), colour);
    painter.end();
    return QIcon(QPixmap::fromImage(glyph));
}

} // namespace

BrowserWidget::BrowserWidget(QWidget* parent)
    : QWidget(parent)
    , mLayout(new QVBoxLayout(this))
    , mSearchBox(new SearchBox(this))
    , mTreeView(new FilteringTreeView(this))
    , mBottomBar(new QFrame(this))
{
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setSpacing(2);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 6, 8, 7);
    searchRow->addWidget(mSearchBox, 1);
    mLayout->addLayout(searchRow);
    mLayout->addWidget(mTreeView, 1);
    mLayout->addWidget(mBottomBar, 0);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    connect(mSearchBox, &SearchBox::textChanged, mTreeView, &FilteringTreeView::setFilterText);
    connect(mSearchBox, &SearchBox::searchTermsRequested, this, &BrowserWidget::searchTermsRequested);
    // Up from the tree's first row reaches the search box and Down from the search box the tree,
    // as they stand: the keyboard reaches both without the mouse.
    mTreeView->installEventFilter(this);
    mSearchBox->lineEdit()->installEventFilter(this);
}

bool BrowserWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys of the number pad carry KeypadModifier and count as plain ones; with Shift, Ctrl
    // or Alt the key is left to the widget it was meant for.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);
    if (watched == mTreeView && key->key() == Qt::Key_Up) {
        const QModelIndex current = mTreeView->currentIndex();
        // Without a current row, as in an empty tree, Up leaves for the search box too.
        if (!current.isValid() || !mTreeView->indexAbove(current).isValid()) {
            mSearchBox->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    } else if (watched == mSearchBox->lineEdit() && key->key() == Qt::Key_Down) {
        mTreeView->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

BrowserWidget::~BrowserWidget() = default;

void BrowserWidget::addHeaderWidget(QWidget* widget)
{
    // The footer's index is taken anew on each call, which keeps the order of the calls: adding A
    // and then B gives tree, A, B, footer.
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
        footerIcon(iconName, styleColor(QStringLiteral("MixerDialBezel.DefaultNumberBoxColor"))), mBottomBar);
    button->setToolTip(iconName);
    if (alignment & Qt::AlignRight)
        mFooterLayout->addWidget(button);
    else
        mFooterLayout->insertWidget(0, button);
    // An earlier showEvent may have hidden the bar while it had no buttons.
    mBottomBar->show();
    return button;
}

void BrowserWidget::setExpanded(const QModelIndex& index, bool expanded)
{
    mTreeView->setExpanded(index, expanded);
}

bool BrowserWidget::isExpanded(const QModelIndex& index) const
{
    return mTreeView->isExpanded(index);
}

QItemSelectionModel* BrowserWidget::selectionModel() const
{
    return mTreeView->selectionModel();
}

void BrowserWidget::setSearchText(const QString& text)
{
    mSearchBox->clear();
    mSearchBox->setText(text);
}

void BrowserWidget::fillSearchTermsMenu(QMenu* menu)
{
    emit searchTermsRequested(menu);
}

void BrowserWidget::showEvent(QShowEvent* event)
{
    // Tested on show because an owner can connect only after construction; without a receiver
    // nobody would fill the menu.
    if (isSignalConnected(QMetaMethod::fromSignal(&BrowserWidget::searchTermsRequested)))
        mSearchBox->enableSearchTermMenu();
    if (!mFooterLayout || mFooterLayout->count() == 0)
        mBottomBar->hide();
    QWidget::showEvent(event);
}

void BrowserWidget::selectSearchTermForSender()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        setSearchText(action->data().toString());
}

void BrowserWidget::expandAndEdit(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (!mTreeView->isExpanded(index))
        mTreeView->expand(index);
    // The row is brought into view and made current before the editor opens on it.
    mTreeView->scrollTo(index);
    mTreeView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    mTreeView->edit(index);
}
