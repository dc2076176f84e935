/*
 * Checks how the release notes become HTML, what the about box shows and stores, and when it opens
 * by itself. The expected HTML is put together from small helpers, one for each kind of line in
 * the notes, so a case reads as a list of parts. Where a modal dialog is expected, a ModalWatcher
 * is set up first, because the dialog holds the calling code until something closes it.
 */
#include "AboutBox.h"

#include "ModalWatcher.h"
#include "ToolSettingsTestSupport.h"
#include "VersionInfo.h"

#include <QCheckBox>
#include <QFile>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// The older-versions note is compared by its start and its end; the link address between the two
// is not checked.
const QString kOlderNoteStart = QStringLiteral("<font color=\"#a6a6a6\">See our full <a href=\"");
const QString kOlderNoteEnd = QStringLiteral("revision history</font></a> for details about older versions.</font>");

QString heading(const QString& text)
{
    // A heading brings its own two line breaks. A section title brings none, because each bullet
    // starts with one.
    return QStringLiteral("<font color=\"#cccc85\">%1</font><br /><br />").arg(text);
}
QString section(const QString& title)
{
    return QStringLiteral("<font color=\"#cccc85\">%1</font>").arg(title);
}
QString bullet(const QString& escaped)
{
    // The text goes in unchanged, so the cases have to pass it with its HTML entities already
    // written.
    return QStringLiteral("<font color=\"#a6a6a6\"><br />&bull; %1</font>").arg(escaped);
}
QString continuation(const QString& escaped)
{
    // Joined by a blank instead of a line break, so the text runs on from the bullet or title
    // before it.
    return QStringLiteral("<font color=\"#a6a6a6\"> %1</font>").arg(escaped);
}

struct RevisionCase {
    const char* name;
    QByteArray file;
    QString expected;   // exact result, or the part before the older-versions note
    // When set, the result is compared in pieces: the expected part, the start and end of the
    // note, and no trace of the word "hidden".
    bool endsWithOlderNote;
};

TEST(AboutBoxTest, ReleaseNotesBecomeHtml)
{
    // Headings of the 1.09 line are shown, so 1.09.00 follows 1.09.06, while 1.08.04 ends the
    // output and brings the note. A file that starts with 1.08.04 gives the note alone. Text
    // between a heading and its first section is dropped, as the first case shows with "before any
    // section".
    const RevisionCase cases[] = {
        {"sections, bullets and continuations",
         "17/12/26 1.09.06\nbefore any section\nNotes:\n* a < b & c\n  continued  \n\nFixes:\n* fixed\n",
         heading("17/12/26 1.09.06") + section("Notes:") + bullet("a &lt; b &amp; c") + continuation("continued") +
             "<br /><br />" + section("Fixes:") + bullet("fixed"),
         false},
        {"windows line ends and blank lines", "\r\n17/12/26 1.09.06\r\n\r\nFeatures:\r\n* new\r\n",
         heading("17/12/26 1.09.06") + section("Features:") + bullet("new"), false},
        {"bullet needs the blank", "17/12/26 1.09.06\nImportant:\n*tight\n",
         heading("17/12/26 1.09.06") + section("Important:") + continuation("*tight"), false},
        {"same major line goes on, older one stops",
         "17/12/26 1.09.06\nFixes:\n* one\n01/03/26 1.09.00\nNotes:\n* two\n01/01/25 1.08.04\nFixes:\n* hidden\n",
         heading("17/12/26 1.09.06") + section("Fixes:") + bullet("one") + "<br /><br /><br />" +
             heading("01/03/26 1.09.00") + section("Notes:") + bullet("two") + "<br /><br /><br />",
         true},
        {"first heading already older", "01/01/25 1.08.04\nFixes:\n* hidden\n", QString(), true},
    };

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const RevisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("revision_sarnel.txt"));
        QFile file(path);
        // The cases share one path, so Truncate keeps the tail of a longer earlier case out of a
        // shorter one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        // Closing flushes the buffered bytes; the parser opens the file by its path and would
        // otherwise find it incomplete.
        file.close();

        const QString html = parseRevisionFile(path);
        if (!c.endsWithOlderNote) {
            EXPECT_EQ(html, c.expected);
            continue;
        }
        // In the last case the expected part is empty, so the note itself has to open the result.
        ASSERT_TRUE(html.startsWith(c.expected + kOlderNoteStart)) << html.toStdString();
        EXPECT_TRUE(html.endsWith(kOlderNoteEnd)) << html.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("hidden")));
    }

    // The message gives the usual file name, not the one asked for, which is missing.txt here.
    EXPECT_EQ(parseRevisionFile(dir.filePath(QStringLiteral("missing.txt"))),
              QStringLiteral("Could not locate revision_sarnel.txt."));
}

