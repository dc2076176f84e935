// The interface preferences page and the connect-to-game command against the editor settings.
#include "ToolSettingsTestSupport.h"

#include "ConnectToGameDialog.h"
#include "InterfaceSettingsWidget.h"
#include "SoundSystem.h"
#include "leased_port.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using InterfaceAndConnectTest = ToolSettingsTest;

// The texts come in the order findChildren yields the buttons, and the tests compare whole lists,
// so that order counts. A group with nothing checked simply adds no text.
QStringList checkedTexts(QWidget& page)
{
    QStringList texts;
    for (QRadioButton* button : page.findChildren<QRadioButton*>()) {
        if (button->isChecked())
            texts.append(button->text());
    }
    return texts;
}

// The text must match in full, case included; null when no radio button carries it.
QRadioButton* button(QWidget& page, const QString& text)
{
    for (QRadioButton* candidate : page.findChildren<QRadioButton*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Runs the steps, one per modal window that opens, in order.
void answerModals(const QList<std::function<void(QWidget*)>>& steps, int index = 0)
{
    // Ends the chain that the call below builds, one index at a time; an empty list schedules
    // nothing.
    if (index >= steps.size())
        return;
    // The zero timer fires only once an event loop runs, which is the loop of the modal window
    // opened after this call. The list is captured by value because answerModals has returned by
    // then; what the steps themselves capture by reference must outlive the windows.
    QTimer::singleShot(0, [steps, index] {
        QWidget* modal = QApplication::activeModalWidget();
        // A missing window fails the test and ends the chain, since the next step has not been
        // scheduled yet.
        if (!modal) {
            ADD_FAILURE() << "no window for step " << index;
            return;
        }
        // The next step is queued before this one runs, so it is already waiting if the step
        // itself leads to another window. Once this window closes, the next window's event loop
        // picks it up.
        answerModals(steps, index + 1);
        steps.at(index)(modal);
    });
}

} // namespace

TEST_F(InterfaceAndConnectTest, ThePageShowsTheDefaultsAndWritesEveryClick)
{
    InterfaceSettingsWidget page;
    EXPECT_EQ(checkedTexts(page), (QStringList { QStringLiteral("Relative input (for mice, touch pads)"),
                                      QStringLiteral("Current window"), QStringLiteral("While recording") }));
    // No apply or save step follows the clicks: each must reach the editor settings by itself.
    button(page, QStringLiteral("Absolute input (for tablets, touch screens)"))->click();
    button(page, QStringLiteral("External sample editor"))->click();
    button(page, QStringLiteral("Never"))->click();
    EXPECT_TRUE(editor->absoluteMouseModeEnabled());
    EXPECT_EQ(editor->intPropertyValue("preferredOpenItemMethod"), 2);
    EXPECT_EQ(editor->intPropertyValue("profilerAutomaticScopeInMode"), 2);

    // A stored value outside the choices leaves its group unchecked.
    editor->setPropertyValue("profilerAutomaticScopeInMode", 7);
    // A second page reads the settings afresh. The two groups clicked above show their stored
    // choices, while 7 matches no button of the third, so two texts remain instead of three.
    InterfaceSettingsWidget again;
    EXPECT_EQ(checkedTexts(again), (QStringList { QStringLiteral("Absolute input (for tablets, touch screens)"),
                                       QStringLiteral("External sample editor") }));
}

TEST_F(InterfaceAndConnectTest, AFailedConnectionKeepsTheAddressAndOffersTheDialogAgain)
{
    SoundSystem soundSystem;
    QString firstShown;
    QString secondShown;
    // Starts as the opposite of what is expected, so the check below also proves that the first
    // step ran.
    bool reconnectChecked = false;
    QString warning;
    // Must come before toggleGameConnection, which does not return until the windows it opens are
    // closed.
    answerModals({
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<ConnectToGameDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            firstShown = dialog->addressField()->text();
            reconnectChecked = dialog->autoReconnect()->isChecked();
            // Differs from the address first shown, so that the warning, the second dialog and the
            // setting can each be traced to this entry.
            dialog->addressField()->setText(QStringLiteral("10.0.0.7:9264"));
            dialog->accept();
        },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            warning = box->text();
            box->accept();
        },
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<ConnectToGameDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            secondShown = dialog->addressField()->text();
            dialog->reject();
        },
    });
    toggleGameConnection(&soundSystem);
    EXPECT_EQ(firstShown, QStringLiteral("localhost"));
    EXPECT_TRUE(reconnectChecked);
    // Only the start and the end are compared; the reason between them is the subject of the next
    // test.
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Sarnel was unable to connect to \"10.0.0.7:9264\""))) << warning.toStdString();
    EXPECT_TRUE(warning.endsWith(QStringLiteral("the game is running and live update is enabled.")));
    EXPECT_EQ(secondShown, QStringLiteral("10.0.0.7:9264"));
    // The address is stored although the connection failed, and rejecting the second dialog does
    // not take it back.
    EXPECT_EQ(editor->recentIpAddress(), QStringLiteral("10.0.0.7:9264"));
}

