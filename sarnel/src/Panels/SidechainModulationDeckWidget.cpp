#include "Panels/SidechainModulationDeckWidget.h"

#include "ManagedObject.h"

SidechainModulationDeckWidget::SidechainModulationDeckWidget(ManagedObject* modulator, QGraphicsItem* parent)
    : ModulationDeckWidget(tr("Sidechain"), parent)
    , mModulator(modulator)
{
    mModulator->retain();
    setPreferredSize(60, 120);
}

SidechainModulationDeckWidget::~SidechainModulationDeckWidget()
{
    mModulator->release();
}

void SidechainModulationDeckWidget::setSidechains()
{
}
