#pragma once

#include "Controls/ControlContext.h"

#include <QGraphicsWidget>

class AudioTrack;
class AudioTrackHeadGraphicsWidget;
class AutomationTrackHeadContainerGraphicsWidget;
class FadingGraphicsItem;

// One row of the heads column: an audio track's head over the heads of its automation tracks,
// drawn as one block rounded at its outer left corners, and faded as a whole while the track's
// mixer strip is faded out.
class AudioAutomationTrackHeadPairGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    AudioAutomationTrackHeadPairGraphicsWidget(AudioTrackHeadGraphicsWidget* head, QGraphicsItem* parent = nullptr);

    AudioTrack* audioTrack() const;
    AudioTrackHeadGraphicsWidget* trackHead() const { return mTrackHead; }
    AutomationTrackHeadContainerGraphicsWidget* automationHeadContainer() const { return mAutomationHeadContainer; }
    FadingGraphicsItem* fadingItem() const { return mFadingItem; }
    void setHighlighted(bool highlighted);

public slots:
    void setAutomationTracksVisible(bool visible);
    void resizeFadingItem();
    void resetCorners();

private:
    AudioTrackHeadGraphicsWidget* mTrackHead;
    AutomationTrackHeadContainerGraphicsWidget* mAutomationHeadContainer;
    FadingGraphicsItem* mFadingItem;
};