// The box names why the connection failed, each reason its own words.
TEST_F(InterfaceAndConnectTest, AFailedConnectionNamesItsReason)
{
    SoundSystem soundSystem;
    soundSystem.reinitialize();
    // Nothing listens there.
    const quint16 closed = leaseLoopbackPort();
    // Port 0 would turn the closed-port case into a second "localhost:0", which is refused for its
    // number before any connection is tried.
    ASSERT_NE(0, closed);
    // 70000 lies above the range, 0 below it, and "port" is not a number. In "[::1]:port" the
    // colons inside the brackets belong to the host, so only the text after the bracket is the
    // port.
    const struct {
        QString typed;
        QString reason;
    } cases[] = {
        { QStringLiteral("localhost:70000"), QStringLiteral("the port \"70000\" is no number from 1 to 65535") },
        { QStringLiteral("localhost:0"), QStringLiteral("the port \"0\" is no number from 1 to 65535") },
        { QStringLiteral("localhost:port"), QStringLiteral("the port \"port\" is no number from 1 to 65535") },
        { QStringLiteral("[::1]:port"), QStringLiteral("the port \"port\" is no number from 1 to 65535") },
        { QStringLiteral("localhost:%1").arg(closed),
            QStringLiteral("nothing accepted a connection on port %1 of \"127.0.0.1\"").arg(closed) },
        { QStringLiteral("no-such-host.invalid:9264"), QStringLiteral("the host \"no-such-host.invalid\" is unknown") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString warning;
        answerModals({
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<ConnectToGameDialog*>(modal);
                ASSERT_NE(dialog, nullptr);
                // The field opens with an address already in it; selecting it all makes the typed
                // text replace it rather than join it.
                dialog->addressField()->selectAll();
                QTest::keyClicks(dialog->addressField(), c.typed);
                QTest::keyClick(dialog->addressField(), Qt::Key_Return);
            },
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                warning = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            },
            [&](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); },
        });
        toggleGameConnection(&soundSystem);
        // Only the first line is compared, for example: Sarnel was unable to connect to
        // "localhost:0": the port "0" is no number from 1 to 65535.
        EXPECT_EQ(warning.section(QStringLiteral("\r\n"), 0, 0),
            QStringLiteral("Sarnel was unable to connect to \"%1\": %2.").arg(c.typed, c.reason));
        // A failed attempt must not leave reconnecting switched on, even though the dialog offers
        // it checked.
        EXPECT_FALSE(soundSystem.autoReconnect());
    }
}

TEST_F(InterfaceAndConnectTest, CancelStoresAndConnectsNothing)
{
    SoundSystem soundSystem;
    // An address other than the default "localhost" shows that the dialog is filled from the
    // setting.
    editor->setPropertyValue("recentIpAddress", QStringLiteral("192.168.1.2"));
    QString shown;
    // One step only: after a cancel no further window is expected.
    answerModals({ [&](QWidget* modal) {
        auto* dialog = qobject_cast<ConnectToGameDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        shown = dialog->addressField()->text();
        // The edit gives the cancel something to discard; without it an unchanged setting would
        // prove nothing.
        dialog->addressField()->setText(QStringLiteral("elsewhere"));
        dialog->reject();
    } });
    toggleGameConnection(&soundSystem);
    EXPECT_EQ(shown, QStringLiteral("192.168.1.2"));
    EXPECT_EQ(editor->recentIpAddress(), QStringLiteral("192.168.1.2"));
}
