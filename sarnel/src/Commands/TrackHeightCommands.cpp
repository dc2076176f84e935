#include "TrackHeightCommands.h"

#include "Model/AudioTrack.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/Track.h"
#include "EditCommand.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"

#include <QAction>
#include <QMenu>
#include <QMetaEnum>

#include <algorithm>

namespace {

QMetaEnum sizes()
{
    return QMetaEnum::fromType<TrackResizePreset::Size>();
}

// The audio tracks of the event (a profiler session's among them), each followed by its
// automation lanes.
QList<ManagedObject*> tracksWithLanes(const ManagedObject* owner)
{
    QList<AudioTrack*> audioTracks;
    if (auto* event = qobject_cast<const Event*>(owner))
        audioTracks = event->audioTracks();
    QList<ManagedObject*> tracks;
    for (AudioTrack* track : audioTracks) {
        tracks << track;
        for (AutomationTrack* lane : track->automationTracks())
            tracks << lane;
    }
    return tracks;
}

QList<Track*> tracksAmong(const QList<ManagedObject*>& objects)
{
    QList<Track*> tracks;
    for (ManagedObject* object : objects) {
        if (auto* track = qobject_cast<Track*>(object))
            tracks << track;
    }
    return tracks;
}

// A preset chosen from the menu is one undo step, although the height is a transient property,
// whose own edits the model does not record.
class TrackHeightEdit : public EditCommand
{
public:
    TrackHeightEdit(Track* track, int from, int to)
        : mTrack(track)
        , mOld(from)
        , mNew(to)
    {
    }
    EditCommand* clone() const override { return new TrackHeightEdit(mTrack, mOld, mNew); }
    void redo() override { apply(mNew); }
    void undo() override { apply(mOld); }

private:
    void apply(int height)
    {
        if (mTrack)
            mTrack->setUiTrackHeight(height);
    }
    QPointer<Track> mTrack;
    int mOld;
    int mNew;
};

void setHeightUndoably(Track* track, int height)
{
    if (track->uiTrackHeight() != height)
        UndoManager::instance()->push(track->model(), new TrackHeightEdit(track, track->uiTrackHeight(), height));
}

} // namespace

int TrackResizePreset::step(int height, int step)
{
    const QMetaEnum presets = sizes();
    int smaller = 0;
    while (smaller < presets.keyCount() && presets.value(smaller) < height)
        ++smaller;
    return presets.value(std::clamp(smaller + step, 0, presets.keyCount() - 1));
}

ResizeTracksCommand::ResizeTracksCommand(ManagedObject* owner, bool selectedOnly, QObject* parent)
    : Command(nullptr, parent)
    , mOwner(owner)
    , mSelectedOnly(selectedOnly)
{
}

QList<ManagedObject*> ResizeTracksCommand::tracks() const
{
    if (!mOwner)
        return {};
    if (mSelectedOnly)
        return mOwner->relationshipDestinations("selectables");
    QList<ManagedObject*> tracks = tracksWithLanes(mOwner);
    if (auto* event = qobject_cast<Event*>(mOwner.data()))
        tracks.removeAll(event->masterTrack());
    return tracks;
}

QString ResizeTracksCommand::text() const
{
    return tracks().size() >= 2 ? QStringLiteral("Resize Tracks") : QStringLiteral("Resize Track");
}

bool ResizeTracksCommand::canExecute() const
{
    const QList<ManagedObject*> listed = tracks();
    return !listed.isEmpty() && tracksAmong(listed).size() == listed.size();
}

QAction* ResizeTracksCommand::createAction(QObject* parent)
{
    auto* menu = new QMenu(text(), qobject_cast<QWidget*>(parent));
    const QList<ManagedObject*> listed = tracks();
    const QMetaEnum presets = sizes();
    for (int i = 0; i < presets.keyCount(); ++i) {
        const int height = presets.value(i);
        const bool all = std::all_of(listed.cbegin(), listed.cend(), [&](ManagedObject* object) {
            auto* track = qobject_cast<Track*>(object);
            return track && track->uiTrackHeight() == height;
        });
        QAction* entry = menu->addAction(QString::fromLatin1(presets.key(i)));
        entry->setCheckable(true);
        entry->setChecked(all);
        entry->setEnabled(true);
        connect(entry, &QAction::triggered, this, &ResizeTracksCommand::executeForSender);
    }
    return menu->menuAction();
}

void ResizeTracksCommand::executeForSender()
{
    auto* entry = qobject_cast<QAction*>(sender());
    const QString key = entry ? entry->text().toLower() : QString();
    int height = TrackResizePreset::Medium;
    const QMetaEnum presets = sizes();
    for (int i = 0; i < presets.keyCount(); ++i) {
        if (!key.isEmpty() && QString::fromLatin1(presets.key(i)).toLower() == key)
            height = presets.value(i);
    }
    UndoMacroScope macro(text());
    for (Track* track : tracksAmong(tracks()))
        setHeightUndoably(track, height);
}

ChangeTrackHeightCommand::ChangeTrackHeightCommand(
    const QList<ManagedObject*>& objects, ManagedObject* owner, bool increase, QObject* parent)
    : SelectionCommand(objects, parent)
    , mOwner(owner)
    , mIncrease(increase)
{
}

QString ChangeTrackHeightCommand::text() const
{
    return mIncrease ? QStringLiteral("Increase Track Height") : QStringLiteral("Decrease Track Height");
}

bool ChangeTrackHeightCommand::canExecute() const
{
    return mOwner != nullptr;
}

void ChangeTrackHeightCommand::doExecute()
{
    QList<Track*> tracks = tracksAmong(objects());
    if (tracks.isEmpty())
        tracks = tracksAmong(tracksWithLanes(mOwner));
    for (Track* track : tracks)
        track->setUiTrackHeight(TrackResizePreset::step(track->uiTrackHeight(), mIncrease ? 1 : -1));
}
