#pragma once

#include "Controls/ControlContext.h"

#include <QGraphicsWidget>

class AudioTrack;
class AudioTrackGraphicsWidget;
class AutomationTrackContainerGraphicsWidget;
class FadingGraphicsItem;

// Fades the item with the mixer strip of the track, as it is now and as it changes.
void fadeWithStripOf(AudioTrack* track, FadingGraphicsItem* item);

// One row of the audio track area: an audio track's lane over the lanes of its automation
// tracks, faded as a whole while the track's mixer strip is faded out.
class AudioAutomationPairGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    AudioAutomationPairGraphicsWidget(AudioTrackGraphicsWidget* trackWidget, QGraphicsItem* parent = nullptr);

    AudioTrack* audioTrack() const;
    AudioTrackGraphicsWidget* trackWidget() const { return mTrackWidget; }
    AutomationTrackContainerGraphicsWidget* automationContainer() const { return mAutomationContainer; }
    FadingGraphicsItem* fadingItem() const { return mFadingItem; }
    void setHighlighted(bool highlighted);

public slots:
    void resizeFadingItem();
    void setAutomationTracksVisible(bool visible);

private:
    AudioTrackGraphicsWidget* mTrackWidget;
    AutomationTrackContainerGraphicsWidget* mAutomationContainer;
    FadingGraphicsItem* mFadingItem;
};
