#pragma once

#include <QDialog>

class QTabWidget;
class SourceControlSettings;
class WorkspaceDataSet;

// The tool's preferences for a project: pages Audio, Assets, Build, Interface, Control
// Surfaces and Source Control.
//
// Stand-in until the preferences pages exist: the Assets, Build, Interface and Source Control pages
// have their settings (all but Interface with a project open); the other pages say that they are
// not available yet.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreferencesDialog(WorkspaceDataSet* dataSet, QWidget* parent = nullptr);

    QTabWidget* pages() const { return mPages; }
    // Null without a project.
    SourceControlSettings* sourceControlPage() const { return mSourceControl; }

    // Whatever the result, the source-control page is applied and its provider becomes the
    // project's.
    void done(int result) override;

private:
    QTabWidget* mPages;
    WorkspaceDataSet* mDataSet;
    SourceControlSettings* mSourceControl = nullptr;
};
