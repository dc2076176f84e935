/*
 * Turns float values into short texts with scaled units and reads such texts back. For output,
 * unitKey picks a power of ten from mUnits, formatValue divides by it and rounds, and
 * valueToString chooses the number of digits with the help of textWidth. For input,
 * valueFromString splits a text into number and unit, and convert multiplies by the unit's power
 * of ten. The curve gives the first range and still drives textWidth and offsetValue after
 * setRange has changed the limits that clampValue uses.
 */
#include "FloatPropertyDescriptor.h"

#include "TypedNumber.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace FloatText {

QVariant result(bool* ok, bool accepted, const QVariant& value)
{
    if (ok)
        *ok = accepted;
    return value;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace FloatText

FloatPropertyDescriptor::FloatPropertyDescriptor(const QString& displayName, float defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : NumericPropertyDescriptor(displayName, QVariant(defaultValue), curve, combiningBehavior, parent)
    , mMinimum(curveStrategyMinimum(curve))
    , mMaximum(curveStrategyMaximum(curve))
{
    // With these defaults and three digits 1500 shows as 1.50k. setUnits replaces the whole map
    // and clears mDefaultUnits, on which numberText and unitText depend.
    mUnits.insert(0, QString());
    mUnits.insert(3, QStringLiteral("k"));
}

void FloatPropertyDescriptor::setUnits(const Units& units)
{
    mUnits = units;
    mDefaultUnits = false;
}

void FloatPropertyDescriptor::setDigits(int minimumDigits, int digits)
{
    mMinimumDigits = minimumDigits;
    mDigits = digits;
}

int FloatPropertyDescriptor::unitKey(double value) const
{
    if (mUnits.isEmpty())
        return 0;
    const double magnitude = std::fabs(value);
    // The map iterates by rising key, so the last key whose power of ten does not exceed the
    // magnitude wins: with keys 0 and 3, 999 gives 0 and 1000 gives 3. A magnitude below the first
    // power still gets the first key.
    auto it = mUnits.cbegin();
    int key = it.key();
    for (++it; it != mUnits.cend(); ++it) {
        if (std::pow(10.0, it.key()) > magnitude)
            break;
        key = it.key();
    }
    return key;
}

QString FloatPropertyDescriptor::formatNumber(double value) const
{
    const int a = unitKey(value);
    double b = value;
    int decimals = 6;
    // Finds the fewest decimals that leave an error of at most 10^(a-5); b is the value times
    // 10^c, so the tolerance grows with c. For 0.25 and a = 0, 0.25 and 2.5 are too far from whole
    // numbers but 25 is exact, which gives two decimals. For 1/3 the search ends at five.
    for (int c = 0; c <= 5; ++c) {
        const double r = static_cast<double>(qRound64(b));
        if (std::fabs(b - r) <= std::pow(10.0, a + c - 5)) {
            decimals = c;
            break;
        }
        b *= 10.0;
    }
    return FloatText::fixed(value, decimals);
}

QString FloatPropertyDescriptor::unitTextForKey(int key, bool keepSpace) const
{
    QString text = mUnits.value(key);
    if (!keepSpace)
        text.remove(QLatin1Char(' '));
    return text;
}

QString FloatPropertyDescriptor::formatValue(double value, int digits, bool keepSpace, bool withUnit) const
{
    const int key = unitKey(value);
    double x = value / std::pow(10.0, key);
    QString text;
    if (digits < 0) {
        text = formatNumber(x);
    } else {
        // Digits before the point count towards the total: with 3 digits, 440 gets no decimals,
        // 44.1 gets one and 4.41 gets two. They are never dropped, so 440 with 1 digit stays 440.
        const double magnitude = std::fabs(x);
        if (magnitude >= 100.0) {
            text = FloatText::fixed(x, std::max(digits - 3, 0));
        } else if (magnitude >= 10.0) {
            text = FloatText::fixed(x, std::max(digits - 2, 0));
        } else {
            const int decimals = std::max(digits - 1, 0);
            // A value that rounds to zero shows as zero, never as a negative zero.
            if (qRound64(x * std::pow(10.0, decimals)) == 0)
                x = 0.0;
            text = FloatText::fixed(x, decimals);
        }
    }
    if (withUnit)
        text += unitTextForKey(key, keepSpace);
    return text;
}

int FloatPropertyDescriptor::estimate(
    int digits, int key, double low, double high, double smallest, double largest, bool keepSpace) const
{
    const double scale = std::pow(10.0, key);
    const double lo = std::min(smallest, low) / scale;
    const double hi = std::max(largest, high) / scale;
    int count = digits;
    // Places are added to the digits for a sign if the curve reaches below zero, and for the point
    // if the smallest magnitude is low enough to be shown with decimals.
    if (curveStrategyMinimum(valueCurve()) < 0.0f)
        ++count;
    if (std::pow(10.0, digits - 1) > lo) {
        ++count;
        if (1.0 > lo)
            ++count;
    }
    double extra = -HUGE_VAL;
    const double highDigits = std::floor(std::log10(hi));
    const double lowDigits = std::floor(-std::log10(lo));
    // The logarithm of zero is infinite, so a bound of zero is left out here; otherwise only
    // places beyond the digits already counted are added.
    if (std::isfinite(highDigits))
        extra = highDigits;
    if (std::isfinite(lowDigits))
        extra = std::max(extra, lowDigits);
    if (std::isfinite(extra))
        count += std::max(0, static_cast<int>(extra) - digits);
    count += unitTextForKey(key, keepSpace).length();
    return count;
}

int FloatPropertyDescriptor::textWidth(int digits, bool keepSpace) const
{
    if (mUnits.isEmpty())
        return 0;
    const double minimum = curveStrategyMinimum(valueCurve());
    const double maximum = curveStrategyMaximum(valueCurve());
    // These are magnitudes, as estimate counts the sign itself: -60..12 gives smallest 0 and
    // largest 60, and -60..-6 gives 6 and 60.
    double smallest = 0.0;
    if (minimum >= 0.0)
        smallest = minimum;
    else if (maximum <= 0.0)
        smallest = -maximum;
    double largest;
    if (minimum >= 0.0)
        largest = maximum;
    else if (maximum > 0.0)
        largest = std::max(maximum, -minimum);
    else
        largest = -minimum;

    const QList<int> keys = mUnits.keys();
    int first = 0;
    for (int i = 0; i < keys.size(); ++i) {
        if (largest > keys.at(i))
            first = i;
    }
    int last = keys.size() - 1;
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i) > smallest) {
            last = i;
            break;
        }
    }
    int width = 0;
    double high = largest;
    // Walk from the key of the largest magnitude down to the key of the smallest one;
    // each key covers the values from its power of ten up to the previous bound.
    for (int place = first; place >= last; --place) {
        const int key = keys.at(place);
        const double power = std::pow(10.0, key);
        const double low = std::max(std::trunc(power), std::trunc(smallest));
        width = std::max(width, estimate(digits, key, low, high, smallest, largest, keepSpace));
        if (low >= power || place == last)
            break;
        high = power;
    }
    return width;
}

