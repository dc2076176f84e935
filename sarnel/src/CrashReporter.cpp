#include "CrashReporter.h"

#include "Application.h"
#include "PathUtilities.h"
#include "UserDataPath.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

void writeCrashReport(const QStringList& attachments, bool restartApp)
{
    const QDir folder(userDataPath(QStringLiteral("CrashReports")));
    folder.mkpath(QStringLiteral("."));
    const QString path = timestampedFilePath(folder, QStringLiteral("crashReport.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (restartApp)
            Application::relaunch({});
        return;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartElement(QStringLiteral("CrashReport"));
    xml.writeAttribute(QStringLiteral("RestartApp"), restartApp ? QStringLiteral("true") : QStringLiteral("false"));
    for (const QString& attachment : attachments) {
        xml.writeStartElement(QStringLiteral("Attachment"));
        xml.writeAttribute(QStringLiteral("Path"), attachment);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    file.close();
    Application::relaunch({ QStringLiteral("-crash-report"), path });
}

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
