#include "EmailSender.h"

#include "EmailSettings.h"
#include "ReportAttachments.h"
#include "EmailThread.h"
#include "SmtpClient.h"
#include "UserDataPath.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// Inside the folder by canonical paths, so that ".." and links cannot lead out of it.
bool isInsideFolder(const QString& path, const QString& folder)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

EmailSendOutcome refuse(const QString& reason)
{
    qWarning().noquote() << QStringLiteral("The e-mail was not sent: %1").arg(reason);
    EmailSendOutcome outcome;
    outcome.result = EmailSendResult::Refused;
    return outcome;
}

} // namespace

EmailSendOutcome sendEmailFile(const QString& emailPath, const QList<QSslCertificate>& extraCaCertificates)
{
    const QString reports = userDataPath(QStringLiteral("CrashReports"));
    const QString logs = userDataPath(QStringLiteral("Logs"));
    if (!isInsideFolder(emailPath, reports))
        return refuse(QStringLiteral("\"%1\" is not in the crash reports folder.").arg(emailPath));
    QFile file(emailPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Email"))
        return {};
    EmailSendOutcome outcome;
    const QXmlStreamAttributes root = xml.attributes();
    outcome.anonymous = root.value(QStringLiteral("Anonymous")) == QLatin1String("true");
    outcome.recipient = root.value(QStringLiteral("Recipient")).toString();
    const QString from = root.value(QStringLiteral("From")).toString();
    outcome.subject = root.value(QStringLiteral("Subject")).toString();
    outcome.body = root.value(QStringLiteral("Body")).toString();
    const QStringList attachments = readAttachmentElements(xml);
    if (xml.hasError())
        return {};

    const QString crashRecipient = emailSetting(QStringLiteral("Email.CrashReportRecipient"));
    const QString supportRecipient = emailSetting(QStringLiteral("Email.SupportRecipient"));
    if (outcome.recipient.isEmpty()
        || (outcome.recipient != crashRecipient && outcome.recipient != supportRecipient))
        return refuse(QStringLiteral("the recipient is not a configured one."));
    for (const QString& value : { outcome.recipient, from, outcome.subject }) {
        if (!SmtpClient::isSafeHeaderValue(value))
            return refuse(QStringLiteral("a header value holds a line break."));
    }
    for (const QString& attachment : qAsConst(attachments)) {
        if (!isInsideFolder(attachment, reports) && !isInsideFolder(attachment, logs))
            return refuse(QStringLiteral("the attachment \"%1\" is not in the logs or crash reports folder.").arg(attachment));
    }

    EmailThread thread(outcome.recipient, from, outcome.subject, outcome.body, attachments);
    thread.setExtraCaCertificates(extraCaCertificates);
    thread.start(QThread::InheritPriority);
    thread.wait();
    outcome.result = thread.succeeded() ? EmailSendResult::Sent : EmailSendResult::Failed;
    return outcome;
}
