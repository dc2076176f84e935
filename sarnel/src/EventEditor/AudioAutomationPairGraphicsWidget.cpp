/*
 * Stacks a track's lane and the container of its automation lanes in a vertical layout, under an
 * overlay that fades both. The overlay is a plain child outside the layout, so the row's geometry
 * signal keeps it at the row's size. The track's signal shows and hides the automation lanes, and
 * the mixer strip's signal drives the fade.
 */
#include "EventEditor/AudioAutomationPairGraphicsWidget.h"

#include "Controls/FadingGraphicsItem.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/AutomationLanes.h"
#include "Model/AudioTrack.h"
#include "Model/MixerStrip.h"

#include <QGraphicsLinearLayout>

#include <limits>

void fadeWithStripOf(AudioTrack* track, FadingGraphicsItem* item)
{
    MixerStrip* strip = mixerStripOf(track);
    if (!strip)
        return;
    // With the item as receiver, the connection ends when the item or the strip is destroyed.
    QObject::connect(strip, &MixerStrip::fadedOutChanged, item, &FadingGraphicsItem::setFadedOut);
    // The signal reports later changes only, so a strip that is already faded out is applied here.
    if (strip->isFadedOut())
        item->setFadedOut(true);
}

AudioAutomationPairGraphicsWidget::AudioAutomationPairGraphicsWidget(
    AudioTrackGraphicsWidget* trackWidget, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mTrackWidget(trackWidget)
    , mFadingItem(new FadingGraphicsItem(this))
{
    // Over the lanes and everything on them.
    mFadingItem->setZValue(std::numeric_limits<int>::max());
    // Without this the overlay would keep its first rect while the row grows or shrinks around it.
    connect(this, &QGraphicsWidget::geometryChanged, this, &AudioAutomationPairGraphicsWidget::resizeFadingItem);
    AudioTrack* track = audioTrack();
    fadeWithStripOf(track, mFadingItem);
    auto* rows = new QGraphicsLinearLayout(Qt::Vertical, this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(1);
    addChild(trackWidget);
    trackWidget->setParentItem(this);
    rows->addItem(trackWidget);
    mAutomationContainer = new AutomationTrackContainerGraphicsWidget(track, trackWidget->parameter());
    addChild(mAutomationContainer);
    mAutomationContainer->setParentItem(this);
    rows->addItem(mAutomationContainer);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The lanes show while the track's automation is revealed.
    mAutomationContainer->setVisible(track && track->uiAutomationTracksVisible());
    // A row without a track keeps its automation lanes hidden, as nothing could reveal them.
    if (track)
        connect(track, &AudioTrack::uiAutomationTracksVisibleChanged, this,
            &AudioAutomationPairGraphicsWidget::setAutomationTracksVisible);
}

AudioTrack* AudioAutomationPairGraphicsWidget::audioTrack() const
{
    return mTrackWidget ? mTrackWidget->audioTrack() : nullptr;
}

void AudioAutomationPairGraphicsWidget::setHighlighted(bool highlighted)
{
    mTrackWidget->setHighlighted(highlighted);
    mAutomationContainer->setHighlighted(highlighted);
}

void AudioAutomationPairGraphicsWidget::resizeFadingItem()
{
    mFadingItem->setRect(boundingRect());
}

void AudioAutomationPairGraphicsWidget::setAutomationTracksVisible(bool visible)
{
    mAutomationContainer->setVisible(visible);
    // As the heads' column: the rows below move down at once, clear of the revealed lanes.
    settleHeightUpward(this);
}
