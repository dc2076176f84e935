#pragma once

#include <QIcon>
#include <QLineF>
#include <QObject>
#include <QPolygonF>
#include <QRectF>
#include <QSet>
#include <QSize>

class QAction;
class QFontMetrics;
class QGraphicsItem;
class QGraphicsScene;
class QMenu;
class QWidget;

// The path shortened to `width` pixels, keeping the file name whole when possible.
QString elidedPath(const QFontMetrics& metrics, const QString& path, int width);
// Selects exactly the given items of the scene.
void setSceneSelection(QGraphicsScene* scene, const QSet<QGraphicsItem*>& items);
// The first available size that fits within `maximum`; else the last; else `maximum`.
QPixmap bestIconPixmap(const QIcon& icon, const QSize& maximum, QIcon::Mode mode = QIcon::Normal, QIcon::State state = QIcon::Off);
// The segment of `length` centred on the line's midpoint, perpendicular to it.
QLineF perpendicularSegment(const QLineF& line, qreal length);
void centerOnScreen(QWidget* widget);
// The room a window has on its screen: the available area less the window manager's title bar above
// it; empty without a screen.
QSize roomOnScreen(const QWidget* widget);
// Keeps a window within its screen's room: a larger one (or one whose least size is larger) is made
// to fit, and one standing partly outside is moved in, so that its title bar and buttons stay in reach.
void fitOntoScreen(QWidget* window);

// Fits each dialog onto its screen as it shows (on small or scaled screens the tool's fixed dialog
// sizes, such as 460 x 720, are larger than the screen).
class DialogsOnScreen : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
void bringToFront(QWidget* widget);
// Runs the menu with its bottom edge at the item's (widget's) top-left corner.
QAction* execMenuAtGraphicsItem(QMenu* menu, QGraphicsItem* item);
QAction* execMenuAboveWidget(QMenu* menu, QWidget* widget);
// The menu of the widget's first action with a menu and this text, with or without its access
// key; null when none.
QMenu* findSubMenu(QWidget* widget, const QString& title);
// The text as it shows: a single "&" (the access key's mark) dropped, "&&" as one "&".
QString textWithoutAccessKey(const QString& text);
// The rectangle moved, and when wider or higher narrowed, to lie inside the bounds.
QRectF constrainRectInto(const QRectF& rectangle, const QRectF& bounds);
// The largest square centred in the rectangle.
QRectF centeredSquare(const QRectF& rectangle);
// The rectangle as a closed polygon rotated by minus `angle` degrees about `centre`.
QPolygonF rotatedRectPolygon(const QRectF& rectangle, qreal angle, const QPointF& centre);
