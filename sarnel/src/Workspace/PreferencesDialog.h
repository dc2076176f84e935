#pragma once

#include <QDialog>
#include <QPointer>

class QTabWidget;
class SourceControlSettings;
class WorkspaceDataSet;

// The tool's preferences for a project: pages Audio, Assets, Build, Interface, Control Surfaces
// and Source Control. While it is open the Source Control page holds the project's provider;
// every way of closing hands the page's provider back and writes the preferences and the
// project's per-user state.
class PreferencesDialog : public QDialog
{
public:
    explicit PreferencesDialog(WorkspaceDataSet* dataSet, QWidget* parent = nullptr);

    QTabWidget* pages() const { return mPages; }
    SourceControlSettings* sourceControlPage() const { return mSourceControl; }

    void done(int result) override;

    // The provider's settings description with the values of its secret properties blanked out.
    static QString loggedDescription(QObject* provider);
    // Whether closing writes the project's per-user state: only for a saved ".kavro" project.
    static bool writesPerUserState(const QString& projectFilePath);

private:
    QString projectFilePath() const;

    QPointer<WorkspaceDataSet> mDataSet;
    QTabWidget* mPages;
    SourceControlSettings* mSourceControl;
};
