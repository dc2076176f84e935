#pragma once

#include "ManagedObjectPtr.h"

#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QList>
#include <QMetaType>
#include <QString>

struct ZEVO_DSP_DESCRIPTION;
class ManagedObject;
class Plugin;
class PluginEffect;
class PluginParameter;
class WorkspacePlugins;

// One plug-in the engine knows: a plug-in of a library file the tool loaded, or a DSP
// description linked into the tool and registered directly. Copies share one data block;
// when the last copy goes, the plug-in is unloaded from the engine. A default-constructed
// info has no data.
class PluginInfo
{
public:
    PluginInfo();
    ~PluginInfo();
    PluginInfo(const PluginInfo& other);
    PluginInfo& operator=(const PluginInfo& other);

    // Loads a library file through the owner's engine: one info per plug-in of the library
    // that the tool accepts, in library order. Every failure is logged and ends the library.
    // `failure`, when given, receives why the library gave no plug-in (as logged).
    static QList<PluginInfo> load(const QFileInfo& file, WorkspacePlugins* owner, QString* failure = nullptr);
    // An info for a DSP description linked into the tool; with `registerWithEngine` the
    // description is registered with the owner's engine first. None on failure.
    static PluginInfo registerDescription(const ZEVO_DSP_DESCRIPTION* description, bool registerWithEngine,
        WorkspacePlugins* owner);
    // An info over a description the caller holds, without engine or owner: for tests and
    // for descriptions read elsewhere.
    static PluginInfo fromDescription(const ZEVO_DSP_DESCRIPTION* description, unsigned int handle = 0);
    // The vendor and product parts of a DSP name.
    static QPair<QString, QString> splitName(const QString& name);

    bool isNull() const { return !d; }
    WorkspacePlugins* owner() const;
    unsigned int handle() const;
    const ZEVO_DSP_DESCRIPTION* dspDescription() const;
    QString filePath() const;
    // The engine's plug-in type; 2 for a DSP, 3 without data.
    int type() const;
    QString name() const;
    bool hasSidechainParameter() const;
    bool has3DAttributesParameter() const;
    // The input buffer count of a DSP; -1 for other plug-ins.
    int inputBufferCount() const;
    // The vendor and product shown, plug-in scripts permitting; the name a parameter shows.
    QString companyName() const;
    QString productName() const;
    QString parameterDisplayName(const QString& parameterName) const;
    // Unloads the plug-in from the engine now; the info stays, without a handle.
    void unload();

    // Whether a stored record still describes this plug-in: as many parameters, each matching
    // in kind, name and range or curve.
    bool matchesPlugin(const Plugin* record) const;
    // Repairs a record for this plug-in: parameters keep their values where they still exist,
    // missing ones are made, the rest deleted, all in the plug-in's order. Undoable edits.
    void updatePlugin(Plugin* record) const;
    // New model objects for this plug-in, in the model of `context`: a record with all its
    // parameters, one parameter (null for an unknown type), an effect (null when the plug-in
    // takes no input) and a sound (null unless the plug-in takes none). The caller holds them
    // until they are placed.
    ManagedObjectPtr createPlugin(const ManagedObject* context) const;
    ManagedObjectPtr createParameter(const ManagedObject* context, int index) const;
    ManagedObjectPtr createPluginEffect(const ManagedObject* context) const;
    ManagedObjectPtr createPluginSound(const ManagedObject* context) const;

    // Infos are the same plug-in when they share their data block.
    bool operator==(const PluginInfo& other) const { return d == other.d; }
    bool operator!=(const PluginInfo& other) const { return d != other.d; }

private:
    class Data;
    explicit PluginInfo(Data* data);
    static PluginInfo make(WorkspacePlugins* owner, int type, const QString& name,
        const ZEVO_DSP_DESCRIPTION* description, unsigned int handle);
    QExplicitlySharedDataPointer<Data> d;
};

Q_DECLARE_METATYPE(PluginInfo)
