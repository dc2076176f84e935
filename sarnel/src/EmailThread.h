/*
 * Holds the parts of one message until start() hands them to run() on the new thread. No member is
 * locked, so set the certificates before starting and read succeeded() after the thread has
 * finished.
 */
#pragma once

#include "SmtpClient.h"

#include <QThread>

// Delivers one e-mail over SMTP with the deployment's server and account.
class EmailThread : public QThread
{
    Q_OBJECT
public:
    EmailThread(const QString& recipient, const QString& from, const QString& subject, const QString& body,
        const QStringList& attachments);

    void setExtraCaCertificates(const QList<QSslCertificate>& certificates) { mCaCertificates = certificates; }
    bool succeeded() const { return mSucceeded; }

protected:
    void run() override;

private:
    QString mRecipient;
    QString mFrom;
    QString mSubject;
    QString mBody;
    QStringList mAttachments;
    QList<QSslCertificate> mCaCertificates;
    bool mSucceeded = false;
};
