#pragma once

#include "Model/MixerEffect.h"

class DataPluginParameter;
class Plugin;
class RuntimePluginEffect;

// An effect that runs a DSP plug-in, described by its `Plugin` record. While the record names
// no loaded plug-in the effect is missing: it plays nothing but keeps every stored value.
class PluginEffect : public MixerEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE PluginEffect() = default;

    Plugin* plugin() const;
    RuntimePluginEffect* runtimePluginEffect() const;
    // The first data parameter of the sidechain type, or null.
    DataPluginParameter* sidechainParameter() const;

    QString uiName() const override;
    bool isMissing() const override;
    bool supportsSidechain() const override;
    bool is3DEffect() const override;
    float maximumDistanceFor3DPositioning() const override;
    bool isEquivalentTo(const QObject* other) const override;

    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;

public slots:
    // Sets the sidechain parameter to the 4-byte little-endian flag; nothing without one.
    void setSidechainEnabled(bool enabled) override;

private:
    QMetaObject::Connection mDistanceConnection;
};
