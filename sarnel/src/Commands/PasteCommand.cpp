/*
 * Turns a copied object graph into new objects at a destination. paste() gives the graph's root
 * copies to an ObjectPasteContext together with a delegate, which passes questions about
 * candidates and outside references to the destination as logic objects and reads the verdict
 * back. Once copying is finished, the delegate shows the report, lets the destination attach the
 * new objects and deletes those left over. The delegate holds graph, destination and report as
 * plain pointers, so they must outlive the paste. A cancelled report makes the command cancel its
 * undo macro.
 */
#include "PasteCommand.h"

#include "Commands/PasteDestination.h"
#include "Commands/PasteReport.h"
#include "DeferredLoadWork.h"
#include "ManagedObject.h"
#include "ManagedObjectCopyMimeData.h"
#include "ObjectCopyResult.h"
#include "ObjectPasteContext.h"
#include "UndoMacroScope.h"

PasteCommand::PasteCommand(PasteDestination* destination, QObject* parent)
    : Command(nullptr, parent)
    , mDestination(destination)
{
}

PasteCommand::~PasteCommand() = default;

QString PasteCommand::text() const
{
    return mDestination->text();
}

bool PasteCommand::canExecute() const
{
    return !mDestination->pastableObjects(sourceObjects()).isEmpty();
}

void PasteCommand::paste(const ObjectCopyResult& graph, PasteReport* report)
{
    PasteDestinationDelegate delegate(&graph, mDestination.get(), report);
    ObjectPasteContext context(graph.filteredCopies(ObjectCopyResult::TopLevelOnly));
    // A pasted event joins the project with all its tracks at once, as when it is read from
    // its file: what the buses derive from all their inputs is worked out once, at the end.
    DeferredLoadWork::Scope attaching;
    context.pasteInto(&delegate);
}

PasteFromClipboardCommand::PasteFromClipboardCommand(PasteDestination* destination)
    : PasteCommand(destination)
{
}

QList<ManagedObject*> PasteFromClipboardCommand::sourceObjects() const
{
    ManagedObjectCopyMimeData* data = ManagedObjectCopyMimeData::fromClipboard();
    if (!data || !data->pasteContext())
        return {};
    return data->pasteContext()->result().filteredCopies(ObjectCopyResult::TopLevelOnly);
}

void PasteFromClipboardCommand::doExecute()
{
    PasteReport report;
    // The macro is open before the clipboard is checked, so the early exit below has to cancel it
    // too.
    UndoMacroScope macro(text());
    ManagedObjectCopyMimeData* data = ManagedObjectCopyMimeData::fromClipboard();
    if (!data || !data->pasteContext()) {
        macro.cancel();
        setSucceeded(false);
        return;
    }
    paste(data->pasteContext()->result(), &report);
    if (report.isCancelled())
        macro.cancel();
    setSucceeded(!report.isCancelled());
}

PasteDestinationDelegate::PasteDestinationDelegate(
    const ObjectCopyResult* graph, PasteDestination* destination, PasteReport* report)
    : DataSetCopyDelegate(destination->model())
    , mModel(destination->model())
    , mGraph(graph)
    , mDestination(destination)
    , mReport(report)
{
}

ManagedObjectPtr PasteDestinationDelegate::referenceObject(ManagedRelationship* relationship, ManagedObject* referenced)
{
    PasteCommandLogicToGenerateDestination logic(mModel, mGraph, mReport, relationship, referenced);
    mDestination->accept(&logic);
    return logic.answer();
}

bool PasteDestinationDelegate::acceptsObject(ManagedObject* object) const
{
    PasteCommandLogicToFilterDestination logic(mModel, mGraph, mReport, object);
    mDestination->accept(&logic);
    return !logic.isRejected();
}

void PasteDestinationDelegate::copyFinished(const ObjectCopyResult& result)
{
    // The filter and generate steps have filled the report by now, and nothing is attached yet, so
    // the user decides before the merge begins.
    mReport->showErrors();
    mReport->confirmModifications();
    if (mReport->isCancelled())
        return;
    PasteCommandLogicToMergeGraph logic(mModel, &result, mReport);
    mDestination->accept(&logic);
    // The merge can ask questions of its own, such as whether to scale to another range, so the
    // report is checked a second time.
    if (mReport->isCancelled())
        return;
    // Pasted objects the merge attached nowhere do not survive the paste.
    for (ManagedObject* object : result.copies) {
        // The merge calls deleteObject() on some copies, such as a nested event that gives way to
        // an existing one, and they are still in this list.
        if (object->isRegistered() && !object->isConnectedToGraph())
            object->deleteObject();
    }
}
