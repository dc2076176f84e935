/*
 * Keeps a stored instrument and its runtime twin in step. The "plugin" relationship decides which
 * plug-in is used, and its add and remove events move the twin's target. The twin may be absent,
 * so each use of it tests for null first.
 */
#include "PluginSound.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Plugin.h"
#include "Model/Runtime/RuntimePluginSound.h"
#include "RelationshipDescription.h"

Plugin* PluginSound::plugin() const
{
    return pluginOfOwner(this);
}

RuntimePluginSound* PluginSound::runtimePluginSound() const
{
    // Gives null both when there is no runtime module and when it is of another type.
    return qobject_cast<RuntimePluginSound*>(runtimeModule());
}

QString PluginSound::typeDisplayName() const
{
    const Plugin* record = plugin();
    return record ? record->displayName() : QString();
}

bool PluginSound::isMissing() const
{
    // The twin can only be valid while the record is bound; placement and a running sound
    // system are not the plug-in's to miss.
    const Plugin* record = plugin();
    return !record || record->description().isNull();
}

void PluginSound::updateOutputFormat()
{
    if (RuntimePluginSound* twin = runtimePluginSound())
        twin->updateOutputFormat();
}

std::unique_ptr<RuntimeModule> PluginSound::createRuntimeObject()
{
    return std::make_unique<RuntimePluginSound>(id(), this);
}

void PluginSound::initializeRuntime()
{
    if (RuntimePluginSound* twin = runtimePluginSound()) {
        // The signal carries later renames only, so the name held now is pushed once by hand.
        connect(this, &Module::nameChanged, twin, &RuntimePluginSound::setName);
        twin->setName(name());
    }
    Sound::initializeRuntime();
}

void PluginSound::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "plugin") {
        auto* record = qobject_cast<Plugin*>(event->destination());
        // A destination that is no Plugin clears the target, as does a record without a runtime
        // plug-in.
        if (RuntimePluginSound* twin = runtimePluginSound())
            twin->mPlugin.setTarget(record ? record->runtimePlugin() : nullptr);
    }
    Sound::destinationAdded(event);
}

void PluginSound::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "plugin") {
        if (RuntimePluginSound* twin = runtimePluginSound())
            twin->mPlugin.setTarget(nullptr);
    }
    Sound::destinationRemoved(event);
}
