/*
 * Puts an instrument's start offset on one dial, centred between two stretches; without an
 * instrument the panel stays empty and its dial null.
 */
#include "Panels/SeekDeckPanel.h"

#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/Module.h"
#include "Model/PluginSound.h"
#include "Model/SoundScatterer.h"

#include <QGraphicsLinearLayout>

SeekDeckPanel::SeekDeckPanel(Module* instrument, QGraphicsItem* parent)
    : DeckPanel(tr("Seek"), parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(15, 0, 15, 0);
    layout->addStretch();
    if (instrument) {
        mDial = addDialControl(instrument, "startOffset",
            styleColor(QStringLiteral("MixerDialBezel.TimeParameterColor")), 1);
        layout->addItem(mDial);
    }
    layout->addStretch();
    setLayout(layout);
}

// Plug-in and scatterer instruments are ruled out by their own casts after the general one. A null
// object fails the first cast and gives false.
bool SeekDeckPanel::showsFor(const QObject* instrument)
{
    return qobject_cast<const Module*>(instrument) && !qobject_cast<const PluginSound*>(instrument)
        && !qobject_cast<const SoundScatterer*>(instrument);
}
