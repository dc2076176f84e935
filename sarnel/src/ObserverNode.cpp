/*
 * Keeps a tree of observer nodes in which each node owns its children through its own set, apart
 * from QObject's parent links. Additions and removals are relayed from child to parent, so a
 * listener at the top hears of them at any depth, while searches run downwards.
 */
#include "ObserverNode.h"

#include "PropertyObserverNode.h"
#include "RelationshipObserverNode.h"

ObserverNode::ObserverNode(ManagedObject* target, QObject* parent)
    : QObject(parent)
    , mTarget(target)
{
    qRegisterMetaType<ObserverNode*>();
}

ObserverNode::~ObserverNode()
{
    // The member set is emptied first, so code that runs while a child is destroyed does not find
    // deleted nodes in it.
    const QSet<ObserverNode*> children = mChildren;
    mChildren.clear();
    qDeleteAll(children);
}

void ObserverNode::addChild(ObserverNode* child)
{
    mChildren.insert(child);
    emit childAdded(child);
    connect(child, &ObserverNode::childAdded, this, &ObserverNode::childAdded);
    connect(child, &ObserverNode::childRemoved, this, &ObserverNode::childRemoved);
}

void ObserverNode::removeChild(ObserverNode* child)
{
    if (!mChildren.remove(child))
        return;
    // Listeners are told while the child and its subtree still exist; the pointer must not be kept
    // beyond the signal.
    emit childRemoved(child);
    disconnect(child, nullptr, this, nullptr);
    delete child;
}

template <typename Predicate> ObserverNode* ObserverNode::findDescendant(Predicate matches) const
{
    for (ObserverNode* child : mChildren) {
        if (matches(child))
            return child;
    }
    // Siblings have no fixed order in a QSet, so with several matches at one level any of them may
    // be returned.
    for (ObserverNode* child : mChildren) {
        if (ObserverNode* found = child->findDescendant(matches))
            return found;
    }
    return nullptr;
}

ObserverNode* ObserverNode::findNodeWithTarget(ManagedObject* target) const
{
    return findDescendant([target](ObserverNode* node) { return node->target() == target; });
}

PropertyObserverNode* ObserverNode::findPropertyNode(
    ManagedObject* target, const QByteArray& propertyName) const
{
    // The predicate accepts a node only after its qobject_cast succeeded, which makes the
    // static_cast valid; null stays null.
    return static_cast<PropertyObserverNode*>(findDescendant([&](ObserverNode* node) {
        auto* propertyNode = qobject_cast<PropertyObserverNode*>(node);
        return propertyNode && propertyNode->target() == target
            && propertyNode->propertyName() == propertyName;
    }));
}

RelationshipObserverNode* ObserverNode::findRelationshipNode(
    ManagedObject* target, const QByteArray& relationshipName) const
{
    return static_cast<RelationshipObserverNode*>(findDescendant([&](ObserverNode* node) {
        auto* relationshipNode = qobject_cast<RelationshipObserverNode*>(node);
        return relationshipNode && relationshipNode->target() == target
            && relationshipNode->relationshipName() == relationshipName;
    }));
}

void ObserverNode::handleChangeEvent(ManagedObject*, QEvent*) { }
