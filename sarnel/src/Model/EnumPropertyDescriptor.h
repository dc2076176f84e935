#pragma once

#include "NumericPropertyDescriptor.h"

#include <QStringList>

// A choice among named values first value, first value + 1, ...
class EnumPropertyDescriptor : public NumericPropertyDescriptor
{
    Q_OBJECT
public:
    EnumPropertyDescriptor(const QString& displayName, int defaultValue, const QStringList& valueNames,
        QObject* parent = nullptr);
    // Plug-in parameters number their values from the parameter's minimum.
    EnumPropertyDescriptor(const QString& displayName, int defaultValue, const QStringList& valueNames,
        int firstValue, QObject* parent = nullptr);

    const QStringList& valueNames() const { return mValueNames; }
    int firstValue() const { return mFirstValue; }
    bool option() const { return mOption; }
    void setOption(bool option) { mOption = option; }

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
    QVariant clampValue(const QVariant& value) const override;

private:
    QStringList mValueNames;
    bool mOption = false;
    int mFirstValue;
};
