/*
 * Drives a PerforceSettingsPanel against a scripted Perforce server and checks which edits reach
 * the panel's own copy of the provider and which reach the live one. The replies to "users" and
 * "clients" read two member lists, so a test fills these first, then configures the live provider,
 * then opens the panel, whose copy queries the server. Widgets are found by object name or by
 * elimination and edited with simulated key presses. Edits are expected in the copy at once, and
 * in the live provider after apply().
 */
#include "PerforceProviderSupport.h"

#include "Framework/PathUtilities.h"
#include "MessageBoxInterceptor.h"
#include "SourceControl/Perforce/PerforceSettingsPanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <mutex>

namespace zevo_test_paths
{
extern const char SCREENSHOT_FOLDER[];
}

using Server = ScriptedP4Server;

namespace
{
// Keeps the message boxes' titles and texts and acknowledges them.
class RecordedBoxes : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override
    {
        titles << box->windowTitle();
        texts << box->text();
        informativeTexts << box->informativeText();
        return int(QMessageBox::Ok);
    }
    QStringList titles;
    QStringList texts;
    QStringList informativeTexts;
};

// Debug lines written while it lives, from any thread (the provider's operations log on theirs).
class LogCapture
{
public:
    LogCapture()
    {
        {
            std::lock_guard<std::mutex> lock(sMutex);
            sLines = &mLines;
        }
        mPrevious = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        // The old handler comes back first, then the pointer is cleared under the lock. A thread
        // still inside handle() either finishes its append before that or finds null, so none
        // writes to mLines after its destruction.
        qInstallMessageHandler(mPrevious);
        std::lock_guard<std::mutex> lock(sMutex);
        sLines = nullptr;
    }
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(sMutex);
        // Copies element by element while the lock is held. Returning mLines itself would share
        // its data with the list that other threads still append to.
        return QStringList(mLines.begin(), mLines.end());
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard<std::mutex> lock(sMutex);
        if (sLines)
            sLines->append(text);
    }
    // Static because Qt takes a plain function as handler. One capture at a time: a second one
    // would point sLines at its own list and leave it null when destroyed.
    static std::mutex sMutex;
    static QStringList* sLines;
    QStringList mLines;
    QtMessageHandler mPrevious;
};
std::mutex LogCapture::sMutex;
QStringList* LogCapture::sLines = nullptr;

class PerforceSettingsPanelTest : public PerforceProviderFixture
{
protected:
    PerforceSettingsPanelTest()
    {
        // The replies read the lists when a command runs, not when they are registered, so a test
        // can still fill them in its body, before the first query.
        server.on("users", [this](const QByteArrayList&, ClientUser* ui) {
            for (const QByteArray& user : users)
                Server::sendRecord(ui, {{"User", user}});
        });
        server.on("clients", [this](const QByteArrayList&, ClientUser* ui) {
            for (const QByteArray& client : clients)
                Server::sendRecord(ui, {{"client", client}, {"Host", "PC1"}});
        });
    }
    // The panel goes first, then waitForAll() runs while users and clients still exist, because
    // the replies read them.
    ~PerforceSettingsPanelTest() override
    {
        panel.reset();
        waitForAll();
    }

