#include "BrowserItemAdapter.h"

#include "AudioBin/Asset.h"
#include "AudioFile.h"
#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"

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
