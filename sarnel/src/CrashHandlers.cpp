/*
 * Catches fatal signals, std::terminate and failed allocations and, unless a debugger is attached,
 * leads them into one path that records the crash and ends the process. Each handler first calls
 * enterCrashHandler, which lets a single thread through and frees a memory reserve, and then
 * handleCrash. That writes the dump ahead of the work that needs Qt and the heap, then logs,
 * gathers attachments and passes them to reportCrash. installCrashHandlers has to run beforehand,
 * since it sets up the reserve, the alternate stack and the dump's folder and name.
 */
#include "CrashHandlers.h"

#include "Application.h"
#include "CommandLine.h"
#include "CommandLineOutput.h"
#include "CrashDump.h"
#include "CrashReporter.h"
#include "Environment.h"
#include "Framework/DurableFile.h"
#include "Log.h"
#include "ScriptServer.h"
#include "UserDataPath.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Held from install on and released in enterCrashHandler, so that logging and reporting have heap
// to work with even after memory has run out.
constexpr size_t kCrashReserveSize = 2097152;
constexpr int kFatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };

char* sCrashReserve = nullptr;
// The thread that owns the crash path; 0 while none does.
std::atomic<long> sCrashOwner { 0 };

// The kernel's thread id is never 0 for a running thread, which leaves 0 free to mean no owner in
// sCrashOwner.
long currentThreadId()
{
    return long(::syscall(SYS_gettid));
}

// A debugger should see the failure itself: a non-zero TracerPid in /proc/self/status.
bool debuggerAttached()
{
    return isDebuggerAttached();
}

void endStuckCrashPath(int)
{
    ::_exit(kCrashExitCode);
}

// The common first step. False when a debugger is attached; ends the process at once for a
// crash inside the crash path; blocks other crashing threads until the process ends.
bool enterCrashHandler()
{
    // Checked before the ownership is claimed, so that a debugged process keeps its reserve and
    // gets no alarm.
    if (debuggerAttached())
        return false;
    const long self = currentThreadId();
    long expected = 0;
    // On failure compare_exchange_strong stores the current owner in expected. If that is this
    // thread, the crash path itself has crashed; otherwise another thread is already reporting.
    if (!sCrashOwner.compare_exchange_strong(expected, self)) {
        if (expected == self)
            ::_exit(kCrashExitCode);
        // pause returns after any handled signal, so it has to be repeated to keep this thread out
        // of the way.
        for (;;)
            ::pause();
    }
    delete[] sCrashReserve;
    sCrashReserve = nullptr;
    // A crash path that hangs still ends the process.
    ::signal(SIGALRM, &endStuckCrashPath);
    ::alarm(10);
    return true;
}

void logCrash(const char* text)
{
    qCritical().noquote() << QString::fromLatin1(text);
}

void signalHandler(int signalNumber, siginfo_t* info, void* context)
{
    if (!enterCrashHandler()) {
        // Let the default action (and the debugger) take the signal.
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        // The signal is blocked while its own handler runs, so the raised one stays pending and
        // takes its default action on this return.
        return;
    }
    handleCrash(signalNumber, info, context);
}

void terminateHandler()
{
    // abort raises SIGABRT, which reaches signalHandler and is passed on to the debugger there.
    if (!enterCrashHandler())
        std::abort();
    // There is no signal to report, so 0 marks terminate; handlerLine and the dump both depend on
    // this value.
    handleCrash(0, nullptr, nullptr);
}

void outOfMemoryHandler()
{
    // Throwing bad_alloc is one of the ways a new handler may end, and it makes the allocation
    // fail as it would without a handler. Returning would make operator new try again.
    if (!enterCrashHandler())
        throw std::bad_alloc();
    handleCrash(-1, nullptr, nullptr);
}

// Null means a real signal, for which handleCrash composes the line itself.
const char* handlerLine(int signalNumber)
{
    switch (signalNumber) {
    case 0:
        return "ERROR: Abnormal program termination handler was called";
    case -1:
        return "ERROR: Out of memory handler was called";
    default:
        return nullptr;
    }
}

QString signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGBUS:
        return QStringLiteral("SIGBUS");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
    default:
        return QStringLiteral("UNKNOWN SIGNAL");
    }
}

// The "/proc/meminfo" or "/proc/self/status" value of a key, in bytes.
qulonglong procValue(const QByteArray& text, const char* key)
{
    // The key includes its colon, and the number after it is in kB: a MemTotal: line with 16384 kB
    // gives 16777216. A key that is not found gives 0.
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toULongLong() * 1024;
    }
    return 0;
}

