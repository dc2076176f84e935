#pragma once

#include "Model/WorkspaceItem.h"

#include <QDir>
#include <QMap>

class EncodingSetting;

// A bank's set of audio files addressed by key: the entries listed in "keys.txt" in the source
// folder, or else the audio files found there (and, if asked, in its sub-folders), each keyed by
// its folder path and base name. The entries are read from the disk every time.
class AudioTable : public WorkspaceItem
{
    Q_OBJECT
public:
    Q_INVOKABLE AudioTable() = default;

    QString sourceDirectory() const { return stringPropertyValue("sourceDirectory"); }
    void setSourceDirectory(const QString& folder) { setPropertyValue("sourceDirectory", folder); }
    bool includeSubDirectories() const { return boolPropertyValue("includeSubDirectories"); }
    void setIncludeSubDirectories(bool include) { setPropertyValue("includeSubDirectories", include); }
    // Environment variables expanded, resolved against the project folder; not created.
    QDir sourceFolder() const { return sourceFolderOf(this); }
    // Key to path relative to the source folder, ordered by key.
    QMap<QString, QString> entries() const { return entriesOf(this); }

    // The same for any object of the entity, registered class or not.
    static QDir sourceFolderOf(const ManagedObject* table);
    static QMap<QString, QString> entriesOf(const ManagedObject* table);

    QList<WorkspaceItem*> childItems() const override { return {}; }
    QString searchText() const override { return name(); }

    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void sourceDirectoryChanged(const QString& folder);
    void encodingSettingAdded(EncodingSetting* setting);
    void encodingSettingRemoved(EncodingSetting* setting);
    void includeSubDirectoriesChanged(bool include);
};
