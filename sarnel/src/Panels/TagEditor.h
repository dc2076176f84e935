#pragma once

#include "Controls/ControlContext.h"
#include "ManagedObjectPtr.h"

#include <QWidget>

class FlowLayout;
class ManagedObject;
class PropertyEntryWidget;
class TagCompleter;

// The "Tags" section of the event properties pane: one entry per tag of the event, then an
// empty entry that adds a tag. Adding, replacing and removing reach the bulk-edited events.
class TagEditor : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit TagEditor(QWidget* parent = nullptr);
    ~TagEditor() override;

    void updateEvent(Event* event) override;
    void setEvent(Event* event);

    FlowLayout* flowLayout() const { return mFlowLayout; }
    PropertyEntryWidget* newTagEntry() const { return mNewTagEntry; }
    TagCompleter* completer() const { return mCompleter; }
    // The entries in layout order, the new-tag entry last.
    QList<PropertyEntryWidget*> entryWidgets() const;
    int indexOfEntry(const PropertyEntryWidget* entry) const;

public slots:
    void acceptTagEntry();
    void rejectTagEntry();
    void moveFocusToNextWidget();
    void moveFocusToPreviousWidget();
    void insertWidgetForTag(int index, ManagedObject* tag);
    void removeWidgetForTag(ManagedObject* tag);
    void showContextMenuForEntryWidget(const QPoint& point);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PropertyEntryWidget* createEntryWidget();
    void clearEntries();
    void moveFocusTo(int index);

    ManagedObjectPtr mEvent;
    FlowLayout* mFlowLayout;
    PropertyEntryWidget* mNewTagEntry;
    TagCompleter* mCompleter;
};
