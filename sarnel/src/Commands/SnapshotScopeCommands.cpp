/*
 * Changes which strips and properties a snapshot covers, and which strips a profiler session
 * tracks, from the current selection. The strip commands share one base that holds the snapshot
 * and decides whether they can run; the property and profiler commands make their own checks. The
 * two toggles compute isChecked() from the model each time, use it for the menu tick and use it
 * again on execution to choose the direction. Snapshot and session are held weakly, so doExecute
 * tests them again before opening an undo macro.
 */
#include "SnapshotScopeCommands.h"

#include "MixerStripPlacement.h"
#include "Model/AutomatableObject.h"
#include "Model/MixerBusFader.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerStrip.h"
#include "Model/Snapshot.h"
#include "TextUtilities.h"
#include "UndoMacroScope.h"

#include <QAction>

#include <algorithm>

namespace {

// Shared by the snapshot commands and the profiler command, which has no common base that could
// hold it.
QString stripsWord(int count)
{
    return pluralize(QStringLiteral("Strip"), count);
}

// The object whose properties stand for the selected one: a fader's bus.
AutomatableObject* scopeObject(ManagedObject* object)
{
    if (auto* fader = qobject_cast<MixerBusFader*>(object)) {
        if (auto* bus = qobject_cast<AutomatableObject*>(fader->mixerBus()))
            return bus;
    }
    return qobject_cast<AutomatableObject*>(object);
}

// Enabled as the base action leaves it: only when the command can run. A menu that shows the entries it
// cannot run (the mixing desk's) would otherwise offer one that does nothing without a snapshot in view.
QAction* checkableAction(QAction* action, bool checked)
{
    action->setCheckable(true);
    // The tick is a picture of the moment the action is made; it does not follow later changes of
    // the scope.
    action->setChecked(checked);
    return action;
}

} // namespace

SnapshotStripCommand::SnapshotStripCommand(
    const QList<ManagedObject*>& strips, Snapshot* snapshot, QObject* parent)
    : SelectionCommand(strips, parent)
    , mSnapshot(snapshot)
{
}

Snapshot* SnapshotStripCommand::snapshot() const
{
    return mSnapshot.data();
}

bool SnapshotStripCommand::canExecute() const
{
    // One unsuitable object in the selection disables the command for all of it. An empty
    // selection is refused explicitly, since all_of is true for an empty list.
    return mSnapshot && !objects().isEmpty()
        && std::all_of(objects().cbegin(), objects().cend(),
            [](ManagedObject* o) { return qobject_cast<MixerStrip*>(o) && !qobject_cast<MixerInput*>(o); });
}

QList<MixerStrip*> SnapshotStripCommand::strips() const
{
    return mixerStripsOf(objects());
}

QString SnapshotStripCommand::stripWord() const
{
    // Counts the list the commands work through, not the raw selection, so the undo text agrees
    // with what is changed.
    return stripsWord(strips().size());
}

QString AddToSnapshotScopeCommand::text() const
{
    return QStringLiteral("Add to Scope");
}

void AddToSnapshotScopeCommand::doExecute()
{
    if (!snapshot())
        return;
    // The undo text is built before the loop; with three strips it reads "Add Strips to Snapshot".
    UndoMacroScope macro(QStringLiteral("Add %1 to Snapshot").arg(stripWord()));
    for (MixerStrip* strip : strips())
        snapshot()->addStrip(strip, true);
}

QString RemoveFromSnapshotScopeCommand::text() const
{
    return QStringLiteral("Remove from Scope");
}

void RemoveFromSnapshotScopeCommand::doExecute()
{
    if (!snapshot())
        return;
    UndoMacroScope macro(QStringLiteral("Remove %1 from Snapshot").arg(stripWord()));
    for (MixerStrip* strip : strips())
        snapshot()->removeStrip(strip);
}

QString ToggleScopeInSnapshotCommand::text() const
{
    return QStringLiteral("Scope In");
}

bool ToggleScopeInSnapshotCommand::isChecked() const
{
    if (!snapshot())
        return false;
    // Fetched once as a set, so each selected strip costs one lookup.
    const QSet<MixerStrip*> scoped = snapshot()->scopedStrips();
    const QList<MixerStrip*> selected = strips();
    // True for an empty list of strips, but canExecute() refuses an empty selection.
    return std::all_of(selected.cbegin(), selected.cend(), [&](MixerStrip* s) { return scoped.contains(s); });
}

QAction* ToggleScopeInSnapshotCommand::createAction(QObject* parent)
{
    return checkableAction(Command::createAction(parent), isChecked());
}

void ToggleScopeInSnapshotCommand::doExecute()
{
    if (!snapshot())
        return;
    // Read once before the loop, because each strip added or removed changes what isChecked()
    // would return. With two of three strips in scope it is false, so the run brings in the third;
    // the next run then takes all three out.
    const bool scopeOut = isChecked();
    UndoMacroScope macro(
        (scopeOut ? QStringLiteral("Scope Out %1") : QStringLiteral("Scope In %1")).arg(stripWord()));
    for (MixerStrip* strip : strips()) {
        if (scopeOut)
            snapshot()->removeStrip(strip);
        else
            snapshot()->addStrip(strip, true);
    }
}

