/*
 * Numbers a list of names from a first value and converts between numbers, names and control
 * positions. The shorter constructors delegate to the last one, which hands the base class a step
 * curve and keeps the names. Each conversion adds or subtracts mFirstValue, so list indexes stay
 * inside.
 */
#include "EnumPropertyDescriptor.h"

#include "LinearPiecewiseCurveStrategy.h"

#include <algorithm>
#include <cmath>

namespace {

CurveStrategyPointer stepCurve(int count, int firstValue)
{
    std::map<float, float> points;
    for (int i = 0; i < count; ++i)
        points[static_cast<float>(i)] = static_cast<float>(firstValue + i);
    return std::make_shared<LinearPiecewiseCurveStrategy>(points, 2);
}

} // namespace

EnumPropertyDescriptor::EnumPropertyDescriptor(
    const QString& displayName, int defaultValue, const QStringList& valueNames, QObject* parent)
    : EnumPropertyDescriptor(displayName, defaultValue, valueNames, 0, false, parent)
{
}

EnumPropertyDescriptor::EnumPropertyDescriptor(const QString& displayName, int defaultValue,
    const QStringList& valueNames, bool reversed, QObject* parent)
    : EnumPropertyDescriptor(displayName, defaultValue, valueNames, 0, reversed, parent)
{
}

// The base is initialised before the members, so the curve is built from the parameter valueNames
// and not from mValueNames.
EnumPropertyDescriptor::EnumPropertyDescriptor(const QString& displayName, int defaultValue,
    const QStringList& valueNames, int firstValue, bool reversed, QObject* parent)
    : NumericPropertyDescriptor(
        displayName, QVariant(defaultValue), stepCurve(valueNames.size(), firstValue), None, parent)
    , mValueNames(valueNames)
    , mReversed(reversed)
    , mFirstValue(firstValue)
{
}

// Rounds to the nearest choice. With four names from 10, position 0.3 gives 3 * 0.3 = 0.9 and so
// 11; reversed, 3 * 0.7 = 2.1 gives 12.
int EnumPropertyDescriptor::valueAtPosition(double position) const
{
    const double clamped = std::max(0.0, std::min(1.0, position));
    const double used = mReversed ? 1.0 - clamped : clamped;
    const int last = std::max(0, static_cast<int>(mValueNames.size()) - 1);
    return mFirstValue + static_cast<int>(std::lround(last * used));
}

QString EnumPropertyDescriptor::valueToString(const QVariant& value, int, bool) const
{
    const int index = value.toInt() - mFirstValue;
    if (index >= 0 && index < mValueNames.size())
        return mValueNames.at(index);
    return value.toString();
}

QVariant EnumPropertyDescriptor::valueFromString(const QString& text, bool* ok) const
{
    for (int i = 0; i < mValueNames.size(); ++i) {
        if (mValueNames.at(i).compare(text, Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return QVariant(mFirstValue + i);
        }
    }
    // Only ok tells a failed lookup from a real choice numbered 0.
    if (ok)
        *ok = false;
    return QVariant(0);
}

QVariant EnumPropertyDescriptor::clampValue(const QVariant& value) const
{
    // With no names last is mFirstValue - 1, and the outer max still returns mFirstValue.
    const int last = mFirstValue + static_cast<int>(mValueNames.size()) - 1;
    return QVariant(std::max(mFirstValue, std::min(last, value.toInt())));
}
