/*
 * Mirrors an event's user properties as key and value entries in a flow layout and turns edits of
 * those entries into undoable changes of the model. Edits go to the model, and its signals insert,
 * remove or retext the widgets, so undo and changes made elsewhere show up the same way. Layout
 * index n is property n, and the pair for a new property stays last; insertion and focus movement
 * rely on that order. The slots find the entry they serve through sender() and its property
 * through the entry's target, so they are meant to run from entry signals.
 */
#include "Panels/UserPropertyEditor.h"

#include "AppStyleProperties.h"
#include "Commands/TagCommands.h"
#include "Menu.h"
#include "Model/Event.h"
#include "Model/NewObject.h"
#include "Model/UserProperty.h"
#include "Panels/BulkEditObjects.h"
#include "Panels/FlowLayout.h"
#include "Panels/KeyValueEntryWidget.h"
#include "UndoMacroScope.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

UserPropertyEditor::UserPropertyEditor(QWidget* parent)
    : QWidget(parent)
    , mFlowLayout(new FlowLayout)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* label = new QLabel(tr("User Properties"), this);
    label->setStyleSheet(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.QLabel.Style")));
    layout->addWidget(label);
    mFlowLayout->setContentsMargins(0, 0, 0, 0);
    mFlowLayout->setSpacing(6);
    layout->addLayout(mFlowLayout);
    // The pair for new properties shows its key entry alone, so that entry gets the rounded right
    // end which createEntryPair() leaves square. It is never given a target, which is how the
    // slots tell it from a property's pair.
    mNewPair = createEntryPair();
    mNewPair->keyEntry()->roundedRight = true;
    mNewPair->valueEntry()->hide();
    mNewPair->keyEntry()->updateSizeHint();
    mFlowLayout->insertWidget(0, mNewPair);
}

UserPropertyEditor::~UserPropertyEditor() = default;

// Makes a pair for either use, a property or the new key, and wires the signals both need. Target,
// text and context menu are added by insertWidgetForUserProperty(), for property pairs only.
KeyValueEntryWidget* UserPropertyEditor::createEntryPair()
{
    auto* pair = new KeyValueEntryWidget(this);
    KeyEntryWidget* key = pair->keyEntry();
    ValueEntryWidget* value = pair->valueEntry();
    key->roundedRight = false;
    value->roundedLeft = false;
    const QString sheet = appStyleString(QStringLiteral("EventEditor.PropertiesEditor.TagWidget.StyleSheet"));
    key->setStyleSheet(sheet);
    value->setStyleSheet(sheet);
    key->updateSizeHint();
    value->updateSizeHint();
    connect(key, &PropertyEntryWidget::accepted, this, &UserPropertyEditor::acceptUserPropertyKeyEntry);
    connect(key, &PropertyEntryWidget::rejected, this, &UserPropertyEditor::rejectUserPropertyKeyEntry);
    connect(value, &PropertyEntryWidget::accepted, this, &UserPropertyEditor::acceptUserPropertyValueEntry);
    connect(value, &PropertyEntryWidget::rejected, this, &UserPropertyEditor::rejectUserPropertyValueEntry);
    for (PropertyEntryWidget* entry : { static_cast<PropertyEntryWidget*>(key), static_cast<PropertyEntryWidget*>(value) }) {
        connect(entry, &PropertyEntryWidget::moveFocusForwards, this, &UserPropertyEditor::moveFocusToNextWidget);
        connect(entry, &PropertyEntryWidget::moveFocusBackwards, this, &UserPropertyEditor::moveFocusToPreviousWidget);
    }
    return pair;
}

QList<KeyValueEntryWidget*> UserPropertyEditor::pairs() const
{
    QList<KeyValueEntryWidget*> found;
    for (int i = 0; i < mFlowLayout->count(); ++i) {
        if (auto* pair = qobject_cast<KeyValueEntryWidget*>(mFlowLayout->itemAt(i)->widget()))
            found << pair;
    }
    return found;
}

