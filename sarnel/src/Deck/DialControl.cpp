/*
 * Ties a property accessor to a rotary dial in both directions. Changes of the property come in
 * through the updateControl overrides and are pushed to the dial, while the dial's signals go back
 * through the connections made in connectDialGraphics. DialControl reaches the dial only through
 * the virtual dialGraphicsWidget(), so a subclass must create it before connecting.
 * DeckDialControl does so and adds a caption and an editable value, and the two functions at the
 * end build such a control and bind it.
 */
#include "Deck/DialControl.h"

#include "AppStyleProperties.h"
#include "AutomatablePropertyAccessor.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ControlSurfaces/PropertyBindingDelegate.h"
#include "Framework/SelectionTint.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/NumericPropertyDescriptor.h"
#include "Model/RandomizerModulator.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"

#include <QFontMetricsF>
#include <QGraphicsLinearLayout>
#include <QPainter>

namespace {

// A null accessor, or one that is not automatable, fails the cast and counts as having no
// randomizer.
bool hasRandomizer(PropertyAccessor* accessor)
{
    auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(accessor);
    if (!automatable)
        return false;
    for (Modulator* modulator : automatable->modulators()) {
        if (qobject_cast<RandomizerModulator*>(modulator))
            return true;
    }
    return false;
}

QFont captionFont(const QFont& font)
{
    QFont caption = font;
    caption.setPixelSize(10);
    return caption;
}

} // namespace

DialControl::DialControl(QGraphicsItem* parent)
    : SinglePropertyControlGraphicsWidget(parent)
{
}

// The registry must drop this source before it is gone. The subclass part is already destroyed at
// this point, so nothing called from here may rely on dialGraphicsWidget().
DialControl::~DialControl()
{
    ControlSurfaceBindableRegistry::instance()->removeSource(this);
}

// The dial is not checked for null, so it has to exist already. A second call would double the
// connections and apply each edit twice.
void DialControl::connectDialGraphics()
{
    DialGraphicsWidget* dial = dialGraphicsWidget();
    connect(dial, &DialGraphicsWidget::mousePressed, this, &DialControl::beginValueChange);
    connect(dial, &DialGraphicsWidget::doubleClicked, this, &DialControl::resetValue);
    connect(dial, &DialGraphicsWidget::valueChanged, this, &DialControl::applyDialValueChange);
    connect(dial, &DialGraphicsWidget::modulationPercentageEdited, this, &DialControl::applyModulationChange);
}

// Anything but a float descriptor makes the dial step in whole numbers; without an accessor it
// stays continuous.
void DialControl::applyWholeNumberMode(PropertyAccessor* accessor)
{
    if (DialGraphicsWidget* dial = dialGraphicsWidget())
        dial->setIntegerValued(accessor && !qobject_cast<FloatPropertyDescriptor*>(accessor->descriptor()));
}

// The stepping mode is set first, so that any update the base class triggers while taking the
// accessor finds the dial ready.
void DialControl::setPropertyAccessor(PropertyAccessor* accessor)
{
    applyWholeNumberMode(accessor);
    SinglePropertyControlGraphicsWidget::setPropertyAccessor(accessor);
}

// The value is passed on as a float even in whole-number mode; no conversion to the property's
// type happens here.
void DialControl::applyDialValueChange(float value)
{
    applyValueChange(QVariant(value));
}

// The variant is read as a float, so true becomes 1 and an invalid variant becomes 0.
void DialControl::updateControlValue(const QVariant& value)
{
    if (DialGraphicsWidget* dial = dialGraphicsWidget())
        dial->setValue(value.toFloat());
}

// Curve and origin are set before the value, so the dial receives the value with its new scale in
// place. A descriptor that is not numeric clears the curve and puts the arc's origin at 0.
void DialControl::updateControlForDescriptorChange()
{
    DialGraphicsWidget* dial = dialGraphicsWidget();
    PropertyAccessor* accessor = propertyAccessor();
    if (dial) {
        auto* numeric = accessor ? qobject_cast<NumericPropertyDescriptor*>(accessor->descriptor()) : nullptr;
        dial->setCurveStrategy(numeric ? numeric->controlCurve() : CurveStrategyPointer());
        dial->setArcOriginValue(numeric ? numeric->originValue() : 0.0f);
    }
    updateControlValue(accessor ? accessor->value() : QVariant());
}

void DialControl::updateControlForReadOnlyChanged(bool readOnly)
{
    if (DialGraphicsWidget* dial = dialGraphicsWidget())
        dial->setReadOnly(readOnly);
}

