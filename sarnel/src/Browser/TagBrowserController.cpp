/*
 * Keeps a two-level tree in step with the workspace: its tags at the top and below each tag the
 * events that carry it, so one event can have several rows. The edits, drops and sorts here change
 * the workspace's objects inside an undo macro; the rows change when the resulting signals reach
 * the insert, remove and move slots. Tag and event positions double as row numbers, which is why
 * inserts and moves pass their index straight to the tree model. The event slots find their tag
 * through sender(), so they work only when called by a tag's signal.
 */
#include "Browser/TagBrowserController.h"

#include "Menu.h"
#include "AppStyleProperties.h"
#include "AssetBrowser/AssetCommands.h"
#include "Browser/BrowserItemAdapter.h"
#include "Browser/BrowserWidget.h"
#include "Browser/ObjectHelpers.h"
#include "Browser/ManagedObjectItemDelegate.h"
#include "Browser/SourceControlItemDelegate.h"
#include "Browser/TreeModel.h"
#include "Commands/OpenCommands.h"
#include "Entity.h"
#include "Framework/SimpleButton.h"
#include "Framework/TextUtilities.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/Event.h"
#include "Model/NewObject.h"
#include "Model/Tag.h"
#include "SelectionCommand.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QCollator>
#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <map>
#include <memory>

namespace {

QString eventsDragFormat()
{
    return appStyleString(QStringLiteral("MimeType.EventsBrowser"));
}

// Moves the objects into name order with `insert`: the user's language's (`nameCollator`), names that
// differ only in letter case by their code points. A later namesake takes the key, and those that lost
// it stay behind the sorted ones.
template <typename Insert> void sortObjectsByName(const QList<ManagedObject*>& objects, Insert insert)
{
    const QCollator collator = nameCollator();
    // A tie in the collator falls to QString's own order, so the map merges only names that are
    // equal character for character. If the collator ranks "intro" and "Intro" as equal, "Intro"
    // comes first, since I (73) is below i (105).
    const auto before = [&collator](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    };
    std::map<QString, ManagedObject*, decltype(before)> byName(before);
    for (ManagedObject* object : objects)
        byName[static_cast<WorkspaceItem*>(object)->name()] = object;
    // The map holds its own pointers, so insert may reorder the list behind objects while this
    // loop runs. Objects named c, a, b arrive as insert(0, a), insert(1, b), insert(2, c); going
    // upwards, each call leaves the places already filled alone.
    int position = 0;
    for (const auto& entry : byName)
        insert(position++, entry.second);
}

// The selected tags' deletion, named as their menu names it: one undo step of that name.
class DeleteTagsCommand : public SelectionCommand
{
public:
    using SelectionCommand::SelectionCommand;

    QString text() const override
    {
        return objects().size() == 1
            ? TagBrowserController::tr("Delete \"%1\"").arg(static_cast<Tag*>(objects().first())->name())
            : TagBrowserController::tr("Delete %1 tags").arg(objects().size());
    }
    bool canExecute() const override { return allTags(objects()); }

protected:
    void doExecute() override
    {
        // The macro comes first because text() reads the name of a tag that the loop then deletes.
        UndoMacroScope macro(text());
        for (ManagedObject* tag : objects())
            tag->deleteObject();
    }
};

} // namespace

QString tagBrowserDragFormat()
{
    return QStringLiteral("application/x-sarnel-tagbrowser-internal-dragndrop");
}

bool TagFilterDelegate::acceptsIndex(const QModelIndex& index) const
{
    const ManagedObject* object = objectFromIndex<ManagedObject>(index);
    if (qobject_cast<const Event*>(object))
        return ManagedObjectFilterDelegate::acceptsIndex(index.parent());
    return ManagedObjectFilterDelegate::acceptsIndex(index);
}

TagBrowserController::TagBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent)
    : ManagedObjectBrowserController(browser, dataSet, parent)
{
    view()->setFilterDelegate(new TagFilterDelegate(dataSet, this));
    connect(browser->addFooterButton(tr("New Tag")), &QAbstractButton::released, this, [this] {
        clearSelection();
        newTag();
    });
    auto* delegate = new SourceControlItemDelegate(dataSet, view(), this);
    delegate->setAllowWhitespace(false);
    view()->setItemDelegate(delegate);
    Workspace* project = workspace();
    if (!project)
        return;
    connect(project, &Workspace::tagInserted, this, &TagBrowserController::insertTagToWorkspace);
    connect(project, &Workspace::tagRemoved, this, &TagBrowserController::removeTagFromWorkspace);
    connect(project, &Workspace::tagMoved, this, &TagBrowserController::moveTagInWorkspace);
    // Tags that already exist emit no signal, so they go through the same slot by hand. Going
    // upwards matters: the tree model clamps a row beyond the end to the end, so a higher index
    // inserted first would land too early.
    const QList<ManagedObject*> tags = project->tags();
    for (int index = 0; index < tags.size(); ++index)
        insertTagToWorkspace(index, qobject_cast<Tag*>(tags.at(index)));
}

