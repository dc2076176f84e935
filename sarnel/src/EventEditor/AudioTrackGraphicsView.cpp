/*
 * Shows an event's audio tracks along one parameter's axis: lanes hold a widget for each module on
 * that axis, a container stacks the lanes in rows, and a view scrolls, zooms and draws the cursor
 * and playhead lines over them. Drops and imports create and place model objects; the widgets
 * follow through the model's signals, which lead to addModule and rebuildRows. A follower object
 * scrolls the view with the playhead and raises a flag while it does, so that its own scrolling is
 * not taken for the user's. The view restores its zoom when built and its scroll when first shown,
 * and stores neither before that.
 */
#include "EventEditor/AudioTrackGraphicsView.h"

#include "AssetBrowser/AssetCommands.h"
#include "AudioBin/AssetPaths.h"
#include "AudioBin/AssetTreeModel.h"
#include "AudioBin/AudioTableMimeData.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "EditorSettings.h"
#include "ExtendedMessageBox.h"
#include "Framework/TextUtilities.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Commands/ProjectOf.h"
#include "Profiler/ProfilerTrack.h"
#include "Profiler/ProfilerTrackItems.h"
#include "Model/NewObject.h"
#include "Model/EventSound.h"
#include "Model/MultiSound.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotModule.h"
#include "Model/SnapshotTrack.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "Scripting/WebAssetChannel.h"
#include "TallixDownloader.h"
#include "UndoMacroScope.h"
#include "EventEditor/MultiTrackItem.h"
#include "ManagedObjectDataSet.h"
#include "UndoStack.h"
#include "Workspace.h"
#include "EventEditor/ModuleGraphicsWidget.h"
#include "EventEditor/AudioAutomationPairGraphicsWidget.h"
#include "EventEditor/AutomationLanes.h"
#include "EventEditor/RuleLines.h"
#include "EventEditor/SoundGraphicsWidget.h"
#include "EventEditor/TrackHeadsGraphicsView.h"
#include "EventEditor/TransitionItems.h"
#include "Model/Mixer.h"
#include "ProfilerSession.h"
#include "Controls/ClonePainter.h"
#include "Model/Marker.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionSounds.h"
#include "Model/TransitionTimeline.h"
#include "UndoMacroScope.h"
#include "Framework/SelectionTint.h"
#include "Model/AudioTrack.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/Module.h"
#include "Model/Parameter.h"
#include "Model/Ruler.h"
#include "TimerWithTimeElapsed.h"

#include <QEasingCurve>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <utility>
#include <QPainter>
#include <QScrollBar>
#include <QTimeLine>

#include <cmath>

// --- AudioTrackGraphicsWidget

AudioTrackGraphicsWidget::AudioTrackGraphicsWidget(AudioTrack* track, Parameter* parameter, QGraphicsItem* parent)
    : TrackGraphicsWidget(track, parameter, parent)
{
    setObjectName(QStringLiteral("AudioTrackGraphicsWidget"));
    if (!track)
        return;
    connect(track, &AudioTrack::moduleAdded, this, &AudioTrackGraphicsWidget::addModule);
    connect(track, &AudioTrack::moduleRemoved, this, &AudioTrackGraphicsWidget::removeModule);
    // The signals report later changes only, so modules that are already on the track go through
    // the same slot here.
    for (Module* module : track->modules())
        addModule(module);
}

AudioTrack* AudioTrackGraphicsWidget::audioTrack() const
{
    // Null when the lane has no track or one of another type; the drop code relies on this to stop
    // early.
    return qobject_cast<AudioTrack*>(track());
}

namespace {

QColor laneColor(const char* key, bool highlighted)
{
    // For example, "EventEditor.MultiTrack.Track.Background" on a highlighted lane is looked up as
    // "EventEditor.MultiTrack.Track.Background.Highlighted", so a lane colour needs both entries
    // in the style.
    const QString base = QString::fromLatin1(key);
    return styleColor(highlighted ? base + QStringLiteral(".Highlighted") : base);
}

} // namespace

QColor AudioTrackGraphicsWidget::backgroundColor() const
{
    return laneColor("EventEditor.MultiTrack.MasterTrack.Background", isHighlighted());
}

QList<ModuleGraphicsWidget*> AudioTrackGraphicsWidget::moduleWidgets() const
{
    // Read from the child items on each call instead of from a kept list, so deleting a widget is
    // all it takes to drop it. A child that is no graphics object gives null in the cast and is
    // passed over.
    QList<ModuleGraphicsWidget*> items;
    for (QGraphicsItem* child : childItems()) {
        if (auto* item = qobject_cast<ModuleGraphicsWidget*>(child->toGraphicsObject()))
            items.append(item);
    }
    return items;
}

// Null when the module has no widget on this lane. addModule uses that to avoid a second widget,
// and removeModule may pass the null on to delete, which then does nothing.
ModuleGraphicsWidget* AudioTrackGraphicsWidget::moduleWidget(Module* module) const
{
    for (ModuleGraphicsWidget* item : moduleWidgets()) {
        if (item->module() == module)
            return item;
    }
    return nullptr;
}

void AudioTrackGraphicsWidget::addModule(Module* module)
{
    // An instrument shows on the lane of its axis only; one moved to another axis follows there.
    connect(module, &Module::parameterChanged, this, &AudioTrackGraphicsWidget::updateModuleAxis, Qt::UniqueConnection);
    // The connection above is made even when no widget follows, so a module now on another axis is
    // noticed when it comes to this one. The second test keeps a repeated call from adding another
    // widget for the same module.
    if (module->parameter() != parameter() || moduleWidget(module))
        return;
    // Sound instruments show their waveforms, entries and nested events; transition sounds the
    // audio they stand for.
    ModuleGraphicsWidget* item = nullptr;
    if (auto* sound = qobject_cast<Sound*>(module))
        item = new SoundGraphicsWidget(sound, this);
    else if (qobject_cast<TransitionSourceSound*>(module))
        item = new TransitionSourceModuleGraphicsWidget(module, this);
    else if (qobject_cast<TransitionDestinationSound*>(module))
        item = new TransitionDestinationModuleGraphicsWidget(module, this);
    else
        item = new ModuleGraphicsWidget(module, this);
    item->resizeToScale();
}

void AudioTrackGraphicsWidget::removeModule(Module* module)
{
    // Cuts all connections from the module to this lane, including the axis one made in addModule.
    // Otherwise a later change of axis would still call this lane for a module that has left it.
    disconnect(module, nullptr, this, nullptr);
    delete moduleWidget(module);
}

void AudioTrackGraphicsWidget::updateModuleAxis()
{
    auto* module = qobject_cast<Module*>(sender());
    // sender() is null when the slot is called directly and not through a signal. The track test
    // passes over a module that now belongs to another track.
    if (!module || module->audioTrack() != audioTrack())
        return;
    // The lanes of one track on different axes each get the signal. When a module moves from axis
    // A to axis B, the lane for B creates a widget and the lane for A deletes its own.
    if (module->parameter() == parameter())
        addModule(module);
    else
        delete moduleWidget(module);
}

