#include "AudioFile.h"

#include "FileSystem.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectFileMapper.h"
#include "RestorePoint.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// One stored property of one object of an object file, read without decoding the file;
// an invalid value when the file cannot be read or has no such property.
QVariant storedPropertyValue(const QString& path, const QUuid& objectId, const QString& propertyName)
{
    QFile file(path);
    if (objectId.isNull() || !file.open(QIODevice::ReadOnly))
        return QVariant();
    QXmlStreamReader reader(&file);
    bool inObject = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("object")) {
            inObject = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("object")) {
            inObject = QUuid::fromString(reader.attributes().value(QLatin1String("id"))) == objectId;
            if (!inObject)
                reader.skipCurrentElement();
            continue;
        }
        if (inObject && reader.name() == QLatin1String("property")) {
            if (reader.attributes().value(QLatin1String("name")) != propertyName) {
                reader.skipCurrentElement();
                continue;
            }
            // The text of the first value, empty for a property stored without one.
            return reader.readNextStartElement() ? reader.readElementText() : QString();
        }
    }
    return QVariant();
}

} // namespace

AudioFile::AudioFile() = default;

AudioFile::~AudioFile() = default;

QDir AudioFile::assetsDirectory() const
{
    ManagedObjectDataSet* set = dataSet();
    if (!set || !set->fileSystem())
        return QDir();
    return QDir(set->fileSystem()->sourceDirectory().absoluteFilePath(QStringLiteral("Assets")));
}

QString AudioFile::absoluteFromAssetPath(const QString& assetPath) const
{
    if (assetPath.isEmpty())
        return QString();
    return QDir::cleanPath(assetsDirectory().absoluteFilePath(assetPath));
}

QString AudioFile::absoluteAssetPath() const
{
    return absoluteFromAssetPath(assetPath());
}

QString AudioFile::savedAbsoluteAssetPath() const
{
    const ManagedObjectFileMapper* mapper = fileMapper();
    if (!mapper)
        return QString();
    return absoluteFromAssetPath(
        storedPropertyValue(mapper->filePath(), id(), QStringLiteral("assetPath")).toString());
}

bool AudioFile::addFilesToRestorePoint(RestorePoint* restorePoint)
{
    const ManagedObjectFileMapper* mapper = fileMapper();
    if (!mapper)
        return true;
    const QString saved = mapper->filePath();
    if (!restorePoint->addFile(saved))
        return false;
    const QString current = mapper->absoluteFilePath();
    if (current.toCaseFolded() != saved.toCaseFolded() && !restorePoint->addFile(current))
        return false;
    const QString savedAsset = savedAbsoluteAssetPath();
    const QString currentAsset = absoluteAssetPath();
    // Only a file that now lies at its new place was moved there.
    if (!savedAsset.isEmpty() && !currentAsset.isEmpty() && savedAsset != currentAsset
        && QFileInfo::exists(currentAsset))
        return restorePoint->addMove(savedAsset, currentAsset);
    return true;
}
