#pragma once

#include "Modulator.h"

#include <QPointer>

#include <memory>

class GameParameter;
class RuntimeAutopitchModulator;

// Lets a sound's pitch follow the game parameter on whose axis the sound lies: a root
// position on that parameter and the pitch fraction at its minimum. Its descriptors follow
// the parameter's name and range; a sound on the timeline follows nothing.
class AutopitchModulator : public Modulator
{
    Q_OBJECT
    Q_PROPERTY(float root READ root WRITE setRoot NOTIFY rootChanged)
    Q_PROPERTY(float pitchAtMinimum READ pitchAtMinimum WRITE setPitchAtMinimum NOTIFY pitchAtMinimumChanged)
public:
    Q_INVOKABLE AutopitchModulator();
    ~AutopitchModulator() override;

    float root() const { return floatPropertyValue("root"); }
    float pitchAtMinimum() const { return floatPropertyValue("pitchAtMinimum"); }
    GameParameter* followedParameter() const { return mParameter.data(); }
    // Binds to the property and puts the root in the middle of the followed range (undoable).
    void setupForProperty(AutomatableObject* object, const QString& propertyName);

    QString uiName() const override;
    RuntimeObject* runtimeObject() const override;
    RuntimeAutopitchModulator* runtimeModulator() const { return mRuntime.get(); }

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    void setRoot(float root) { setPropertyValue("root", root); }
    void setPitchAtMinimum(float fraction) { setPropertyValue("pitchAtMinimum", fraction); }
    void connectToParameterOfObjectBeingAutomated();
    void updatePropertyDescriptor();

signals:
    void rootChanged(float root);
    void pitchAtMinimumChanged(float fraction);

private:
    std::unique_ptr<RuntimeAutopitchModulator> mRuntime;
    QPointer<GameParameter> mParameter;
    QPointer<QObject> mSound;
};
