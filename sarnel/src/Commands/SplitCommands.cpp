/*
 * Splits instruments in two and copies automation curves to equivalent events, both by pasting
 * copies without the clipboard. A split pastes a full copy over the original and then shortens the
 * two from opposite ends. Copying a curve pastes straight into targets that are free, collects
 * those that already have a curve on the same parameter, and asks which of them to replace. Both
 * run inside an undo macro that is cancelled as a whole when a paste reports cancellation.
 */
#include "Commands/SplitCommands.h"

#include "Commands/CopyCommands.h"
#include "Commands/EffectCommands.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/PasteReport.h"
#include "ManagedObjectCopyMimeData.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/EventCopy.h"
#include "Model/Module.h"
#include "Model/Parameter.h"
#include "Model/Timeline.h"
#include "ObjectPasteContext.h"
#include "UndoMacroScope.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Serves as menu text, undo text and dialog title alike, through text().
const char copyCurveText[] = "Copy Curve to All";

} // namespace

// Without a fixed position each instrument is split at the cursor of its own axis, so one run may
// cut at several positions.
SplitCommand::SplitCommand(const QList<ManagedObject*>& objects, QObject* parent)
    : SelectionCommand(objects, parent)
    , mHasPosition(false)
    , mPosition(0.0)
{
}

SplitCommand::SplitCommand(const QList<ManagedObject*>& objects, double position, QObject* parent)
    : SelectionCommand(objects, parent)
    , mHasPosition(true)
    , mPosition(position)
{
}

QString SplitCommand::text() const
{
    return QCoreApplication::translate("SelectionCommand", "Split");
}

double SplitCommand::splitPosition(const Module* module) const
{
    // A separate flag is needed because 0.0 is a valid position and cannot mean "none".
    if (mHasPosition)
        return mPosition;
    Parameter* axis = module->parameter();
    // An instrument without an axis gets its own start, which splitList() then rejects.
    return axis ? axis->cursorPosition() : module->start();
}

QList<Module*> SplitCommand::splitList() const
{
    QList<Module*> list;
    for (ManagedObject* object : objects()) {
        auto* module = qobject_cast<Module*>(object);
        if (!module)
            continue;
        const double x = splitPosition(module);
        // Both bounds are strict, so neither part can end up with no length. For an instrument
        // from 10 to 20, position 15 qualifies while 10 and 20 do not.
        if (module->start() < x && x < module->end())
            list.append(module);
    }
    return list;
}

bool SplitCommand::canExecute() const
{
    return !splitList().isEmpty();
}

void SplitCommand::doExecute()
{
    UndoMacroScope macro(text());
    // The list is built once before the first paste, so the new copies are not split in their
    // turn.
    for (Module* module : splitList()) {
        // A copy of the instrument pasted on top of it, without the clipboard.
        ManagedObjectCopyMimeData copied({ module });
        const ObjectCopyResult graph = copied.pasteContext()->result();
        // Same track, same axis and same start as the original, which places the copy exactly over
        // it.
        AudioTrackPasteDestination destination(module->audioTrack(), module->parameter(), module->start());
        PasteReport report;
        PasteDestinationDelegate delegate(&graph, &destination, &report);
        // Only the top-level copies are handed to the paste; here that is the instrument itself.
        ObjectPasteContext context(graph.filteredCopies(ObjectCopyResult::TopLevelOnly));
        context.pasteInto(&delegate);
        // Cancelling on one instrument also takes back the splits already made in this run.
        if (report.isCancelled()) {
            macro.cancel();
            return;
        }
        QList<ManagedObject*> copies;
        deepCopyObjects(context, copies);
        auto* copy = qobject_cast<Module*>(copies.value(0));
        // Without its copy the instrument keeps its tail.
        if (!copy)
            continue;
        // The split position as an offset from the start. An instrument from 10 to 30 split at 16
        // gives 6: the original keeps 10 to 16, and the copy loses its first 6 and keeps 16 to 30.
        // The original may be shortened only after copying, or the copy would lack the tail.
        const double g = splitPosition(module) - module->start();
        module->setLength(g, true);
        copy->trimStart(g, true);
    }
}