void DialControl::updateControlForAutomationTrackAdded(AutomationTrack* track)
{
    Q_UNUSED(track);
    if (DialGraphicsWidget* dial = dialGraphicsWidget())
        dial->setAutomated(true);
}

void DialControl::updateControlForAutomationTrackRemoved(AutomationTrack* track)
{
    Q_UNUSED(track);
    if (DialGraphicsWidget* dial = dialGraphicsWidget())
        dial->setAutomated(false);
}

void DialControl::updateControlForAutoMappingChanged(bool enabled)
{
    if (DialGraphicsWidget* dial = dialGraphicsWidget())
        dial->setAutoMapped(enabled);
}

// The ring is worked out afresh from the accessor's modulators instead of from the one just added
// or removed. If one of two randomizers goes, the ring stays on. This relies on modulators() being
// up to date when the notification arrives.
void DialControl::updateRandomizerRing()
{
    if (DialGraphicsWidget* dial = dialGraphicsWidget())
        dial->setModulated(hasRandomizer(propertyAccessor()));
}

void DialControl::updateControlForModulatorAdded(Modulator* modulator)
{
    Q_UNUSED(modulator);
    updateRandomizerRing();
}

void DialControl::updateControlForModulatorRemoved(Modulator* modulator)
{
    Q_UNUSED(modulator);
    updateRandomizerRing();
}

void DialControl::updateControlForTotalModulationPercentageChanged(float percentage)
{
    if (DialGraphicsWidget* dial = dialGraphicsWidget())
        dial->setModulationPercentage(percentage);
}

void DialControl::updateControlForTotalModulationRangeChanged(float minimum, float maximum)
{
    if (DialGraphicsWidget* dial = dialGraphicsWidget())
        dial->setModulationRange(minimum, maximum);
}

void DialControl::updateControlForScopeChanged(bool scopedIn)
{
    if (DialGraphicsWidget* dial = dialGraphicsWidget())
        dial->setInScope(scopedIn);
}

// Without an accessor an empty list is sent, which replaces values left from an earlier one.
void DialControl::updateControlForAnalogousValuesChanged()
{
    PropertyAccessor* accessor = propertyAccessor();
    if (DialGraphicsWidget* dial = dialGraphicsWidget())
        dial->setAnalogousValues(accessor ? accessor->analogousValues() : QList<QVariant>());
}

// The position is in this control's coordinates and is mapped to the dial's before the test. The
// caption and the value text therefore do not count, but the corners of the dial's rectangle
// outside its round face do.
bool DialControl::displayAutomationMenuForMousePosition(const QPointF& position)
{
    DialGraphicsWidget* dial = dialGraphicsWidget();
    if (!dial)
        return false;
    const QPointF inDial = dial->mapFromItem(this, position);
    return dial->rect().contains(inDial);
}

ControlSurfaceBindableRenderer* DialControl::renderer() const
{
    return dialGraphicsWidget();
}

QObject* DialControl::createBindingDelegate()
{
    return createPropertyBindingDelegate(propertyAccessor());
}

// The comparison uses the accessor held now, so the answer for the same binding can change after
// setPropertyAccessor.
bool DialControl::isBoundTo(QObject* binding) const
{
    return isPropertyBindingFor(binding, propertyAccessor());
}

DeckCaptionLabel::DeckCaptionLabel(QGraphicsItem* parent)
    : SimpleLabelGraphicsItem(parent)
{
    setLabelFont(captionFont(labelFont()));
    setColor(styleColor(QStringLiteral("Deck.Caption.Color")));
}

QPainterPath DeckCaptionLabel::highlightShape() const
{
    QPainterPath path;
    path.addRect(rect());
    return path;
}

void DeckCaptionLabel::paintHighlight(QPainter& painter)
{
    // The overlay shows the caption itself over its shade.
    painter.save();
    paintText(&painter, rect());
    painter.restore();
}

// Without a usable number in the style table the diameter is 0. A size of 3 matches neither named
// case and takes the small key.
int DeckDialControl::dialDiameter(int size)
{
    const char* key = size == Large ? "MixerDialSizeLarge"
        : size == ExtraLarge        ? "MixerDialSizeExtraLarge"
                                    : "MixerDialSizeSmall";
    return appStyleStringOr(QString::fromLatin1(key), QStringLiteral("0")).toInt();
}

