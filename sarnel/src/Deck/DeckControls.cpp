/*
 * Connects deck widgets to a single property through the accessor of their base class. In one
 * direction updateControlValue shows the property in the inner widget; in the other, a signal of
 * that widget leads to beginValueChange and then applyValueChange. The number box differs: its
 * widget receives the accessor itself, and the control only begins the change. Controls may be
 * unbound, so the accessor is tested before it is read.
 */
#include "Deck/DeckControls.h"

#include "Controls/ButtonGroup.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/DropdownGraphicsWidget.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Framework/SelectionTint.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"

#include <QGraphicsLinearLayout>
#include <QtEndian>

namespace {

// Captions of the deck's controls: the label font at 10 pixels in the deck's caption colour.
SimpleLabelGraphicsItem* newCaption()
{
    auto* caption = new SimpleLabelGraphicsItem;
    QFont font = caption->labelFont();
    font.setPixelSize(10);
    caption->setLabelFont(font);
    caption->setColor(styleColor(QStringLiteral("Deck.Caption.Color")));
    return caption;
}

QGraphicsLinearLayout* newVerticalLayout(double spacing)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// An unbound control gets an empty caption.
QString displayNameOf(PropertyAccessor* accessor)
{
    return accessor ? accessor->displayName() : QString();
}

} // namespace

DropdownControl::DropdownControl(bool withCaption, QGraphicsItem* parent)
    : SinglePropertyControlGraphicsWidget(parent)
    , mLayout(newVerticalLayout(6))
    , mDropdown(new DropdownGraphicsWidget(this))
{
    if (withCaption) {
        mCaption = newCaption();
        mLayout->addItem(mCaption);
    }
    mLayout->addItem(mDropdown);
    setLayout(mLayout);
    connect(mDropdown, &DropdownGraphicsWidget::itemClicked, this, &DropdownControl::setSelectedItem);
}

// Rebuilds the items from the descriptor's type and drops any texts given to setItems. mItemValues
// maps each position to its value, since the two differ when an enumeration does not start at 0 or
// when setValues restricts the choice. Another type of descriptor, or none, leaves the list empty.
void DropdownControl::updateControlForDescriptorChange()
{
    PropertyAccessor* accessor = propertyAccessor();
    if (mCaption)
        mCaption->setText(displayNameOf(accessor));
    mDropdown->clear();
    mItemValues.clear();
    PropertyDescriptor* descriptor = accessor ? accessor->descriptor() : nullptr;
    if (auto* enumeration = qobject_cast<EnumPropertyDescriptor*>(descriptor)) {
        const QStringList& names = enumeration->valueNames();
        const int first = enumeration->firstValue();
        QList<int> values = mValues;
        if (values.isEmpty()) {
            for (int i = 0; i < names.size(); ++i)
                values.append(first + i);
        }
        for (int value : values) {
            // count() is read before the item is added, so it is the index the new item will have.
            mItemValues.insert(mDropdown->count(), value);
            // Names are stored from the first value on: with a first value of 2, value 4 takes the
            // name at index 2. A value outside the names gets an empty text, as value() tolerates
            // a bad index.
            mDropdown->addItem(names.value(value - first));
        }
    } else if (auto* integer = qobject_cast<IntPropertyDescriptor*>(descriptor)) {
        QList<int> values = mValues;
        if (values.isEmpty()) {
            // Both ends are included, so a range of 1 to 4 gives four items. A wide range costs
            // one item per number.
            for (int value = integer->minimum(); value <= integer->maximum(); ++value)
                values.append(value);
        }
        for (int value : values) {
            mItemValues.insert(mDropdown->count(), value);
            mDropdown->addItem(QString::number(value));
        }
    }
    // Must follow the rebuild, because the selection is found by searching mItemValues.
    updateControlValue(accessor ? accessor->value() : QVariant());
}

// Searches by value, as the position may differ from it. The map is walked in index order, so the
// first of several equal values wins. A value without an item shows the first item.
void DropdownControl::updateControlValue(const QVariant& value)
{
    const int wanted = value.toInt();
    for (auto it = mItemValues.cbegin(); it != mItemValues.cend(); ++it) {
        if (it.value() == wanted) {
            mDropdown->setCurrentIndex(it.key());
            return;
        }
    }
    mDropdown->setCurrentIndex(0);
}

