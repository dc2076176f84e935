#pragma once

#include "Controls/ControlContext.h"
#include "ManagedObjectPtr.h"

#include <QWidget>

class FlowLayout;
class KeyValueEntryWidget;
class PropertyEntryWidget;
class UserProperty;

// The "User Properties" section of the event properties pane: one key and value pair per
// user property of the event, then a key entry that adds a property. Keys are unique per
// event without regard to case; every change reaches the bulk-edited events in one step.
class UserPropertyEditor : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit UserPropertyEditor(QWidget* parent = nullptr);
    ~UserPropertyEditor() override;

    void updateEvent(Event* event) override;
    void setEvent(Event* event);

    FlowLayout* flowLayout() const { return mFlowLayout; }
    KeyValueEntryWidget* newPropertyPair() const { return mNewPair; }
    // The focus order: key 1, value 1, key 2, value 2, ..., the new key.
    QList<PropertyEntryWidget*> entryWidgets() const;
    int indexOfEntry(const PropertyEntryWidget* entry) const;
    QList<KeyValueEntryWidget*> pairs() const;

public slots:
    void acceptUserPropertyKeyEntry();
    void rejectUserPropertyKeyEntry();
    void acceptUserPropertyValueEntry();
    void rejectUserPropertyValueEntry();
    void moveFocusToNextWidget();
    void moveFocusToPreviousWidget();
    void insertWidgetForUserProperty(int index, UserProperty* property);
    void removeWidgetForUserProperty(UserProperty* property);
    void showContextMenuForEntryWidget(const QPoint& point);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KeyValueEntryWidget* createEntryPair();
    void clearEntries();
    void writeValue(PropertyEntryWidget* entry, const QString& value);
    // The property and the same property of the bulk-edited events, the property last.
    QList<UserProperty*> equivalentUserProperties(UserProperty* property) const;

    ManagedObjectPtr mEvent;
    FlowLayout* mFlowLayout;
    KeyValueEntryWidget* mNewPair;
};
