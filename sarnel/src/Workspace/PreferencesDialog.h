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
    // Null without a project.
    SourceControlSettings* sourceControlPage() const { return mSourceControl; }

    void done(int result) override;

private:
    QPointer<WorkspaceDataSet> mDataSet;
    QTabWidget* mPages;
    SourceControlSettings* mSourceControl = nullptr;
};
