#include "WorkspaceDataSet.h"

#include "Log.h"

WorkspaceDataSet::WorkspaceDataSet(const QString& projectPath, QObject* parent)
    : QObject(parent)
{
    writeLog(LogCategoryGeneral, LogLevelError,
             QStringLiteral("Cannot open \"%1\": project loading is not available in this build.").arg(projectPath));
}

WorkspaceDataSet::WorkspaceDataSet(QObject* parent)
    : QObject(parent)
{
    writeLog(LogCategoryGeneral, LogLevelError,
             QStringLiteral("Cannot create a new project: projects are not available in this build."));
}

WorkspaceDataSet::~WorkspaceDataSet() = default;
