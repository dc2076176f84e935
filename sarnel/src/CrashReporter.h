#pragma once

class QString;
class QStringList;

// Records the files to attach in "<time stamp>-crashReport.xml" of the "CrashReports" folder
// and starts the tool again with -crash-report and that file; without a file, only restarts
// the tool when asked to.
void writeCrashReport(const QStringList& attachments, bool restartApp);

// The crash-report mode. Stand-in: logs that the reporter is not available and shows nothing.
void showCrashReporter(const QString& crashReportPath);
// The send-e-mail mode: sends the file's e-mail and tells the user when delivery of a
// report that is not anonymous failed.
void sendCachedEmail(const QString& emailPath);
