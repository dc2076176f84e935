#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Sends an e-mail file written by the crash reporter or the support dialog. Only a file in
// the per-user "CrashReports" folder is read; its recipient must be the configured crash or
// support recipient, its attachments must lie in "Logs" or "CrashReports", and no header
// value may hold a line break. Anything else is refused with a log line.
enum class EmailSendResult
{
    Sent,
    Failed,
    Unreadable,
    Refused,
};

struct EmailSendOutcome
{
    EmailSendResult result = EmailSendResult::Unreadable;
    bool anonymous = false;
    QString recipient;
    QString subject;
    QString body;
};

// Extra certificates to trust for the SMTP server (none in the tool).
EmailSendOutcome sendEmailFile(const QString& emailPath, const QList<QSslCertificate>& extraCaCertificates = {});
