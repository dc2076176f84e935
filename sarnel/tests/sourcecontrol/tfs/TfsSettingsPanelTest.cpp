/*
 * Drives the settings panel with simulated mouse and key input against a fake server, and checks
 * both what the user sees and what the provider ends up with. The fixture opens the panel on a
 * detached copy of the provider: input changes `edited`, while `provider` keeps its values until
 * apply(). Requests are answered asynchronously, so type() and click() end by waiting for the
 * answer, and a test that goes round them has to wait by itself. Settings of the live provider and
 * the fake's answers have to be in place before the step that sends the request.
 */
#include "TfsProviderSupport.h"

#include "MessageBoxInterceptor.h"
#include "SourceControl/Tfs/TfsAccess.h"
#include "SourceControl/Tfs/TfsCom.h"
#include "SourceControl/Tfs/TfsSettingsPanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

namespace zevo_test_paths
{
extern const char SCREENSHOT_FOLDER[];
}

namespace
{
// Answers Ok to a message box handed to it and keeps the text, so that a test can wait for a
// warning and read it without a user.
class RecordedBoxes : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override
    {
        texts << box->text();
        return int(QMessageBox::Ok);
    }
    QStringList texts;
};

class TfsSettingsPanelTest : public TfsProviderFixture
{
protected:
    TfsSettingsPanelTest()
    {
        // Reads `workspaces` when the request arrives, not when the handler is installed. A test
        // may therefore change the list at any time, and the next request sees the new one.
        server.on(QStringLiteral("getWorkspaces"), [this](const FakeTfsCall&) {
            FakeTfsAnswer answer;
            answer.lists = { workspaces };
            return answer;
        });
    }
    ~TfsSettingsPanelTest() override
    {
        // The spy watches the provider that the panel handed out, so it goes first. Both are gone
        // before the base fixture tears down the provider and the server.
        editedDone.reset();
        panel.reset();
    }

    // Opens the panel and waits for its first requests. A failing ASSERT leaves only this method,
    // not the test that called it.
    void open(const QString& projectPath = QString())
    {
        panel = std::make_unique<TfsSettingsPanel>(provider, projectPath, true, false);
        edited = panel->editedProvider();
        ASSERT_NE(edited, provider) << "edit-copy mode edits a detached copy";
        // Before any event is delivered, so that no answer is missed.
        editedDone = std::make_unique<QSignalSpy>(edited, &SourceControlProvider::asyncFileOpCompleted);
        panel->resize(460, 360);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        waitForListing();
    }
    // Waits until every request of the edited provider has been answered.
    void waitForListing()
    {
        // The id is read once, on entry, so requests sent during the wait are not covered. The
        // signal's first argument is the operation id, and signals already recorded count too: an
        // answer that came before this call ends the wait at once.
        const unsigned int last = edited->lastOperationId();
        const auto answered = [&] {
            for (const QList<QVariant>& arguments : *editedDone)
                if (arguments.at(0).toUInt() == last)
                    return true;
            return false;
        };
        // Ids up to 1 are not waited for. The five seconds start anew with each signal that
        // arrives.
        while (last > 1 && !answered())
            ASSERT_TRUE(editedDone->wait(5000)) << "request " << last << " never answered";
        // Delivers what the answers have queued, so that the panel has reacted before the test
        // looks at it.
        QCoreApplication::sendPostedEvents();
    }
    template <class T>
    T* child(const char* name) const
    {
        // Null when the panel has no child of this type with that object name.
        return panel->findChild<T*>(QString::fromLatin1(name));
    }
    // Buttons are found by their exact label, so a changed label is reported here by name.
    QRadioButton* button(const QString& text) const
    {
        for (QRadioButton* radio : panel->findChildren<QRadioButton*>())
            if (radio->text() == text)
                return radio;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        // The field is emptied by a key of its own because keyClicks() sends nothing for an empty
        // text. Without it, typing "" would leave the old content to be confirmed by Return.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        waitForListing();
    }
    void click(QRadioButton* radio)
    {
        // Aims at the left edge, where the indicator is. The default target is the centre of the
        // widget, and a radio button stretched wider than its label does not react there.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        waitForListing();
    }
    QString hint() const
    {
        // A hidden box counts as no hint, even if its label still holds an earlier text.
        auto* box = child<QLabel>("hintLabel")->parentWidget();
        return box->isVisible() ? child<QLabel>("hintLabel")->text() : QString();
    }

