#pragma once

#include <QString>

// The tool's own version, as shown in the about box, the log, usage statistics and e-mails.
struct VersionInfo
{
    int productVersion = 0;
    int majorVersion = 0;
    int minorVersion = 0;
    int changelist = 0;
    int bits = 0;
    QString versionText; // "1.09.06"
    QString buildText;   // "1.09.06.88495.64-bit"
    QString displayText; // "Version 1.09.06, 64-bit, Build #88495"

    // productVersion * 10000 + majorVersion * 100 + minorVersion, for "newer than" checks.
    int versionNumber() const;
};

VersionInfo versionInfo();
