#pragma once

#include "Deck/DeckPanel.h"

class ManagedObject;
class QMenu;

// The panel of one effect of a chain, titled with the effect's name; it keeps the effect
// alive while it exists. Effect panels add their controls after construction.
class EffectsUnitPanel : public DeckPanel
{
    Q_OBJECT
public:
    // The effect must be a live managed object.
    explicit EffectsUnitPanel(QObject* effect, QGraphicsItem* parent = nullptr);
    ~EffectsUnitPanel() override;

    QObject* targetObject() const override;
    // Entries of the panel's own in the unit's context menu; none here.
    virtual void addContextMenuActions(QMenu* menu) { Q_UNUSED(menu); }
    // Whether the effect can run: not when it lacks what it needs.
    virtual bool isEffectUsable() const;

private:
    ManagedObject* mEffect;
};
