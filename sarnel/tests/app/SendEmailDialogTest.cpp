// The e-mail files the crash reporter and support dialog write: attachment size limit,
// anonymous reports on Ignore, and the address rule.
#include "../framework/EnvironmentScope.h"
#include "ProjectTestSupport.h"
#include "CrashReporter.h"
#include "ReportAttachments.h"
#include "SendEmailDialog.h"
#include "UserDataPath.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

// One e-mail file as the tests see it: the attributes of its root element, and the Path of each
// child element in file order.
struct EmailFile
{
    QMap<QString, QString> attributes;
    QStringList attachments;
};

// Fails softly: a file that can't be opened, including one with an empty path, or that has no root
// element gives an EmailFile with nothing in it. An empty attachments list alone therefore doesn't
// prove that a file was written, so a test should check an attribute as well.
EmailFile readEmail(const QString& path)
{
    EmailFile email;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return email;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement())
        return email;
    for (const QXmlStreamAttribute& attribute : xml.attributes())
        email.attributes.insert(attribute.name().toString(), attribute.value().toString());
    while (xml.readNextStartElement()) {
        email.attachments.append(xml.attributes().value(QStringLiteral("Path")).toString());
        // Moves past the end of this child. Without it the next readNextStartElement() would meet
        // that end tag, return false and stop the loop after the first attachment.
        xml.skipCurrentElement();
    }
    return email;
}

class SendEmailDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        // Comes before any call of userDataPath() or the model load, so that both work in the
        // temporary folder.
        environment.set("LOCALAPPDATA", QFile::encodeName(userData.path()));
        // The dialog reads the tool's settings, the first read of the shared model: the schema and classes are
        // registered before it, as the tool registers them at start.
        loadProjectModel();
    }

    // Creates a file of exactly the given size under Logs and returns its full path. The check is
    // EXPECT because ASSERT can't be used in a function that returns a value. The int cast limits
    // the size to what an int holds.
    QString writeFile(const QString& name, qint64 size)
    {
        const QString path = userDataPath(QStringLiteral("Logs")) + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(int(size), 'x'));
        return path;
    }

    // A dialog whose sender start is recorded instead of run.
    std::unique_ptr<SendEmailDialog> dialog(const QStringList& attachments)
    {
        auto made = std::make_unique<SendEmailDialog>(
            QStringLiteral("Zevo Sarnel Crash Reporter"), QStringLiteral("crashes@example.com"), attachments);
        // The lambda captures the fixture, so a dialog must not start a sender after the fixture
        // is gone. Returning true tells the dialog that the start succeeded.
        made->setStarter([this](const QStringList& arguments) {
            started.append(arguments);
            return true;
        });
        return made;
    }

    QTemporaryDir userData;
    EnvironmentScope environment;
    // One entry per start, each the full argument list, so the size counts the starts and an empty
    // inner list is a start without arguments.
    QList<QStringList> started;
};

TEST_F(SendEmailDialogTest, AttachmentsUpToTheLimitAreSentAndLargerOnesListed)
{
    // 5 * 1024 * 1024 = 5242880 bytes is the largest size still sent. The next file is one byte
    // over, so the pair pins the limit as inclusive.
    const QString fits = writeFile(QStringLiteral("fits.txt"), 5242880);
    const QString large = writeFile(QStringLiteral("large.txt"), 5242881);
    const QString missing = userDataPath(QStringLiteral("Logs")) + QStringLiteral("/missing.txt");
    auto sender = dialog({ fits, large, missing });
    sender->addressField()->setText(QStringLiteral("User.Name@Example.COM"));
    sender->setSubject(QStringLiteral("It crashed"));
    sender->setBody(QStringLiteral("Details"));
    // Calls done() directly, as closing the dialog would, so no event loop is needed and the
    // results can be read on the next line.
    sender->done(QDialog::Accepted);
    ASSERT_FALSE(sender->writtenEmailPath().isEmpty());
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first(), (QStringList { QStringLiteral("-send-email"), sender->writtenEmailPath() }));
    const EmailFile email = readEmail(sender->writtenEmailPath());
    EXPECT_EQ(email.attributes.value(QStringLiteral("Anonymous")), QStringLiteral("false"));
    EXPECT_EQ(email.attributes.value(QStringLiteral("From")), QStringLiteral("User.Name@Example.COM"));
    EXPECT_EQ(email.attributes.value(QStringLiteral("Recipient")), QStringLiteral("crashes@example.com"));
    // The missing file counts as 0 bytes, passes the limit and stays in the list. Just the
    // oversized one is dropped, and the body still names it.
    EXPECT_EQ(email.attachments, (QStringList { fits, missing }));
    const QString body = email.attributes.value(QStringLiteral("Body"));
    EXPECT_TRUE(body.startsWith(QStringLiteral("Details\r\n\r\n--------\r\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("Attempting to send \"fits.txt\" (5242880 bytes)\r\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("Attachment \"large.txt\" (5242881 bytes) exceeds max file size\r\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("Attempting to send \"missing.txt\" (0 bytes)\r\n")));
}

