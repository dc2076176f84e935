#include "EventEditor/AudioAutomationTrackHeadPairGraphicsWidget.h"

#include "Controls/FadingGraphicsItem.h"
#include "EventEditor/AudioAutomationPairGraphicsWidget.h"
#include "EventEditor/AudioTrackHeadGraphicsWidget.h"
#include "EventEditor/AutomationLanes.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationTrack.h"

#include <QGraphicsLinearLayout>

#include <limits>

AudioAutomationTrackHeadPairGraphicsWidget::AudioAutomationTrackHeadPairGraphicsWidget(
    AudioTrackHeadGraphicsWidget* head, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mTrackHead(head)
    , mFadingItem(new FadingGraphicsItem(this))
{
    // Over the heads, just below the track rows' overlays.
    mFadingItem->setZValue(std::numeric_limits<int>::max() - 1);
    connect(this, &QGraphicsWidget::geometryChanged, this,
        &AudioAutomationTrackHeadPairGraphicsWidget::resizeFadingItem);
    AudioTrack* track = audioTrack();
    fadeWithStripOf(track, mFadingItem);
    auto* rows = new QGraphicsLinearLayout(Qt::Vertical, this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(1);
    addChild(head);
    head->setParentItem(this);
    rows->addItem(head);
    mAutomationHeadContainer = new AutomationTrackHeadContainerGraphicsWidget(track);
    addChild(mAutomationHeadContainer);
    mAutomationHeadContainer->setParentItem(this);
    rows->addItem(mAutomationHeadContainer);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The heads show while the track's automation is revealed.
    mAutomationHeadContainer->setVisible(track && track->uiAutomationTracksVisible());
    if (track) {
        connect(track, &AudioTrack::uiAutomationTracksVisibleChanged, this,
            &AudioAutomationTrackHeadPairGraphicsWidget::setAutomationTracksVisible);
        // After the container's own connections, so that the heads are in place.
        connect(track, &AudioTrack::automationTrackInserted, this, &AudioAutomationTrackHeadPairGraphicsWidget::resetCorners);
        connect(track, &AudioTrack::automationTrackRemoved, this, &AudioAutomationTrackHeadPairGraphicsWidget::resetCorners);
        connect(track, &AudioTrack::automationTrackMoved, this, &AudioAutomationTrackHeadPairGraphicsWidget::resetCorners);
    }
    resetCorners();
}

AudioTrack* AudioAutomationTrackHeadPairGraphicsWidget::audioTrack() const
{
    return mTrackHead ? mTrackHead->audioTrack() : nullptr;
}

void AudioAutomationTrackHeadPairGraphicsWidget::setHighlighted(bool highlighted)
{
    mTrackHead->setHighlighted(highlighted);
    mAutomationHeadContainer->setHighlighted(highlighted);
}

void AudioAutomationTrackHeadPairGraphicsWidget::setAutomationTracksVisible(bool visible)
{
    mAutomationHeadContainer->setVisible(visible);
    resetCorners();
    // The column sizes itself only when its rows are rebuilt: without this the heads below
    // keep their places under the revealed ones until a later pass.
    settleHeightUpward(this);
}

void AudioAutomationTrackHeadPairGraphicsWidget::resizeFadingItem()
{
    mFadingItem->setRect(boundingRect());
}

void AudioAutomationTrackHeadPairGraphicsWidget::resetCorners()
{
    // The track head and its shown automation heads read as one block rounded at its outer
    // left corners.
    const int count = mAutomationHeadContainer->headCount();
    mTrackHead->setRoundBottomLeftCorner(!(count > 0 && mAutomationHeadContainer->isVisibleTo(this)));
    for (int index = 0; index < count; ++index) {
        TrackHeadGraphicsWidget* head = mAutomationHeadContainer->headAt(index);
        head->setRoundTopLeftCorner(false);
        head->setRoundBottomLeftCorner(index == count - 1);
    }
}
