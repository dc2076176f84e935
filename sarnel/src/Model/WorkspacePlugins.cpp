#include "WorkspacePlugins.h"

#include "Entity.h"
#include "FileSystem.h"
#include "Framework/Log.h"
#include "Framework/PathUtilities.h"
#include "Framework/UserDataPath.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "Model.h"
#include "Model/LinkedPluginDescriptions.h"
#include "Model/PluginSettings.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include <algorithm>

#include "zevo.h"

#include <QAction>
#include <QLibrary>
#include <QMenu>
#include <QSet>

namespace {

constexpr int DspType = ZEVO_PLUGINTYPE_DSP;

void collectLibraries(const QDir& folder, bool confined, const QDir& root, QSet<QString>& visited, QStringList& files)
{
    if (!folder.exists())
        return;
    const QString canonical = folder.canonicalPath();
    if (visited.contains(canonical))
        return;
    visited.insert(canonical);
    const QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (confined && !isPathInsideDirectory(entry.canonicalFilePath(), root))
            continue;
        if (QLibrary::isLibrary(entry.absoluteFilePath()))
            files.append(entry.absoluteFilePath());
    }
    const QFileInfoList folders = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& sub : folders) {
        if (confined && !isPathInsideDirectory(sub.canonicalFilePath(), root))
            continue;
        collectLibraries(QDir(sub.absoluteFilePath()), confined, root, visited, files);
    }
}

} // namespace

WorkspacePlugins::WorkspacePlugins(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<PluginInfo>("PluginInfo");
    if (PluginSettings* settings = PluginSettings::instance()) {
        if (auto* sound = qobject_cast<SoundSystem*>(parent))
            connect(settings, &PluginSettings::pluginFoldersChanged, sound, &SoundSystem::reinitialize);
    }
}

WorkspacePlugins::~WorkspacePlugins()
{
    unloadAll();
}

WorkspacePlugins* WorkspacePlugins::instance(const ManagedObject* object)
{
    SoundSystem* sound = soundSystemForObject(object);
    return sound ? sound->plugins() : nullptr;
}

SoundSystem* WorkspacePlugins::soundSystem() const
{
    return qobject_cast<SoundSystem*>(parent());
}

int WorkspacePlugins::loadInto(Zevo::System* engine)
{
    SoundSystem* sound = soundSystem();
    if (sound && engine && engine == sound->system())
        reinitialize();
    else if (engine)
        registerPluginsWith(engine);
    return mPlugins.size();
}

void WorkspacePlugins::reinitialize()
{
    for (const ZEVO_DSP_DESCRIPTION* description : linkedPluginDescriptions()) {
        const PluginInfo info = PluginInfo::registerDescription(description, true, this);
        if (!info.isNull())
            mPlugins.append(info);
    }
    // No change of the process's current directory: a library finds its neighbours through its
    // own run path, and a process-wide change would race other threads.
    // The "Plugins" folders (the project's, the user's and the application's) load only what lies
    // inside them; folders the user names load as they are.
    mLoadFailures.clear();
    for (const QDir& folder : pluginFolders()) {
        const bool confined = folder.dirName() == QLatin1String("Plugins");
        for (const QString& path : libraryFiles(folder, confined))
            loadPluginFile(QFileInfo(path));
    }
    refreshPlugins();
    emit pluginsChanged();
}

void WorkspacePlugins::dropPlugin(int index)
{
    PluginInfo info = mPlugins.takeAt(index);
    info.unload();
}

void WorkspacePlugins::unloadAll()
{
    while (!mPlugins.isEmpty())
        dropPlugin(0);
    refreshPlugins();
    emit pluginsChanged();
}

