#pragma once

class QString;
class QStringList;

// Records the files to attach in "<time stamp>-crashReport.xml" of the "CrashReports" folder
// and starts the tool again with -crash-report and that file; without a file, only restarts
// the tool when asked to.
void writeCrashReport(const QStringList& attachments, bool restartApp);

// The crash-report and send-e-mail modes.
// Stand-ins: both log that the feature is not available and show or send nothing.
void showCrashReporter(const QString& crashReportPath);
void sendCachedEmail(const QString& emailPath);
