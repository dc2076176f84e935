#pragma once

#include <QObject>
#include <QSet>

class ManagedObject;
class QEvent;

// A node of an observer tree: watches one managed object and owns its child nodes. A
// RootObserverNode at the top hands each change event of a watched object to the nodes
// registered for it.
class ObserverNode : public QObject
{
    Q_OBJECT
public:
    explicit ObserverNode(ManagedObject* target, QObject* parent = nullptr);
    ~ObserverNode() override;

    ManagedObject* target() const { return mTarget; }
    const QSet<ObserverNode*>& children() const { return mChildren; }

    // Takes ownership of the child and announces it (and, through the forwarded signals,
    // every node below it) up to the root.
    void addChild(ObserverNode* child);
    // Announces the removal, disconnects and deletes the child with its subtree.
    void removeChild(ObserverNode* child);

    // Descendants only; direct children first, then each child's subtree in turn.
    ObserverNode* findNodeWithTarget(ManagedObject* target) const;
    class PropertyObserverNode* findPropertyNode(ManagedObject* target, const QByteArray& propertyName) const;
    class RelationshipObserverNode* findRelationshipNode(
        ManagedObject* target, const QByteArray& relationshipName) const;

    // Called by the root for each change event of an object this node is registered for.
    virtual void handleChangeEvent(ManagedObject* object, QEvent* event);

signals:
    void targetChanged();
    void childAdded(ObserverNode* node);
    void childRemoved(ObserverNode* node);

private:
    template <typename Predicate> ObserverNode* findDescendant(Predicate matches) const;

    QSet<ObserverNode*> mChildren;
    ManagedObject* mTarget;
};

Q_DECLARE_METATYPE(ObserverNode*)
