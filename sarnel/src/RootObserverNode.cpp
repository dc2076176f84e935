#include "RootObserverNode.h"

#include "ManagedObject.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationshipChangeEvent.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QVector>

#include <algorithm>

namespace {

bool isChangeEvent(QEvent::Type type)
{
    return type == ManagedPropertyChangeEvent::eventType()
        || ManagedRelationshipChangeEvent::isRelationshipEventType(type);
}

} // namespace

// The one event filter of the application for every observer tree, with the trees that watch each
// object, the latest made first as the application orders its own filters.
class ObserverTreeDispatch : public QObject
{
public:
    static ObserverTreeDispatch* instance()
    {
        static QPointer<ObserverTreeDispatch> sDispatch;
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return nullptr;
        // A new application (a test may make one after another) gets a filter of its own.
        if (!sDispatch || sDispatch->parent() != application) {
            delete sDispatch.data();
            sDispatch = new ObserverTreeDispatch(application);
            application->installEventFilter(sDispatch);
        }
        return sDispatch;
    }

    static quint64 nextSerial()
    {
        static quint64 sSerial = 0;
        return ++sSerial;
    }

    void watch(ManagedObject* object, RootObserverNode* root)
    {
        QVector<RootObserverNode*>& roots = mRoots[object];
        const auto at = std::find_if(roots.begin(), roots.end(),
            [root](const RootObserverNode* other) { return other->mSerial < root->mSerial; });
        roots.insert(at, root);
    }

    void unwatch(ManagedObject* object, RootObserverNode* root)
    {
        auto it = mRoots.find(object);
        if (it == mRoots.end())
            return;
        it->removeOne(root);
        if (it->isEmpty())
            mRoots.erase(it);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isChangeEvent(event->type()))
            return false;
        auto* object = qobject_cast<ManagedObject*>(watched);
        const auto it = object ? mRoots.constFind(object) : mRoots.constEnd();
        if (it == mRoots.constEnd())
            return false;
        // A tree's listeners may delete trees; skip the ones gone since.
        QVector<QPointer<RootObserverNode>> roots;
        roots.reserve(it->size());
        for (RootObserverNode* root : *it)
            roots.append(root);
        for (const QPointer<RootObserverNode>& root : roots) {
            if (root)
                root->eventFilter(watched, event);
        }
        return false;
    }

private:
    explicit ObserverTreeDispatch(QObject* parent)
        : QObject(parent)
    {
    }

    QHash<ManagedObject*, QVector<RootObserverNode*>> mRoots;
};

RootObserverNode::RootObserverNode(ManagedObject* target, QObject* parent)
    : ObserverNode(target, parent)
    , mSerial(ObserverTreeDispatch::nextSerial())
    , mListening(ObserverTreeDispatch::instance() != nullptr)
{
    connect(this, &ObserverNode::childAdded, this, &RootObserverNode::registerChild);
    connect(this, &ObserverNode::childRemoved, this, &RootObserverNode::deregisterChild);
}

RootObserverNode::~RootObserverNode()
{
    if (ObserverTreeDispatch* dispatch = mListening ? ObserverTreeDispatch::instance() : nullptr) {
        for (ManagedObject* object : mRegistry.uniqueKeys())
            dispatch->unwatch(object, this);
    }
    mRegistry.clear();
}

void RootObserverNode::registerChild(ObserverNode* node)
{
    ObserverTreeDispatch* dispatch = mListening ? ObserverTreeDispatch::instance() : nullptr;
    QList<ObserverNode*> work { node };
    while (!work.isEmpty()) {
        ObserverNode* next = work.takeFirst();
        if (dispatch && !mRegistry.contains(next->target()))
            dispatch->watch(next->target(), this);
        mRegistry.insert(next->target(), next);
        for (ObserverNode* child : next->children())
            work.append(child);
    }
}

void RootObserverNode::deregisterChild(ObserverNode* node)
{
    ObserverTreeDispatch* dispatch = mListening ? ObserverTreeDispatch::instance() : nullptr;
    QList<ObserverNode*> work { node };
    while (!work.isEmpty()) {
        ObserverNode* next = work.takeFirst();
        mRegistry.remove(next->target(), next);
        if (dispatch && !mRegistry.contains(next->target()))
            dispatch->unwatch(next->target(), this);
        for (ObserverNode* child : next->children())
            work.append(child);
    }
}

bool RootObserverNode::eventFilter(QObject* watched, QEvent* event)
{
    // Reject everything but the four change events before any lookup.
    if (isChangeEvent(event->type())) {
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