ManagedObject* TagBrowserController::rootObject() const
{
    return workspace() ? workspace()->masterTagFolder() : nullptr;
}

// Null for an event's row, which dropMimeData and removeTagsFromEvents rely on to tell the two
// levels apart.
Tag* TagBrowserController::tagForIndex(const QModelIndex& index) const
{
    return qobject_cast<Tag*>(objectForIndex(index));
}

Qt::ItemFlags TagBrowserController::rootFlags() const
{
    // Tags are reordered by drops between top-level rows, whose parent is the invalid root index;
    // without this flag on the root, Qt's views would not offer those drops.
    return Qt::ItemIsDropEnabled;
}

// Rows.

void TagBrowserController::insertTagToWorkspace(int index, Tag* tag)
{
    if (!tag || !treeModel())
        return;
    // The tag's row must exist before findIndex below can return it as the parent for the event
    // rows.
    treeModel()->insertItems(index, { BrowserItemAdapter::create(tag) });
    connect(tag, &Tag::eventInserted, this, &TagBrowserController::insertEventToTag);
    connect(tag, &Tag::eventRemoved, this, &TagBrowserController::removeEventFromTag);
    connect(tag, &Tag::eventMoved, this, &TagBrowserController::moveEventInTag);
    const QModelIndex row = findIndex(tag);
    const QList<ManagedObject*> events = tag->events();
    for (int position = 0; position < events.size(); ++position)
        insertEventRow(events.at(position), row, position);
}

void TagBrowserController::insertEventRow(ManagedObject* event, const QModelIndex& tagRow, int index)
{
    auto* item = qobject_cast<Event*>(event);
    if (!item || !tagRow.isValid())
        return;
    treeModel()->insertItems(index, { BrowserItemAdapter::create(item) }, tagRow);
    // An event carried by three tags passes here three times; the unique connection keeps a rename
    // down to one call of updateNameForEvent, which then visits all its rows.
    connect(item, &WorkspaceItem::nameChanged, this, &TagBrowserController::updateNameForEvent, Qt::UniqueConnection);
}

void TagBrowserController::insertEventToTag(int index, ManagedObject* event)
{
    insertEventRow(event, findIndex(qobject_cast<ManagedObject*>(sender())), index);
}

void TagBrowserController::removeEventFromTag(ManagedObject* event)
{
    auto* item = qobject_cast<Event*>(event);
    // While another tag still carries the event, its row there needs the renames, so the
    // connection goes only with the last tag.
    if (item && item->tags().isEmpty())
        disconnect(item, &WorkspaceItem::nameChanged, this, &TagBrowserController::updateNameForEvent);
    const QModelIndex tagRow = findIndex(qobject_cast<ManagedObject*>(sender()));
    if (!tagRow.isValid())
        return;
    // The search stays below the sending tag, because the same event may also have rows under
    // other tags.
    for (int row = 0; row < model()->rowCount(tagRow); ++row) {
        const QModelIndex child = model()->index(row, 0, tagRow);
        if (objectForIndex(child) == event) {
            removeIndex(child);
            return;
        }
    }
}

void TagBrowserController::removeTagFromWorkspace(Tag* tag)
{
    if (!tag)
        return;
    // insertTagToWorkspace connects without a uniqueness check, so a tag object inserted a second
    // time would otherwise be connected twice and show each new event in two rows.
    disconnect(tag, nullptr, this, nullptr);
    const QModelIndex row = findIndex(tag);
    if (row.isValid())
        removeIndex(row);
}

void TagBrowserController::moveEventInTag(int from, int to)
{
    const QModelIndex tagRow = findIndex(qobject_cast<ManagedObject*>(sender()));
    if (tagRow.isValid())
        treeModel()->moveItem(from, to, tagRow);
}

void TagBrowserController::moveTagInWorkspace(int from, int to)
{
    treeModel()->moveItem(from, to);
}

void TagBrowserController::emitRowChanged(const QModelIndex& index)
{
    if (index.isValid())
        emit model()->dataChanged(index, index);
}

void TagBrowserController::updateNameForEvent()
{
    auto* event = qobject_cast<Event*>(sender());
    if (!event)
        return;
    for (ManagedObject* tag : event->tags())
        emitRowChanged(findIndex(event, findIndex(tag)));
}

void TagBrowserController::updateWorkspaceItemSourceControlStatus(const QList<ManagedObject*>& objects)
{
    for (ManagedObject* object : objects) {
        if (qobject_cast<Tag*>(object)) {
            emitRowChanged(findIndex(object));
        } else if (auto* event = qobject_cast<Event*>(object)) {
            for (ManagedObject* tag : event->tags())
                emitRowChanged(findIndex(event, findIndex(tag)));
        }
    }
}

