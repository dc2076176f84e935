/*
 * Shows an event's tags as a flow of editable entries, followed by one extra entry for typing a
 * new tag. Edits are not written to the widgets directly: an accepted or rejected entry changes
 * the event through commands or removeTag(), and the event's tagInserted and tagRemoved signals
 * add or drop entries. Setting an event rebuilds the whole row and passes the event to the
 * completer the entries share. The slots for entry signals find their entry through sender(), so
 * they depend on being called by a signal.
 */
#include "Panels/TagEditor.h"

#include "AppStyleProperties.h"
#include "Command.h"
#include "Panels/BulkEditObjects.h"
#include "Commands/TagCommands.h"
#include "Menu.h"
#include "Model/Event.h"
#include "Panels/FlowLayout.h"
#include "Panels/PropertyEntryWidget.h"
#include "Panels/TagCompleter.h"
#include "UndoMacroScope.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TagEditor::TagEditor(QWidget* parent)
    : QWidget(parent)
    , mFlowLayout(new FlowLayout)
    , mCompleter(new TagCompleter(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* label = new QLabel(tr("Tags"), this);
    label->setStyleSheet(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.QLabel.Style")));
    layout->addWidget(label);
    mFlowLayout->setContentsMargins(0, 0, 0, 0);
    mFlowLayout->setSpacing(6);
    layout->addLayout(mFlowLayout);
    mNewTagEntry = createEntryWidget();
    mFlowLayout->insertWidget(0, mNewTagEntry);
}

TagEditor::~TagEditor() = default;

PropertyEntryWidget* TagEditor::createEntryWidget()
{
    auto* entry = new PropertyEntryWidget(this);
    entry->setStyleSheet(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.TagWidget.StyleSheet")));
    // One completer serves every entry, so a single setEvent() on it renews the suggestions for
    // them all.
    entry->setCompleter(mCompleter);
    connect(entry, &PropertyEntryWidget::accepted, this, &TagEditor::acceptTagEntry);
    connect(entry, &PropertyEntryWidget::rejected, this, &TagEditor::rejectTagEntry);
    connect(entry, &PropertyEntryWidget::moveFocusForwards, this, &TagEditor::moveFocusToNextWidget);
    connect(entry, &PropertyEntryWidget::moveFocusBackwards, this, &TagEditor::moveFocusToPreviousWidget);
    return entry;
}

QList<PropertyEntryWidget*> TagEditor::entryWidgets() const
{
    QList<PropertyEntryWidget*> entries;
    // Walks the layout rather than the child widgets, so the result follows the visible order and
    // leaves out entries already taken out but still awaiting deletion.
    for (int i = 0; i < mFlowLayout->count(); ++i) {
        if (auto* entry = qobject_cast<PropertyEntryWidget*>(mFlowLayout->itemAt(i)->widget()))
            entries << entry;
    }
    return entries;
}

int TagEditor::indexOfEntry(const PropertyEntryWidget* entry) const
{
    // Gives -1 for null or for an entry no longer in the layout; the focus slots clamp that to a
    // valid position.
    return entryWidgets().indexOf(const_cast<PropertyEntryWidget*>(entry));
}

void TagEditor::updateEvent(Event* event)
{
    setEvent(event);
}

void TagEditor::clearEntries()
{
    // The new-tag entry is lifted out first so that the loop does not delete it. Deleting a layout
    // item leaves its widget alive. The caller has to insert the entry again afterwards, as
    // setEvent() does.
    const int newIndex = mFlowLayout->indexOf(mNewTagEntry);
    delete mFlowLayout->takeAt(newIndex);
    while (QLayoutItem* item = mFlowLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            if (auto* entry = qobject_cast<PropertyEntryWidget*>(widget))
                removeChild(entry);
            widget->deleteLater();
        }
        delete item;
    }
}

void TagEditor::setEvent(Event* event)
{
    clearEntries();
    // Ends only this editor's connections to the old event; the completer drops its own in its
    // setEvent().
    if (mEvent.data())
        disconnect(mEvent.data(), nullptr, this, nullptr);
    mEvent = event;
    if (event) {
        const QList<ManagedObject*> tags = event->tags();
        // The new-tag entry is out of the layout here, so count() appends: three tags land at 0, 1
        // and 2, and the new-tag entry then follows at 3.
        for (ManagedObject* tag : tags)
            insertWidgetForTag(mFlowLayout->count(), tag);
        connect(event, &Event::tagInserted, this, &TagEditor::insertWidgetForTag);
        connect(event, &Event::tagRemoved, this, &TagEditor::removeWidgetForTag);
    }
    mFlowLayout->insertWidget(mFlowLayout->count(), mNewTagEntry);
    mCompleter->setEvent(event);
    // The section is hidden when there is no event or the event has no folder.
    setVisible(event && event->folder());
}

void TagEditor::insertWidgetForTag(int index, ManagedObject* tag)
{
    PropertyEntryWidget* entry = createEntryWidget();
    entry->setTarget(tag);
    entry->setText(tag->stringPropertyValue("name"));
    // The tag is held as a ManagedObject, so the string-based connect looks up nameChanged at run
    // time without a cast to Tag. A rename elsewhere thus reaches the entry's text.
    connect(tag, SIGNAL(nameChanged(QString)), entry, SLOT(setText(QString)));
    connect(entry, &QWidget::customContextMenuRequested, this, &TagEditor::showContextMenuForEntryWidget);
    mFlowLayout->insertWidget(index, entry);
    addChild(entry);
}

void TagEditor::removeWidgetForTag(ManagedObject* tag)
{
    // entryWidgets() returns a separate list, so taking items out of the layout does not disturb
    // the loop.
    for (PropertyEntryWidget* entry : entryWidgets()) {
        if (entry == mNewTagEntry || entry->target() != tag)
            continue;
        delete mFlowLayout->takeAt(mFlowLayout->indexOf(entry));
        disconnect(entry, &QWidget::customContextMenuRequested, this, &TagEditor::showContextMenuForEntryWidget);
        removeChild(entry);
        entry->hide();
        // Deletion is deferred because the removal can start from a signal of this same entry,
        // which must outlive its own emission.
        entry->deleteLater();
    }
}

void TagEditor::acceptTagEntry()
{
    auto* entry = qobject_cast<PropertyEntryWidget*>(sender());
    auto* event = qobject_cast<Event*>(mEvent.data());
    if (!entry || !event)
        return;
    const QString text = entry->lineEdit()->text();
    if (entry == mNewTagEntry) {
        AddTagCommand command(event, text);
        command.setContextFromWidget(this);
        if (command.canExecute())
            command.execute();
        // The text is cleared even when the command could not execute, leaving the entry ready for
        // another name.
        entry->lineEdit()->clear();
        return;
    }
    ReplaceTagCommand command(event, entry->target(), text);
    command.setContextFromWidget(this);
    if (command.canExecute())
        command.execute();
}

void TagEditor::rejectTagEntry()
{
    auto* entry = qobject_cast<PropertyEntryWidget*>(sender());
    auto* event = qobject_cast<Event*>(mEvent.data());
    if (!entry || !event || !entry->target() || !entry->target()->inherits("Tag"))
        return;
    // The entry goes away with its tag: hold the tag while the events drop it.
    const ManagedObjectPtr tag = entry->target();
    // The scope lasts until the function returns, so it spans the removals from all the events in
    // the loop.
    UndoMacroScope macro(QStringLiteral("Remove Tag From Event"));
    for (Event* each : objectsForBulkEdit<Event>(bulkEditModel(), event))
        each->removeTag(tag.data());
}

void TagEditor::moveFocusTo(int index)
{
    const QList<PropertyEntryWidget*> entries = entryWidgets();
    if (index >= 0 && index < entries.size())
        entries.at(index)->setFocus(Qt::OtherFocusReason);
}

void TagEditor::moveFocusToNextWidget()
{
    auto* entry = qobject_cast<PropertyEntryWidget*>(sender());
    const QList<PropertyEntryWidget*> entries = entryWidgets();
    const int index = indexOfEntry(entry);
    if (index >= entries.size() - 1 && entry && entry->lineEdit()->text().trimmed().isEmpty()) {
        // Past the last entry with nothing to confirm: on to the pane's next field, as Tab goes.
        focusNextChild();
        return;
    }
    // The index is clamped to the last entry: with three entries, leaving index 2 with text in it
    // gives min(3, 2) = 2, so focus returns to the same entry. The QPointer turns null if the
    // target is destroyed while focus moves, hence the check before using it.
    QPointer<PropertyEntryWidget> target = entries.value(qMin(index + 1, entries.size() - 1));
    setFocus(Qt::OtherFocusReason);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void TagEditor::moveFocusToPreviousWidget()
{
    auto* entry = qobject_cast<PropertyEntryWidget*>(sender());
    const QList<PropertyEntryWidget*> entries = entryWidgets();
    // From the first entry max(-1, 0) = 0 keeps the focus there, so going backwards does not leave
    // the section.
    QPointer<PropertyEntryWidget> target = entries.value(qMax(indexOfEntry(entry) - 1, 0));
    setFocus(Qt::OtherFocusReason);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void TagEditor::showContextMenuForEntryWidget(const QPoint& point)
{
    auto* entry = qobject_cast<PropertyEntryWidget*>(sender());
    auto* event = qobject_cast<Event*>(mEvent.data());
    if (!entry || !event || !hasBulkEditEquivalents<Event>(bulkEditModel(), event))
        return;
    Menu menu;
    menu.setBulkEditModel(bulkEditModel());
    addCommandAction(&menu, new CopyTagToAllCommand(event, entry->target()));
    // The signal reports the point in the entry's own coordinates, while exec() needs a global
    // position.
    menu.exec(entry->mapToGlobal(point));
}

// Covers the new-tag entry as well, since entryWidgets() returns it with the others.
void TagEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An entry's width is bounded by the section's.
    for (PropertyEntryWidget* entry : entryWidgets())
        entry->updateSizeHint();
}
