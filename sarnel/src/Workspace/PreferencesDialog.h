#pragma once

#include <QDialog>

class QTabWidget;
class WorkspaceDataSet;

// The tool's preferences for a project: pages Audio, Assets, Build, Interface, Control
// Surfaces and Source Control.
//
// Stand-in until the preferences pages exist: the Assets, Build and Interface pages have their
// settings (Assets and Build with a project open); the other pages say that they are not available yet.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreferencesDialog(WorkspaceDataSet* dataSet, QWidget* parent = nullptr);

    QTabWidget* pages() const { return mPages; }

private:
    QTabWidget* mPages;
};