// --- GroupTrackGraphicsWidget

GroupTrackGraphicsWidget::GroupTrackGraphicsWidget(AudioTrack* track, Parameter* parameter, QGraphicsItem* parent)
    : AudioTrackGraphicsWidget(track, parameter, parent)
{
    // Graphics items receive no drag and drop events until this is set.
    setAcceptDrops(true);
}

QColor GroupTrackGraphicsWidget::backgroundColor() const
{
    return qobject_cast<MasterTrack*>(track()) ? laneColor("EventEditor.MultiTrack.MasterTrack.Background", isHighlighted())
                                               : laneColor("EventEditor.MultiTrack.Track.Background", isHighlighted());
}

// Turns a place on the lane into a value on the axis, after snapping. The scale ratio is axis
// units per pixel: with a minimum of 10, a ratio of 0.5 and a snapped x of 40 the result is 10 +
// 40 * 0.5 = 30. Without a ruler the pixel value itself is returned.
double GroupTrackGraphicsWidget::dropPosition(const QPointF& lanePos) const
{
    const Ruler* scale = ruler();
    const QPointF snapped = snapPosition(lanePos);
    return scale ? scale->minimum() + snapped.x() * scale->scaleRatio() : snapped.x();
}

double GroupTrackGraphicsWidget::defaultLength(double position, double contentsLength) const
{
    Q_UNUSED(position);
    // On a timeline a known contents length is used as it is. On other axes, or when the caller
    // passes 0, the length follows the zoom below: at 0.03 units per pixel, 50 pixels make 1.5,
    // which rounds up to 2.
    if (qobject_cast<Timeline*>(parameter()) && contentsLength > 0.0)
        return contentsLength;
    const Ruler* scale = ruler();
    // 50 pixels' worth of axis units, rounded up to 1, 2, 5 or 10 times a power of ten.
    return scale ? Ruler::niceStep(50.0 * scale->scaleRatio(), 1) : 1.0;
}

// The order decides when the lane can show the module, since addModule wants the lane's parameter
// on it. With parameterLast the start and length are set before the parameter; otherwise they
// change after it.
void GroupTrackGraphicsWidget::placeModule(Module* module, double position, double length, bool parameterLast)
{
    module->setAudioTrack(audioTrack(), true);
    if (!parameterLast)
        module->setParameter(parameter(), true);
    module->setStart(position, true);
    module->setLength(length, true);
    if (parameterLast)
        module->setParameter(parameter(), true);
}

void GroupTrackGraphicsWidget::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    // Accepted with IgnoreAction as the starting point, so every path that leaves early or finds
    // no known kind of data shows the drag as refused. The kinds that can be dropped set their own
    // action below.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    const QMimeData* data = event->mimeData();
    if (data->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        // One directory among the paths refuses the whole drag. Whether the files can be imported
        // is checked later, in dropEvent.
        for (const QString& path : localFilePathsFromUrls(data->urls())) {
            if (isDirectoryPath(path))
                event->setDropAction(Qt::IgnoreAction);
        }
        return;
    }
    auto* objects = qobject_cast<const ManagedObjectDragDropMimeData*>(data);
    const QList<ManagedObject*> dragged = objects ? objects->objects() : QList<ManagedObject*>();
    if (!dragged.isEmpty()) {
        // The exact class is compared, so an object of a class derived from Event does not count
        // here, as it would with qobject_cast.
        const bool allEvents = std::all_of(dragged.cbegin(), dragged.cend(),
            [](ManagedObject* object) { return object->metaObject() == &Event::staticMetaObject; });
        if (allEvents) {
            Event* lane = audioTrack() ? audioTrack()->event() : nullptr;
            for (ManagedObject* object : dragged) {
                // A nested event may only be placed in the event that holds it.
                auto* holder = qobject_cast<Event*>(static_cast<Event*>(object)->folder());
                // An event whose folder is not itself an event has a null holder and may go on any
                // lane. One holder that differs is enough to refuse the whole drag, because the
                // action is still IgnoreAction at this return.
                if (holder && holder != lane)
                    return;
            }
            event->setDropAction(Qt::LinkAction);
            return;
        }
        // A mix of events and snapshots fails both tests and stays refused.
        if (std::all_of(dragged.cbegin(), dragged.cend(), [](ManagedObject* object) { return qobject_cast<Snapshot*>(object); })) {
            event->setDropAction(Qt::LinkAction);
            return;
        }
    }
    if (qobject_cast<const AudioTableMimeData*>(data) || qobject_cast<const TallixMimeData*>(data))
        event->setDropAction(Qt::CopyAction);
}

