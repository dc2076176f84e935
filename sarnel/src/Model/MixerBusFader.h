#pragma once

#include "Model/MixerEffect.h"

// The fader of a bus: its level is the bus volume, and it cannot be bypassed.
class MixerBusFader : public MixerEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerBusFader() = default;

    QString uiName() const override { return QStringLiteral("Fader"); }
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
};
