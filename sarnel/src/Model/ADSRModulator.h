#pragma once

#include "CurveStrategy.h"
#include "Modulator.h"

#include <memory>

class RuntimeADSRModulator;

// An envelope over the life of an instrument: initial level, attack, peak, hold, decay,
// sustain level and release. Levels are decibels on a volume, the modulated property's own
// scale on a multiplicative property, and percentages from -100 to 100 otherwise.
class ADSRModulator : public Modulator
{
    Q_OBJECT
public:
    Q_INVOKABLE ADSRModulator();
    ~ADSRModulator() override;

    // Milliseconds over positions 0 to 2.5: 1 s at 1, 10 s at 2, 60 s at 2.5.
    static CurveStrategyPointer curveStrategy();
    // -100 to 100 percent, for relative modulation.
    static CurveStrategyPointer relativeLevelCurve();

    // Binds to the property and sets the starting levels (undoable).
    void setupForProperty(AutomatableObject* object, const QString& propertyName);
    // 0 for relative modulation, else the floor of the modulated property (-80 for a volume).
    float defaultInitialValue() const;
    // The scale of the three levels: the modulated property's own, or -100 to 100 percent.
    CurveStrategyPointer valueCurve() const { return mLevelCurve ? mLevelCurve : relativeLevelCurve(); }
    // The level the envelope returns to after its release.
    float restingValue() const { return defaultInitialValue(); }
    float levelCurveMinimum() const { return curveStrategyMinimum(mLevelCurve); }
    float levelCurveMaximum() const { return curveStrategyMaximum(mLevelCurve); }
    void updateLevelDescriptors();

    QString uiName() const override;
    RuntimeObject* runtimeObject() const override;
    RuntimeADSRModulator* runtimeModulator() const { return mRuntime.get(); }
    RuntimeObject* builtInAutomationScale(const QString& propertyName) const override;

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

protected:
    void updateForModulatedProperty() override;

private:
    std::unique_ptr<RuntimeADSRModulator> mRuntime;
    CurveStrategyPointer mLevelCurve;
};
