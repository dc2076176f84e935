/*
 * Supplies the rows of the browser trees: create() wraps a model object in the adapter for its
 * class, and the tree then asks that adapter's data() for names, icons, badges and search texts by
 * role. A role that a subclass does not answer falls to its base, which derives tooltip, search
 * and detail text from one another by calling the virtual data() again. The static functions work
 * out the states of assets and events, so that filter flags and badges come from the same tests.
 * Each adapter is registered with the refresh tracker, under its object's file mapper, from
 * construction to destruction.
 */
#include "BrowserItemAdapter.h"

#include "Browser/MixerItemAdapters.h"
#include "Browser/BrowserItemRefreshTracker.h"
#include "AssetBrowser/AssetRename.h"
#include "Browser/TreeModel.h"
#include "ProfilerSession.h"
#include "Model/AudioTable.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/MasterBank.h"
#include "Model/Snapshot.h"
#include "Model/Tag.h"
#include "Commands/EffectCommands.h"
#include "UndoMacroScope.h"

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
#include "ManagedObjectBuilder.h"

#include <QCache>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>

// Flags add up, unlike the badge in assetData(), which shows just the first problem: a missing
// audio file without references gets MissingFlag and UnusedFlag together. Objects that are not
// assets give 0.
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
    // Unused and streaming are states of audio files; other assets, such as directories, never get
    // these two flags.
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
    // Few distinct badges exist; the cache keeps every row's paint cheap. The least recently
    // used of 100 goes first.
    static QCache<QPair<int, int>, QIcon> cache(100);
    if (!setting)
        return QIcon();
    const int format = setting->encodingFormat();
    // A format with a default quality of 0 or more is described by its quality, any other by its
    // sample rate.
    const bool byQuality = EncodingSetting::defaultQuality(format) >= 0;
    const int value = byQuality ? setting->quality() : setting->sampleRate();
    // The value alone would be ambiguous, being a quality for some formats and a sample rate for
    // others; with the format in the key it has one meaning. The colour is not part of the key, so
    // a cached badge keeps the colour it was first painted with.
    const auto key = qMakePair(format, value);
    if (const QIcon* cached = cache.object(key))
        return *cached;
    // The format's display text from the setting's descriptor.
    auto* formats = dynamic_cast<EnumPropertyDescriptor*>(setting->descriptor("encodingFormat"));
    // Without such a descriptor the badge shows the format's number in place of its name.
    const QString name = formats ? formats->valueNames().value(format) : QString::number(format);
    // A quality of 37 reads "37%". Sample rates are cut to whole thousands by integer division, so
    // 44100 reads "44k".
    const QString text = byQuality ? QStringLiteral("%1, %2%").arg(name).arg(value)
                                   : QStringLiteral("%1, %2k").arg(name).arg(value / 1000);
    QFont font;
    font.setPixelSize(10);
    // Room for the widest usual value is reserved, so badges of one format keep the same width
    // whether they say 5% or 100%. A three-digit rate such as "192k" is wider than the "00k"
    // measured here, which is why the width below is the larger of the two.
    const int width = QFontMetrics(font).horizontalAdvance(name + (byQuality ? QStringLiteral(", 100%")
                                                                             : QStringLiteral(", 00k")));
    IconPainter description;
    description.text = text;
    description.color = styleColor(QStringLiteral("Browser.Badge.Color"));
    description.width = qMax(width, QFontMetrics(font).horizontalAdvance(text));
    const QIcon icon = paintedIcon(description);
    // The cache takes ownership of the copy it is given and may delete it later, so callers get an
    // icon of their own and never the cached pointer.
    cache.insert(key, new QIcon(icon));
    return icon;
}

