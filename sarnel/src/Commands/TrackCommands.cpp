/*
 * Copies, adds and reroutes mixer and automation tracks across events edited in bulk. The two copy
 * commands paste at once wherever the target has nothing in the way, collect the clashing targets,
 * and ask in one dialog per track which of those to replace. Their pastes share a PasteReport, and
 * a cancelled dialog or report cancels the undo macro around the whole run. The add commands share
 * addTracks, while rerouting first maps each event to the group track that stands for the target
 * there.
 */
#include "TrackCommands.h"

#include "CopyCommands.h"
#include "EntityKind.h"
#include "Model/AutomatableObject.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Model/GroupTrack.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "PasteDestination.h"
#include "PasteReport.h"
#include "UndoMacroScope.h"

#include <QListWidget>

#include <algorithm>

namespace {

// Shared by both copy commands, their dialogs and the pastes they run, so the user meets a single
// name throughout.
const QString copyTrackToAll = QStringLiteral("Copy Track to All");

// Events of the class Event itself: snapshots and profiler sessions are of other entities.
bool isExactlyEvent(const ManagedObject* object)
{
    return isExactlyOfEntity(object, "Event");
}

bool allPlainEvents(const QList<ManagedObject*>& objects)
{
    return !objects.isEmpty() && std::all_of(objects.cbegin(), objects.cend(), isExactlyEvent);
}

// Group and return tracks may be copied; the master track, a group track too, may not.
bool isCopyableTrack(const ManagedObject* object)
{
    return (qobject_cast<const GroupTrack*>(object) && !qobject_cast<const MasterTrack*>(object))
        || qobject_cast<const ReturnTrack*>(object);
}

// The bus routed directly into the event's master bus that is of the track's kind and has its
// name exactly; null when there is none.
MixerBus* clashingBus(const Event* event, const AudioTrack* track)
{
    MixerGroup* master = event && event->mixer() ? event->mixer()->masterBus() : nullptr;
    if (!master)
        return nullptr;
    const bool returns = qobject_cast<const ReturnTrack*>(track) != nullptr;
    for (MixerBus* bus : master->inputs()) {
        // Kind and name must both match: a return bus "Reverb" does not stand in the way of a
        // group track "Reverb".
        const bool sameKind = returns ? qobject_cast<MixerReturn*>(bus) != nullptr
                                      : qobject_cast<MixerGroup*>(bus) != nullptr;
        if (sameKind && bus->name() == track->name())
            return bus;
    }
    return nullptr;
}

AudioTrack* trackOfBus(const Event* event, const ManagedObject* bus)
{
    for (AudioTrack* track : event->audioTracks()) {
        if (track->bus() == bus)
            return track;
    }
    // Null tells the caller that there is no track to replace.
    return nullptr;
}

// The folder path and the name, joined by "/".
QString itemPathWithName(const WorkspaceItem* item)
{
    return item->path().isEmpty() ? item->name() : item->path() + QLatin1Char('/') + item->name();
}

// One paste of a copy of the source; refused pastes are skipped.
void pasteCopy(ManagedObject* source, PasteDestination* destination, PasteReport* report)
{
    // The caller's report is passed through every paste of a run, so that a cancellation in one of
    // them can be seen at the end.
    CopyPasteCommand paste(source, destination, copyTrackToAll, report);
    if (paste.canExecute())
        paste.execute();
}

// Asks which of the named targets to overwrite: the ticked rows, or nothing when cancelled.
bool askOverwrite(const QStringList& names, const QString& phrase, const QString& noun, QList<int>* rows)
{
    // The rows are positions in names, so a caller has to build names in the order of the list it
    // will index with them. They are left untouched on cancel.
    CopyToAllDialog dialog(names, QStringLiteral("event"), copyTrackToAll, phrase, noun);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *rows = checkedRows(dialog);
    return true;
}

// A new bus of the kind in the event's mixer, routed into its master bus with its track.
MixerBus* createBus(Event* event, const QString& name, bool returns)
{
    EventMixer* mixer = event->mixer();
    // An event without a mixer yields null, and callers treat that as nothing made.
    if (!mixer)
        return nullptr;
    if (returns)
        return mixer->createReturnBus(name);
    return mixer->createGroupBus(name);
}

// The audio track an automated object's lanes go on: an instrument's or parameter's track, or the
// track of an event bus.
AudioTrack* laneHolderOf(const AutomatableObject* object)
{
    // The object's own track comes first; a bus is asked for its track only when there is none.
    if (AudioTrack* track = object->audioTrack())
        return track;
    auto* bus = qobject_cast<const MixerBus*>(object);
    return bus ? bus->ownerTrack() : nullptr;
}

} // namespace

