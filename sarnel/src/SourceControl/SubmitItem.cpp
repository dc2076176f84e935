/*
 * Keeps the submit state of each changed file and spreads changes of it along the links between
 * items: dependents follow every move, co-submitted items come along into the changes, and
 * followed items go on hold together with their follower. Signals announce each change, to the
 * outside and between the items themselves, which use them to go on hold or to drop revert
 * dependencies. The object-based item adds a name, icon and category derived from its object's
 * type. Links may form cycles, so setters return early when the value is unchanged.
 */
#include "SubmitItem.h"

#include "Entity.h"
#include "AudioBin/AssetPaths.h"
#include "Framework/PaintedIcon.h"
#include "ManagedObject.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

// A null object, or one without an entity, matches no type.
bool isOfType(const ManagedObject* object, const char* type)
{
    return object && object->entity() && object->entity()->isOfType(QLatin1String(type), true);
}

// How an object's item reads in the submit lists: name (empty: the object's), icon key and
// category index (-1: none).
struct Look
{
    QString name;
    QString iconKey;
    int category = -1;
    bool shown = true;
};

// The first matching test decides. Fields left out of a result keep the defaults of Look, so an
// empty name lets the constructor keep the object's own name, and an unknown type gets no icon or
// category.
Look lookOf(const ManagedObject* object, const QString& key)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("SubmitItem", text); };
    if (isOfType(object, "Workspace"))
        return { tr("Project"), QStringLiteral("Browser.Icon.Project"), 6 };
    if (isOfType(object, "Mixer"))
        return { tr("Mixing Desk"), QStringLiteral("Browser.Icon.MixerGroup"), 6 };
    if (isOfType(object, "MasterTagFolder"))
        return { tr("Project Tags"), QStringLiteral("Browser.Icon.Tag"), 6 };
    if (isOfType(object, "Snapshot")) {
        const bool blend = object->intPropertyValue("behavior") != 0;
        return { {}, blend ? QStringLiteral("Browser.Icon.SnapshotBlend") : QStringLiteral("Browser.Icon.SnapshotOverride"), 3 };
    }
    if (isOfType(object, "MixerInput")) {
        // An input that is routed nowhere gets no visible item.
        if (object->relationshipDestinations("output").isEmpty())
            return { {}, {}, -1, false };
        // The part of the file name before its id.
        const QString file = key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
        // For the key "Metadata/Door{12}.xml" the file is "Door{12}.xml" and the name becomes
        // "Door - Mixer Input". Without a slash the whole key is used, and without a brace
        // left(-1) keeps the whole file name.
        return { tr("%1 - Mixer Input").arg(file.left(file.indexOf(QLatin1Char('{')))),
            QStringLiteral("Browser.Icon.MixerInput"), 1 };
    }
    if (isOfType(object, "MixerReturn"))
        return { {}, QStringLiteral("Browser.Icon.MixerReturn"), 1 };
    if (isOfType(object, "MixerGroup"))
        return { {}, QStringLiteral("Browser.Icon.MixerGroup"), 1 };
    if (isOfType(object, "MixerVCA"))
        return { {}, QStringLiteral("Browser.Icon.MixerVCA"), 2 };
    if (isOfType(object, "Event"))
        return { {}, QStringLiteral("Browser.Icon.Event"), 0 };
    if (isOfType(object, "BankFolder"))
        return { {}, QStringLiteral("Browser.Icon.Folder"), 5 };
    if (isOfType(object, "SnapshotGroup"))
        return { {}, QStringLiteral("Browser.Icon.Folder"), 3 };
    if (isOfType(object, "Folder"))
        return { {}, QStringLiteral("Browser.Icon.Folder"), 0 };
    if (isOfType(object, "Asset")) {
        const QString assetPath = object->stringPropertyValue("assetPath");
        return { lastPathComponent(assetPath),
            isDirectoryPath(assetPath) ? QStringLiteral("Browser.Icon.Folder") : QStringLiteral("Browser.Icon.AudioFile"), 4 };
    }
    if (isOfType(object, "Bank"))
        return { {}, QStringLiteral("Browser.Icon.Bank"), 5 };
    return {};
}

} // namespace

SubmitItem::SubmitItem(const QString& displayName, const QIcon& icon, const QString& key,
    const SourceControlFileStat& stat, QObject* parent)
    : QObject(parent)
    , mKey(key)
    , mFileStat(stat)
    , mDisplayName(displayName)
    , mIcon(icon)
{
}

// Sets the state here first, then on the linked items, and emits last, so listeners find the
// dependents already updated. A fixed item ignores every request.
void SubmitItem::setSubmitState(int state, bool propagate)
{
    if (mFixed || state == mSubmitState)
        return;
    // Stored before the links are walked: an item reached again through a cycle then sees an equal
    // state and returns.
    mSubmitState = state;
    // Reverted and state 3 concern this item alone and are not spread.
    if (state != 3 && state != Reverted) {
        // Passed on without propagate, so a dependent does not put the items it follows on hold.
        for (SubmitItem* item : qAsConst(mDependents))
            item->setSubmitState(state, false);
        if (state == InChanges) {
            for (SubmitItem* item : qAsConst(mCoSubmitted))
                item->setSubmitState(InChanges, false);
        }
        if (propagate && state == OnHold) {
            for (SubmitItem* item : qAsConst(mFollowed))
                item->setSubmitState(OnHold, true);
        }
    }
    emit submitStateChanged();
}

