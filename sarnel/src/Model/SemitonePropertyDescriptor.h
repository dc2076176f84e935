#pragma once

#include "FloatPropertyDescriptor.h"

// Pitch in semitones around 0; automation adds up. "2s" reads as 2 st.
class SemitonePropertyDescriptor : public FloatPropertyDescriptor
{
    Q_OBJECT
public:
    SemitonePropertyDescriptor(const QString& displayName, float defaultValue, CurveStrategyPointer curve,
        QObject* parent = nullptr);

    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
};
