#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <memory>

class QSslSocket;

// A mailbox: the address the SMTP envelope uses and the display name the header shows.
struct EmailAddress
{
    EmailAddress() = default;
    EmailAddress(const QString& address, const QString& name)
        : address(address)
        , name(name)
    {
    }
    QString address;
    QString name;
};

// A file attached to a message, read when it is made (a file that cannot be read attaches empty).
class MimeAttachment
{
public:
    MimeAttachment(const QString& path, const QByteArray& contentType);

    QString fileName() const { return mFileName; }
    QByteArray contentType() const { return mContentType; }
    const QByteArray& content() const { return mContent; }

private:
    QString mFileName;
    QByteArray mContentType;
    QByteArray mContent;
};

// One e-mail: sender, one recipient, subject, extra header lines, a text body and attachments.
struct EmailMessage
{
    EmailAddress from;
    EmailAddress to;
    QString subject;
    QList<QPair<QString, QString>> headers;
    QString body;
    QList<MimeAttachment> attachments;
};

// A small blocking SMTP client over TLS from the first byte (implicit TLS, port 465): EHLO,
// AUTH PLAIN or LOGIN, MAIL/RCPT/DATA with a base64 multipart message, QUIT. The server's
// certificate is verified; extra trusted certificates may be given. The password is never
// logged.
class SmtpClient
{
public:
    SmtpClient(const QString& host, int port);
    ~SmtpClient();

    void setUser(const QString& user, const QString& password);
    void setCaCertificates(const QList<QSslCertificate>& certificates) { mCaCertificates = certificates; }
    void setTimeout(int milliseconds) { mTimeout = milliseconds; }

    bool connectToHost();
    bool login();
    bool sendMail(const EmailMessage& message);
    void quit();

    // The MIME text of the message (headers, text part, attachments), lines ending in CRLF.
    static QByteArray composeMessage(const EmailMessage& message, const QByteArray& boundary);
    // Whether a header value could smuggle further header lines or commands.
    static bool isSafeHeaderValue(const QString& value);

private:
    bool sendCommand(const QByteArray& command, int expectedCode);
    int readResponse();

    QString mHost;
    int mPort;
    QString mUser;
    QString mPassword;
    QList<QSslCertificate> mCaCertificates;
    int mTimeout = 30000;
    std::unique_ptr<QSslSocket> mSocket;
    QStringList mCapabilities;
};