    QStringList workspaces;
    std::unique_ptr<TfsSettingsPanel> panel;
    TfsProvider* edited = nullptr;
    std::unique_ptr<QSignalSpy> editedDone;
};
} // namespace

// The port follows the protocol only while it is a standard one: 8080 becomes 443 and goes back to
// 8080, but 9000 survives the change to HTTPS.
TEST_F(TfsSettingsPanelTest, TheProtocolSwitchesTheStandardPortsOnly)
{
    provider->setServerURL(QStringLiteral("tfs"));
    open();
    auto* port = child<QLineEdit>("portEdit");
    EXPECT_EQ(port->text(), QStringLiteral("8080"));
    click(button(QStringLiteral("HTTPS")));
    EXPECT_EQ(port->text(), QStringLiteral("443"));
    EXPECT_EQ(edited->connectionPort(), 443);
    EXPECT_EQ(edited->connectionProtocol(), QStringLiteral("https"));
    EXPECT_EQ(provider->connectionProtocol(), QStringLiteral("http")) << "the live provider waits for apply";
    click(button(QStringLiteral("HTTP")));
    EXPECT_EQ(port->text(), QStringLiteral("8080"));
    type(port, QStringLiteral("9000"));
    EXPECT_EQ(edited->connectionPort(), 9000);
    click(button(QStringLiteral("HTTPS")));
    EXPECT_EQ(port->text(), QStringLiteral("9000"));
    EXPECT_EQ(edited->composedServerUrl(), QStringLiteral("https://tfs:9000"));
    // Taken before the refused inputs, to show that none of them asks the server for its
    // workspaces again.
    const int listed = server.callsOf(QStringLiteral("getWorkspaces")).size();
    // What is no port is refused with its reason, never stored as 0: the field shows the port kept.
    for (const char* typed : { "x1", "0", "65536", "80.5", "" }) {
        // 0 and 65536 lie just outside the valid range of 1 to 65535; the others are not whole
        // numbers.
        SCOPED_TRACE(typed);
        type(port, QString::fromLatin1(typed));
        EXPECT_EQ(edited->connectionPort(), 9000);
        EXPECT_EQ(port->text(), QStringLiteral("9000"));
        EXPECT_TRUE(port->toolTip().contains(QStringLiteral("\"%1\" is no port").arg(typed))) << port->toolTip().toStdString();
    }
    EXPECT_EQ(server.callsOf(QStringLiteral("getWorkspaces")).size(), listed);
    // Full-width digits from an input method are read; the reason goes.
    port->setFocus();
    port->selectAll();
    // The digits arrive as one commit string, the way an input method delivers them, and not as
    // key presses.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\uff19\uff10\uff10\uff11"));
    QCoreApplication::sendEvent(port, &commit);
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_EQ(edited->connectionPort(), 9001);
    EXPECT_TRUE(port->toolTip().isEmpty());

    type(child<QLineEdit>("pathEdit"), QStringLiteral("Collection"));
    EXPECT_TRUE(panel->apply());
    EXPECT_EQ(provider->composedServerUrl(), QStringLiteral("https://tfs:9001/Collection"));
}

// On a computer without the server's client component every request fails to create it: the
// hint says so in words a designer can act on, not as the component's error code.
TEST_F(TfsSettingsPanelTest, WithoutTheClientComponentTheHintSaysItIsNotInstalled)
{
    TfsCom::unregisterClassFactory(TfsCom::CLSID_TfsAccess);
    open();
    QSignalSpy errors(edited, &SourceControlProvider::errorOccurred);
    type(child<QLineEdit>("serverEdit"), QStringLiteral("tfs"));
    click(button(QStringLiteral("Use an existing workspace")));
    // The error may have come while type() and click() were waiting. wait() only notices new
    // signals, so the count is looked at first.
    ASSERT_TRUE(errors.count() > 0 || errors.wait(5000)) << "no request failed";
    QCoreApplication::sendPostedEvents();
    // This is 0x80040154 as a signed number, the COM error for a class that is not registered.
    EXPECT_TRUE(errors.first().first().toString().endsWith(QStringLiteral("Error code: -2147221164")))
        << errors.first().first().toString().toStdString();
    EXPECT_EQ(hint(), QStringLiteral("The Team Foundation Server client is not installed on this computer, so the "
                                     "server cannot be reached. Install the client, or choose another integration type."));
}

