#pragma once

#include "NumericPropertyDescriptor.h"

#include <QMap>

// A float property: range from the value curve, units keyed by a power of ten, and
// significant digits for its text.
class FloatPropertyDescriptor : public NumericPropertyDescriptor
{
    Q_OBJECT
public:
    using Units = QMap<int, QString>;

    FloatPropertyDescriptor(const QString& displayName, float defaultValue, CurveStrategyPointer curve,
        int combiningBehavior, QObject* parent = nullptr);

    float minimum() const { return mMinimum; }
    float maximum() const { return mMaximum; }
    // Widens or narrows the range the curve gave (values are clamped to it); the curve stays.
    void setRange(float minimum, float maximum);
    const Units& units() const { return mUnits; }
    bool hasDefaultUnits() const { return mDefaultUnits; }
    void setUnits(const Units& units);
    int minimumDigits() const { return mMinimumDigits; }
    int digits() const { return mDigits; }
    void setDigits(int minimumDigits, int digits);

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
    QVariant offsetValue(
        const QVariant& otherValue, const QVariant& newValue, const QVariant& delta) const override;
    QVariant clampValue(const QVariant& value) const override;

    // The number without its unit, and the unit alone.
    virtual QString numberText(const QVariant& value) const;
    virtual QString unitText(const QVariant& value) const;

    // The exponent of the unit a value is shown in.
    int unitKey(double value) const;
    // The value in fixed notation with as many decimals as it needs (at most 6).
    QString formatNumber(double value) const;
    // The value scaled to its unit with d significant digits (automatic when negative).
    QString formatValue(double value, int digits, bool keepSpace, bool withUnit) const;

protected:
    // The width a text with d digits needs at most over the value curve's range.
    int textWidth(int digits, bool keepSpace) const;
    QString unitTextForKey(int key, bool keepSpace) const;

private:
    int estimate(
        int digits, int key, double low, double high, double smallest, double largest, bool keepSpace) const;
    QVariant convert(const QString& number, const QString& unit, bool* ok) const;

    float mMinimum;
    float mMaximum;
    Units mUnits;
    bool mDefaultUnits = true;
    int mMinimumDigits = 0;
    int mDigits = 3;
};

// Helpers shared by the float kinds.
namespace FloatText {
// Sets *ok (when given) and returns the value.
QVariant result(bool* ok, bool accepted, const QVariant& value);
// The value with a fixed number of decimals.
QString fixed(double value, int decimals);
} // namespace FloatText
