#include "ProfilerPackage.h"

#include "Entity.h"
#include "ManagedObjectDecoder.h"

#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>

namespace {

bool holdsWorkspace(const QByteArray& xml, const QUuid& workspaceId, const Model* model)
{
    if (!model || workspaceId.isNull())
        return false;
    const ManagedObjectDecoder decoder(xml, profilerPackageWorkspaceEntry(), model);
    for (const DecodedObjectRecord& record : decoder.records) {
        if (record.entity && record.entity->name() == QLatin1String("Workspace") && record.id == workspaceId)
            return true;
    }
    return false;
}

} // namespace

QString profilerPackageWorkspaceEntry()
{
    return QStringLiteral("Metadata/Workspace.xml");
}

bool isUnsafePackageEntryName(const QString& name)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return true;
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        return part == QLatin1String("..") || drive.match(part).hasMatch();
    });
}

ProfilerPackageCheck checkProfilerPackage(const QList<ProfilerPackageEntry>& entries, const QByteArray* workspaceXml,
    const QUuid& workspaceId, const Model* model)
{
    ProfilerPackageCheck check;
    if (!workspaceXml || !holdsWorkspace(*workspaceXml, workspaceId, model))
        return check;
    static const QRegularExpression session(
        QStringLiteral("^user\\/Profiler\\/Session\\/(\\{\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12}\\})"));
    static const QRegularExpression leading(QStringLiteral("^[./]+"));
    // Every name is checked, before anything is written: also entries that would be ignored.
    for (const ProfilerPackageEntry& entry : entries) {
        if (isUnsafePackageEntryName(entry.storedName)) {
            check.result = ProfilerPackageCheck::UnsafeEntry;
            check.unsafeEntry = entry.storedName;
            return check;
        }
    }
    for (const ProfilerPackageEntry& entry : entries) {
        QString shortened = entry.storedName;
        shortened.remove(leading);
        const QRegularExpressionMatch match = session.match(shortened);
        if (!match.hasMatch())
            continue;
        ProfilerPackageSessionFile file;
        file.storedName = entry.storedName;
        file.relativePath = QLatin1Char('.') + shortened;
        file.sessionId = match.captured(1);
        file.size = std::max<qint64>(0, entry.size);
        check.files << file;
        if (!check.sessionIds.contains(file.sessionId))
            check.sessionIds << file.sessionId;
    }
    check.result = check.files.isEmpty() ? ProfilerPackageCheck::NoSessions : ProfilerPackageCheck::Compatible;
    return check;
}

namespace {

quint32 littleEndian(const QByteArray& bytes, int at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

} // namespace

QList<ProfilerPackageEntry> readZipEntries(QIODevice& archive)
{
    QList<ProfilerPackageEntry> entries;
    const qint64 size = archive.size();
    // The end record (22 bytes) follows the central directory, with a comment of up to 64 KiB.
    const qint64 tail = std::min<qint64>(size, 22 + 0xFFFF);
    if (tail < 22 || !archive.seek(size - tail))
        return entries;
    const QByteArray end = archive.read(tail);
    int at = end.size() - 22;
    while (at >= 0 && littleEndian(end, at, 4) != 0x06054b50)
        --at;
    if (at < 0)
        return entries;
    const quint32 count = littleEndian(end, at + 10, 2);
    const quint32 directorySize = littleEndian(end, at + 12, 4);
    const quint32 directoryOffset = littleEndian(end, at + 16, 4);
    if (qint64(directoryOffset) + directorySize > size || !archive.seek(directoryOffset))
        return entries;
    const QByteArray directory = archive.read(directorySize);
    int offset = 0;
    for (quint32 i = 0; i < count && offset + 46 <= directory.size(); ++i) {
        if (littleEndian(directory, offset, 4) != 0x02014b50)
            return {};
        const qint64 uncompressed = littleEndian(directory, offset + 24, 4);
        const int nameLength = int(littleEndian(directory, offset + 28, 2));
        const int extraLength = int(littleEndian(directory, offset + 30, 2));
        const int commentLength = int(littleEndian(directory, offset + 32, 2));
        if (offset + 46 + nameLength > directory.size())
            return {};
        const QString name = QString::fromUtf8(directory.mid(offset + 46, nameLength));
        if (!name.endsWith(QLatin1Char('/')))
            entries << ProfilerPackageEntry { name, uncompressed };
        offset += 46 + nameLength + extraLength + commentLength;
    }
    return entries;
}