TEST(AboutBoxTest, ShowsVersionAndReleaseNotes)
{
    AboutBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Zevo Sarnel 1.09.06"));
    EXPECT_EQ(box.size(), QSize(700, 516));
    // The child widgets are looked up by object name, so renaming one in the dialog makes its
    // lookup return null and ends the test here.
    const QLabel* versionLabel = box.findChild<QLabel*>(QStringLiteral("versionLabel"));
    ASSERT_NE(versionLabel, nullptr);
    EXPECT_TRUE(versionLabel->text().contains(versionInfo().displayText));
    const QTextBrowser* notes = box.findChild<QTextBrowser*>(QStringLiteral("releaseNotes"));
    ASSERT_NE(notes, nullptr);
    // The test executable has no release notes beside it.
    EXPECT_TRUE(notes->toPlainText().contains(QStringLiteral("Could not locate revision_sarnel.txt.")));
}

// The box shows within its screen below the title bar, also on a small or scaled screen (the tool's
// first start at a scale of 1.5 on 1280 x 720 pixels gives it 853 x 480).
TEST(AboutBoxTest, OpensWithinItsScreen)
{
    AboutBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QRect available = box.screen()->availableGeometry();
    const int title = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    // Its size leaves room for the title bar, which the window manager places above it.
    EXPECT_TRUE(available.contains(box.frameGeometry()) && box.height() <= available.height() - title)
        << box.width() << "x" << box.height() << "+" << box.geometry().x() << "+" << box.geometry().y() << " on "
        << available.width() << "x" << available.height() << "+" << available.x() << "+" << available.y() << ", title " << title;
}

// The about box with the editor settings of the tool's schema.
using AboutBoxSettingsTest = ToolSettingsTest;

TEST_F(AboutBoxSettingsTest, ClosingStoresConsent)
{
    EditorSettings* settings = editor;
    for (bool checked : {false, true, false}) {
        // Stores the opposite of what the box will be set to, so the check after closing cannot
        // pass on the old value. With checked false, the setting starts as true, the box opens
        // ticked, is unticked, and closing stores false.
        settings->setAnalyticsEnabled(!checked);
        AboutBox box;
        EXPECT_EQ(box.analyticsCheckBox()->isChecked(), !checked);
        ModalWatcher watcher([checked](QWidget* modal) {
            auto* about = qobject_cast<AboutBox*>(modal);
            ASSERT_NE(about, nullptr);
            about->analyticsCheckBox()->setChecked(checked);
            // Closed by rejecting it: the choice has to be stored even when the dialog is
            // dismissed and not accepted.
            about->reject();
        });
        EXPECT_EQ(box.exec(), int(QDialog::Rejected));
        EXPECT_EQ(settings->analyticsEnabled(), checked);
    }
}

TEST_F(AboutBoxSettingsTest, ShownOncePerNewVersion)
{
    EditorSettings* settings = editor;
    struct Case {
        int stored;
        bool shown;
    };
    // The running version 1.09.06 counts as 10906. A stored 10905 or 0 is older, so the box opens
    // once and 10906 is stored. An equal or newer number opens nothing and stays as it is: 10907
    // is not lowered.
    for (const Case& c : {Case{10906, false}, Case{10907, false}, Case{10905, true}, Case{0, true}}) {
        SCOPED_TRACE(c.stored);
        settings->setPropertyValue("recentVersionOpened", c.stored);
        ModalWatcher watcher([](QWidget* modal) {
            ASSERT_NE(qobject_cast<AboutBox*>(modal), nullptr);
            qobject_cast<QDialog*>(modal)->reject();
        });
        showAboutBoxOnNewVersion();
        EXPECT_EQ(watcher.seen(), c.shown ? 1 : 0);
        EXPECT_EQ(settings->intPropertyValue("recentVersionOpened"), c.shown ? 10906 : c.stored);
    }
}

TEST(AboutBoxTest, MissingGuideGivesWarning)
{
    QString title;
    QString text;
    // This one watcher answers both calls below, and the second box overwrites the title left by
    // the first.
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->reject();
    });
    AboutBox::openGettingStartedGuide();
    EXPECT_EQ(title, QStringLiteral("Error Opening Getting Started Guide"));
    // Only the fixed beginning is compared here; of the contact that follows, just the closing
    // full stop is checked.
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "Sarnel was unable to locate the Zevo Sarnel Getting Started Guide. Please contact ")));
    EXPECT_TRUE(text.endsWith(QLatin1Char('.')));

    AboutBox::openUserManual();
    EXPECT_EQ(title, QStringLiteral("Error Opening Manual"));
}

} // namespace