QString FloatPropertyDescriptor::valueToString(const QVariant& value, int maximumLength, bool keepSpace) const
{
    const double x = value.toDouble();
    if (maximumLength == 0)
        return formatValue(x, mDigits, keepSpace, true);
    if (maximumLength < 0)
        return formatValue(x, -1, keepSpace, true);
    if (mDigits < mMinimumDigits)
        return formatValue(x, mMinimumDigits, false, true);
    // The fit is tested for the curve's range, not for x, so the number of digits stays the same
    // while the value moves. If even mMinimumDigits does not fit, the unit loses its space and the
    // text may still exceed maximumLength.
    for (int d = mDigits; d >= mMinimumDigits; --d) {
        if (textWidth(d, keepSpace) <= maximumLength)
            return formatValue(x, d, keepSpace, true);
    }
    return formatValue(x, mMinimumDigits, false, true);
}

QVariant FloatPropertyDescriptor::convert(const QString& number, const QString& unit, bool* ok) const
{
    bool numberOk = false;
    const double x = number.toDouble(&numberOk);
    // "nan" and "inf" read as numbers, which no range holds (a NaN would clamp to the maximum).
    if (!numberOk || !std::isfinite(x))
        return FloatText::result(ok, false, QVariant(0.0f));
    // Exact spelling goes first so that units differing only in case, such as m and M, stay apart;
    // the last loop then forgives case. In between, a bare number is taken unscaled if the map has
    // no unit with an empty name.
    for (auto it = mUnits.cbegin(); it != mUnits.cend(); ++it) {
        if (it.value().simplified() == unit)
            return FloatText::result(ok, true, QVariant(static_cast<float>(x * std::pow(10.0, it.key()))));
    }
    if (unit.isEmpty())
        return FloatText::result(ok, true, QVariant(static_cast<float>(x)));
    for (auto it = mUnits.cbegin(); it != mUnits.cend(); ++it) {
        if (it.value().simplified().compare(unit, Qt::CaseInsensitive) == 0)
            return FloatText::result(ok, true, QVariant(static_cast<float>(x * std::pow(10.0, it.key()))));
    }
    return FloatText::result(ok, false, QVariant(0.0f));
}

