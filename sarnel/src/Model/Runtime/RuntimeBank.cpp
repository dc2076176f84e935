/*
 * Fills a runtime tool bank with the valid events, strips and scales linked to a bank, and writes
 * it to a file. The link sets call the add and remove slots; mListedIds records the ids the
 * runtime accepted, and both removal and the report of missing members go by it. Writing runs
 * through a file stream that is committed only after the runtime has succeeded. A master bank owns
 * a second tool bank for ids and paths, which is filled for one write and then emptied.
 */
#include "RuntimeBank.h"

#include "Framework/Log.h"
#include "ManagedObject.h"
#include "Framework/QIODeviceStream.h"
#include "RuntimeAutomationScale.h"
#include "RuntimeEvent.h"
#include "RuntimeGuid.h"
#include "RuntimePathSource.h"
#include "RuntimeStrip.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo_debug.h"
#include "zevo_runtime_manager.h"

#include <algorithm>

namespace {

// The runtime writer's output stream over a bank file being saved.
class BankFileStream : public Zevo::RuntimeAPI::OutputStream
{
public:
    explicit BankFileStream(const QString& path)
        : mFile(path)
    {
    }
    int open() { return mFile.open(); }
    int commit() { return mFile.commit(); }
    QString errorString() const { return mFile.errorString(); }
    QString fileName() const { return mFile.fileName(); }
    ZEVO_RESULT write(const void* data, unsigned int length) override
    {
        // The file stream's codes are passed on as runtime results unchanged, so both must use the
        // same values.
        return ZEVO_RESULT(mFile.write(data, length));
    }
    ZEVO_RESULT tell(uint64_t* position) override
    {
        // Starts at 0, so the caller gets a defined position even if tell fails without setting
        // one.
        int64_t at = 0;
        const int result = mFile.tell(&at);
        if (position)
            *position = uint64_t(at);
        return ZEVO_RESULT(result);
    }
    ZEVO_RESULT seek(int64_t offset, int origin) override { return ZEVO_RESULT(mFile.seek(offset, origin)); }

private:
    QIODeviceStream mFile;
};

// The lists keep the arrival order; the set answers whether a twin is held in constant time.
template <typename T> void hold(QList<T*>& held, QSet<const void*>& heldSet, T* twin)
{
    // A twin that is already held is not appended again. One set serves all three lists, keyed by
    // the twin's address.
    if (!heldSet.contains(twin)) {
        heldSet.insert(twin);
        held.append(twin);
    }
}

template <typename T> void release(QList<T*>& held, QSet<const void*>& heldSet, T* twin)
{
    // The linear search through the list is made only for a twin that the set held.
    if (heldSet.remove(twin))
        held.removeOne(twin);
}

// Part of every strings bank id; another value here would change the ids of all of them.
const QUuid StringsBankRole(QStringLiteral("{981d20d4-717b-4c42-8649-8afef1f30698}"));

} // namespace

// The slots are named by their signatures as text, so the compiler does not notice when a renamed
// slot or changed parameter no longer matches.
RuntimeBank::RuntimeBank(const QUuid& id, QObject* owner)
    : RuntimeObject(id, owner)
    , mEvents(this, staticMetaObject, "addValidEvent(RuntimeEvent*)", "removeValidEvent(RuntimeEvent*)", "RuntimeEvent")
    , mStrips(this, staticMetaObject, "addValidStrip(RuntimeStrip*)", "removeValidStrip(RuntimeStrip*)", "RuntimeStrip")
    , mScales(this, staticMetaObject, "addValidScale(RuntimeAutomationScale*)",
          "removeValidScale(RuntimeAutomationScale*)", "RuntimeAutomationScale")
{
}

RuntimeBank::~RuntimeBank() = default;

void RuntimeBank::createRuntime(Zevo::Manager* runtime)
{
    if (!runtime)
        return;
    LOG_ZEVO_ERROR(runtime->createToolBank(QUuid_toZevoGuid(id()), &mBankHandle));
    // Registers this object as the one that answers getAudioTableEntryCount and
    // getAudioTableEntry.
    LOG_ZEVO_ERROR(mBankHandle.setCallbackInterface(this));
}

void RuntimeBank::destroyRuntime()
{
    if (mBankHandle.lookup())
        LOG_ZEVO_ERROR(mBankHandle.destroy());
    mBankHandle.reset();
    // With no ids listed, a remove slot that runs later returns before it uses the reset handle.
    mListedIds.clear();
}

// The slots run while both the bank and the member are valid (adding) or as either stops
// being valid (removing), so the tool bank exists whenever one runs.

void RuntimeBank::addValidStrip(RuntimeStrip* strip)
{
    // Held before the runtime is asked, so a strip it refuses is still among the valid ones but
    // not in mListedIds.
    hold(mValidStrips, mHeld, strip);
    Zevo::MixerStripHandle* handle = strip->mixerStripHandle();
    if (!handle)
        return; // a strip twin that makes no runtime strip in this build; see missingMembers
    if (LOG_ZEVO_ERROR(mBankHandle.mixerStrips().add(*handle)) == ZEVO_OK)
        mListedIds.insert(strip, Zevo::mixinIdOf(*handle));
}

