#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Asks for the user's address and details of a crash report or support e-mail, writes the
// e-mail file into "CrashReports" and starts the tool's send-e-mail mode with it.
class SendEmailDialog : public QDialog
{
    Q_OBJECT
public:
    SendEmailDialog(const QString& title, const QString& recipient, const QStringList& attachments,
        QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Attachments larger than this are left out.
    static constexpr qint64 kMaximumAttachmentSize = 5242880;

    void setMessage(const QString& text);
    void setBody(const QString& text);
    void setSubject(const QString& text);
    void setCancelText(const QString& text);
    void setSubjectAndAttachLogVisible(bool visible);
    // How the send-e-mail process is started; the tool relaunches itself.
    using Starter = std::function<bool(const QStringList& arguments)>;
    void setStarter(Starter starter) { mStarter = std::move(starter); }
    // When set, Cancel still sends an anonymous report.
    void setSendWhenCancelled(bool send) { mSendWhenCancelled = send; }

    QLineEdit* addressField() const { return mAddress; }
    QCheckBox* attachLog() const { return mAttachLog; }
    // The e-mail file written by the last done(), empty when none was written.
    const QString& writtenEmailPath() const { return mWrittenPath; }

    bool validateAddress();
    void done(int result) override;

    // The whole text is an address: name@domain.tld with a 2- to 4-letter top level.
    static bool isValidAddress(const QString& address);

private slots:
    void updateLineEditStyle();

private:
    QString composeBody(bool anonymous, QStringList& kept) const;

    QString mRecipient;
    QStringList mAttachments;
    QLabel* mMessage;
    QLineEdit* mAddress;
    QLineEdit* mSubject;
    QPlainTextEdit* mBody;
    QCheckBox* mAttachLog;
    QPushButton* mSend;
    QPushButton* mCancel;
    bool mSendWhenCancelled = false;
    QString mWrittenPath;
    Starter mStarter;
};
