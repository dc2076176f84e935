/*
 * Carries a crash from the dying process to a fresh one through an XML file. writeCrashReport
 * saves the attachment paths and a restart flag, then relaunches the application with the file's
 * path; runCrashReporter reads the file, runs the email dialog and, if the flag asks for it,
 * starts the application again. Writer and reader have to agree on the element and attribute
 * names. sendCachedEmail stands apart: it sends a stored email and tells the user when that fails.
 */
#include "CrashReporter.h"

#include "Analytics.h"
#include "AppStyleProperties.h"
#include "Application.h"
#include "DurableFileDevice.h"
#include "SendEmailDialog.h"
#include "VersionInfo.h"
#include "EmailSender.h"
#include "EmailSettings.h"
#include "ReportAttachments.h"
#include "PathUtilities.h"
#include "UserDataPath.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

bool writeCrashReportFile(const QString& path, const QStringList& attachments, bool restartApp, QString& error)
{
    // Written whole: the reporter started next reads it.
    DurableFileDevice file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(4);
        xml.writeStartElement(QStringLiteral("CrashReport"));
        xml.writeAttribute(QStringLiteral("RestartApp"), restartApp ? QStringLiteral("true") : QStringLiteral("false"));
        writeAttachmentElements(xml, attachments);
        xml.writeEndElement();
        // The result counts only once commit succeeds. A failed open and a failed commit both fall
        // through to the error text below.
        if (file.commit())
            return true;
    }
    error = file.errorString();
    return false;
}

void writeCrashReport(const QStringList& attachments, bool restartApp)
{
    const QDir folder(userDataPath(QStringLiteral("CrashReports")));
    folder.mkpath(QStringLiteral("."));
    const QString path = timestampedFilePath(folder, QStringLiteral("crashReport.xml"));
    QString error;
    if (!writeCrashReportFile(path, attachments, restartApp, error)) {
        qWarning().noquote() << error;
        // Without a report file there is nothing for a reporter to show, so a session that had
        // started is simply relaunched, and one that had not is left closed.
        if (restartApp)
            Application::relaunch({});
        return;
    }
    // The restart is not done here: the flag travels in the file, and the reporter acts on it
    // after its dialog.
    Application::relaunch({ QStringLiteral("-crash-report"), path });
}

// Through Qt's warning channel: into the log when one is open, else to standard error, since these
// modes open no log of their own.

void showCrashReporter(const QString& crashReportPath)
{
    runCrashReporter(crashReportPath, &Application::relaunch, [](SendEmailDialog& dialog) { return dialog.exec(); });
}

// The starter and the function that runs the dialog are passed in, so the flow works without a
// real relaunch or a modal dialog. A file that cannot be opened or parsed ends it before the
// dialog, with no restart.
void runCrashReporter(const QString& crashReportPath, const std::function<bool(const QStringList&)>& starter,
    const std::function<int(SendEmailDialog&)>& run)
{
    QFile file(crashReportPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("CrashReport"))
        return;
    // Any value other than true, a missing attribute included, means no restart.
    const bool restart = xml.attributes().value(QStringLiteral("RestartApp")) == QLatin1String("true");
    const QStringList attachments = readAttachmentElements(xml);
    // Asked after the attachments are read, since a truncated file only shows its error by then.
    if (xml.hasError())
        return;
    const QString appName = appStyleString(QStringLiteral("App.Name"));
    SendEmailDialog dialog(QStringLiteral("%1 Crash Reporter").arg(appName),
        emailSetting(QStringLiteral("Email.CrashReportRecipient")), attachments, nullptr, Qt::WindowStaysOnTopHint);
    dialog.setStarter(starter);
    dialog.setMessage(QStringLiteral("Oops! It looks like your session has crashed. Please help us fix the problem by "
                                     "letting us know what happened."));
    dialog.setBody(QStringLiteral("Are there any additional details you'd like to provide?\r\n\r\n"));
    dialog.setSubject(QStringLiteral("%1 Crash Report [%2]").arg(appName, versionInfo().buildText));
    dialog.setCancelText(QStringLiteral("Ignore"));
    dialog.setSubjectAndAttachLogVisible(false);
    Analytics* analytics = Analytics::instance();
    // Needs an analytics instance that is enabled and has a client id; the instance pointer may be
    // null, so it is tested first.
    dialog.setSendWhenCancelled(analytics && analytics->enabled && !analytics->clientId.isNull());
    // Blocks until the user is done with the dialog, so the events below can report the choice.
    const int result = run(dialog);
    Analytics::sendException(QStringLiteral("crash"), true);
    Analytics::sendEvent(QStringLiteral("crashReporter"),
        result == QDialog::Accepted ? QStringLiteral("sendReport") : QStringLiteral("ignoreReport"));
    // Applies whether the report was sent or ignored. An empty starter is passed over, as calling
    // one would throw.
    if (restart && starter)
        starter({});
}

bool sendCachedEmail(const QString& emailPath)
{
    const EmailSendOutcome outcome = sendEmailFile(emailPath);
    // Only a failed email that is not anonymous goes on to the message box; the other outcomes
    // return at once.
    if (outcome.result != EmailSendResult::Failed || outcome.anonymous)
        return outcome.result == EmailSendResult::Sent;
    const QString support = emailSetting(QStringLiteral("Email.SupportRecipient"));
    // Nobody would see the box on a platform without a screen: the caller says the send failed.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    // Makes a path fit for both the file link and its visible text: forward slashes, with HTML
    // characters escaped.
    const auto folder = [](const QString& name) {
        return userDataPath(name).replace(QLatin1Char('\\'), QLatin1Char('/')).toHtmlEscaped();
    };
    // The five texts go into a single arg call, which replaces the markers in one pass. With
    // chained calls, a %2 inside the subject would be taken for a marker.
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
    // The links and line breaks in the text need rich text.
    box.setTextFormat(Qt::RichText);
    box.exec();
    // The box only informs the user; the email is still unsent.
    return false;
}