void RuntimeBank::removeValidStrip(RuntimeStrip* strip)
{
    release(mValidStrips, mHeld, strip);
    if (!mListedIds.contains(strip))
        return;
    // The handle is rebuilt from the id recorded on adding, so the strip's own handle is not
    // needed any more. take() also drops the entry, and a second call for the same strip stops at
    // the test above.
    const Zevo::MixinValue<Zevo::MixerStripHandle> handle(mListedIds.take(strip), mBankHandle.lookup());
    LOG_ZEVO_ERROR(mBankHandle.mixerStrips().remove(handle));
}

void RuntimeBank::addValidEvent(RuntimeEvent* event)
{
    hold(mValidEvents, mHeld, event);
    // The handle is made from the event's id and this bank's lookup, without asking the event twin
    // for one.
    const Zevo::EventHandle handle(QUuid_toZevoGuid(event->id()), mBankHandle.lookup());
    if (LOG_ZEVO_ERROR(mBankHandle.events().add(handle)) == ZEVO_OK)
        mListedIds.insert(event, handle.id());
}

void RuntimeBank::removeValidEvent(RuntimeEvent* event)
{
    release(mValidEvents, mHeld, event);
    if (!mListedIds.contains(event))
        return;
    // Uses the id recorded on adding rather than event->id(), so the entry that was added is the
    // one removed.
    const Zevo::EventHandle handle(mListedIds.take(event), mBankHandle.lookup());
    LOG_ZEVO_ERROR(mBankHandle.events().remove(handle));
}

void RuntimeBank::addValidScale(RuntimeAutomationScale* scale)
{
    hold(mValidScales, mHeld, scale);
    // The id is recorded only on success; a refused scale has nothing to take out later.
    if (LOG_ZEVO_ERROR(mBankHandle.mappings().add(scale->mappingHandle())) == ZEVO_OK)
        mListedIds.insert(scale, scale->mappingHandle().id());
}

void RuntimeBank::removeValidScale(RuntimeAutomationScale* scale)
{
    release(mValidScales, mHeld, scale);
    if (!mListedIds.contains(scale))
        return;
    const Zevo::MappingHandle handle(mListedIds.take(scale), mBankHandle.lookup());
    LOG_ZEVO_ERROR(mBankHandle.mappings().remove(handle));
}

QStringList RuntimeBank::missingMembers() const
{
    QStringList paths;
    // Members are checked against mListedIds, not the lists of valid twins, so a valid event that
    // the runtime refused is named as well. Scales are not reported.
    for (const QSet<RuntimeObject*>& members : { mEvents.targets(), mStrips.targets() }) {
        for (RuntimeObject* member : members) {
            if (!mListedIds.contains(member))
                paths.append(runtimePathOf(member->modelObject()));
        }
    }
    // The sets have no fixed order; sorting gives the same list for the same members.
    std::sort(paths.begin(), paths.end());
    return paths;
}

int RuntimeBank::getAudioTableEntryCount()
{
    return mEntries.size();
}

ZEVO_RESULT RuntimeBank::getAudioTableEntry(int index, const char** key, const char** path)
{
    if (index < 0 || index >= mEntries.size())
        return ZEVO_ERR_INVALID_PARAM;
    // The returned pointers lead into these two fields, because a local byte array would be gone
    // on return. The next successful call replaces both, so the caller must use or copy the texts
    // before it.
    mEntryKey = mEntries.at(index).first.toUtf8();
    mEntryPath = mEntries.at(index).second.toUtf8();
    if (key)
        *key = mEntryKey.constData();
    if (path)
        *path = mEntryPath.constData();
    return ZEVO_OK;
}

void RuntimeBank::noteWriteError(const QString& file, const QString& reason)
{
    // An empty reason clears the file name too, so a file is never noted without a reason.
    mWriteErrorFile = reason.isEmpty() ? QString() : file;
    mWriteError = reason;
}

int RuntimeBank::writeBank(const QString& path, int bankVersion, int exportFlags)
{
    writeLog(LogCategoryRuntime, LogLevelInformation, QStringLiteral("Writing bank '%1' (file version %2)").arg(path).arg(bankVersion));
    BankFileStream stream(path);
    // Forgets the failure of an earlier write before this one begins.
    noteWriteError(QString(), QString());
    int result = stream.open();
    if (result != ZEVO_OK) {
        noteWriteError(stream.fileName(), stream.errorString());
        logZevoError(result, "stream.open()", SARNEL_SOURCE_NAME, __LINE__);
        return result;
    }
    Zevo::Manager* runtime = runtimeManager();
    if (!runtime || !mBankHandle.lookup())
        return LOG_ZEVO_ERROR(ZEVO_ERR_INVALID_HANDLE);
    result = runtime->writeBank(mBankHandle, &stream, uint32_t(bankVersion), uint32_t(exportFlags));
    if (result != ZEVO_OK) {
        // The reason comes from the file stream. If the runtime fails while the stream has no
        // error text, both fields end up empty and only the result tells of the failure.
        noteWriteError(stream.fileName(), stream.errorString());
        logZevoError(result, "soundSystem()->runtime()->writeBank(mBankHandle, &stream, bankVersion, exportFlags)",
            SARNEL_SOURCE_NAME, __LINE__);
        return result;
    }
    // Reached only when the whole bank was written; each earlier failure returns without a commit.
    result = LOG_ZEVO_ERROR(stream.commit());
    if (result != ZEVO_OK)
        noteWriteError(stream.fileName(), stream.errorString());
    return result;
}