QList<PropertyEntryWidget*> UserPropertyEditor::entryWidgets() const
{
    QList<PropertyEntryWidget*> entries;
    for (KeyValueEntryWidget* pair : pairs()) {
        entries << pair->keyEntry();
        // The new pair's value entry belongs to no property and stays hidden, so it is no focus
        // stop. Two properties give five entries, with the new key at index 4.
        if (pair != mNewPair)
            entries << pair->valueEntry();
    }
    return entries;
}

int UserPropertyEditor::indexOfEntry(const PropertyEntryWidget* entry) const
{
    // The cast only fits the list's element type; nothing is changed through it. An entry that is
    // not listed gives -1.
    return entryWidgets().indexOf(const_cast<PropertyEntryWidget*>(entry));
}

void UserPropertyEditor::updateEvent(Event* event)
{
    setEvent(event);
}

void UserPropertyEditor::clearEntries()
{
    // The new pair is taken out first so that the loop does not destroy it. Deleting a layout item
    // leaves its widget alive, and setEvent() puts the pair back at the end.
    delete mFlowLayout->takeAt(mFlowLayout->indexOf(mNewPair));
    while (QLayoutItem* item = mFlowLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            if (auto* pair = qobject_cast<KeyValueEntryWidget*>(widget))
                removeChild(pair);
            // Deletion waits for the event loop, since an entry of this pair may still be in the
            // middle of emitting a signal.
            widget->deleteLater();
        }
        delete item;
    }
}

void UserPropertyEditor::setEvent(Event* event)
{
    // The old widgets go before mEvent changes, and the old event is disconnected while it is
    // still known; otherwise its insertions would keep adding pairs here. While the new pair is
    // out of the layout, count() is the next property's index, so appending keeps the event's
    // order.
    clearEntries();
    if (mEvent.data())
        disconnect(mEvent.data(), nullptr, this, nullptr);
    mEvent = event;
    if (event) {
        const QList<UserProperty*> properties = event->userProperties();
        for (UserProperty* property : properties)
            insertWidgetForUserProperty(mFlowLayout->count(), property);
        connect(event, &Event::userPropertyInserted, this, &UserPropertyEditor::insertWidgetForUserProperty);
        connect(event, &Event::userPropertyRemoved, this, &UserPropertyEditor::removeWidgetForUserProperty);
    }
    mFlowLayout->insertWidget(mFlowLayout->count(), mNewPair);
    // A profiler session carries notes and tags but no user properties.
    setVisible(event && !event->inherits("ProfilerSession"));
}

void UserPropertyEditor::insertWidgetForUserProperty(int index, UserProperty* property)
{
    // Both entries get the property as target: the slots read it to know what to edit, and removal
    // compares it to find the pair.
    KeyValueEntryWidget* pair = createEntryPair();
    pair->keyEntry()->setTarget(property);
    pair->keyEntry()->setText(property->key());
    pair->valueEntry()->setTarget(property);
    pair->valueEntry()->setText(property->value());
    // Renames, bulk edits and undo reach the shown text through these connections, which end with
    // the entry or the property, whichever is destroyed first.
    connect(property, &UserProperty::keyChanged, pair->keyEntry(), &PropertyEntryWidget::setText);
    connect(property, &UserProperty::valueChanged, pair->valueEntry(), &PropertyEntryWidget::setText);
    connect(pair->keyEntry(), &QWidget::customContextMenuRequested, this, &UserPropertyEditor::showContextMenuForEntryWidget);
    connect(pair->valueEntry(), &QWidget::customContextMenuRequested, this, &UserPropertyEditor::showContextMenuForEntryWidget);
    mFlowLayout->insertWidget(index, pair);
    // Matched by removeChild() on both ways out, clearEntries() and removeWidgetForUserProperty().
    // The new pair is not registered as a child.
    addChild(pair);
}

