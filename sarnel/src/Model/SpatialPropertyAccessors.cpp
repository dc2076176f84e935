/*
 * Lets the extent mode override what is shown for the sound size and the minimum extent. Each
 * accessor watches the mode through a helper accessor and announces a new value and read-only
 * state when it changes. The stored property is left alone and shows through only in the user
 * mode.
 */
#include "SpatialPropertyAccessors.h"

#include "Model/SpatialEffects.h"

// The helper accessors come from the effect itself and have this object as parent, so they are
// destroyed with it.
SoundSizePropertyAccessor::SoundSizePropertyAccessor(SpatialEffect* effect, QObject* parent)
    : AutomatablePropertyAccessor(effect, "soundSize", parent)
    , mExtentMode(effect->createPropertyAccessor("extentMode", this))
    , mMinimumDistance(effect->createPropertyAccessor("minimumDistance", this))
{
    connect(mExtentMode, &PropertyAccessor::valueChanged, this, &SoundSizePropertyAccessor::updateForExtentModeChange);
    connect(mMinimumDistance, &PropertyAccessor::valueChanged, this,
        &SoundSizePropertyAccessor::updateForMinimumDistanceChange);
}

QVariant SoundSizePropertyAccessor::value() const
{
    switch (mExtentMode->value().toInt()) {
    case SpatialEffect::ExtentAuto:
        // A minimum distance of 1.5 shows as a size of 3.
        return QVariant(2.0f * mMinimumDistance->value().toFloat());
    case SpatialEffect::ExtentOff:
        return QVariant(0);
    default:
        return AutomatablePropertyAccessor::value();
    }
}

bool SoundSizePropertyAccessor::isReadOnly() const
{
    // The user mode alone is not enough: the base class can still make the property read-only.
    return mExtentMode->value().toInt() != SpatialEffect::ExtentUser || AutomatablePropertyAccessor::isReadOnly();
}

void SoundSizePropertyAccessor::updateForExtentModeChange()
{
    // The stored property has not changed, so nothing else would tell listeners that the shown
    // value now has another source.
    emit readOnlyChanged(isReadOnly());
    emit valueChanged(value());
}

void SoundSizePropertyAccessor::updateForMinimumDistanceChange()
{
    // Sent in every mode, although the value depends on the minimum distance only in the automatic
    // one; otherwise listeners get the same value again.
    emit valueChanged(value());
}

MinimumExtentPropertyAccessor::MinimumExtentPropertyAccessor(SpatialEffect* effect, QObject* parent)
    : AutomatablePropertyAccessor(effect, "minimumExtent", parent)
    , mExtentMode(effect->createPropertyAccessor("extentMode", this))
{
    connect(mExtentMode, &PropertyAccessor::valueChanged, this,
        &MinimumExtentPropertyAccessor::updateForExtentModeChange);
}

QVariant MinimumExtentPropertyAccessor::value() const
{
    if (mExtentMode->value().toInt() == SpatialEffect::ExtentUser)
        return AutomatablePropertyAccessor::value();
    // Covers the automatic mode as well as the off mode.
    return QVariant(0);
}

bool MinimumExtentPropertyAccessor::isReadOnly() const
{
    return mExtentMode->value().toInt() != SpatialEffect::ExtentUser;
}

void MinimumExtentPropertyAccessor::updateForExtentModeChange()
{
    emit readOnlyChanged(isReadOnly());
    emit valueChanged(value());
}
