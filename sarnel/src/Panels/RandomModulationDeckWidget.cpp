#include "Panels/RandomModulationDeckWidget.h"

RandomModulationDeckWidget::RandomModulationDeckWidget(const QList<ManagedObject*>& modulators, QGraphicsItem* parent)
    : ModulationDeckWidget(tr("Random"), parent)
    , mModulators(modulators)
{
    setPreferredSize(60, 120);
}
