#include "MixerStrip.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/MixerVCA.h"
#include "PropertyDescription.h"

QList<MixerVCA*> MixerStrip::masters() const
{
    return relationshipDestinations<MixerVCA>("masters");
}

void MixerStrip::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (name == "name")
        emit nameChanged(event->value().toString());
    else if (name == "color")
        emit colorChanged(event->value().toString());
    else if (name == "volume")
        emit volumeChanged(event->value().toFloat());
    AutomatableObject::propertyChanged(event);
}
