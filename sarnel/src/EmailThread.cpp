/*
 * Sends one prepared message from a worker thread. run() reads the server and account settings at
 * that moment, builds the message from the fields stored by the constructor, and leaves the
 * outcome in mSucceeded.
 */
#include "EmailThread.h"

#include "EmailSettings.h"

EmailThread::EmailThread(const QString& recipient, const QString& from, const QString& subject, const QString& body,
    const QStringList& attachments)
    : mRecipient(recipient)
    , mFrom(from)
    , mSubject(subject)
    , mBody(body)
    , mAttachments(attachments)
{
}

void EmailThread::run()
{
    SmtpClient client(emailSetting(QStringLiteral("Email.Settings.Host")),
        emailSetting(QStringLiteral("Email.Settings.Port")).toInt());
    client.setUser(emailSetting(QStringLiteral("Email.Settings.User")), emailSetting(QStringLiteral("Email.Settings.Key")));
    client.setCaCertificates(mCaCertificates);
    EmailMessage message;
    message.from = EmailAddress(mFrom, mFrom);
    message.to = EmailAddress(mRecipient, mRecipient);
    message.subject = mSubject;
    message.headers.append({ QStringLiteral("x-desk-customer-email"), QStringLiteral("\"%1\" <%1>").arg(mFrom) });
    message.body = mBody;
    for (const QString& path : qAsConst(mAttachments))
        message.attachments.append(MimeAttachment(path, QByteArrayLiteral("text/plain")));
    // The steps short-circuit: a failed connection skips the login, and a failed login skips the
    // sending. quit() follows in each case.
    mSucceeded = client.connectToHost() && client.login() && client.sendMail(message);
    client.quit();
}