QList<int> checkedRows(const CopyToAllDialog& dialog)
{
    QList<int> rows;
    QListWidget* list = dialog.listWidget();
    // Rows come out in ascending order, which is the order of the names given to the dialog.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->checkState() == Qt::Checked)
            rows << row;
    }
    return rows;
}

QString CopyTrackToAllCommand::text() const
{
    return copyTrackToAll;
}

bool CopyTrackToAllCommand::canExecute() const
{
    return !objects().isEmpty() && std::all_of(objects().cbegin(), objects().cend(), [this](ManagedObject* object) {
        auto* track = qobject_cast<AudioTrack*>(object);
        // isCopyableTrack goes first because it also rules out null, which the calls after it
        // depend on. A single track without equivalent events disables the command for the whole
        // selection.
        return isCopyableTrack(object) && track->event() && !bulkEditEquivalents<Event>(track->event()).isEmpty();
    });
}

void CopyTrackToAllCommand::watchBuses()
{
    for (ManagedObject* object : objects()) {
        if (isCopyableTrack(object))
            watchObject(static_cast<AudioTrack*>(object)->bus());
    }
}

void CopyTrackToAllCommand::doExecute()
{
    UndoMacroScope macro(text());
    PasteReport batch;
    for (ManagedObject* object : objects()) {
        auto* track = qobject_cast<AudioTrack*>(object);
        if (!isCopyableTrack(object) || !track->event())
            continue;
        QList<Event*> clashing;
        for (Event* target : bulkEditEquivalents<Event>(track->event())) {
            // Events without a clash get their copy before any question is asked; the others wait
            // for the dialog.
            if (clashingBus(target, track))
                clashing << target;
            else
                pasteCopy(track, new EventPasteDestination(target, nullptr, true), &batch);
        }
        if (clashing.isEmpty())
            continue;
        QStringList names;
        for (const Event* target : clashing)
            names << itemPathWithName(target);
        const bool returns = qobject_cast<ReturnTrack*>(track) != nullptr;
        QList<int> rows;
        if (!askOverwrite(names,
                QStringLiteral("an %1 track of the same name").arg(returns ? QStringLiteral("return") : QStringLiteral("audio")),
                QStringLiteral("track"), &rows)) {
            // Cancelling gives up the entire command, including the copies already pasted for this
            // track and for earlier ones.
            macro.cancel();
            return;
        }
        for (int row : rows) {
            // names was filled from clashing in the same order, so a row is an index into both.
            Event* target = clashing.at(row);
            MixerBus* bus = clashingBus(target, track);
            AudioTrack* old = bus ? trackOfBus(target, bus) : nullptr;
            // A bus of the name exists but no audio track shows it, so there is nothing to replace
            // and the copy goes in as it does for an event without a clash.
            if (!old) {
                pasteCopy(track, new EventPasteDestination(target, nullptr, true), &batch);
                continue;
            }
            // The copy takes the old track's place and keeps its name.
            old->setName(QString());
            // The order matters: the old track's name is cleared first to free it for the copy,
            // and the track is deleted last because it marks the place where the copy is pasted.
            pasteCopy(track, new EventPasteDestination(target, old, false), &batch);
            old->deleteObject();
        }
    }
    if (batch.isCancelled())
        macro.cancel();
}

