/*
 * Edits selections on a timeline or parameter axis: moves instruments and markers, adds loop
 * regions, fits or trims sounds, and sets up transitions. canExecute looks at the types in the
 * selection, and doExecute changes the model inside an undo macro or hands the work to a modal
 * dialog. Two commands gather what they need in their constructors: the destination markers
 * offered in the menu, and the transition timelines to delete. The destination command does its
 * work in the slot its menu actions trigger, not in doExecute.
 */
#include "Commands/TimelineCommands.h"

#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Commands/MoveToDialog.h"
#include "Framework/Log.h"
#include "Framework/PathUtilities.h"
#include "Framework/TextUtilities.h"
#include "Framework/TrimmedCopyWriter.h"
#include "Model/AutomationCurve.h"
#include "Model/Event.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/NewObject.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionTimeline.h"
#include "UndoMacroScope.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace {

// False for an empty list, where std::all_of alone would be true. Callers may therefore take
// first() and cast each object statically once this has passed.
template <typename T> bool allOf(const QList<ManagedObject*>& objects)
{
    return !objects.isEmpty() && std::all_of(objects.cbegin(), objects.cend(), [](ManagedObject* object) {
        return qobject_cast<T*>(object);
    });
}

// Keeps the selection order and silently drops objects of other types.
template <typename T> QList<T*> objectsOfType(const QList<ManagedObject*>& objects)
{
    QList<T*> typed;
    for (ManagedObject* object : objects) {
        if (auto* one = qobject_cast<T*>(object))
            typed.append(one);
    }
    return typed;
}

// A transition marker or region whose transition timeline is shown, or a named marker that such
// a transition goes to: the editor shows these where the transition timeline puts them.
bool isHeldByTransitionTimeline(const Marker* marker)
{
    if (auto* transition = qobject_cast<const TransitionMarker*>(marker))
        return transition->isTransitionTimelineVisible();
    if (auto* region = qobject_cast<const TransitionRegion*>(marker))
        return region->isTransitionTimelineVisible();
    if (qobject_cast<const NamedMarker*>(marker)) {
        // The recursion goes one level deep at most: it is entered only with a transition marker
        // or region, and those are answered by the two branches above.
        for (Marker* source : marker->relationshipDestinations<Marker>("references")) {
            if ((qobject_cast<TransitionMarker*>(source) || qobject_cast<TransitionRegion*>(source))
                && isHeldByTransitionTimeline(source))
                return true;
        }
    }
    return false;
}

} // namespace

QString MoveToCommand::text() const
{
    return QStringLiteral("Move To...");
}

bool MoveToCommand::canExecute() const
{
    // Instruments are moved one at a time, markers in any number. Regions get in through the
    // marker test.
    return (objects().size() == 1 && qobject_cast<Module*>(objects().first())) || allOf<Marker>(objects());
}

void MoveToCommand::doExecute()
{
    // Regions also pass the marker test, so they have to be tried before markers. In both target
    // branches the target is declared ahead of the dialog that points to it, and so outlives it.
    if (allOf<Module>(objects())) {
        ModuleMoveToTarget target(qobject_cast<Module*>(objects().first()));
        MoveToDialog dialog(&target);
        dialog.exec();
    } else if (allOf<Region>(objects())) {
        RegionMoveToTarget target(qobject_cast<Region*>(objects().first()));
        MoveToDialog dialog(&target);
        dialog.exec();
    } else if (allOf<Marker>(objects())) {
        MoveMarkerToDialog dialog(objectsOfType<Marker>(objects()));
        dialog.exec();
    }
}

QString MoveToCursorCommand::text() const
{
    return QStringLiteral("Move To Cursor");
}

bool MoveToCursorCommand::canExecute() const
{
    return !objects().isEmpty()
        && std::all_of(objects().cbegin(), objects().cend(), [](ManagedObject* object) {
               return qobject_cast<Module*>(object) || qobject_cast<Marker*>(object);
           });
}

