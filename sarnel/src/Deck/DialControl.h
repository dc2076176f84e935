#pragma once

#include "Controls/ControlSurfaceBindableSource.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Controls/SinglePropertyControlGraphicsWidget.h"

#include <QColor>

class DialGraphicsWidget;
class EditableSimpleLabelGraphicsItem;
class PropertyAccessorInterface;
class QGraphicsLinearLayout;

// A property control shown as a rotary dial: integers, enumerations and booleans step in
// whole numbers, and the dial mirrors automation, modulation, scope and mixed values. The
// control can be bound to a control surface.
class DialControl : public SinglePropertyControlGraphicsWidget, public ControlSurfaceBindableSource
{
    Q_OBJECT
    Q_INTERFACES(ControlSurfaceBindableSource)
public:
    explicit DialControl(QGraphicsItem* parent = nullptr);
    ~DialControl() override;

    virtual DialGraphicsWidget* dialGraphicsWidget() const = 0;
    void setPropertyAccessor(PropertyAccessor* accessor) override;

    ControlSurfaceBindableRenderer* renderer() const override;
    QObject* createBindingDelegate() override;
    bool isBoundTo(QObject* binding) const override;

protected:
    // Connects the dial's gestures to the edit protocol; subclasses call it once the dial exists.
    void connectDialGraphics();
    void applyWholeNumberMode(PropertyAccessor* accessor);

    void updateControlValue(const QVariant& value) override;
    void updateControlForDescriptorChange() override;
    void updateControlForReadOnlyChanged(bool readOnly) override;
    void updateControlForAutomationTrackAdded(AutomationTrack* track) override;
    void updateControlForAutomationTrackRemoved(AutomationTrack* track) override;
    void updateControlForAutoMappingChanged(bool enabled) override;
    void updateControlForModulatorAdded(Modulator* modulator) override;
    void updateControlForModulatorRemoved(Modulator* modulator) override;
    void updateControlForTotalModulationPercentageChanged(float percentage) override;
    void updateControlForTotalModulationRangeChanged(float minimum, float maximum) override;
    void updateControlForScopeChanged(bool scopedIn) override;
    void updateControlForAnalogousValuesChanged() override;
    bool displayAutomationMenuForMousePosition(const QPointF& position) override;

private slots:
    void applyDialValueChange(float value);

private:
    void updateRandomizerRing();
};

// The caption of the deck's controls; the binding overlay draws it over its own shapes.
class DeckCaptionLabel : public SimpleLabelGraphicsItem, public ControlSurfaceNonBindableRenderer
{
public:
    explicit DeckCaptionLabel(QGraphicsItem* parent = nullptr);

    QRectF controlRect() const override { return rect(); }
    QPainterPath highlightShape() const override;
    void paintHighlight(QPainter& painter) override;
    QGraphicsItem* controlItem() override { return this; }
};

// The deck's dial: the caption centred above, the dial in one of three style sizes, and the
// value below as an editable text.
class DeckDialControl : public DialControl
{
    Q_OBJECT
public:
    enum DialSize { Small = 0, Large = 1, ExtraLarge = 2 };

    DeckDialControl(const QColor& bezelColor, int size, QGraphicsItem* parent = nullptr);

    DialGraphicsWidget* dialGraphicsWidget() const override { return mDial; }
    DeckCaptionLabel* captionLabel() const { return mCaption; }
    EditableSimpleLabelGraphicsItem* valueLabel() const { return mValueLabel; }
    // The dial diameter of a size class in the style table; any unknown class is small.
    static int dialDiameter(int size);

    void setPropertyAccessor(PropertyAccessor* accessor) override;
    // Widens the control by 16 pixels and shortens long captions in the middle to its width.
    void setWidenedCaption();

protected:
    void updateControlForDescriptorChange() override;

private slots:
    void updateDisplayName(const QString& name);
    void updateCaptionLabelPosition();

private:
    DialGraphicsWidget* mDial;
    EditableSimpleLabelGraphicsItem* mValueLabel;
    DeckCaptionLabel* mCaption;
    QGraphicsWidget* mCaptionHolder;
};

// A deck dial bound to the object's accessor for the property (an automatable accessor for
// automatable objects); unparented.
DeckDialControl* createDeckDialControl(
    PropertyAccessorInterface* object, const QByteArray& propertyName, const QColor& bezelColor, int size);
// The same for any object, bound through a plain accessor.
DeckDialControl* createDeckDialControl(
    QObject* object, const QByteArray& propertyName, const QColor& bezelColor, int size);
