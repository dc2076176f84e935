/*
 * Places windows and menus on the screen, and shortens paths, picks icon sizes, sets selections
 * and computes rectangles and lines for drawing. The window functions share one measure, the
 * screen's available area less the window's frame: fitOntoScreen moves and shrinks a window only
 * as far as needed, while centerOnScreen puts it in the middle. The DialogsOnScreen filter applies
 * the former as a dialog shows. The menu functions open a menu above an anchor point and return
 * once it has closed.
 */
#include "WidgetUtilities.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTransform>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <algorithm>

QString elidedPath(const QFontMetrics& metrics, const QString& path, int width)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? path : path.mid(slash + 1);
    QString result = metrics.elidedText(path, Qt::ElideMiddle, width);
    // With a folder before the name, only the folder is shortened, to the width the name leaves
    // over. A slash at position 0 ("/name") has no folder worth shortening, so the plain elision
    // stands.
    if (slash > 0) {
        result.clear();
        const QString folder = metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle,
            width - metrics.horizontalAdvance(name));
        // A folder text that lost its closing slash had no room; the result then stays empty and
        // the name alone is elided below.
        if (!folder.isEmpty() && folder.endsWith(QLatin1Char('/')))
            result = folder + name;
    }
    if (!name.isEmpty() && !result.endsWith(name))
        result = metrics.elidedText(name, Qt::ElideMiddle, width);
    return result;
}

void setSceneSelection(QGraphicsScene* scene, const QSet<QGraphicsItem*>& items)
{
    // Selecting comes before deselecting, so a change from one set to another does not pass
    // through an empty selection.
    for (QGraphicsItem* item : items)
        item->setSelected(true);
    for (QGraphicsItem* item : scene->selectedItems()) {
        if (!items.contains(item))
            item->setSelected(false);
    }
}

QPixmap bestIconPixmap(const QIcon& icon, const QSize& maximum, QIcon::Mode mode, QIcon::State state)
{
    const QList<QSize> sizes = icon.availableSizes(mode, state);
    if (sizes.isEmpty())
        return icon.pixmap(maximum, mode, state);
    // The order is the icon's own, not by closeness: with sizes 16, 24 and 32 listed and a maximum
    // of 32, the 16 is taken.
    for (const QSize& size : sizes) {
        if (size.width() <= maximum.width() && size.height() <= maximum.height())
            return icon.pixmap(size, mode, state);
    }
    return icon.pixmap(sizes.last(), mode, state);
}

QLineF perpendicularSegment(const QLineF& line, qreal length)
{
    const qreal angle = qDegreesToRadians(line.angle());
    const QPointF middle = line.center();
    // QLineF angles run counter-clockwise while y points down, so the line's direction is (cos,
    // -sin) and (sin, cos) is at right angles to it. For (0,0)-(10,0) and length 4, v is (0,2) and
    // the segment runs from (5,2) to (5,-2).
    const QPointF v(std::sin(angle) * length * 0.5, std::cos(angle) * length * 0.5);
    return QLineF(middle + v, middle - v);
}

namespace {

// The geometry leaves out the window manager's frame: room is kept for its title bar above it, and for
// the frame's edges once the window has a frame.
QRect roomRect(const QWidget* widget, const QScreen* screen)
{
    const int title = widget->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, widget);
    const QMargins frame = widget->windowHandle() ? widget->windowHandle()->frameMargins() : QMargins();
    // The larger of the two heights, not their sum: the frame's top margin already contains the
    // title bar once the window has one.
    return screen->availableGeometry().adjusted(
        frame.left(), std::max(title, frame.top()), -frame.right(), -frame.bottom());
}

} // namespace

QSize roomOnScreen(const QWidget* widget)
{
    const QScreen* screen = widget->screen();
    return screen ? roomRect(widget, screen).size() : QSize();
}

void fitOntoScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    // A maximized or full-screen window gets its size from its state, and setting a geometry would
    // disturb that.
    if (!screen || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect room = roomRect(window, screen);
    // The least size has to come down first, else setGeometry would enlarge the window to it
    // again.
    if (window->minimumWidth() > room.width() || window->minimumHeight() > room.height())
        window->setMinimumSize(window->minimumSize().boundedTo(room.size()));
    QRect geometry = window->geometry();
    geometry.setSize(geometry.size().boundedTo(room.size()));
    // The size is already bounded, so the upper limit is not below the lower one. QRect::right()
    // is left + width - 1, hence the + 1: in a room from 0 to 999, a window 400 wide at 800 moves
    // to 600.
    geometry.moveLeft(qBound(room.left(), geometry.left(), room.right() + 1 - geometry.width()));
    geometry.moveTop(qBound(room.top(), geometry.top(), room.bottom() + 1 - geometry.height()));
    if (geometry != window->geometry())
        window->setGeometry(geometry);
}

