#include "Log.h"

#include "LoggingHistory.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr qint64 MaximumLogSize = 1024000;
constexpr int LockTimeoutMs = 1000;
const QString DatePlaceholder = QStringLiteral("{date}");

struct LogState
{
    QFile file;
    // When the debugger was last looked for, and whether it was there.
    QElapsedTimer debuggerChecked;
    bool debuggerAttached = false;
    QString previousLine;
    int repeatCount = 0;
    qint64 repeatPosition = 0;
    bool debuggerOutput = false;
    bool deferFlush = true;
};

LogState& logState()
{
    // Never destroyed, so that lines written during static destruction are safe.
    static LogState* state = new LogState;
    return *state;
}

QChar levelMarker(int level)
{
    switch (level) {
    case LogLevelInformation:
        return QLatin1Char('-');
    case LogLevelWarning:
        return QLatin1Char('!');
    case LogLevelError:
        return QLatin1Char('*');
    default:
        return QLatin1Char(' ');
    }
}

} // namespace

std::timed_mutex& logMutex()
{
    static std::timed_mutex* mutex = new std::timed_mutex;
    return *mutex;
}

bool isDebuggerAttached()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    }
    return false;
}

QString logCategoryName(int category)
{
    static const QHash<int, QString> names = {
        { LogCategoryGeneral, QStringLiteral("General") },
        { LogCategoryRuntime, QStringLiteral("Runtime") },
        { LogCategoryCommandLine, QStringLiteral("Command Line") },
        { LogCategoryScripting, QStringLiteral("Scripting") },
        { LogCategorySourceControl, QStringLiteral("Source Control") },
    };
    return names.value(category);
}

void openLogFile(const QDir& folder, bool debuggerOutput)
{
    std::lock_guard<std::timed_mutex> locker(logMutex());
    LogState& state = logState();
    state.debuggerOutput = debuggerOutput;
    if (state.file.isOpen())
        state.file.close();
    state.previousLine.clear();
    state.repeatCount = 0;
    state.repeatPosition = 0;
    if (!folder.exists())
        return;

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    // Runs started in the same second (parallel builds) each get a file of their own: the name is
    // only ever taken by creating the file, and a taken name gets the next number.
    for (int number = 1; number < 1000; ++number) {
        const QString name = number == 1 ? QStringLiteral("%1_log.txt").arg(stamp)
                                         : QStringLiteral("%1-%2_log.txt").arg(stamp).arg(number);
        state.file.setFileName(folder.absoluteFilePath(name));
        if (state.file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            qInstallMessageHandler(logMessageHandler);
            return;
        }
        if (!QFileInfo::exists(state.file.fileName()))
            return;
    }
}

void closeLogFile()
{
    QString path;
    {
        std::lock_guard<std::timed_mutex> locker(logMutex());
        if (!logState().file.isOpen())
            return;
        path = logState().file.fileName();
    }
    writeLog(LogCategoryGeneral, LogLevelInformation, QStringLiteral("Closing Logging: %1").arg(path));
    std::lock_guard<std::timed_mutex> locker(logMutex());
    logState().file.close();
}

QString logFilePath()
{
    std::lock_guard<std::timed_mutex> locker(logMutex());
    return logState().file.isOpen() ? logState().file.fileName() : QString();
}

void flushLogFile()
{
    std::unique_lock<std::timed_mutex> locker(logMutex(), std::defer_lock);
    if (!locker.try_lock_for(std::chrono::milliseconds(1000)))
        return;
    if (logState().file.isOpen())
        logState().file.flush();
}

bool setLogFlushDeferred(bool deferred)
{
    std::lock_guard<std::timed_mutex> locker(logMutex());
    const bool previous = logState().deferFlush;
    logState().deferFlush = deferred;
    return previous;
}

void writeLogToDebugger(const char* latin1Text)
{
    LogState& state = logState();
    if (!state.debuggerOutput)
        return;
    // Looking for a debugger reads a file; once a second is enough to notice one attach.
    if (!state.debuggerChecked.isValid() || state.debuggerChecked.elapsed() > 1000) {
        state.debuggerAttached = isDebuggerAttached();
        state.debuggerChecked.start();
    }
    if (!state.debuggerAttached)
        return;
    const QByteArray line = QString::fromLatin1(latin1Text).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

QDateTime logClockNow()
{
    static std::mutex mutex;
    static qint64 validUntil = -1; // UTC milliseconds since the epoch
    static int offset = 0;
    static std::string zone;       // the TZ variable it was looked up for
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const qint64 now = utc.toMSecsSinceEpoch();
    std::lock_guard<std::mutex> lock(mutex);
    const char* variable = std::getenv("TZ");
    const std::string current = variable ? std::string("=") + variable : std::string();
    if (now >= validUntil || now < validUntil - 60000 || current != zone) {
        // Offsets change on whole minutes: the one looked up holds until the next minute starts, or until the
        // process sets another zone.
        offset = utc.toLocalTime().offsetFromUtc();
        validUntil = (now / 60000 + 1) * 60000;
        zone = current;
    }
    return utc.toOffsetFromUtc(offset);
}

void writeLog(int category, int level, const QString& text)
{
    std::timed_mutex& mutex = logMutex();
    // Against the system clock: that wait is a plain timed lock, which thread checkers know.
    if (!mutex.try_lock_until(std::chrono::system_clock::now() + std::chrono::milliseconds(LockTimeoutMs)))
        return;
    // Unlocked after every string below is gone: the last line stays in the log's state and shares its
    // text with them, so another thread's next line releases it only after this one let go of it.
    std::lock_guard<std::timed_mutex> locked(mutex, std::adopt_lock);

    LogState& state = logState();
    LoggingHistory* history = LoggingHistory::instance();
    if (state.debuggerOutput && (level != LogLevelVerbose || history->isVerboseLoggingEnabled()))
        writeLogToDebugger(text.toLatin1().constData());
    history->addMessage(category, level, text);

    QString line;
    line += levelMarker(level);
    line += QLatin1Char(' ');
    line += DatePlaceholder;
    line += QLatin1Char(' ');
    if (category != LogCategoryGeneral)
        line += QLatin1Char('[') + logCategoryName(category) + QLatin1Char(']');
    line += text;

    QFile& file = state.file;
    if (file.isOpen()) {
        // Equal lines are compared before the time goes in, so repeats at other times fold too.
        if (line == state.previousLine) {
            ++state.repeatCount;
            file.seek(state.repeatPosition);
            file.write(QStringLiteral(" [#%1 times]").arg(state.repeatCount).toUtf8());
        } else {
            state.previousLine = line;
            state.repeatCount = 1;
            const QString timed = QString(line).replace(line.indexOf(DatePlaceholder), DatePlaceholder.size(),
                logClockNow().toString(QStringLiteral("hh:mm:ss")));
            file.write(timed.toUtf8());
            state.repeatPosition = file.pos();
        }
        file.write("\r\n", 2);
        if (!state.deferFlush)
            file.flush();
        // Past the limit the next lines overwrite the file from its start; it is not truncated.
        if (file.pos() > MaximumLogSize)
            file.seek(0);
    }
}

void logMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    int level = LogLevelError;
    if (type == QtDebugMsg)
        level = LogLevelInformation;
    else if (type == QtWarningMsg)
        level = LogLevelWarning;
    writeLog(LogCategoryGeneral, level, message);
    if (type == QtFatalMsg)
        std::abort();
}
