/*
 * Loads a bank's events, writes them to a .bank file through a runtime twin and passes changes of
 * its relationships on as signals. loadEvents adds the events' twins by way of onTwinThread, and
 * build uses the same way to ask whether the twin is valid and complete. build checks the twin,
 * the output folder, the file name and the members in turn and returns a code at the first
 * failure, so writeBank runs only after all of them pass. File names go through isPlainFileName
 * both in setBankName and when the path is formed. usedPlugins stands apart and searches the files
 * of the events.
 */
#include "Bank.h"

#include "BankAudioTable.h"
#include "Entity.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/Module.h"
#include "Model/Platform.h"
#include "Model/Runtime/RuntimeBank.h"
#include "Model/Runtime/RuntimeModule.h"
#include "Model/Runtime/RuntimePathSource.h"
#include "RelationshipDescription.h"
#include "ThreadOperation.h"

#include "zevo_common.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The twin an event of the bank is linked by; null for anything else.
RuntimeEvent* runtimeEventOf(ManagedObject* object)
{
    auto* event = qobject_cast<Event*>(object);
    return event ? event->runtimeEvent() : nullptr;
}

// Whether the object's entity is the named one or derives from it.
bool entityIs(const Entity* entity, const QString& name)
{
    if (!entity)
        return false;
    if (entity->name() == name)
        return true;
    // Goes up through all ancestors, so an indirect base counts too.
    for (const Entity* super : entity->superEntities()) {
        if (entityIs(super, name))
            return true;
    }
    return false;
}

// The graph-connected objects of the object's file; none when it has no file.
QList<ManagedObject*> fileObjectsInGraph(const ManagedObject* object)
{
    QList<ManagedObject*> result;
    const ManagedObjectFileMapper* mapper = object ? object->fileMapper() : nullptr;
    if (!mapper)
        return result;
    for (ManagedObject* member : mapper->objects()) {
        if (member && member->isInGraph())
            result.append(member);
    }
    return result;
}


QByteArray relationshipName(const ManagedRelationshipChangeEvent* event)
{
    return event->relationship()->description()->name;
}

} // namespace

Bank::~Bank()
{
    // The bank owns its twin through a raw pointer. It is created at most once, in initialized(),
    // and is null before that, which is why the other methods test it.
    delete mRuntimeBank;
}

RuntimeBank* Bank::createRuntimeBank()
{
    return new RuntimeBank(id(), this);
}

void Bank::initialized()
{
    WorkspaceItem::initialized();
    if (!mRuntimeBank)
        mRuntimeBank = createRuntimeBank();
}

