#pragma once

#include <csignal>

// The text dump written first on a crash, with async-signal-safe calls only: signal, code,
// fault address, registers, loaded modules from /proc/self/maps and raw stack addresses.
// The folder, the name and the local time offset are prepared at install, when allocation is safe.
// `logStem` is the run's log file name without "_log.txt" (its start time, and its number when
// runs started in one second): the dump shares it, so that a dump and its log pair by name.
void prepareCrashDump(const char* crashReportsFolder, const char* logStem);
// Writes "<log stem>-minidump.dmp" into the prepared folder ("<yyyy-MM-dd-hh-mm-ss>-minidump.dmp"
// of the crash's time when the run has no log); false when it cannot. `path` receives the
// file's path (at least 4,096 bytes).
bool writeCrashDump(int signalNumber, const siginfo_t* info, const void* context, char* path);

// The Windows name of a crash's exception code, from the signal and its code.
const char* crashExceptionName(int signalNumber, int signalCode);
unsigned crashExceptionCode(int signalNumber, int signalCode);
