/*
 * Builds the head of a bus, master or snapshot master track, with the same controls laid out
 * twice: a column for tall tracks and a compact row for low ones. The constructor fills both
 * containers once from the kind of track, and from then on a height change only switches which one
 * is shown. The two sets stay in agreement through the model, since both act on the same object
 * and property. Containers must exist before controls are added, and the first height update comes
 * last.
 */
#include "EventEditor/BusTrackHeadGraphicsWidget.h"

#include "AppStyleProperties.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/DeckControls.h"
#include "Deck/VerticalGraphicsLayout.h"
#include "EventEditor/AudioTrackHeadLabel.h"
#include "EventEditor/TrackMeter.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Model/AudioTrack.h"
#include "Model/Event.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/MixerBus.h"
#include "Model/MixerMaster.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotTrack.h"
#include "PropertyAccessor.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include <QGraphicsLinearLayout>

namespace {

// Text that is not a plain integer gives 0, so a style value such as "24px" would shrink whatever
// is sized by it to nothing.
int styleInteger(const QString& key)
{
    return appStyleString(key).toInt();
}

// The layout has no owner until the caller passes it to setLayout. The methods that add controls
// cast a container's layout to QGraphicsLinearLayout unchecked, so both containers must get theirs
// from here.
QGraphicsLinearLayout* containerLayout(Qt::Orientation orientation)
{
    auto* layout = new QGraphicsLinearLayout(orientation);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(2);
    return layout;
}

// Keys the button map: "solo" stays "solo" for the column and becomes "solo.Compact" for the row,
// so the two buttons of one kind do not replace each other.
QString buttonName(const QString& kind, bool compact)
{
    return kind + (compact ? QStringLiteral(".Compact") : QString());
}

} // namespace

TrackHeadDialControl::TrackHeadDialControl(
    PropertyAccessorInterface* object, const QByteArray& propertyName, QGraphicsItem* parent)
    : DialControl(parent)
{
    const int size = styleInteger(QStringLiteral("MixerDialSizeTiny"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    setPreferredWidth(size);
    auto* layout = new VerticalGraphicsLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setLayout(layout);

    mDial = new DialGraphicsWidget(styleColor(QStringLiteral("MixerDialBezel.GainParameterColor")));
    mDial->setTrackWidth(styleInteger(QStringLiteral("MixerDialBezelTiny")));
    mDial->setPreferredSize(size, size);
    mDial->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    layout->addItem(mDial);
    connectDialGraphics();

    // The font set here is also the one measured for the control's width below, so the two must
    // change together. With a dial size of 28 and a caption 41.3 wide, the width is max(28, 42 +
    // 2) = 44.
    mValueLabel = new EditableSimpleLabelGraphicsItem;
    QFont font = mValueLabel->labelFont();
    font.setPixelSize(10);
    mValueLabel->setLabelFont(font);
    mValueLabel->setColor(styleColor(QStringLiteral("EventEditor.MultiTrack.TrackHead.ValueText")));
    mValueLabel->maximumCharacters = 8;
    mValueLabel->tooltipMode = SimpleLabelGraphicsItem::NeverTooltip;
    layout->addItem(mValueLabel);
    // The caption under the dial reads whole at its widest ("-80.0 dB"), so the control is as
    // wide as the dial or the caption, whichever is wider.
    setPreferredWidth(std::max<qreal>(size, std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("-80.0 dB"))) + 2));

    // Dial and caption share one accessor and so stand for the same property; without an object
    // both receive null.
    PropertyAccessor* accessor = object ? object->createPropertyAccessor(propertyName, nullptr) : nullptr;
    mValueLabel->setPropertyAccessor(accessor);
    DialControl::setPropertyAccessor(accessor);
}

