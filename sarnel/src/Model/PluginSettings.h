#pragma once

#include "ManagedObject.h"

#include <QStringList>

// The user's extra plug-in folders: a global object of the current schema model. A change
// re-initialises every sound system and with it the plug-ins.
class PluginSettings : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE PluginSettings() = default;

    // The tool's single object; null when the schema has none.
    static PluginSettings* instance();

    QStringList pluginFolders() const;
    void setPluginFolders(const QStringList& folders) { setPropertyValue("pluginFolders", folders); }

    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void pluginFoldersChanged(const QStringList& folders);
};