    void configureLive(const QString& user, const QString& workspace)
    {
        provider->setP4Host(QStringLiteral("PC1"));
        provider->setP4Port(QStringLiteral("1666"));
        provider->setP4User(user);
        provider->setPropertyValue("workspaceName", workspace);
        waitForAll();
    }
    // A panel on a copy; waits for the user list (and, when users are listed, the client list).
    void openPanel(const QString& projectPath = QString())
    {
        panel = std::make_unique<PerforceSettingsPanel>(provider, projectPath, true, false);
        edited = panel->editedProvider();
        // Later checks compare edited with provider, which would mean nothing if both were one
        // object. A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_NE(edited, provider);
        QSignalSpy listed(edited, &PerforceProvider::availableUsersUpdated);
        ASSERT_TRUE(listed.wait(5000));
        if (!users.isEmpty()) {
            // A spy sees only what is emitted after its construction, so this counts on the client
            // list arriving after the wait for the users has returned.
            QSignalSpy clientsListed(edited, &PerforceProvider::availableClientsUpdated);
            ASSERT_TRUE(clientsListed.wait(5000));
        }
        panel->show();
        QCoreApplication::processEvents();
    }
    template <class T> T* find(const char* name) const { return panel->findChild<T*>(QString::fromLatin1(name)); }
    QLineEdit* serverEdit() const { return find<QLineEdit>("m_serverText"); }
    QComboBox* userBox() const { return find<QComboBox>("m_userCombo"); }
    QComboBox* workspaceBox() const { return find<QComboBox>("m_workspaceCombo"); }
    // Found by elimination: the first combo box that is neither the user nor the workspace one.
    // Another combo box in the panel could be picked up instead.
    QComboBox* charsetBox() const
    {
        for (QComboBox* box : panel->findChildren<QComboBox*>())
            if (box != userBox() && box != workspaceBox())
                return box;
        return nullptr;
    }
    QLineEdit* passwordEdit() const
    {
        for (QLineEdit* edit : panel->findChildren<QLineEdit*>())
            if (edit->echoMode() == QLineEdit::Password)
                return edit;
        return nullptr;
    }
    // An editable combo box has a line edit of its own, which findChildren() also returns; the
    // user box's is therefore skipped.
    QLineEdit* hostEdit() const
    {
        for (QLineEdit* edit : panel->findChildren<QLineEdit*>())
            if (edit != serverEdit() && edit != passwordEdit() && edit != userBox()->lineEdit())
                return edit;
        return nullptr;
    }
    QLabel* hintLabel() const
    {
        for (QGroupBox* box : panel->findChildren<QGroupBox*>())
            if (QLabel* label = box->findChild<QLabel*>(); label && !box->findChild<QRadioButton*>())
                return label;
        return nullptr;
    }
    // Sends real key events, so the panel sees what typing would cause. Backspace does the
    // clearing, since keyClicks() sends nothing for an empty text; Return then ends the edit.
    void retype(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QByteArrayList users;
    QByteArrayList clients;
    std::unique_ptr<PerforceSettingsPanel> panel;
    // Set anew by each openPanel() and tied to that panel, so it is not to be used after
    // panel.reset().
    PerforceProvider* edited = nullptr;
};
} // namespace

TEST_F(PerforceSettingsPanelTest, TheStoredEncodingIsSelectedAndAChosenOneReachesOnlyTheCopy)
{
    // Stored value and expected entry; an empty second text means that no entry is selected. An
    // empty stored value still selects "None", while "UTF8" selects nothing because the match
    // minds upper and lower case.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("utf8"), QStringLiteral("Unicode (UTF-8, no BOM)")},
        {QString(), QStringLiteral("None")},
        {QStringLiteral("cp950"), QStringLiteral("Chinese (CP950 Big5)")},
        {QStringLiteral("UTF8"), QString()},
        {QStringLiteral("ebcdic"), QString()},
    };
    configureLive(QStringLiteral("alice"), QString());
    for (const auto& c : cases) {
        provider->setP4Charset(c.first);
        waitForAll();
        openPanel();
        EXPECT_EQ(charsetBox()->count(), 23);
        // Both sides must agree: for "ebcdic" the index is -1, so true equals true; for "cp950"
        // both are false.
        EXPECT_EQ(charsetBox()->currentIndex() < 0, c.second.isEmpty()) << c.first.toStdString();
        EXPECT_EQ(charsetBox()->currentText(), c.second) << c.first.toStdString();
        panel.reset();
        waitForAll();
    }

    provider->setP4Charset(QStringLiteral("utf8"));
    waitForAll();
    openPanel();
    QSignalSpy changed(panel.get(), &SourceControlSettingsWidget::settingsChanged);
    charsetBox()->setFocus();
    // Down moves to the next entry, so the result depends on UTF-16 following UTF-8 without BOM in
    // the list.
    QTest::keyClick(charsetBox(), Qt::Key_Down);
    EXPECT_EQ(charsetBox()->currentText(), QStringLiteral("Unicode (UTF-16)"));
    EXPECT_EQ(edited->p4Charset(), QStringLiteral("utf16"));
    EXPECT_EQ(provider->p4Charset(), QStringLiteral("utf8")) << "the live provider waits for apply";
    EXPECT_GE(changed.size(), 1);
    EXPECT_EQ(userBox()->count(), 0);
}

