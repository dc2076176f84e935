/*
 * Merges three versions of an object file by editing the remote document in memory and writing it
 * over the local file. Deletions of either side are applied to the other first, then objects
 * present in all three versions are merged property by property and relationship by relationship.
 * A breadth-first walk along the destinations then brings in the objects added locally and puts
 * each object it reaches behind the one placed before it. The order matters: the walk reads the
 * destinations that the merge has settled. Elements are shared handles, so an edit through a map
 * entry changes the document itself.
 */
#include "ObjectFileMerge.h"

#include "Entity.h"
#include "Model.h"
#include "ModelManager.h"
#include "ObjectDocument.h"
#include "RelationshipDescription.h"

#include <QQueue>
#include <QSet>

namespace {

QUuid idOf(const QDomElement& object)
{
    return QUuid(object.attribute(QStringLiteral("id")));
}

// Moves a node of another document into `document` (as a copy there, gone from its own).
QDomNode takeInto(QDomDocument document, const QDomNode& node)
{
    // The copy has no parent until the caller inserts it. The document is passed by value, but
    // such a copy refers to the same tree.
    const QDomNode copy = document.importNode(node, true);
    QDomNode parent = node.parentNode();
    if (!parent.isNull())
        parent.removeChild(node);
    return copy;
}

// The last "destination" child naming the id, or null.
QDomElement destinationElement(const QDomElement& relationship, const QUuid& id)
{
    QDomElement found;
    for (QDomElement child = relationship.firstChildElement(QStringLiteral("destination")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("destination"))) {
        if (QUuid(child.text()) == id)
            found = child;
    }
    return found;
}

bool sameDestinations(const QList<QUuid>& a, const QList<QUuid>& b, bool ordered)
{
    // Sets alone would hide repeats: A, A and A give equal sets, yet their sizes differ.
    if (a.size() != b.size())
        return false;
    if (ordered)
        return a == b;
    return QSet<QUuid>(a.begin(), a.end()) == QSet<QUuid>(b.begin(), b.end());
}

QList<QUuid> uniqueMissing(const QList<QUuid>& from, const QList<QUuid>& in)
{
    // Keeps the order of the first list and names each id once: from A, B, B, C with A in the
    // other list come B, C.
    QList<QUuid> result;
    for (const QUuid& id : from) {
        if (!in.contains(id) && !result.contains(id))
            result.append(id);
    }
    return result;
}

void replaceText(QDomElement element, const QString& text)
{
    // All child nodes go, not just the first, so the element ends up with exactly one text node.
    while (element.hasChildNodes())
        element.removeChild(element.firstChild());
    element.appendChild(element.ownerDocument().createTextNode(text));
}

// Places objects reachable through destinations behind an anchor, breadth-first.
class PlacementWalk
{
public:
    // The two maps are kept by reference and must outlive the walk.
    PlacementWalk(QDomDocument remote, const QMap<QUuid, QDomElement>& remoteMap,
        const QMap<QUuid, QDomElement>& localMap)
        : mRemote(remote)
        , mRemoteMap(remoteMap)
        , mLocalMap(localMap)
    {
    }

    bool isPlaced(const QUuid& id) const { return mPlaced.contains(id); }

    // The anchor must already be a child of the document's root, since the others are inserted
    // behind it there. The anchor moves on with every placed object. If R names A and B, and A
    // names C, the file order becomes R, A, B, C, and remote objects not reached follow after
    // them. The sets last from call to call, so a later walk leaves alone what an earlier one has
    // placed.
    void walkFrom(QDomElement anchor)
    {
        QDomElement root = mRemote.documentElement();
        mVisited.insert(idOf(anchor));
        mPlaced.insert(idOf(anchor));
        QQueue<QUuid> queue;
        enqueueDestinations(anchor, queue);
        while (!queue.isEmpty()) {
            const QUuid id = queue.dequeue();
            mVisited.insert(id);
            QDomElement element;
            // The remote element wins when both documents hold the id; inserting it moves it. A
            // local one is carried over from its document.
            if (mRemoteMap.contains(id))
                element = mRemoteMap.value(id);
            else if (mLocalMap.contains(id) && !mPlaced.contains(id))
                element = takeInto(mRemote, mLocalMap.value(id)).toElement();
            // An id found in neither map belongs to no object of these files and is passed over;
            // its destination element stays.
            if (element.isNull())
                continue;
            mPlaced.insert(id);
            root.insertAfter(element, anchor);
            anchor = element;
            enqueueDestinations(element, queue);
        }
    }

private:
    void enqueueDestinations(const QDomElement& element, QQueue<QUuid>& queue)
    {
        // Collects destinations of all relationships in document order, so those of an earlier
        // relationship are placed first.
        const QDomNodeList destinations = element.elementsByTagName(QStringLiteral("destination"));
        for (int i = 0; i < destinations.size(); ++i) {
            const QUuid id(destinations.at(i).toElement().text());
            // Stops cycles: an object that names one of its predecessors does not put it in the
            // queue again.
            if (mVisited.contains(id) || mQueued.contains(id))
                continue;
            mQueued.insert(id);
            queue.enqueue(id);
        }
    }

