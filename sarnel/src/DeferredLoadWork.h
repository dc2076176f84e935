#pragma once

class QObject;

// Work that model hooks put off while objects are read from files. A hook that would
// recompute something derived from many objects (a group bus's input format from all its
// inputs) asks once per object read; while a load runs on this thread the recomputation is
// queued instead, once per object and step while it waits, and runs when the outermost load
// ends, in the order asked for.
class DeferredLoadWork
{
public:
    using Step = void (*)(QObject*);

    // Queues `step` for `object` and answers true while a load runs on this thread;
    // answers false otherwise, when the caller does the work itself.
    static bool defer(QObject* object, Step step);
    static bool isActive();
    // True while a step runs that a load put off, or that such a step asked for: what it derives
    // comes of reading files, not of the edit that may be open around it.
    static bool isRunningLoadWork();
    // While suspended every step is done at once, as without deferring (the sequence the
    // deferred one is compared with). Answers the previous setting.
    static bool setSuspended(bool suspended);

    // Marks a load on this thread for its lifetime. The outermost scope runs the queued
    // steps when it ends; steps asked for while they run join the queue and run in turn.
    class Scope
    {
    public:
        // `load`: the scope of a load that reads files (the steps asked for meanwhile are its own).
        explicit Scope(bool load = false);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // Runs the queued steps now (the outermost scope only) and goes on collecting.
        void flush();

    private:
        bool mLoad;
    };
};
