#pragma once

#include "Model/PluginInfo.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QVariantMap>

#include "zevo_common.h"

class ManagedObject;
class Model;

class ManagedObject;
class QAction;
class QMenu;
class SoundSystem;
struct ZEVO_DSP_DESCRIPTION;

namespace Zevo {
class System;
}

// The plug-ins a sound system knows: the DSPs of other firms linked into the tool, and the
// plug-ins of the library files in the plug-in folders, which every start of the sound
// system loads into its engine. Further engine systems receive the same plug-ins. Plug-in
// descriptions registered for a plug-in's name may rename its vendor, product and parameters.
class WorkspacePlugins : public QObject
{
    Q_OBJECT
public:
    explicit WorkspacePlugins(QObject* parent);
    ~WorkspacePlugins() override;

    // The plug-ins of the sound system that owns the object's project; null outside one.
    static WorkspacePlugins* instance(const ManagedObject* object);
    SoundSystem* soundSystem() const;

    // The sound system's hook while it starts an engine: its own engine gets the linked
    // DSPs and the folders' libraries (`reinitialize`), any other engine the known plug-ins
    // (`registerPluginsWith`). Answers the number of plug-ins known.
    int loadInto(Zevo::System* engine);
    void unload() { unloadAll(); }

    void reinitialize();
    void unloadAll();
    void registerPluginsWith(Zevo::System* engine);

    // The project's "Plugins" folder, the user's folders, the per-user and the application's
    // "Plugins" folders, in search order.
    QList<QDir> pluginFolders() const;
    // The library files of a folder and its sub-folders, sub-folders after the folder's own
    // files, each level sorted by name. A confined scan keeps to files whose canonical path lies
    // inside the folder, and visits each canonical folder once.
    static QStringList libraryFiles(const QDir& folder, bool confined);
    // Each library file of the folders that the last load gave no plug-in, with the reason:
    // "path: reason".
    QStringList loadFailures() const { return mLoadFailures; }
    // Whether a file name is that of a plug-in script: its complete suffix is "plugin.js".
    static bool isPluginScriptName(const QString& fileName);
    // The plug-in scripts of the existing plug-in folders, each folder's sorted by name.
    QStringList pluginScriptFiles() const;
    // Loads one library; its plug-ins replace known ones of the same type and name.
    void loadPluginFile(const QFileInfo& file);

    const QList<PluginInfo>& pluginList() const { return mPlugins; }
    QMap<QString, PluginInfo> pluginInfos(int type) const;
    PluginInfo pluginInfoByIdentifier(const QString& identifier) const;
    // The loaded plug-in of the record's identifier when the record still matches it.
    PluginInfo descriptionForPlugin(const Plugin* record) const;
    QList<PluginInfo> effectPlugins() const;
    QList<PluginInfo> instrumentPlugins() const;
    static void populateMenu(QMenu* menu, const QList<PluginInfo>& infos, QObject* receiver, const char* slot);
    static QAction* addPluginAction(QMenu* menu, const PluginInfo& info, QObject* receiver, const char* slot);

    // What plug-in scripts register for a plug-in name: "companyName", "productName" and, in
    // "parameters", an object with a "displayName" per parameter.
    void registerPluginDescription(const QString& identifier, const QVariantMap& description);
    void clearPluginDescriptions() { mDescriptions.clear(); }
    // The scripted text, or a null text when there is none.
    QString scriptedText(const QString& pluginName, const QString& key) const;
    QString scriptedParameterName(const QString& pluginName, const QString& parameterName) const;

    // Registers a DSP description with an engine; a description of that name registered
    // before counts as success and answers its handle.
    static ZEVO_RESULT registerDSP(Zevo::System* engine, const ZEVO_DSP_DESCRIPTION* description, unsigned int* handle);

    // The plug-in records of a model (with those of entities derived from "Plugin" when asked), and those of them
    // that are attached to the model's graph.
    static QList<ManagedObject*> plugins(Model* model, bool includeDerived);
    static QList<ManagedObject*> attachedPlugins(Model* model, bool includeDerived);

public slots:
    // Re-binds every attached plug-in record of the project.
    void refreshPlugins();

signals:
    void pluginsChanged();

private:
    QList<PluginInfo> effectOrInstrumentPlugins(bool effects) const;
    void dropPlugin(int index);

    QList<PluginInfo> mPlugins;
    QHash<QString, QVariantMap> mDescriptions;
    QStringList mLoadFailures;
};
