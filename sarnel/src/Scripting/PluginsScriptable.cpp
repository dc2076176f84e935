/*
 * Takes plug-in descriptions from scripts, keeps the script value under its identifier and hands
 * the workspace's plug-ins a plain map of it, which the name look-ups then query. The plug-ins are
 * held by a QPointer, so without them registration still succeeds and look-ups fall back to a null
 * text or the raw parameter name.
 */
#include "Scripting/PluginsScriptable.h"

#include "Model/WorkspacePlugins.h"
#include "Scripting/ScriptEngineLocker.h"

PluginsScriptable::PluginsScriptable(QScriptEngine* engine, WorkspacePlugins* plugins)
    : Scriptable(QStringLiteral("plugins"), engine)
    , mPlugins(plugins)
{
}

bool PluginsScriptable::registerPluginDescription(const QString& identifier, const QScriptValue& description)
{
    ScriptEngineLocker locker(this);
    if (identifier.isEmpty()) {
        throwScriptError(tr("sarnel.plugins.registerPluginDescription expects an identifier, descriptionObject."));
        return false;
    }
    // Tested before the insert, because QHash::insert() would silently replace the first
    // description.
    if (mDescriptions.contains(identifier)) {
        throwScriptError(tr("sarnel.plugins.registerPluginDescription cannot register the same identifier '%1' twice.")
                             .arg(identifier));
        return false;
    }
    mDescriptions.insert(identifier, description);
    if (mPlugins)
        mPlugins->registerPluginDescription(identifier, description.toVariant().toMap());
    return true;
}

QString PluginsScriptable::companyName(const QString& identifier) const
{
    return mPlugins ? mPlugins->scriptedText(identifier, QStringLiteral("companyName")) : QString();
}

QString PluginsScriptable::productName(const QString& identifier) const
{
    return mPlugins ? mPlugins->scriptedText(identifier, QStringLiteral("productName")) : QString();
}

QString PluginsScriptable::parameterDisplayName(const QString& identifier, const QString& parameterName) const
{
    const QString name = mPlugins ? mPlugins->scriptedParameterName(identifier, parameterName) : QString();
    // Tests for null, not for empty: an empty but non-null name is returned as it stands.
    return name.isNull() ? parameterName : name;
}