// Finds one distance for the whole selection and adds it to every start, which keeps the spacing
// between the objects.
void MoveToCursorCommand::doExecute()
{
    if (objects().isEmpty())
        return;
    // The first object supplies the axis, and with it the cursor and the end used for all of them.
    ManagedObject* first = objects().first();
    Parameter* axis = nullptr;
    if (auto* marker = qobject_cast<Marker*>(first))
        axis = marker->timeline();
    else if (auto* module = qobject_cast<Module*>(first))
        axis = module->parameter();
    if (!axis)
        return;
    const double max = axis->range().second;
    const double cursor = axis->cursorPosition();
    QList<double> starts;
    for (ManagedObject* object : objects()) {
        if (auto* marker = qobject_cast<Marker*>(object))
            starts.append(marker->position());
        else if (auto* module = qobject_cast<Module*>(object))
            starts.append(module->start());
    }
    if (starts.isEmpty())
        return;
    const double earliest = *std::min_element(starts.cbegin(), starts.cend());
    const double latest = *std::max_element(starts.cbegin(), starts.cend());
    const double span = latest - earliest;
    // On an axis ending at 10, starts 2 and 6 span 4. With the cursor at 5 there is room, so the
    // distance is 3 and they land on 5 and 9. With the cursor at 8 only 2 is left, so the target
    // becomes 6, the distance 4, and they land on 6 and 10. Only starts are measured; the length
    // of an instrument plays no part.
    const double target = span > max - cursor ? max - span : cursor;
    const double delta = target - earliest;

    UndoMacroScope macro(text());
    for (ManagedObject* object : objects()) {
        if (auto* marker = qobject_cast<Marker*>(object)) {
            // A held marker is displayed where the transition timeline puts it, so its own
            // position is left alone.
            if (!isHeldByTransitionTimeline(marker))
                marker->setPosition(marker->position() + delta);
        } else if (auto* module = qobject_cast<Module*>(object)) {
            module->setStart(module->start() + delta, true);
        }
    }
}

MovePointToCommand::MovePointToCommand(
    const QList<AutomationPoint*>& points, AutomationCurve* curve, QObject* parent)
    : Command(nullptr, parent)
    , mPoints(points)
    , mCurve(curve)
{
}

QString MovePointToCommand::text() const
{
    return QStringLiteral("Edit...");
}

bool MovePointToCommand::canExecute() const
{
    return !mPoints.isEmpty() && mCurve;
}

void MovePointToCommand::doExecute()
{
    if (!canExecute())
        return;
    MovePointToDialog dialog(mPoints, mCurve);
    dialog.exec();
}

QString NewLoopRegionCommand::text() const
{
    return QStringLiteral("New Loop Region");
}

Timeline* NewLoopRegionCommand::commonTimeline() const
{
    if (!allOf<Module>(objects()))
        return nullptr;
    Parameter* common = nullptr;
    for (ManagedObject* object : objects()) {
        // The static cast rests on the allOf check above.
        Parameter* axis = static_cast<Module*>(object)->parameter();
        // Transition timelines hold no loop regions.
        if (!axis || axis->metaObject() != &Timeline::staticMetaObject || (common && axis != common))
            return nullptr;
        common = axis;
    }
    // Never null here, because the selection is not empty and every pass either returned or set
    // it. The exact class was compared, not cast to, so objects of derived timeline classes have
    // been turned away and the cast holds.
    return static_cast<Timeline*>(common);
}

bool NewLoopRegionCommand::canExecute() const
{
    Timeline* timeline = commonTimeline();
    // A region lives on a marker track; an event without one has nowhere to show it.
    return timeline && timeline->event() && !timeline->event()->markerTracks().isEmpty();
}

void NewLoopRegionCommand::doExecute()
{
    // Besides refusing a bad selection, this guarantees the timeline, its event and the first
    // marker track that are used below without further checks.
    if (!canExecute())
        return;
    Timeline* timeline = commonTimeline();
    UndoMacroScope macro(text());
    const QList<Module*> modules = objectsOfType<Module>(objects());
    double start = modules.first()->start();
    double end = modules.first()->end();
    // The region spans from the earliest start to the latest end, gaps included: instruments at 1
    // to 3 and 5 to 6 give position 1 and length 5.
    for (const Module* module : modules) {
        start = std::min(start, module->start());
        end = std::max(end, module->end());
    }
    ManagedObjectPtr made = createNewObject(timeline, QStringLiteral("LoopRegion"));
    auto* region = qobject_cast<LoopRegion*>(made.data());
    if (!region) {
        // Nothing was made, so the macro is cancelled rather than left as an empty undo step.
        macro.cancel();
        return;
    }
    region->setPosition(start);
    region->setLength(end - start);
    timeline->addMarker(region);
    region->setMarkerTrack(timeline->event()->markerTracks().first());
}

