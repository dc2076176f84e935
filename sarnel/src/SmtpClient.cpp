/*
 * Sends e-mail over a blocking TLS connection, one command and one reply at a time. A caller runs
 * connectToHost, login, sendMail and quit in that order, and all of them share the one socket.
 * Each exchange ends in readResponse, whose code is compared with the one the step expects, so a
 * refusal, a timeout and a garbled reply all look the same to the caller: the step returns false.
 * composeMessage needs no connection and builds the MIME text that sendMail writes between DATA
 * and the closing dot.
 */
#include "SmtpClient.h"

#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUuid>

SmtpClient::SmtpClient(const QString& host, int port)
    : mHost(host)
    , mPort(port)
{
}

// Defined here because deleting the socket through the unique_ptr needs the full QSslSocket type,
// which the header merely declares.
SmtpClient::~SmtpClient() = default;

void SmtpClient::setUser(const QString& user, const QString& password)
{
    mUser = user;
    mPassword = password;
}

bool SmtpClient::isSafeHeaderValue(const QString& value)
{
    return !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
}

bool SmtpClient::connectToHost()
{
    mSocket = std::make_unique<QSslSocket>();
    if (!mCaCertificates.isEmpty()) {
        QSslConfiguration configuration = mSocket->sslConfiguration();
        // The extra certificates join the list already in the configuration instead of replacing
        // it.
        QList<QSslCertificate> trusted = configuration.caCertificates();
        trusted += mCaCertificates;
        configuration.setCaCertificates(trusted);
        mSocket->setSslConfiguration(configuration);
    }
    mSocket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    mSocket->connectToHostEncrypted(mHost, quint16(mPort));
    if (!mSocket->waitForEncrypted(mTimeout))
        return false;
    // The server speaks first. Its 220 greeting has to be read before EHLO goes out, or it would
    // be taken for the reply to EHLO.
    if (readResponse() != 220)
        return false;
    mSocket->write("EHLO localhost\r\n");
    mSocket->flush();
    return readResponse() == 250;
}

// Returns the reply code of the last line, or -1 on a timeout or a line under three characters; -1
// equals no expected code, so callers need no separate check.
int SmtpClient::readResponse()
{
    // Multi-line replies continue with "code-" and end with "code ".
    mCapabilities.clear();
    for (;;) {
        while (!mSocket->canReadLine()) {
            if (!mSocket->waitForReadyRead(mTimeout))
                return -1;
        }
        const QByteArray line = mSocket->readLine().trimmed();
        if (line.size() < 3)
            return -1;
        mCapabilities.append(QString::fromLatin1(line.mid(4)));
        // "250-SIZE" has '-' at index 3 and the loop goes on; "250 OK" ends it with 250. Trimming
        // cuts a bare "250 " to three characters, hence the size test, which also keeps at(3) in
        // range.
        if (line.size() == 3 || line.at(3) == ' ')
            return line.left(3).toInt();
    }
}

bool SmtpClient::sendCommand(const QByteArray& command, int expectedCode)
{
    if (!mSocket || mSocket->state() != QAbstractSocket::ConnectedState)
        return false;
    mSocket->write(command + "\r\n");
    mSocket->flush();
    return readResponse() == expectedCode;
}

bool SmtpClient::login()
{
    const QByteArray user = mUser.toUtf8();
    const QByteArray password = mPassword.toUtf8();
    // PLAIN packs an empty identity, the user and the password with zero bytes between them: "ann"
    // and "pw" give 7 bytes before base64.
    const QByteArray plain = QByteArray('\0' + user + '\0' + password).toBase64();
    if (sendCommand("AUTH PLAIN " + plain, 235))
        return true;
    // Reached after any answer to PLAIN but 235. LOGIN sends the two values one by one, each after
    // a 334 prompt.
    return sendCommand("AUTH LOGIN", 334) && sendCommand(user.toBase64(), 334) && sendCommand(password.toBase64(), 235);
}

MimeAttachment::MimeAttachment(const QString& path, const QByteArray& contentType)
    : mFileName(QFileInfo(path).fileName())
    , mContentType(contentType)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        mContent = file.readAll();
}

QByteArray SmtpClient::composeMessage(const EmailMessage& message, const QByteArray& boundary)
{
    const auto encodedWord = [](const QString& text) { return "=?utf-8?B?" + text.toUtf8().toBase64() + "?="; };
    // Wraps base64 at 76 characters: 60 bytes encode to 80 characters, giving lines of 76 and 4.
    // Empty input gives no line at all.
    const auto lines = [](const QByteArray& base64) {
        QByteArray out;
        for (int i = 0; i < base64.size(); i += 76)
            out += base64.mid(i, 76) + "\r\n";
        return out;
    };
    QByteArray text;
    const auto mailbox = [&](const EmailAddress& address) {
        return encodedWord(address.name) + " <" + address.address.toUtf8() + ">\r\n";
    };
    text += "From: " + mailbox(message.from);
    text += "To: " + mailbox(message.to);
    text += "Subject: " + encodedWord(message.subject) + "\r\n";
    for (const auto& header : message.headers)
        text += header.first.toUtf8() + ": " + header.second.toUtf8() + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n";
    text += "--" + boundary + "\r\n";
    text += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    text += lines(message.body.toUtf8().toBase64());
    for (const MimeAttachment& attachment : message.attachments) {
        text += "--" + boundary + "\r\n";
        text += "Content-Type: " + attachment.contentType() + "; name=" + encodedWord(attachment.fileName()) + "\r\n";
        text += "Content-Disposition: attachment; filename=" + encodedWord(attachment.fileName()) + "\r\n";
        text += "Content-Transfer-Encoding: base64\r\n\r\n";
        text += lines(attachment.content().toBase64());
    }
    text += "--" + boundary + "--\r\n";
    return text;
}

bool SmtpClient::sendMail(const EmailMessage& message)
{
    // Checked before the first command, since a line break in any of these would end its header or
    // command early. The body needs no check because it travels as base64.
    for (const QString& value : { message.from.address, message.from.name, message.to.address, message.to.name, message.subject })
        if (!isSafeHeaderValue(value))
            return false;
    for (const auto& header : message.headers)
        if (!isSafeHeaderValue(header.first) || !isSafeHeaderValue(header.second))
            return false;
    if (!sendCommand("MAIL FROM:<" + message.from.address.toUtf8() + ">", 250)
        || !sendCommand("RCPT TO:<" + message.to.address.toUtf8() + ">", 250) || !sendCommand("DATA", 354))
        return false;
    // The hyphens of the UUID do not occur in base64, so no content line can look like a boundary.
    const QByteArray boundary = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    // The message is base64 apart from header lines, so no line can be a lone dot.
    mSocket->write(composeMessage(message, boundary));
    // The message already ends in CRLF, so this dot stands alone on its line and closes the data;
    // 250 means the server took the message.
    return sendCommand(".", 250);
}

void SmtpClient::quit()
{
    if (mSocket && mSocket->state() == QAbstractSocket::ConnectedState) {
        sendCommand("QUIT", 221);
        mSocket->disconnectFromHost();
    }
    mSocket.reset();
}