void WorkspacePlugins::registerPluginsWith(Zevo::System* engine)
{
    for (const PluginInfo& info : qAsConst(mPlugins)) {
        if (info.filePath().isNull()) {
            if (info.companyName() == QLatin1String("Zevo") || info.type() != DspType)
                continue;
            logZevoErrorResult(engine->registerDSP(info.dspDescription(), nullptr),
                "lowLevel->registerDSP(info.dspDescription(), 0)", "Model/WorkspacePlugins", 179);
        } else {
            logZevoErrorResult(engine->loadPlugin(info.filePath().toUtf8().constData(), nullptr, 0),
                "lowLevel->loadPlugin(info.filePath().toUtf8(), 0)", "Model/WorkspacePlugins", 177);
        }
    }
}

QList<QDir> WorkspacePlugins::pluginFolders() const
{
    QList<QDir> folders;
    SoundSystem* sound = soundSystem();
    auto* dataSet = sound ? qobject_cast<ManagedObjectDataSet*>(sound->parent()) : nullptr;
    if (dataSet && dataSet->fileSystem()) {
        // Looked up, never created: opening a project (or failing to) leaves its folder as it was.
        folders.append(QDir(dataSet->fileSystem()->sourceDirectory().filePath(QStringLiteral("Plugins"))));
    }
    if (PluginSettings* settings = PluginSettings::instance()) {
        for (const QString& folder : settings->pluginFolders())
            folders.append(QDir(folder));
    }
    folders.append(QDir(userDataPath(QStringLiteral("Plugins"))));
    folders.append(QDir(QDir(applicationDirectory()).filePath(QStringLiteral("Plugins"))));
    return folders;
}

QStringList WorkspacePlugins::libraryFiles(const QDir& folder, bool confined)
{
    QStringList files;
    QSet<QString> visited;
    collectLibraries(folder, confined, QDir(folder.canonicalPath()), visited, files);
    return files;
}

bool WorkspacePlugins::isPluginScriptName(const QString& fileName)
{
    return QFileInfo(fileName).completeSuffix() == QLatin1String("plugin.js");
}

QStringList WorkspacePlugins::pluginScriptFiles() const
{
    QStringList scripts;
    for (const QDir& folder : pluginFolders()) {
        if (!folder.exists())
            continue;
        const QFileInfoList entries = folder.entryInfoList(
            { QStringLiteral("*.plugin.js") }, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (isPluginScriptName(entry.fileName()))
                scripts.append(entry.absoluteFilePath());
        }
    }
    return scripts;
}

void WorkspacePlugins::loadPluginFile(const QFileInfo& file)
{
    QString failure;
    const QList<PluginInfo> loaded = PluginInfo::load(file, this, &failure);
    if (!failure.isEmpty())
        mLoadFailures.append(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file.absoluteFilePath()), failure));
    for (const PluginInfo& info : loaded) {
        // A later plug-in of the same type and name replaces the earlier one.
        for (int i = mPlugins.size() - 1; i >= 0; --i) {
            if (mPlugins.at(i).type() == info.type() && mPlugins.at(i).name() == info.name())
                dropPlugin(i);
        }
        mPlugins.append(info);
    }
}

QMap<QString, PluginInfo> WorkspacePlugins::pluginInfos(int type) const
{
    QMap<QString, PluginInfo> infos;
    for (const PluginInfo& info : mPlugins) {
        if (info.type() == type)
            infos.insert(info.name(), info);
    }
    return infos;
}

PluginInfo WorkspacePlugins::pluginInfoByIdentifier(const QString& identifier) const
{
    return pluginInfos(DspType).value(identifier);
}

QList<PluginInfo> WorkspacePlugins::effectOrInstrumentPlugins(bool effects) const
{
    QMap<QString, PluginInfo> ordered;
    for (const PluginInfo& info : pluginInfos(DspType)) {
        const int inputs = info.inputBufferCount();
        if (effects ? inputs <= 0 : inputs != 0)
            continue;
        if (info.companyName() == QLatin1String("Zevo") && info.filePath().isNull())
            continue;
        ordered.insert(info.companyName() + info.name(), info);
    }
    return ordered.values();
}

QList<PluginInfo> WorkspacePlugins::effectPlugins() const
{
    return effectOrInstrumentPlugins(true);
}

QList<PluginInfo> WorkspacePlugins::instrumentPlugins() const
{
    return effectOrInstrumentPlugins(false);
}