QByteArray readProc(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Picks one way out: the script server for a remote handler, a line on the command line, or a
// crash report for the reporter. Under test automation without a remote handler nothing is shown.
[[noreturn]] void reportCrash(const QStringList& attachments, const QString& callStack)
{
    if (CommandLine::instance().isSet(CommandLine::RemoteHandler)) {
        ScriptServer* server = ScriptServer::instance();
        server->printError(QStringLiteral("===== CRASH DUMP ====="));
        for (const QString& attachment : attachments)
            server->printError(attachment);
        server->printError(callStack);
        server->flush(-1);
    } else if (!isTestAutomationEnabled()) {
        if (isCommandLineMode()) {
            printErrorToCommandLine(QCoreApplication::translate("CrashHandlers", "Zevo Sarnel has crashed."));
        } else {
            // The cast gives null when the running instance is not an Application, and then no
            // restart is asked for.
            auto* application = qobject_cast<Application*>(QCoreApplication::instance());
            writeCrashReport(attachments, application && application->isStarted());
        }
    }
    // _exit runs no destructors and flushes no stdio buffers, so the log has to be closed by hand
    // first.
    closeLogFile();
    ::_exit(kCrashExitCode);
}

} // namespace

void installCrashHandlers()
{
    // A repeated call keeps the existing reserve; the same holds for the alternate stack below.
    if (!sCrashReserve)
        sCrashReserve = new char[kCrashReserveSize];
    const QString folder = userDataPath(QStringLiteral("CrashReports"));
    QDir().mkpath(folder);
    // The dump takes the log's name (its start and number), so that the two pair by name.
    QString logStem = QFileInfo(logFilePath()).fileName();
    // With a log named run_log.txt the stem is run and the dump becomes run-minidump.dmp. Any
    // other name clears the stem, and the dump is named by time.
    if (logStem.endsWith(QLatin1String("_log.txt")))
        logStem.chop(int(qstrlen("_log.txt")));
    else
        logStem.clear();
    prepareCrashDump(QFile::encodeName(folder).constData(), QFile::encodeName(logStem).constData());

    // After a stack overflow the normal stack has no room for a handler, so the signals need one
    // of their own. It must stay allocated as long as the handlers are installed. sigaltstack
    // applies to the calling thread only.
    static char* alternateStack = nullptr;
    if (!alternateStack) {
        const size_t size = 256 * 1024;
        alternateStack = new char[size];
        stack_t stack {};
        stack.ss_sp = alternateStack;
        stack.ss_size = size;
        ::sigaltstack(&stack, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = &signalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Nothing beyond the handled signal is blocked, so a different fatal signal inside the crash
    // path still reaches signalHandler, where the owner check ends the process.
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals)
        ::sigaction(signalNumber, &action, nullptr);
    std::set_terminate(&terminateHandler);
    std::set_new_handler(&outOfMemoryHandler);
}

void handleCrash(int signalNumber, const siginfo_t* info, const void* context)
{
    // The evidence first, while nothing else of the process has been touched.
    static char dumpPath[4096];
    const bool dumped = writeCrashDump(signalNumber, info, context, dumpPath);

    logCrash("Crash handler has been reached...");
    if (const char* line = handlerLine(signalNumber))
        logCrash(line);
    else
        qCritical().noquote() << QStringLiteral("ERROR: Signal received: %1 (%2)").arg(signalName(signalNumber)).arg(signalNumber);
    const int code = info ? info->si_code : 0;
    // Printed in base 16, so a SIGSEGV appears as c0000005.
    qDebug().noquote() << QStringLiteral("EXCEPTION CODE (%1)...").arg(crashExceptionCode(signalNumber, code), 0, 16);
    qDebug().noquote() << QString::fromLatin1(crashExceptionName(signalNumber, code));
    qDebug().noquote() << QStringLiteral("NON_CONTINUABLE_EXCEPTION");
    writeSystemStatistics();

    QStringList attachments;
    qDebug().noquote() << QStringLiteral("Writing mini dump...");
    if (dumped) {
        attachments.append(QFile::decodeName(dumpPath));
        qDebug().noquote() << QStringLiteral("Mini dump written: %1").arg(attachments.last());
    } else {
        qDebug().noquote() << QStringLiteral("Mini dump not written");
    }
    const QString callStack = writeCallStack();
    qDebug().noquote() << callStack;
    // Comes after the call stack is logged, so that the copied log contains it. With a count of 1
    // this is the run's own log, or the newest one if the run has none.
    copyRecentLogsToCrashReports(attachments, 1);
    reportCrash(attachments, callStack);
}

void writeSystemStatistics()
{
    qDebug().noquote() << QStringLiteral("Writing system statistics...");
    const QByteArray memory = readProc("/proc/meminfo");
    const QByteArray status = readProc("/proc/self/status");
    const qulonglong commitLimit = procValue(memory, "CommitLimit:");
    const qulonglong committed = procValue(memory, "Committed_AS:");
    const qulonglong total = procValue(memory, "MemTotal:");
    const qulonglong available = procValue(memory, "MemAvailable:");
    qDebug() << "System Virtual Memory Used:" << committed << "out of" << commitLimit;
    // The values are unsigned; qMin keeps the difference at 0 rather than letting it wrap when
    // available exceeds total.
    qDebug() << "System Physical Memory Used:" << (total - qMin(total, available)) << "out of" << total;
    qDebug() << "Virtual Memory Used by this process:" << procValue(status, "VmData:");
    qDebug() << "Physical Memory Used by this process:" << procValue(status, "VmRSS:");
    if (void* test = std::malloc(4194304)) {
        std::free(test);
        qDebug().noquote() << QStringLiteral("Allocation test passed");
    } else {
        qDebug().noquote() << QStringLiteral("ERROR: Allocation test failed");
    }
}

QString writeCallStack()
{
    void* frames[128];
    const int count = backtrace(frames, 128);
    QString text = QStringLiteral("Callstack:\r\n");
    for (int i = 0; i < count; ++i) {
        const QString address = QString::number(reinterpret_cast<quintptr>(frames[i]), 16);
        Dl_info symbol {};
        // Without a symbol name the line carries the address alone, which can still be matched
        // against the modules listed in the dump.
        if (!dladdr(frames[i], &symbol) || !symbol.dli_sname) {
            text += QStringLiteral("0x%1\r\n").arg(address);
            continue;
        }
        int status = 0;
        char* demangled = abi::__cxa_demangle(symbol.dli_sname, nullptr, nullptr, &status);
        // A name that cannot be demangled, such as that of a C function, is used as it stands. The
        // demangled buffer comes from malloc, hence the free below, which also accepts null.
        QString name = QString::fromLatin1(status == 0 && demangled ? demangled : symbol.dli_sname);
        std::free(demangled);
        // The demangled form carries its parameter list; the line adds the brackets itself.
        const int bracket = name.indexOf(QLatin1Char('('));
        // Foo::bar(int) becomes Foo::bar. A bracket at position 0, as in a name that starts with
        // (anonymous namespace), is left alone, because cutting there would leave nothing.
        if (bracket > 0)
            name.truncate(bracket);
        text += QStringLiteral("0x%1 %2()\r\n").arg(address, name);
    }
    return text;
}

QStringList recentLogFiles(int count)
{
    // Buffered lines would otherwise be missing from a copy made of the current log.
    flushLogFile();
    const QDir logs(userDataPath(QStringLiteral("Logs")));
    // Log names start with their time stamp, so the newest come first.
    const QStringList files = logs.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::Reversed);
    QStringList paths;
    for (int i = 0; i < files.size() && i < count; ++i)
        paths.append(logs.absoluteFilePath(files.at(i)));
    return paths;
}

void copyRecentLogsToCrashReports(QStringList& attachments, int count)
{
    const QDir reports(userDataPath(QStringLiteral("CrashReports")));
    QDir().mkpath(reports.absolutePath());
    // This run's own log first: the newest by name may be another run's, started since.
    QStringList logs;
    const QString own = logFilePath();
    if (!own.isEmpty() && count > 0)
        logs.append(own);
    // Asks for one more than needed, because this run's log may be among the newest and is
    // skipped. With a count of 2, own log A and newest files C, A, B, the result is A, C.
    for (const QString& log : recentLogFiles(count + 1)) {
        if (logs.size() < count && log != own)
            logs.append(log);
    }
    for (const QString& log : qAsConst(logs)) {
        const QString destination = reports.absoluteFilePath(QFileInfo(log).fileName());
        QString error;
        // A log that cannot be copied is left out, so the attachments name only copies that were
        // made.
        if (DurableFile::copyWhole(log, destination, error))
            attachments.append(destination);
    }
}
