/*
 * Extends QTabWidget with tab colours applied through a style sheet, bounded tab dragging,
 * renaming in place and a painted "+" area beside the tab bar. An event filter on the tab bar
 * controls the drag: the press works out the cursor range, moves outside it are sent again with a
 * clamped position, and the release restores the movable setting. Dragging, renaming and the "+"
 * area depend on virtual methods that return false here, so a subclass has to override them to
 * switch these features on.
 */
#include "SourceControlWidgets.h"

#include "AppStyleProperties.h"
#include "Editor/PopupLineEdit.h"
#include "Framework/Environment.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QColor kDefaultTabColor(107, 107, 107);

// "rgba(r, g, b, a%)" with the alpha as a whole percentage.
QString cssColor(const QColor& color)
{
    // The integer division drops the fraction: an alpha of 0.18 is stored as 46 of 255, and 46 *
    // 100 / 255 gives 18%.
    return QStringLiteral("rgba(%1, %2, %3, %4%)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha() * 100 / 255);
}

const QPixmap& plusPixmap(bool inverted)
{
    // Loaded on the first call rather than at program start, because a QPixmap needs a running GUI
    // application.
    static const QPixmap plain(QStringLiteral(":/Mixer/TabPlusIcon.png"));
    static const QPixmap inverse(QStringLiteral(":/Mixer/TabPlusIconInverse.png"));
    return inverted ? inverse : plain;
}

} // namespace

TabWidget::TabWidget(bool invertedPlusLook, QWidget* parent)
    : QTabWidget(parent)
    , mInvertedPlusLook(invertedPlusLook)
{
    applyTabColor(0);
    setMovable(true);
    setElideMode(Qt::ElideMiddle);
    watchTabBar();
}

QSize TabWidget::minimumSizeHint() const
{
    const QSize hint = QTabWidget::minimumSizeHint();
    // Direct children only, or a stacked widget nested inside a page could be taken for the tab
    // widget's own.
    const auto* pages = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (!pages)
        return hint;
    // A style sheet's pane border is left out of Qt's own reckoning, though the pages are laid
    // out inside it: at that least size they would lose the border's width.
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
    if (!contents.isValid())
        return hint;
    // The difference between frame and contents is what tab bar and borders take up. A 300x200
    // frame with 296x170 contents adds 4x30 to the pages' least size; Qt's own hint still wins
    // where it is larger.
    return hint.expandedTo(pages->minimumSizeHint() + (option.rect.size() - contents.size()));
}

bool TabWidget::isTabMovable(int) const
{
    return false;
}

bool TabWidget::isTabRenamable(int) const
{
    return false;
}

bool TabWidget::hasAddTabButton() const
{
    return false;
}

void TabWidget::renameTab(int, const QString&)
{
}

void TabWidget::setTabColor(int index, const QColor& color)
{
    mTabColors.insert(index, color);
    if (index == currentIndex())
        applyTabColor(index);
}

QColor TabWidget::tabColor(int index) const
{
    return mTabColors.value(index, kDefaultTabColor);
}

QString TabWidget::tabColorStyleSheet(const QColor& color)
{
    QColor tint = color;
    tint.setAlphaF(0.18);
    // value() is the largest of the red, green and blue channels, so the default grey of 107 gets
    // white text and a pure red black text.
    const QString text = color.value() < 128 ? QStringLiteral("white") : QStringLiteral("black");
    const QString sheet = appStyleString(QStringLiteral("EventEditor.ParameterBar.StyleSheet"));
    // The three-argument arg() replaces all markers in one pass, so the percent signs inside the
    // colours are not read as markers. An empty template has none to fill and is returned as it
    // is.
    return sheet.isEmpty() ? sheet : sheet.arg(text, cssColor(color), cssColor(tint));
}