BusTrackHeadGraphicsWidget::BusTrackHeadGraphicsWidget(AudioTrack* track, QGraphicsItem* parent)
    : AudioTrackHeadGraphicsWidget(track, parent)
{
    mControlsColumn = new QGraphicsWidget(this);
    mControlsColumn->setLayout(containerLayout(Qt::Vertical));
    mControlsColumn->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    mCompactControlsRow = new QGraphicsWidget(this);
    mCompactControlsRow->setLayout(containerLayout(Qt::Horizontal));
    mCompactControlsRow->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);

    QGraphicsLinearLayout* layout = createLabelRow();
    layout->addItem(mControlsColumn);
    layout->addItem(mCompactControlsRow);
    layout->setAlignment(mCompactControlsRow, Qt::AlignTop);

    // The order of these calls is the order in the column: buttons on top, then the stretch, then
    // the dial, which the stretch pushes to the bottom.
    addButtons(track);
    static_cast<QGraphicsLinearLayout*>(mControlsColumn->layout())->addStretch(1);
    addValueControls(track);
    mMeterWidget = createTrackMeterWidget(track);
    mMeterWidget->setParentItem(this);
    layout->addItem(mMeterWidget);
    // Picks the container to show from the start. Without a track the height of 28 selects the
    // compact row.
    updateTrackHeight(track ? track->uiTrackHeight() : 28);
}

// Gives null for a kind this head lacks, such as "solo" on a master's head.
SimpleButtonGraphicsWidget* BusTrackHeadGraphicsWidget::button(const QString& kind, bool compact) const
{
    return mButtons.value(buttonName(kind, compact));
}

// Each button is made once per container. A track without a bus, or with another kind of strip,
// gets none.
void BusTrackHeadGraphicsWidget::addButtons(AudioTrack* track)
{
    ManagedObject* strip = track ? track->bus() : nullptr;
    if (auto* master = qobject_cast<MixerMaster*>(strip)) {
        addMonitorButton(master, false);
        addMonitorButton(master, true);
    } else if (auto* bus = qobject_cast<MixerBus*>(strip)) {
        addBoolButton(bus, "isSoloed", QStringLiteral("EventEditor.MultiTrack.TrackHead.SoloButton"), false);
        addBoolButton(bus, "isMuted", QStringLiteral("EventEditor.MultiTrack.TrackHead.MuteButton"), false);
        addBoolButton(bus, "isSoloed", QStringLiteral("Mixer.MixingDesk.MonitorControls.SoloButton"), true);
        addBoolButton(bus, "isMuted", QStringLiteral("Mixer.MixingDesk.MonitorControls.MuteButton"), true);
    }
}

void BusTrackHeadGraphicsWidget::addMonitorButton(MixerMaster* master, bool compact)
{
    auto* button = new SimpleButtonGraphicsWidget(
        styleIcon(QStringLiteral("EventEditor.MultiTrack.TrackHead.MonitorButton")));
    button->setCheckable(true);
    button->setChecked(master->isMonitoringOn());
    // The connection ends when either the master or the button is destroyed, so the lambda does
    // not outlive the pointers it captures.
    connect(button, &SimpleButtonGraphicsWidget::pressed, master, [button, master](bool checked) {
        master->setMonitoringOn(checked);
        // A master without a mixer has no monitoring: the button shows what the model holds.
        button->setChecked(master->isMonitoringOn());
    });
    // Both monitor buttons follow this signal, so pressing the visible one also updates its hidden
    // twin.
    connect(master, &MixerMaster::monitoringOnChanged, button, &SimpleButtonGraphicsWidget::setChecked);
    QGraphicsWidget* container = compact ? mCompactControlsRow : mControlsColumn;
    if (compact)
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    button->setParentItem(container);
    static_cast<QGraphicsLinearLayout*>(container->layout())->addItem(button);
    mButtons.insert(buttonName(QStringLiteral("monitor"), compact), button);
}

