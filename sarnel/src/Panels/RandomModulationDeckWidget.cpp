/*
 * Fills the "Random" panel with one small dial in a grid for each randomiser modulator in the
 * list, centred vertically between two stretches.
 */
#include "Panels/RandomModulationDeckWidget.h"

#include "Deck/DeckGridLayout.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/RandomizerModulator.h"

#include <QGraphicsLinearLayout>

RandomModulationDeckWidget::RandomModulationDeckWidget(
    const QList<ManagedObject*>& modulators, QGraphicsItem* parent)
    : ModulationDeckWidget(tr("Random"), parent)
    , mGrid(new DeckGridLayout(false))
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 6, 0);
    mGrid->setHorizontalSpacing(15);
    mGrid->setVerticalSpacing(12);
    mGrid->setContentsMargins(6, 12, 6, 12);
    layout->addStretch();
    layout->addItem(mGrid);
    layout->addStretch();
    setLayout(layout);
    const QColor colour = styleColor(QStringLiteral("MixerDialBezel.DefaultParameterColor"));
    for (ManagedObject* object : modulators) {
        auto* modulator = qobject_cast<RandomizerModulator*>(object);
        if (!modulator)
            continue;
        // Both lists grow together, and only after the cast has passed, so a dial and its
        // modulator share an index: from [A, other, B] each list gets two entries, with B's at
        // index 1.
        mModulators << modulator;
        DeckDialControl* dial = addDialControl(modulator, "amount", colour, 0);
        mDials.append(dial);
        mGrid->insertItem(mGrid->arrangedItems().size(), dial);
    }
}