void TabWidget::applyTabColor(int index)
{
    const QString sheet = tabColorStyleSheet(tabColor(index));
    // Setting a style sheet restyles the widget and its children, so an unchanged one is not set
    // again.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

void TabWidget::setTabBar(QTabBar* bar)
{
    // Both settings live in the tab bar: the new one takes them over.
    const bool movable = isMovable();
    const Qt::TextElideMode elide = elideMode();
    QTabWidget::setTabBar(bar);
    setMovable(movable);
    setElideMode(elide);
    watchTabBar();
}

void TabWidget::watchTabBar()
{
    QTabBar* bar = tabBar();
    bar->setAcceptDrops(true);
    bar->installEventFilter(this);
    connect(bar, &QTabBar::tabBarDoubleClicked, this, &TabWidget::renameTabAtIndex, Qt::UniqueConnection);
    // Only an owner that coloured its tabs has the colour follow the current tab.
    connect(bar, &QTabBar::currentChanged, this, [this](int index) {
        if (!mTabColors.isEmpty())
            applyTabColor(index);
    });
}

bool TabWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != tabBar())
        return QTabWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return handleTabBarPress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        if (mPressed) {
            // Undoes the suspension made by the press. The release still goes on to the tab bar,
            // which ends its own drag with it.
            setMovable(mSavedMovable);
            mPressed = false;
        }
        return false;
    case QEvent::MouseMove:
        return handleTabBarMove(static_cast<QMouseEvent*>(event));
    case QEvent::DragEnter:
        static_cast<QDragEnterEvent*>(event)->accept();
        return true;
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        const int index = tabBar()->tabAt(move->pos());
        // Dragging something over a tab brings its page to the front, so that it can be dropped
        // there.
        if (index >= 0)
            setCurrentIndex(index);
        move->accept();
        return true;
    }
    default:
        return false;
    }
}

bool TabWidget::handleTabBarPress(QMouseEvent* event)
{
    QTabBar* bar = tabBar();
    const int pressed = bar->tabAt(event->pos());
    if (pressed < 0)
        return false;
    mPressed = true;
    // Saved before the setting may be switched off below; the release puts it back.
    mSavedMovable = isMovable();
    int left = 0;
    for (int i = pressed - 1; i >= 0; --i) {
        if (!isTabMovable(i)) {
            left = i;
            break;
        }
    }
    int right = count() - 1;
    for (int i = pressed + 1; i < count(); ++i) {
        if (!isTabMovable(i)) {
            right = i;
            break;
        }
    }
    const int x = event->pos().x();
    const QRect pressedRect = bar->tabRect(pressed);
    // The limits are cursor positions, not tab edges, so the grip point within the tab is
    // included. With a fixed left tab at 0 to 79 and a tab at 160 to 239 pressed at x = 200, the
    // left limit is 200 + 79 - 160 + 1 = 120: there the dragged tab starts at 80, just beside the
    // fixed one.
    mLeftDragLimit = x + bar->tabRect(left).right() - pressedRect.left() + 1;
    mRightDragLimit = x + bar->tabRect(right).right() - pressedRect.right();
    if (count() == 1 || !isTabMovable(pressed))
        setMovable(false);
    emit tabClicked(pressed);
    return false;
}

bool TabWidget::handleTabBarMove(QMouseEvent* event)
{
    if (!mPressed || !isMovable() || !isTabMovable(currentIndex()))
        return false;
    const int x = event->pos().x();
    if (x >= mLeftDragLimit && x <= mRightDragLimit)
        return false;
    // With limits of 120 and 300, a move to x = 90 is sent again as 120. The copy passes through
    // this filter too, but now lies within the limits and reaches the tab bar; this relies on the
    // left limit not exceeding the right one. The original event is swallowed.
    const QPoint clamped(qBound(mLeftDragLimit, x, mRightDragLimit), event->pos().y());
    QMouseEvent copy(event->type(), clamped, event->screenPos(), event->button(), event->buttons(),
                     event->modifiers());
    QCoreApplication::sendEvent(tabBar(), &copy);
    return true;
}

void TabWidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    if (!isNativeDialogsDisabled()) {
        if (QWidget* page = widget(index))
            page->setObjectName(tabText(index) + QStringLiteral("Tab"));
    }
}

void TabWidget::renameTabAtIndex(int index)
{
    // The popup confirms later and delivers just the text, so the index is kept here. A
    // double-click beside the tabs arrives as -1.
    mRenameIndex = index;
    if (index == -1 || !isTabRenamable(index))
        return;
    QTabBar* bar = tabBar();
    auto* popup = new PopupLineEdit(bar->tabText(index));
    connect(popup, &PopupLineEdit::editConfirmed, this, &TabWidget::renameTabFromPopup);
    // The insets keep the editor within the tab's outline: a 100x30 tab gives a 75x24 field. The
    // popup has no parent, so its position must be in screen coordinates.
    const QRect area = bar->tabRect(index).adjusted(11, 3, -14, -3);
    popup->setGeometry(QRect(bar->mapToGlobal(area.topLeft()), area.size()));
    popup->setFont(font());
    popup->setAlignment(Qt::AlignCenter);
    popup->show();
}

void TabWidget::renameTabFromPopup(const QString& text)
{
    renameTab(mRenameIndex, text);
}

QPainterPath TabWidget::addTabButtonShape() const
{
    // QRect::right() is left + width - 1, so the extra pixel makes topRight() the first one past
    // the bar. A bar from 0 to 199 puts the 88 wide button at 200, and the inset leaves 201 to
    // 287.
    const QRect bar = tabBar()->geometry().adjusted(0, 0, 1, 0);
    const QRectF button = QRectF(QPointF(bar.topRight()), QSizeF(88, bar.height())).adjusted(1, 1, -1, 0);
    QPainterPath rounded;
    rounded.addRoundedRect(button, 4, 4);
    QPainterPath lower;
    // The plain rectangle over the lower half squares off the bottom corners, leaving just the top
    // ones rounded like a tab's.
    const qreal middle = bar.top() + bar.height() / 2.0;
    lower.addRect(QRectF(button.left(), middle, button.width(), button.bottom() - middle));
    QPainterPath shape = rounded.united(lower);
    shape.setFillRule(Qt::WindingFill);
    return shape.simplified();
}

void TabWidget::paintEvent(QPaintEvent* event)
{
    if (hasAddTabButton()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = addTabButtonShape();
        painter.setOpacity(mInvertedPlusLook ? 0.22 : 0.15);
        painter.setPen(QPen(mInvertedPlusLook ? QColor(Qt::black) : QColor(236, 236, 236), 2));
        painter.setBrush(mInvertedPlusLook ? QColor(51, 51, 51) : QColor(107, 107, 107));
        painter.drawPath(shape);
        painter.setOpacity(1.0);
        // The icon sits in the upper half, where the tab's rounded top is.
        const QRectF upper = shape.boundingRect().adjusted(0, 0, 0, -(tabBar()->height() / 2.0 - 1));
        const QPixmap& plus = plusPixmap(mInvertedPlusLook);
        // A pixmap's size is in device pixels. A 32 pixel icon at ratio 2 covers 16 units, so it
        // is moved back by 32 / (2 * 2) = 8 to be centred.
        painter.drawPixmap(QPointF(upper.center().x() - plus.width() / (2.0 * plus.devicePixelRatio()),
                                   upper.center().y() - plus.height() / (2.0 * plus.devicePixelRatio())),
                           plus);
    }
    QTabWidget::paintEvent(event);
}

void TabWidget::mousePressEvent(QMouseEvent* event)
{
    if (hasAddTabButton() && event->button() == Qt::LeftButton && addTabButtonShape().contains(event->pos())) {
        // A left click on the "+" shape is turned into a context menu event, so one handler serves
        // both ways of opening the menu. Other presses are ignored and go on to the parent.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, event->pos(), event->globalPos(), event->modifiers());
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    event->ignore();
}
