#pragma once

#include "Model/Sound.h"

class Plugin;
class RuntimePluginSound;

// An instrument whose DSP plug-in generates the sound, described by its `Plugin` record. While
// the record names no loaded plug-in the sound is missing: it plays nothing but keeps every
// stored value.
class PluginSound : public Sound
{
    Q_OBJECT
public:
    Q_INVOKABLE PluginSound() = default;

    Plugin* plugin() const;
    RuntimePluginSound* runtimePluginSound() const;

    // The bound plug-in's product name, else the record's identifier.
    QString typeDisplayName() const override;
    bool isMissing() const override;

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    // Asks the twin to work out the plug-in's output layout again; the result arrives through
    // `outputFormatChanged`.
    void updateOutputFormat();

protected:
    std::unique_ptr<RuntimeModule> createRuntimeObject() override;
    void initializeRuntime() override;
};
