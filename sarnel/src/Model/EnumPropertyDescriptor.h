#pragma once

#include "NumericPropertyDescriptor.h"

#include <QStringList>

// A choice among named values first value, first value + 1, ... Not automatable. A reversed
// choice maps control positions from the last value down to the first.
class EnumPropertyDescriptor : public NumericPropertyDescriptor
{
    Q_OBJECT
public:
    EnumPropertyDescriptor(const QString& displayName, int defaultValue, const QStringList& valueNames,
        QObject* parent = nullptr);
    EnumPropertyDescriptor(const QString& displayName, int defaultValue, const QStringList& valueNames,
        bool reversed, QObject* parent = nullptr);
    // Plug-in parameters number their values from the parameter's minimum.
    EnumPropertyDescriptor(const QString& displayName, int defaultValue, const QStringList& valueNames,
        int firstValue, bool reversed = false, QObject* parent = nullptr);

    const QStringList& valueNames() const { return mValueNames; }
    int firstValue() const { return mFirstValue; }
    bool reversed() const { return mReversed; }
    // The value a control shows at a normalised position (0 to 1).
    int valueAtPosition(double position) const;

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
    QVariant clampValue(const QVariant& value) const override;

private:
    QStringList mValueNames;
    bool mReversed;
    int mFirstValue;
};