CopyCurveToAllCommand::CopyCurveToAllCommand(const QList<ManagedObject*>& objects, QObject* parent)
    : SelectionCommand(objects, parent)
{
    for (ManagedObject* object : objects) {
        if (auto* curve = qobject_cast<AutomationCurve*>(object)) {
            // The track and parameter are watched besides the curve, since doExecute() finds its
            // targets through both.
            watchObject(curve->automationTrack());
            watchObject(curve->parameter());
        }
    }
}

QString CopyCurveToAllCommand::text() const
{
    return QString::fromLatin1(copyCurveText);
}

bool CopyCurveToAllCommand::canExecute() const
{
    return !objects().isEmpty()
        && std::all_of(objects().cbegin(), objects().cend(),
            [](ManagedObject* object) { return qobject_cast<AutomationCurve*>(object); })
        && hasEquivalentObjects();
}

void CopyCurveToAllCommand::doExecute()
{
    // Shared by all pastes of the run, so a cancellation in any one of them is still known at the
    // end.
    PasteReport report;
    UndoMacroScope macro(text());
    const auto pasteCopy = [&](AutomationCurve* curve, AutomationTrack* track, Parameter* parameter) {
        CopyPasteCommand paste(curve, new AutomationCurvePasteDestination(track, parameter), text(), &report);
        if (paste.canExecute())
            paste.execute();
    };
    for (ManagedObject* object : objects()) {
        auto* curve = qobject_cast<AutomationCurve*>(object);
        AutomationTrack* track = curve ? curve->automationTrack() : nullptr;
        Parameter* parameter = curve ? curve->parameter() : nullptr;
        if (!track || !parameter)
            continue;
        // One entry per target, in target order: events of one path and name stay apart.
        QStringList conflictNames;
        QList<ManagedObjectPtr> conflictCurves;
        // Starts from the track's equivalents, not the curve's, because a target event may have no
        // such curve yet.
        for (AutomationTrack* target : bulkEditEquivalents<AutomationTrack>(track)) {
            AudioTrack* audioTrack = target->audioTrack();
            Event* event = audioTrack ? audioTrack->event() : nullptr;
            if (!event)
                continue;
            const QPair<double, double> range = parameter->range();
            // Looks for the parameter by type and name in the target's event. The source's range
            // is passed along for the case that it has to be created.
            Parameter* there = event->findOrCreateBuiltInParameter(
                parameter->metaObject(), parameter->name(), range.first, range.second);
            if (!there)
                continue;
            const QSet<AutomationCurve*> existing = target->automationCurves();
            // Only a curve on the same parameter is a conflict; curves of this track on other
            // parameters stay untouched.
            const auto conflict = std::find_if(existing.cbegin(), existing.cend(),
                [&](const AutomationCurve* other) { return other->parameter() == there; });
            if (conflict != existing.cend()) {
                // Both lists grow together, so a dialog row is also an index into the curves. If
                // the first of three targets is free and the others are taken, the first is pasted
                // at once and rows 0 and 1 stand for the second and third.
                conflictNames.append(itemPathWithName(event));
                conflictCurves.append(ManagedObjectPtr(*conflict));
            } else {
                pasteCopy(curve, target, there);
            }
        }
        if (conflictNames.isEmpty())
            continue;
        const QString axisNoun
            = qobject_cast<Timeline*>(parameter) ? QStringLiteral("timeline") : QStringLiteral("parameter");
        CopyToAllDialog dialog(conflictNames, QStringLiteral("event"), text(),
            QStringLiteral("an automation curve for this property its corresponding %1").arg(axisNoun),
            QStringLiteral("automation curve"));
        // Declining abandons the whole command, including pastes already made into free targets
        // and for earlier curves in the selection.
        if (dialog.exec() != QDialog::Accepted) {
            macro.cancel();
            return;
        }
        for (const int row : dialog.checkedRows()) {
            // The cast needs no check, as nothing but automation curves is put in the list.
            auto* replaced = static_cast<AutomationCurve*>(conflictCurves.at(row).data());
            // Track and parameter are read before the paste, which may remove the old curve and
            // its connections.
            AutomationTrack* targetTrack = replaced->automationTrack();
            Parameter* targetParameter = replaced->parameter();
            pasteCopy(curve, targetTrack, targetParameter);
            // The paste may already have replaced it.
            if (replaced->isConnectedToGraph())
                replaced->deleteObject();
        }
    }
    // Covers cancellations reported by the pastes themselves; a declined dialog has already
    // returned above.
    if (report.isCancelled())
        macro.cancel();
}