QVariant FloatPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    const QString simplified = typedNumberNotation(text).simplified();
    const QStringList parts = simplified.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return FloatText::result(ok, false, QVariant(0.0f));
    if (parts.size() == 2)
        return convert(parts.at(0), parts.at(1), ok);
    // A word that is a number as a whole is taken before a unit is looked for, so 1e3 is 1000 and
    // not 1 with a unit e3.
    bool isNumber = false;
    parts.at(0).toFloat(&isNumber);
    if (isNumber)
        return convert(parts.at(0), QString(), ok);
    static const QRegularExpression unitStart(QStringLiteral("[^0-9^.^-]"));
    const int index = parts.at(0).indexOf(unitStart);
    // Only number characters, yet not a number, as in 1.2.3.
    if (index < 0)
        return FloatText::result(ok, false, QVariant(0.0f));
    return convert(parts.at(0).left(index), parts.at(0).mid(index), ok);
}

QVariant FloatPropertyDescriptor::offsetValue(
    const QVariant& otherValue, const QVariant& newValue, const QVariant& delta) const
{
    const CurveStrategyPointer& curve = valueCurve();
    if (!curve)
        return QVariant(0.0f);
    // The other value moves by the same distance along the curve as the edited one; newValue minus
    // delta gives back where the edit began. On a straight curve an edit from 6 to 10 takes 20 to
    // 24.
    const float newPosition = curve->positionAt(newValue.toFloat());
    const float startPosition = curve->positionAt(newValue.toFloat() - delta.toFloat());
    const float otherPosition = curve->positionAt(otherValue.toFloat());
    return QVariant(curve->valueAt(newPosition - startPosition + otherPosition));
}

void FloatPropertyDescriptor::setRange(float minimum, float maximum)
{
    mMinimum = minimum;
    mMaximum = maximum;
}

QVariant FloatPropertyDescriptor::clampValue(const QVariant& value) const
{
    // The maximum is applied first, so the minimum wins if it is the larger of the two.
    return QVariant(std::max(mMinimum, std::min(mMaximum, value.toFloat())));
}

QString FloatPropertyDescriptor::numberText(const QVariant& value) const
{
    // With the default units the k is part of the number text, so unitText stays empty. With units
    // set by setUnits, 2000 under a kHz unit splits into 2 and the unit's name, its leading space
    // kept.
    if (mDefaultUnits)
        return valueToString(value, 1, false);
    return formatValue(value.toDouble(), 0, false, false);
}

QString FloatPropertyDescriptor::unitText(const QVariant& value) const
{
    if (mDefaultUnits)
        return QString();
    return mUnits.value(unitKey(value.toDouble()));
}
