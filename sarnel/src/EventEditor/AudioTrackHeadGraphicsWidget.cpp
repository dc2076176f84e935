#include "EventEditor/AudioTrackHeadGraphicsWidget.h"

#include "Framework/SelectionTint.h"
#include "Model/AudioTrack.h"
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
    return TrackHeadGraphicsWidget::labelText();
}
