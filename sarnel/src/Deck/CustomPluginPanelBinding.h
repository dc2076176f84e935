#pragma once

#include <QMetaEnum>
#include <QString>

class Plugin;
class PluginParameter;

// Ties a panel class drawn for one plug-in to a plug-in record. The class lists the parameters
// it places in its "ParameterId" enumeration; a key spells the parameter's name with "_dot_"
// for ".", "_" for a blank and blanks trimmed at both ends ("Atten_dot__Mode" is Atten. Mode).
class CustomPluginPanelBinding
{
public:
    CustomPluginPanelBinding(Plugin* plugin, const QString& identifier, const QMetaObject* panelMetaObject);

    Plugin* pluginRecord() const { return mPlugin; }
    QString pluginIdentifier() const { return mIdentifier; }
    const QMetaObject* panelMetaObject() const { return mMetaObject; }
    QMetaEnum parameterIds() const { return mParameterIds; }

    // The parameter name a key stands for.
    static QString parameterNameForKey(const QString& key);
    // The parameter the key of the value names; null when the plug-in has none of that name.
    PluginParameter* parameter(int id) const;
    // Whether the panel can show the plug-in: it is loaded, is the panel's plug-in and has every
    // parameter the panel places. A missing parameter is logged as a warning.
    bool canDisplay() const;

private:
    Plugin* mPlugin;
    QString mIdentifier;
    const QMetaObject* mMetaObject;
    QMetaEnum mParameterIds;
};
