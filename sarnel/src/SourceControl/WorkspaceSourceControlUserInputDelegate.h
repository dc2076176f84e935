#pragma once

#include "SourceControl/SourceControlUserInputDelegate.h"

// The project's prompts: the workspace mapping check, the submit dialog and the conflict dialog.
class WorkspaceSourceControlUserInputDelegate : public SourceControlUserInputDelegate
{
    Q_OBJECT

public:
    using SourceControlUserInputDelegate::SourceControlUserInputDelegate;

    int promptForLocationInDepot(const QString& path) override;
    bool showSubmitDialog() override;
    bool showConflictDialog() override;
};

class QWidget;
class SourceControlProvider;

// Picks a repository path (mode 1) or a project (mode 0) in the depot; empty when cancelled.
// The windowed tool installs its depot browser (DepotWorkspaceOpenDialog::choosePath); without
// one the answer is empty.
using DepotLocationChooser = QString (*)(SourceControlDataSet* dataSet, const QString& caption,
    SourceControlProvider* provider, QWidget* parent, int mode, const QString& fileFilter);
void setDepotLocationChooser(DepotLocationChooser chooser);
QString chooseDepotLocation(SourceControlDataSet* dataSet, const QString& caption, SourceControlProvider* provider,
    QWidget* parent, int mode, const QString& fileFilter);