QString CopyAutomationTrackToAllCommand::text() const
{
    return copyTrackToAll;
}

bool CopyAutomationTrackToAllCommand::canExecute() const
{
    return !objects().isEmpty() && std::all_of(objects().cbegin(), objects().cend(), [this](ManagedObject* object) {
        auto* track = qobject_cast<AutomationTrack*>(object);
        // Equivalents are sought for the automated object, not for the track, since the
        // counterparts may not have such a track yet.
        return track && track->objectBeingAutomated()
            && !bulkEditEquivalents<AutomatableObject>(track->objectBeingAutomated()).isEmpty();
    });
}

void CopyAutomationTrackToAllCommand::doExecute()
{
    UndoMacroScope macro(text());
    PasteReport batch;
    for (ManagedObject* object : objects()) {
        auto* track = qobject_cast<AutomationTrack*>(object);
        if (!track || !track->objectBeingAutomated())
            continue;
        QList<AutomationTrack*> clashing;
        for (AutomatableObject* target : bulkEditEquivalents<AutomatableObject>(track->objectBeingAutomated())) {
            // An object has a clash only when this same property is already automated on it;
            // tracks for its other properties do not count.
            if (AutomationTrack* existing = target->automationTrackForProperty(track->nameOfPropertyBeingAutomated()))
                clashing << existing;
            else
                pasteCopy(track, new AutomatableObjectPasteDestination(laneHolderOf(target), target), &batch);
        }
        if (clashing.isEmpty())
            continue;
        QStringList names;
        for (const AutomationTrack* existing : clashing) {
            const Event* event = existing->audioTrack() ? existing->audioTrack()->event() : nullptr;
            // A track without an event gets an empty name instead of being skipped. Skipping it
            // would shift the later rows, and the wrong track would be replaced.
            names << (event ? itemPathWithName(event) : QString());
        }
        QList<int> rows;
        if (!askOverwrite(names, QStringLiteral("an automation track for this property"),
                QStringLiteral("automation track"), &rows)) {
            macro.cancel();
            return;
        }
        for (int row : rows) {
            AutomationTrack* existing = clashing.at(row);
            // The destination is read from the existing track, so that track can be deleted only
            // after the paste.
            pasteCopy(track,
                new AutomatableObjectPasteDestination(existing->audioTrack(), existing->objectBeingAutomated()), &batch);
            existing->deleteObject();
        }
    }
    if (batch.isCancelled())
        macro.cancel();
}

namespace {

// Adds a new bus of the kind to each event, and one of its name to each equivalent event that
// has no bus of that kind and name routed into its master bus.
void addTracks(const QList<ManagedObject*>& events, const Command& command, bool returns)
{
    for (ManagedObject* object : events) {
        auto* event = qobject_cast<Event*>(object);
        // The empty name leaves the naming to the mixer; the result is read back below so that the
        // equivalents get the same one.
        MixerBus* made = event ? createBus(event, QString(), returns) : nullptr;
        if (!made)
            continue;
        const QString name = made->name();
        for (Event* other : command.bulkEditEquivalents<Event>(event)) {
            MixerGroup* master = other->mixer() ? other->mixer()->masterBus() : nullptr;
            MixerBus* existing = master ? master->inputNamed(name) : nullptr;
            // Suppose the new group bus is called "Audio 3". An equivalent that has a group "Audio
            // 3" is left alone, while one where the name is free, or belongs to a return, gets a
            // new bus. A null bus fails both casts and so counts as free.
            const bool sameKind = returns ? qobject_cast<MixerReturn*>(existing) != nullptr
                                          : qobject_cast<MixerGroup*>(existing) != nullptr;
            if (!sameKind && master)
                createBus(other, name, returns);
        }
    }
}

} // namespace

QString AddAudioTrackCommand::text() const
{
    return QStringLiteral("Add Audio Track");
}

bool AddAudioTrackCommand::canExecute() const
{
    return allPlainEvents(objects());
}