bool DialogsOnScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // A dialog embedded in another widget is left to its parent's layout. The event is passed
        // on in either case.
        if (dialog && dialog->isWindow())
            fitOntoScreen(dialog);
    }
    return QObject::eventFilter(watched, event);
}

void centerOnScreen(QWidget* widget)
{
    QScreen* screen = widget->screen();
    if (!screen)
        return;
    // A window taller or wider than the screen is made to fit, so that its title bar stays in reach.
    const QRect room = roomRect(widget, screen);
    QRect geometry(QPoint(), widget->size().boundedTo(room.size()));
    geometry.moveCenter(room.center());
    widget->setGeometry(geometry);
}

void bringToFront(QWidget* widget)
{
    // Only the minimized flag is cleared, so a maximized window comes back maximized.
    widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
    widget->raise();
    widget->activateWindow();
}

QAction* execMenuAtGraphicsItem(QMenu* menu, QGraphicsItem* item)
{
    QGraphicsScene* scene = item->scene();
    // Null also comes back when the user dismisses the menu, so callers cannot tell the two cases
    // apart.
    if (!scene || scene->views().isEmpty())
        return nullptr;
    QGraphicsView* view = scene->views().first();
    const QPointF corner = item->mapToScene(item->boundingRect().topLeft());
    // From scene to viewport to screen coordinates, through the first view only; a scene shown in
    // several views opens its menu there.
    QPoint global = view->viewport()->mapToGlobal(view->mapFromScene(corner));
    global.ry() -= menu->sizeHint().height();
    return menu->exec(global);
}

QAction* execMenuAboveWidget(QMenu* menu, QWidget* widget)
{
    QPoint global = widget->mapToGlobal(QPoint(0, 0));
    global.ry() -= menu->sizeHint().height();
    return menu->exec(global);
}

QMenu* findSubMenu(QWidget* widget, const QString& title)
{
    // A title matches with or without its access key: "&File" is found as "File".
    for (QAction* action : widget->actions()) {
        if (action->menu() && (action->text() == title || textWithoutAccessKey(action->text()) == title))
            return action->menu();
    }
    return nullptr;
}

QString textWithoutAccessKey(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // "&&" shows as one ampersand; a single one marks the access key.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain.append(text.at(i));
    }
    return plain;
}

QRectF constrainRectInto(const QRectF& rectangle, const QRectF& bounds)
{
    QRectF r = rectangle;
    // Moving is tried first and the size changes only if the rectangle still sticks out. In bounds
    // from 0 to 100, -10..40 becomes 0..50, and 10..160 first moves to -50..100, then is cut to
    // 0..100.
    if (r.left() < bounds.left()) {
        r.moveLeft(bounds.left());
        if (r.right() > bounds.right())
            r.setWidth(bounds.width());
    } else if (r.right() > bounds.right()) {
        r.moveRight(bounds.right());
        if (r.left() < bounds.left()) {
            r.setLeft(bounds.left());
            r.setWidth(bounds.width());
        }
    }
    // The same for the vertical axis, independently of what happened to the width.
    if (r.top() < bounds.top()) {
        r.moveTop(bounds.top());
        if (r.bottom() > bounds.bottom())
            r.setHeight(bounds.height());
    } else if (r.bottom() > bounds.bottom()) {
        r.moveBottom(bounds.bottom());
        if (r.top() < bounds.top()) {
            r.setTop(bounds.top());
            r.setHeight(bounds.height());
        }
    }
    return r;
}

QRectF centeredSquare(const QRectF& rectangle)
{
    const qreal w = rectangle.width();
    const qreal h = rectangle.height();
    // Half of the surplus goes from each end of the longer side: 100 x 60 loses 20 left and right
    // and becomes 60 x 60.
    if (w > h)
        return rectangle.adjusted((w - h) / 2, 0, -(w - h) / 2, 0);
    return rectangle.adjusted(0, (h - w) / 2, 0, -(h - w) / 2);
}

QPolygonF rotatedRectPolygon(const QRectF& rectangle, qreal angle, const QPointF& centre)
{
    QTransform rotation;
    // A positive QTransform angle turns clockwise with y pointing down; negated, the angle counts
    // counter-clockwise as in QLineF. At 90 degrees, a point 10 to the right of the centre ends 10
    // above it.
    rotation.rotate(-angle);
    QPolygonF polygon(rectangle);
    for (QPointF& point : polygon)
        point = centre + rotation.map(point - centre);
    return polygon;
}
