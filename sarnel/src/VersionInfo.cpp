/*
 * Composes the version record, numbers and display texts alike, from four constants and the
 * pointer size of the build.
 */
#include "VersionInfo.h"

namespace {

constexpr int kProductVersion = 1;
constexpr int kMajorVersion = 9;
constexpr int kMinorVersion = 6;
constexpr int kChangelist = 88495;

VersionInfo makeVersionInfo()
{
    VersionInfo info;
    info.productVersion = kProductVersion;
    info.majorVersion = kMajorVersion;
    info.minorVersion = kMinorVersion;
    info.changelist = kChangelist;
    info.bits = int(sizeof(void*) * 8);
    // Major and minor are padded with zeros to two digits, so 9 becomes "09"; the product number
    // is not padded.
    info.versionText = QStringLiteral("%1.%2.%3")
                           .arg(info.productVersion)
                           .arg(info.majorVersion, 2, 10, QLatin1Char('0'))
                           .arg(info.minorVersion, 2, 10, QLatin1Char('0'));
    info.buildText = QStringLiteral("%1.%2.%3-bit").arg(info.versionText).arg(info.changelist).arg(info.bits);
    info.displayText = QStringLiteral("Version %1, %2-bit, Build #%3")
                           .arg(info.versionText)
                           .arg(info.bits)
                           .arg(info.changelist);
    return info;
}

} // namespace

int VersionInfo::versionNumber() const
{
    // For 1, 9 and 6 this gives 10000 + 900 + 6 = 10906. The order holds while major and minor
    // stay below 100. The changelist does not count, so two builds of one version compare equal.
    return productVersion * 10000 + majorVersion * 100 + minorVersion;
}

VersionInfo versionInfo()
{
    // Composed once; every caller gets a copy.
    static const VersionInfo info = makeVersionInfo();
    return info;
}
