/*
 * Gathers objects that are inserted but outside the graph, either from a model's tracker or from
 * the files behind a selection, and passes them to one shared prompt. The prompt then repairs them
 * in a batch, opens the console window or does nothing. Validity is tested again after the repair,
 * so the list shown to the user is only the starting point for what gets deleted.
 */
#include "ProjectRecovery.h"

#include "Analytics.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectTracker.h"
#include "Model.h"
#include "ObjectGraphBatch.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSet>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ProjectRecovery", text);
}

// Puts the objects into the pointer type the prompt takes; its modal box runs an event loop, so
// other code can run between collecting the objects and repairing them.
QList<ManagedObjectPtr> retained(const QList<ManagedObject*>& objects)
{
    QList<ManagedObjectPtr> result;
    result.reserve(objects.size());
    for (ManagedObject* object : objects)
        result.append(ManagedObjectPtr(object));
    return result;
}

// The workspace is the single instance of the model's root entity. A null object, a missing model
// or root, or an instance of another class gives null.
Workspace* workspaceOf(const ManagedObject* object)
{
    const Model* model = object ? object->model() : nullptr;
    Entity* root = model ? model->rootEntity() : nullptr;
    return root ? qobject_cast<Workspace*>(root->singletonInstance()) : nullptr;
}

void recoverAutomatically(const QList<ManagedObjectPtr>& objects)
{
    UndoMacroScope macro(tr("Recover Project"));
    Analytics::sendEvent(QStringLiteral("recovery"), QStringLiteral("auto"));
    QList<ManagedObject*> plain;
    plain.reserve(objects.size());
    for (const ManagedObjectPtr& object : objects)
        plain.append(object.data());
    ObjectGraphBatch batch(plain);
    // When the batch cannot be completed, the function returns before the loop below, so nothing
    // is discarded.
    if (!batch.complete()) {
        QMessageBox::warning(nullptr, tr("Failed to Recover Objects"),
            tr("Some objects could not be recovered. Please try manual recovery for more information."),
            QMessageBox::Ok);
        return;
    }
    // Each object is tested again just before deletion, since completing the batch may have
    // connected it. If two of three objects are now in the graph, only the third is deleted.
    for (const ManagedObjectPtr& object : objects) {
        if (isInvalidObject(object.data()))
            object->deleteObject();
    }
}

} // namespace

bool isInvalidObject(const ManagedObject* object)
{
    // Null counts as valid, and so does an object in any state other than Inserted, whether or not
    // it is in the graph.
    return object && object->state() == ManagedObject::Inserted && !object->isInGraph();
}

void recoverInvalidObjects(Model* model)
{
    QList<ManagedObject*> objects;
    for (ManagedObject* object : ManagedObjectTracker::trackedObjects(model))
        objects.append(object);
    runRecoveryPrompt(tr("project"), retained(objects));
}

void recoverInvalidObjectsInSelection(const QList<ManagedObject*>& objects)
{
    runRecoveryPrompt(tr("selection"), retained(collectInvalidObjects(objects)));
}

// The result can hold objects that were not passed in. If A and B share a file whose invalid
// objects are A and C, the file is asked once, for A, and the result is A and C. The list keeps
// the order of discovery, while the two sets only prevent repeats.
QList<ManagedObject*> collectInvalidObjects(const QList<ManagedObject*>& objects)
{
    QSet<ManagedObjectFileMapper*> files;
    QList<ManagedObject*> result;
    QSet<ManagedObject*> seen;
    for (ManagedObject* object : objects) {
        ManagedObjectFileMapper* file = object ? object->fileMapper() : nullptr;
        if (!file || files.contains(file))
            continue;
        files.insert(file);
        for (ManagedObject* invalid : file->invalidObjects()) {
            if (!seen.contains(invalid)) {
                seen.insert(invalid);
                result.append(invalid);
            }
        }
    }
    return result;
}

void runRecoveryPrompt(const QString& scopeWord, const QList<ManagedObjectPtr>& objects)
{
    if (objects.isEmpty())
        return;
    Analytics::sendEvent(QStringLiteral("recovery"), QStringLiteral("prompt"));
    // Looked up from the first object while the list is still untouched; only the manual choice
    // uses it.
    Workspace* workspace = workspaceOf(objects.first().data());

    QMessageBox box;
    box.setWindowTitle(tr("Project Recovery"));
    box.setText(tr("Sarnel has detected that some objects within the %1 are in an invalid state. "
                   "Would you like to attempt recovery of these objects?")
                    .arg(scopeWord));
    box.setInformativeText(tr("By selecting 'Automatic', Sarnel will repair any known issues, and any remaining "
                              "objects will be discarded. For advanced project recovery options, select 'Manual'."));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Yes and No are only carriers for the two relabelled choices, so the answer is compared with
    // them below. Cancel is the default and matches neither branch, leaving the project as it is.
    box.setButtonText(QMessageBox::Yes, tr("Automatic"));
    box.setButtonText(QMessageBox::No, tr("Manual"));
    box.setDefaultButton(QMessageBox::Cancel);
    const int answer = box.exec();

    if (answer == QMessageBox::Yes) {
        recoverAutomatically(objects);
    } else if (answer == QMessageBox::No) {
        sendWorkspaceWindowEvent(WorkspaceWindowEventScope(workspace), WorkspaceWindowEventRequest::OpenWindow,
                                 WorkspaceWindow::Console,
                                 { { QStringLiteral("selectValidationTab"), true } });
    }
}