// Answers the roles that depend on an asset's state; names and paths come from AssetItemAdapter. A
// null asset or another role gives an empty value.
QVariant BrowserItemAdapter::assetData(const Asset* asset, int role)
{
    if (!asset)
        return QVariant();
    const auto* file = qobject_cast<const AudioFile*>(asset);
    switch (role) {
    case Qt::DecorationRole:
        // Tested before the file status, so a missing directory still shows the folder icon.
        if (isDirectoryPath(asset->assetPath()))
            return styleIcon(QStringLiteral("Browser.Icon.Folder"));
        if (asset->fileStatus() == AssetMissing)
            return styleIcon(QStringLiteral("Browser.Icon.MissingAudioFile"));
        return styleIcon(QStringLiteral("Browser.Icon.AudioFile"));
    case AssetTreeModel::SearchFlagsRole:
        return searchFlags(asset);
    // Problems are tested in a fixed order and the first one is returned alone: a file that is
    // both missing and unreferenced shows just the missing badge. Only an asset without any of
    // them gets as far as the encoding and streaming badges.
    case BadgeRole: {
        const QColor error = styleColor(QStringLiteral("Validation.ErrorColor"));
        if (asset->fileStatus() == AssetMissing)
            return badgeIcon(QObject::tr("Missing File"), error, 0, 1);
        if (asset->fileStatus() == AssetModified)
            return badgeIcon(QObject::tr("#modified"), error, 0, 1);
        if (asset->fileStatus() == AssetDamaged)
            return badgeIcon(QObject::tr("Damaged File"), error, 0, 1);
        // The pointer is null for an asset that is not an audio file, so a directory is never
        // marked as unused.
        if (file && !file->hasReferences())
            return badgeIcon(QObject::tr("#unused"), QColor(200, 200, 200, 255), 0, 1);
        // These two can apply together, so they are returned as a list, even when it holds a
        // single badge. With neither, the value is empty and not an empty list.
        QVariantList badges;
        if (const EncodingSetting* setting = Encodable::activeEncodingSetting(asset))
            badges << encodingBadgeIcon(setting);
        if (file && file->activeLoadingMode() == EncodingSetting::StreamFromDisk)
            badges << badgeIcon(QObject::tr("Stream"), styleColor(QStringLiteral("Browser.Badge.Color")), 0, 1);
        return badges.isEmpty() ? QVariant() : QVariant(badges);
    }
    default:
        return QVariant();
    }
}

// One chain of tests serves both roles, so the badge a row shows always matches the flag it is
// filtered by. The first match wins: an event that is referenced and also in no bank counts as
// referenced.
QVariant BrowserItemAdapter::eventData(const Event* event, int role, bool withDefault)
{
    if (!event || (role != FilterFlagsRole && role != BadgeRole))
        return QVariant();
    const QColor highlight = styleColor(QStringLiteral("Browser.Badge.Color"));
    const bool badge = role == BadgeRole;
    // With withDefault false a default event is not singled out and is judged by the tests below
    // like any other.
    if (withDefault && event->isDefault())
        return badge ? QVariant(badgeIcon(QStringLiteral("#default"), highlight, 0, 0)) : QVariant(int(DefaultFlag));
    if (event->isReferenced())
        return badge ? QVariant(badgeIcon(QStringLiteral("#referenced"), highlight, 0, 0)) : QVariant(int(ReferencedFlag));
    if (event->banks().isEmpty()) {
        return badge ? QVariant(badgeIcon(QStringLiteral("#unassigned"), QColor(200, 200, 200, 255), 0, 0))
                     : QVariant(int(UnassignedFlag));
    }
    // An event that is in a bank and neither default nor referenced has no badge, but still a
    // valid flag value of 0.
    return badge ? QVariant() : QVariant(0);
}

// For an item that is not loaded, the path is put together from the names of its ancestor folders,
// in the order ancestorFolders() lists them. Folders without a name are skipped, so they leave no
// stray slash: ancestors "", "Ambience" and "Wind" with the item "Gust" give "Ambience/Wind/Gust".
QString BrowserItemAdapter::pathWithName(const WorkspaceItem* item)
{
    if (!item || item->state() != ManagedObject::NotLoaded)
        return itemPathWithName(item);
    QStringList names;
    for (const Folder* up : item->ancestorFolders()) {
        if (!up->name().isEmpty())
            names.append(up->name());
    }
    names.append(item->name());
    return names.join(QLatin1Char('/'));
}

// An item that is not loaded is searched by its searchText(), a loaded one by its searchPath();
// null gives an empty string.
QString BrowserItemAdapter::searchPath(const WorkspaceItem* item)
{
    if (!item)
        return QString();
    return item->state() == ManagedObject::NotLoaded ? item->searchText() : item->searchPath();
}

// Makes AssetTreeModel build its rows through create(), so that asset trees show the same adapters
// as the other browsers. The icon resource is registered first, since those rows draw from it.
void BrowserItemAdapter::installAssetRows()
{
    initBrowserIcons();
    AssetTreeModel::setAssetItemFactory([](Asset* asset) -> TreeItem* { return BrowserItemAdapter::create(asset); });
}

