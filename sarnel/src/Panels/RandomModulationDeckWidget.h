#pragma once

#include "Deck/ModulationDeckWidget.h"

#include <QList>

class DeckDialControl;
class DeckGridLayout;
class RandomizerModulator;

// The "Random" panel of an object's randomiser modulators: one amount dial per modulator, in
// their order. It edits several modulators at once, so it names none.
class RandomModulationDeckWidget : public ModulationDeckWidget
{
    Q_OBJECT
public:
    // Objects of the list that are not randomiser modulators are left out.
    explicit RandomModulationDeckWidget(const QList<ManagedObject*>& modulators, QGraphicsItem* parent = nullptr);

    ManagedObject* modulator() const override { return nullptr; }
    QList<ManagedObject*> modulators() const { return mModulators; }
    DeckGridLayout* grid() const { return mGrid; }
    QList<DeckDialControl*> dials() const { return mDials; }

private:
    DeckGridLayout* mGrid;
    QList<DeckDialControl*> mDials;
    QList<ManagedObject*> mModulators;
};
