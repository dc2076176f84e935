/*
 * Paints two rounded graphics items, a filled panel and a dashed placeholder that reports left
 * presses; both save and restore the painter, so their settings do not leak into other drawing.
 */
#include "Editor/EncodingSettingPanels.h"

#include "Framework/SelectionTint.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

RoundedRectGraphicsWidget::RoundedRectGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Like the pen and radius setters, this asks for a repaint without announcing a geometry change,
// since none of the three alters the rectangle the item occupies.
void RoundedRectGraphicsWidget::setBrush(const QBrush& brush)
{
    mBrush = brush;
    update();
}

void RoundedRectGraphicsWidget::setPen(const QPen& pen)
{
    mPen = pen;
    update();
}

void RoundedRectGraphicsWidget::setRadius(double radius)
{
    mRadius = radius;
    update();
}

void RoundedRectGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(mBrush);
    painter->setPen(mPen);
    QRectF area = rect();
    // A drawn outline stays inside the rectangle.
    if (mPen.style() != Qt::NoPen) {
        // Qt centres a stroke on its path, so half of the width would fall outside. With a pen 2
        // wide, a rectangle of 100 by 40 at (0, 0) is drawn as 98 by 38 at (1, 1), and the stroke
        // reaches exactly to the original edges.
        const qreal half = mPen.widthF() / 2.0;
        area.adjust(half, half, -half, -half);
    }
    painter->drawRoundedRect(area, mRadius, mRadius, Qt::AbsoluteSize);
    painter->restore();
}

PlaceholderEncodingSettingWidget::PlaceholderEncodingSettingWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
}

QString PlaceholderEncodingSettingWidget::text()
{
    return QCoreApplication::translate("PlaceholderEncodingSettingWidget",
                                       "Click to add a custom platform encoding setting");
}

void PlaceholderEncodingSettingWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(styleColor(QStringLiteral("Assets.Encoding.Color")), 1.5, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(boundingRect(), 4.0, 4.0);
    QFont font(QStringLiteral("Droid Serif"));
    font.setPixelSize(10);
    font.setWeight(QFont::Light);
    font.setItalic(true);
    painter->setFont(font);
    painter->drawText(boundingRect(), Qt::AlignCenter, text());
    painter->restore();
}

void PlaceholderEncodingSettingWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored press is passed on by the scene to the items beneath, so other buttons still
        // reach whatever lies under the placeholder.
        event->ignore();
        return;
    }
    event->accept();
    emit placeholderClicked();
}
