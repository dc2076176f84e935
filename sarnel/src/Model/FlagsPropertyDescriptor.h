#pragma once

#include "PropertyDescriptor.h"

#include <QMap>

// A set of bits named by a map from bit value to name (kept, not owned).
class FlagsPropertyDescriptor : public PropertyDescriptor
{
public:
    using FlagNames = QMap<unsigned int, QString>;

    FlagsPropertyDescriptor(const QString& displayName, unsigned int defaultValue, const FlagNames* flagNames,
        QObject* parent = nullptr);

    const FlagNames* flagNames() const { return mFlagNames; }
    unsigned int mask() const { return mMask; }

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
    QVariant clampValue(const QVariant& value) const override;

private:
    const FlagNames* mFlagNames;
    unsigned int mMask = 0;
};
