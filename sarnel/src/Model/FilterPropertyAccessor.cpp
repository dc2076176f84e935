/*
 * Makes an effect property read-only while the current filter type has no use for it, by watching
 * the filter type through a second accessor and announcing the state whenever the type changes.
 */
#include "FilterPropertyAccessor.h"

#include "Model/MultibandEqEffect.h"

FilterPropertyAccessor::FilterPropertyAccessor(MultibandEqEffect* effect, const QByteArray& propertyName,
    const QByteArray& filterTypePropertyName, int role, QObject* parent)
    : AutomatablePropertyAccessor(effect, propertyName, parent)
    , mFilterTypeAccessor(effect->createPropertyAccessor(filterTypePropertyName, this))
    , mRole(role)
{
    connect(mFilterTypeAccessor, &PropertyAccessor::valueChanged, this,
        &FilterPropertyAccessor::updateForFilterTypeChanged);
}

bool FilterPropertyAccessor::appliesToFilterType() const
{
    const int type = mFilterTypeAccessor->value().toInt();
    if (type == MultibandEqEffect::Disabled)
        return false;
    switch (mRole) {
    // These range checks rely on the order of the filter type enumerators, so inserting or moving
    // one can change what is covered.
    case Quality:
        return (type >= MultibandEqEffect::Lowpass12dB && type <= MultibandEqEffect::Highpass48dB)
            || (type >= MultibandEqEffect::Peaking && type <= MultibandEqEffect::Allpass);
    case Gain:
        return MultibandEqEffect::filterTypeHasGain(type);
    default:
        return true;
    }
}

bool FilterPropertyAccessor::isReadOnly() const
{
    return !appliesToFilterType() || AutomatablePropertyAccessor::isReadOnly();
}

void FilterPropertyAccessor::updateForFilterTypeChanged()
{
    // Sent on each type change, even when the state stays the same.
    emit readOnlyChanged(isReadOnly());
}
