/*
 * Shows a send's level on one dial with a widened caption, centred vertically between two
 * stretches; without a send no dial is made and `levelDial` gives null.
 */
#include "Panels/SendEffectPanel.h"

#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/MixerSend.h"

#include <QGraphicsLinearLayout>

SendEffectPanel::SendEffectPanel(MixerSend* send, QGraphicsItem* parent)
    : EffectsUnitPanel(send, parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(0);
    layout->addStretch();
    if (send) {
        mDial = addDialControl(send, "level", styleColor(QStringLiteral("MixerReturnColor")), 1);
        mDial->setWidenedCaption();
        layout->addItem(mDial);
    }
    layout->addStretch();
    setLayout(layout);
}