void UserPropertyEditor::removeWidgetForUserProperty(UserProperty* property)
{
    // pairs() returns its own list, so taking an item out of the layout does not disturb the loop.
    for (KeyValueEntryWidget* pair : pairs()) {
        if (pair == mNewPair || pair->keyEntry()->target() != property)
            continue;
        delete mFlowLayout->takeAt(mFlowLayout->indexOf(pair));
        disconnect(pair->keyEntry(), &QWidget::customContextMenuRequested, this, nullptr);
        disconnect(pair->valueEntry(), &QWidget::customContextMenuRequested, this, nullptr);
        removeChild(pair);
        // Hidden at once because the deferred deletion would leave it visible until the event loop
        // runs. Deferral is needed: rejecting a key entry can remove the very pair that is sending
        // the signal.
        pair->hide();
        pair->deleteLater();
    }
}

QList<UserProperty*> UserPropertyEditor::equivalentUserProperties(UserProperty* property) const
{
    return objectsForBulkEdit<UserProperty>(bulkEditModel(), property);
}

// Serves two cases: text in the new key entry adds a property, while text in an existing key entry
// renames that one. If the shown event already has the key, neither case changes any event.
void UserPropertyEditor::acceptUserPropertyKeyEntry()
{
    auto* entry = qobject_cast<PropertyEntryWidget*>(sender());
    auto* event = qobject_cast<Event*>(mEvent.data());
    if (!entry || !event)
        return;
    const QString key = entry->lineEdit()->text();
    if (entry == mNewPair->keyEntry()) {
        if (!event->userProperty(key)) {
            UndoMacroScope macro(QStringLiteral("Add User Property To Event"));
            // The new pair takes the last place, so this is the shown event's property count, read
            // before insertions enlarge the layout. With three properties it is 3; another
            // selected event with only one gets the property at qMin(3, 1) = 1.
            const int index = mFlowLayout->count() - 1;
            for (Event* each : objectsForBulkEdit<Event>(bulkEditModel(), event)) {
                if (each->userProperty(key))
                    continue;
                const ManagedObjectPtr made = createNewObject(each, QStringLiteral("UserProperty"));
                auto* property = qobject_cast<UserProperty*>(made.data());
                if (!property)
                    continue;
                property->setKey(key);
                each->insertUserProperty(qMin(index, int(each->userProperties().size())), property);
            }
        }
        // Also reached for a key that already exists, so the entry is empty for the next one
        // either way.
        entry->lineEdit()->clear();
        return;
    }
    auto* property = qobject_cast<UserProperty*>(entry->target());
    // Accepting an unedited key finds the property itself here, and so makes no undo step.
    if (!property || event->userProperty(key))
        return;
    UndoMacroScope macro(QStringLiteral("Rename User Property"));
    for (UserProperty* each : equivalentUserProperties(property)) {
        auto* owner = qobject_cast<Event*>(each->relationshipDestinations("event").value(0));
        // Tested per owner: an event that already has the new key keeps its old name, so no event
        // ends up with the key twice.
        if (!owner || !owner->userProperty(key))
            each->setKey(key);
    }
}

void UserPropertyEditor::rejectUserPropertyKeyEntry()
{
    auto* entry = qobject_cast<PropertyEntryWidget*>(sender());
    auto* event = qobject_cast<Event*>(mEvent.data());
    auto* property = entry ? qobject_cast<UserProperty*>(entry->target()) : nullptr;
    if (!event || !property)
        return;
    // Copied before any removal, as the other events' properties are looked up by this key.
    const QString key = property->key();
    // The pair goes away with its property: hold it while the events drop theirs.
    const ManagedObjectPtr held = property;
    UndoMacroScope macro(QStringLiteral("Remove User Property From Event"));
    for (Event* each : objectsForBulkEdit<Event>(bulkEditModel(), event)) {
        if (UserProperty* own = each->userProperty(key))
            each->removeUserProperty(own);
    }
}

