#pragma once

#include "Deck/DeckPanel.h"

class ManagedObject;

// The "Conditions" panel of a module's or region's trigger conditions.
class LogicDeckWidget : public DeckPanel
{
    Q_OBJECT
public:
    explicit LogicDeckWidget(ManagedObject* triggerable, QGraphicsItem* parent = nullptr);
    ~LogicDeckWidget() override;

    QObject* targetObject() const override;

private:
    ManagedObject* mTriggerable;
};
