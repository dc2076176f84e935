#include "Panels/SeekDeckPanel.h"

#include "Deck/BuiltInEffectPanels.h"
#include "Deck/DialControl.h"

#include <QGraphicsLinearLayout>

SeekDeckPanel::SeekDeckPanel(QObject* instrument, QGraphicsItem* parent)
    : DeckPanel(QObject::tr("Seek"), parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical, this);
    layout->setContentsMargins(15, 0, 15, 0);
    layout->addStretch();
    layout->addItem(addDialControl(instrument, "startOffset", timeBezelColor(), DeckDialControl::Large));
    layout->addStretch();
}
