#include "Workspace/CrashMenu.h"

#include <QMenuBar>
#include <QThread>
#include <QVector>

#include <cstdlib>
#include <new>
#include <sys/resource.h>

namespace {

struct Victim
{
    int value = 0;
};

// Reads through a null pointer the optimizer cannot see through.
[[noreturn]] void dereferenceNull()
{
    Victim* volatile victim = nullptr;
    victim->value = 1;
    std::abort();
}

int recurse(volatile int depth)
{
    volatile char frame[4096];
    frame[0] = char(depth);
    // Through a pointer the optimizer cannot see through, so the recursion stays real and unbounded.
    int (*volatile next)(volatile int) = recurse;
    return next(depth + 1) + frame[0];
}

} // namespace

CrashMenu::CrashMenu(QMenuBar* menuBar)
    : QMenu(tr("C&rash"), menuBar)
{
    addAction(tr("Null Pointer"), this, &CrashMenu::crashNullPointer);
    addAction(tr("Invalid Index"), this, &CrashMenu::crashInvalidIndex);
    addAction(tr("Stack Overflow"), this, &CrashMenu::crashStackOverflow);
    addAction(tr("Out of Memory"), this, &CrashMenu::crashOutOfMemory);
    addAction(tr("Divide by Zero"), this, &CrashMenu::crashDivideByZero);
    addAction(tr("In Thread"), this, &CrashMenu::crashInThread);
    addAction(tr("Abort"), this, &CrashMenu::crashViaAbort);
    addAction(tr("qFatal"), this, &CrashMenu::crashViaQFatal);
}

void CrashMenu::crashNullPointer()
{
    dereferenceNull();
}

void CrashMenu::crashInvalidIndex()
{
    const std::vector<int> empty;
    // at() throws for the empty container; nothing catches it, so the process terminates.
    volatile int value = empty.at(0);
    (void)value;
}

void CrashMenu::crashStackOverflow()
{
    recurse(0);
}

void CrashMenu::crashOutOfMemory()
{
    // A low address-space limit makes the allocations fail soon instead of exhausting the machine.
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = rlim_t(1) << 31;
    setrlimit(RLIMIT_AS, &limit);
    for (;;) {
        volatile char* block = new char[size_t(64) << 20];
        block[0] = 1;
    }
}

void CrashMenu::crashDivideByZero()
{
    // Neither operand known, so that the division is not turned into comparisons.
    volatile int dividend = 1;
    volatile int zero = 0;
    volatile int result = dividend / zero;
    (void)result;
}

void CrashMenu::crashInThread()
{
    QThread* thread = QThread::create([] { dereferenceNull(); });
    thread->start();
    thread->wait();
}

void CrashMenu::crashViaAbort()
{
    std::abort();
}

void CrashMenu::crashViaQFatal()
{
    qFatal("Crash");
}
