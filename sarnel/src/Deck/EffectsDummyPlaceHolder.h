#pragma once

#include <QGraphicsWidget>
#include <QPixmap>

// The empty slot drawn in front of a bus fader (position 0) or after it (position 1) while no
// effect stands there; a press asks for the deck's menu at the pressed screen position.
class EffectsDummyPlaceHolder : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit EffectsDummyPlaceHolder(int position, QGraphicsItem* parent = nullptr);

    int position() const { return mPosition; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void pressed(const QPoint& globalPosition);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int mPosition;
    QPixmap mImage;
};
