#include "ScriptSystem.h"

#include "Framework/Log.h"

#include <QCoreApplication>

ScriptSystem::ScriptSystem(ManagedObjectDataSet* dataSet)
    : mDataSet(dataSet)
{
}

ScriptSystem::~ScriptSystem() = default;

bool ScriptSystem::runScriptFile(const QString& path, QString* error)
{
    const QString text = QCoreApplication::translate("ScriptSystem",
        "The script \"%1\" was not run: scripting is not available in this build.")
                             .arg(path);
    writeLog(LogCategoryScripting, LogLevelError, text);
    if (error)
        *error = text;
    return false;
}

void ScriptSystem::reloadScripts()
{
    writeLog(LogCategoryScripting, LogLevelWarning,
        QStringLiteral("%1: scripts were not loaded: scripting is not available in this build.")
            .arg(QString::fromLatin1(metaObject()->className())));
}
