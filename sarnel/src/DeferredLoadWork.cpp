#include "DeferredLoadWork.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <utility>

namespace {

struct Queue
{
    int depth = 0;
    bool running = false;
    bool suspended = false;
    QVector<std::pair<QPointer<QObject>, DeferredLoadWork::Step>> steps;
    QHash<QPair<QObject*, quintptr>, int> queued;
};

Queue& queue()
{
    thread_local Queue sQueue;
    return sQueue;
}

} // namespace

bool DeferredLoadWork::isActive()
{
    const Queue& q = queue();
    return q.depth > 0 && !q.running && !q.suspended;
}

bool DeferredLoadWork::setSuspended(bool suspended)
{
    return std::exchange(queue().suspended, suspended);
}

bool DeferredLoadWork::defer(QObject* object, Step step)
{
    Queue& q = queue();
    if (q.depth == 0 || q.running || q.suspended || !object)
        return false;
    const QPair<QObject*, quintptr> key(object, reinterpret_cast<quintptr>(step));
    const auto found = q.queued.constFind(key);
    // A queued entry whose object is gone belongs to an earlier object at the same address.
    if (found == q.queued.constEnd() || !q.steps.at(found.value()).first) {
        q.queued.insert(key, q.steps.size());
        q.steps.append({ QPointer<QObject>(object), step });
    }
    return true;
}

namespace {

void runQueued()
{
    Queue& q = queue();
    if (q.steps.isEmpty())
        return;
    // Steps run with the queue closed: what they ask for is done at once.
    q.running = true;
    const auto steps = std::exchange(q.steps, {});
    q.queued.clear();
    for (const auto& entry : steps) {
        if (entry.first)
            entry.second(entry.first.data());
    }
    q.running = false;
}

} // namespace

DeferredLoadWork::Scope::Scope()
{
    ++queue().depth;
}

DeferredLoadWork::Scope::~Scope()
{
    Queue& q = queue();
    if (q.depth == 1 && !q.running)
        runQueued();
    --q.depth;
}

void DeferredLoadWork::Scope::flush()
{
    const Queue& q = queue();
    if (q.depth == 1 && !q.running)
        runQueued();
}
