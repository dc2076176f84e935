#pragma once

#include "Deck/DialControl.h"
#include "EventEditor/AudioTrackHeadGraphicsWidget.h"

class AudioTrack;
class DialGraphicsWidget;
class EditableSimpleLabelGraphicsItem;
class SimpleButtonGraphicsWidget;

// The small volume dial of a track head (or the snapshot intensity dial), with its value below.
class TrackHeadDialControl : public DialControl
{
public:
    TrackHeadDialControl(
        PropertyAccessorInterface* object, const QByteArray& propertyName, QGraphicsItem* parent = nullptr);

    DialGraphicsWidget* dialGraphicsWidget() const override { return mDial; }
    EditableSimpleLabelGraphicsItem* valueLabel() const { return mValueLabel; }

private:
    DialGraphicsWidget* mDial;
    EditableSimpleLabelGraphicsItem* mValueLabel;
};

// The head of an event's, a snapshot's or a profiler's audio track: the name block, the mixer
// controls of the strip behind the track (tall from 99 pixels up, a compact row below) and
// the level meter.
class BusTrackHeadGraphicsWidget : public AudioTrackHeadGraphicsWidget
{
    Q_OBJECT
public:
    BusTrackHeadGraphicsWidget(AudioTrack* track, QGraphicsItem* parent = nullptr);

    QGraphicsWidget* controlsColumn() const { return mControlsColumn; }
    QGraphicsWidget* compactControlsRow() const { return mCompactControlsRow; }
    QGraphicsWidget* meterWidget() const { return mMeterWidget; }
    // The value control (null without one) and its number box.
    TrackHeadDialControl* dialControl() const { return mDial; }
    SinglePropertyControlGraphicsWidget* numberBox() const { return mNumberBox; }
    // The solo, mute and monitor buttons of the column and of the row (null where absent).
    SimpleButtonGraphicsWidget* button(const QString& kind, bool compact) const;

public slots:
    void updateTrackHeight(int height) override;

private:
    void addButtons(AudioTrack* track);
    void addValueControls(AudioTrack* track);
    void addMonitorButton(class MixerMaster* master, bool compact);
    void addBoolButton(
        class MixerStrip* strip, const QByteArray& property, const QString& styleKey, bool compact);
    static void showContainer(QGraphicsWidget* container, bool shown);

    QGraphicsWidget* mControlsColumn;
    QGraphicsWidget* mCompactControlsRow;
    QGraphicsWidget* mMeterWidget = nullptr;
    TrackHeadDialControl* mDial = nullptr;
    SinglePropertyControlGraphicsWidget* mNumberBox = nullptr;
    QHash<QString, SimpleButtonGraphicsWidget*> mButtons;
};