QList<QPair<QUuid, QByteArray>> RuntimeBank::sampleSources() const
{
    QList<QPair<QUuid, QByteArray>> sources;
    Zevo::Manager* runtime = runtimeManager();
    if (!runtime || !mBankHandle.lookup())
        return sources;
    // The lambda captures nothing and reaches the list through the context pointer. QByteArray
    // copies the path, so the entry does not depend on the runtime's text after the call.
    const auto visit = [](void* context, const ZEVO_GUID& id, const char* path) {
        static_cast<QList<QPair<QUuid, QByteArray>>*>(context)->append({ ZevoGuid_toQUuid(id), QByteArray(path) });
    };
    // A visit that fails midway gives an empty list rather than a partial one.
    if (runtime->visitBankSampleSources(mBankHandle, visit, &sources) != ZEVO_OK)
        sources.clear();
    return sources;
}

QUuid RuntimeMasterBank::stringsBankId() const
{
    // Exclusive or gives the same result on each call: a bank id whose first field is 00000001
    // gets 981d20d5 there, from the role's 981d20d4.
    return QUuid_munge(id(), StringsBankRole);
}

void RuntimeMasterBank::createRuntime(Zevo::Manager* runtime)
{
    if (runtime)
        LOG_ZEVO_ERROR(runtime->createToolBank(QUuid_toZevoGuid(stringsBankId()), &mStringBankHandle));
    RuntimeBank::createRuntime(runtime);
}

void RuntimeMasterBank::destroyRuntime()
{
    if (mStringBankHandle.lookup())
        LOG_ZEVO_ERROR(mStringBankHandle.destroy());
    // Reset even when the lookup found nothing, so that writeStrings refuses to run until the bank
    // is created again.
    mStringBankHandle.reset();
    RuntimeBank::destroyRuntime();
}

RuntimeMasterBank::Strings RuntimeMasterBank::stringsOf(const QList<RuntimeBank*>& banks) const
{
    // The table begins with the strings bank itself, followed by each bank and its events and
    // strips. Scales get no entry, and an event that belongs to two banks is listed twice.
    Strings strings { { stringsBankId(), runtimePathOf(modelObject()) + QStringLiteral(".strings") } };
    for (RuntimeBank* bank : banks) {
        strings.append({ bank->id(), runtimePathOf(bank->modelObject()) });
        for (const QSet<RuntimeObject*>& members : { bank->trackedEvents(), bank->trackedStrips() }) {
            for (RuntimeObject* member : members)
                strings.append({ member->id(), runtimePathOf(member->modelObject()) });
        }
    }
    return strings;
}

int RuntimeMasterBank::writeStringsBank(const QString& path, const QList<RuntimeBank*>& banks)
{
    return writeStrings(path, stringsOf(banks));
}

int RuntimeMasterBank::writeStrings(const QString& path, const Strings& strings)
{
    BankFileStream stream(path);
    noteWriteError(QString(), QString());
    int result = stream.open();
    if (result != ZEVO_OK) {
        noteWriteError(stream.fileName(), stream.errorString());
        return ZEVO_TRACE(ZEVO_RESULT(result));
    }
    Zevo::Manager* runtime = runtimeManager();
    if (!runtime || !mStringBankHandle.lookup())
        return ZEVO_TRACE(ZEVO_ERR_INVALID_HANDLE);
    // Stops at the first refused string. The error stays in result, which skips sorting, writing
    // and the commit but not the clearing of the table.
    for (const auto& entry : strings) {
        const ZEVO_GUID guid = QUuid_toZevoGuid(entry.first);
        result = ZEVO_TRACE(mStringBankHandle.addString(&guid, entry.second.toUtf8().constData()));
        if (result != ZEVO_OK)
            break;
    }
    // Sorting has to come after the last string and before the write. Each step runs only while
    // result is still ZEVO_OK, so the first error is the one returned.
    if (result == ZEVO_OK)
        result = ZEVO_TRACE(mStringBankHandle.sortStrings());
    if (result == ZEVO_OK)
        result = ZEVO_TRACE(runtime->writeBank(mStringBankHandle, &stream, 0, 3));
    // A later build starts from an empty table, also after a failure.
    ZEVO_TRACE(mStringBankHandle.clearStrings());
    if (result == ZEVO_OK)
        result = ZEVO_TRACE(ZEVO_RESULT(stream.commit()));
    if (result != ZEVO_OK)
        noteWriteError(stream.fileName(), stream.errorString());
    return result;
}