TogglePropertyScopeInSnapshotCommand::TogglePropertyScopeInSnapshotCommand(
    const QList<ManagedObject*>& objects, Snapshot* snapshot, QObject* parent)
    : SelectionCommand(objects, parent)
    , mSnapshot(snapshot)
{
}

QString TogglePropertyScopeInSnapshotCommand::text() const
{
    return QStringLiteral("Scope In");
}

bool TogglePropertyScopeInSnapshotCommand::canExecute() const
{
    // Tests the selected objects themselves. scopeObject() swaps a fader for its bus only later,
    // when properties are read or changed.
    return mSnapshot && !objects().isEmpty()
        && std::all_of(objects().cbegin(), objects().cend(),
            [](ManagedObject* o) { return qobject_cast<AutomatableObject*>(o) != nullptr; });
}

bool TogglePropertyScopeInSnapshotCommand::isChecked() const
{
    if (!mSnapshot)
        return false;
    for (ManagedObject* selected : objects()) {
        AutomatableObject* object = scopeObject(selected);
        if (!object)
            continue;
        // Goes through the property names the object's type describes and stops at the first one
        // that could be scoped but is not.
        for (const QByteArray& name : object->descriptorSet().descriptorNames()) {
            const QString property = QString::fromLatin1(name);
            // Properties the snapshot cannot hold do not count. Of three properties, two holdable
            // and one of those scoped, the result is false; once both are scoped it is true,
            // whatever the third is. An object with no holdable property therefore counts as
            // scoped.
            if (mSnapshot->canHoldProperty(object, property)
                && !mSnapshot->snapshotProperty(object, property))
                return false;
        }
    }
    return true;
}

QAction* TogglePropertyScopeInSnapshotCommand::createAction(QObject* parent)
{
    return checkableAction(Command::createAction(parent), isChecked());
}

void TogglePropertyScopeInSnapshotCommand::doExecute()
{
    if (!mSnapshot)
        return;
    // Taken before the first change for the same reason as in the strip toggle: scoping one object
    // could otherwise turn the direction around for the next.
    const bool scopeOut = isChecked();
    UndoMacroScope macro(
        scopeOut ? QStringLiteral("Scope Out Properties") : QStringLiteral("Scope In Properties"));
    for (ManagedObject* selected : objects()) {
        AutomatableObject* object = scopeObject(selected);
        if (!object)
            continue;
        // Works on whole objects although the check goes by property, so a partly scoped object is
        // completed first and emptied on the next run.
        if (scopeOut)
            mSnapshot->removeObjectFromScope(object);
        else
            mSnapshot->addObjectToScope(object);
    }
}

RemoveFromProfilerSessionCommand::RemoveFromProfilerSessionCommand(
    const QList<ManagedObject*>& strips, ManagedObject* session, QObject* parent)
    : SelectionCommand(strips, parent)
    , mSession(session)
{
}

QString RemoveFromProfilerSessionCommand::text() const
{
    return QStringLiteral("Remove Track");
}

bool RemoveFromProfilerSessionCommand::canExecute() const
{
    // A strip other than the master bus, which keeps its track.
    return mSession && std::any_of(objects().cbegin(), objects().cend(), [](ManagedObject* o) {
        // One such strip is enough here, where the snapshot commands ask it of the whole
        // selection.
        return qobject_cast<MixerStrip*>(o) && !qobject_cast<MixerMaster*>(o);
    });
}

ManagedObject* RemoveFromProfilerSessionCommand::trackForStrip(
    const ManagedObject* session, const ManagedObject* strip)
{
    if (!session || !strip)
        return nullptr;
    // Searches the session's tracks for the one whose mixerStrip relationship leads to this very
    // object; strips are compared by identity, not by name.
    for (ManagedObject* track : session->relationshipDestinations("profilerTracks")) {
        if (track->relationshipDestinations("mixerStrip").value(0) == strip)
            return track;
    }
    return nullptr;
}

void RemoveFromProfilerSessionCommand::doExecute()
{
    if (!mSession)
        return;
    // The local list hides no member: this class derives directly from SelectionCommand and so has
    // no strips() of its own.
    const QList<MixerStrip*> strips = mixerStripsOf(objects());
    UndoMacroScope macro(QStringLiteral("Remove %1 from Session").arg(stripsWord(strips.size())));
    for (ManagedObject* strip : strips) {
        // The search runs again for each strip, so it reads the session's tracks as they stand
        // after the previous deletion. A strip without a track is passed over.
        if (ManagedObject* track = trackForStrip(mSession, strip))
            track->deleteObject();
    }
}