// Translates the clicked position back to a value: after setValues with 5, 3 and 8, a click on
// index 2 writes 8. An index missing from the map writes 0.
void DropdownControl::setSelectedItem(int index)
{
    beginValueChange();
    applyValueChange(QVariant(mItemValues.value(index, 0)));
}

void DropdownControl::setItems(const QStringList& names)
{
    mDropdown->clear();
    mItemValues.clear();
    for (int i = 0; i < names.size(); ++i) {
        // Position and value are the same here, yet the map is still filled because
        // setSelectedItem looks up the value to write in it.
        mItemValues.insert(i, i);
        mDropdown->addItem(names.at(i));
    }
    PropertyAccessor* accessor = propertyAccessor();
    // The value is read as a float and truncated, so 2.0 selects index 2. An unbound control
    // selects the first item.
    mDropdown->setCurrentIndex(accessor ? static_cast<int>(accessor->value().toFloat()) : 0);
}

// An unbound control only stores the list, which the next descriptor update then uses. An equal
// list returns early and spares a rebuild.
void DropdownControl::setValues(const QList<int>& values)
{
    if (values == mValues)
        return;
    mValues = values;
    if (propertyAccessor())
        updateControlForDescriptorChange();
}

ButtonControl::ButtonControl(const QIcon& icon, bool withCaption, QGraphicsItem* parent)
    : SinglePropertyControlGraphicsWidget(parent)
    , mButton(new SimpleButtonGraphicsWidget(icon, this))
{
    QGraphicsLinearLayout* layout = newVerticalLayout(6);
    if (withCaption) {
        mCaption = newCaption();
        layout->addItem(mCaption);
    }
    layout->addItem(mButton);
    layout->setAlignment(mButton, Qt::AlignCenter);
    setLayout(layout);
    // The slot is virtual, so the connection reaches the override in a derived class such as
    // SidechainButtonControl.
    connect(mButton, &SimpleButtonGraphicsWidget::pressed, this, &ButtonControl::applyButtonCheckedChange);
}

void ButtonControl::updateControlValue(const QVariant& value)
{
    // Comparing two booleans with != negates the value when mInverted is set: a true property then
    // shows unchecked. applyButtonCheckedChange uses the same comparison, which undoes itself, so
    // what is written reads back as the same button state.
    mButton->setChecked(value.toBool() != mInverted);
}

void ButtonControl::applyButtonCheckedChange(bool checked)
{
    beginValueChange();
    applyValueChange(QVariant(checked != mInverted));
}

void ButtonControl::updateControlForReadOnlyChanged(bool readOnly)
{
    mButton->setReadOnly(readOnly);
}

void ButtonControl::updateControlForScopeChanged(bool scopedIn)
{
    mButton->setInScope(scopedIn);
}

void ButtonControl::updateControlForAnalogousValuesChanged()
{
    PropertyAccessor* accessor = propertyAccessor();
    mButton->setHasAnalogousValues(accessor && !accessor->analogousValues().isEmpty());
}

void ButtonControl::updateControlForDescriptorChange()
{
    PropertyAccessor* accessor = propertyAccessor();
    if (mCaption)
        mCaption->setText(displayNameOf(accessor));
    updateControlValue(accessor ? accessor->value() : QVariant());
}

// Shows the current value again under the new setting; the property itself is not written.
void ButtonControl::setInverted(bool inverted)
{
    mInverted = inverted;
    if (PropertyAccessor* accessor = propertyAccessor())
        updateControlValue(accessor->value());
}

// A value of another type, or one shorter than four bytes, shows as off; the size test also keeps
// the read inside the array. Any non-zero integer counts as on, so bytes 01 00 00 00 check the
// button.
void SidechainButtonControl::updateControlValue(const QVariant& value)
{
    const QByteArray bytes = value.type() == QVariant::ByteArray ? value.toByteArray() : QByteArray();
    const bool on = bytes.size() >= 4 && qFromLittleEndian<qint32>(bytes.constData()) != 0;
    button()->setChecked(on);
}

void SidechainButtonControl::applyButtonCheckedChange(bool checked)
{
    beginValueChange();
    // Writes a new array of exactly four bytes with the lowest first, whatever the machine's byte
    // order: checked gives 01 00 00 00, unchecked four zeros.
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(checked ? 1 : 0, bytes.data());
    applyValueChange(QVariant(bytes));
}