void BusTrackHeadGraphicsWidget::addBoolButton(
    MixerStrip* strip, const QByteArray& property, const QString& styleKey, bool compact)
{
    auto* control = new ButtonControl(styleIcon(styleKey), false);
    if (compact)
        control->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    addChild(control);
    control->setPropertyAccessor(strip->createPropertyAccessor(property, nullptr));
    QGraphicsWidget* container = compact ? mCompactControlsRow : mControlsColumn;
    control->setParentItem(container);
    static_cast<QGraphicsLinearLayout*>(container->layout())->addItem(control);
    // Any property other than "isSoloed" is filed as "mute", so a third property needs its own
    // kind here or it would replace the mute button's entry.
    const QString kind = property == "isSoloed" ? QStringLiteral("solo") : QStringLiteral("mute");
    mButtons.insert(buttonName(kind, compact), control->button());
}

void BusTrackHeadGraphicsWidget::addValueControls(AudioTrack* track)
{
    PropertyAccessorInterface* object = nullptr;
    QByteArray property;
    // The snapshot case comes first and is final: a snapshot master without a snapshot gets no
    // value controls, even if it has a bus with a volume.
    if (auto* snapshotMaster = qobject_cast<SnapshotMasterTrack*>(track)) {
        Snapshot* owner = snapshotMaster->snapshot();
        object = owner ? owner->automatableProperties() : nullptr;
        property = "snapshotIntensity";
    } else if (auto* strip = qobject_cast<MixerStrip*>(track ? track->bus() : nullptr)) {
        object = strip;
        property = "volume";
    }
    if (!object)
        return;
    mDial = new TrackHeadDialControl(object, property);
    addChild(mDial);
    mDial->setParentItem(mControlsColumn);
    static_cast<QGraphicsLinearLayout*>(mControlsColumn->layout())->addItem(mDial);

    NumberBoxControl* box = createNumberBoxControl(
        object, property, styleColor(QStringLiteral("MixerDialBezel.GainParameterColor")), 8);
    // A level shows whole with its unit and the space before it ("0.00 dB", "-80.0 dB") inside
    // the box's border, in the number box's own type: the box is at least 36 px, and wider where
    // the font needs it.
    const qreal widest = QFontMetricsF(box->numberBox()->labelFont()).horizontalAdvance(QStringLiteral("-80.0 dB"));
    // A text 45.2 wide gives 46 + 8 = 54; the minimum of 36 decides only for texts up to 28 wide.
    box->setPreferredWidth(std::max<qreal>(36, std::ceil(widest) + 8));
    addChild(box);
    box->setParentItem(mCompactControlsRow);
    static_cast<QGraphicsLinearLayout*>(mCompactControlsRow->layout())->addItem(box);
    mNumberBox = box;
}

// Showing must undo all three sizes set by hiding: -1 clears an explicit preferred or minimum
// size, so the container's layout determines them again.
void BusTrackHeadGraphicsWidget::showContainer(QGraphicsWidget* container, bool shown)
{
    container->setVisible(shown);
    // A hidden container takes no room.
    container->setPreferredSize(shown ? QSizeF(-1, -1) : QSizeF(0, 0));
    container->setMaximumSize(shown ? QSizeF(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : QSizeF(0, 0));
    container->setMinimumSize(shown ? QSizeF(-1, -1) : QSizeF(0, 0));
}

void BusTrackHeadGraphicsWidget::updateTrackHeight(int height)
{
    AudioTrackHeadGraphicsWidget::updateTrackHeight(height);
    if (AudioTrackHeadLabel* name = label())
        name->updateLayoutForHeight(height);
    if (!mControlsColumn)
        return;
    // The two conditions complement each other for whole numbers, so exactly one container shows:
    // 98 gives the row, 99 the column. Change both limits together.
    showContainer(mControlsColumn, height > 98);
    showContainer(mCompactControlsRow, height < 99);
    // Applies the new arrangement at once instead of waiting for the posted layout request.
    if (QGraphicsLayout* own = layout())
        own->activate();
}

