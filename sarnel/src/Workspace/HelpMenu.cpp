/*
 * Opens the guides, the questions page, the support e-mail and the about box, each from a slot of
 * its own. The support recipient comes from the style properties and the page address from an ini
 * file, so neither is fixed in this code.
 */
#include "Workspace/HelpMenu.h"

#include "AboutBox.h"
#include "AppStyleProperties.h"
#include "CrashHandlers.h"
#include "Framework/Log.h"
#include "Framework/UserDataPath.h"
#include "SendEmailDialog.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

HelpMenu::HelpMenu(QMenuBar* menuBar)
    : WorkspaceMenu(menuBar)
{
    setTitle(tr("&Help"));
    addAction(tr("Getting Started Guide"), this, &HelpMenu::openGettingStartedGuide);
    addAction(tr("User Manual"), this, &HelpMenu::openUserManual, QKeySequence::HelpContents);
    addSeparator();
    addAction(tr("Visit the Questions Page..."), this, &HelpMenu::openForum);
    // The text is worked out once, here; a recipient changed later does not alter the entry.
    addAction(contactText(), this, &HelpMenu::emailSupport);
    addSeparator();
    addAction(tr("About Zevo Sarnel"), this, &HelpMenu::showAboutBox);
}

QString HelpMenu::contactText() const
{
    return tr("Contact %1...").arg(appStyleStringOr(QStringLiteral("Email.SupportRecipient"), QString()));
}

QString HelpMenu::questionsUrl()
{
    // The file is opened on each call rather than once at start, and a missing key gives an empty
    // string.
    const QSettings support(userDataPath(QStringLiteral("Settings")) + QStringLiteral("/support.ini"), QSettings::IniFormat);
    return support.value(QStringLiteral("QuestionsUrl")).toString();
}

void HelpMenu::openUserManual()
{
    AboutBox::openUserManual();
}

void HelpMenu::openGettingStartedGuide()
{
    AboutBox::openGettingStartedGuide();
}

void HelpMenu::showAboutBox()
{
    AboutBox box;
    box.exec();
}

void HelpMenu::openForum()
{
    const QString address = questionsUrl();
    // Without an address no browser is opened; the log names the setting to fill in.
    if (address.isEmpty()) {
        writeLog(LogCategoryGeneral, LogLevelWarning,
            QStringLiteral("No questions page is set: \"QuestionsUrl\" in \"Settings/support.ini\" is empty."));
        return;
    }
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

void HelpMenu::emailSupport()
{
    // The contact text and the recipient are read again here, and recent log files are handed over
    // with a limit argument of 5.
    SendEmailDialog dialog(contactText(), appStyleStringOr(QStringLiteral("Email.SupportRecipient"), QString()),
        recentLogFiles(5));
    dialog.setMessage(tr("Please send us any questions, comments, or thoughts you have."));
    dialog.setBody(tr("I was wondering..."));
    dialog.exec();
}
