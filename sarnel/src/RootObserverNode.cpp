#include "RootObserverNode.h"

#include "ManagedObject.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationshipChangeEvent.h"

#include <QCoreApplication>
#include <QPointer>

RootObserverNode::RootObserverNode(ManagedObject* target, QObject* parent)
    : ObserverNode(target, parent)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    connect(this, &ObserverNode::childAdded, this, &RootObserverNode::registerChild);
    connect(this, &ObserverNode::childRemoved, this, &RootObserverNode::deregisterChild);
}

void RootObserverNode::registerChild(ObserverNode* node)
{
    QList<ObserverNode*> work { node };
    while (!work.isEmpty()) {
        ObserverNode* next = work.takeFirst();
        mRegistry.insert(next->target(), next);
        for (ObserverNode* child : next->children())
            work.append(child);
    }
}

void RootObserverNode::deregisterChild(ObserverNode* node)
{
    QList<ObserverNode*> work { node };
    while (!work.isEmpty()) {
        ObserverNode* next = work.takeFirst();
        mRegistry.remove(next->target(), next);
        for (ObserverNode* child : next->children())
            work.append(child);
    }
}

bool RootObserverNode::eventFilter(QObject* watched, QEvent* event)
{
    // Reject everything but the four change events before any lookup: this filter sees
    // every event of the application.
    const QEvent::Type type = event->type();
    if (type == ManagedPropertyChangeEvent::eventType()
        || ManagedRelationshipChangeEvent::isRelationshipEventType(type)) {
        auto* object = qobject_cast<ManagedObject*>(watched);
        if (object && mRegistry.contains(object)) {
            // A node's listeners may delete nodes of the tree; skip the ones gone since.
            QList<QPointer<ObserverNode>> nodes;
            for (ObserverNode* node : mRegistry.values(object))
                nodes.append(node);
            for (const QPointer<ObserverNode>& node : nodes) {
                if (node)
                    node->handleChangeEvent(object, event);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
