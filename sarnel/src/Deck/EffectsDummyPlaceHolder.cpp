/*
 * Draws a fixed-size picture as an empty slot and reports a press on it in screen coordinates,
 * leaving the reaction to whoever is connected to the signal.
 */
#include "Deck/EffectsDummyPlaceHolder.h"

#include "Deck/PluginLogoGraphicsWidget.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>

EffectsDummyPlaceHolder::EffectsDummyPlaceHolder(int position, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mPosition(position)
    , mImage(effectsDeckImage(position == 0 ? QStringLiteral(":/Mixer/PreFaderPlaceholder.png")
                                            : QStringLiteral(":/Mixer/PostFaderPlaceholder.png")))
{
    // The size is the same here and in boundingRect(), and the two must change together.
    resize(59, 177);
    setPreferredSize(59, 177);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRectF EffectsDummyPlaceHolder::boundingRect() const
{
    return QRectF(0, 0, 59, 177);
}

void EffectsDummyPlaceHolder::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->drawPixmap(0, 0, mImage);
}

void EffectsDummyPlaceHolder::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!boundingRect().contains(event->pos()) || !scene() || scene()->views().isEmpty()) {
        QGraphicsWidget::mousePressEvent(event);
        return;
    }
    // The point goes from item to scene, to view, to screen. With several views on the scene, the
    // first one sets the reported position.
    QGraphicsView* view = scene()->views().first();
    const QPoint inView = view->mapFromScene(mapToScene(event->pos()));
    event->accept();
    emit pressed(view->viewport()->mapToGlobal(inView));
}