DeckDialControl::DeckDialControl(const QColor& bezelColor, int size, QGraphicsItem* parent)
    : DialControl(parent)
{
    const int diameter = dialDiameter(size);
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    // The caption is a child of a holder instead of an item of the layout, so a long name can
    // overhang on both sides without widening the control.
    mCaptionHolder = new QGraphicsWidget;
    mCaptionHolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mCaption = new DeckCaptionLabel(mCaptionHolder);
    layout->addItem(mCaptionHolder);
    layout->setAlignment(mCaptionHolder, Qt::AlignHCenter);

    auto* spacer = new QGraphicsWidget;
    spacer->setPreferredHeight(4);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addItem(spacer);

    mDial = new DialGraphicsWidget(bezelColor);
    mDial->setPreferredSize(diameter, diameter);
    // The dial's widget may grow sideways with the control, but its height stays at the diameter.
    mDial->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addItem(mDial);
    // This has to wait until mDial is set, since the connections are made on it.
    connectDialGraphics();

    mValueLabel = new EditableSimpleLabelGraphicsItem;
    // The value text copies the caption's font and colour, so the caption must be created first.
    mValueLabel->setLabelFont(mCaption->labelFont());
    mValueLabel->setColor(mCaption->color());
    layout->addItem(mValueLabel);
    setLayout(layout);
    updateCaptionLabelPosition();
}

// This calls the base of DialControl directly, skipping DialControl's own version, and so has to
// set the whole-number mode itself. The value text gets the same accessor. The closing update
// loads curve, value and caption, and empties the caption when there is no accessor.
void DeckDialControl::setPropertyAccessor(PropertyAccessor* accessor)
{
    mValueLabel->setPropertyAccessor(accessor);
    applyWholeNumberMode(accessor);
    SinglePropertyControlGraphicsWidget::setPropertyAccessor(accessor);
    updateControlForDescriptorChange();
}

void DeckDialControl::updateControlForDescriptorChange()
{
    DialControl::updateControlForDescriptorChange();
    PropertyAccessor* accessor = propertyAccessor();
    updateDisplayName(accessor ? accessor->displayName() : QString());
}

void DeckDialControl::updateDisplayName(const QString& name)
{
    // A caption that neither elides nor limits its characters is made as wide as its text.
    // Otherwise the width set earlier stays, which is what setWidenedCaption depends on.
    if (mCaption->elideMode == Qt::ElideNone && mCaption->maximumCharacters < 0)
        mCaption->setPreferredWidth(QFontMetricsF(mCaption->labelFont()).horizontalAdvance(name));
    mCaption->setText(name);
    mCaption->adjustSize();
    updateCaptionLabelPosition();
}

// The holder is only 1 wide and centred, and the caption is shifted left by half its width: a
// caption 40 wide starts at -20 and ends at 20 around the holder's left edge. This must run again
// whenever the caption's size changes.
void DeckDialControl::updateCaptionLabelPosition()
{
    const QSizeF caption = mCaption->effectiveSizeHint(Qt::PreferredSize);
    mCaptionHolder->setPreferredSize(1, caption.height());
    mCaption->setPos(-caption.width() / 2.0, 0);
}

// A control preferring 50 becomes 66 wide and its caption gets the same 66. The elide mode must
// change before updateDisplayName, which would otherwise measure the text and undo the width. Each
// further call adds another 16.
void DeckDialControl::setWidenedCaption()
{
    setPreferredWidth(effectiveSizeHint(Qt::PreferredSize).width() + 16);
    mCaption->elideMode = Qt::ElideMiddle;
    mCaption->setPreferredWidth(preferredWidth());
    updateDisplayName(mCaption->text());
}

// A null object gives a dial without an accessor.
DeckDialControl* createDeckDialControl(
    PropertyAccessorInterface* object, const QByteArray& propertyName, const QColor& bezelColor, int size)
{
    auto* control = new DeckDialControl(bezelColor, size);
    control->setPropertyAccessor(object ? object->createPropertyAccessor(propertyName, nullptr) : nullptr);
    return control;
}

// An object that is both a QObject and a PropertyAccessorInterface fits both overloads equally, so
// the caller must cast it to choose the accessor type.
DeckDialControl* createDeckDialControl(
    QObject* object, const QByteArray& propertyName, const QColor& bezelColor, int size)
{
    auto* control = new DeckDialControl(bezelColor, size);
    control->setPropertyAccessor(object ? new PropertyAccessor(object, propertyName) : nullptr);
    return control;
}