// Edits.

QString TagBrowserController::senderActionText(const QString& fallback) const
{
    // sender() is set only while a slot runs for a signal. Clicked in the menu, the step is named
    // after the entry, such as Delete "Music"; called directly, the caller's fallback names it.
    auto* action = qobject_cast<QAction*>(sender());
    return action ? action->text() : fallback;
}

void TagBrowserController::newTag()
{
    Workspace* project = workspace();
    if (!project || !rootObject())
        return;
    // A plain pointer carries the tag out of the block, whose end closes the macro; what the
    // receivers of indexCreated do is then no part of this step.
    ManagedObject* made = nullptr;
    {
        UndoMacroScope macro(tr("Create New Tag"));
        ManagedObjectPtr tag = createNewObject(rootObject(), QStringLiteral("Tag"));
        auto* item = qobject_cast<Tag*>(tag.data());
        if (!item) {
            macro.cancel();
            return;
        }
        // Named before it joins the project, so its new row has the name from the start. addTag
        // has to have led to tagInserted before findIndex below can find that row.
        item->setName(project->newTagName());
        project->addTag(item);
        made = item;
    }
    emit indexCreated(findIndex(made));
}

void TagBrowserController::registerEditCommands()
{
    ManagedObjectBrowserController::registerEditCommands();
    // Selected tags are deleted by the Delete key as by their menu's entry.
    const QList<ManagedObject*> selected = selectedObjects();
    if (allTags(selected)) {
        WorkspaceWindowEventMap::addMapping(browser(), WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Delete),
            WorkspaceWindowArea::BrowserArea, new DeleteTagsCommand(selected));
    }
}

void TagBrowserController::deleteTags()
{
    const QList<Tag*> tags = ::selectedObjects<Tag>(this);
    if (tags.isEmpty())
        return;
    UndoMacroScope macro(senderActionText(tr("Delete Tags")));
    for (Tag* tag : tags)
        tag->deleteObject();
}

void TagBrowserController::removeTagsFromEvents()
{
    // The pairs first: rows vanish while the tags come off.
    QList<QPair<ManagedObjectPtr, ManagedObjectPtr>> pairs;
    for (const QModelIndex& index : selectedIndexes()) {
        // An event's tag is read from the row above it, so an event selected under two tags gives
        // two pairs and loses both. Tag rows in the selection fail the test, since their parent is
        // no tag.
        Tag* tag = tagForIndex(index.parent());
        ManagedObject* event = objectForIndex(index);
        if (tag && qobject_cast<Event*>(event))
            pairs.append({ ManagedObjectPtr(tag), ManagedObjectPtr(event) });
    }
    if (pairs.isEmpty())
        return;
    UndoMacroScope macro(senderActionText(tr("Remove Tags from Events")));
    for (const auto& pair : qAsConst(pairs))
        static_cast<Tag*>(pair.first.data())->removeEvent(pair.second.data());
}

void TagBrowserController::sortByName()
{
    Workspace* project = workspace();
    if (!project)
        return;
    // Selected tags have their own events sorted, all in one undo step; without any, the tags
    // themselves are sorted. The menu shows one Sort by Name entry for both cases.
    const QList<Tag*> tags = ::selectedObjects<Tag>(this);
    if (!tags.isEmpty()) {
        UndoMacroScope macro(tr("Sort Events by Name"));
        for (Tag* tag : tags)
            sortObjectsByName(tag->events(), [tag](int position, ManagedObject* event) { tag->insertEvent(position, event); });
        return;
    }
    UndoMacroScope macro(tr("Sort Tags by Name"));
    sortObjectsByName(project->tags(), [project](int position, ManagedObject* tag) { project->insertTag(position, tag); });
}

// Drag and drop.

QStringList TagBrowserController::mimeTypes() const
{
    return { tagBrowserDragFormat(), eventsDragFormat() };
}

QMimeData* TagBrowserController::mimeData(const QModelIndexList& indexes) const
{
    Q_UNUSED(indexes);
    const QList<ManagedObject*> objects = selectedObjects();
    auto* data = new ManagedObjectDragDropMimeData;
    data->setObjects(allEvents(objects) ? eventsDragFormat() : tagBrowserDragFormat(), objects);
    return data;
}