    QDomDocument mRemote;
    const QMap<QUuid, QDomElement>& mRemoteMap;
    const QMap<QUuid, QDomElement>& mLocalMap;
    QSet<QUuid> mVisited;
    QSet<QUuid> mQueued;
    QSet<QUuid> mPlaced;
};

} // namespace

// An empty reference list counts as kept; otherwise at least one id must be shared. For reference
// A, B, C the list B, X, C passes (A is skipped, then positions 0 and 2), while C, A fails because
// A stands at 1 and C at 0.
bool isRelativeOrderKept(const QList<QUuid>& referenceIds, const QList<QUuid>& otherIds)
{
    if (referenceIds.isEmpty())
        return true;
    if (otherIds.isEmpty())
        return false;
    int last = -1;
    bool any = false;
    for (const QUuid& id : referenceIds) {
        const int position = otherIds.indexOf(id);
        if (position < 0)
            continue;
        if (position < last)
            return false;
        last = position;
        any = true;
    }
    return any;
}

// Falls through from the simple cases to the hard one: no local change keeps the remote list, no
// remote change takes the local list whole, and otherwise local removals and additions are
// replayed on the remote list. For ordered relationships the additions are then moved to fitting
// places. The three id lists are read up front and do not follow the later edits of the elements.
void mergeRelationshipElement(const RelationshipDescription& description, const QDomElement& localRelationship,
    const QDomElement& baseRelationship, QDomElement& remoteRelationship)
{
    const bool ordered = description.ordering == Ordering::Ordered;
    const QList<QUuid> local = destinationIds(localRelationship);
    const QList<QUuid> base = destinationIds(baseRelationship);
    const QList<QUuid> remote = destinationIds(remoteRelationship);
    QDomDocument document = remoteRelationship.ownerDocument();

    if (sameDestinations(local, base, ordered))
        return;
    if (sameDestinations(remote, base, ordered)) {
        while (remoteRelationship.hasChildNodes())
            remoteRelationship.removeChild(remoteRelationship.firstChild());
        // Each pass detaches the first local child, which is what ends this loop.
        while (!localRelationship.isNull() && localRelationship.hasChildNodes())
            remoteRelationship.appendChild(takeInto(document, localRelationship.firstChild()));
        return;
    }

    // Local removals first. With base A, B, local A, C and remote A, B, D, B goes here and C is
    // appended next, giving A, D, C.
    for (const QUuid& id : uniqueMissing(base, local)) {
        const QDomElement existing = destinationElement(remoteRelationship, id);
        if (!existing.isNull())
            remoteRelationship.removeChild(existing);
    }
    const QList<QUuid> added = uniqueMissing(local, base);
    for (const QUuid& id : added) {
        const QDomElement existing = destinationElement(remoteRelationship, id);
        // Both sides may have added the same id; dropping the remote element first keeps it from
        // appearing twice.
        if (!existing.isNull())
            remoteRelationship.removeChild(existing);
        remoteRelationship.appendChild(takeInto(document, destinationElement(localRelationship, id)));
    }
    if (!ordered || local.isEmpty())
        return;

    // Both sides still follow the base order, so shared base ids can serve as fixed points for the
    // local additions. With base A, B, local A, X, B and remote A, B, Y, the steps above leave A,
    // B, Y, X, and X is then moved in front of B: A, X, B, Y.
    if (isRelativeOrderKept(base, local) && isRelativeOrderKept(base, remote)) {
        QList<QUuid> work;
        for (const QUuid& id : local) {
            // Leaves out base ids that the remote side has removed, as they have no element left
            // to anchor on.
            if (!(base.contains(id) && !remote.contains(id)))
                work.append(id);
        }
        QList<QUuid> run;
        QDomElement lastKept;
        for (const QUuid& id : qAsConst(work)) {
            // Additions are gathered until the next base id turns up, then all go in front of it
            // in local order.
            if (!base.contains(id)) {
                run.append(id);
                continue;
            }
            const QDomElement kept = destinationElement(remoteRelationship, id);
            for (const QUuid& moved : qAsConst(run)) {
                const QDomElement element = destinationElement(remoteRelationship, moved);
                if (!element.isNull() && !kept.isNull())
                    remoteRelationship.insertBefore(element, kept);
            }
            run.clear();
            lastKept = kept;
        }
        // Additions behind the last fixed point follow it directly: base A, local A, X, Y and
        // remote A, Z give A, X, Y, Z.
        if (!lastKept.isNull()) {
            QDomElement after = lastKept;
            for (const QUuid& moved : qAsConst(run)) {
                const QDomElement element = destinationElement(remoteRelationship, moved);
                if (element.isNull())
                    continue;
                remoteRelationship.insertAfter(element, after);
                after = element;
            }
        } else {
            // No base id is shared by both sides, for example with an empty base, so the additions
            // go behind the remote destinations in local order.
            for (const QUuid& moved : qAsConst(work)) {
                const QDomElement element = destinationElement(remoteRelationship, moved);
                if (!element.isNull())
                    remoteRelationship.appendChild(element);
            }
        }
        return;
    }

    // One side has reordered the base ids or shares none with it, so there are no dependable fixed
    // points: local additions go to the front in their own order and the rest keep the remote
    // order.
    QDomElement after;
    for (const QUuid& id : added) {
        const QDomElement element = destinationElement(remoteRelationship, id);
        if (element.isNull())
            continue;
        if (after.isNull())
            remoteRelationship.insertBefore(element, remoteRelationship.firstChild());
        else
            remoteRelationship.insertAfter(element, after);
        after = element;
    }
}

