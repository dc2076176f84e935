#pragma once

#include "Scripting/Scriptable.h"

#include <QHash>
#include <QPointer>

class WorkspacePlugins;

// `sarnel.plugins`: the plug-in descriptions that the plug-in scripts register, stored with the
// project's plug-ins, which rename vendors, products and parameters by them.
class PluginsScriptable : public Scriptable
{
    Q_OBJECT
public:
    PluginsScriptable(QScriptEngine* engine, WorkspacePlugins* plugins);

    // Null texts when no description (or key) is registered.
    QString companyName(const QString& identifier) const;
    QString productName(const QString& identifier) const;
    // The parameter name itself when no display name is registered for it.
    QString parameterDisplayName(const QString& identifier, const QString& parameterName) const;

public slots:
    bool registerPluginDescription(const QString& identifier, const QScriptValue& description);

private:
    QPointer<WorkspacePlugins> mPlugins;
    QHash<QString, QScriptValue> mDescriptions;
};
