#include "ParameterProperty.h"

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
