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

// The depot browser: the chosen depot path, empty when cancelled. The browser is not part of the
// tool yet and answers empty.
class DepotWorkspaceOpenDialog
{
public:
    static QString getDepotLocation(SourceControlDataSet* dataSet, const QString& caption, class SourceControlProvider* provider,
        class QWidget* parent, int mode, const QString& fileFilter);
};