void AddAudioTrackCommand::doExecute()
{
    UndoMacroScope macro(text());
    // False asks for group buses, the kind behind an audio track here; the return command passes
    // true.
    addTracks(objects(), *this, false);
}

QString AddReturnTrackCommand::text() const
{
    return QStringLiteral("Add Return Track");
}

bool AddReturnTrackCommand::canExecute() const
{
    return allPlainEvents(objects());
}

void AddReturnTrackCommand::doExecute()
{
    UndoMacroScope macro(text());
    addTracks(objects(), *this, true);
}

RerouteTrackCommand::RerouteTrackCommand(const QList<ManagedObject*>& tracks, AudioTrack* target, QObject* parent)
    : SelectionCommand(tracks, parent)
    , mTarget(target)
{
    // The target is not part of the selection, yet the command's text and its checks depend on it,
    // so it is watched separately.
    if (target)
        watchObject(target);
}

QString RerouteTrackCommand::text() const
{
    // Just the target's name, without a verb; the undo step is called "Reroute Track" instead.
    return mTarget ? mTarget->name() : QString();
}

// Maps each event to the group track that its tracks should be routed into. insert replaces an
// earlier entry, so an event ends up with one target.
QHash<Event*, AudioTrack*> RerouteTrackCommand::targetsByEvent() const
{
    QHash<Event*, AudioTrack*> targets;
    if (!mTarget)
        return targets;
    // The target comes last, so it wins in its own event.
    for (GroupTrack* group : withBulkEditEquivalents<GroupTrack>(mTarget))
        targets.insert(group->event(), group);
    targets.insert(mTarget->event(), mTarget);
    return targets;
}

// Refuses when there is no target or no audio track, when the target has no counterparts for
// copies in other events, and when a new routing would close a loop. doExecute repeats none of
// these checks.
bool RerouteTrackCommand::canExecute() const
{
    if (!mTarget)
        return false;
    QList<AudioTrack*> selected;
    for (ManagedObject* object : objects()) {
        if (auto* track = qobject_cast<AudioTrack*>(object))
            selected << track;
    }
    if (selected.isEmpty())
        return false;
    const bool targetHasEquivalents = !bulkEditEquivalents<GroupTrack>(mTarget).isEmpty();
    // A track with equivalents needs a target with equivalents; otherwise only the copy in the
    // target's event could follow, and the bulk-edited events would drift apart.
    if (!targetHasEquivalents && std::any_of(selected.cbegin(), selected.cend(), [this](AudioTrack* track) {
            return !bulkEditEquivalents<AudioTrack>(track).isEmpty();
        }))
        return false;
    const QHash<Event*, AudioTrack*> targets = targetsByEvent();
    for (AudioTrack* track : selected) {
        for (AudioTrack* copy : withBulkEditEquivalents<AudioTrack>(track)) {
            // A copy whose event holds no equivalent of the target keeps its routing.
            QSet<AudioTrack*> seen;
            // Follows the outputs upward from the target. With A routed into B, sending B into A
            // is refused: the walk starts at A, reaches B, and B is the track being moved.
            // Choosing a track as its own target fails at the first step.
            for (AudioTrack* walk = targets.value(copy->event()); walk && !seen.contains(walk);
                 walk = walk->outputTrack()) {
                if (walk == copy)
                    return false;
                // Remembering the visited tracks ends the walk even if the existing routing
                // already runs in a circle.
                seen.insert(walk);
            }
        }
    }
    return true;
}

void RerouteTrackCommand::doExecute()
{
    UndoMacroScope macro(QStringLiteral("Reroute Track"));
    const QHash<Event*, AudioTrack*> targets = targetsByEvent();
    for (ManagedObject* object : objects()) {
        auto* track = qobject_cast<AudioTrack*>(object);
        if (!track)
            continue;
        for (AudioTrack* copy : withBulkEditEquivalents<AudioTrack>(track)) {
            // An event missing from the map yields null, and its copy keeps the output it has.
            if (AudioTrack* target = targets.value(copy->event()))
                copy->setOutputTrack(target);
        }
    }
}
