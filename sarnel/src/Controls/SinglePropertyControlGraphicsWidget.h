#pragma once

#include "Controls/ControlGraphicsWidget.h"

#include <QPointer>
#include <QVariant>

class AutomationTrack;
class Menu;
class Modulator;

// A control bound to one property: mirrors the accessor's value, read-only state, scope,
// automation, modulation and analogous values through its update slots, and writes through the
// edit protocol, whose macros merge the writes of one mouse gesture into one undo step.
// A right click opens the property's context menu.
class SinglePropertyControlGraphicsWidget : public ControlGraphicsWidget
{
    Q_OBJECT
public:
    explicit SinglePropertyControlGraphicsWidget(QGraphicsItem* parent = nullptr);

    QList<PropertyAccessor*> propertyAccessors() const override;
    PropertyAccessor* propertyAccessor() const { return mAccessor; }
    // Binds the accessor (null unbinds) and takes ownership of it; deletes an owned previous one.
    virtual void setPropertyAccessor(PropertyAccessor* accessor);
    // The context menu of the bound property, owned by the caller, with the commands that can
    // run now; null when unbound.
    Menu* createContextMenu();

public slots:
    // Opens the undoable edit at a press: scopes the property in first when it is not.
    void beginValueChange();
    // Writes a value inside "Set %1" (or "Move Automation Curve", "Set Modulator").
    void applyValueChange(const QVariant& value);
    // Writes the default inside "Reset %1" (or "Reset Modulator").
    void resetValue();
    // Sets the randomizer amount from the modulation ring inside "Set Modulator", creating the
    // randomizer at first use; a volume's ring spans 0 to 80 dB.
    void applyModulationChange(float percentage);

protected slots:
    virtual void updateControlValue(const QVariant& value) = 0;
    virtual void updateControlForReadOnlyChanged(bool readOnly) { Q_UNUSED(readOnly); }
    virtual void updateControlForAutomationTrackAdded(AutomationTrack* track) { Q_UNUSED(track); }
    virtual void updateControlForAutomationTrackRemoved(AutomationTrack* track) { Q_UNUSED(track); }
    virtual void updateControlForAutoMappingChanged(bool enabled) { Q_UNUSED(enabled); }
    virtual void updateControlForModulatorAdded(Modulator* modulator) { Q_UNUSED(modulator); }
    virtual void updateControlForModulatorRemoved(Modulator* modulator) { Q_UNUSED(modulator); }
    virtual void updateControlForTotalModulationPercentageChanged(float percentage) { Q_UNUSED(percentage); }
    virtual void updateControlForTotalModulationRangeChanged(float minimum, float maximum);
    virtual void updateControlForScopeChanged(bool scopedIn) { Q_UNUSED(scopedIn); }
    virtual void updateControlForAnalogousValuesChanged() {}
    virtual void updateControlForDescriptorChange();
    // Whether a right click at this point (item coordinates) opens the context menu.
    virtual bool displayAutomationMenuForMousePosition(const QPointF& position)
    {
        Q_UNUSED(position);
        return true;
    }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    void scopeInForEdit();

    QPointer<PropertyAccessor> mAccessor;
};
