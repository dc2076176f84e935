#pragma once

#include "PropertyDescriptor.h"

// Positions on a timeline in seconds.
class TimelinePropertyDescriptor : public PropertyDescriptor
{
    Q_OBJECT
public:
    TimelinePropertyDescriptor(const QString& displayName, double defaultValue, QObject* parent = nullptr);

    // Short forms below 9 characters ("5.5sec", "1h02m05s"); otherwise the tool's time
    // display text.
    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    // Refuses every text: positions are set on the timeline, not typed.
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
};
