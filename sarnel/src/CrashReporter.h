#pragma once

class QString;

// The crash-report and send-e-mail modes.
// Stand-ins: both log that the feature is not available and show or send nothing.
void showCrashReporter(const QString& crashReportPath);
void sendCachedEmail(const QString& emailPath);
