#pragma once

#include "Deck/ModulationDeckWidget.h"

// The randomiser modulators of one object in one panel; it edits several, so it offers no
// removal of its own.
class RandomModulationDeckWidget : public ModulationDeckWidget
{
    Q_OBJECT
public:
    explicit RandomModulationDeckWidget(const QList<ManagedObject*>& modulators, QGraphicsItem* parent = nullptr);

    ManagedObject* modulator() const override { return nullptr; }
    QList<ManagedObject*> modulators() const { return mModulators; }

private:
    QList<ManagedObject*> mModulators;
};
