/*
 * Shows, parses, offsets and clamps whole-number properties that may carry a unit and an
 * "infinity" step. Infinity has no separate flag in the value: any number above the maximum counts
 * as infinite when the descriptor allows it, and text, parsing and clamping all follow that rule.
 * Typed text is split into number and unit by valueFromString and judged by convert, which does
 * not check the range; clampValue does that.
 */
#include "IntPropertyDescriptor.h"

#include "LinearPiecewiseCurveStrategy.h"
#include "TypedNumber.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Past this many integers the points are only the ends: the curve is the same straight line, and a range a damaged
// file gives a plug-in parameter (up to every int) neither takes minutes to build nor fills the memory.
constexpr long long MostPoints = 65536;

// One point per integer, plus one beyond the maximum that stands for infinity.
CurveStrategyPointer integerCurve(int minimum, int maximum, bool infinityAllowed)
{
    std::map<float, float> points;
    if (maximum >= minimum) {
        // Widened before subtracting, since the span from INT_MIN to INT_MAX does not fit an int.
        // A range of 0 to 10 counts 11 integers.
        const long long span = static_cast<long long>(maximum) - minimum + 1;
        if (span > MostPoints) {
            points[static_cast<float>(minimum)] = static_cast<float>(minimum);
            points[static_cast<float>(maximum)] = static_cast<float>(maximum);
        } else {
            // Counted wide: a maximum of INT_MAX ends the loop.
            for (long long v = minimum; v <= maximum; ++v)
                points[static_cast<float>(v)] = static_cast<float>(v);
        }
        // The infinity point sits three positions past the maximum but is worth one more than it:
        // for 0 to 10, position 13 gives 11.
        if (infinityAllowed)
            points[static_cast<float>(maximum) + 3.0f] = static_cast<float>(maximum) + 1.0f;
    }
    return std::make_shared<LinearPiecewiseCurveStrategy>(points, 2);
}

QVariant result(bool* ok, bool accepted, const QVariant& value)
{
    // Callers may pass a null ok when they do not need the outcome.
    if (ok)
        *ok = accepted;
    return value;
}

} // namespace

IntPropertyDescriptor::IntPropertyDescriptor(const QString& displayName, unsigned int defaultValue,
    int minimum, int maximum, bool infinityAllowed, const QString& unitText, QObject* parent)
    : NumericPropertyDescriptor(
        displayName, QVariant(defaultValue), integerCurve(minimum, maximum, infinityAllowed), None, parent)
    , mMinimum(minimum)
    , mMaximum(maximum)
    , mInfinityAllowed(infinityAllowed)
    , mUnitText(unitText)
{
}

QString IntPropertyDescriptor::valueToString(const QVariant& value, int maximumLength, bool keepSpace) const
{
    const int x = value.toInt();
    const QString number = mInfinityAllowed && x > mMaximum ? QStringLiteral("oo") : QString::number(x);
    if (mUnitText.isEmpty())
        return number;
    const QString combined = number + mUnitText;
    // A maximumLength of 0 means no limit. With the unit "ms " and the value 100, the text has six
    // characters; a limit of 5 gives "100ms" when keepSpace is set and "100" otherwise. The bare
    // number is returned even if it is itself too long.
    if (maximumLength != 0 && combined.length() > maximumLength) {
        const QString trimmed = combined.trimmed();
        if (keepSpace && trimmed.length() <= maximumLength)
            return trimmed;
        return number;
    }
    return combined;
}

QVariant IntPropertyDescriptor::convert(const QString& number, const QString& unit, bool* ok) const
{
    bool numberOk = false;
    // Fails for text that is no decimal integer and for numbers outside the int range.
    const int x = number.toInt(&numberOk, 10);
    if (!numberOk)
        return result(ok, false, QVariant(0));
    const QString ownUnit = mUnitText.simplified();
    if (unit == ownUnit || unit.isEmpty() || unit.compare(ownUnit, Qt::CaseInsensitive) == 0)
        return result(ok, true, QVariant(x));
    return result(ok, false, QVariant(0));
}

QVariant IntPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    QString simplified = typedNumberNotation(text).simplified();
    // With a maximum of 10, "oo" is read as 11, the value that valueToString shows as "oo".
    if (mInfinityAllowed)
        simplified.replace(QStringLiteral("oo"), QString::number(mMaximum + 1), Qt::CaseInsensitive);
    const QStringList parts = simplified.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return result(ok, false, QVariant(0));
    if (parts.size() == 2)
        return convert(parts.at(0), parts.at(1), ok);
    bool isNumber = false;
    parts.at(0).toInt(&isNumber, 10);
    if (isNumber)
        return convert(parts.at(0), QString(), ok);
    // For a number and unit typed without a space: "12ms" splits at the first letter into "12" and
    // "ms". Text with no such split point, such as "1-2", is rejected.
    static const QRegularExpression unitStart(QStringLiteral("[^0-9^-]"));
    const int index = parts.at(0).indexOf(unitStart);
    if (index < 0)
        return result(ok, false, QVariant(0));
    return convert(parts.at(0).left(index), parts.at(0).mid(index), ok);
}

QVariant IntPropertyDescriptor::offsetValue(
    const QVariant& otherValue, const QVariant&, const QVariant& delta) const
{
    // Moves the value by the distance and leaves the limits to clampValue.
    return QVariant(otherValue.toInt() + delta.toInt());
}

QVariant IntPropertyDescriptor::clampValue(const QVariant& value) const
{
    // Fractions are cut toward zero (2.7 gives 2, -2.7 gives -2), not rounded.
    const double real = value.toDouble();
    // NaN and both infinities become the minimum.
    const double whole = std::isfinite(real) ? std::trunc(real) : double(mMinimum);
    // Bounded before the cast, because converting a double outside the int range is undefined
    // behaviour.
    const int x = static_cast<int>(std::min(std::max(whole, double(INT_MIN)), double(INT_MAX)));
    // No upper limit here: with a maximum of 10, 500 stays 500 and shows as "oo".
    if (mInfinityAllowed)
        return QVariant(std::max(x, mMinimum));
    return QVariant(std::max(mMinimum, std::min(mMaximum, x)));
}