TEST_F(PerforceSettingsPanelTest, UnchangedValuesAreSilentAndANewServerEmptiesTheLists)
{
    users = {"alice", "bob"};
    clients = {"ws1", "ws2"};
    configureLive(QStringLiteral("alice"), QStringLiteral("ws1"));
    openPanel();
    ASSERT_EQ(userBox()->count(), 2);
    EXPECT_EQ(userBox()->currentText(), QStringLiteral("alice"));
    ASSERT_EQ(workspaceBox()->count(), 2);
    EXPECT_EQ(workspaceBox()->currentText(), QStringLiteral("ws1"));

    QSignalSpy changed(panel.get(), &SourceControlSettingsWidget::settingsChanged);
    const unsigned int before = edited->lastOperationId();
    // Equal to the stored port. The field is empty for a moment while it is retyped, yet only the
    // finished text may count.
    retype(serverEdit(), QStringLiteral("1666"));
    retype(passwordEdit(), QString());
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(edited->lastOperationId(), before);

    retype(serverEdit(), QStringLiteral("other:1666"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(edited->p4Port(), QStringLiteral("other:1666"));
    EXPECT_EQ(provider->p4Port(), QStringLiteral("1666"));
    // Nothing waits between the edit and these checks, so the lists must be emptied by the edit
    // itself and not by the new server's answer.
    EXPECT_EQ(userBox()->count(), 0);
    EXPECT_EQ(workspaceBox()->count(), 0);
    EXPECT_FALSE(workspaceBox()->isEnabled());

    retype(serverEdit(), QString());
    EXPECT_EQ(hintLabel()->text(), QStringLiteral("Please provide a suitable address for the Perforce server."));
    QString hint;
    EXPECT_FALSE(panel->validateSettings(hint));
    EXPECT_EQ(hint, hintLabel()->text());
}

TEST_F(PerforceSettingsPanelTest, AListedServerWithoutAChosenUserAsksForOne)
{
    users = {"bob", "carol"};
    configureLive(QString(), QString());
    openPanel();
    EXPECT_EQ(userBox()->count(), 2);
    EXPECT_EQ(hintLabel()->text(), QStringLiteral("Please select an appropriate P4 User."));
    EXPECT_TRUE(hintLabel()->parentWidget()->isVisible());
    QString hint;
    EXPECT_FALSE(panel->validateSettings(hint));
    EXPECT_EQ(hint, QStringLiteral("Please select an appropriate P4 User."));

    // Choosing a user from the list fixes it.
    userBox()->lineEdit()->setFocus();
    QTest::keyClicks(userBox()->lineEdit(), QStringLiteral("carol"));
    QTest::keyClick(userBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(edited->p4User(), QStringLiteral("carol"));
    // The clients list is empty in this test, so the signal has to come for an empty list too.
    QSignalSpy clientsListed(edited, &PerforceProvider::availableClientsUpdated);
    ASSERT_TRUE(clientsListed.wait(5000));
    EXPECT_TRUE(panel->validateSettings(hint)) << hint.toStdString();
    // hint still holds the earlier message, so success has to clear it.
    EXPECT_TRUE(hint.isEmpty());
    EXPECT_FALSE(hintLabel()->parentWidget()->isVisible());
}

TEST_F(PerforceSettingsPanelTest, ServerErrorsAreShownReworded)
{
    configureLive(QStringLiteral("alice"), QString());
    openPanel();
    // Server text and expected hint. The last text has no rewording and comes through unchanged,
    // with its line break.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("Unicode clients require a unicode enabled server.\n"),
         QStringLiteral("A unicode enabled server is required for the selected character encoding.")},
        {QStringLiteral("Unicode server permits only unicode enabled clients.\n"),
         QStringLiteral("Please select the character encoding to use with the current connection.")},
        {QStringLiteral("Connect to server failed.\n"), QStringLiteral("Connect to server failed.\n")},
    };
    for (const auto& c : cases) {
        // Emitting on the copy spares staging a real failure. The label is read right after, so
        // the panel must handle the signal directly and not through the event queue.
        emit edited->errorOccurred(c.first);
        EXPECT_EQ(hintLabel()->text(), c.second);
    }
}

TEST_F(PerforceSettingsPanelTest, ANewPasswordClearsAPasswordHint)
{
    configureLive(QStringLiteral("alice"), QString());
    provider->setP4Password(QStringLiteral("old"));
    waitForAll();
    openPanel();
    EXPECT_EQ(passwordEdit()->text(), QStringLiteral("old"));
    EXPECT_NE(passwordEdit()->displayText(), QStringLiteral("old"));
    emit edited->errorOccurred(QStringLiteral("Perforce PASSWORD (P4PASSWD) invalid or unset.\n"));
    ASSERT_TRUE(hintLabel()->text().contains(QStringLiteral("PASSWORD")));
    QSignalSpy changed(panel.get(), &SourceControlSettingsWidget::settingsChanged);
    retype(passwordEdit(), QStringLiteral("new"));
    EXPECT_EQ(changed.size(), 1);
    // Ignores case, unlike the check above, so a reworded password hint left behind would be found
    // too.
    EXPECT_FALSE(hintLabel()->text().contains(QStringLiteral("PASSWORD"), Qt::CaseInsensitive));
    EXPECT_EQ(edited->p4Password(), QStringLiteral("new"));
    EXPECT_EQ(provider->p4Password(), QStringLiteral("old"));
}

TEST_F(PerforceSettingsPanelTest, AWorkspaceThatLeavesOutProjectFilesIsRefused)
{
    users = {"alice"};
    clients = {"ws1", "ws2"};
    configureLive(QStringLiteral("alice"), QStringLiteral("ws1"));
    QTemporaryDir project;
    const QString below = correctPathCase(project.path()) + QStringLiteral("/...");
    // below is captured by value because the reply stays registered after the test body's locals
    // are gone.
    server.on("where", [below](const QByteArrayList&, ClientUser* ui) {
        Server::sendMessage(ui, Error::E_WARN, (below + QStringLiteral(" - file(s) not in client view.")).toUtf8());
    });
    // The copy describes its workspace, then asks whether it maps the project: it does not.
    RecordedBoxes boxes;
    // The box may come while openPanel() still waits for the lists, so the interceptor exists
    // before it.
    openPanel(project.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.titles.isEmpty(); }, 5000));
    EXPECT_EQ(boxes.titles, QStringList{QStringLiteral("Error Finding Project in Workspace")});
    EXPECT_TRUE(boxes.texts.at(0).startsWith(QStringLiteral("The Perforce workspace you have chosen does not contain")));
    EXPECT_TRUE(boxes.texts.at(0).endsWith(QStringLiteral("include:\n") + below + QStringLiteral("\n")))
        << boxes.texts.at(0).toStdString();
    EXPECT_EQ(boxes.informativeTexts.at(0), QStringLiteral("Sarnel will not use the selected workspace for this project."));
    // Refusing goes back to the live provider's workspace, which here is the refused ws1 itself.
    EXPECT_EQ(edited->workspaceName(), QStringLiteral("ws1")) << "same port and user: the live workspace again";

    // Another user's choice is emptied instead.
    edited->setPropertyValue("p4User", QStringLiteral("bob"));
    // User bob differs from the live alice, so the live workspace is no fallback and ws2 has to be
    // emptied.
    edited->setWorkspaceName(QStringLiteral("ws2"));
    waitForAll();
    QSignalSpy changed(panel.get(), &SourceControlSettingsWidget::settingsChanged);
    // The first list holds the mapped paths, the second those left out; one path left out is
    // enough for a refusal.
    emit edited->filesMapping({}, {below});
    EXPECT_EQ(boxes.titles.size(), 2);
    EXPECT_EQ(workspaceBox()->currentIndex(), -1);
    EXPECT_TRUE(edited->workspaceName().isEmpty());
    EXPECT_EQ(changed.size(), 1);

    // A workspace that maps the whole project keeps its entry.
    edited->setPropertyValue("workspaceName", QStringLiteral("ws2"));
    emit edited->filesMapping({below}, {});
    EXPECT_EQ(workspaceBox()->currentText(), QStringLiteral("ws2"));
    EXPECT_EQ(boxes.titles.size(), 2);
}

