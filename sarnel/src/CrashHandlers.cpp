#include "CrashHandlers.h"

#include "Log.h"

#include <QString>

void installCrashHandlers()
{
    writeLog(LogCategoryGeneral, LogLevelVerbose, QStringLiteral("Crash handlers are not installed in this build."));
}
