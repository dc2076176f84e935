#pragma once

#include <csignal>

class QString;
class QStringList;

// Installs the handlers of fatal signals (on an alternate stack), terminate and exhausted
// memory. Ctrl-C and a logout's SIGTERM are not crashes and keep their default action.
void installCrashHandlers();

// The exit code of a crashed process, a crash inside the crash path included: neither that of a step that
// failed (1) nor that of wrong arguments (2), so that a build machine tells a crash from either.
constexpr int kCrashExitCode = 3;

// The common crash path after the handler's own log line: exception code, system statistics,
// the dump, the call stack, a copy of the newest log, then the report. Ends the process with
// kCrashExitCode, as does a crash inside it.
[[noreturn]] void handleCrash(int signalNumber, const siginfo_t* info, const void* context);

// "Callstack:" and one line per frame of the calling thread.
QString writeCallStack();
// Logs the memory use of the system and of this process, then tries a 4 MiB allocation.
void writeSystemStatistics();
// The newest log files of the "Logs" folder (after flushing the log), at most `count`.
QStringList recentLogFiles(int count);
// Copies the newest `count` log files into "CrashReports" and adds the copies' paths.
void copyRecentLogsToCrashReports(QStringList& attachments, int count);
