#pragma once

#include "EventEditor/TrackHeadsGraphicsView.h"

class AudioTrack;
class AudioTrackHeadLabel;
class QGraphicsLinearLayout;

// The base of the heads of audio tracks (bus and profiler tracks): the track head's background
// in the audio head's colours, repainted when the track's colour changes, and the name block.
class AudioTrackHeadGraphicsWidget : public TrackHeadGraphicsWidget
{
    Q_OBJECT
public:
    AudioTrackHeadGraphicsWidget(AudioTrack* track, QGraphicsItem* parent = nullptr);

    AudioTrack* audioTrack() const;
    QColor backgroundColor() const override;
    // The name block; null until the kind made its row.
    AudioTrackHeadLabel* label() const { return mLabel; }
    // What the name block's two labels read.
    QString labelText() const override;
    QString kindText() const override;

public slots:
    void update() { QGraphicsWidget::update(); }

protected:
    // The head's row layout (margins 6, 4, 6, 4, spacing 3), set on the head, holding first the
    // name block, a child context client of the head.
    QGraphicsLinearLayout* createLabelRow();

private:
    AudioTrackHeadLabel* mLabel = nullptr;
};
