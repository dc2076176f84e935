#pragma once

#include "Browser/TreeItem.h"
#include "ManagedObjectPtr.h"

#include <QVariant>

class Asset;
class EncodingSetting;
class Event;
class ManagedObject;
class ManagedObjectFileMapper;
class QIcon;
class WorkspaceItem;

// The content of a browser row that shows a project object: its name, icon, longer text,
// search text, filter flags and badges, and an edit of its text as one undoable rename. One
// class per kind of object; all share one type id.
class BrowserItemAdapter : public TreeItem
{
public:
    // The filter flags of a row (item data role 260): the keywords of ManagedObjectFilterDelegate.
    enum FilterKeyword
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

    // The adapter of the object's class; null for a class browsers do not show.
    static BrowserItemAdapter* create(ManagedObject* object);
    // The one type id of every adapter class.
    static int itemTypeId();

    ~BrowserItemAdapter() override;
    ManagedObject* object() const { return mObject.data(); }
    ManagedObjectFileMapper* fileMapper() const { return mFileMapper; }
    // The fall-backs: tooltip and search text are the detail text, which is the display text;
    // the object role gives the object.
    QVariant data(int column, int role) const override;

    // The flags of an asset: its file missing or modified, an audio file nothing plays, one
    // that streams on the active platform, its own encoding setting there. 0 for other objects.
    static int searchFlags(const ManagedObject* object);
    // What an asset's row shows for a role: its icon (folder, missing file or audio file), its
    // badges (missing or modified file, unused audio file, else its encoding and streaming)
    // and its search flags; invalid for other roles.
    static QVariant assetData(const Asset* asset, int role);
    // What an event's row shows for its filter flags and badge: #default (when `withDefault`),
    // else #referenced, else #unassigned for an event in no bank; invalid for other roles.
    static QVariant eventData(const Event* event, int role, bool withDefault);
    // The item's folder path and name joined by "/" (the name alone at the top), and the text
    // the search matches. An item whose file is not read yet has no cached path: both are
    // built from its folders (and tags) then.
    static QString pathWithName(const WorkspaceItem* item);
    static QString searchPath(const WorkspaceItem* item);
    // The badge of an encoding setting: format and quality ("Vorbis, 37%") or sample rate
    // ("PCM, 48k"); badges are cached.
    static QIcon encodingBadgeIcon(const EncodingSetting* setting);
    // Makes the asset tree's rows show what assetData gives.
    static void installAssetRows();
    // Loads the pictures of browser rows and of their source-control states (once).
    static void initBrowserIcons();

protected:
    explicit BrowserItemAdapter(ManagedObject* object);

private:
    ManagedObjectPtr mObject;
    ManagedObjectFileMapper* mFileMapper;
};
