#pragma once

#include <QDialog>

class QCheckBox;
class QIODevice;

// The about dialog: version, release notes of the current version line, the usage-statistics
// consent and the ways into the examples project and the getting-started guide.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);

    // Runs the dialog, stores the consent check box and opens the examples project when asked to.
    int exec() override;

    QCheckBox* analyticsCheckBox() const { return mAnalyticsCheckBox; }

    static void openGettingStartedGuide();
    static void openUserManual();

private:
    QCheckBox* mAnalyticsCheckBox = nullptr;
};

// The release notes "documentation/revision_sarnel.txt" beside the tool, as HTML.
QString parseRevisionFile();
// The same for a given release-notes file.
QString parseRevisionFile(const QString& path);
// "<documents>/Zevo Sarnel/examples/Examples.kavro".
QString examplesProjectPath();
// The address users write to for support.
QString supportEmailAddress();
// The web page on migrating projects to a newer version of the tool.
QString migrationHelpAddress();
// Shows the about box once per new version of the tool (never under test automation).
void showAboutBoxOnNewVersion();
