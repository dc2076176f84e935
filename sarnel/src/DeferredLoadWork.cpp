#include "DeferredLoadWork.h"

#include "Framework/ThreadCache.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <utility>

namespace {

struct Entry
{
    QPointer<QObject> object;
    QObject* address;
    DeferredLoadWork::Step step;
    // Asked for by a load, or by a step a load asked for.
    bool fromLoad;
};

using Key = QPair<QObject*, quintptr>;

Key keyOf(QObject* object, DeferredLoadWork::Step step)
{
    return Key(object, reinterpret_cast<quintptr>(step));
}

struct Queue
{
    int depth = 0;
    // Scopes of loads among them.
    int loads = 0;
    // The running step is a load's.
    bool runningLoadWork = false;
    bool suspended = false;
    // The queued steps are being run; `next` is the first one not started yet.
    bool flushing = false;
    int next = 0;
    // The step running now: a step asks for itself again when it runs, and then does its work.
    Key running;
    // Steps kept asking for each other far beyond what the queue started with: the rest of
    // this flush does the work at once.
    bool overrun = false;
    QVector<Entry> steps;
    // Steps waiting to run, by object and step: their index in `steps`.
    QHash<Key, int> waiting;
};

Queue& queue()
{
    struct QueueTag;
    return threadCache<Queue, QueueTag>();
}

void runQueued()
{
    Queue& q = queue();
    if (q.flushing || q.steps.isEmpty())
        return;
    // A step may ask for more (a bus whose format it derived tells its group): that work
    // joins the queue, once while it waits, and runs in turn.
    q.flushing = true;
    const int limit = 16 * int(q.steps.size()) + 1024;
    for (q.next = 0; q.next < q.steps.size();) {
        const Entry entry = q.steps.at(q.next);
        const auto waiting = q.waiting.constFind(keyOf(entry.address, entry.step));
        if (waiting != q.waiting.constEnd() && waiting.value() == q.next)
            q.waiting.erase(waiting);
        if (++q.next > limit)
            q.overrun = true;
        if (!entry.object)
            continue;
        const Key outer = std::exchange(q.running, keyOf(entry.address, entry.step));
        const bool outerLoadWork = std::exchange(q.runningLoadWork, entry.fromLoad);
        entry.step(entry.object.data());
        q.runningLoadWork = outerLoadWork;
        q.running = outer;
    }
    q.steps.clear();
    q.waiting.clear();
    q.next = 0;
    q.overrun = false;
    q.flushing = false;
}

} // namespace

bool DeferredLoadWork::isActive()
{
    const Queue& q = queue();
    return q.depth > 0 && !q.suspended && !q.overrun;
}

bool DeferredLoadWork::isRunningLoadWork()
{
    return queue().runningLoadWork;
}

bool DeferredLoadWork::setSuspended(bool suspended)
{
    return std::exchange(queue().suspended, suspended);
}

bool DeferredLoadWork::defer(QObject* object, Step step)
{
    if (!object || !isActive())
        return false;
    Queue& q = queue();
    const Key key = keyOf(object, step);
    if (q.flushing && key == q.running)
        return false;
    const bool fromLoad = q.loads > 0 || q.runningLoadWork;
    const auto found = q.waiting.constFind(key);
    // A waiting entry whose object is gone belongs to an earlier object at the same address.
    if (found == q.waiting.constEnd() || !q.steps.at(found.value()).object) {
        q.waiting.insert(key, int(q.steps.size()));
        q.steps.append({ QPointer<QObject>(object), object, step, fromLoad });
    } else if (!fromLoad) {
        // Asked for by an edit too: the step is the edit's.
        q.steps[found.value()].fromLoad = false;
    }
    return true;
}

DeferredLoadWork::Scope::Scope(bool load)
    : mLoad(load)
{
    Queue& q = queue();
    ++q.depth;
    if (mLoad)
        ++q.loads;
}

DeferredLoadWork::Scope::~Scope()
{
    Queue& q = queue();
    // The load is over once its steps are queued: those asked for by the steps it runs are its
    // own through the running step.
    if (mLoad)
        --q.loads;
    if (q.depth == 1)
        runQueued();
    --q.depth;
}

void DeferredLoadWork::Scope::flush()
{
    if (queue().depth == 1)
        runQueued();
}
