/*
 * Builds the about dialog, turns the release-notes text into HTML for it and decides whether a new
 * version should bring it up. One button ends the dialog as accepted, which exec() turns into
 * opening the examples project; the other opens a PDF and leaves the dialog up. The consent check
 * box is filled from the editor settings on construction and written back when exec() ends,
 * however the dialog was closed. showAboutBoxOnNewVersion() compares the stored version number
 * with the running one and stores the new number only after the box has closed.
 */
#include "AboutBox.h"

#include "Analytics.h"
#include "AppController.h"
#include "AppStyleProperties.h"
#include "EditorSettings.h"
#include "Environment.h"
#include "Framework/SelectionTint.h"
#include "UserDataPath.h"
#include "VersionInfo.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The maker's addresses shown by the about box.
const char kWebSiteUrl[] = "https://www.calvanetech.example/";
const char kWebSiteText[] = "www.calvanetech.example";
const char kRevisionHistoryUrl[] = "https://www.calvanetech.example/sarnel/revision-history";
const char kSupportEmail[] = "support@calvanetech.example";
const char kMigrationHelpUrl[] = "https://www.calvanetech.example/sarnel/migrating-projects";

// Editor-settings key of the version number for which the box was last shown.
const char kRecentVersionOpened[] = "recentVersionOpened";

QString documentationPath(const QString& fileName)
{
    return applicationDirectory() + QStringLiteral("/documentation/") + fileName;
}

// Hands a file of the documentation folder to the desktop's own viewer. The support address and a
// full stop are appended to errorText, so that text must end where the address belongs, as in
// "Please contact ".
void openDocument(const QString& fileName, const QString& errorTitle, const QString& errorText)
{
    const QFileInfo file(documentationPath(fileName));
    if (file.exists()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
        return;
    }
    QMessageBox::warning(nullptr, errorTitle, errorText + QString::fromLatin1(kSupportEmail) + QLatin1Char('.'),
                         QMessageBox::Ok);
}

} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent)
{
    const VersionInfo version = versionInfo();
    resize(700, 516);
    setWindowTitle(tr("Zevo Sarnel %1").arg(version.versionText));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body);

    auto* sidebar = new QFrame;
    sidebar->setFixedWidth(164);
    sidebar->setStyleSheet(QStringLiteral("background: white url(:AboutBox/Sidebar.png);background-repeat: "
                                          "repeat-y;background-position: left;"));
    body->addWidget(sidebar);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(12, 12, 12, 12);
    content->setSpacing(0);
    body->addLayout(content);

    auto* logo = new QLabel;
    logo->setPixmap(QPixmap(QStringLiteral(":AboutBox/Logo.png")));
    logo->setContentsMargins(0, 6, 0, 9);
    logo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    content->addWidget(logo);

    auto* versionLabel = new QLabel(QStringLiteral("<font color=\"white\" size=\"2\">%1<br />%2</font><hr />")
                                        .arg(appStyleString(QStringLiteral("App.CopyrightNotice")),
                                             version.displayText));
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    content->addWidget(versionLabel);
    content->addSpacing(12);

    auto* welcome = new QLabel(tr("<font>Welcome to Zevo Sarnel. Please visit <a href=\"%1\"><font "
                                  "color=\"LightBlue\">%2</font></a> for the latest news, updates, and "
                                  "support.</font>")
                                   .arg(QString::fromLatin1(kWebSiteUrl), QString::fromLatin1(kWebSiteText)));
    welcome->setOpenExternalLinks(true);
    content->addWidget(welcome);
    content->addSpacing(12);

    auto* notes = new QTextBrowser;
    notes->setObjectName(QStringLiteral("releaseNotes"));
    notes->setOpenExternalLinks(true);
    notes->setHtml(parseRevisionFile());
    notes->moveCursor(QTextCursor::Start);
    notes->ensureCursorVisible();
    content->addWidget(notes);

    auto* bottomBar = new QFrame;
    bottomBar->setStyleSheet(QStringLiteral("QFrame { background: #002828 }"));
    auto* bottomLayout = new QHBoxLayout(bottomBar);
    bottomLayout->setContentsMargins(6, 6, 6, 6);
    bottomLayout->setSpacing(12);
    outer->addWidget(bottomBar);

    mAnalyticsCheckBox = new QCheckBox(tr("Allow Calvane Technologies to collect anonymous usage statistics"));
    const EditorSettings* settings = EditorSettings::instance();
    // Without a settings object the box starts unchecked, so consent is not presumed.
    mAnalyticsCheckBox->setChecked(settings && settings->analyticsEnabled());
    bottomLayout->addWidget(mAnalyticsCheckBox);
    bottomLayout->addStretch();

    auto* examples = new QPushButton(tr("Open Examples Project"));
    examples->setObjectName(QStringLiteral("openExamplesButton"));
    // With auto-default off, this button does not claim the Enter key when it has the focus; Enter
    // still goes to the guide button, which is the default.
    examples->setAutoDefault(false);
    connect(examples, &QPushButton::clicked, this, &QDialog::accept);
    bottomLayout->addWidget(examples);

    auto* guide = new QPushButton(tr("View Getting Started Guide"));
    guide->setObjectName(QStringLiteral("gettingStartedButton"));
    guide->setDefault(true);
    // Not tied to accept(), so the dialog stays open and an Accepted result keeps its one meaning,
    // the wish to open the examples project.
    connect(guide, &QPushButton::clicked, this, [] { AboutBox::openGettingStartedGuide(); });
    bottomLayout->addWidget(guide);
}

