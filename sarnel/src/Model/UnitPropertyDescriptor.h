#pragma once

#include "FloatPropertyDescriptor.h"

// A float with a free unit text. Without a unit over 0..1 or -1..1 it is a fraction,
// shown and typed as a percentage.
class UnitPropertyDescriptor : public FloatPropertyDescriptor
{
public:
    UnitPropertyDescriptor(const QString& displayName, const QString& unitText, float defaultValue,
        CurveStrategyPointer curve, int combiningBehavior, QObject* parent = nullptr);

    bool isFractionMode() const { return mFractionMode; }
    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;

private:
    bool mFractionMode;
};
