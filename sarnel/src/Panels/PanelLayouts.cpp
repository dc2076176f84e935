/*
 * Small factories for the layouts and caption labels of the deck panels; both return objects
 * without a parent, for the caller to place.
 */
#include "Panels/PanelLayouts.h"

#include "Controls/SimpleLabelGraphicsItem.h"

#include <QGraphicsLinearLayout>

QGraphicsLinearLayout* newLinearLayout(Qt::Orientation orientation, qreal spacing, const QMarginsF& margins)
{
    auto* layout = new QGraphicsLinearLayout(orientation);
    layout->setContentsMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
    layout->setSpacing(spacing);
    return layout;
}

SimpleLabelGraphicsItem* newSmallLabel(const QString& text)
{
    auto* label = new SimpleLabelGraphicsItem(text);
    // Starting from the label's own font keeps its family and weight; only the size changes.
    QFont font = label->labelFont();
    font.setPixelSize(10);
    label->setLabelFont(font);
    return label;
}