void GroupTrackGraphicsWidget::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    AudioTrack* lane = audioTrack();
    Event* owner = lane ? lane->event() : nullptr;
    if (!owner)
        return;
    const double position = dropPosition(event->pos());
    // The 0 means that no contents length is known, so this length follows the zoom on every kind
    // of axis. The branches that have an audio file work out their own length from it.
    const double length = defaultLength(position, 0.0);
    const auto create = [lane](const char* entity) { return createNewObject(lane, QString::fromLatin1(entity)); };

    auto* objects = qobject_cast<const ManagedObjectDragDropMimeData*>(data);
    const QList<ManagedObject*> dragged = objects ? objects->objects() : QList<ManagedObject*>();
    // The first object decides for the whole drag. Objects of another model are passed over, and
    // the drop goes on to the other kinds of data.
    if (!dragged.isEmpty() && dragged.first()->model() == lane->model()) {
        Event* nested = nullptr;
        Snapshot* snapshot = nullptr;
        // The first event and the first snapshot are noted, and the event takes precedence. A drop
        // therefore creates at most one instrument, however many objects were dragged.
        for (ManagedObject* object : dragged) {
            if (!nested && object->metaObject() == &Event::staticMetaObject)
                nested = static_cast<Event*>(object);
            if (!snapshot)
                snapshot = qobject_cast<Snapshot*>(object);
        }
        if (nested) {
            // If event B already refers to event A, dropping B on a lane of A would make each
            // contain the other. The test comes before the undo scope opens, so a refused drop
            // does not start a macro.
            if (nested->refersTo(owner)) {
                ExtendedMessageBox box;
                box.setText(QStringLiteral("You cannot add this event reference as it would create a reference loop."));
                box.setStandardButtons(QMessageBox::Ok);
                box.exec();
                return;
            }
            UndoMacroScope scope(QStringLiteral("Add Event Sound"));
            ManagedObjectPtr made = create("EventSound");
            if (auto* sound = qobject_cast<EventSound*>(made.data())) {
                sound->setEvent(nested);
                placeModule(sound, position, length);
            }
            return;
        }
        if (snapshot) {
            UndoMacroScope scope(QStringLiteral("Add Snapshot"));
            ManagedObjectPtr made = create("SnapshotModule");
            if (auto* module = qobject_cast<SnapshotModule*>(made.data())) {
                module->setEvent(snapshot);
                placeModule(module, position, length);
            }
        }
        // Dragged objects of this model end here, even when there was neither an event nor a
        // snapshot among them.
        return;
    }
    if (auto* table = qobject_cast<const AudioTableMimeData*>(data)) {
        const QStringList keys = table->keys();
        if (keys.isEmpty())
            return;
        // Opened before the sounds are created, so that creating and placing them fall under one
        // macro. Its name depends on the number of keys, as does the result: one key gives a
        // single instrument, several give one multi sound that holds them all.
        UndoMacroScope scope(keys.size() == 1 ? QStringLiteral("Add Sound") : QStringLiteral("Add Multi Sound"));
        const QList<ManagedObjectPtr> sounds = createProgrammerSoundsFromKeys(table, lane);
        if (sounds.isEmpty())
            return;
        if (keys.size() == 1) {
            if (auto* sound = qobject_cast<Module*>(sounds.first().data()))
                placeModule(sound, position, length);
            return;
        }
        ManagedObjectPtr made = create("MultiSound");
        auto* multi = qobject_cast<MultiSound*>(made.data());
        if (!multi)
            return;
        multi->setAudioTrack(lane, true);
        multi->setStart(position, true);
        multi->setLength(length, true);
        for (const ManagedObjectPtr& sound : qAsConst(sounds)) {
            // An object that is not a Sound is left out, and the rest still go in.
            if (auto* entry = qobject_cast<Sound*>(sound.data()))
                multi->addSound(entry);
        }
        // Set last, so that the multi sound has its start, length and entries before it takes the
        // lane's parameter, which addModule asks for before it makes a widget.
        multi->setParameter(parameter(), true);
        return;
    }
    if (auto* web = qobject_cast<const TallixMimeData*>(data)) {
        TallixDownloader* downloader = web->downloader();
        Workspace* workspace = projectWorkspaceOf(owner);
        if (!downloader || !workspace)
            return;
        UndoMacroScope scope(QStringLiteral("Add Sound"));
        AudioFile* file = downloader->importDownloadedAsset(qobject_cast<MasterAssetFolder*>(workspace->masterAssetFolder()), QString());
        if (!file)
            return;
        ManagedObjectPtr made = create("SingleSound");
        auto* sound = qobject_cast<SingleSound*>(made.data());
        if (!sound)
            return;
        sound->setAudioFile(file);
        sound->setAudioTrack(lane, true);
        sound->setParameter(parameter(), true);
        sound->setStart(position, true);
        sound->setLength(defaultLength(position, file->length()), true);
        // Comes last, so that the early returns above leave the download unstarted and the
        // instrument has its file, place and length before the download begins.
        downloader->startDownload();
        return;
    }
    if (!data->hasUrls())
        return;
    const QStringList paths = localFilePathsFromUrls(data->urls());
    if (paths.isEmpty())
        return;
    // Each refused file with the import check's reason.
    QStringList rejected;
    // All paths are checked before any import begins. One refused file stops the whole drop, and
    // the message lists every refused file at once instead of stopping at the first.
    for (const QString& path : paths) {
        const AudioImportCheck check = AudioFile::checkImport(path);
        if (check.kind != AudioImportCheck::Importable)
            rejected << QStringLiteral("%1 (%2)").arg(path, check.reason);
    }
    if (!rejected.isEmpty()) {
        ExtendedMessageBox box;
        box.setWindowTitle(QStringLiteral("Error Importing %1").arg(pluralize(QStringLiteral("Asset"), rejected.size())));
        box.setText(QStringLiteral("Sarnel could not import the following %1:\n%2")
                        .arg(pluralize(QStringLiteral("asset"), rejected.size()), rejected.join(QLatin1Char('\n'))));
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return;
    }
    QPointer<GroupTrackGraphicsWidget> self(this);
    // The import runs from the event loop once this handler has returned, not inside the drop. The
    // paths and position are copied because the drop event is gone by then. The lane may be gone
    // too, for example after rebuildRows has deleted its row: the context object then cancels the
    // call, and the QPointer is tested as well.
    QTimer::singleShot(0, this, [self, paths, position] {
        if (!self)
            return;
        if (paths.size() == 1)
            self->addSoundForFile(paths.first(), position);
        else
            self->addMultiSoundForFiles(paths, position);
    });
}

void GroupTrackGraphicsWidget::addSoundForFile(const QString& path, double position)
{
    AudioTrack* lane = audioTrack();
    Event* owner = lane ? lane->event() : nullptr;
    Workspace* workspace = owner ? projectWorkspaceOf(owner) : nullptr;
    if (!workspace)
        return;
    // The scope opens before the import, so that the import and the new instrument fall under one
    // macro.
    UndoMacroScope scope(QStringLiteral("Add Sound"));
    ImportAudioFilesCommand import(workspace, { path }, QString());
    if (!import.canExecute())
        return;
    import.execute();
    // An import that does not run or brings nothing creates no instrument.
    const QList<AudioFile*> files = import.importedAudioFiles();
    if (files.isEmpty())
        return;
    ManagedObjectPtr made = createNewObject(lane, QStringLiteral("SingleSound"));
    auto* sound = qobject_cast<SingleSound*>(made.data());
    if (!sound)
        return;
    sound->setAudioTrack(lane, true);
    sound->setAudioFile(files.first());
    sound->setStart(position, true);
    // On a timeline the instrument becomes as long as its file; on another axis it gets the
    // default length for the zoom.
    sound->setLength(defaultLength(position, files.first()->length()), true);
    sound->setParameter(parameter(), true);
}

void GroupTrackGraphicsWidget::addMultiSoundForFiles(const QStringList& paths, double position)
{
    AudioTrack* lane = audioTrack();
    Event* owner = lane ? lane->event() : nullptr;
    Workspace* workspace = owner ? projectWorkspaceOf(owner) : nullptr;
    if (!workspace)
        return;
    // As in addSoundForFile, one scope covers the import and all the objects made from it.
    UndoMacroScope scope(QStringLiteral("Add Multi Sound"));
    ImportAudioFilesCommand import(workspace, paths, QString());
    if (!import.canExecute())
        return;
    import.execute();
    const QList<AudioFile*> files = import.importedAudioFiles();
    if (files.isEmpty())
        return;
    ManagedObjectPtr made = createNewObject(lane, QStringLiteral("MultiSound"));
    auto* multi = qobject_cast<MultiSound*>(made.data());
    if (!multi)
        return;
    // The multi sound has to hold its longest entry: files of 2.0, 5.5 and 3.0 give 5.5 on a
    // timeline. If no entry could be made this stays 0, and defaultLength falls back to the length
    // for the zoom.
    double longest = 0.0;
    for (AudioFile* file : files) {
        ManagedObjectPtr entry = createNewObject(lane, QStringLiteral("SingleSound"));
        auto* sound = qobject_cast<SingleSound*>(entry.data());
        // A file whose instrument cannot be made is skipped, and the others are still added.
        if (!sound)
            continue;
        sound->setAudioFile(file);
        multi->addSound(sound);
        longest = std::max(longest, file->length());
    }
    multi->setAudioTrack(lane, true);
    multi->setStart(position, true);
    multi->setLength(defaultLength(position, longest), true);
    multi->setParameter(parameter(), true);
}

