#include "Controls/ControlGraphicsWidget.h"

#include "AutomatablePropertyAccessor.h"

ControlGraphicsWidget::ControlGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
}

void ControlGraphicsWidget::updateBulkEditModel(BulkEditModel* model)
{
    for (PropertyAccessor* accessor : propertyAccessors())
        accessor->setBulkEditModel(model);
}

void ControlGraphicsWidget::updateSnapshot(Snapshot* snapshot)
{
    for (PropertyAccessor* accessor : propertyAccessors()) {
        if (auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(accessor))
            automatable->setActiveSnapshot(snapshot);
    }
}
