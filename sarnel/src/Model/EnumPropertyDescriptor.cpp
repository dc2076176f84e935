#include "EnumPropertyDescriptor.h"

#include "LinearPiecewiseCurveStrategy.h"

#include <algorithm>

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
    : EnumPropertyDescriptor(displayName, defaultValue, valueNames, 0, parent)
{
}

EnumPropertyDescriptor::EnumPropertyDescriptor(const QString& displayName, int defaultValue,
    const QStringList& valueNames, int firstValue, QObject* parent)
    : NumericPropertyDescriptor(
        displayName, QVariant(defaultValue), stepCurve(valueNames.size(), firstValue), None, parent)
    , mValueNames(valueNames)
    , mFirstValue(firstValue)
{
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
    if (ok)
        *ok = false;
    return QVariant(0);
}

QVariant EnumPropertyDescriptor::clampValue(const QVariant& value) const
{
    const int last = mFirstValue + static_cast<int>(mValueNames.size()) - 1;
    return QVariant(std::max(mFirstValue, std::min(last, value.toInt())));
}
