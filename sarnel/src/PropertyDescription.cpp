#include "PropertyDescription.h"

#include "DataTypeConversion.h"
#include "Entity.h"

void PropertyDescription::resolve(const Entity& owner)
{
    // A resolved default is already converted (converting again would, for instance,
    // decode Base64 bytes twice), so a copied description only takes its new index.
    const bool wasResolved = index >= 0;
    index = owner.propertyIndex(name);
    if (wasResolved)
        return;
    if (defaultValue.isNull() || defaultValue.toString().isEmpty())
        defaultValue = QVariant();
    else
        defaultValue = convertToDataType(dataType, defaultValue);
}
