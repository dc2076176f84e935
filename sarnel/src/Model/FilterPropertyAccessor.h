#pragma once

#include "AutomatablePropertyAccessor.h"

class MultibandEqEffect;

// The accessor of one band property of a multiband equaliser (frequency, quality or gain):
// read-only while the band's filter type gives the property no meaning, and announcing a
// new read-only state whenever the filter type changes. The stored value stays and still
// reaches the engine.
class FilterPropertyAccessor : public AutomatablePropertyAccessor
{
    Q_OBJECT
public:
    enum Role
    {
        Frequency = 0,
        Quality = 1,
        Gain = 2
    };

    FilterPropertyAccessor(MultibandEqEffect* effect, const QByteArray& propertyName,
        const QByteArray& filterTypePropertyName, int role, QObject* parent = nullptr);

    bool isReadOnly() const override;
    bool appliesToFilterType() const;

private slots:
    void updateForFilterTypeChanged();

private:
    PropertyAccessor* mFilterTypeAccessor;
    int mRole;
};
