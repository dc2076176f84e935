#pragma once

#include "ObserverNode.h"

#include <QMultiHash>

// The top of an observer tree: registers every node added below it by target and, as an
// event filter of the application, hands each managed-object change event to the nodes
// registered for the changed object. Events are always delivered on.
class RootObserverNode : public ObserverNode
{
    Q_OBJECT
public:
    explicit RootObserverNode(ManagedObject* target, QObject* parent = nullptr);

    // Nodes registered for an object (for tests and diagnostics).
    QList<ObserverNode*> registeredNodes(ManagedObject* object) const { return mRegistry.values(object); }
    int registrySize() const { return mRegistry.size(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void registerChild(ObserverNode* node);
    void deregisterChild(ObserverNode* node);

private:
    QMultiHash<ManagedObject*, ObserverNode*> mRegistry;
};
