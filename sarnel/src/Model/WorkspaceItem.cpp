#include "WorkspaceItem.h"

#include "Entity.h"
#include "Framework/MakeUniqueName.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Folder.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace {

bool isFolderRelationship(const ManagedRelationshipChangeEvent* event)
{
    return event->relationship()->description()->name == "folder";
}

} // namespace

Folder* WorkspaceItem::folder() const
{
    return qobject_cast<Folder*>(relationshipDestinations("folder").value(0));
}

int WorkspaceItem::indexInFolder() const
{
    const Folder* own = folder();
    return own ? own->indexOf(this) : -1;
}

bool WorkspaceItem::isLeafItem() const
{
    const ManagedRelationship* items = relationship("items");
    if (!items)
        return true;
    // Events hold events, not the items of a browser tree.
    const Entity* destination = items->description()->destinationEntity;
    return !destination || destination->name() != QLatin1String("WorkspaceItem");
}

// Folders nest a few levels deep; a cycle of folders (an edit or a reload may make one before it
// is refused) ends the walks up at the first folder met again.
WorkspaceItem* WorkspaceItem::rootItem() const
{
    QVarLengthArray<const WorkspaceItem*, 16> walked { this };
    const WorkspaceItem* item = this;
    while (WorkspaceItem* up = item->folder()) {
        if (std::find(walked.cbegin(), walked.cend(), up) != walked.cend())
            break;
        walked.append(up);
        item = up;
    }
    return const_cast<WorkspaceItem*>(item);
}

QList<Folder*> WorkspaceItem::ancestorFolders() const
{
    QList<Folder*> result;
    for (Folder* up = folder(); up && up != this && up->folder() && !result.contains(up); up = up->folder())
        result.prepend(up);
    return result;
}

QString WorkspaceItem::uniqueName(const WorkspaceItem* item, WorkspaceItem** conflicting) const
{
    if (conflicting)
        *conflicting = nullptr;
    const QString name = item->name();
    QStringList used;
    for (WorkspaceItem* sibling : childItems()) {
        if (sibling == item || sibling->entity() != item->entity())
            continue;
        used.append(sibling->name());
        if (conflicting && sibling->name().compare(name, Qt::CaseInsensitive) == 0)
            *conflicting = sibling;
    }
    return makeUniqueName(name, used, QStringLiteral("%1 (%2)"));
}

QHash<QString, QVariant> WorkspaceItem::extraAttributes() const
{
    QHash<QString, QVariant> attributes = ManagedObject::extraAttributes();
    attributes.insert(QStringLiteral("rootFolderType"), rootItem()->entity()->name());
    attributes.insert(QStringLiteral("itemPath"), mPath);
    return attributes;
}

void WorkspaceItem::updatePath()
{
    QStringList names;
    for (const Folder* up : ancestorFolders()) {
        if (!up->name().isEmpty())
            names.append(up->name());
    }
    mPath = names.join(QLatin1Char('/'));
    updateCachedSearchPath();
}

void WorkspaceItem::updateCachedSearchPath()
{
    mSearchPath = searchText();
    emit searchPathChanged(mSearchPath);
}

void WorkspaceItem::emitPathChanged()
{
    // Each item passes the change on to the items inside it: around a cycle of folders it would
    // come back for ever.
    static thread_local QSet<const WorkspaceItem*> sChanging;
    if (sChanging.contains(this))
        return;
    sChanging.insert(this);
    updatePath();
    emit pathChanged(mPath);
    sChanging.remove(this);
}

void WorkspaceItem::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "name") {
        updatePath();
        emit nameChanged(event->value().toString());
    }
    ManagedObject::propertyChanged(event);
}

void WorkspaceItem::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (isFolderRelationship(event)) {
        if (auto* up = qobject_cast<Folder*>(event->destination())) {
            if (mFollowedFolder != up) {
                stopFollowingFolder();
                mFollowedFolder = up;
                mFolderNameConnection
                    = connect(up, &WorkspaceItem::nameChanged, this, &WorkspaceItem::emitPathChanged);
                mFolderPathConnection
                    = connect(up, &WorkspaceItem::pathChanged, this, &WorkspaceItem::emitPathChanged);
            }
        }
        emitPathChanged();
    }
    ManagedObject::destinationAdded(event);
}

void WorkspaceItem::stopFollowingFolder()
{
    disconnect(mFolderNameConnection);
    disconnect(mFolderPathConnection);
    mFollowedFolder = nullptr;
}

void WorkspaceItem::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (isFolderRelationship(event)) {
        if (event->destination() == mFollowedFolder)
            stopFollowingFolder();
    }
    ManagedObject::destinationRemoved(event);
}