QString ResizeSoundToContentsLengthCommand::text() const
{
    return QStringLiteral("Resize to Content's Length");
}

bool ResizeSoundToContentsLengthCommand::canExecute() const
{
    if (objects().isEmpty())
        return false;
    for (const Sound* sound : objectsOfType<Sound>(objects())) {
        // One sound off a timeline, or without a usable source length, refuses the whole
        // selection. The negated comparison also catches a length that is not a number, which "<=
        // 0.0" would let through.
        if (!qobject_cast<Timeline*>(sound->parameter()) || !(sound->sourceLength() > 0.0))
            return false;
    }
    return true;
}

void ResizeSoundToContentsLengthCommand::doExecute()
{
    UndoMacroScope macro(text());
    // The pitch ratio converts source length to timeline length: a source of 3 at ratio 0.5 takes
    // up 1.5.
    for (Sound* sound : objectsOfType<Sound>(objects()))
        sound->setLength(sound->sourceLength() * sound->pitchRatio(), true);
}

QString ReplaceWithTrimmedAudioCommand::text() const
{
    return QStringLiteral("Replace Audio with Trimmed Copy");
}

bool ReplaceWithTrimmedAudioCommand::canExecute() const
{
    return allOf<SingleSound>(objects())
        && std::all_of(objects().cbegin(), objects().cend(), [](ManagedObject* object) {
               // Evaluated only after allOf has passed, so the static cast holds.
               auto* sound = static_cast<SingleSound*>(object);
               return !sound->isAsynchronous() && sound->audioFile();
           });
}

void ReplaceWithTrimmedAudioCommand::doExecute()
{
    if (objects().isEmpty())
        return;
    MasterAssetFolder* assets = MasterAssetFolder::existingInstance(objects().first()->model());
    UndoMacroScope macro(text());
    // Each sound is handled on its own: one whose file is missing, cannot be written or cannot be
    // imported keeps its audio, and the loop goes on with the next.
    for (SingleSound* sound : objectsOfType<SingleSound>(objects())) {
        AudioFile* file = sound->audioFile();
        const QString source = file ? file->absoluteFilePath() : QString();
        if (!assets || source.isEmpty() || !QFileInfo::exists(source))
            continue;
        const QFileInfo info(source);
        // The copy lands in the source's folder. completeBaseName drops just the last suffix, so
        // "Kick.v2.wav" becomes "Kick.v2 - Trimmed.wav".
        const QString target = uniqueFilePath(info.absolutePath(),
            info.completeBaseName() + QStringLiteral(" - Trimmed.wav"), QStringLiteral("%1 (%2)"));
        TrimmedCopyWriter writer(source, target);
        // The region is given in source time, so the timeline length is divided by the pitch
        // ratio, the reverse of the resize command: a sound of length 6 at ratio 2 reads 3 from
        // the source.
        writer.setRegion(sound->timelockedOffset(), sound->length() / sound->pitchRatio());
        if (!writer.write()) {
            // A copy that could not be written leaves nothing; one of a source that ended early is short,
            // and nothing will use it.
            if (!writer.errorString().isEmpty())
                writeLog(LogCategoryGeneral, LogLevelError, writer.errorString());
            else
                QFile::remove(target);
            continue;
        }
        QStringList errors;
        AudioFile* copy = assets->importAudioFile(target, QString(), errors);
        if (!copy)
            continue;
        // Reached only once the copy is written and imported. The copy begins where the old offset
        // pointed, so the offset has to go to zero with the change of file; keeping it would skip
        // that much audio a second time.
        sound->setAudioFile(copy);
        sound->setTimelockedOffset(0.0);
    }
}

