#pragma once

#include <csignal>

class QString;
class QStringList;

// Installs the handlers of fatal signals (on an alternate stack), terminate and exhausted
// memory. Ctrl-C and a logout's SIGTERM are not crashes and keep their default action.
void installCrashHandlers();

// The common crash path after the handler's own log line: exception code, system statistics,
// the dump, the call stack, a copy of the newest log, then the report. Ends the process with
// code 2; a crash inside it ends the process with code 1.
[[noreturn]] void handleCrash(int signalNumber, const siginfo_t* info, const void* context);

// "Callstack:" and one line per frame of the calling thread.
QString writeCallStack();
// Logs the memory use of the system and of this process, then tries a 4 MiB allocation.
void writeSystemStatistics();
// The newest log files of the "Logs" folder (after flushing the log), at most `count`.
QStringList recentLogFiles(int count);
// Copies the newest `count` log files into "CrashReports" and adds the copies' paths.
void copyRecentLogsToCrashReports(QStringList& attachments, int count);
