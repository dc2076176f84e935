#include "Panels/TagCompleter.h"

#include "AppStyleProperties.h"
#include "Commands/ProjectOf.h"
#include "Model/Event.h"
#include "Model/Tag.h"
#include "Workspace.h"

#include <QListView>
#include <QStringListModel>

#include <algorithm>

QStringList tagNamesToOffer(const QList<ManagedObject*>& projectTags, const QList<ManagedObject*>& eventTags)
{
    QStringList names;
    names.reserve(projectTags.size());
    for (ManagedObject* tag : projectTags)
        names.append(tag->stringPropertyValue("name"));
    std::sort(names.begin(), names.end());
    for (ManagedObject* tag : eventTags) {
        const QString carried = tag->stringPropertyValue("name");
        // The list is sorted: every copy of the name lies in one run.
        const auto run = std::equal_range(names.begin(), names.end(), carried);
        names.erase(run.first, run.second);
    }
    return names;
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
    Workspace* workspace = event ? projectWorkspaceOf(event) : nullptr;
    if (mWorkspace.data())
        disconnect(mWorkspace.data(), nullptr, this, nullptr);
    mWorkspace = workspace;
    if (workspace) {
        connect(workspace, &Workspace::tagAdded, this, &TagCompleter::connectToTag);
        connect(workspace, &Workspace::tagRemoved, this, &TagCompleter::disconnectFromTag);
    }
    rebuildStringList();
}

void TagCompleter::connectToTag(Tag* tag)
{
    connect(tag, &Tag::nameChanged, this, &TagCompleter::rebuildStringList, Qt::UniqueConnection);
    rebuildStringList();
}

void TagCompleter::disconnectFromTag(Tag* tag)
{
    disconnect(tag, nullptr, this, nullptr);
    rebuildStringList();
}

void TagCompleter::rebuildStringList()
{
    auto* workspace = qobject_cast<Workspace*>(mWorkspace.data());
    auto* event = qobject_cast<Event*>(mEvent.data());
    if (!workspace) {
        mModel->setStringList({});
        return;
    }
    mModel->setStringList(tagNamesToOffer(workspace->tags(), event ? event->tags() : QList<ManagedObject*>()));
}