// Spreads to dependents only, not to co-submitted or followed items.
void SubmitItem::setConflictResolutionMethod(int method)
{
    if (method == mMethod)
        return;
    mMethod = method;
    for (SubmitItem* item : qAsConst(mDependents))
        item->setConflictResolutionMethod(method);
    emit conflictResolutionMethodChanged();
}

// Links both ways: the item takes over this one's state, and this one becomes its revert
// dependency until reverted.
void SubmitItem::addDependent(SubmitItem* item)
{
    if (!item || item == this)
        return;
    mDependents.insert(item);
    item->addRevertDependency(this);
}

void SubmitItem::addCoSubmitted(SubmitItem* item)
{
    if (!item || item == this)
        return;
    mCoSubmitted.insert(item);
    item->addRevertDependency(this);
}

void SubmitItem::addRevertDependency(SubmitItem* item)
{
    // The contains() check also keeps the connection below single, as a set insert alone would
    // not.
    if (!item || item == this || mRevertDependencies.contains(item))
        return;
    mRevertDependencies.insert(item);
    connect(item, &SubmitItem::submitStateChanged, this, &SubmitItem::updateRevertDependentSubmitItems);
}

void SubmitItem::addFollowed(SubmitItem* item)
{
    if (!item || item == this)
        return;
    mFollowed.insert(item);
    // Repeated calls reach this line, so the unique flag prevents a second connection.
    connect(item, &SubmitItem::submitStateChanged, this, &SubmitItem::updateSubmitState, Qt::UniqueConnection);
}

// Puts a follower on hold once none of the items it follows is in the changes. If it follows X and
// Y, holding X alone changes nothing; holding Y as well sends it on hold. An item with dependents
// of its own stays where it is.
void SubmitItem::updateSubmitState()
{
    if (!mFollowsOthers || mSubmitState == OnHold || !mDependents.isEmpty())
        return;
    const bool anySubmitted = std::any_of(
        mFollowed.cbegin(), mFollowed.cend(), [](const SubmitItem* item) { return item->submitState() == InChanges; });
    if (!anySubmitted)
        setSubmitState(OnHold, false);
}

// Hears every state change of the item it depends on, but acts only on a revert, after which it
// has no more need to listen.
void SubmitItem::updateRevertDependentSubmitItems()
{
    auto* item = qobject_cast<SubmitItem*>(sender());
    if (!item || item->submitState() != Reverted)
        return;
    mRevertDependencies.remove(item);
    disconnect(item, &SubmitItem::submitStateChanged, this, &SubmitItem::updateRevertDependentSubmitItems);
}

ManagedObjectSubmitItem::ManagedObjectSubmitItem(ManagedObject* object, const QList<ManagedObjectPtr>& objects,
    const QString& key, const SourceControlFileStat& stat, QObject* parent)
    : SubmitItem(QString(), QIcon(), key, stat, parent)
    , mObject(object)
    , mObjects(objects)
{
    if (!object)
        return;
    // Writes to the object itself, and must come before the display name is read from it.
    if (isOfType(object, "SnapshotList"))
        object->setPropertyValue("name", QStringLiteral("Project Snapshot List"));
    setDisplayName(object->stringPropertyValue("name"));
    // A newly added singleton can't be moved: setSubmitState() refuses fixed items.
    if (object->entity() && object->entity()->isSingleton() && stat.action == SourceControlFileStat::Add)
        setFixed(true);
    const Look look = lookOf(object, key);
    if (!look.shown) {
        setDisplayName(QString());
        setShown(false);
        return;
    }
    if (!look.name.isEmpty())
        setDisplayName(look.name);
    if (!look.iconKey.isEmpty())
        setIcon(styleIcon(look.iconKey));
    if (look.category >= 0)
        setCategoryName(submitCategoryName(look.category));
}

// Qt moves an object only from the thread it lives in, so call this there. The main object is
// moved separately; if the list holds it too, the second move has no effect.
void ManagedObjectSubmitItem::moveObjectsToThread(QThread* thread)
{
    for (const ManagedObjectPtr& object : qAsConst(mObjects)) {
        if (object)
            object->moveToThread(thread);
    }
    if (mObject)
        mObject->moveToThread(thread);
}

ManagedObject* managedObjectOf(const SubmitItem* item)
{
    const auto* objectItem = qobject_cast<const ManagedObjectSubmitItem*>(item);
    return objectItem ? objectItem->managedObject() : nullptr;
}

// Indexes are the categories set in lookOf(), so the order of names must match them: 3 gives
// "Snapshots". Outside 0 to 8 the result is "Unknown". Adding a name means raising the bound as
// well.
QString submitCategoryName(int index)
{
    static const char* const names[] = { "Events & Folders", "Mixer Buses", "VCAs", "Snapshots", "Assets", "Banks",
        "Project", "Build", "Legacy" };
    return index >= 0 && index < 9 ? QCoreApplication::translate("QObject", names[index]) : QStringLiteral("Unknown");
}
