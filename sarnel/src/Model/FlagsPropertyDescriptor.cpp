/*
 * Describes a property whose value is a set of named bits: it has no text form, so reading from
 * text is always refused, and clampValue limits values to the mask gathered from the names.
 */
#include "FlagsPropertyDescriptor.h"

FlagsPropertyDescriptor::FlagsPropertyDescriptor(
    const QString& displayName, unsigned int defaultValue, const FlagNames* flagNames, QObject* parent)
    : PropertyDescriptor(displayName, QVariant(defaultValue), parent)
    , mFlagNames(flagNames)
{
    if (mFlagNames) {
        for (auto it = mFlagNames->cbegin(); it != mFlagNames->cend(); ++it)
            mMask += it.key();
    }
}

QString FlagsPropertyDescriptor::valueToString(const QVariant&, int, bool) const
{
    return QStringLiteral("<...>");
}

QVariant FlagsPropertyDescriptor::valueFromString(const QString&, bool* ok) const
{
    if (ok)
        *ok = false;
    return QVariant();
}

QVariant FlagsPropertyDescriptor::clampValue(const QVariant& value) const
{
    // With bits 1, 2 and 8 named the mask is 11: 5 becomes 1, while 12 lies above the mask and
    // becomes 11.
    const unsigned int bits = value.toUInt();
    return QVariant(bits > mMask ? mMask : (bits & mMask));
}
