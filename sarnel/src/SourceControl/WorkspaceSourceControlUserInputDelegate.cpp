/*
 * Puts the project's source-control questions to the user and passes the answers on to the data
 * set, the changelist and the delegate's own description. The depot browser is reached through an
 * installable function pointer, so this code needs no knowledge of its dialog. A location chosen
 * there comes before the mapping check, whose result code is returned unchanged.
 */
#include "WorkspaceSourceControlUserInputDelegate.h"

#include "ManagedObjectDataSet.h"
#include "Model/WorkspaceChangelist.h"
#include "SourceControl/ConflictResolutionDialog.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SubmitDialog.h"
#include "SourceControl/SubmitItem.h"
#include "Workspace.h"

#include <algorithm>
#include "SourceControl/WorkspaceBasedProviders.h"
#include "SourceControl/WorkspaceMappingVerifier.h"

namespace {
DepotLocationChooser sDepotLocationChooser = nullptr;
} // namespace

void setDepotLocationChooser(DepotLocationChooser chooser)
{
    sDepotLocationChooser = chooser;
}

QString chooseDepotLocation(SourceControlDataSet* dataSet, const QString& caption, SourceControlProvider* provider,
    QWidget* parent, int mode, const QString& fileFilter)
{
    return sDepotLocationChooser ? sDepotLocationChooser(dataSet, caption, provider, parent, mode, fileFilter)
                                 : QString();
}

int WorkspaceSourceControlUserInputDelegate::promptForLocationInDepot(const QString& path)
{
    SourceControlDataSet* set = dataSet();
    auto* named = qobject_cast<NamedWorkspaceBasedSourceControlProvider*>(set->currentSourceControlProvider());
    // The user is asked only when no location is known and the stored workspace form matches. The
    // cast gives null for providers without named workspaces, so that test must come first.
    if (named && set->locationInDepot().isEmpty() && named->workspaceFormMatches()) {
        set->setLocationInDepot(chooseDepotLocation(set,
            QStringLiteral("Select location in depot to save project to"), named, nullptr, 1, QStringLiteral("*.*")));
    }
    // If the choice above left a location in the data set, verify returns 0 at once; after an
    // empty choice it queries the provider.
    WorkspaceMappingVerifier verifier(set, path);
    return verifier.verify();
}

bool WorkspaceSourceControlUserInputDelegate::showSubmitDialog()
{
    WorkspaceDataSetSubmitDialog dialog(dataSet(), nullptr);
    dialog.setItems(items());
    dialog.setModal(true);
    dialog.resize(460, 720);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QStringList onHold;
    // Items on hold are collected whether the dialog was accepted or cancelled, so the marks
    // survive a cancelled submit. An empty list is passed on as well.
    for (const SubmitItem* item : items()) {
        if (item->submitState() == SubmitItem::OnHold)
            onHold.append(item->key());
    }
    ManagedObjectDataSet* objects = dataSet()->objectDataSet();
    // Each step may give null: no object data set, a root that is not a Workspace, or another kind
    // of changelist. The marks are then not stored.
    const auto* root = objects ? qobject_cast<Workspace*>(objects->rootObject()) : nullptr;
    if (auto* changelist = root ? qobject_cast<WorkspaceChangelist*>(root->changelist()) : nullptr)
        changelist->setFilesOnHold(onHold);
    // The description is taken over only on acceptance; a cancelled dialog leaves the previous one
    // as it was.
    if (accepted)
        setDescription(dialog.description());
    else
        emit submitCancelled();
    return accepted;
}

bool WorkspaceSourceControlUserInputDelegate::showConflictDialog()
{
    const QList<SubmitItem*> conflicts = conflictItems();
    // With no conflicts the test is false and the method returns true without a dialog. With three
    // conflicts of which one is unresolved, the dialog opens and shows all three, so earlier
    // choices are visible too.
    const bool unresolved = std::any_of(conflicts.cbegin(), conflicts.cend(),
        [](const SubmitItem* item) { return item->conflictResolutionMethod() == SubmitItem::Unresolved; });
    if (!unresolved)
        return true;
    WorkspaceDataSetConflictResolutionDialog dialog(dataSet(), nullptr);
    dialog.setItems(conflicts);
    dialog.setModal(true);
    dialog.resize(460, 720);
    return dialog.exec() == QDialog::Accepted;
}