// --- ReturnTrackGraphicsWidget

ReturnTrackGraphicsWidget::ReturnTrackGraphicsWidget(AudioTrack* track, Parameter* parameter, QGraphicsItem* parent)
    : AudioTrackGraphicsWidget(track, parameter, parent)
{
}

QColor ReturnTrackGraphicsWidget::backgroundColor() const
{
    return laneColor("EventEditor.MultiTrack.MasterTrack.Background", isHighlighted());
}

// --- SnapshotTrackGraphicsWidget, SnapshotMasterTrackGraphicsWidget

SnapshotTrackGraphicsWidget::SnapshotTrackGraphicsWidget(AudioTrack* track, Parameter* parameter, QGraphicsItem* parent)
    : AudioTrackGraphicsWidget(track, parameter, parent)
{
}

QColor SnapshotTrackGraphicsWidget::backgroundColor() const
{
    return laneColor("EventEditor.MultiTrack.MasterTrack.Background", isHighlighted());
}

SnapshotMasterTrackGraphicsWidget::SnapshotMasterTrackGraphicsWidget(
    AudioTrack* track, Parameter* parameter, QGraphicsItem* parent)
    : AudioTrackGraphicsWidget(track, parameter, parent)
{
}

QColor SnapshotMasterTrackGraphicsWidget::backgroundColor() const
{
    return laneColor("EventEditor.MultiTrack.MasterTrack.Background", isHighlighted());
}

// --- AudioTrackContainerGraphicsWidget

AudioTrackContainerGraphicsWidget::AudioTrackContainerGraphicsWidget(Parameter* parameter, QGraphicsItem* parent)
    : TrackContainerGraphicsWidget(parameter, parent)
{
    setObjectName(QStringLiteral("AudioTrackContainer"));
    // Black shows through 3 pixels between the rows and under the last.
    auto* rows = new QGraphicsLinearLayout(Qt::Vertical, this);
    rows->setContentsMargins(0, 0, 0, 3);
    rows->setSpacing(3);
    if (Event* shown = parameterEvent()) {
        // Adding, removing and moving share one slot, because rebuildRows works from the model's
        // present list of tracks and needs no details of the change.
        connect(shown, &Event::audioTrackAdded, this, &AudioTrackContainerGraphicsWidget::rebuildRows);
        connect(shown, &Event::audioTrackRemoved, this, &AudioTrackContainerGraphicsWidget::rebuildRows);
        connect(shown, &Event::audioTrackMoved, this, &AudioTrackContainerGraphicsWidget::rebuildRows);
        // A snapshot's and a session's tracks follow the project mixer's strips, which
        // re-routing re-orders.
        if (qobject_cast<ProfilerSession*>(shown) || qobject_cast<Snapshot*>(shown)) {
            if (Mixer* mixer = projectMixerOf(shown))
                connect(mixer, &Mixer::routingChangedCompressed, this, &AudioTrackContainerGraphicsWidget::rebuildRows);
        }
    }
    // Needs the layout made above, which rebuildRows reads back through layout(). This first call
    // builds the rows for tracks that were there before the connections.
    rebuildRows();
    // A line down the rows at every marker.
    mRules = new MarkerRuleSet(this, parameter);
    mRules->addRulesForAllMarkers();
    mCursor = new ParameterCursorBirdsEyePainter(parameter, this);
    mPlayhead = new PlayheadCursorBirdsEyePainter(parameter, this);
}

MarkerRuleGraphicsItem* AudioTrackContainerGraphicsWidget::ruleFor(Marker* marker) const
{
    return mRules ? mRules->ruleFor(marker) : nullptr;
}

AudioAutomationPairGraphicsWidget* AudioTrackContainerGraphicsWidget::pairForTrack(AudioTrack* track) const
{
    for (AudioAutomationPairGraphicsWidget* row : mRows) {
        if (row->audioTrack() == track)
            return row;
    }
    return nullptr;
}

QList<AudioTrackGraphicsWidget*> AudioTrackContainerGraphicsWidget::trackWidgets() const
{
    QList<AudioTrackGraphicsWidget*> lanes;
    for (AudioAutomationPairGraphicsWidget* row : mRows)
        lanes.append(row->trackWidget());
    return lanes;
}

AudioTrackGraphicsWidget* AudioTrackContainerGraphicsWidget::trackWidget(AudioTrack* track) const
{
    AudioAutomationPairGraphicsWidget* row = pairForTrack(track);
    return row ? row->trackWidget() : nullptr;
}

// The lane is returned without a parent item; the row that takes it becomes its parent. A type of
// track that has no lane gives null, and rebuildRows then leaves that track out.
AudioTrackGraphicsWidget* AudioTrackContainerGraphicsWidget::createTrackWidget(AudioTrack* track) const
{
    // GroupTrack covers the master track too.
    if (qobject_cast<GroupTrack*>(track))
        return new GroupTrackGraphicsWidget(track, parameter());
    if (qobject_cast<ReturnTrack*>(track))
        return new ReturnTrackGraphicsWidget(track, parameter());
    if (qobject_cast<SnapshotTrack*>(track))
        return new SnapshotTrackGraphicsWidget(track, parameter());
    if (qobject_cast<SnapshotMasterTrack*>(track))
        return new SnapshotMasterTrackGraphicsWidget(track, parameter());
    if (auto* profiled = qobject_cast<ProfilerTrack*>(track))
        return new ProfilerTrackGraphicsWidget(profiled);
    return nullptr;
}

void AudioTrackContainerGraphicsWidget::rebuildRows()
{
    // Rows of tracks still shown are kept and put in the model's order; others go.
    auto* rows = static_cast<QGraphicsLinearLayout*>(layout());
    Event* shown = parameterEvent();
    const QList<AudioTrack*> tracks = TrackHeadsGraphicsView::shownAudioTracks(shown);
    QList<AudioAutomationPairGraphicsWidget*> kept;
    // This takes the rows out of the layout without deleting them. They are still child items and
    // go back in below, in the model's order.
    while (rows->count() > 0)
        rows->removeAt(0);
    for (AudioAutomationPairGraphicsWidget* row : qAsConst(mRows)) {
        if (tracks.contains(row->audioTrack()))
            kept.append(row);
        else
            delete row;
    }
    mRows.clear();
    // For example, with rows A, B, C and the model now at C, A, D: B has been deleted above, the
    // rows of C and A are reused in that order, and D gets a new row. Reused rows keep their
    // widgets and connections.
    for (AudioTrack* track : tracks) {
        AudioAutomationPairGraphicsWidget* row = nullptr;
        for (AudioAutomationPairGraphicsWidget* old : qAsConst(kept)) {
            if (old->audioTrack() == track)
                row = old;
        }
        if (!row) {
            AudioTrackGraphicsWidget* lane = createTrackWidget(track);
            if (!lane)
                continue;
            row = new AudioAutomationPairGraphicsWidget(lane, this);
            addChild(row);
        }
        rows->addItem(row);
        mRows.append(row);
    }
    // Lays the rows out at once and not on a later pass of the event loop, so that the preferred
    // height read next counts the rows just added or removed. The width is left as it was.
    rows->activate();
    resize(size().width(), effectiveSizeHint(Qt::PreferredSize).height());
}

