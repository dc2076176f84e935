#pragma once

#include "ProjectModelTestSupport.h"

#include "Model/Plugin.h"
#include "Model/WorkspacePlugins.h"
#include "SoundSystem.h"

#include <QDirIterator>

#include <functional>

namespace zevo_test_paths {
extern const char PLUGIN_LIBRARIES[];
}

// A plug-in library the engine's tests build, by the variant of what it exports.
inline QString pluginTestLibrary(int variant)
{
    return QStringLiteral("%1/libzevo_test_plugins_%2.so")
        .arg(QLatin1String(zevo_test_paths::PLUGIN_LIBRARIES))
        .arg(variant);
}

// A project whose sound system runs, with its plug-ins, and the libraries the engine's tests build.
class PluginProjectTest : public ProjectMixerTest
{
protected:
    bool runsSoundSystem() const override { return true; }

    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        plugins = sound->plugins();
        ASSERT_NE(plugins, nullptr);
    }

    static QString testLibrary(int variant) { return pluginTestLibrary(variant); }

    WorkspacePlugins* plugins = nullptr;
};

// The object file below the project's "Metadata" folder that names the plug-in; empty when none does.
inline QString pluginRecordFile(const QString& projectFolder, const QByteArray& pluginName)
{
    QDirIterator it(QDir(projectFolder).filePath(QStringLiteral("Metadata")), { QStringLiteral("*.xml") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(pluginName))
            return path;
    }
    return QString();
}

inline QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the saved project again with a running sound system and hands the plug-in owner of the
// id, its record re-bound, to `check`.
template <typename Owner>
void reopenPluginOwner(
    const QString& projectFolder, const QUuid& id, const std::function<void(Owner*, persistence_test::Project&)>& check)
{
    persistence_test::Project reopened(projectFolder);
    auto* system = new SoundSystem(reopened.dataSet);
    system->reinitialize();
    ASSERT_NO_THROW(reopened.registry()->load());
    ManagedObject::ensureAllLoaded(reopened.model->entity(QStringLiteral("ManagedObject"))->instances(true).values());
    reopened.dataSet->setRootObject(reopened.root());
    ASSERT_TRUE(reopened.dataSet->recoverSingletons());
    auto* loaded = qobject_cast<Owner*>(reopened.find(id));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->plugin(), nullptr);
    loaded->plugin()->refreshDescription();
    check(loaded, reopened);
}
