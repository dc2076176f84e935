#pragma once

#include "RuntimeAutomatableObject.h"
#include "RuntimeAutomatableObjectProperty.h"
#include "RuntimeLink.h"

#include <QVariant>

// The base of the envelope, randomiser and side-chain twins: the runtime modulator joins the
// modulator list of the property twin it links to ("automatableObjectProperty"). The twin is
// valid once it knows whether that property is a decibel property and the property's twin is
// valid; the concrete twins push levels or percentages accordingly.
class RuntimeModulator : public RuntimeAutomatableObject
{
public:
    RuntimeModulator(const QUuid& id, QObject* parent);

    // Empty while the modulated property has no float descriptor, else whether it is a decibel
    // property of a volume's range.
    const QVariant& modulatesDecibel() const { return mModulatesDecibel; }
    void setModulatesDecibelProperty(const QVariant& decibel);
    const Zevo::ModulatorHandle& modulatorHandle() const { return mModulatorHandle; }

    RuntimeLinkTo<RuntimeAutomatableObjectProperty> mAutomatableObjectProperty;

protected:
    bool computeValidity() override;
    // Leaving the property is part of the runtime's destroying the modulator.
    void destroyRuntime() override;
    bool isDecibel() const { return mModulatesDecibel.toBool(); }
    void addToProperty();

    Zevo::ModulatorHandle mModulatorHandle;

private:
    QVariant mModulatesDecibel;
};
