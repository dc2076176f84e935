/*
 * Declares a float descriptor that replaces its base's text forms and its rule for offsetting a
 * value.
 */
#pragma once

#include "FloatPropertyDescriptor.h"

// Levels in decibels; -80 dB and below show as silence ("-oo").
class DecibelPropertyDescriptor : public FloatPropertyDescriptor
{
    Q_OBJECT
public:
    DecibelPropertyDescriptor(const QString& displayName, float defaultValue, CurveStrategyPointer curve,
        int combiningBehavior, QObject* parent = nullptr);

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    // Takes "-oo" and "- oo" in either letter case, besides the text that the base class can
    // parse.
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
    QVariant offsetValue(
        const QVariant& otherValue, const QVariant& newValue, const QVariant& delta) const override;
    QString numberText(const QVariant& value) const override;
};
