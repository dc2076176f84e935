#pragma once

#include <QGraphicsGridLayout>
#include <QGraphicsWidget>

// An empty graphics widget that pads deck layouts: 1 px wide, any height.
class SpacerGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit SpacerGraphicsWidget(QGraphicsItem* parent = nullptr);
};

// The grid of a deck's panels in two rows: one panel centred between spacers, two stacked, more
// staggered by one column, or paired (each bottom panel under the top one before it) when the
// pairing option is on and their number is even.
class DeckGridLayout : public QGraphicsGridLayout
{
public:
    explicit DeckGridLayout(int pairingOption = 0, QGraphicsLayoutItem* parent = nullptr);

    // Places the item at the position among the panels and arranges them anew.
    void insertItem(int position, QGraphicsLayoutItem* item);
    void addItem(QGraphicsLayoutItem* item) { insertItem(panelCount(), item); }
    void setHorizontalSpacing(qreal spacing);
    void setSpacing(qreal spacing);
    // The panels, spacers left out.
    int panelCount() const;

private:
    QList<QGraphicsLayoutItem*> takePanels();
    void arrange(const QList<QGraphicsLayoutItem*>& panels);
    void applySpacing();

    int mPairing;
    qreal mSpacing;
};