// The resource of a static library is registered by a call outside any namespace.
static void registerBrowserIconsResource()
{
    // The name has to match the resource file's base name. Without this call the linker may leave
    // the library's resource out, and the icons would not be found.
    Q_INIT_RESOURCE(BrowserIcons);
}

void BrowserItemAdapter::initBrowserIcons()
{
    // The comma expression turns a call without a result into an initializer, and the static runs
    // it once however often this function is called.
    static const bool registered = (registerBrowserIconsResource(), true);
    Q_UNUSED(registered);
}

namespace {

const QColor kBadgeGrey(200, 200, 200, 255);

QIcon textBadge(const QString& text, const QColor& color)
{
    return badgeIcon(text, color, 0, 0);
}

// The adapter of a workspace item: its name, a style icon, its item flags and an undoable
// rename under the class's undo text.
class WorkspaceItemAdapter : public BrowserItemAdapter
{
public:
    // The flags are the integer value of Qt::ItemFlags and are returned unchanged by flags(). The
    // undo text names the step that setData() opens.
    WorkspaceItemAdapter(WorkspaceItem* item, const char* iconKey, int flags, const char* undoText)
        : BrowserItemAdapter(item)
        , mIconKey(QLatin1String(iconKey))
        , mFlags(flags)
        , mUndoText(QString::fromLatin1(undoText))
    {
    }
    // The plain cast is enough because the constructor accepts nothing but a WorkspaceItem.
    WorkspaceItem* item() const { return static_cast<WorkspaceItem*>(object()); }

    QVariant data(int column, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return item()->name();
        case Qt::DecorationRole:
            return styleIcon(mIconKey);
        case SearchTextRole:
            return searchText();
        default:
            return BrowserItemAdapter::data(column, role);
        }
    }
    // Renames through the virtual rename(), then moves the item to its new place, both within one
    // undo step. The result says that the role was handled, not that the name changed: it is true
    // for a refused name as well.
    bool setData(const QVariant& value, int, int role) override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return false;
        UndoMacroScope macro(mUndoText);
        // The name is compared afterwards because rename() may refuse the text or be given the old
        // name; in both cases the item must stay where it is.
        const QString before = item()->name();
        rename(value.toString());
        if (item()->name() != before)
            placeByName();
        return true;
    }
    Qt::ItemFlags flags() const override { return Qt::ItemFlags(mFlags); }

protected:
    // The call has to name the base class. Through the virtual data() the search role would come
    // straight back here and never end. The base asks for the detail text, which falls back to the
    // display text, so by default an item is searched by its name.
    virtual QVariant searchText() const { return BrowserItemAdapter::data(0, SearchTextRole); }
    // Replaced where a name must meet more conditions, as for banks.
    virtual void rename(const QString& name) { item()->setName(name); }
    // The renamed item takes its place by name in its folder, where a loaded project lists it, in the
    // rename's undo step; a folder arranged by hand keeps its arrangement.
    void placeByName()
    {
        Folder* folder = item()->folder();
        if (!folder)
            return;
        const int from = folder->indexOf(item());
        const int to = ManagedObjectBuilder::loadedOrderPlace(folder->relationship("items"), item());
        // Nothing moves when the folder does not list the item, when no place is found for it, or
        // when it already stands there, so such a rename adds no move to the undo step.
        if (from >= 0 && to >= 0 && from != to)
            folder->moveRelationshipDestination("items", from, to);
    }

private:
    QString mIconKey;
    int mFlags;
    QString mUndoText;
};

// Folders and profiler sessions search their folder path.
class PathSearchedAdapter : public WorkspaceItemAdapter
{
public:
    using WorkspaceItemAdapter::WorkspaceItemAdapter;

protected:
    QVariant searchText() const override { return searchPath(item()); }
};

// A folder's row, searched by its folder path.
class FolderItemAdapter : public PathSearchedAdapter
{
public:
    explicit FolderItemAdapter(Folder* folder)
        : PathSearchedAdapter(folder, "Browser.Icon.Folder", 47, "Rename Folder")
    {
    }
};

