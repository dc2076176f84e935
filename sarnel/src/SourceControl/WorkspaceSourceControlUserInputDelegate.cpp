#include "WorkspaceSourceControlUserInputDelegate.h"

#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/WorkspaceBasedProviders.h"
#include "SourceControl/WorkspaceMappingVerifier.h"

QString DepotWorkspaceOpenDialog::getDepotLocation(SourceControlDataSet* dataSet, const QString& caption,
    SourceControlProvider* provider, QWidget* parent, int mode, const QString& fileFilter)
{
    Q_UNUSED(dataSet);
    Q_UNUSED(caption);
    Q_UNUSED(provider);
    Q_UNUSED(parent);
    Q_UNUSED(mode);
    Q_UNUSED(fileFilter);
    return QString();
}

int WorkspaceSourceControlUserInputDelegate::verifyWorkspaceMapping(const QString& path)
{
    SourceControlDataSet* set = dataSet();
    auto* named = qobject_cast<NamedWorkspaceBasedSourceControlProvider*>(set->currentSourceControlProvider());
    if (named && set->locationInDepot().isEmpty() && named->workspaceFormMatches()) {
        set->setLocationInDepot(DepotWorkspaceOpenDialog::getDepotLocation(set,
            QStringLiteral("Select location in depot to save project to"), named, nullptr, 1, QStringLiteral("*.*")));
    }
    WorkspaceMappingVerifier verifier(set, path);
    return verifier.verify();
}

bool WorkspaceSourceControlUserInputDelegate::promptForSubmit()
{
    // The submit dialog is not part of the tool yet: nothing is submitted.
    emit submitCancelled();
    return false;
}

bool WorkspaceSourceControlUserInputDelegate::promptForConflictResolution()
{
    // The conflict dialog is not part of the tool yet: the conflicts stay unresolved.
    return false;
}
