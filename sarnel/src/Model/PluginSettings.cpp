/*
 * Reads the folder list from the managed property on each call and turns a change of that property
 * into a typed signal, so no second copy can go stale.
 */
#include "PluginSettings.h"

#include "GlobalSingleton.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "PropertyDescription.h"

PluginSettings* PluginSettings::instance()
{
    return singletonInstance<PluginSettings>();
}

QStringList PluginSettings::pluginFolders() const
{
    return propertyValue<QStringList>("pluginFolders");
}

void PluginSettings::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "pluginFolders")
        emit pluginFoldersChanged(event->value().toStringList());
    ManagedObject::propertyChanged(event);
}
