#pragma once

class ManagedObject;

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

} // namespace BrowserItemAdapter