bool mergeObjectElement(
    const QDomElement& localObject, const QDomElement& baseObject, QDomElement& remoteObject, Model& model)
{
    const QString className = remoteObject.attribute(QStringLiteral("class"));
    if (localObject.attribute(QStringLiteral("class")) != className
        || baseObject.attribute(QStringLiteral("class")) != className)
        return false;
    const Entity* entity = model.entity(className);
    if (!entity)
        return false;
    QDomDocument document = remoteObject.ownerDocument();
    const ObjectChildren local = splitObjectChildren(localObject);
    const ObjectChildren base = splitObjectChildren(baseObject);
    ObjectChildren remote = splitObjectChildren(remoteObject);

    for (auto it = local.properties.cbegin(); it != local.properties.cend(); ++it) {
        const QString l = valueText(*it);
        const QString b = base.properties.contains(it.key()) ? valueText(base.properties.value(it.key())) : QString();
        // An absent property and one with an empty value compare as equal, so going from one to
        // the other is no local change.
        if (l == b)
            continue;
        const auto remoteProperty = remote.properties.find(it.key());
        if (remoteProperty != remote.properties.end() && !valueText(*remoteProperty).isEmpty()) {
            // Only the text changes; the remote value element keeps its tag and attributes. The
            // local value wins even where the remote side changed the property too.
            replaceText(remoteProperty->firstChild().toElement(), l);
            continue;
        }
        // Absent, or present with an empty value: the local element takes its place.
        const QDomElement taken = takeInto(document, *it).toElement();
        // The map is updated together with the element, because the final ordering places children
        // by the map.
        if (remoteProperty != remote.properties.end()) {
            remoteObject.replaceChild(taken, *remoteProperty);
            *remoteProperty = taken;
        } else {
            remoteObject.appendChild(taken);
            remote.properties.insert(it.key(), taken);
        }
    }
    // Reset to its default locally: the local change wins over the remote value.
    for (auto it = base.properties.cbegin(); it != base.properties.cend(); ++it) {
        if (local.properties.contains(it.key()) || !remote.properties.contains(it.key()))
            continue;
        remoteObject.removeChild(remote.properties.take(it.key()));
    }

    // Relationships that the entity does not have in this model are dropped from the remote
    // object.
    for (auto it = remote.relationships.begin(); it != remote.relationships.end();) {
        if (entity->relationshipIndex(it.key().toLatin1()) < 0) {
            remoteObject.removeChild(*it);
            it = remote.relationships.erase(it);
        } else {
            ++it;
        }
    }
    for (const RelationshipDescription* description : entity->relationships()) {
        const QString name = QString::fromLatin1(description->name);
        QDomElement relationship = remote.relationships.value(name);
        const bool created = relationship.isNull();
        // The merge needs an element to fill. It stays detached until it has received a
        // destination, so an unused relationship leaves no empty element in the file.
        if (created) {
            relationship = document.createElement(QStringLiteral("relationship"));
            relationship.setAttribute(QStringLiteral("name"), name);
        }
        mergeRelationshipElement(
            *description, local.relationships.value(name), base.relationships.value(name), relationship);
        if (created && relationship.hasChildNodes()) {
            remoteObject.appendChild(relationship);
            remote.relationships.insert(name, relationship);
        }
    }
    orderObjectChildren(remoteObject, remote, *entity);
    return true;
}