// --- ParameterCursorFollower

namespace {

const QEasingCurve& returnEasing()
{
    static const QEasingCurve curve(QEasingCurve::OutCubic);
    return curve;
}

constexpr int ReturnInterval = 25;
constexpr double ReturnDuration = 1000.0;

} // namespace

ParameterCursorFollower::ParameterCursorFollower(Parameter* parameter, AudioTrackGraphicsView* view, QObject* parent)
    : QObject(parent)
    , mParameter(parameter)
    , mView(view)
    , mReturnTimer(new TimerWithTimeElapsed(this))
{
    if (parameter) {
        // This signal passes on the parameter the playhead runs in, which can be a transition
        // timeline to unfold. The overload without an argument, connected next, only scrolls.
        connect(parameter, &Parameter::activePlayheadPositionChanged, this,
            qOverload<Parameter*>(&ParameterCursorFollower::applyFollowUpdate));
        connect(parameter, &Parameter::playheadPositionChanged, this, [this] { applyFollowUpdate(); });
        // The distance of a return is in pixels of the scale it began with, so a change of scale
        // ends it.
        if (Ruler* scale = parameter->ruler())
            connect(scale, &Ruler::scaleChanged, this, &ParameterCursorFollower::resetCursorReturn);
        if (Event* shown = parameter->event())
            connect(shown, &Event::playStateChanged, this, &ParameterCursorFollower::applyInitialFollow);
    }
    if (EditorSettings* settings = EditorSettings::instance())
        connect(settings, &EditorSettings::followCursorChanged, this, &ParameterCursorFollower::applyInitialFollow);
    connect(mReturnTimer, &TimerWithTimeElapsed::timeout, this, &ParameterCursorFollower::updateCursorReturn);
    // Taken now so that the first update measures its advance from the present position and not
    // from 0.
    mLastPlayheadX = playheadSceneX();
}

double ParameterCursorFollower::playheadSceneX() const
{
    const Ruler* scale = mParameter ? mParameter->ruler() : nullptr;
    if (!scale)
        return 0.0;
    // A playhead running in a transition timeline lies on its rows.
    Parameter* active = mParameter->activePlayheadParameter();
    if (!active)
        active = mParameter;
    // Rounded to a whole pixel, which makes the advances worked out in applyFollowUpdate whole
    // pixels too.
    return qRound(mView->sceneXOf(active, active->playheadPosition()));
}

bool ParameterCursorFollower::isEventPlaying() const
{
    Event* shown = mParameter ? mParameter->event() : nullptr;
    return shown && shown->isPlaying();
}

bool ParameterCursorFollower::followOn() const
{
    EditorSettings* settings = EditorSettings::instance();
    return settings && settings->followCursor();
}

QRectF ParameterCursorFollower::visibleRange() const
{
    return mView->mapToScene(mView->viewport()->rect()).boundingRect();
}

void ParameterCursorFollower::centreOnPlayhead()
{
    // The bar's value is treated as the scene x of the view's left edge. With the playhead at 1000
    // and 601 pixels in view, the value becomes 1000 - 300 = 700; the bar itself clamps a value
    // outside its range. A return in progress has nothing left to do after the jump and is ended.
    mView->horizontalScrollBar()->setValue(int(playheadSceneX() - std::floor(visibleRange().width() * 0.5)));
    resetCursorReturn();
}

// Begins an eased scroll that brings the playhead back to the centre over ReturnDuration.
// updateCursorReturn carries it out tick by tick, and applyFollowUpdate adds the playhead's own
// movement in the meantime.
void ParameterCursorFollower::startCursorReturn()
{
    QScrollBar* bar = mView->horizontalScrollBar();
    const double offset = playheadSceneX() - visibleRange().center().x();
    const double room = bar->maximum() - bar->value();
    mReturning = true;
    mReturnTimer->start(ReturnInterval);
    mReturnElapsed = 0.0;
    // Limited to what the bar has left: with the playhead 200 pixels right of the centre and 120
    // to the bar's end, the return covers 120.
    mReturnDistance = std::min(offset, room);
    // Kept as a fraction next to the bar's whole number, since the small steps of the easing would
    // otherwise be lost to rounding down on every tick.
    mScrollPosition = bar->value();
}

void ParameterCursorFollower::updateCursorReturn()
{
    // Setting the bar emits valueChanged, which the view passes to disableFollowCursor. The flag
    // makes that call return, so this scroll does not switch following off.
    mUpdating = true;
    const double previous = mReturnElapsed / ReturnDuration;
    // Real elapsed time is added up, so a late tick moves further and the return does not last
    // longer because of it.
    mReturnElapsed += mReturnTimer->elapsed();
    const double progress = std::min(mReturnElapsed / ReturnDuration, 1.0);
    // Just the difference between two eased values is added, because applyFollowUpdate moves the
    // same mScrollPosition between ticks. For a distance of 200, going from progress 0 to 0.1 adds
    // 0.271 * 200 = 54.2 pixels; later steps get smaller as the curve flattens.
    mScrollPosition += (returnEasing().valueForProgress(progress) - returnEasing().valueForProgress(previous))
        * mReturnDistance;
    mView->horizontalScrollBar()->setValue(int(mScrollPosition));
    if (mReturnElapsed >= ReturnDuration && mReturning)
        resetCursorReturn();
    mUpdating = false;
}

void ParameterCursorFollower::resetCursorReturn()
{
    // startCursorReturn sets the elapsed time, distance and position anew, so clearing the flag
    // and pausing the timer is enough here.
    if (!mReturning)
        return;
    mReturning = false;
    mReturnTimer->pause();
}

void ParameterCursorFollower::disableFollowCursor()
{
    // The bar also moves through code, as when the view zooms or is resized. A move counts as the
    // user's when the event is playing, a mouse button is held and the follower itself is not
    // scrolling. Turning the wheel with no button held therefore leaves following on.
    if (mUpdating || !isEventPlaying() || QGuiApplication::mouseButtons() == Qt::NoButton)
        return;
    if (EditorSettings* settings = EditorSettings::instance())
        settings->setFollowCursor(false);
}

namespace {

void setTransitionTimelineShown(Marker* marker, bool shown)
{
    UndoMacroScope scope(shown ? QStringLiteral("Show Transition Timeline") : QStringLiteral("Hide Transition Timeline"));
    TransitionOwner::setTransitionTimelineVisible(marker, shown);
}

} // namespace

