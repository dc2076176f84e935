#pragma once

#include "ObserverNode.h"

#include <QByteArray>

// Reports changes of one named property of its target as targetChanged.
class PropertyObserverNode : public ObserverNode
{
    Q_OBJECT
public:
    PropertyObserverNode(ManagedObject* target, const QByteArray& propertyName);

    const QByteArray& propertyName() const { return mPropertyName; }
    void handleChangeEvent(ManagedObject* object, QEvent* event) override;

private:
    QByteArray mPropertyName;
};
