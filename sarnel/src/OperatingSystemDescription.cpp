/*
 * Builds a one-line system description from QSysInfo and answers a fixed Windows version check.
 */
#include "OperatingSystemDescription.h"

#include <QString>
#include <QSysInfo>

QString operatingSystemDescription()
{
    return QStringLiteral("%1; %2").arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture());
}

bool isWindowsVistaOrLater()
{
    return false;
}