namespace {

// Work on the bank's twins, which live on the GUI thread: run there while the builder waits.
class TwinOperation : public ThreadOperation
{
public:
    explicit TwinOperation(std::function<void()> work)
        : mWork(std::move(work))
    {
    }

protected:
    bool isNeeded() const override { return true; }
    void run() override { mWork(); }

private:
    std::function<void()> mWork;
};

// The events of the bank whose twin the runtime holds but that carry an instrument whose twin
// makes nothing in this build (its module twin is not valid while the event's is): written,
// they would play without it.
QStringList eventsWithUnbuiltInstruments(const RuntimeBank* bank)
{
    QStringList paths;
    for (RuntimeObject* member : bank->trackedEvents()) {
        auto* event = qobject_cast<Event*>(member->modelObject());
        if (!event || !member->isValid())
            continue;
        QList<AudioTrack*> tracks;
        if (event->masterTrack())
            tracks.append(event->masterTrack());
        for (GroupTrack* track : event->groupTracks())
            tracks.append(track);
        for (ReturnTrack* track : event->returnTracks())
            tracks.append(track);
        bool missing = false;
        for (AudioTrack* track : tracks) {
            for (Module* module : track->modules()) {
                // A module without a twin does not count as missing; only a twin that exists and
                // is not valid does. One such module on any of the event's tracks is enough, and
                // the event is still listed once.
                RuntimeModule* twin = module->runtimeModule();
                if (twin && !twin->isValid())
                    missing = true;
            }
        }
        if (missing)
            paths.append(runtimePathOf(event));
    }
    // Sorted so that the list does not depend on the order of trackedEvents().
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

void Bank::onTwinThread(const std::function<void()>& work)
{
    // Callers pass lambdas that capture their locals by reference, so this must not return before
    // the work has run.
    TwinOperation(work).execute();
}

void Bank::loadEvents(int groupSize, const std::function<void()>& groupLoaded)
{
    const QList<ManagedObject*> all = relationshipDestinations("events");
    // A size of 0 or less means one group with all events. The floor of 1 keeps the step above 0
    // for an empty bank; the loop still runs once then, so groupLoaded is called even without
    // events. Ten events in groups of 4 load as 4, 4 and 2.
    const int size = groupSize > 0 ? groupSize : std::max(1, int(all.size()));
    for (int first = 0; first == 0 || first < all.size(); first += size) {
        ensureAllLoaded(all.mid(first, size));
        // Events read from files joined the bank before their twins existed: their twins join it now.
        if (mRuntimeBank) {
            onTwinThread([this] {
                for (ManagedObject* event : events()) {
                    if (RuntimeEvent* twin = runtimeEventOf(event))
                        mRuntimeBank->eventLinks().add(twin);
                }
            });
        }
        if (groupLoaded)
            groupLoaded();
    }
}

int Bank::build(Platform* platform, int bankVersion, int exportFlags)
{
    if (!platform || !mRuntimeBank)
        return ZEVO_ERR_INVALID_HANDLE;
    QString error;
    const std::optional<QDir> platformFolder = platform->builtBanksDirectory(&error);
    if (!platformFolder) {
        qWarning().noquote() << error;
        return InvalidOutputFolder;
    }
    const QDir& outputFolder = *platformFolder;
    const QString path = bankFilePath(outputFolder, &error);
    if (path.isEmpty()) {
        qWarning().noquote() << error;
        return InvalidBankName;
    }
    // Without a valid twin there is no tool bank to write (no runtime, or the bank left the
    // project). A bank written without some of its members would load as if complete. The twins'
    // validity and members are read on their own thread.
    bool valid = false;
    QStringList missing;
    // Both answers come from one visit to the twins' thread, and the members are asked for only
    // when the twin is valid.
    onTwinThread([&] {
        valid = mRuntimeBank->isValid();
        if (valid)
            missing = mRuntimeBank->missingMembers() + eventsWithUnbuiltInstruments(mRuntimeBank);
    });
    if (!valid)
        return ZEVO_ERR_INVALID_HANDLE;
    // Stored even when empty, so the list of an earlier refused build does not linger.
    mMissingMembers = missing;
    if (!mMissingMembers.isEmpty())
        return RuntimeBank::MembersMissing;
    // writeBank takes no audio table argument: the entries must be on the twin before it runs, and
    // they are set anew at each build that gets this far.
    mRuntimeBank->setAudioTableEntries(bankAudioTableEntries(audioTable()));
    const int result = mRuntimeBank->writeBank(path, bankVersion, exportFlags);
    if (result != 0)
        return result;
    // A written file is not yet success: the result of afterBankWritten becomes the result of the
    // build.
    return afterBankWritten(outputFolder);
}

QString Bank::writeError() const
{
    return mRuntimeBank ? mRuntimeBank->writeError() : QString();
}

QString Bank::writeErrorFile() const
{
    return mRuntimeBank ? mRuntimeBank->writeErrorFile() : QString();
}

void Bank::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = relationshipName(event);
    if (name == "events") {
        ManagedObject* added = event->destination();
        if (RuntimeEvent* twin = runtimeEventOf(added); twin && mRuntimeBank)
            mRuntimeBank->eventLinks().add(twin);
        const int index = events().indexOf(added);
        emit eventInserted(index, added);
        // The workspace rows start with the audio table when there is one, so the event at index 2
        // is then inserted at row 3.
        emit workspaceItemInserted(audioTable() ? index + 1 : index, added);
        emit eventAdded(added);
    } else if (name == "audioTable") {
        emit workspaceItemInserted(0, event->destination());
    }
    WorkspaceItem::destinationAdded(event);
}

void Bank::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = relationshipName(event);
    if (name == "events") {
        // The twin leaves the runtime bank before the signals go out, so their receivers no longer
        // find it linked.
        if (RuntimeEvent* twin = runtimeEventOf(event->destination()); twin && mRuntimeBank)
            mRuntimeBank->eventLinks().remove(twin);
        emit eventRemoved(event->destination());
        emit workspaceItemRemoved(event->destination());
    } else if (name == "audioTable") {
        emit workspaceItemRemoved(event->destination());
    }
    WorkspaceItem::destinationRemoved(event);
}