void ParameterCursorFollower::applyFollowUpdate(Parameter* sender)
{
    if (followOn() && isEventPlaying()) {
        // Showing or hiding a timeline may move the scroll bar or the playhead's scene position.
        // While the flag is set, neither disableFollowCursor nor the other overload acts on that.
        mUpdating = true;
        if (Marker* marker = mUnfoldedMarker) {
            auto* owner = dynamic_cast<TransitionOwner*>(marker);
            TransitionTimeline* timeline = owner ? owner->transitionTimeline(marker) : nullptr;
            Parameter* root = timeline ? timeline->parentTimeline() : nullptr;
            // The playhead left the timeline it unfolded: fold it again.
            if (!root || root->activePlayheadParameter() != timeline) {
                setTransitionTimelineShown(marker, false);
                mUnfoldedMarker.reset();
            }
        }
        if (!mUnfoldedMarker) {
            // Null for an ordinary parameter, in which case there is nothing to unfold.
            if (auto* timeline = qobject_cast<TransitionTimeline*>(sender)) {
                Marker* owner = timeline->transitionOwner();
                // Remembered so that the next update can tell, in the branch above, whether the
                // playhead is still in this marker's timeline.
                mUnfoldedMarker.reset(owner);
                auto* transition = dynamic_cast<TransitionOwner*>(owner);
                if (transition && !transition->isTransitionTimelineVisible(owner))
                    setTransitionTimelineShown(owner, true);
            }
        }
        mUpdating = false;
    }
    // Called after the flag is cleared, since the overload scrolls nothing while it is set.
    applyFollowUpdate();
}

// Runs when play starts or stops and when the follow setting changes. It drops the state of the
// previous run: the remembered marker, without folding its timeline, and any return in progress.
void ParameterCursorFollower::applyInitialFollow()
{
    mUpdating = true;
    mUnfoldedMarker.reset();
    resetCursorReturn();
    if (followOn()) {
        const double x = playheadSceneX();
        const QRectF visible = visibleRange();
        // A playhead that is already in view leaves the scroll alone; applyFollowUpdate deals with
        // it from there.
        if (x < visible.left() || x > visible.right())
            centreOnPlayhead();
    }
    mUpdating = false;
}

void ParameterCursorFollower::applyFollowUpdate()
{
    const double current = playheadSceneX();
    const double before = mLastPlayheadX;
    // A jump back gives an advance of 0, so the view is not scrolled to the left by it.
    const double advance = std::max(current - before, 0.0);
    // Stored before the early return below, so that the position stays current while following is
    // off. Otherwise the first step after switching it on would count all the movement missed
    // until then.
    mLastPlayheadX = current;
    if (!followOn() || mUpdating)
        return;
    mUpdating = true;
    if (isEventPlaying()) {
        const QRectF visible = visibleRange();
        const double centre = visible.center().x();
        QScrollBar* bar = mView->horizontalScrollBar();
        // Jumps to the playhead if it was out of view, or if this step reaches or crosses the
        // centre. With 0 to 1000 in view, a step from 498 to 503 passes 500 and centres the view;
        // the next step starts at about the new centre and does so again, which holds the playhead
        // in the middle. Left of the centre no branch applies, and the view waits.
        if (before < visible.left() || before > visible.right() || (before <= centre && current >= centre)) {
            centreOnPlayhead();
        } else if (bar->value() >= bar->maximum() - advance) {
            // With no more than one advance left on the bar there is no room for an eased return,
            // so the view is centred directly, as far as the bar's range allows.
            centreOnPlayhead();
        } else if (current > centre) {
            // The playhead is right of the centre, for example because following was switched on
            // late. The eased return closes the gap, and the advance added below keeps pace with
            // the moving playhead; with one of the two alone it would not come to the centre.
            if (!mReturning)
                startCursorReturn();
            mScrollPosition += advance;
            bar->setValue(int(mScrollPosition));
        }
    } else {
        TrackItemAutoScrollDelegate::followCursor(mView, current);
    }
    mUpdating = false;
}

// --- TransitionTimelineFoldGraphicsItem

TransitionTimelineFoldGraphicsItem::TransitionTimelineFoldGraphicsItem(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
}

void TransitionTimelineFoldGraphicsItem::setRect(const QRectF& rect)
{
    // Must come before mRect changes: the scene has to know the old bounds to update its index and
    // repaint the area the item leaves.
    prepareGeometryChange();
    mRect = rect;
}

void TransitionTimelineFoldGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    if (mRect.isEmpty())
        return;
    constexpr double Band = 12.0;
    painter->save();
    painter->setOpacity(0.1);
    painter->fillRect(mRect, Qt::black);
    // Two bands of 12 pixels darken the left and right edges, from black at 0.7 opacity to clear,
    // over the even shade of 0.1. The opacity is set on the painter, which is why save and restore
    // enclose the drawing.
    painter->setOpacity(0.7);
    QLinearGradient left(mRect.topLeft(), mRect.topLeft() + QPointF(Band, 0));
    left.setColorAt(0, QColor(0, 0, 0, 255));
    left.setColorAt(1, QColor(0, 0, 0, 0));
    painter->fillRect(QRectF(mRect.topLeft(), mRect.bottomLeft() + QPointF(Band, 0)), left);
    QLinearGradient right(mRect.topRight() - QPointF(Band, 0), mRect.topRight());
    right.setColorAt(0, QColor(0, 0, 0, 0));
    right.setColorAt(1, QColor(0, 0, 0, 255));
    painter->fillRect(QRectF(mRect.topRight() - QPointF(Band, 0), mRect.bottomRight()), right);
    painter->restore();
}

// --- ZoomCommand

ZoomCommand::ZoomCommand(AudioTrackGraphicsView* view, int mode, QObject* parent)
    : Command(nullptr, parent)
    , mView(view)
    , mMode(mode)
{
}

QString ZoomCommand::text() const
{
    switch (mMode) {
    case ZoomIn: return QStringLiteral("Zoom In");
    case ZoomOut: return QStringLiteral("Zoom Out");
    case ZoomToFit: return QStringLiteral("Zoom to Fit");
    default: return QString();
    }
}

void ZoomCommand::doExecute()
{
    if (!mView)
        return;
    switch (mMode) {
    case ZoomIn: mView->zoomAtPlayhead(1.0); break;
    case ZoomOut: mView->zoomAtPlayhead(-1.0); break;
    case ZoomToFit: mView->zoomToFit(); break;
    default: break;
    }
}

// --- AudioTrackGraphicsView

