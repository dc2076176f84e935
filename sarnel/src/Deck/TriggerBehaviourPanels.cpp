#include "Deck/TriggerBehaviourPanels.h"

#include "Deck/DeckControls.h"

#include <QGraphicsLinearLayout>

QuantizationDeckPanel::QuantizationDeckPanel(QObject* object, QGraphicsItem* parent)
    : DeckPanel(QObject::tr("Quantization"), parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal, this);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->addStretch();
    layout->addItem(addDropdownControl(object, "quantizationInterval"));
    layout->addStretch();
}
