#pragma once

#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ManagedObjectPtr.h"

#include <QPointer>

class Parameter;
class PropertyAccessor;

// Moves a parameter's cursor by `steps` jog steps from `from`, five steps of the axis's scale
// ratio each, within the axis's range; a timeline's playing event pauses while it turns.
void scrubParameterCursor(Parameter* parameter, double from, double steps);

// Drives one property through an accessor, as the tool's own controls do: the descriptor's
// range, curve, steps and enumeration, bulk edits, snapshots, and one undo step per gesture.
class PropertyBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    explicit PropertyBindingDelegate(PropertyLink* link, QObject* parent = nullptr);

    PropertyLink* link() const { return mLink; }
    void setLink(PropertyLink* link);
    PropertyAccessor* accessor() const { return mAccessor; }
    bool wraps() const { return mWraps; }
    void setWraps(bool wraps) { mWraps = wraps; }

public slots:
    void bind() override;
    void setValueFromControl(const QVariant& value) override;
    void setValueFromDeltaControl(const QVariant& value) override;
    virtual void updateControlForPropertyValue(const QVariant& value);
    void setBulkEditModelFromPropertyLink();
    void setSnapshotFromPropertyLink();
    void updateControlWithPropertyValue();

protected:
    void setAccessorValue(const QVariant& value);
    int accumulateDelta(int delta, int current, int minimum, int maximum);
    double clampOrWrap(double minimum, double value, double maximum) const;
    int clampOrWrap(int minimum, int value, int maximum) const;
    // The accessor's object is a modulator: its undo texts name the modulator.
    bool editsModulator() const;

private:
    QPointer<PropertyLink> mLink;
    PropertyAccessor* mAccessor = nullptr;
    bool mUpdating = false;
    bool mEditBegun = false;
    bool mInDeltaUpdate = false;
    bool mNeedsStepSync = false;
    bool mWraps = false;
    int mCoarseStep = 0;
    int mFineStep = 0;
};

// A new delegate (owned by the caller, holding its link) for the accessor's object and property;
// null without an accessor. The tool's dials and faders offer it as their binding delegate.
PropertyBindingDelegate* createPropertyBindingDelegate(const PropertyAccessor* accessor);
// Whether the binding is a delegate whose valid link drives the accessor's object and property.
bool isPropertyBindingFor(QObject* binding, const PropertyAccessor* accessor);

// Any value from the surface resets the property; shows nothing.
class PropertyResetBindingDelegate : public PropertyBindingDelegate
{
    Q_OBJECT
public:
    using PropertyBindingDelegate::PropertyBindingDelegate;
    void setValueFromControl(const QVariant& value) override;
    void setValueFromDeltaControl(const QVariant& value) override;
    void updateControlForPropertyValue(const QVariant&) override { }
};

// Any value from the surface toggles a bool property.
class PropertyToggleBindingDelegate : public PropertyBindingDelegate
{
    Q_OBJECT
public:
    using PropertyBindingDelegate::PropertyBindingDelegate;
    void setValueFromControl(const QVariant& value) override;
    void setValueFromDeltaControl(const QVariant& value) override;
};

// Shows the value as text of the surface's display width.
class DisplayablePropertyBindingDelegate : public PropertyBindingDelegate
{
    Q_OBJECT
public:
    using PropertyBindingDelegate::PropertyBindingDelegate;
    void updateControlForPropertyValue(const QVariant& value) override;
    virtual QVariant placeholderValue() const { return QVariant(); }

protected:
    QString dashes() const;
};

// A mono panner shows dashes instead of nothing.
class DisplayablePannerBindingDelegate : public DisplayablePropertyBindingDelegate
{
    Q_OBJECT
public:
    using DisplayablePropertyBindingDelegate::DisplayablePropertyBindingDelegate;
    QVariant placeholderValue() const override;
};

// Sends the position of the descriptor's reference value once per bind.
class PropertyReferenceValueBindingDelegate : public PropertyBindingDelegate
{
    Q_OBJECT
public:
    using PropertyBindingDelegate::PropertyBindingDelegate;
    void bind() override;
    void setValueFromControl(const QVariant&) override { }
    void setValueFromDeltaControl(const QVariant&) override { }
};

// Points a property delegate on a bus at the bus panner's property for its output format:
// "monoPan", "stereoPan" or the surround property the outer link names.
class PannerBindingDelegate : public ControlSurfaceBindingDelegate
{
    Q_OBJECT
public:
    explicit PannerBindingDelegate(PropertyBindingDelegate* inner, QObject* parent = nullptr);

    PropertyBindingDelegate* inner() const { return mInner; }
    PropertyLink* outerLink() const { return mOuterLink; }
    DirectPropertyLink* pannerLink() const { return mPannerLink; }
    void setEditState(ControlSurfaceEditState* state) override;

public slots:
    void bind() override;
    void unbind() override;
    void setValueFromControl(const QVariant& value) override;
    void setValueFromDeltaControl(const QVariant& value) override;
    void bindObject();
    void setBulkEditModelFromPropertyLink();
    void setSnapshotFromPropertyLink();

private:
    PropertyBindingDelegate* mInner;
    QPointer<PropertyLink> mOuterLink;
    DirectPropertyLink* mPannerLink;
    ManagedObjectPtr mBus;
    QPointer<QObject> mWatchedPanner;
};
