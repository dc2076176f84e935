#pragma once

#include "Deck/DeckPanel.h"

class ManagedObject;

// The base of the modulator panels of a modulation drawer: a right click offers to remove the
// panel's modulator.
class ModulationDeckWidget : public DeckPanel
{
    Q_OBJECT
public:
    using DeckPanel::DeckPanel;

    // The modulator edited; none for panels that show several.
    virtual ManagedObject* modulator() const = 0;
    // The menu a right click shows, owned by the caller; none without a modulator.
    QMenu* createContextMenu();

public slots:
    void removeModulator();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
};
