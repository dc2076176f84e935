#pragma once

#include "Controls/ControlContext.h"
#include "EventEditor/Retained.h"

#include <QGraphicsWidget>

class AudioTrack;
class ButtonControl;
class MixerStrip;
class QGraphicsGridLayout;
class SimpleLabelGraphicsItem;

// The name block of an audio track's head: the track's name (edited in place on a double click
// where the track has a name of its own), the kind of strip it follows below it, and the button
// that reveals the track's automation lanes, shown while the track has any.
class AudioTrackHeadLabel : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    AudioTrackHeadLabel(AudioTrack* track, QGraphicsItem* parent = nullptr);
    ~AudioTrackHeadLabel() override;

    AudioTrack* track() const { return mTrack; }
    SimpleLabelGraphicsItem* nameLabel() const { return mNameLabel; }
    SimpleLabelGraphicsItem* kindLabel() const { return mKindLabel; }
    ButtonControl* revealButton() const { return mRevealButton; }

    // What the name label shows: "Master" for a master track, an event's or a snapshot's; for a
    // snapshot's or a profiler's track the project strip it follows, an event's input by the
    // event's folder path and name, a bus by its groups and name; otherwise the track's name.
    static QString nameText(AudioTrack* track);
    // The kind of strip the track follows: "Return", "Event", "VCA", and for the project's own
    // master and group buses "Master" and "Group"; nothing otherwise (an event's group and
    // master tracks).
    static QString kindText(AudioTrack* track);
    // The project strip a snapshot's or a profiler's track follows; null for other tracks.
    static MixerStrip* followedStrip(AudioTrack* track);

    // Places the kind label (shown above 60 pixels) and the reveal button (under the names
    // above 44 pixels, beside the name below) for a head of that height.
    void updateLayoutForHeight(int height);

public slots:
    void updateAutomationRevealButtonVisible();

protected:
    void updateBulkEditModel(BulkEditModel* model) override;

private slots:
    void updateNameText();

private:
    Retained<AudioTrack> mTrack;
    SimpleLabelGraphicsItem* mNameLabel = nullptr;
    SimpleLabelGraphicsItem* mKindLabel = nullptr;
    ButtonControl* mRevealButton = nullptr;
    QGraphicsGridLayout* mGrid = nullptr;
};
