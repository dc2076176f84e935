#pragma once

#include "PropertyDescriptor.h"

// Opaque data blocks of plug-in parameters, shown by their size.
class DataPropertyDescriptor : public PropertyDescriptor
{
public:
    explicit DataPropertyDescriptor(const QString& displayName, QObject* parent = nullptr);

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    // Data is not typed in; the plug-in model supplies its own parsing.
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
};