TEST_F(TfsSettingsPanelTest, HintsFollowTheirOrderAndNeverFailValidation)
{
    open();
    EXPECT_EQ(hint(), QStringLiteral("Please provide a suitable URL for the TFS server."));
    QString message;
    EXPECT_TRUE(panel->validateSettings(message)) << "the panel validates under a hint";

    workspaces = QStringList { QStringLiteral("Mine"), QStringLiteral("Theirs") };
    type(child<QLineEdit>("serverEdit"), QStringLiteral("tfs"));
    auto* combo = child<QComboBox>("workspaceCombo");
    click(button(QStringLiteral("Use an existing workspace")));
    EXPECT_EQ(combo->count(), 2);
    // Two workspaces are offered but none is chosen for the user, which is why the hint asks for a
    // choice.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(hint(), QStringLiteral("Please select an appropriate existing workspace from the drop down"));

    // Right after "existing" is chosen the list is empty until the server answers.
    QMetaObject::invokeMethod(button(QStringLiteral("Use an existing workspace")), "clicked", Q_ARG(bool, true));
    // The signal is raised directly because click() would wait for the answer, and the empty list
    // would be gone by now.
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(hint(), QStringLiteral("Retrieving the list available workspaces from the server..."));
    waitForListing();
    // The list reaches the panel through a queued signal of its own, after the operation's end.
    QTRY_COMPARE(combo->count(), 2);

    // Starting from no selection, the first Down reaches "Mine" and the second "Theirs".
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    waitForListing();
    EXPECT_EQ(edited->workspaceName(), QStringLiteral("Theirs"));
    // Which of the two holds depends on whether the request for the chosen workspace is already
    // answered.
    EXPECT_TRUE(hint().isEmpty() || hint() == QStringLiteral("Retrieving workspace information from the server..."))
        << hint().toStdString();
    message = QStringLiteral("outside");
    EXPECT_FALSE(panel->validateSettings(message)) << "true exactly for an empty message";
}

TEST_F(TfsSettingsPanelTest, AServerWithoutWorkspacesOffersNone)
{
    provider->setServerURL(QStringLiteral("tfs"));
    open();
    click(button(QStringLiteral("Use an existing workspace")));
    auto* combo = child<QComboBox>("workspaceCombo");
    // The single entry is a notice, not a workspace, so it must not end up as the provider's
    // workspace name.
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("No workspace available"));
    EXPECT_TRUE(edited->workspaceName().isEmpty());
    EXPECT_NE(hint(), QStringLiteral("Please select an appropriate existing workspace from the drop down"));
    EXPECT_NE(hint(), QStringLiteral("Retrieving the list available workspaces from the server..."));

}

TEST_F(TfsSettingsPanelTest, AWorkspaceThatLeavesTheProjectOutIsRefused)
{
    // Has to exist before open(), since the warning can appear as soon as the panel is shown.
    RecordedBoxes boxes;
    workspaces = QStringList { QStringLiteral("Narrow") };
    server.answer(QStringLiteral("getMapping"), fakeStats({ fakeStatus("$/x", "/projects/Game/") }));
    provider->setServerURL(QStringLiteral("tfs"));
    provider->setWorkspaceName(QStringLiteral("Narrow"));
    settle();
    open(QStringLiteral("/projects/Game/"));
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.texts.isEmpty(), 5000);
    EXPECT_EQ(boxes.texts.first(), QStringLiteral("TFS Workspace chosen is not suitable for the project. The following "
                                                  "file(s) or folder(s) is outside of mapping.\n/projects/Game/"));
    EXPECT_EQ(server.callsOf(QStringLiteral("getMapping")).first().arguments[2], QStringLiteral("[/projects/Game/]"));
    // The refusal clears the selection in the list but leaves the name in the edited provider.
    EXPECT_EQ(child<QComboBox>("workspaceCombo")->currentIndex(), -1);
    EXPECT_EQ(edited->workspaceName(), QStringLiteral("Narrow")) << "the live provider's name, same server";
}

// Saves a picture of the filled panel for people to look at. Nothing is compared; the test fails
// if the file cannot be written.
TEST_F(TfsSettingsPanelTest, Screenshot)
{
    workspaces = QStringList { QStringLiteral("MyGame-TFS-zevosarnel"), QStringLiteral("Build") };
    provider->setServerURL(QStringLiteral("tfs.studio.local"));
    provider->setConnectionPath(QStringLiteral("DefaultCollection"));
    open();
    click(button(QStringLiteral("Use an existing workspace")));
    const QString path = QString::fromLatin1(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/tfs_settings_panel.png");
    ASSERT_TRUE(panel->grab().save(path));
}
