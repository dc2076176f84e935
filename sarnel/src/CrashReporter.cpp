#include "CrashReporter.h"

#include "Application.h"
#include "EmailSender.h"
#include "EmailSettings.h"
#include "PathUtilities.h"
#include "UserDataPath.h"

#include <QDebug>
#include <QDir>
#include <QMessageBox>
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
    const EmailSendOutcome outcome = sendEmailFile(emailPath);
    if (outcome.result != EmailSendResult::Failed || outcome.anonymous)
        return;
    const QString support = emailSetting(QStringLiteral("Email.SupportRecipient"));
    const auto folder = [](const QString& name) {
        return userDataPath(name).replace(QLatin1Char('\\'), QLatin1Char('/')).toHtmlEscaped();
    };
    QMessageBox box(QMessageBox::Information, QStringLiteral("Zevo Sarnel Email Failed to Send"),
        QStringLiteral("An email you sent from Zevo Sarnel has failed to be delivered. This may be due to a connection "
                       "issue.<br/><br/>You can email us directly at <a href=\"mailto:%1?subject=%2&body=%3\"><font "
                       "color=\"LightBlue\">%1</font></a> via your email client.<br/><br/>Where necessary, please attach "
                       "any relevant logs from the folder <a href=\"file:///%4\"><font color=\"LightBlue\">%4</font></a>, "
                       "or date-stamped crash report information from the folder <a href=\"file:///%5\"><font "
                       "color=\"LightBlue\">%5</font></a>, to your email.")
            .arg(support, outcome.subject.toHtmlEscaped(), outcome.body.toHtmlEscaped(),
                folder(QStringLiteral("Logs")), folder(QStringLiteral("CrashReports"))),
        QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    box.exec();
}