// Lists the possible destinations once, from the timeline of the first selected marker; markers
// added or renamed later are not picked up. Without a marker or timeline the list stays empty,
// which makes canExecute false.
SetTransitionDestinationCommand::SetTransitionDestinationCommand(
    const QList<ManagedObject*>& objects, QObject* parent)
    : SelectionCommand(objects, parent)
{
    auto* marker = objects.isEmpty() ? nullptr : qobject_cast<Marker*>(objects.first());
    Timeline* timeline = marker ? marker->timeline() : nullptr;
    if (!timeline)
        return;
    for (Marker* candidate : timeline->markers()) {
        auto* named = qobject_cast<NamedMarker*>(candidate);
        // A marker without a name would be a blank menu entry.
        if (named && !named->name().isEmpty())
            mCandidates.append(named);
    }
    // QString's "<" compares character codes, so "Zone" sorts before "alpha".
    std::sort(mCandidates.begin(), mCandidates.end(),
        [](const NamedMarker* a, const NamedMarker* b) { return a->name() < b->name(); });
}

QString SetTransitionDestinationCommand::text() const
{
    return QCoreApplication::translate("SetTransitionDestinationCommand", "Set Destination To");
}

bool SetTransitionDestinationCommand::canExecute() const
{
    return !mCandidates.isEmpty() && !objects().isEmpty()
        && std::all_of(objects().cbegin(), objects().cend(), [](ManagedObject* object) {
               return qobject_cast<TransitionMarker*>(object) || qobject_cast<TransitionRegion*>(object);
           });
}

// Builds a submenu with one action per candidate and returns the action that opens it. The entries
// are connected to this command, so it must live as long as the menu for a choice to have an
// effect.
QAction* SetTransitionDestinationCommand::createAction(QObject* parent)
{
    qRegisterMetaType<NamedMarker*>("NamedMarker*");
    auto* menu = new QMenu(text(), qobject_cast<QWidget*>(parent));
    for (NamedMarker* candidate : mCandidates) {
        QAction* action = menu->addAction(candidate->name());
        action->setData(QVariant::fromValue(candidate));
        connect(action, &QAction::triggered, this, &SetTransitionDestinationCommand::executeForSender);
    }
    QAction* shown = menu->menuAction();
    shown->setEnabled(canExecute());
    return shown;
}

void SetTransitionDestinationCommand::executeForSender()
{
    // sender() is set only while a signal is being delivered, so a direct call finds no action and
    // changes nothing.
    auto* action = qobject_cast<QAction*>(sender());
    NamedMarker* destination = action ? action->data().value<NamedMarker*>() : nullptr;
    if (!destination)
        return;
    // The undo step names the choice, for example "Set Destination To Verse".
    UndoMacroScope macro(text() + QLatin1Char(' ') + destination->name());
    for (ManagedObject* object : objects()) {
        if (auto* marker = qobject_cast<TransitionMarker*>(object))
            marker->setDestination(destination);
        else if (auto* region = qobject_cast<TransitionRegion*>(object))
            region->setDestination(destination);
    }
}

RemoveTransitionTimelineCommand::RemoveTransitionTimelineCommand(
    const QList<ManagedObject*>& objects, QObject* parent)
    : SelectionCommand(objects, parent)
{
    for (ManagedObject* object : objects) {
        TransitionTimeline* timeline = nullptr;
        if (auto* marker = qobject_cast<TransitionMarker*>(object))
            timeline = marker->transitionTimeline();
        else if (auto* region = qobject_cast<TransitionRegion*>(object))
            timeline = region->transitionTimeline();
        // Markers and regions that have no transition timeline are left out, so a mixed selection
        // still works on those that do.
        if (timeline)
            mTimelines.append(timeline);
    }
}

QString RemoveTransitionTimelineCommand::text() const
{
    // The count is that of the timelines found, not of the objects selected.
    return pluralize(QStringLiteral("Remove Transition Timeline"), mTimelines.size());
}

bool RemoveTransitionTimelineCommand::canExecute() const
{
    return !mTimelines.isEmpty();
}

void RemoveTransitionTimelineCommand::doExecute()
{
    UndoMacroScope macro(text());
    // Walks the list gathered at construction, so the deletions cannot disturb the iteration.
    for (TransitionTimeline* timeline : mTimelines)
        timeline->deleteObject();
}
