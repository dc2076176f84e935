#pragma once

#include "EventEditor/TrackHeadsGraphicsView.h"

class AudioTrack;

// The base of the heads of audio tracks (bus and profiler tracks): the track head's background
// in the audio head's colours, repainted when the track's colour or name changes.
class AudioTrackHeadGraphicsWidget : public TrackHeadGraphicsWidget
{
    Q_OBJECT
public:
    AudioTrackHeadGraphicsWidget(AudioTrack* track, QGraphicsItem* parent = nullptr);

    AudioTrack* audioTrack() const;
    QColor backgroundColor() const override;
    // A master track's head, an event's or a snapshot's, reads "Master".
    QString labelText() const override;

public slots:
    void update() { QGraphicsWidget::update(); }
};
