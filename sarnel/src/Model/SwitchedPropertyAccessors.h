#pragma once

#include "AutomatablePropertyAccessor.h"

#include <QPointer>

// The accessor of a property that only counts while a switch property of the same object
// is on: while off it reads 100 and is read-only whatever is stored; switching shows the
// stored value again.
class SwitchedPropertyAccessor : public AutomatablePropertyAccessor
{
    Q_OBJECT
public:
    SwitchedPropertyAccessor(AutomatableObject* object, const QByteArray& propertyName,
        const QByteArray& switchName, QObject* parent = nullptr);

    bool isReadOnly() const override;
    QVariant value() const override;

protected:
    virtual bool isEnabled() const;

protected slots:
    void updateForProbabilityEnabledChange();

private:
    PropertyAccessor* mSwitch = nullptr;
};

// The doppler scale of an event, which counts only while doppler is on.
class DopplerScalePropertyAccessor : public SwitchedPropertyAccessor
{
    Q_OBJECT
public:
    DopplerScalePropertyAccessor(AutomatableObject* object, QObject* parent = nullptr);
};

// The trigger probability of an instrument, loop region or transition region, which counts
// only while its probability switch is on.
class TriggerProbabilityPropertyAccessor : public SwitchedPropertyAccessor
{
    Q_OBJECT
public:
    TriggerProbabilityPropertyAccessor(AutomatableObject* object, QObject* parent = nullptr);
};
