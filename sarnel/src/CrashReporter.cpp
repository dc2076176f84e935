#include "CrashReporter.h"

#include <QDebug>
#include <QString>

// Through Qt's warning channel: into the log when one is open, else to standard error, since these
// modes open no log of their own.

void showCrashReporter(const QString& crashReportPath)
{
    qWarning().noquote() << QStringLiteral("The crash reporter is not available in this build; \"%1\" was not shown.")
                                .arg(crashReportPath);
}

void sendCachedEmail(const QString& emailPath)
{
    qWarning().noquote() << QStringLiteral("Sending e-mail is not available in this build; \"%1\" was not sent.")
                                .arg(emailPath);
}
