/*
 * Puts a gate in front of a plug-in parameter: value() and isReadOnly() first run a subclass's
 * allows() test on a second parameter's current value. The subclasses supply that test and a slot
 * that hears the second value change and calls announceGateChange(). With no second parameter the
 * gate stays open and the base accessor answers.
 */
#include "Deck/SpatialiserPluginAccessors.h"

#include "Model/PluginParameters.h"
#include "Model/PropertyDescriptor.h"

// allows() is pure virtual at this level, so value() and isReadOnly() must not be called from this
// constructor.
GatedPluginParameterAccessor::GatedPluginParameterAccessor(
    PluginParameter* parameter, PluginParameter* control, QObject* parent)
    : AutomatablePropertyAccessor(parameter, QByteArrayLiteral("value"), parent)
    , mControl(control ? control->createPropertyAccessor(QByteArrayLiteral("value"), this) : nullptr)
{
}

QVariant GatedPluginParameterAccessor::value() const
{
    if (mControl && !allows(mControl->value())) {
        PropertyDescriptor* shown = descriptor();
        return shown ? shown->defaultValue() : QVariant();
    }
    return AutomatablePropertyAccessor::value();
}

bool GatedPluginParameterAccessor::isReadOnly() const
{
    if (mControl && !allows(mControl->value()))
        return true;
    return AutomatablePropertyAccessor::isReadOnly();
}

void GatedPluginParameterAccessor::announceGateChange()
{
    // Both results are worked out afresh, so the controlling accessor must already hold its new
    // value.
    emit readOnlyChanged(isReadOnly());
    emit valueChanged(value());
}

AttenuationPropertyAccessor::AttenuationPropertyAccessor(PluginParameter* factor, PluginParameter* mode, QObject* parent)
    : GatedPluginParameterAccessor(factor, mode, parent)
{
    if (mControl) {
        connect(mControl, &PropertyAccessor::valueChanged, this,
            &AttenuationPropertyAccessor::updateForAttenuationModeChange);
    }
}

void AttenuationPropertyAccessor::updateForAttenuationModeChange()
{
    announceGateChange();
}

DopplerPropertyAccessor::DopplerPropertyAccessor(PluginParameter* intensity, PluginParameter* enabled, QObject* parent)
    : GatedPluginParameterAccessor(intensity, enabled, parent)
{
    if (mControl)
        connect(mControl, &PropertyAccessor::valueChanged, this, &DopplerPropertyAccessor::updateForEnabledChange);
}

void DopplerPropertyAccessor::updateForEnabledChange()
{
    announceGateChange();
}