// A tag's row.
class TagItemAdapter : public WorkspaceItemAdapter
{
public:
    explicit TagItemAdapter(Tag* tag)
        : WorkspaceItemAdapter(tag, "Browser.Icon.Tag", 47, "Rename Tag")
    {
    }
};

// An audio table's row, which cannot be dragged or dropped on.
class AudioTableItemAdapter : public WorkspaceItemAdapter
{
public:
    explicit AudioTableItemAdapter(AudioTable* table)
        : WorkspaceItemAdapter(table, "Browser.Icon.AudioTable", 35, "Rename Audio Table")
    {
    }
};

// An event's row, whose detail text is its full path. The base class uses the detail text for the
// tooltip too, so hovering also tells apart events of one name.
class EventItemAdapter : public PathSearchedAdapter
{
public:
    explicit EventItemAdapter(Event* event)
        : PathSearchedAdapter(event, "Browser.Icon.Event", 39, "Rename Event")
    {
    }
    QVariant data(int column, int role) const override
    {
        switch (role) {
        case DetailTextRole:
            return pathWithName(item());
        case FilterFlagsRole:
        case BadgeRole:
            // Passes true, so a default event is marked as default before its other states are
            // considered.
            return eventData(static_cast<const Event*>(object()), role, true);
        default:
            return PathSearchedAdapter::data(column, role);
        }
    }
};

// A snapshot's row. It does not build on EventItemAdapter although a snapshot is an event, so it
// gets none of the event states; its badge tells its behaviour instead, and it is searched by name
// and not by path.
class SnapshotItemAdapter : public WorkspaceItemAdapter
{
public:
    explicit SnapshotItemAdapter(Snapshot* snapshot)
        : WorkspaceItemAdapter(snapshot, "Browser.Icon.SnapshotBlend", 39, "Rename Snapshot")
    {
    }
    QVariant data(int column, int role) const override
    {
        if (role == BadgeRole) {
            // Behaviour 0 is overriding, any other value is blending.
            const bool blending = static_cast<const Snapshot*>(object())->behavior() != 0;
            return textBadge(blending ? QStringLiteral("Blending") : QStringLiteral("Overriding"), Qt::black);
        }
        return WorkspaceItemAdapter::data(column, role);
    }
};

// A bank's row. The flags are a parameter because the master bank passes its own, and renaming
// goes through setBankName(), which may leave the name as it was; setData() then skips the move.
class BankItemAdapter : public WorkspaceItemAdapter
{
public:
    BankItemAdapter(Bank* bank, int flags)
        : WorkspaceItemAdapter(bank, "Browser.Icon.Bank", flags, "Rename Bank")
    {
    }

protected:
    // A name that cannot name the bank's file is refused, leaving the bank as it was.
    void rename(const QString& name) override { static_cast<Bank*>(object())->setBankName(name); }
};

// Renames like any other bank, with the same undo text, and differs by its flags and a fixed
// badge.
class MasterBankItemAdapter : public BankItemAdapter
{
public:
    explicit MasterBankItemAdapter(MasterBank* bank)
        : BankItemAdapter(bank, 43)
    {
    }
    QVariant data(int column, int role) const override
    {
        if (role == BadgeRole)
            return textBadge(QStringLiteral("Master"), kBadgeGrey);
        return BankItemAdapter::data(column, role);
    }
};

// A recorded profiler session: its name, searched by name, renamed as one undo step.
class ProfilerSessionItemAdapter : public BrowserItemAdapter
{
public:
    explicit ProfilerSessionItemAdapter(ProfilerSession* session)
        : BrowserItemAdapter(session)
    {
    }
    QVariant data(int column, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The name is read through the generic property, the same one setData() writes, since
            // this adapter does not build on WorkspaceItemAdapter.
            return object()->propertyValue<QString>("name");
        case Qt::DecorationRole:
            return styleIcon(QStringLiteral("Browser.Icon.ProfilerSession"));
        default:
            return BrowserItemAdapter::data(column, role);
        }
    }
    // Sets the name without moving the session among its neighbours, unlike the rename of a
    // workspace item.
    bool setData(const QVariant& value, int, int role) override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return false;
        UndoMacroScope macro(QStringLiteral("Rename Session"));
        object()->setPropertyValue("name", value.toString());
        return true;
    }
    Qt::ItemFlags flags() const override { return Qt::ItemFlags(39); }
};