QAction* WorkspacePlugins::addPluginAction(QMenu* menu, const PluginInfo& info, QObject* receiver, const char* slot)
{
    QAction* action = menu->addAction(info.productName());
    action->setData(QVariant::fromValue(info));
    if (receiver && slot)
        QObject::connect(action, SIGNAL(triggered()), receiver, slot);
    return action;
}

void WorkspacePlugins::populateMenu(QMenu* menu, const QList<PluginInfo>& infos, QObject* receiver, const char* slot)
{
    QMap<QString, QMenu*> submenus;
    QMap<QString, PluginInfo> plain;
    for (const PluginInfo& info : infos) {
        const QString company = info.companyName();
        if (company.isEmpty()) {
            plain.insert(info.productName(), info);
            continue;
        }
        QMenu*& submenu = submenus[company];
        if (!submenu)
            submenu = menu->addMenu(company);
        addPluginAction(submenu, info, receiver, slot);
    }
    for (const PluginInfo& info : qAsConst(plain))
        addPluginAction(menu, info, receiver, slot);
}

void WorkspacePlugins::registerPluginDescription(const QString& identifier, const QVariantMap& description)
{
    mDescriptions.insert(identifier, description);
}

QString WorkspacePlugins::scriptedText(const QString& pluginName, const QString& key) const
{
    const auto it = mDescriptions.constFind(pluginName);
    if (it == mDescriptions.constEnd() || !it->contains(key))
        return QString();
    return it->value(key).toString();
}

QString WorkspacePlugins::scriptedParameterName(const QString& pluginName, const QString& parameterName) const
{
    const auto it = mDescriptions.constFind(pluginName);
    if (it == mDescriptions.constEnd())
        return QString();
    const QVariantMap parameter = it->value(QStringLiteral("parameters")).toMap().value(parameterName).toMap();
    return parameter.contains(QStringLiteral("displayName")) ? parameter.value(QStringLiteral("displayName")).toString()
                                                             : QString();
}

ZEVO_RESULT WorkspacePlugins::registerDSP(
    Zevo::System* engine, const ZEVO_DSP_DESCRIPTION* description, unsigned int* handle)
{
    *handle = 0;
    const ZEVO_RESULT result = engine->registerDSP(description, handle);
    if (result == ZEVO_OK)
        return result;
    // Registered before under the same name: that registration is the one to use.
    int count = 0;
    engine->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &count);
    for (int i = 0; i < count; ++i) {
        unsigned int existing = 0;
        const ZEVO_DSP_DESCRIPTION* registered = nullptr;
        if (engine->getPluginHandle(ZEVO_PLUGINTYPE_DSP, i, &existing) == ZEVO_OK
            && engine->getDSPInfoByPlugin(existing, &registered) == ZEVO_OK && registered
            && qstrncmp(registered->name, description->name, sizeof(registered->name)) == 0) {
            *handle = existing;
            return ZEVO_OK;
        }
    }
    return result;
}

QList<ManagedObject*> WorkspacePlugins::plugins(Model* model, bool includeDerived)
{
    Entity* entity = model ? model->entity(QStringLiteral("Plugin")) : nullptr;
    return entity ? entity->instances(includeDerived).values() : QList<ManagedObject*>();
}

QList<ManagedObject*> WorkspacePlugins::attachedPlugins(Model* model, bool includeDerived)
{
    QList<ManagedObject*> records = plugins(model, includeDerived);
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](ManagedObject* record) { return !record->isInGraph(); }),
                  records.end());
    return records;
}

void WorkspacePlugins::refreshPlugins()
{
    SoundSystem* sound = soundSystem();
    auto* dataSet = sound ? qobject_cast<ManagedObjectDataSet*>(sound->parent()) : nullptr;
    // The record class lives with the model classes: its slot is called by name.
    for (ManagedObject* record : attachedPlugins(dataSet ? dataSet->model() : nullptr, true))
        QMetaObject::invokeMethod(record, "refreshDescription", Qt::DirectConnection);
}
