/*
 * Collects an address, subject and text, writes them with the attachment list to an XML file and
 * hands its path to a starter for sending. Both buttons end in done(), which validates, closes the
 * dialog, writes the file and only then launches the sender. composeBody() builds the text and
 * also decides which attachments go along, so it has to run before the attachment elements are
 * written. With mSendWhenCancelled set, cancelling takes the same path as an anonymous report.
 */
#include "SendEmailDialog.h"

#include "AppStyleProperties.h"
#include "Application.h"
#include "DurableFileDevice.h"
#include "EditorSettings.h"
#include "OperatingSystemDescription.h"
#include "PathUtilities.h"
#include "ReportAttachments.h"
#include "UserDataPath.h"
#include "VersionInfo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

namespace {

// The sender of reports the user did not sign.
const QString kAnonymousSender = QStringLiteral("anonymous@zevo-sarnel.invalid");

QFont lightItalicFont()
{
    QFont font(QStringLiteral("Droid Serif"));
    font.setWeight(25);
    font.setItalic(true);
    return font;
}

} // namespace

SendEmailDialog::SendEmailDialog(
    const QString& title, const QString& recipient, const QStringList& attachments, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , mRecipient(recipient)
    , mAttachments(attachments)
    , mStarter(&Application::relaunch)
{
    setWindowTitle(title);
    resize(460, 460);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(0, 4, 0, 10);
    mMessage = new QLabel(this);
    mMessage->setWordWrap(true);
    QFont messageFont = mMessage->font();
    messageFont.setPixelSize(12);
    mMessage->setFont(messageFont);
    top->addWidget(mMessage);
    layout->addLayout(top);
    mAddress = new QLineEdit(this);
    mAddress->setPlaceholderText(QStringLiteral("name@example.com"));
    mSubject = new QLineEdit(this);
    mSubject->setPlaceholderText(QStringLiteral("Subject"));
    mBody = new QPlainTextEdit(this);
    layout->addWidget(mAddress);
    layout->addWidget(mSubject);
    layout->addWidget(mBody);
    for (QLineEdit* field : { mAddress, mSubject }) {
        field->setFont(lightItalicFont());
        // Connected before the stored address is filled in below, so a non-empty address switches
        // its field to the default font through the slot.
        connect(field, &QLineEdit::textChanged, this, &SendEmailDialog::updateLineEditStyle);
    }
    if (EditorSettings* settings = EditorSettings::instance())
        mAddress->setText(settings->emailAddress());
    auto* row = new QHBoxLayout;
    mAttachLog = new QCheckBox(tr("Attach application log"), this);
    mAttachLog->setChecked(true);
    mAttachLog->setVisible(!attachments.isEmpty());
    mSend = new QPushButton(tr("Send"), this);
    mCancel = new QPushButton(tr("Cancel"), this);
    // accept() and reject() both arrive in done(), as does closing with Escape.
    connect(mSend, &QPushButton::clicked, this, &QDialog::accept);
    connect(mCancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(mAttachLog);
    row->addStretch();
    row->addWidget(mSend);
    row->addWidget(mCancel);
    layout->addLayout(row);
    setFocus();
}

void SendEmailDialog::setMessage(const QString& text)
{
    mMessage->setText(text);
}

void SendEmailDialog::setBody(const QString& text)
{
    mBody->setPlainText(text);
}

void SendEmailDialog::setSubject(const QString& text)
{
    mSubject->setText(text);
}

void SendEmailDialog::setCancelText(const QString& text)
{
    mCancel->setText(text);
}

// Only visibility changes: a hidden subject is still written to the file, and the hidden box's
// check state still decides about attachments.
void SendEmailDialog::setSubjectAndAttachLogVisible(bool visible)
{
    mSubject->setVisible(visible);
    mAttachLog->setVisible(visible && !mAttachments.isEmpty());
}

void SendEmailDialog::updateLineEditStyle()
{
    // sender() is null outside a signal, so a direct call does nothing.
    auto* field = qobject_cast<QLineEdit*>(sender());
    if (field)
        field->setFont(field->text().isEmpty() ? lightItalicFont() : QFont());
}

bool SendEmailDialog::isValidAddress(const QString& address)
{
    // A domain ending in .info passes; one ending in .c or .studio fails, with one and six
    // letters. Anchoring makes a leading or trailing space fail too.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,4}")),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(address).hasMatch();
}

bool SendEmailDialog::validateAddress()
{
    if (isValidAddress(mAddress->text()))
        return true;
    QMessageBox::warning(this, tr("Invalid Email Address"), tr("Please enter a valid email address."), QMessageBox::Ok);
    return false;
}

// kept receives the paths to attach, in the order of mAttachments; the footer gets a line for each
// attachment, kept or not. An anonymous report drops the typed text but has the same footer.
QString SendEmailDialog::composeBody(bool anonymous, QStringList& kept) const
{
    const QString appName = appStyleString(QStringLiteral("App.Name"));
    QString body = anonymous ? QString() : mBody->toPlainText();
    body += QStringLiteral("\r\n\r\n--------\r\n%1 %2\r\n").arg(appName, versionInfo().displayText);
    const QDateTime built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toUTC();
    // arg() fills the lowest-numbered marker it finds, so the lone %2 takes the build time, which
    // is the executable's modification time in UTC.
    body += QStringLiteral("Build Time: %2\r\n").arg(built.toString(Qt::ISODate));
    body += QStringLiteral("Operating System: %1\r\n").arg(operatingSystemDescription());
    for (const QString& path : mAttachments) {
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        const qint64 size = file.open(QIODevice::ReadOnly) ? file.size() : 0;
        // The unchecked box wins over size. Otherwise a file of 5242880 bytes is still kept and
        // one of 5242881 is not.
        if (!mAttachLog->isChecked()) {
            body += QStringLiteral("User opted not to send \"%1\" (%2 bytes)\r\n").arg(name).arg(size);
        } else if (size > kMaximumAttachmentSize) {
            body += QStringLiteral("Attachment \"%1\" (%2 bytes) exceeds max file size\r\n").arg(name).arg(size);
        } else {
            body += QStringLiteral("Attempting to send \"%1\" (%2 bytes)\r\n").arg(name).arg(size);
            kept.append(path);
        }
    }
    return body;
}

void SendEmailDialog::done(int result)
{
    const bool send = result == QDialog::Accepted;
    // Returning before the base call keeps the dialog open with its input, so the user can correct
    // the address. Cancelling is not validated.
    if (send && !validateAddress())
        return;
    // The base call hides the dialog and emits its finished signals, so slots on them run before
    // the file exists and before mWrittenPath is set.
    QDialog::done(result);
    if (!send && !mSendWhenCancelled)
        return;
    const bool anonymous = !send;
    if (send) {
        if (EditorSettings* settings = EditorSettings::instance())
            settings->setEmailAddress(mAddress->text());
    }
    const QString path
        = timestampedFilePath(QDir(userDataPath(QStringLiteral("CrashReports"))), QStringLiteral("email.xml"));
    DurableFileDevice file(path);
    // Write errors are shown only to a user who chose to send; after a cancel the method just
    // returns. The box has no parent because the dialog is already closed.
    if (!file.open(QIODevice::WriteOnly)) {
        if (send)
            QMessageBox::critical(nullptr, tr("Error Sending Email"),
                tr("Unable to write email cache to disk.") + QLatin1Char(' ') + file.errorString(), QMessageBox::Ok);
        return;
    }
    QStringList kept;
    const QString body = composeBody(anonymous, kept);
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartElement(QStringLiteral("Email"));
    xml.writeAttribute(QStringLiteral("Anonymous"), anonymous ? QStringLiteral("true") : QStringLiteral("false"));
    xml.writeAttribute(QStringLiteral("Recipient"), mRecipient);
    xml.writeAttribute(QStringLiteral("From"), anonymous ? kAnonymousSender : mAddress->text());
    xml.writeAttribute(QStringLiteral("Subject"), mSubject->text());
    // The writer turns line breaks in attribute values into character references, so those of the
    // body survive being read back.
    xml.writeAttribute(QStringLiteral("Body"), body);
    writeAttachmentElements(xml, kept);
    xml.writeEndElement();
    // The sender started next reads the whole file, or none.
    if (!file.commit()) {
        if (send)
            QMessageBox::critical(nullptr, tr("Error Sending Email"),
                tr("Unable to write email cache to disk.") + QLatin1Char(' ') + file.errorString(), QMessageBox::Ok);
        return;
    }
    // Reached only after a successful commit. An empty starter leaves the file written and
    // launches nothing.
    mWrittenPath = path;
    if (mStarter)
        mStarter({ QStringLiteral("-send-email"), path });
}
