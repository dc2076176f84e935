#include "ParameterProperty.h"

#include "Model/GameParameter.h"
#include "Model/PropertyDescriptor.h"
#include "Parameter.h"

Parameter* ParameterProperty::parameter() const
{
    const QList<Parameter*> parameters = relationshipDestinations<Parameter>("parameter");
    return parameters.isEmpty() ? nullptr : parameters.first();
}

void ParameterProperty::setAutoMapped(bool autoMapped)
{
    if (autoMapped == mAutoMapped)
        return;
    mAutoMapped = autoMapped;
    emit autoMappingChanged(autoMapped);
}

void ParameterProperty::refreshPositionDescriptor()
{
    auto* tested = qobject_cast<GameParameter*>(parameter());
    PropertyDescriptor* descriptor = tested ? tested->valueDescriptor() : nullptr;
    if (!descriptor)
        return;
    // Ours, so that it goes with this property whichever of the two goes first.
    descriptor->setParent(this);
    descriptorSet().replace("position", descriptor);
}

void ParameterProperty::enteredGraph()
{
    AutomatableObject::enteredGraph();
    refreshPositionDescriptor();
}
