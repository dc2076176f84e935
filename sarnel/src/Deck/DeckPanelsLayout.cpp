/*
 * Lays out deck panels in a row or column, each wrapped with its title label in a PanelContainer.
 * The layout holds containers while callers deal in panels, so lookups go through containerAt().
 * Inserting a panel creates its container, and removing it deletes both. Separator lines are
 * computed from the panels' current rectangles when painted.
 */
#include "Deck/DeckPanelsLayout.h"

#include "Deck/DeckPanel.h"
#include "Framework/SelectionTint.h"

#include <QFontMetricsF>
#include <QPainter>

DeckLabel::DeckLabel(const QString& text, int orientation, QGraphicsItem* parent)
    : SimpleLabelGraphicsItem(text, orientation == Qt::Vertical ? Vertical : Horizontal, parent)
{
    setColor(Qt::white);
    // The preferred length is measured from the text given here, in the label's font; the other
    // dimension is fixed at 15.
    const double length = QFontMetricsF(labelFont()).horizontalAdvance(text);
    if (orientation == Qt::Vertical) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
        setPreferredSize(15, length);
    } else {
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        setPreferredSize(length, 15);
    }
}

PanelContainer::PanelContainer(DeckPanel* panel, Qt::Orientation orientation, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mPanel(panel)
    , mLabel(new DeckLabel(panel->title(), orientation))
{
    // The inner layout runs across the deck's direction: in a horizontal deck the label stands
    // below its panel, in a vertical one beside it.
    auto* layout = new QGraphicsLinearLayout(orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(panel);
    layout->addItem(mLabel);
    setLayout(layout);
    // The label is a sibling of the panel, not its child, so hiding the panel would otherwise
    // leave the title showing.
    connect(panel, &QGraphicsObject::visibleChanged, this, &PanelContainer::updateLabelVisibility);
    connect(panel, &DeckPanel::titleChanged, mLabel, &SimpleLabelGraphicsItem::setText);
    updateLabelVisibility();
}

void PanelContainer::updateLabelVisibility()
{
    mLabel->setVisible(mPanel->isVisible());
}

DeckPanelsLayout::DeckPanelsLayout(Qt::Orientation orientation, QGraphicsLayoutItem* parent)
    : QGraphicsLinearLayout(orientation, parent)
{
    registerDeckPanelType();
    setSpacing(1);
    setContentsMargins(0, 0, 0, 0);
}

PanelContainer* DeckPanelsLayout::containerAt(int index) const
{
    QGraphicsLayoutItem* item = itemAt(index);
    // Null for an item that is not a container, which the loops below skip.
    return item ? dynamic_cast<PanelContainer*>(item) : nullptr;
}

void DeckPanelsLayout::insertPanel(int index, DeckPanel* panel)
{
    // The panel joins the layout's context before panelAdded is sent; directly connected slots run
    // before the new arrangement is activated.
    addChild(panel);
    auto* container = new PanelContainer(panel, orientation());
    insertItem(index, container);
    emit panelAdded(panel);
    activate();
}

void DeckPanelsLayout::addPanel(DeckPanel* panel)
{
    // The cap applies only here; insertPanel() called directly leaves the panel's height limit
    // alone.
    if (orientation() == Qt::Horizontal)
        panel->setMaximumHeight(kHorizontalPanelHeight);
    insertPanel(count(), panel);
}

void DeckPanelsLayout::removePanel(DeckPanel* panel)
{
    for (int i = 0; i < count(); ++i) {
        PanelContainer* container = containerAt(i);
        if (!container || container->panel() != panel)
            continue;
        removeAt(i);
        container->setParentItem(nullptr);
        // Sent while the panel still exists, so a directly connected slot can use the pointer.
        // Deleting the container then deletes the panel and label as its child items, and callers
        // must not use the panel afterwards.
        emit panelRemoved(panel);
        delete container;
        return;
    }
}

void DeckPanelsLayout::removeAllPanels()
{
    // Works from a copied list, because each removal shifts the layout's indexes.
    const QList<DeckPanel*> all = panels();
    for (DeckPanel* panel : all)
        removePanel(panel);
}

QList<DeckPanel*> DeckPanelsLayout::panels() const
{
    QList<DeckPanel*> list;
    for (int i = 0; i < count(); ++i) {
        if (PanelContainer* container = containerAt(i))
            list.append(container->panel());
    }
    return list;
}

QList<QLineF> DeckPanelsLayout::separatorLines(QGraphicsItem* unit) const
{
    QList<QLineF> lines;
    const QList<DeckPanel*> all = panels();
    // Starts at the second panel, so n panels give n - 1 lines and the first has none at its left.
    for (int i = 1; i < all.size(); ++i) {
        QRectF rect = unit->mapRectFromItem(all.at(i), all.at(i)->rect());
        rect.setLeft(rect.left() - 1);
        // The line stands 2 left of the panel and stops 3 short of each end: a panel at x 100 with
        // height 50 from y 0 gives (98, 3) to (98, 47).
        lines.append(QLineF(rect.topLeft() + QPointF(-1, 3), rect.bottomLeft() + QPointF(-1, -3)));
    }
    return lines;
}

void DeckPanelsLayout::paintSeparators(QPainter* painter, bool tinted, QGraphicsItem* unit) const
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(selectionTint(QColor(115, 115, 115), tinted), 1);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    for (const QLineF& line : separatorLines(unit))
        painter->drawLine(line);
}
