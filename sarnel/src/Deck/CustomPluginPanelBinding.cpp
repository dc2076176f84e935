/*
 * Checks whether a plug-in fits a panel class by turning the keys of the class's "ParameterId"
 * enumeration into parameter names and looking each of them up in the plug-in.
 */
#include "Deck/CustomPluginPanelBinding.h"

#include "Framework/Log.h"
#include "Model/Plugin.h"
#include "Model/PluginParameters.h"

#include <QMetaObject>

CustomPluginPanelBinding::CustomPluginPanelBinding(
    Plugin* plugin, const QString& identifier, const QMetaObject* panelMetaObject)
    : mPlugin(plugin)
    , mIdentifier(identifier)
    , mMetaObject(panelMetaObject)
{
    // A class without this enumeration leaves an invalid one with no keys, so canDisplay then
    // checks the plug-in alone.
    if (mMetaObject)
        mParameterIds = mMetaObject->enumerator(mMetaObject->indexOfEnumerator("ParameterId"));
}

QString CustomPluginPanelBinding::parameterNameForKey(const QString& key)
{
    QString name = key;
    // "_dot_" has to go first, while its underscores still exist: "Atten_dot__Mode" becomes
    // "Atten._Mode", then "Atten. Mode".
    name.replace(QLatin1String("_dot_"), QLatin1String("."));
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    return name.trimmed();
}

PluginParameter* CustomPluginPanelBinding::parameter(int id) const
{
    const char* key = mParameterIds.valueToKey(id);
    if (!mPlugin || !key)
        return nullptr;
    return mPlugin->parameterByName(parameterNameForKey(QString::fromLatin1(key)));
}

bool CustomPluginPanelBinding::canDisplay() const
{
    if (!mPlugin || mPlugin->description().isNull() || mPlugin->identifier() != mIdentifier)
        return false;
    // Stops at the first missing parameter, so one call logs at most one warning.
    for (int i = 0; i < mParameterIds.keyCount(); ++i) {
        if (!parameter(mParameterIds.value(i))) {
            writeLog(0, LogLevelWarning,
                QStringLiteral("Unable to display custom effect UI '%1' due to missing parameter \"%2\"")
                    .arg(QLatin1String(mMetaObject->className()), QLatin1String(mParameterIds.key(i))));
            return false;
        }
    }
    return true;
}
