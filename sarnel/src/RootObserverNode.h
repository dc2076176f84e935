#pragma once

#include "ObserverNode.h"

#include <QMultiHash>

// The top of an observer tree: registers every node added below it by target and hands each
// managed-object change event to the nodes registered for the changed object. Events are always
// delivered on. Every tree hears the application's events through one event filter shared by all
// trees, which hands a change event only to the trees that watch its object: a filter of each tree
// would pass every event of the application through every tree, one per selected object.
class RootObserverNode : public ObserverNode
{
    Q_OBJECT
public:
    explicit RootObserverNode(ManagedObject* target, QObject* parent = nullptr);
    ~RootObserverNode() override;

    // Nodes registered for an object (for tests and diagnostics).
    QList<ObserverNode*> registeredNodes(ManagedObject* object) const { return mRegistry.values(object); }
    int registrySize() const { return mRegistry.size(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void registerChild(ObserverNode* node);
    void deregisterChild(ObserverNode* node);

private:
    friend class ObserverTreeDispatch;

    QMultiHash<ManagedObject*, ObserverNode*> mRegistry;
    // The order of making among all trees: a later tree hears an event first.
    quint64 mSerial = 0;
    bool mListening = false;
};
