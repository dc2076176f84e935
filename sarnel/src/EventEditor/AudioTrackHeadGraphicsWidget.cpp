/*
 * Paints and lays out the head of an audio track: the background follows the highlight state, and
 * the name and kind texts come from the name block once createLabelRow has built it, or straight
 * from the track before that.
 */
#include "EventEditor/AudioTrackHeadGraphicsWidget.h"

#include "AppStyleProperties.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "EventEditor/AudioTrackHeadLabel.h"
#include "Framework/SelectionTint.h"
#include "Model/AudioTrack.h"

#include <QGraphicsLinearLayout>

AudioTrackHeadGraphicsWidget::AudioTrackHeadGraphicsWidget(AudioTrack* track, QGraphicsItem* parent)
    : TrackHeadGraphicsWidget(track, parent)
{
    // A head without a track has no colour signal to follow.
    if (track)
        connect(track, &AudioTrack::colorChanged, this, &AudioTrackHeadGraphicsWidget::update);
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
    // A head can be asked for its text before its row exists; the track's own text rule then
    // answers.
    return mLabel ? mLabel->nameLabel()->text() : AudioTrackHeadLabel::nameText(audioTrack());
}

QString AudioTrackHeadGraphicsWidget::kindText() const
{
    return mLabel ? mLabel->kindLabel()->text() : AudioTrackHeadLabel::kindText(audioTrack());
}

QGraphicsLinearLayout* AudioTrackHeadGraphicsWidget::createLabelRow()
{
    mLabel = new AudioTrackHeadLabel(audioTrack(), this);
    addChild(mLabel);
    auto* row = new QGraphicsLinearLayout(Qt::Horizontal);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(3);
    row->addItem(mLabel);
    setLayout(row);
    return row;
}
