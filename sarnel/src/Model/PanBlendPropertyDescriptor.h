#pragma once

#include "Model/FloatPropertyDescriptor.h"

// A spatialiser's pan blend (1 = fully dry of panning, 0 = fully panned) shown as the share of
// panning: v shows as 100 - 100 v with "%", and a typed p stores (100 - p) / 100.
class PanBlendPropertyDescriptor : public FloatPropertyDescriptor
{
    Q_OBJECT
public:
    PanBlendPropertyDescriptor(const QString& displayName, float defaultValue, CurveStrategyPointer curve,
        int combiningBehavior, QObject* parent = nullptr);

    QString valueToString(const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
};