TEST_F(PerforceSettingsPanelTest, ApplyCopiesTheEditsBackAndLogsNoPassword)
{
    users = {"alice"};
    configureLive(QStringLiteral("alice"), QString());
    openPanel();
    retype(hostEdit(), QStringLiteral("PC9"));
    retype(passwordEdit(), QStringLiteral("topsecret"));
    waitForAll();
    EXPECT_EQ(provider->p4Host(), QStringLiteral("PC1"));

    // Discarded edits never reach the live provider.
    panel.reset();
    EXPECT_EQ(provider->p4Host(), QStringLiteral("PC1"));
    EXPECT_TRUE(provider->p4Password().isEmpty());

    openPanel();
    retype(hostEdit(), QStringLiteral("PC9"));
    retype(passwordEdit(), QStringLiteral("topsecret"));
    // Starts after the typing, because the first line is expected to be the one from apply().
    LogCapture log;
    EXPECT_TRUE(panel->apply());
    EXPECT_EQ(provider->p4Host(), QStringLiteral("PC9"));
    EXPECT_EQ(provider->p4Password(), QStringLiteral("topsecret"));
    const QStringList lines = log.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.at(0), QStringLiteral("PerforceSettingsPanel::apply()"));
    // Shows that settings are logged at all; without it the password check below could pass on a
    // log that holds none.
    EXPECT_TRUE(lines.contains(QStringLiteral("P4Host: PC9")));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("topsecret"))) << line.toStdString();
    waitForAll();
}

TEST_F(PerforceSettingsPanelTest, Screenshot)
{
    users = {"alice", "bob"};
    clients = {"alice-PC1-zevosarnel", "shared-ws"};
    configureLive(QStringLiteral("alice"), QStringLiteral("shared-ws"));
    provider->setP4Charset(QStringLiteral("utf8"));
    waitForAll();
    openPanel();
    panel->resize(520, panel->sizeHint().height());
    QCoreApplication::processEvents();
    // save() creates no folders, so the screenshot folder has to exist or the test fails.
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/PerforceSettingsPanel.png");
    EXPECT_TRUE(panel->grab().save(path));
}
