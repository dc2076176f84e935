/*
 * Builds a search field from a frameless line edit between two icon labels and paints the rounded
 * background itself. The line edit holds the text: the box's accessors forward to it, and its
 * change signal drives both the box's own signal and the clear icon. The icons are plain labels,
 * so their clicks, like the Escape key, are caught in the event filter.
 */
#include "SearchBox.h"

#include "AppStyleProperties.h"
#include "Browser/BrowserItemAdapter.h"
#include "Framework/SelectionTint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

SearchBox::SearchBox(QWidget* parent)
    : QWidget(parent)
    , mLineEdit(new QLineEdit(this))
    , mClearIcon(new QLabel(this))
    , mSearchIcon(new QLabel(this))
{
    BrowserItemAdapter::initBrowserIcons();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addSpacing(3);
    layout->addWidget(mSearchIcon);
    layout->addWidget(mLineEdit, 1);
    layout->addWidget(mClearIcon);
    layout->addSpacing(3);
    mLineEdit->setFrame(false);
    mLineEdit->setPlaceholderText(tr("Search"));
    mLineEdit->installEventFilter(this);
    mSearchIcon->setPixmap(QPixmap(QStringLiteral(":/SearchBox/SearchIcon")));
    mClearIcon->setPixmap(QPixmap(QStringLiteral(":/SearchBox/ClearIcon")));
    mClearIcon->installEventFilter(this);
    setStyleSheet(appStyleStringOr(QStringLiteral("SearchBox.StyleSheet"), QString()));
    setFixedHeight(20);
    // Focus given to the box goes on to the text field, so a click on its margin also starts
    // typing.
    setFocusProxy(mLineEdit);
    setFocusPolicy(Qt::ClickFocus);
    connect(mLineEdit, &QLineEdit::textChanged, this, &SearchBox::textChanged);
    connect(mLineEdit, &QLineEdit::textChanged, this, &SearchBox::toggleClearIconVisible);
    // No text change has been signalled yet, so the icon's first state is set by hand.
    toggleClearIconVisible();
}

QString SearchBox::text() const
{
    return mLineEdit->text();
}

void SearchBox::setText(const QString& text)
{
    mLineEdit->setText(text);
}

void SearchBox::clear()
{
    mLineEdit->clear();
}

void SearchBox::toggleClearIconVisible()
{
    mClearIcon->setVisible(!mLineEdit->text().isEmpty());
}

void SearchBox::enableSearchTermMenu()
{
    if (mMenuEnabled)
        return;
    mMenuEnabled = true;
    mSearchIcon->setPixmap(QPixmap(QStringLiteral(":/SearchBox/SearchIconDropDown")));
    // The filter is installed only now and once, thanks to the guard above; until then the search
    // icon ignores clicks.
    mSearchIcon->installEventFilter(this);
}

bool SearchBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mLineEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape is consumed even when the field is empty, so it does not travel on to close a
        // surrounding dialog.
        clear();
        event->accept();
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    if (watched == mClearIcon) {
        clear();
        return false;
    }
    if (watched == mSearchIcon && mMenuEnabled) {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu is tested right after the signal, so listeners must fill it during the emit,
        // not through a queued connection.
        emit searchTermsRequested(menu);
        // A menu that is shown deletes itself on closing. An empty one is never shown and so never
        // closes, which is why it is deleted here.
        if (menu->isEmpty())
            delete menu;
        else
            menu->popup(mSearchIcon->mapToGlobal(QPoint(4, mSearchIcon->height() - 1)));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(styleColor(QStringLiteral("SearchBox.Background")));
    // At the fixed height of 20 the radius is 10, which makes both ends half circles.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(rect(), radius, radius);
}