void UserPropertyEditor::writeValue(PropertyEntryWidget* entry, const QString& value)
{
    // moveFocusToNextWidget() hides the new pair while a fresh property awaits its value. Showing
    // it comes before the early returns, so that a cancelled or unchanged value brings it back
    // too.
    mNewPair->show();
    auto* property = entry ? qobject_cast<UserProperty*>(entry->target()) : nullptr;
    // Escape restores the shown value without writing it: in a multi-selection it would
    // overwrite the other events' differing values.
    if (!property || entry->wasCancelled())
        return;
    QList<UserProperty*> changed;
    for (UserProperty* each : equivalentUserProperties(property)) {
        if (each->value() != value)
            changed << each;
    }
    // Leaving a value as it was makes no undo step.
    if (changed.isEmpty())
        return;
    UndoMacroScope macro(QStringLiteral("Edit User Property"));
    for (UserProperty* each : changed)
        each->setValue(value);
}

void UserPropertyEditor::acceptUserPropertyValueEntry()
{
    auto* entry = qobject_cast<PropertyEntryWidget*>(sender());
    writeValue(entry, entry ? entry->lineEdit()->text() : QString());
}

// A rejected value entry empties the value, unless the entry was cancelled, which writeValue()
// checks.
void UserPropertyEditor::rejectUserPropertyValueEntry()
{
    writeValue(qobject_cast<PropertyEntryWidget*>(sender()), QString());
}

void UserPropertyEditor::moveFocusToNextWidget()
{
    auto* entry = qobject_cast<PropertyEntryWidget*>(sender());
    QList<PropertyEntryWidget*> entries = entryWidgets();
    const int count = entries.size();
    const int index = indexOfEntry(entry);
    PropertyEntryWidget* target = entries.value(qMin(index + 1, count - 1));
    // Taking focus from the entry can commit its edit and so add or remove pairs. That is why the
    // target is chosen before this line and the list read again after it.
    setFocus(Qt::OtherFocusReason);
    entries = entryWidgets();
    // The target went away with its pair. Leaving key 2 (index 2) aims at value 2; if that
    // property was removed, focus falls back to index 1, value 1.
    if (!entries.contains(target))
        target = entries.value(qMax(index - 1, 0));
    // With one property the new key is index 2 of 3 and targets itself. After an addition there
    // are 5 entries, the new key at 4, so index 3, the new property's value, gets the focus.
    if (entry == mNewPair->keyEntry() && target == entry && entries.size() > count) {
        // A property was just added: go on to its value while the new key waits.
        target = entries.value(entries.indexOf(entry) - 1);
        mNewPair->hide();
    } else if (target == entry && index == count - 1) {
        // Past the last entry: on to the pane's next field, as Tab goes from the entry.
        entry->setFocus(Qt::OtherFocusReason);
        focusNextChild();
        return;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void UserPropertyEditor::moveFocusToPreviousWidget()
{
    // The index is taken before the focus change can alter the list. The first entry has no
    // predecessor and stays at index 0.
    const int index = indexOfEntry(qobject_cast<PropertyEntryWidget*>(sender()));
    setFocus(Qt::OtherFocusReason);
    if (PropertyEntryWidget* target = entryWidgets().value(qMax(index - 1, 0)))
        target->setFocus(Qt::OtherFocusReason);
}

void UserPropertyEditor::showContextMenuForEntryWidget(const QPoint& point)
{
    auto* entry = qobject_cast<PropertyEntryWidget*>(sender());
    auto* event = qobject_cast<Event*>(mEvent.data());
    auto* property = entry ? qobject_cast<UserProperty*>(entry->target()) : nullptr;
    // Copying to the other events needs others to copy to, and the new key entry has no property
    // to copy.
    if (!property || !event || !hasBulkEditEquivalents<Event>(bulkEditModel(), event))
        return;
    Menu menu;
    menu.setBulkEditModel(bulkEditModel());
    addCommandAction(&menu, new CopyUserPropertyToAllCommand(event, property));
    menu.exec(entry->mapToGlobal(point));
}

void UserPropertyEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (PropertyEntryWidget* entry : entryWidgets())
        entry->updateSizeHint();
}