AudioTrackGraphicsView::AudioTrackGraphicsView(Parameter* parameter, QWidget* parent)
    : TrackGraphicsView(parameter, parent)
{
    setObjectName(QStringLiteral("AudioTrackGraphicsView"));
    initContainerWidget();
    mFollower = new ParameterCursorFollower(parameter, this, this);
    // Relies on the modes from ZoomIn to ZoomToFit being consecutive values. mZoom then holds the
    // commands in the order of the modes.
    for (int mode = ZoomCommand::ZoomIn; mode <= ZoomCommand::ZoomToFit; ++mode)
        mZoom.append(new ZoomCommand(this, mode, this));
    bindViewRequests();
    setMinimumWidth(250);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &AudioTrackGraphicsView::disableFollowCursor);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &AudioTrackGraphicsView::storeViewState);
    if (Ruler* scale = ruler())
        connect(scale, &Ruler::scaleChanged, this, &AudioTrackGraphicsView::storeViewState);
    if (parameter) {
        // A step of the cursor or playhead repaints the columns its line left and reached.
        const auto repaint = [this] { updateLineStrips(); };
        connect(parameter, &Parameter::cursorPositionChanged, this, repaint);
        connect(parameter, &Parameter::playheadPositionChanged, this, repaint);
        // Also when the cursor or playhead moves in a transition timeline of it.
        connect(parameter, &Parameter::activeCursorPositionChanged, this, repaint);
        connect(parameter, &Parameter::activePlayheadPositionChanged, this, repaint);
        connect(parameter, &Parameter::playheadActivated, this, repaint);
        connect(parameter, &Parameter::cursorActivated, this, repaint);
        if (Event* shown = parameter->event())
            connect(shown, &Event::playStateChanged, this, repaint);
        // The stored zoom comes back with the view; the scroll once the view has its width.
        const double ratio = parameter->doublePropertyValue("uiLastRulerScaleRatio");
        // The ruler is already connected to storeViewState, but mRestored is still false, so
        // restoring the ratio does not write it back. Without a stored ratio an axis that is no
        // timeline is fitted to the view, while a timeline keeps the scale its ruler has.
        if (ratio > 0 && ruler())
            ruler()->setScaleRatio(ratio);
        else if (!qobject_cast<Timeline*>(parameter))
            zoomToFit();
        connect(parameter, &Parameter::cursorActivated, this, &AudioTrackGraphicsView::updatePasteShortcut);
    }
    connectToTimelineMarkers();
    followUndoStack();
}

// Brings what an undo or redo has changed into view. Objects are collected as they change, and one
// delayed call to showUndoneChange then handles them together. A parameter without a data set or
// undo stack has nothing to follow.
void AudioTrackGraphicsView::followUndoStack()
{
    Parameter* axis = parameter();
    ManagedObjectDataSet* set = axis ? axis->dataSet() : nullptr;
    UndoStack* stack = set ? set->undoStack() : nullptr;
    if (!stack)
        return;
    connect(set, &ManagedObjectDataSet::objectChanged, this, [this, stack](ManagedObject* object) {
        // Ordinary edits are left out; changes made while the stack is undoing or redoing are the
        // ones to show.
        if (object && (stack->isUndoing() || stack->isRedoing()))
            mUndoneObjects.insert(object);
    });
    connect(stack, &QUndoStack::indexChanged, this, [this] {
        // Once the items have followed the model.
        if (mUndoneObjects.isEmpty() || mUndoneShowQueued)
            return;
        // Several index changes before the timer fires share one call. showUndoneChange clears the
        // flag first, so that later changes can queue again.
        mUndoneShowQueued = true;
        QTimer::singleShot(0, this, &AudioTrackGraphicsView::showUndoneChange);
    });
}

void AudioTrackGraphicsView::showUndoneChange()
{
    mUndoneShowQueued = false;
    // Emptied even when nothing can be shown, so that changes made while the view is hidden do not
    // pull it about later. The pointers are compared with those of the items but not followed, so
    // an object deleted in the meantime simply finds no match.
    const QSet<const ManagedObject*> changed = std::exchange(mUndoneObjects, {});
    if (!scene() || !isVisible())
        return;
    QRectF shown;
    // One undo may change several objects, so the rects of all their visible items are joined into
    // one. Objects without an item here add nothing, and an empty result leaves the scroll alone.
    for (QGraphicsItem* item : scene()->items()) {
        auto* trackItem = dynamic_cast<MultiTrackItem*>(item);
        if (trackItem && item->isVisible() && changed.contains(trackItem->object()))
            shown |= item->sceneBoundingRect();
    }
    if (shown.isEmpty())
        return;
    // Left where it is when part of the change is already in view.
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    if (visible.intersects(shown))
        return;
    disableFollowCursor();
    ensureVisible(shown, 40, 20);
}

// Without the disconnect, the fold item's destroyed signal could still call clearFoldGraphicsItem,
// which reads mFoldItem, after that member is gone.
AudioTrackGraphicsView::~AudioTrackGraphicsView()
{
    // The scene and its items go with the widget's children, after this view's members.
    if (mFoldItem)
        disconnect(mFoldItem.data(), nullptr, this, nullptr);
}

AudioTrackContainerGraphicsWidget* AudioTrackGraphicsView::audioContainer() const
{
    // The cast relies on createContainerWidget making this type; a change there has to be matched
    // here.
    return static_cast<AudioTrackContainerGraphicsWidget*>(containerWidget());
}

TrackContainerGraphicsWidget* AudioTrackGraphicsView::createContainerWidget()
{
    return new AudioTrackContainerGraphicsWidget(parameter());
}

TrackContainerGraphicsWidget* AudioTrackGraphicsView::createTransitionTimelineContainer(TransitionTimeline* timeline)
{
    auto* container = new AudioTrackContainerGraphicsWidget(timeline);
    container->setObjectName(QStringLiteral("TransitionTimelineAudioTrackContainer"));
    return container;
}

TrackContainerGraphicsWidget* AudioTrackGraphicsView::createTransitionDestinationContainer()
{
    // Uses the view's own parameter, so these rows show the main axis a second time. The container
    // for a transition timeline has that timeline as its axis instead.
    auto* container = new AudioTrackContainerGraphicsWidget(parameter());
    container->setObjectName(QStringLiteral("TransitionDestinationAudioTrackContainer"));
    return container;
}

ClonePainter* AudioTrackGraphicsView::createClonePainter(QGraphicsItem* item)
{
    QGraphicsObject* object = item ? item->toGraphicsObject() : nullptr;
    // A transition source is painted from the main rows, and a destination from the separate
    // destination rows. Other items, or a container that does not exist, give null, meaning there
    // is nothing to clone.
    if (qobject_cast<TransitionSourceModuleGraphicsWidget*>(object))
        return containerWidget() ? new ClonePainter(containerWidget()) : nullptr;
    if (qobject_cast<TransitionDestinationModuleGraphicsWidget*>(object))
        return transitionDestinationContainer() ? new ClonePainter(transitionDestinationContainer()) : nullptr;
    return nullptr;
}

