#pragma once

#include "FloatPropertyDescriptor.h"

// A percentage from 0 to 100 whose two ends show as words (such as "Off" and "Full").
class LabelledPercentagePropertyDescriptor : public FloatPropertyDescriptor
{
public:
    LabelledPercentagePropertyDescriptor(const QString& displayName, float defaultValue,
        int combiningBehavior, const QString& textAtZero, const QString& textAtHundred, float middleValue,
        QObject* parent = nullptr);

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;

private:
    QString mTextAtZero;
    QString mTextAtHundred;
};
