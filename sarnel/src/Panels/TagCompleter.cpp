/*
 * Keeps a completer's string list equal to the project's tag names minus those the current event
 * carries. Setting an event also sets its workspace, and the signals of both lead to
 * rebuildStringList(), which filters a kept, sorted list of project names. A change of the event's
 * tags reuses that list, while a project tag added, removed or renamed marks it invalid first, so
 * it is gathered and sorted again.
 */
#include "Panels/TagCompleter.h"

#include "AppStyleProperties.h"
#include "Commands/ProjectOf.h"
#include "Model/Event.h"
#include "Model/Tag.h"
#include "Workspace.h"

#include <QListView>
#include <QStringListModel>

#include <algorithm>

QStringList sortedTagNames(const QList<ManagedObject*>& tags)
{
    QStringList names;
    names.reserve(tags.size());
    for (ManagedObject* tag : tags)
        names.append(tag->stringPropertyValue("name"));
    std::sort(names.begin(), names.end());
    return names;
}

// The names must be sorted by the plain string order, since the binary search relies on it. With
// Boss, UI, UI, ui and a carried UI, both UI copies go and Boss, ui stay, because this comparison
// is case-sensitive.
QStringList tagNamesToOffer(QStringList sortedNames, const QList<ManagedObject*>& eventTags)
{
    for (ManagedObject* tag : eventTags) {
        const QString carried = tag->stringPropertyValue("name");
        // The list is sorted: every copy of the name lies in one run.
        const auto run = std::equal_range(sortedNames.begin(), sortedNames.end(), carried);
        sortedNames.erase(run.first, run.second);
    }
    return sortedNames;
}

TagCompleter::TagCompleter(QObject* parent)
    : QCompleter(parent)
    , mModel(new QStringListModel(this))
{
    setModel(mModel);
    setCompletionMode(QCompleter::PopupCompletion);
    setCaseSensitivity(Qt::CaseInsensitive);
    auto* popup = new QListView;
    popup->setStyleSheet(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.TagEntryWidget.QCompleterPopup.StyleSheet")));
    popup->setTextElideMode(Qt::ElideNone);
    popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setPopup(popup);
}

void TagCompleter::setEvent(Event* event)
{
    if (auto* old = qobject_cast<Event*>(mEvent.data()))
        disconnect(old, nullptr, this, nullptr);
    mEvent = event;
    if (event) {
        connect(event, &Event::tagInserted, this, &TagCompleter::rebuildStringList);
        connect(event, &Event::tagRemoved, this, &TagCompleter::rebuildStringList);
    }
    setWorkspace(event ? projectWorkspaceOf(event) : nullptr);
    rebuildStringList();
}

void TagCompleter::setWorkspace(Workspace* workspace)
{
    // Returning early for the same workspace keeps the sorted names and connections when moving
    // between events of one project.
    if (workspace == mWorkspace.data())
        return;
    if (auto* old = qobject_cast<Workspace*>(mWorkspace.data())) {
        disconnect(old, nullptr, this, nullptr);
        // Renames in the workspace left behind would otherwise still discard the kept names.
        for (ManagedObject* tag : old->tags())
            disconnect(tag, nullptr, this, nullptr);
    }
    mWorkspace = workspace;
    mProjectNamesValid = false;
    if (!workspace)
        return;
    connect(workspace, &Workspace::tagAdded, this, &TagCompleter::connectToTag);
    connect(workspace, &Workspace::tagRemoved, this, &TagCompleter::disconnectFromTag);
    // Every tag's renames, not only those of tags added later: the kept names must not go stale.
    for (ManagedObject* tag : workspace->tags()) {
        if (auto* each = qobject_cast<Tag*>(tag))
            connect(each, &Tag::nameChanged, this, &TagCompleter::rebuildForProjectChange, Qt::UniqueConnection);
    }
}

void TagCompleter::connectToTag(Tag* tag)
{
    // The unique connection stops a tag that is already connected from triggering two rebuilds per
    // rename.
    connect(tag, &Tag::nameChanged, this, &TagCompleter::rebuildForProjectChange, Qt::UniqueConnection);
    rebuildForProjectChange();
}

void TagCompleter::disconnectFromTag(Tag* tag)
{
    disconnect(tag, nullptr, this, nullptr);
    rebuildForProjectChange();
}

void TagCompleter::rebuildForProjectChange()
{
    // Must come before the rebuild, which would otherwise filter the old names again.
    mProjectNamesValid = false;
    rebuildStringList();
}

void TagCompleter::rebuildStringList()
{
    auto* workspace = qobject_cast<Workspace*>(mWorkspace.data());
    auto* event = qobject_cast<Event*>(mEvent.data());
    if (!workspace) {
        // With no workspace nothing is offered, so clearing the event empties the popup's list.
        mModel->setStringList({});
        return;
    }
    if (!mProjectNamesValid) {
        mProjectNames = sortedTagNames(workspace->tags());
        mProjectNamesValid = true;
    }
    mModel->setStringList(tagNamesToOffer(mProjectNames, event ? event->tags() : QList<ManagedObject*>()));
}
