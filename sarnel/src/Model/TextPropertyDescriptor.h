#pragma once

#include "PropertyDescriptor.h"

// Free text such as names. Bit 0 of the option allows blank text.
class TextPropertyDescriptor : public PropertyDescriptor
{
    Q_OBJECT
public:
    TextPropertyDescriptor(const QString& displayName, int option, QObject* parent = nullptr);

    int option() const { return mOption; }

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
    QValidator* createValidator() const override;

private:
    int mOption;
};
