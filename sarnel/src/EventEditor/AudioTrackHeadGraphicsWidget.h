#pragma once

#include "EventEditor/TrackHeadsGraphicsView.h"

class AudioTrack;
class MixerStrip;

// The base of the heads of audio tracks (bus and profiler tracks): the track head's background
// in the audio head's colours, repainted when the track's colour or name changes.
class AudioTrackHeadGraphicsWidget : public TrackHeadGraphicsWidget
{
    Q_OBJECT
public:
    AudioTrackHeadGraphicsWidget(AudioTrack* track, QGraphicsItem* parent = nullptr);

    AudioTrack* audioTrack() const;
    QColor backgroundColor() const override;
    // A master track's head, an event's or a snapshot's, reads "Master"; a snapshot's or a
    // profiler's track names the project strip it follows: an event's input by the event's folder
    // path and name, a bus by its groups and name. Any other head reads its track's name.
    QString labelText() const override;
    // The kind of strip the track follows: "Return", "Event", "VCA", and for the project's own
    // master and group buses "Master" and "Group"; nothing otherwise (an event's group and master
    // tracks).
    QString kindText() const override;

public slots:
    void update() { QGraphicsWidget::update(); }

private:
    // The project strip a snapshot's or a profiler's track follows; null for other tracks.
    MixerStrip* followedStrip() const;
};
