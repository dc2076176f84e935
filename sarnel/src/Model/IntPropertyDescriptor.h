/*
 * Describes an integer property by limits, an infinity flag and a unit that are fixed at
 * construction; the text, parsing and clamping methods all read these same four fields.
 */
#pragma once

#include "NumericPropertyDescriptor.h"

// Whole numbers in [minimum, maximum]; with infinity allowed, maximum + 1 stands for
// "oo" (no limit).
class IntPropertyDescriptor : public NumericPropertyDescriptor
{
    Q_OBJECT
public:
    // The unit text is appended to the number as it stands, so a space between them has to be part
    // of it.
    IntPropertyDescriptor(const QString& displayName, unsigned int defaultValue, int minimum, int maximum,
        bool infinityAllowed, const QString& unitText, QObject* parent = nullptr);

    int minimum() const { return mMinimum; }
    int maximum() const { return mMaximum; }
    bool isInfinityAllowed() const { return mInfinityAllowed; }
    QString unitText() const { return mUnitText; }

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
    QVariant offsetValue(
        const QVariant& otherValue, const QVariant& newValue, const QVariant& delta) const override;
    QVariant clampValue(const QVariant& value) const override;

private:
    // Takes a number and unit already separated by valueFromString; an empty unit is accepted.
    QVariant convert(const QString& number, const QString& unit, bool* ok) const;

    int mMinimum;
    int mMaximum;
    bool mInfinityAllowed;
    QString mUnitText;
};
