#pragma once

#include <functional>

class QString;
class QStringList;
class SendEmailDialog;

// Records the files to attach in "<time stamp>-crashReport.xml" of the "CrashReports" folder
// and starts the tool again with -crash-report and that file; without a file, only restarts
// the tool when asked to.
void writeCrashReport(const QStringList& attachments, bool restartApp);
// Writes the report's file whole; false with the file and the system's reason in `error` when that fails.
bool writeCrashReportFile(const QString& path, const QStringList& attachments, bool restartApp, QString& error);

// The crash-report mode: offers to send the report of the crash file and restarts the tool
// when the report asks for it.
void showCrashReporter(const QString& crashReportPath);
// The same with the way the tool is started and the dialog is run given.
void runCrashReporter(const QString& crashReportPath, const std::function<bool(const QStringList&)>& starter,
    const std::function<int(SendEmailDialog&)>& run);
// The send-e-mail mode: sends the file's e-mail and tells the user when delivery of a
// report that is not anonymous failed.
bool sendCachedEmail(const QString& emailPath);
