#pragma once

#include <QGraphicsWidget>

class QGraphicsLayout;

// A light translucent frame around a group of controls in a panel; a pressable one reports
// left presses.
class DeckPanelGroupWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit DeckPanelGroupWidget(bool pressable, QGraphicsItem* parent = nullptr);

    // A group that is not pressable and takes the layout as its own.
    static DeckPanelGroupWidget* createForLayout(QGraphicsLayout* layout);
    // A group holding the widget in its own row (margins 2, spacing 6).
    static DeckPanelGroupWidget* createForItem(QGraphicsWidget* widget, bool pressable, QGraphicsItem* parent = nullptr);

    bool isPressable() const { return mPressable; }
    // Written by the owning panel, which repaints the group.
    bool highlighted = false;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void pressed();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    const bool mPressable;
};
