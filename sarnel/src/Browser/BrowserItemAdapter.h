#pragma once

#include <QVariant>

class Asset;
class EncodingSetting;
class ManagedObject;
class QIcon;

// What a browser row tells about its project object beyond its name.
namespace BrowserItemAdapter {

// The search flags of a row (item data role 260): the keywords of ManagedObjectFilterDelegate.
enum SearchFlag
{
    MissingFlag = 1,
    UnusedFlag = 2,
    CustomizedFlag = 4,
    StreamingFlag = 8,
    UnimportedFlag = 16,
    ReferencedFlag = 32,
    UnassignedFlag = 64,
    ModifiedFlag = 128,
    DefaultFlag = 256,
};

// The flags of an asset: its file missing or modified, an audio file nothing plays, one that
// streams on the active platform, its own encoding setting there. 0 for other objects.
int searchFlags(const ManagedObject* object);

// What an asset's row shows for a role: its icon (folder, missing file or audio file), its
// badges (missing or modified file, unused audio file, else its encoding and streaming) and its
// search flags; invalid for other roles.
QVariant assetData(const Asset* asset, int role);
// The badge of an encoding setting: format and quality ("Vorbis, 37%") or sample rate
// ("PCM, 48k"); badges are cached.
QIcon encodingBadgeIcon(const EncodingSetting* setting);
// Makes the asset tree's rows show what assetData gives.
void installAssetRows();
// Loads the pictures of browser rows and of their source-control states (once).
void initBrowserIcons();

} // namespace BrowserItemAdapter
