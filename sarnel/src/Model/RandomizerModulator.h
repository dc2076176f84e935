#pragma once

#include "Modulator.h"

#include <memory>

class RuntimeRandomizerModulator;

// Offsets its property by a random amount, up to "amount", each time the sound starts: in
// decibels on a volume, else as a depth in percent of the property's range.
class RandomizerModulator : public Modulator
{
    Q_OBJECT
    Q_PROPERTY(float amount READ amount WRITE setAmount NOTIFY amountChanged)
public:
    Q_INVOKABLE RandomizerModulator();
    ~RandomizerModulator() override;

    float amount() const { return floatPropertyValue("amount"); }

    QString uiName() const override;
    RuntimeObject* runtimeObject() const override;
    RuntimeRandomizerModulator* runtimeModulator() const { return mRuntime.get(); }

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    void setAmount(float amount) { setPropertyValue("amount", amount); }

signals:
    void amountChanged(float amount);

protected:
    void updateForModulatedProperty() override;

private:
    std::unique_ptr<RuntimeRandomizerModulator> mRuntime;
};
