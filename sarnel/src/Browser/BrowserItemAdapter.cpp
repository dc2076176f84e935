#include "BrowserItemAdapter.h"

#include "AudioBin/Asset.h"
#include "AudioFile.h"
#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"
#include "Model/EnumPropertyDescriptor.h"
#include "AudioBin/AssetPaths.h"
#include "AudioBin/AssetTreeModel.h"
#include "AudioBin/ModelHelpers.h"
#include "PaintedIcon.h"
#include "SelectionTint.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>

int BrowserItemAdapter::searchFlags(const ManagedObject* object)
{
    const auto* asset = qobject_cast<const Asset*>(object);
    if (!asset)
        return 0;
    int flags = 0;
    if (asset->fileStatus() == AssetMissing)
        flags |= MissingFlag;
    if (asset->fileStatus() == AssetModified)
        flags |= ModifiedFlag;
    if (Encodable::activeEncodingSetting(asset))
        flags |= CustomizedFlag;
    if (const auto* file = qobject_cast<const AudioFile*>(asset)) {
        if (!file->hasReferences())
            flags |= UnusedFlag;
        if (file->activeLoadingMode() == EncodingSetting::StreamFromDisk)
            flags |= StreamingFlag;
    }
    return flags;
}

QIcon BrowserItemAdapter::encodingBadgeIcon(const EncodingSetting* setting)
{
    // Few distinct badges exist; the cache keeps every row's paint cheap.
    static QHash<QPair<int, int>, QIcon> cache;
    if (!setting)
        return QIcon();
    const int format = setting->encodingFormat();
    const bool byQuality = EncodingSetting::defaultQuality(format) >= 0;
    const int value = byQuality ? setting->quality() : setting->sampleRate();
    const auto key = qMakePair(format, value);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    // The format's display text from the setting's descriptor.
    auto* formats = dynamic_cast<EnumPropertyDescriptor*>(setting->descriptor("encodingFormat"));
    const QString name = formats ? formats->valueNames().value(format) : QString::number(format);
    const QString text = byQuality ? QStringLiteral("%1, %2%").arg(name).arg(value)
                                   : QStringLiteral("%1, %2k").arg(name).arg(value / 1000);
    QFont font;
    font.setPixelSize(10);
    const int width = QFontMetrics(font).horizontalAdvance(name + (byQuality ? QStringLiteral(", 100%")
                                                                             : QStringLiteral(", 00k")));
    IconPainter description;
    description.text = text;
    description.color = styleColor(QStringLiteral("Assets.Encoding.Color"));
    description.width = qMax(width, QFontMetrics(font).horizontalAdvance(text));
    const QIcon icon = paintedIcon(description);
    if (cache.size() >= 100)
        cache.erase(cache.begin());
    cache.insert(key, icon);
    return icon;
}

QVariant BrowserItemAdapter::assetData(const Asset* asset, int role)
{
    if (!asset)
        return QVariant();
    const auto* file = qobject_cast<const AudioFile*>(asset);
    switch (role) {
    case Qt::DecorationRole:
        if (isDirectoryPath(asset->assetPath()))
            return styleIcon(QStringLiteral("Browser.Icon.Folder"));
        if (asset->fileStatus() == AssetMissing)
            return styleIcon(QStringLiteral("Browser.Icon.MissingAudioFile"));
        return styleIcon(QStringLiteral("Browser.Icon.AudioFile"));
    case AssetTreeModel::SearchFlagsRole:
        return searchFlags(asset);
    case BadgeRole: {
        const QColor error = styleColor(QStringLiteral("Validation.ErrorColor"));
        if (asset->fileStatus() == AssetMissing)
            return badgeIcon(QObject::tr("Missing File"), error, 0, 1);
        if (asset->fileStatus() == AssetModified)
            return badgeIcon(QObject::tr("#modified"), error, 0, 1);
        if (file && !file->hasReferences())
            return badgeIcon(QObject::tr("#unused"), QColor(200, 200, 200, 255), 0, 1);
        QVariantList badges;
        if (const EncodingSetting* setting = Encodable::activeEncodingSetting(asset))
            badges << encodingBadgeIcon(setting);
        if (file && file->activeLoadingMode() == EncodingSetting::StreamFromDisk)
            badges << badgeIcon(QObject::tr("Stream"), styleColor(QStringLiteral("Assets.Encoding.Color")), 0, 1);
        return badges.isEmpty() ? QVariant() : QVariant(badges);
    }
    default:
        return QVariant();
    }
}

void BrowserItemAdapter::installAssetRows()
{
    initBrowserIcons();
    AssetTreeModel::setAssetRowData(&assetData);
}

// The resource of a static library is registered by a call outside any namespace.
static void registerBrowserIconsResource()
{
    Q_INIT_RESOURCE(BrowserIcons);
}

void BrowserItemAdapter::initBrowserIcons()
{
    static const bool registered = (registerBrowserIconsResource(), true);
    Q_UNUSED(registered);
}