ButtonGroupControl::ButtonGroupControl(QGraphicsItem* parent)
    : SinglePropertyControlGraphicsWidget(parent)
    , mGroup(new ButtonGroupGraphicsWidget(this))
{
    QGraphicsLinearLayout* layout = newVerticalLayout(0);
    layout->addItem(mGroup);
    setLayout(layout);
    connect(mGroup, &ButtonGroupGraphicsWidget::buttonClicked, this, &ButtonGroupControl::applyButtonGroupValueChange);
}

void ButtonGroupControl::updateControlValue(const QVariant& value)
{
    // A stored value outside the choices (from a project file) shows as its descriptor clamps it.
    PropertyDescriptor* descriptor = propertyAccessor() ? propertyAccessor()->descriptor() : nullptr;
    // The clamped value only selects the button shown; nothing is written to the property here.
    // Without a descriptor the plain integer is used.
    mGroup->group()->setCheckedId(descriptor ? descriptor->clampValue(value).toInt() : value.toInt());
}

// The number received is the property value itself, the same kind of id that setCheckedId takes,
// so no map is needed as in the drop-down.
void ButtonGroupControl::applyButtonGroupValueChange(int value)
{
    beginValueChange();
    applyValueChange(QVariant(value));
}

void ButtonGroupControl::updateControlForScopeChanged(bool scopedIn)
{
    mGroup->setInScope(scopedIn);
}

void ButtonGroupControl::updateControlForAnalogousValuesChanged()
{
    PropertyAccessor* accessor = propertyAccessor();
    mGroup->setHasAnalogousValues(accessor && !accessor->analogousValues().isEmpty());
}

NumberBoxControl::NumberBoxControl(bool withCaption, QGraphicsItem* parent)
    : SinglePropertyControlGraphicsWidget(parent)
    , mLayout(newVerticalLayout(6))
    , mNumberBox(new NumberBoxGraphicsWidget(this))
{
    if (withCaption) {
        mCaption = newCaption();
        mLayout->addItem(mCaption);
    }
    mLayout->addItem(mNumberBox);
    mLayout->setAlignment(mNumberBox, Qt::AlignCenter);
    setLayout(mLayout);
    // A mouse press begins the change here, while the box writes the values through its own
    // accessor. That is why this class never calls applyValueChange.
    connect(mNumberBox, &NumberBoxGraphicsWidget::mousePressed, this, &NumberBoxControl::beginValueChange);
}

// Both the base class and the box must get the accessor: the base serves the caption and the state
// updates, the box shows and writes the value. Without the second call the box would stay on its
// previous accessor.
void NumberBoxControl::setPropertyAccessor(PropertyAccessor* accessor)
{
    SinglePropertyControlGraphicsWidget::setPropertyAccessor(accessor);
    mNumberBox->setPropertyAccessor(accessor);
}

void NumberBoxControl::updateControlForAutomationTrackAdded(AutomationTrack* track)
{
    Q_UNUSED(track);
    mNumberBox->setAutomated(true);
    mNumberBox->update();
}

void NumberBoxControl::updateControlForAutomationTrackRemoved(AutomationTrack* track)
{
    Q_UNUSED(track);
    mNumberBox->setAutomated(false);
    mNumberBox->update();
}

void NumberBoxControl::updateControlForScopeChanged(bool scopedIn)
{
    mNumberBox->setInScope(scopedIn);
    mNumberBox->update();
}

// Only the caption is refreshed, since the box takes care of the value.
void NumberBoxControl::updateControlForDescriptorChange()
{
    if (mCaption)
        mCaption->setText(displayNameOf(propertyAccessor()));
}

NumberBoxControl* createNumberBoxControl(const QColor& color, int maximumCharacters)
{
    auto* control = new NumberBoxControl(false);
    control->numberBox()->setBarColor(color);
    // Zero and negative limits all become -1: 12 stays 12, while 0 and -5 both give -1.
    control->numberBox()->maximumCharacters = maximumCharacters > 0 ? maximumCharacters : -1;
    return control;
}

// Sets up the unbound control first and then binds it; a null object passes a null accessor.
NumberBoxControl* createNumberBoxControl(
    PropertyAccessorInterface* object, const QByteArray& propertyName, const QColor& color, int maximumCharacters)
{
    NumberBoxControl* control = createNumberBoxControl(color, maximumCharacters);
    control->setPropertyAccessor(object ? object->createPropertyAccessor(propertyName, nullptr) : nullptr);
    return control;
}
