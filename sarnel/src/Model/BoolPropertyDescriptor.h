/*
 * Fits a bool into the PropertyDescriptor interface, with a text form for display and a parser
 * that rejects its input.
 */
#pragma once

#include "PropertyDescriptor.h"

// On/off switches; they are toggled, never typed.
class BoolPropertyDescriptor : public PropertyDescriptor
{
    Q_OBJECT
public:
    BoolPropertyDescriptor(const QString& displayName, bool defaultValue, QObject* parent = nullptr);

    // The length and spacing arguments do not affect the result.
    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
};
