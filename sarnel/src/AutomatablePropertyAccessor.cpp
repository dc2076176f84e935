#include "AutomatablePropertyAccessor.h"

#include "Model/AutomatableObject.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationTrack.h"
#include "Model/PropertyDescriptor.h"

AutomatablePropertyAccessor::AutomatablePropertyAccessor(
    AutomatableObject* object, const QByteArray& propertyName, QObject* parent)
    : PropertyAccessor(object, propertyName, parent)
{
}

AutomationTrack* AutomatablePropertyAccessor::automatedTrack() const
{
    auto* automatable = qobject_cast<AutomatableObject*>(object());
    AutomationTrack* track = automatable
        ? automatable->automationTrackForProperty(QString::fromLatin1(propertyName()))
        : nullptr;
    return track && !track->parametersWithAutomationCurves().isEmpty() ? track : nullptr;
}

void AutomatablePropertyAccessor::storeEditStartValue()
{
    PropertyAccessor::storeEditStartValue();
    if (AutomationTrack* track = automatedTrack()) {
        for (AutomationCurve* curve : track->automationCurves())
            curve->beginOffsetDrag();
    }
}

void AutomatablePropertyAccessor::writeValue(const QVariant& value)
{
    AutomationTrack* track = automatedTrack();
    if (!track) {
        PropertyAccessor::writeValue(value);
        return;
    }
    PropertyDescriptor* propertyDescriptor = descriptor();
    const QVariant constrained = propertyDescriptor ? propertyDescriptor->clampValue(value) : value;
    for (AutomationCurve* curve : track->automationCurves())
        curve->offsetFromDragStart(constrained.toFloat());
}
