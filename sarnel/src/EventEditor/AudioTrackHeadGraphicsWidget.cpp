#include "EventEditor/AudioTrackHeadGraphicsWidget.h"

#include "Framework/SelectionTint.h"
#include "Commands/EffectCommands.h"
#include "Entity.h"
#include "Model/AudioTrack.h"
#include "Model/MixerBus.h"
#include "Model/MixerInput.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/WorkspaceItem.h"
#include "Profiler/ProfilerTrack.h"
#include "Model/GroupTrack.h"
#include "Model/SnapshotTrack.h"

AudioTrackHeadGraphicsWidget::AudioTrackHeadGraphicsWidget(AudioTrack* track, QGraphicsItem* parent)
    : TrackHeadGraphicsWidget(track, parent)
{
    if (track) {
        connect(track, &AudioTrack::colorChanged, this, &AudioTrackHeadGraphicsWidget::update);
        // The name block is painted by the head.
        connect(track, &AudioTrack::nameChanged, this, &AudioTrackHeadGraphicsWidget::update);
    }
    // A followed strip's name, and for an event's input the event's name and folder.
    MixerStrip* strip = followedStrip();
    if (strip)
        connect(strip, &MixerStrip::nameChanged, this, &AudioTrackHeadGraphicsWidget::update);
    if (auto* bus = qobject_cast<MixerBus*>(strip))
        connect(bus, &MixerBus::pathChanged, this, &AudioTrackHeadGraphicsWidget::update);
    if (auto* input = qobject_cast<MixerInput*>(strip)) {
        if (auto* event = qobject_cast<WorkspaceItem*>(input->eventObject())) {
            connect(event, &WorkspaceItem::nameChanged, this, &AudioTrackHeadGraphicsWidget::update);
            connect(event, &WorkspaceItem::pathChanged, this, &AudioTrackHeadGraphicsWidget::update);
        }
    }
}

MixerStrip* AudioTrackHeadGraphicsWidget::followedStrip() const
{
    if (auto* profiled = qobject_cast<ProfilerTrack*>(track()))
        return profiled->mixerStrip();
    if (auto* snapshot = qobject_cast<SnapshotTrack*>(track()))
        return snapshot->mixerStrip();
    return nullptr;
}

AudioTrack* AudioTrackHeadGraphicsWidget::audioTrack() const
{
    return qobject_cast<AudioTrack*>(track());
}

QColor AudioTrackHeadGraphicsWidget::backgroundColor() const
{
    const QString key = QStringLiteral("EventEditor.MultiTrack.TrackHead.Background");
    return styleColor(isHighlighted() ? key + QStringLiteral(".Highlighted") : key);
}

QString AudioTrackHeadGraphicsWidget::labelText() const
{
    if (qobject_cast<MasterTrack*>(track()) || qobject_cast<SnapshotMasterTrack*>(track()))
        return QStringLiteral("Master");
    MixerStrip* strip = followedStrip();
    if (auto* input = qobject_cast<MixerInput*>(strip)) {
        if (auto* event = qobject_cast<WorkspaceItem*>(input->eventObject()))
            return itemPathWithName(event);
    }
    if (auto* bus = qobject_cast<MixerBus*>(strip))
        return busPathText(bus);
    return TrackHeadGraphicsWidget::labelText();
}

QString AudioTrackHeadGraphicsWidget::kindText() const
{
    AudioTrack* audio = audioTrack();
    MixerStrip* strip = audio ? mixerStripOf(audio) : nullptr;
    if (!strip)
        strip = followedStrip();
    const QString entity = strip && strip->entity() ? strip->entity()->name() : QString();
    if (qobject_cast<MixerReturn*>(strip))
        return QStringLiteral("Return");
    if (qobject_cast<MixerInput*>(strip))
        return QStringLiteral("Event");
    if (qobject_cast<MixerVCA*>(strip))
        return QStringLiteral("VCA");
    if (entity == QLatin1String("MixerMaster"))
        return QStringLiteral("Master");
    if (entity == QLatin1String("MixerGroup"))
        return QStringLiteral("Group");
    return QString();
}