bool TagBrowserController::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                        const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction || column > 0)
        return true;
    Workspace* project = workspace();
    auto* drag = project ? ManagedObjectDragDropMimeData::castForTarget(data, project, true) : nullptr;
    if (!drag)
        return false;
    const QList<ManagedObject*> objects = drag->objects();
    // std::all_of is true for an empty list, so emptiness is tested apart; an empty drag would
    // otherwise be taken for events.
    const bool onlyEvents = !objects.isEmpty()
        && std::all_of(objects.begin(), objects.end(), [](ManagedObject* object) { return isPlainEvent(object); });
    if (onlyEvents) {
        Tag* tag = tagForIndex(parent);
        if (!tag)
            return false;
        const QModelIndexList selected = selectedIndexes();
        const bool rearranging = std::all_of(
            selected.begin(), selected.end(), [&](const QModelIndex& index) { return index.parent() == parent; });
        UndoMacroScope macro(rearranging ? tr("Rearrange %1 in Tag").arg(pluralize(tr("Event"), objects.size()))
                                         : tr("Tag Events"));
        int insertAt = row;
        int running = row;
        for (ManagedObject* event : objects) {
            const int current = tag->indexOfEvent(event);
            if (current >= 0)
                insertAt = current < running ? running - 1 : running == -1 ? 0 : running;
            tag->insertEvent(insertAt, event);
            ++running;
        }
        // False although the drop was handled: in Qt a true result accepts the drop, and a
        // finished move drag then removes the dragged rows from the model itself. Here the rows
        // follow the tag's signals alone.
        return false;
    }
    if (!allTags(objects))
        return false;
    if (parent.isValid()) {
        UndoMacroScope macro(tr("Tag Event with Tags"));
        auto* event = qobject_cast<Event*>(objectForIndex(parent));
        if (!event)
            return false;
        for (ManagedObject* tag : objects) {
            // A tag the event already carries is skipped. addTag goes by the tag's name, not by
            // the object.
            if (!event->tags().contains(tag))
                event->addTag(static_cast<Tag*>(tag)->name());
        }
        return false;
    }
    // A drop on the empty area comes with row -1 and means the end of the list: with five tags,
    // row becomes 5.
    if (row < 0)
        row = project->tags().size();
    UndoMacroScope macro(tr("Rearrange Tags"));
    int running = row;
    for (ManagedObject* tag : objects) {
        const int current = project->indexOfTag(tag);
        project->insertTag(current < running ? running - 1 : running == -1 ? 0 : running, tag);
        ++running;
    }
    return false;
}

// The menu.

QMenu* TagBrowserController::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QList<ManagedObject*> selected = selectedObjects();
    menu->addAction(tr("New Tag"), this, &TagBrowserController::newTag);
    menu->addSeparator();
    if (allTags(selected)) {
        // The same wording as DeleteTagsCommand::text(), so the Delete key and the entry leave
        // undo steps with equal names; deleteTags reads it back through senderActionText.
        const QString text = selected.size() == 1
            ? tr("Delete \"%1\"").arg(static_cast<Tag*>(selected.first())->name())
            : tr("Delete %1 tags").arg(selected.size());
        setWindowEntry(menu->addAction(text, this, &TagBrowserController::deleteTags), QStringLiteral("Delete"));
    }
    if (allEvents(selected)) {
        const QModelIndexList indexes = selectedIndexes();
        const QModelIndex reference = indexes.isEmpty() ? QModelIndex() : indexes.first().parent();
        Tag* tag = tagForIndex(reference);
        const QString tagName = tag ? tag->name() : QString();
        QString text;
        if (selected.size() == 1) {
            auto* window = qobject_cast<WorkspaceWindow*>(browser()->window());
            addCommandAction(menu,
                new OpenInWindowCommand(selected.first(), WorkspaceWindowEventScope(window, selected.first())), true);
            menu->addSeparator();
            text = tr("Remove \"%1\" from \"%2\"").arg(tagName, static_cast<Event*>(selected.first())->name());
        } else if (std::all_of(indexes.begin(), indexes.end(),
                       [&](const QModelIndex& index) { return index.parent() == reference; })) {
            // Three events below the tag Music give Remove "Music" from 3 Events; rows from
            // several tags get the general text, as no single name fits.
            text = tr("Remove \"%1\" from %2 Events").arg(tagName).arg(selected.size());
        } else {
            text = tr("Remove Tags from Events");
        }
        menu->addAction(text, this, &TagBrowserController::removeTagsFromEvents);
    }
    if (allTags(selected) || (selected.isEmpty() && workspace() && workspace()->tags().size() >= 2)) {
        menu->addSeparator();
        menu->addAction(tr("Sort by Name"), this, &TagBrowserController::sortByName);
    }
    menu->addSeparator();
    addCommandAction(menu, new RecoverCommand(selected), true);
    return menu;
}

void TagBrowserController::showContextMenu(QContextMenuEvent* event)
{
    // The browser is the menu's parent and would keep every menu until its own end; the unique_ptr
    // deletes this one as soon as exec returns, after the chosen action has run.
    std::unique_ptr<QMenu> menu(createContextMenu(browser()));
    showWindowKeys(menu.get(), browser());
    menu->exec(event->globalPos());
    event->accept();
}
