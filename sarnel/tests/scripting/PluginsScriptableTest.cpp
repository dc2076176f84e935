// The plug-in environment: plug-in scripts of the plug-in folders describe plug-ins, which the
// project's plug-ins then name by; a reload drops what the scripts no longer register.
#include "ScriptTestSupport.h"

#include "Model/WorkspacePlugins.h"
#include "Scripting/PluginsScriptable.h"
#include "SoundSystem.h"

// Descriptions are written to disk as a script, read back through WorkspacePlugins and its
// PluginsScriptable child, and must vanish once the script file is deleted and the scripts are
// reloaded. Nothing is registered when a file is written or removed: each change takes effect at
// the next reloadScripts(), so every check follows a reload.
TEST_F(ScriptProjectTest, PluginScriptsDescribePluginsUntilTheNextReload)
{
    WorkspacePlugins* plugins = dataSet->soundSystem()->plugins();
    ASSERT_NE(plugins, nullptr);
    QDir folder(dataSet->fileSystem()->sourceDirectory().filePath(QStringLiteral("Plugins")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    // The script catches its own errors and stores each message as the companyName of another
    // identifier, which lets the checks below read it with scriptedText(). The refused second
    // 'Test Gain' must leave the first description as it was.
    const QString script = writeFile(folder, QStringLiteral("vendor.plugin.js"),
        QStringLiteral("sarnel.plugins.registerPluginDescription('Test Gain', {"
                       "  companyName: 'Scripted Vendor', productName: 'Scripted Gain',"
                       "  parameters: { gain: { displayName: 'Output Level' } } });"
                       "try { sarnel.plugins.registerPluginDescription('Test Gain', { companyName: 'Second' }); }"
                       "catch (e) { sarnel.plugins.registerPluginDescription('Errors', { companyName: e.message }); }"
                       "try { sarnel.plugins.registerPluginDescription('', {}); }"
                       "catch (e) { sarnel.plugins.registerPluginDescription('Errors 2', { companyName: e.message }); }"));
    // The main environment's files are not plug-in scripts, and plug-in scripts are not its files.
    writeFile(folder, QStringLiteral("main.js"), QStringLiteral("sarnel.plugins.registerPluginDescription('Wrong', {});"));
    scripts()->reloadScripts();
    EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join(QLatin1Char('\n')));

    EXPECT_EQ(plugins->scriptedText(QStringLiteral("Test Gain"), QStringLiteral("companyName")), QStringLiteral("Scripted Vendor"));
    EXPECT_EQ(plugins->scriptedText(QStringLiteral("Test Gain"), QStringLiteral("productName")), QStringLiteral("Scripted Gain"));
    EXPECT_EQ(plugins->scriptedParameterName(QStringLiteral("Test Gain"), QStringLiteral("gain")), QStringLiteral("Output Level"));
    EXPECT_EQ(plugins->scriptedText(QStringLiteral("Errors"), QStringLiteral("companyName")),
        QStringLiteral("sarnel.plugins.registerPluginDescription cannot register the same identifier 'Test Gain' twice."));
    EXPECT_EQ(plugins->scriptedText(QStringLiteral("Errors 2"), QStringLiteral("companyName")),
        QStringLiteral("sarnel.plugins.registerPluginDescription expects an identifier, descriptionObject."));
    // A null string, not merely an empty one, means that no description exists: main.js lies in
    // the same folder but was not run as a plug-in script.
    EXPECT_TRUE(plugins->scriptedText(QStringLiteral("Wrong"), QStringLiteral("companyName")).isNull());

    auto* described = plugins->findChild<PluginsScriptable*>();
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->companyName(QStringLiteral("Test Gain")), QStringLiteral("Scripted Vendor"));
    // The description has only the parameter 'gain', so asking for 'mix' gives back the name that
    // was passed in. An unknown plug-in has no such fallback and gives null.
    EXPECT_EQ(described->parameterDisplayName(QStringLiteral("Test Gain"), QStringLiteral("mix")), QStringLiteral("mix"));
    EXPECT_TRUE(described->productName(QStringLiteral("Unknown")).isNull());

    ASSERT_TRUE(QFile::remove(script));
    scripts()->reloadScripts();
    // `described` belongs to the environment that this reload replaced, so it must not be used
    // from here on.
    EXPECT_TRUE(plugins->scriptedText(QStringLiteral("Test Gain"), QStringLiteral("companyName")).isNull());
    EXPECT_EQ(plugins->findChildren<PluginsScriptable*>().size(), 1) << "the old environment went with its engine";
}
