#pragma once

#include "AutomatableObject.h"

// The base of modulators: one modulated property of one automatable object. Only what
// automation needs of it so far.
class Modulator : public AutomatableObject
{
    Q_OBJECT
public:
    QString nameOfPropertyBeingModulated() const
    {
        return stringPropertyValue("nameOfPropertyBeingModulated");
    }
    AutomatableObject* objectBeingModulated() const;
    // Whether the modulated property is a level in decibels down to -80 dB.
    bool isModulatingDecibelProperty() const;
    AutomatableObject* owner() const override;
    RuntimeObject* runtimeObject() const override { return nullptr; }
};
