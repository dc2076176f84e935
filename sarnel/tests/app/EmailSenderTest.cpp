// Sending the e-mail files of crash reports and support mails over TLS to a loopback server,
// and what the sender refuses to read, send to or attach.
#include "../framework/EnvironmentScope.h"
#include "EmailSender.h"
#include "EmailSettings.h"
#include "FakeSmtpServer.h"
#include "ReportAttachments.h"
#include "SmtpClient.h"
#include "UserDataPath.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList* sMessages = nullptr;

void collectMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (sMessages)
        sMessages->append(text);
}

const QString kKey = QStringLiteral("k3y-0f-the-acc0unt-never-l0gged!");

class EmailSenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        environment.set("LOCALAPPDATA", QFile::encodeName(userData.path()));
        // A certificate for 127.0.0.1 made for this test.
        QProcess openssl;
        openssl.setWorkingDirectory(userData.path());
        openssl.start(QStringLiteral("openssl"),
            { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                QStringLiteral("subjectAltName=IP:127.0.0.1") });
        ASSERT_TRUE(openssl.waitForFinished(60000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(userData.filePath(QStringLiteral("cert.pem")));
        ASSERT_EQ(certificates.size(), 1);
        certificate = certificates.first();
        QFile keyFile(userData.filePath(QStringLiteral("key.pem")));
        ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
        const QSslKey key(&keyFile, QSsl::Rsa);
        ASSERT_FALSE(key.isNull());
        server = std::make_unique<FakeSmtpServer>(certificate, key);
        ASSERT_NE(server->listeningPort(), 0);

        QSettings settings(emailSettingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Email.CrashReportRecipient"), QStringLiteral("crashes@example.com"));
        settings.setValue(QStringLiteral("Email.SupportRecipient"), QStringLiteral("support@example.com"));
        settings.setValue(QStringLiteral("Email.Settings.Host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("Email.Settings.Port"), server->listeningPort());
        settings.setValue(QStringLiteral("Email.Settings.User"), QStringLiteral("reporter"));
        settings.setValue(QStringLiteral("Email.Settings.Key"), kKey);
        settings.sync();
        reports = userDataPath(QStringLiteral("CrashReports"));
        logs = userDataPath(QStringLiteral("Logs"));
    }

    QString writeEmail(const QString& name, const QString& recipient, const QString& subject,
        const QStringList& attachments, const QString& folder = QString())
    {
        const QString path = (folder.isEmpty() ? reports : folder) + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QXmlStreamWriter xml(&file);
        xml.writeStartElement(QStringLiteral("Email"));
        xml.writeAttribute(QStringLiteral("Anonymous"), QStringLiteral("false"));
        xml.writeAttribute(QStringLiteral("Recipient"), recipient);
        xml.writeAttribute(QStringLiteral("From"), QStringLiteral("user@example.com"));
        xml.writeAttribute(QStringLiteral("Subject"), subject);
        xml.writeAttribute(QStringLiteral("Body"), QStringLiteral("It broke.\r\nTwice."));
        writeAttachmentElements(xml, attachments);
        xml.writeEndElement();
        return path;
    }

    QString writeFile(const QString& path, int size)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return path;
    }

    // Sends with the handler collecting every log line.
    EmailSendOutcome send(const QString& path, bool trustServer = true)
    {
        QStringList lines;
        sMessages = &lines;
        const QtMessageHandler previous = qInstallMessageHandler(&collectMessages);
        const EmailSendOutcome outcome = sendEmailFile(path, trustServer ? QList<QSslCertificate> { certificate } : QList<QSslCertificate> {});
        qInstallMessageHandler(previous);
        sMessages = nullptr;
        logLines += lines;
        return outcome;
    }

    QTemporaryDir userData;
    EnvironmentScope environment;
    QSslCertificate certificate;
    std::unique_ptr<FakeSmtpServer> server;
    QString reports;
    QString logs;
    QStringList logLines;
};

TEST(SmtpMessage, MailboxesShowTheirNamesAndAttachmentsTheirOwnTypeAndContent)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("first line\n");
    file.close();

    EmailMessage message;
    message.from = EmailAddress(QStringLiteral("user@example.com"), QStringLiteral("Sound Designer"));
    message.to = EmailAddress(QStringLiteral("crashes@example.com"), QStringLiteral("crashes@example.com"));
    message.subject = QStringLiteral("Report");
    message.attachments.append(MimeAttachment(notes, QByteArrayLiteral("text/plain")));
    message.attachments.append(MimeAttachment(folder.filePath(QStringLiteral("missing.txt")), QByteArrayLiteral("text/plain")));
    // The file's content is taken when the attachment is made.
    ASSERT_TRUE(QFile::remove(notes));
    EXPECT_EQ(message.attachments.at(0).content(), QByteArray("first line\n"));
    EXPECT_TRUE(message.attachments.at(1).content().isEmpty());

    const QByteArray text = SmtpClient::composeMessage(message, "BOUNDARY");
    EXPECT_TRUE(text.contains("From: =?utf-8?B?" + QByteArray("Sound Designer").toBase64() + "?= <user@example.com>\r\n"));
    EXPECT_TRUE(text.contains("To: =?utf-8?B?" + QByteArray("crashes@example.com").toBase64() + "?= <crashes@example.com>\r\n"));
    EXPECT_TRUE(text.contains("Content-Type: text/plain; name==?utf-8?B?" + QByteArray("notes.txt").toBase64() + "?=\r\n"));
    EXPECT_TRUE(text.contains("Content-Transfer-Encoding: base64\r\n\r\n" + QByteArray("first line\n").toBase64() + "\r\n"));
    EXPECT_TRUE(text.contains("filename==?utf-8?B?" + QByteArray("missing.txt").toBase64() + "?="));
    EXPECT_TRUE(text.endsWith("--BOUNDARY--\r\n"));
}

TEST_F(EmailSenderTest, SendsTheMessageWithItsAttachmentsOverTls)
{
    const QString log = writeFile(logs + QStringLiteral("/2026-12-17_log.txt"), 5242880);
    const QString path = writeEmail(QStringLiteral("email.xml"), QStringLiteral("crashes@example.com"),
        QStringLiteral("Crash Report"), { log });
    const EmailSendOutcome outcome = send(path);
    ASSERT_EQ(outcome.result, EmailSendResult::Sent) << logLines.join(QLatin1Char('\n')).toStdString();
    const QStringList commands = server->commands();
    ASSERT_GE(commands.size(), 6);
    EXPECT_TRUE(commands.at(0).startsWith(QLatin1String("EHLO")));
    EXPECT_EQ(commands.at(1),
        QStringLiteral("AUTH PLAIN ") + QString::fromLatin1(QByteArray("\0reporter\0", 10).append(kKey.toUtf8()).toBase64()));
    EXPECT_EQ(commands.at(2), QStringLiteral("MAIL FROM:<user@example.com>"));
    EXPECT_EQ(commands.at(3), QStringLiteral("RCPT TO:<crashes@example.com>"));
    EXPECT_EQ(commands.last(), QStringLiteral("QUIT"));

    const QByteArray message = server->message();
    EXPECT_TRUE(message.contains("x-desk-customer-email: \"user@example.com\" <user@example.com>\r\n"));
    // The attachment arrives whole: 5,242,880 bytes in base64 lines.
    const int start = message.indexOf("filename=");
    ASSERT_GT(start, 0);
    const int body = message.indexOf("\r\n\r\n", start) + 4;
    const int end = message.indexOf("--", body);
    const QByteArray decoded = QByteArray::fromBase64(message.mid(body, end - body).replace("\r\n", ""));
    EXPECT_EQ(decoded.size(), 5242880);
    EXPECT_EQ(decoded.count('x'), 5242880);
    for (const QString& line : qAsConst(logLines))
        EXPECT_FALSE(line.contains(kKey));
}

TEST_F(EmailSenderTest, UnsafeFilesRecipientsAndHeadersAreRefusedWithALogLine)
{
    QTemporaryDir outside;
    const QString stray = writeFile(outside.filePath(QStringLiteral("secrets.txt")), 10);
    const QString log = writeFile(logs + QStringLiteral("/log.txt"), 10);
    QDir(reports).mkdir(QStringLiteral("sub"));
    const struct
    {
        const char* what;
        QString path;
    } cases[] = {
        { "outside the folder", writeEmail(QStringLiteral("a.xml"), QStringLiteral("crashes@example.com"),
                                    QStringLiteral("S"), { log }, outside.path()) },
        { "dot-dot out of the folder", reports + QStringLiteral("/sub/../../../") + QFileInfo(outside.path()).fileName()
                                           + QStringLiteral("/a.xml") },
        { "another recipient", writeEmail(QStringLiteral("b.xml"), QStringLiteral("someone@example.org"),
                                   QStringLiteral("S"), { log }) },
        { "a line break in the subject", writeEmail(QStringLiteral("c.xml"), QStringLiteral("support@example.com"),
                                             QStringLiteral("S\r\nBcc: x@example.org"), { log }) },
        { "an attachment from elsewhere", writeEmail(QStringLiteral("d.xml"), QStringLiteral("support@example.com"),
                                              QStringLiteral("S"), { log, stray }) },
    };
    // A folder beside CrashReports whose name starts the same is not inside it.
    QDir().mkpath(reports + QStringLiteral("Extra"));
    const QString sibling = writeEmail(
        QStringLiteral("e.xml"), QStringLiteral("support@example.com"), QStringLiteral("S"), { log }, reports + QStringLiteral("Extra"));
    for (const auto& c : cases) {
        logLines.clear();
        EXPECT_EQ(send(c.path).result, EmailSendResult::Refused) << c.what;
        EXPECT_EQ(logLines.size(), 1) << c.what;
        EXPECT_TRUE(logLines.value(0).startsWith(QLatin1String("The e-mail was not sent: "))) << c.what;
    }
    EXPECT_EQ(send(sibling).result, EmailSendResult::Refused);
    EXPECT_EQ(server->connections(), 0);
}

TEST_F(EmailSenderTest, AServerWhoseCertificateIsNotTrustedGetsNothing)
{
    const QString path = writeEmail(QStringLiteral("email.xml"), QStringLiteral("support@example.com"),
        QStringLiteral("Help"), {});
    EXPECT_EQ(send(path, false).result, EmailSendResult::Failed);
    EXPECT_TRUE(server->commands().isEmpty());
    EXPECT_TRUE(server->message().isEmpty());
}

TEST_F(EmailSenderTest, UnreadableFilesEndSilently)
{
    QFile broken(reports + QStringLiteral("/broken.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<Email");
    broken.close();
    logLines.clear();
    EXPECT_EQ(send(broken.fileName()).result, EmailSendResult::Unreadable);
    EXPECT_EQ(send(reports + QStringLiteral("/missing.xml")).result, EmailSendResult::Refused);
    EXPECT_EQ(server->connections(), 0);
}

} // namespace
