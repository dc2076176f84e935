/*
 * Builds the block of name, kind and reveal button in an audio track's head. The constructor
 * decides once whether the name follows a mixer strip, is fixed or is edited in place, and
 * connects the signals that choice needs. The static text functions hold the naming rules and need
 * no label, so the head can use them as well. Later, updateLayoutForHeight moves the button and
 * shows or hides the kind, while the track's signals for added and removed automation decide
 * whether the button is visible.
 */
#include "EventEditor/AudioTrackHeadLabel.h"

#include "AppStyleProperties.h"
#include "Commands/EffectCommands.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckControls.h"
#include "Entity.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationTrack.h"
#include "Model/GroupTrack.h"
#include "Model/MixerBus.h"
#include "Model/MixerInput.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/SnapshotTrack.h"
#include "Model/WorkspaceItem.h"
#include "Profiler/ProfilerTrack.h"
#include "PropertyAccessor.h"

#include <QGraphicsGridLayout>

#include <limits>

namespace {

constexpr int NameRow = 0;
constexpr int KindRow = 1;
// Holds no item: it takes up the spare height between the labels and the button.
constexpr int StretchRow = 2;
constexpr int ButtonRow = 3;

void setUpLabel(SimpleLabelGraphicsItem* label, bool bold, Qt::TextElideMode elide)
{
    QFont font = label->labelFont();
    font.setPixelSize(12);
    if (!bold)
        font.setWeight(50);
    label->setLabelFont(font);
    label->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    label->elideMode = elide;
    label->setColor(styleColor(QStringLiteral("EventEditor.MultiTrack.TrackHead.NameText")));
    // A text longer than its room is elided. The smallest head (28 pixels) leaves the name less
    // than its font's line height; the centred text may then reach into the margins.
    label->setMinimumSize(0, 0);
}

// A hidden item takes no room in the grid.
void showSized(QGraphicsWidget* item, bool shown)
{
    item->setVisible(shown);
    // A size of -1 drops an explicit setting, so the item's own size hint counts again; a
    // preferred height set earlier is lost with it.
    item->setPreferredSize(shown ? QSizeF(-1, -1) : QSizeF(0, 0));
    item->setMinimumSize(shown ? QSizeF(-1, -1) : QSizeF(0, 0));
    item->setMaximumSize(shown ? QSizeF(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : QSizeF(0, 0));
}

} // namespace

AudioTrackHeadLabel::AudioTrackHeadLabel(AudioTrack* track, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mTrack(track)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    // A press anywhere on the block but the button goes on to the head, which selects the track.
    setAcceptedMouseButtons(Qt::NoButton);
    mGrid = new QGraphicsGridLayout(this);
    mGrid->setContentsMargins(4, 4, 4, 3);
    mGrid->setSpacing(3);

    MixerStrip* strip = followedStrip(track);
    const bool followsStrip = qobject_cast<MixerInput*>(strip) || qobject_cast<MixerBus*>(strip);
    const bool master = qobject_cast<MasterTrack*>(track) || qobject_cast<SnapshotMasterTrack*>(track);
    // For a followed event or bus, a master or a missing track the text is not a name the track
    // could edit, so the label is a plain one.
    if (followsStrip || master || !track) {
        mNameLabel = new SimpleLabelGraphicsItem(this);
        // A path is cut at its left end, so the item's own name at the right stays readable.
        setUpLabel(mNameLabel, true, followsStrip ? Qt::ElideLeft : Qt::ElideMiddle);
        if (auto* input = qobject_cast<MixerInput*>(strip)) {
            if (auto* event = qobject_cast<WorkspaceItem*>(input->eventObject())) {
                connect(event, &WorkspaceItem::pathChanged, this, &AudioTrackHeadLabel::updateNameText);
                connect(event, &WorkspaceItem::nameChanged, this, &AudioTrackHeadLabel::updateNameText);
            }
        } else if (auto* bus = qobject_cast<MixerBus*>(strip)) {
            connect(bus, &MixerBus::pathChanged, this, &AudioTrackHeadLabel::updateNameText);
            connect(bus, &MixerStrip::nameChanged, this, &AudioTrackHeadLabel::updateNameText);
        }
        // The signals report later changes only; the first text is set here.
        updateNameText();
    } else {
        auto* editable = new EditableSimpleLabelGraphicsItem(this);
        setUpLabel(editable, true, Qt::ElideMiddle);
        // The accessor ties the label to the track's name property, so this branch connects
        // nothing to updateNameText.
        editable->setPropertyAccessor(track->createPropertyAccessor("name", nullptr));
        mNameLabel = editable;
    }
    mGrid->addItem(mNameLabel, NameRow, 0, Qt::AlignLeft | Qt::AlignVCenter);

    mKindLabel = new SimpleLabelGraphicsItem(kindText(track), this);
    setUpLabel(mKindLabel, false, Qt::ElideRight);
    mKindLabel->setColor(styleColor(QStringLiteral("EventEditor.MultiTrack.TrackHead.KindText")));
    mGrid->addItem(mKindLabel, KindRow, 0, Qt::AlignLeft | Qt::AlignVCenter);

    mRevealButton = new ButtonControl(styleIcon(QStringLiteral("EventEditor.MultiTrack.LogicTracks.RevealButton")), false, this);
    mRevealButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mRevealButton->setPreferredHeight(10);
    addChild(mRevealButton);
    if (track) {
        mRevealButton->setPropertyAccessor(track->createPropertyAccessor("uiAutomationTracksVisible", nullptr));
        connect(track, &AudioTrack::automationTrackInserted, this, &AudioTrackHeadLabel::updateAutomationRevealButtonVisible);
        connect(track, &AudioTrack::automationTrackRemoved, this, &AudioTrackHeadLabel::updateAutomationRevealButtonVisible);
    }
    updateAutomationRevealButtonVisible();
    // Puts the button into its first cell. Without a track the block is laid out as for the
    // smallest head.
    updateLayoutForHeight(track ? track->uiTrackHeight() : 28);
}

AudioTrackHeadLabel::~AudioTrackHeadLabel() = default;

MixerStrip* AudioTrackHeadLabel::followedStrip(AudioTrack* track)
{
    // A null track fails both casts and ends in null, so callers need no check of their own.
    if (auto* profiled = qobject_cast<ProfilerTrack*>(track))
        return profiled->mixerStrip();
    if (auto* snapshot = qobject_cast<SnapshotTrack*>(track))
        return snapshot->mixerStrip();
    return nullptr;
}

QString AudioTrackHeadLabel::nameText(AudioTrack* track)
{
    MixerStrip* strip = followedStrip(track);
    if (auto* input = qobject_cast<MixerInput*>(strip)) {
        // An input whose event object is not a workspace item falls through to the rules below.
        if (auto* event = qobject_cast<WorkspaceItem*>(input->eventObject()))
            return itemPathWithName(event);
    }
    if (auto* bus = qobject_cast<MixerBus*>(strip))
        return busPathText(bus);
    if (qobject_cast<MasterTrack*>(track) || qobject_cast<SnapshotMasterTrack*>(track))
        return QStringLiteral("Master");
    return track ? track->name() : QString();
}

QString AudioTrackHeadLabel::kindText(AudioTrack* track)
{
    // What mixerStripOf finds for the track goes first; the followed strip is only the fallback.
    MixerStrip* strip = track ? mixerStripOf(track) : nullptr;
    if (!strip)
        strip = followedStrip(track);
    const QString entity = strip && strip->entity() ? strip->entity()->name() : QString();
    if (qobject_cast<MixerReturn*>(strip))
        return QStringLiteral("Return");
    if (qobject_cast<MixerInput*>(strip))
        return QStringLiteral("Event");
    if (qobject_cast<MixerVCA*>(strip))
        return QStringLiteral("VCA");
    // Master and group are told apart by the name of the strip's entity; a strip with another
    // entity name gets no kind text.
    if (entity == QLatin1String("MixerMaster"))
        return QStringLiteral("Master");
    if (entity == QLatin1String("MixerGroup"))
        return QStringLiteral("Group");
    return QString();
}

void AudioTrackHeadLabel::updateNameText()
{
    mNameLabel->setText(nameText(mTrack));
}

void AudioTrackHeadLabel::updateAutomationRevealButtonVisible()
{
    const bool any = mTrack && !mTrack->automationTracks().isEmpty();
    showSized(mRevealButton, any);
    // showSized has just reset the preferred height, so it has to be set again.
    if (any)
        mRevealButton->setPreferredHeight(10);
}

// Both limits are exclusive: at 44 the button still sits beside the name, at 60 the kind is still
// hidden, and a height of 50 gives the button its own row but shows no kind.
void AudioTrackHeadLabel::updateLayoutForHeight(int height)
{
    showSized(mKindLabel, height > 60);
    // The first layout finds the button in no cell yet.
    for (int i = 0; i < mGrid->count(); ++i) {
        if (mGrid->itemAt(i) == mRevealButton) {
            // The button has to leave its old cell before it gets a new one, or the grid would
            // hold it twice.
            mGrid->removeAt(i);
            break;
        }
    }
    if (height > 44) {
        // The empty row takes all the spare height, which presses the labels to the top and the
        // button to the bottom.
        mGrid->setRowStretchFactor(StretchRow, std::numeric_limits<int>::max());
        mGrid->addItem(mRevealButton, ButtonRow, 0, Qt::AlignLeft | Qt::AlignBottom);
    } else {
        mGrid->setRowStretchFactor(StretchRow, 0);
        mGrid->addItem(mRevealButton, NameRow, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    mGrid->invalidate();
}

void AudioTrackHeadLabel::updateBulkEditModel(BulkEditModel* model)
{
    // The name field takes part in renames of a multi-selection.
    if (auto* editable = qobject_cast<EditableSimpleLabelGraphicsItem*>(mNameLabel)) {
        // A label that is not editable has no accessor and takes no part.
        if (PropertyAccessor* accessor = editable->propertyAccessor())
            accessor->setBulkEditModel(model);
    }
}