bool mergeObjectFiles(
    const QString& localPath, const QString& basePath, const QString& remotePath, const ModelManager* manager)
{
    if (!manager)
        manager = ModelManager::instance();
    std::unique_ptr<ObjectDocument> local = loadObjectDocument(localPath);
    std::unique_ptr<ObjectDocument> base = loadObjectDocument(basePath);
    std::unique_ptr<ObjectDocument> remote = loadObjectDocument(remotePath);
    if (!local || !base || !remote)
        return false;
    const QDomElement localRoot = local->dom.documentElement();
    // The model name comes from the local root: the first attribute, then the second, then the
    // current model's name.
    QString modelName = localRoot.attribute(QStringLiteral("managedObjectVersionString"));
    if (modelName.isEmpty())
        modelName = localRoot.attribute(QStringLiteral("serializationModel"));
    if (modelName.isEmpty())
        modelName = manager->currentModelName();
    Model* model = manager->model(modelName);
    if (!model)
        return false;
    Model* current = manager->currentModel();

    QMap<QUuid, QDomElement> localMap = objectElements(local->dom);
    const QMap<QUuid, QDomElement> baseMap = objectElements(base->dom);
    QMap<QUuid, QDomElement> remoteMap = objectElements(remote->dom);

    // An id in the base but not in the local file was deleted locally.
    QSet<QUuid> deletedLocally;
    for (auto it = baseMap.cbegin(); it != baseMap.cend(); ++it) {
        if (!localMap.contains(it.key()))
            deletedLocally.insert(it.key());
    }
    removeObjectsFromDocument(*remote, deletedLocally, current);
    // The map is read anew, as its old entries would still hold the elements just removed.
    remoteMap = objectElements(remote->dom);
    // Computed after the removal above, so it also covers what that removal cascaded to. If the
    // local side deleted A, and A cascades to B in the remote file, B goes from the local document
    // as well.
    QSet<QUuid> deletedRemotely;
    for (auto it = baseMap.cbegin(); it != baseMap.cend(); ++it) {
        if (!remoteMap.contains(it.key()))
            deletedRemotely.insert(it.key());
    }
    removeObjectsFromDocument(*local, deletedRemotely, current);
    localMap = objectElements(local->dom);

    // Objects missing from the base are not merged: if both sides added the same id, the remote
    // element stands as it is.
    for (auto it = remoteMap.begin(); it != remoteMap.end(); ++it) {
        if (localMap.contains(it.key()) && baseMap.contains(it.key()))
            mergeObjectElement(localMap.value(it.key()), baseMap.value(it.key()), *it, *model);
    }

    // The local order of the objects, taken before the walk moves any of them.
    QList<QUuid> localOrder;
    const QDomNodeList localObjects = local->dom.elementsByTagName(QStringLiteral("object"));
    for (int i = 0; i < localObjects.size(); ++i)
        localOrder.append(idOf(localObjects.at(i).toElement()));

    PlacementWalk walk(remote->dom, remoteMap, localMap);
    // The first remote object is the starting anchor and so keeps its place at the head.
    const QDomElement first = remote->dom.elementsByTagName(QStringLiteral("object")).at(0).toElement();
    if (!first.isNull())
        walk.walkFrom(first);
    // Local additions the walk did not reach would be lost: they follow at the end, each
    // with what it reaches.
    QDomElement root = remote->dom.documentElement();
    for (const QUuid& id : qAsConst(localOrder)) {
        if (baseMap.contains(id) || remoteMap.contains(id) || walk.isPlaced(id) || !localMap.contains(id))
            continue;
        const QDomElement taken = takeInto(remote->dom, localMap.value(id)).toElement();
        // Must come before the walk, which can insert only behind a child of the root. If X names
        // Y and neither was reached, Y lands behind X and is skipped when its own turn comes.
        root.appendChild(taken);
        walk.walkFrom(taken);
    }
    // The remote document is what gets saved, so the root element and its attributes are the
    // remote ones.
    return saveObjectDocument(*remote, localPath);
}
