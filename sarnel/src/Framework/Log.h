#pragma once

#include <QtGlobal>

#include <mutex>

class QDateTime;
class QDir;
class QString;
class QMessageLogContext;

// Categories of log lines; every one but General is written in brackets.
enum LogCategory
{
    LogCategoryGeneral = 0,
    LogCategoryRuntime = 1,
    LogCategoryCommandLine = 2,
    LogCategoryScripting = 3,
    LogCategorySourceControl = 4,
};

// Levels of log lines; level 0 reaches the debugger only with verbose logging.
enum LogLevel
{
    LogLevelVerbose = 0,
    LogLevelInformation = 1,
    LogLevelWarning = 2,
    LogLevelError = 3,
};

// Opens "<date>_log.txt" in the folder and installs logMessageHandler when it opens.
void openLogFile(const QDir& folder, bool debuggerOutput);
// Writes the line "Closing Logging: <path>" and closes the file.
void closeLogFile();
// Appends one line to the log file and the message history; callable from any thread.
void writeLog(int category, int level, const QString& text);
// Qt message handler: debug -> level 1, warning -> 2, the rest -> 3; fatal aborts.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
// Passes the text to an attached debugger (stderr) while debugger output is on.
void writeLogToDebugger(const char* latin1Text);
QString logCategoryName(int category);
// Sets whether lines are flushed only now and then; returns the previous value.
bool setLogFlushDeferred(bool deferred);
// Writes what the log file holds back to disk; gives up after 1,000 ms when the log is busy.
void flushLogFile();
// The path of the open log file, empty when none is open.
QString logFilePath();
// The mutex that guards the log state and the message history (a standard one, so that thread checkers see it).
std::timed_mutex& logMutex();
// The local time of day for log lines, as a time at a fixed offset from UTC: the offset is looked up again on each
// new minute and when the process sets another TZ, since each lookup of the local time reads the zone file anew.
QDateTime logClockNow();
// True while a debugger is attached to this process.
bool isDebuggerAttached();