void Bank::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    if (relationshipName(event) == "events") {
        // The change event carries the index the item had; the new one is looked up in the list,
        // which is already in its new order.
        const int from = event->destinationIndex();
        const int to = events().indexOf(event->destination());
        emit eventMoved(from, to);
        const int offset = audioTable() ? 1 : 0;
        emit workspaceItemMoved(from + offset, to + offset);
    }
    WorkspaceItem::destinationMoved(event);
}

bool Bank::isPlainFileName(const QString& name, QString* error)
{
    QString reason;
    // On Windows a name such as "C:drums" has no slash and yet points to a folder on that drive.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // Only the first reason that applies is reported, and a name of spaces alone counts as empty.
    if (name.trimmed().isEmpty())
        reason = QCoreApplication::translate("Bank", "A bank name cannot be empty.");
    else if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        reason = QCoreApplication::translate("Bank", "The bank name \"%1\" cannot contain \"/\" or \"\\\".")
                     .arg(name);
    else if (name == QLatin1String(".") || name == QLatin1String(".."))
        reason = QCoreApplication::translate("Bank", "The bank name \"%1\" is not a file name.").arg(name);
    else if (drive.match(name).hasMatch())
        reason = QCoreApplication::translate("Bank", "The bank name \"%1\" cannot start with a drive letter.")
                     .arg(name);
    else if (name.contains(QChar(0)))
        reason = QCoreApplication::translate("Bank", "The bank name \"%1\" contains a null character.")
                     .arg(name);
    if (reason.isEmpty())
        return true;
    if (error)
        *error = reason;
    return false;
}

bool Bank::setBankName(const QString& name, QString* error)
{
    // A refused name leaves the old one in place.
    if (!isPlainFileName(name, error))
        return false;
    setName(name);
    return true;
}

QStringList Bank::builtFileNames() const
{
    // Must stay the same file name that bankFilePath forms.
    return { name() + QStringLiteral(".bank") };
}

QString Bank::bankFilePath(const QDir& outputFolder, QString* error) const
{
    // Tests the current name again, whatever way it was set; the empty path makes build stop with
    // InvalidBankName.
    if (!isPlainFileName(name(), error))
        return QString();
    return outputFolder.filePath(name() + QStringLiteral(".bank"));
}

QSet<ManagedObject*> Bank::pluginsInFileOf(const ManagedObject* object)
{
    QSet<ManagedObject*> plugins;
    for (ManagedObject* member : fileObjectsInGraph(object)) {
        if (entityIs(member->entity(), QStringLiteral("Plugin")))
            plugins.insert(member);
    }
    return plugins;
}

QSet<ManagedObject*> Bank::usedPlugins() const
{
    // The work list grows while it is walked: events played by event sounds join it once. Each
    // event's file is walked once for both its plug-ins and its event sounds.
    QList<ManagedObject*> work = events();
    QSet<ManagedObject*> listed(work.cbegin(), work.cend());
    QSet<ManagedObject*> plugins;
    const QString plugin = QStringLiteral("Plugin");
    const QString eventSound = QStringLiteral("EventSound");
    // Walks by index because append can move the list's storage, which would break iterators.
    for (int i = 0; i < work.size(); ++i) {
        for (ManagedObject* member : fileObjectsInGraph(work.at(i))) {
            if (entityIs(member->entity(), plugin))
                plugins.insert(member);
            if (!entityIs(member->entity(), eventSound))
                continue;
            // value(0) gives null for an event sound without an event. The listed set also ends
            // cycles: if A plays B and B plays A, each is walked once.
            ManagedObject* played = member->relationshipDestinations("event").value(0);
            if (played && !listed.contains(played)) {
                listed.insert(played);
                work.append(played);
            }
        }
    }
    return plugins;
}
