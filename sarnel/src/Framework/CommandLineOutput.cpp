/*
 * Prints lines for command-line runs and copies each one to the log. The print functions all end
 * in one of two writers, one per stream, and neither looks at the mode flag, so the callers decide
 * when to print. The flag is atomic, so one thread may read it while another sets it.
 */
#include "CommandLineOutput.h"

#include "Log.h"

#include <QString>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> sCommandLineMode{false};
} // namespace

bool isCommandLineMode()
{
    return sCommandLineMode.load();
}

void setCommandLineMode(bool on)
{
    sCommandLineMode.store(on);
}

void printCommandLineMessage(const QString& text)
{
    std::puts(text.toUtf8().constData());
    // Keep the order with output of other processes and lose nothing on an abrupt exit.
    std::fflush(stdout);
    writeLog(LogCategoryCommandLine, LogLevelInformation, text);
}

void printCommandLineErrorMessage(const QString& text)
{
    // fputs adds no line break as puts does, so it is appended here; the log gets the text without
    // it.
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
    writeLog(LogCategoryCommandLine, LogLevelInformation, text);
}

void printCommandLineText(const QString& text)
{
    printCommandLineMessage(QStringLiteral("%1").arg(text));
}

void printErrorToCommandLine(const QString& text)
{
    printCommandLineErrorMessage(QStringLiteral("Error: %1").arg(text));
}

void printWarningToCommandLine(const QString& text)
{
    printCommandLineErrorMessage(QStringLiteral("Warning: %1").arg(text));
}

void printCommandLineError(const QString& message, const QString& additional)
{
    printCommandLineErrorMessage(QStringLiteral("%1: %2").arg(message, additional));
}