// An asset of the assets folder: its file name, its path as the longer text, its state as
// icon, flags and badges, and a rename that moves its file.
class AssetItemAdapter : public BrowserItemAdapter
{
public:
    // The flags are worked out once, from the path at construction; a directory gets one bit more
    // than a file.
    explicit AssetItemAdapter(Asset* asset)
        : BrowserItemAdapter(asset)
        , mFlags(39 | (isDirectoryPath(asset->assetPath()) ? 8 : 0))
    {
    }
    const Asset* asset() const { return static_cast<const Asset*>(object()); }
    QVariant data(int column, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return asset()->fileName();
        case DetailTextRole:
            return asset()->assetPath();
        case Qt::DecorationRole:
        case FilterFlagsRole:
        case BadgeRole:
            // Icon, flags and badges all come from the shared function, so this row and other
            // callers of assetData() judge an asset alike.
            return assetData(asset(), role);
        default:
            return BrowserItemAdapter::data(column, role);
        }
    }
    // Opens no undo step here, unlike the other rows, and returns true once the role fits, without
    // looking at how the rename went.
    bool setData(const QVariant& value, int, int role) override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return false;
        renameAsset(static_cast<Asset*>(object()), value.toString());
        return true;
    }
    Qt::ItemFlags flags() const override { return Qt::ItemFlags(mFlags); }

private:
    int mFlags;
};

} // namespace

// The file mapper is kept in a member because the destructor has to unregister under the same key
// without asking the object again. A null object is accepted and registers under a null mapper.
BrowserItemAdapter::BrowserItemAdapter(ManagedObject* object)
    : TreeItem(itemTypeId())
    , mObject(object)
    , mFileMapper(object ? object->fileMapper() : nullptr)
{
    BrowserItemRefreshTracker::instance()->registerAdapter(mFileMapper, this);
}

// Must mirror the constructor's registration; otherwise the tracker would keep a pointer to a
// deleted row.
BrowserItemAdapter::~BrowserItemAdapter()
{
    BrowserItemRefreshTracker::instance()->unregisterAdapter(mFileMapper, this);
}

// The id is drawn from TreeModel on first use and then stays the same, so all adapters share one
// item type whatever their subclass.
int BrowserItemAdapter::itemTypeId()
{
    static const int id = TreeModel::nextItemId();
    return id;
}

// Each fallback goes through the virtual data(), so a subclass that answers DetailTextRole changes
// its tooltip with it, and its search text unless it answers that role itself. The chain ends at
// the display role, which gives an empty value here; subclasses have to supply it.
QVariant BrowserItemAdapter::data(int column, int role) const
{
    switch (role) {
    case Qt::ToolTipRole:
    case SearchTextRole:
        return data(column, DetailTextRole);
    case DetailTextRole:
        return data(column, Qt::DisplayRole);
    case ObjectRole:
        // Stored as a QObject pointer, so readers must ask the variant for that type and cast down
        // from there.
        return QVariant::fromValue(static_cast<QObject*>(mObject.data()));
    default:
        return QVariant();
    }
}

// The caller receives a new adapter for the object. Whatever matches none of the classes tested
// here, null included, is passed on to createMixerItemAdapter(), whose result is returned as it
// is.
BrowserItemAdapter* BrowserItemAdapter::create(ManagedObject* object)
{
    // Subclasses before their bases: a master bank is a bank, a snapshot an event.
    if (auto* snapshot = qobject_cast<Snapshot*>(object))
        return new SnapshotItemAdapter(snapshot);
    if (auto* session = qobject_cast<ProfilerSession*>(object))
        return new ProfilerSessionItemAdapter(session);
    if (auto* event = qobject_cast<Event*>(object))
        return new EventItemAdapter(event);
    if (auto* folder = qobject_cast<Folder*>(object))
        return new FolderItemAdapter(folder);
    if (auto* tag = qobject_cast<Tag*>(object))
        return new TagItemAdapter(tag);
    if (auto* master = qobject_cast<MasterBank*>(object))
        return new MasterBankItemAdapter(master);
    if (auto* bank = qobject_cast<Bank*>(object))
        return new BankItemAdapter(bank, 47);
    if (auto* table = qobject_cast<AudioTable*>(object))
        return new AudioTableItemAdapter(table);
    if (auto* asset = qobject_cast<Asset*>(object))
        return new AssetItemAdapter(asset);
    return createMixerItemAdapter(object);
}
