#pragma once

#include "Modulator.h"

#include <memory>

class RuntimeSidechainModulator;

// Follows the level of a sidechain signal and pushes its property by up to "amount" as the
// level moves through the threshold window; attack and release smooth the envelope. The
// sidechains that feed it reach it through "sidechains".
class SidechainModulator : public Modulator
{
    Q_OBJECT
    Q_PROPERTY(float amount READ amount WRITE setAmount NOTIFY amountChanged)
    Q_PROPERTY(float attackTime READ attackTime WRITE setAttackTime NOTIFY attackTimeChanged)
    Q_PROPERTY(float releaseTime READ releaseTime WRITE setReleaseTime NOTIFY releaseTimeChanged)
    Q_PROPERTY(float minimumThreshold READ minimumThreshold WRITE setMinimumThreshold NOTIFY minimumThresholdChanged)
    Q_PROPERTY(float maximumThreshold READ maximumThreshold WRITE setMaximumThreshold NOTIFY maximumThresholdChanged)
public:
    Q_INVOKABLE SidechainModulator();
    ~SidechainModulator() override;

    float amount() const { return floatPropertyValue("amount"); }
    float attackTime() const { return floatPropertyValue("attackTime"); }
    float releaseTime() const { return floatPropertyValue("releaseTime"); }
    float minimumThreshold() const { return floatPropertyValue("minimumThreshold"); }
    float maximumThreshold() const { return floatPropertyValue("maximumThreshold"); }

    // Binds to the property, then writes the starting amount, thresholds and times.
    void attachTo(AutomatableObject* object, const QString& propertyName) override;

    QString uiName() const override;
    RuntimeObject* runtimeObject() const override;
    RuntimeSidechainModulator* runtimeModulator() const { return mRuntime.get(); }
    // "threshold" edits both thresholds as one range.
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    void setAmount(float amount) { setPropertyValue("amount", amount); }
    void setAttackTime(float attackTime) { setPropertyValue("attackTime", attackTime); }
    void setReleaseTime(float releaseTime) { setPropertyValue("releaseTime", releaseTime); }
    void setMinimumThreshold(float minimumThreshold) { setPropertyValue("minimumThreshold", minimumThreshold); }
    void setMaximumThreshold(float maximumThreshold) { setPropertyValue("maximumThreshold", maximumThreshold); }

signals:
    void amountChanged(float amount);
    void attackTimeChanged(float attackTime);
    void releaseTimeChanged(float releaseTime);
    void minimumThresholdChanged(float minimumThreshold);
    void maximumThresholdChanged(float maximumThreshold);

protected:
    void updateForModulatedProperty() override;

private:
    std::unique_ptr<RuntimeSidechainModulator> mRuntime;
};
