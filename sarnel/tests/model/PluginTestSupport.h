#pragma once

#include "ProjectModelTestSupport.h"

#include "Model/WorkspacePlugins.h"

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