int AboutBox::exec()
{
    // Blocks until the dialog closes. The check box is stored for a rejected dialog too, and
    // before the event is sent, so the user's new choice is already in the settings by then.
    const int result = QDialog::exec();
    if (EditorSettings* settings = EditorSettings::instance())
        settings->setAnalyticsEnabled(mAnalyticsCheckBox->isChecked());
    if (result == QDialog::Accepted) {
        Analytics::sendEvent(QStringLiteral("aboutBox"), QStringLiteral("openExamples"));
        AppController::instance()->openWorkspaceFile(examplesProjectPath(), false);
    }
    return result;
}

void AboutBox::openGettingStartedGuide()
{
    Analytics::sendEvent(QStringLiteral("aboutBox"), QStringLiteral("gettingStarted"));
    openDocument(QStringLiteral("Zevo Sarnel Getting Started Guide.pdf"), tr("Error Opening Getting Started Guide"),
                 tr("Sarnel was unable to locate the Zevo Sarnel Getting Started Guide. Please contact "));
}

void AboutBox::openUserManual()
{
    Analytics::sendEvent(QStringLiteral("aboutBox"), QStringLiteral("userManual"));
    openDocument(QStringLiteral("Zevo Sarnel User Manual.pdf"), tr("Error Opening Manual"),
                 tr("Sarnel was unable to locate the Zevo Sarnel User Manual. Please contact "));
}

QString parseRevisionFile()
{
    return parseRevisionFile(documentationPath(QStringLiteral("revision_sarnel.txt")));
}

// Goes through the notes line by line: a dated version heading, then section titles, then the text
// of each section. Reading stops at the first heading with a lower major version, so the file has
// to list its newest versions first. A file that cannot be opened yields a short message in place
// of the notes.
QString parseRevisionFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return AboutBox::tr("Could not locate revision_sarnel.txt.");

    // A heading starts like "04/17/23 1.08", where productVersion captures "1" and majorVersion
    // "08". The pattern has no end anchor, so more text may follow.
    static const QRegularExpression heading(
        QStringLiteral("^\\d\\d\\/\\d\\d\\/\\d\\d (?'productVersion'\\d+).(?'majorVersion'\\d+)"));
    static const QStringList sectionTitles = {QStringLiteral("Important:"), QStringLiteral("Fixes:"),
                                              QStringLiteral("Features:"), QStringLiteral("Notes:")};
    const int majorVersion = versionInfo().majorVersion;

    QString result;
    const QString notesColor = styleColor(QStringLiteral("AboutBox.ReleaseNotes.Color")).name();
    // True once a section title has been met under the current heading. Text met while it is false
    // is dropped, and the breaks before a heading or title are added only while it is true, so the
    // output does not begin with blank lines.
    bool inSection = false;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty())
            continue;

        const QRegularExpressionMatch match = heading.match(line);
        if (match.hasMatch()) {
            if (inSection)
                result += QStringLiteral("<br /><br /><br />");
            // With a running major version of 9, a heading "1.09" gives 9 and is kept, while
            // "1.08" gives 8, adds the link to the full history and ends the loop. toInt() reads
            // base 10, so the leading zero does not matter.
            if (match.captured(QStringLiteral("majorVersion")).toInt() < majorVersion) {
                result += QStringLiteral("<font color=\"%2\">See our full <a href=\"%1\"><font "
                                         "color=\"LightBlue\">revision history</font></a> for details about older "
                                         "versions.</font>")
                              .arg(QString::fromLatin1(kRevisionHistoryUrl), notesColor);
                break;
            }
            result += QStringLiteral("<font color=\"#cccc85\">%1</font><br /><br />").arg(line.toHtmlEscaped());
            inSection = false;
            continue;
        }

        if (sectionTitles.contains(line)) {
            if (inSection)
                result += QStringLiteral("<br /><br />");
            result += QStringLiteral("<font color=\"#cccc85\">%1</font>").arg(line.toHtmlEscaped());
            inSection = true;
            continue;
        }

        if (!inSection)
            continue;
        result += QStringLiteral("<font color=\"%1\">").arg(notesColor);
        // Only "* " opens a new bullet, and mid(2) cuts that mark off. Any other line continues
        // the one before it after a space, so text wrapped in the file flows together. Escaping
        // keeps "<" and "&" in the notes from being read as HTML.
        if (line.startsWith(QLatin1String("* ")))
            result += QStringLiteral("<br />&bull; ") + line.mid(2).toHtmlEscaped();
        else
            result += QLatin1Char(' ') + line.toHtmlEscaped();
        result += QStringLiteral("</font>");
    }
    return result;
}

QString examplesProjectPath()
{
    return EditorSettings::examplesProjectPath();
}

void showAboutBoxOnNewVersion()
{
    EditorSettings* settings = EditorSettings::instance();
    // Without settings the last version counts as 0 and the new one cannot be remembered, so the
    // box can come up again on a later call.
    const int recent = settings ? settings->intPropertyValue(kRecentVersionOpened) : 0;
    const int current = versionInfo().versionNumber();
    // An older version run after a newer one shows nothing and leaves the higher number stored.
    // Test automation returns before storing, so the next ordinary run still shows the box.
    if (recent >= current || isTestAutomationEnabled())
        return;
    AboutBox box;
    box.exec();
    if (settings)
        settings->setPropertyValue(kRecentVersionOpened, current);
}

QString supportEmailAddress()
{
    return QString::fromLatin1(kSupportEmail);
}

QString migrationHelpAddress()
{
    return QString::fromLatin1(kMigrationHelpUrl);
}
