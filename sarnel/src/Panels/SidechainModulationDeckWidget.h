#pragma once

#include "Deck/ModulationDeckWidget.h"

// The panel of one side-chain modulator.
class SidechainModulationDeckWidget : public ModulationDeckWidget
{
    Q_OBJECT
public:
    explicit SidechainModulationDeckWidget(ManagedObject* modulator, QGraphicsItem* parent = nullptr);
    ~SidechainModulationDeckWidget() override;

    ManagedObject* modulator() const override { return mModulator; }

public slots:
    void setSidechains();

private:
    ManagedObject* mModulator;
};