TEST_F(SendEmailDialogTest, UncheckedLogsAreNotSent)
{
    const QString log = writeFile(QStringLiteral("log.txt"), 10);
    auto sender = dialog({ log });
    sender->addressField()->setText(QStringLiteral("a@b.io"));
    // The choice takes the file out of the attachments but not out of the body, which still
    // records its name and size.
    sender->attachLog()->setChecked(false);
    sender->done(QDialog::Accepted);
    const EmailFile email = readEmail(sender->writtenEmailPath());
    EXPECT_TRUE(email.attachments.isEmpty());
    EXPECT_TRUE(email.attributes.value(QStringLiteral("Body")).contains(QStringLiteral("User opted not to send \"log.txt\" (10 bytes)")));
}

TEST_F(SendEmailDialogTest, IgnoreSendsAnAnonymousReportOnlyWhenAllowed)
{
    const QString log = writeFile(QStringLiteral("log.txt"), 10);
    // Sending on Ignore is off unless setSendWhenCancelled(true) is called, so this dialog must
    // neither write a file nor start a sender.
    auto refused = dialog({ log });
    refused->setBody(QStringLiteral("Private details"));
    refused->done(QDialog::Rejected);
    EXPECT_TRUE(refused->writtenEmailPath().isEmpty());
    EXPECT_TRUE(started.isEmpty());

    auto allowed = dialog({ log });
    allowed->setBody(QStringLiteral("Private details"));
    allowed->setSendWhenCancelled(true);
    allowed->done(QDialog::Rejected);
    ASSERT_EQ(started.size(), 1);
    const EmailFile email = readEmail(allowed->writtenEmailPath());
    EXPECT_EQ(email.attributes.value(QStringLiteral("Anonymous")), QStringLiteral("true"));
    // A null QString equals an empty one, so this requires some text in From even though the
    // report is anonymous.
    EXPECT_NE(email.attributes.value(QStringLiteral("From")), QString());
    const QString body = email.attributes.value(QStringLiteral("Body"));
    // The body opens with the separator where the typed text would stand: the user's words are
    // left out, while the log is still attached.
    EXPECT_TRUE(body.startsWith(QStringLiteral("\r\n\r\n--------\r\n")));
    EXPECT_FALSE(body.contains(QStringLiteral("Private details")));
    EXPECT_EQ(email.attachments, QStringList { log });
}

TEST_F(SendEmailDialogTest, TheAddressRule)
{
    const struct
    {
        const char* address;
        bool valid;
    } cases[] = {
        { "name@example.com", true },
        { "NAME@EXAMPLE.COM", true },
        { "first.last+tag@mail.example.info", true },
        { "name@example.co", true },
        { "name@examplecom", false },
        { "name@example.museum", false },
        { "name@example.c", false },
        { "@example.com", false },
        { "name example@example.com", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendEmailDialog::isValidAddress(QString::fromLatin1(c.address)), c.valid) << c.address;

    // Send with a refused address keeps the dialog open and writes nothing.
    auto sender = dialog({});
    sender->addressField()->setText(QStringLiteral("name@examplecom"));
    // Queued before done() because the warning box blocks in its own event loop. The timer fires
    // inside that loop and closes the box; without it the test would wait there forever.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Invalid Email Address"));
            box->accept();
        } else {
            ADD_FAILURE() << "no warning shown";
        }
    });
    sender->done(QDialog::Accepted);
    EXPECT_TRUE(sender->writtenEmailPath().isEmpty());
    EXPECT_TRUE(started.isEmpty());
}

} // namespace

namespace {

// Writes the report file that runCrashReporter() is given. The folder must already exist, since
// QFile doesn't create folders. A second call with the same folder overwrites the first report.
QString writeCrashReport(const QString& folder, bool restart, const QStringList& attachments)
{
    const QString path = folder + QStringLiteral("/crashReport.xml");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QXmlStreamWriter xml(&file);
    xml.writeStartElement(QStringLiteral("CrashReport"));
    xml.writeAttribute(QStringLiteral("RestartApp"), restart ? QStringLiteral("true") : QStringLiteral("false"));
    writeAttachmentElements(xml, attachments);
    xml.writeEndElement();
    return path;
}

} // namespace

TEST_F(SendEmailDialogTest, TheCrashReporterOffersTheReportAndRestartsOnlyWhenAsked)
{
    const QString log = writeFile(QStringLiteral("log.txt"), 10);
    for (bool restart : { false, true }) {
        // Both passes share the fixture, so the starts of the first pass must not count in the
        // second.
        started.clear();
        const QString report = writeCrashReport(userDataPath(QStringLiteral("CrashReports")), restart, { log });
        QString title;
        // Starts as true so that the check below fails if the callback that looks at the dialog
        // never runs.
        bool logChoiceShown = true;
        runCrashReporter(
            report,
            [this](const QStringList& arguments) {
                started.append(arguments);
                return true;
            },
            [&](SendEmailDialog& shown) {
                // This callback takes the place of running the dialog: it notes what the user
                // would see, then answers Ignore.
                title = shown.windowTitle();
                // isHidden() tells whether the box itself was hidden. isVisible() would be false
                // here anyway, because the dialog is never shown.
                logChoiceShown = !shown.attachLog()->isHidden();
                shown.done(QDialog::Rejected);
                return int(QDialog::Rejected);
            });
        EXPECT_TRUE(title.endsWith(QStringLiteral(" Crash Reporter")));
        // A restart is recorded as one start with an empty argument list; without RestartApp
        // nothing at all is started.
        EXPECT_FALSE(logChoiceShown);
        // Usage statistics are not allowed here, so Ignore sends nothing.
        EXPECT_EQ(started, restart ? QList<QStringList> { QStringList() } : QList<QStringList> {});
    }
}
