/*
 * Draws a rounded translucent frame behind a group of controls and, if pressable, turns left
 * presses into a signal. The two factory methods wrap either a ready layout or a single widget.
 */
#include "Deck/DeckPanelGroupWidget.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

DeckPanelGroupWidget::DeckPanelGroupWidget(bool pressable, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mPressable(pressable)
{
}

DeckPanelGroupWidget* DeckPanelGroupWidget::createForLayout(QGraphicsLayout* layout)
{
    // The group has no parent item yet, so the caller must place it; it owns the layout from here
    // on.
    auto* group = new DeckPanelGroupWidget(false);
    group->setLayout(layout);
    return group;
}

DeckPanelGroupWidget* DeckPanelGroupWidget::createForItem(QGraphicsWidget* widget, bool pressable, QGraphicsItem* parent)
{
    auto* group = new DeckPanelGroupWidget(pressable, parent);
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    // The margin leaves a visible rim: a 40 by 20 widget gives a 44 by 24 group.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(6);
    layout->addItem(widget);
    group->setLayout(layout);
    return group;
}

void DeckPanelGroupWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Other buttons, and all presses on a group that is not pressable, get the default handling.
    if (mPressable && event->button() == Qt::LeftButton) {
        emit pressed();
        event->accept();
        return;
    }
    QGraphicsWidget::mousePressEvent(event);
}

void DeckPanelGroupWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // White at about 43 percent opacity when highlighted, about 20 percent otherwise.
    painter->setBrush(QColor(255, 255, 255, highlighted ? 110 : 50));
    painter->drawRoundedRect(rect(), 4, 4);
}
