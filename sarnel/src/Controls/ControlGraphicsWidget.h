#pragma once

#include "Controls/ControlContext.h"

#include <QGraphicsWidget>
#include <QList>

#include "PropertyAccessor.h"

// The base of the controls that show and edit model properties: a graphics widget that carries
// the control context and hands its bulk-edit model and snapshot to the accessors it holds.
class ControlGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit ControlGraphicsWidget(QGraphicsItem* parent = nullptr);

    virtual QList<PropertyAccessor*> propertyAccessors() const = 0;

    void updateBulkEditModel(BulkEditModel* model) override;
    void updateSnapshot(Snapshot* snapshot) override;
};
