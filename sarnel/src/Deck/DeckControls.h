#pragma once

#include "Controls/SinglePropertyControlGraphicsWidget.h"

#include <QColor>
#include <QIcon>
#include <QMap>

class ButtonGroupGraphicsWidget;
class DropdownGraphicsWidget;
class NumberBoxGraphicsWidget;
class PropertyAccessorInterface;
class QGraphicsLinearLayout;
class SimpleButtonGraphicsWidget;
class SimpleLabelGraphicsItem;

// A property of an enumeration or a whole number chosen from a drop-down; fixed texts may
// stand for the values 0, 1, ...
class DropdownControl : public SinglePropertyControlGraphicsWidget
{
    Q_OBJECT
public:
    explicit DropdownControl(bool withCaption, QGraphicsItem* parent = nullptr);

    DropdownGraphicsWidget* dropdown() const { return mDropdown; }
    SimpleLabelGraphicsItem* captionLabel() const { return mCaption; }
    QMap<int, int> itemValues() const { return mItemValues; }
    // Fixed item texts whose values are their indexes; the control must be bound first.
    void setItems(const QStringList& names);
    // Restricts and orders the values offered; empty offers all.
    void setValues(const QList<int>& values);

protected:
    void updateControlValue(const QVariant& value) override;
    void updateControlForDescriptorChange() override;
    void updateControlForScopeChanged(bool scopedIn) override { Q_UNUSED(scopedIn); }

private slots:
    void setSelectedItem(int index);

private:
    QGraphicsLinearLayout* mLayout;
    DropdownGraphicsWidget* mDropdown;
    SimpleLabelGraphicsItem* mCaption = nullptr;
    QMap<int, int> mItemValues;
    QList<int> mValues;
};

// A boolean property as a toggle button, optionally shown and written negated.
class ButtonControl : public SinglePropertyControlGraphicsWidget
{
    Q_OBJECT
public:
    ButtonControl(const QIcon& icon, bool withCaption, QGraphicsItem* parent = nullptr);

    SimpleButtonGraphicsWidget* button() const { return mButton; }
    SimpleLabelGraphicsItem* captionLabel() const { return mCaption; }
    bool isInverted() const { return mInverted; }
    void setInverted(bool inverted);

protected slots:
    virtual void applyButtonCheckedChange(bool checked);

protected:
    void updateControlValue(const QVariant& value) override;
    void updateControlForReadOnlyChanged(bool readOnly) override;
    void updateControlForScopeChanged(bool scopedIn) override;
    void updateControlForAnalogousValuesChanged() override;
    void updateControlForDescriptorChange() override;

private:
    SimpleButtonGraphicsWidget* mButton;
    SimpleLabelGraphicsItem* mCaption = nullptr;
    bool mInverted = false;
};

// The side-chain switch of plug-in effects: a 32-bit little-endian integer in a byte array.
class SidechainButtonControl : public ButtonControl
{
    Q_OBJECT
public:
    using ButtonControl::ButtonControl;

protected slots:
    void applyButtonCheckedChange(bool checked) override;

protected:
    void updateControlValue(const QVariant& value) override;
};

// A property of a few values as an exclusive group of buttons, one per value.
class ButtonGroupControl : public SinglePropertyControlGraphicsWidget
{
    Q_OBJECT
public:
    explicit ButtonGroupControl(QGraphicsItem* parent = nullptr);

    ButtonGroupGraphicsWidget* buttonGroup() const { return mGroup; }

protected:
    void updateControlValue(const QVariant& value) override;
    void updateControlForScopeChanged(bool scopedIn) override;
    void updateControlForAnalogousValuesChanged() override;

private slots:
    void applyButtonGroupValueChange(int value);

private:
    ButtonGroupGraphicsWidget* mGroup;
};

// A property as a number box that shows, formats and writes the value itself.
class NumberBoxControl : public SinglePropertyControlGraphicsWidget
{
    Q_OBJECT
public:
    explicit NumberBoxControl(bool withCaption, QGraphicsItem* parent = nullptr);

    NumberBoxGraphicsWidget* numberBox() const { return mNumberBox; }
    SimpleLabelGraphicsItem* captionLabel() const { return mCaption; }
    void setPropertyAccessor(PropertyAccessor* accessor) override;

protected:
    void updateControlValue(const QVariant& value) override { Q_UNUSED(value); }
    void updateControlForAutomationTrackAdded(AutomationTrack* track) override;
    void updateControlForAutomationTrackRemoved(AutomationTrack* track) override;
    void updateControlForScopeChanged(bool scopedIn) override;
    void updateControlForDescriptorChange() override;

private:
    QGraphicsLinearLayout* mLayout;
    NumberBoxGraphicsWidget* mNumberBox;
    SimpleLabelGraphicsItem* mCaption = nullptr;
};

// A number box without caption in the colour, abbreviating texts longer than the maximum
// number of characters (none at 0 or below); unbound, or bound to the object's accessor.
NumberBoxControl* createNumberBoxControl(const QColor& color, int maximumCharacters);
NumberBoxControl* createNumberBoxControl(
    PropertyAccessorInterface* object, const QByteArray& propertyName, const QColor& color, int maximumCharacters);
