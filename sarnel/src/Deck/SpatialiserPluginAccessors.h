#pragma once

#include "AutomatablePropertyAccessor.h"

class PluginParameter;

// A plug-in parameter's value that can be edited only while another parameter allows it; else
// it shows its default and is read-only. The stored value never changes with the controlling
// parameter, only what a control shows and whether it can edit.
class GatedPluginParameterAccessor : public AutomatablePropertyAccessor
{
    Q_OBJECT
public:
    QVariant value() const override;
    bool isReadOnly() const override;
    PropertyAccessor* controllingAccessor() const { return mControl; }

protected:
    GatedPluginParameterAccessor(PluginParameter* parameter, PluginParameter* control, QObject* parent);
    // Whether the controlling value lets the parameter be edited.
    virtual bool allows(const QVariant& controlValue) const = 0;
    // Tells controls the new read-only state, then the value they now show.
    void announceGateChange();

    PropertyAccessor* mControl;
};

// The attenuation factor of a spatialiser plug-in: editable only in the inverse roll-off (0).
class AttenuationPropertyAccessor : public GatedPluginParameterAccessor
{
    Q_OBJECT
public:
    AttenuationPropertyAccessor(PluginParameter* factor, PluginParameter* mode, QObject* parent = nullptr);

protected:
    bool allows(const QVariant& controlValue) const override { return controlValue.toInt() == 0; }

private slots:
    void updateForAttenuationModeChange();
};

// The Doppler intensity of a spatialiser plug-in: editable only while Doppler is on.
class DopplerPropertyAccessor : public GatedPluginParameterAccessor
{
    Q_OBJECT
public:
    DopplerPropertyAccessor(PluginParameter* intensity, PluginParameter* enabled, QObject* parent = nullptr);

protected:
    bool allows(const QVariant& controlValue) const override { return controlValue.toBool(); }

private slots:
    void updateForEnabledChange();
};