// Opens the marker's transition timeline and lays the shading over its rows. The later steps need
// the containers that openTransitionTimeline sets up, so it comes first, and without a timeline
// container the method ends there.
void AudioTrackGraphicsView::showTransitionTimelineFor(Marker* marker)
{
    openTransitionTimeline(marker);
    TrackContainerGraphicsWidget* container = transitionTimelineContainer();
    if (!container)
        return;
    // A child of the container, so it is destroyed along with it. clearFoldGraphicsItem hears of
    // that through the destroyed signal connected below.
    mFoldItem = new TransitionTimelineFoldGraphicsItem(container);
    // One less than the largest 32-bit int, which puts the shading over siblings with lower
    // values.
    mFoldItem->setZValue(2147483646);
    mFoldItem->setRect(transitionTimelineRect());
    // The unique connection keeps a repeated opening from connecting the same animation twice,
    // which would run the update more than once per step.
    connect(transitionAnimation(), &QTimeLine::valueChanged, this, &AudioTrackGraphicsView::updateFoldBoundingRect,
        Qt::UniqueConnection);
    connect(container, &QGraphicsWidget::geometryChanged, this, &AudioTrackGraphicsView::updateFoldBoundingRect);
    connect(mFoldItem.data(), &QObject::destroyed, this, &AudioTrackGraphicsView::clearFoldGraphicsItem);
    // The destination's line stays in sight above the rows.
    auto* destinationRows = qobject_cast<AudioTrackContainerGraphicsWidget*>(transitionDestinationContainer());
    auto* owner = dynamic_cast<TransitionOwner*>(marker);
    if (NamedMarker* destination = owner ? owner->destination(marker) : nullptr) {
        if (MarkerRuleGraphicsItem* rule = destinationRows ? destinationRows->ruleFor(destination) : nullptr)
            rule->setAlwaysOnTopCloneVisible(true);
    }
    if (TransitionTimeline* timeline = transitionTimeline())
        connect(timeline, &Parameter::cursorActivated, this, &AudioTrackGraphicsView::updatePasteShortcut,
            Qt::UniqueConnection);
}

void AudioTrackGraphicsView::updateFoldBoundingRect()
{
    if (mFoldItem)
        mFoldItem->setRect(transitionTimelineRect());
}

void AudioTrackGraphicsView::clearFoldGraphicsItem()
{
    // A new fold item may already be in place when an older one is destroyed. The late signal must
    // then neither clear the new item nor cut its connection to the animation.
    if (sender() != mFoldItem.data() && mFoldItem)
        return;
    disconnect(transitionAnimation(), &QTimeLine::valueChanged, this, &AudioTrackGraphicsView::updateFoldBoundingRect);
    mFoldItem = nullptr;
}

void AudioTrackGraphicsView::disableFollowCursor()
{
    if (mFollower)
        mFollower->disableFollowCursor();
}

void AudioTrackGraphicsView::storeViewState()
{
    Parameter* axis = parameter();
    const Ruler* scale = ruler();
    // Until showEvent has restored the scroll, changes of the bar and ruler during set-up are not
    // stored; they would overwrite the value that is still to be read.
    if (!axis || !scale || !mRestored)
        return;
    axis->setPropertyValue("uiLastRulerScaleRatio", scale->scaleRatio());
    axis->setPropertyValue("uiLastHorizontalScrollBarValue", horizontalScrollBar()->value());
}

void AudioTrackGraphicsView::adjustScaleToFit()
{
    const Ruler* scale = ruler();
    // A larger ratio means more axis units per pixel, so one above the fitting ratio would leave
    // part of the view empty. If 0.01 fits, 0.02 would fill half the width and is brought back,
    // while 0.005 is zoomed in and stays.
    if (isVisible() && scale && scale->scaleRatio() > fitScaleRatio())
        zoomToFit();
}

void AudioTrackGraphicsView::resizeEvent(QResizeEvent* event)
{
    adjustScaleToFit();
    TrackGraphicsView::resizeEvent(event);
}

void AudioTrackGraphicsView::showEvent(QShowEvent* event)
{
    TrackGraphicsView::showEvent(event);
    // A resize that came before the view was shown found it hidden.
    adjustScaleToFit();
    if (mRestored || !parameter())
        return;
    // Done on the first show because the bar clamps to its range, which depends on the size of the
    // view. mRestored is set afterwards, so this call is not stored and storing begins with the
    // next change.
    horizontalScrollBar()->setValue(parameter()->intPropertyValue("uiLastHorizontalScrollBarValue"));
    mRestored = true;
}

QPair<double, double> AudioTrackGraphicsView::lineColumns() const
{
    Parameter* axis = parameter();
    // NaN stands for a line that is not drawn, here and in the methods that use the result.
    if (!axis || !ruler())
        return { qQNaN(), qQNaN() };
    // The cursor at its whole pixel, the playhead of a playing audition at its rounded one;
    // either may run in a transition timeline, drawn where its rows lie.
    Parameter* cursorAxis = axis->activeCursorParameter() ? axis->activeCursorParameter() : axis;
    // At 99.7 the cursor lies on column 99 and the playhead on column 100. drawForeground and
    // updateLineStrips both take their columns from here, so what is repainted matches what is
    // drawn.
    const double cursor = std::floor(sceneXOf(cursorAxis, cursorAxis->cursorPosition()));
    double playhead = qQNaN();
    if (playheadLineShown(axis->event())) {
        Parameter* playheadAxis = axis->activePlayheadParameter() ? axis->activePlayheadParameter() : axis;
        playhead = std::round(sceneXOf(playheadAxis, playheadAxis->playheadPosition()));
    }
    return { cursor, playhead };
}

void AudioTrackGraphicsView::updateLineStrips()
{
    const QPair<double, double> now = lineColumns();
    const QPair<double, double> before = mDrawnLines;
    // Remembers the columns for the next call, when the lines at these places have to be erased.
    mDrawnLines = now;
    // NaN does not compare equal even to itself. Without the first test a hidden playhead would
    // count as moved on every call.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    QRegion strips;
    const auto add = [&](double column) {
        if (std::isnan(column))
            return;
        // The line's column in the viewport, a pixel either side for antialiasing and rounding.
        const QRect mapped = mapFromScene(QRectF(column, 0.0, 1.0, 1.0)).boundingRect();
        strips += QRect(mapped.left() - 1, 0, mapped.width() + 2, viewport()->height());
    };
    // The old column is repainted to remove the line and the new one to draw it. A line that
    // appears or vanishes has NaN on one side, which add skips.
    if (!same(before.first, now.first)) {
        add(before.first);
        add(now.first);
    }
    if (!same(before.second, now.second)) {
        add(before.second);
        add(now.second);
    }
    // Just the strips are repainted, so a step of the playhead does not redraw the whole viewport.
    if (!strips.isEmpty())
        viewport()->update(strips);
}

void AudioTrackGraphicsView::drawForeground(QPainter* painter, const QRectF& rect)
{
    const QPair<double, double> columns = lineColumns();
    // Without an axis or a ruler nothing is drawn, and that includes the selection outlines.
    if (std::isnan(columns.first))
        return;
    painter->setPen(QPen(styleColor(QStringLiteral("EventEditor.MultiTrack.Cursor")), 1));
    // The half pixel puts the pen, one unit wide, in the middle of its column: for x = 100 the
    // line covers 100 to 101, the same column that updateLineStrips marks. It spans only the
    // height of the exposed rect.
    const auto line = [&](double x) { painter->drawLine(QPointF(x + 0.5, rect.top()), QPointF(x + 0.5, rect.bottom())); };
    line(columns.first);
    if (!std::isnan(columns.second))
        line(columns.second);
    // Drawn after the lines, so the outlines lie over the cursor and playhead where they cross.
    drawSelectionOutlines(painter);
}
