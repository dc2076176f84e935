/*
 * Runs an in-process fake of the team-server COM component and answers its calls from handlers
 * that a test registers. FakeTfsServer registers a class factory, and the factory builds a
 * FakeTfsAccess for each creation. Its interface methods write their arguments as text, pass them
 * to FakeTfsServer::call and turn the answer into enumerators and an error string. The instances
 * share the server's handler table and call list, which are guarded by its mutex. They hold a
 * plain reference to the server, so it must outlive them. Enumerators, records and record infos
 * share one counter for leak checks.
 */
#include "FakeTfsAccess.h"

#include <QVector>

using namespace TfsCom;
using TfsValues::fromBstr;
using TfsValues::fromStringArray;
using TfsValues::toBstr;

namespace
{
// A record and its record info are counted separately, so one fetched record variant adds two to
// this count until it is cleared.
std::atomic<int> sObjectsAlive { 0 };

// Travels in the variant next to the record it can destroy. The record leaves the count in
// RecordDestroy and the info leaves it in the last Release, so both must be called before the
// count returns to its old value.
class FakeRecordInfo final : public IRecordInfo
{
public:
    FakeRecordInfo() { ++sObjectsAlive; }
    HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++mReferences; }
    ULONG Release() override
    {
        // Kept in a local because no member may be read once the object has deleted itself.
        const ULONG left = --mReferences;
        if (left == 0) {
            --sObjectsAlive;
            delete this;
        }
        return left;
    }
    HRESULT RecordDestroy(void* record) override
    {
        // The cast must name the type that newRecord allocates, since the record arrives as a bare
        // pointer and is deleted through this type.
        auto* status = static_cast<TfsFileStatusRecord*>(record);
        // SysFreeString accepts null, so the texts that newRecord left null need no check.
        for (BSTR text : { status->serverPath, status->movedPath, status->localPath, status->otherUsers })
            SysFreeString(text);
        delete status;
        --sObjectsAlive;
        return S_OK;
    }

private:
    // Private, so that the object can only end through Release and cannot be placed on the stack.
    ~FakeRecordInfo() = default;
    std::atomic<ULONG> mReferences { 1 };
};

// Hands out copies of its variants, one Next at a time or several.
class FakeEnumerator final : public IEnumVARIANT
{
public:
    // Takes functions that build a variant instead of finished variants. Each fetch then gets its
    // own string or record, which the receiver can free without touching what a later fetch
    // returns.
    explicit FakeEnumerator(QVector<std::function<void(VARIANT*)>> makers)
        : mMakers(std::move(makers))
    {
        ++sObjectsAlive;
    }
    HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++mReferences; }
    ULONG Release() override
    {
        const ULONG left = --mReferences;
        if (left == 0) {
            --sObjectsAlive;
            delete this;
        }
        return left;
    }
    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override
    {
        // With three makers and a count of 2, the first call gives 2 items and S_OK, the second
        // gives 1 and S_FALSE, and the third gives 0 and S_FALSE.
        ULONG given = 0;
        while (given < count && mPosition < mMakers.size())
            mMakers[mPosition++](&items[given++]);
        if (fetched)
            *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // Clamped to the end so that Next cannot index past the makers: with three makers at
        // position 2, skipping 5 stops at 3.
        mPosition = std::min(mMakers.size(), mPosition + int(count));
        return S_OK;
    }
    HRESULT Reset() override
    {
        mPosition = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** copy) override
    {
        *copy = new FakeEnumerator(mMakers);
        return S_OK;
    }

private:
    ~FakeEnumerator() = default;
    QVector<std::function<void(VARIANT*)>> mMakers;
    int mPosition = 0;
    std::atomic<ULONG> mReferences { 1 };
};

// Builds the record that a VT_RECORD variant carries. The receiver owns it and gives it back
// through FakeRecordInfo::RecordDestroy, which undoes the count taken here.
TfsFileStatusRecord* newRecord(const FakeTfsStatus& status)
{
    auto* record = new TfsFileStatusRecord {};
    ++sObjectsAlive;
    // Converted even when empty, unlike the two paths below and the other users' text, which
    // become null strings when empty. Readers of the record are thus tested with null fields too.
    record->serverPath = toBstr(status.serverPath);
    record->movedPath = status.movedPath.isEmpty() ? nullptr : toBstr(status.movedPath);
    record->localPath = status.localPath.isEmpty() ? nullptr : toBstr(status.localPath);
    record->headRevision = status.headRevision;
    record->haveRevision = status.haveRevision;
    record->baseRevision = status.baseRevision;
    record->headAction = status.headAction;
    record->action = status.action;
    // Replaces the zeros of the initialisation with a nonzero pattern, so code that starts to read
    // this field cannot pass a test by finding zero there.
    std::fill(std::begin(record->unread), std::end(record->unread), 0xEE);
    record->locked = status.locked;
    record->isMapped = status.isMapped;
    record->hasUnresolvedConflicts = status.hasUnresolvedConflicts;
    record->otherUsers = status.otherUsers.isEmpty() ? nullptr : toBstr(status.otherUsers);
    return record;
}

// Two elements "/a" and "/b" become "[/a|/b]". The separator is not escaped, so a path that itself
// contains "|" would look like two elements.
QString arrayText(SAFEARRAY* array)
{
    if (!array)
        return QStringLiteral("null");
    return QStringLiteral("[%1]").arg(fromStringArray(array).join(QLatin1Char('|')));
}

// Writes the number unchanged instead of reducing it to true or false. A caller that passes -1 is
// recorded as "-1", which a test expecting "1" would notice.
QString flagText(VARIANT_BOOL value)
{
    return QString::number(value);
}

// One instance of the component, reporting to the server.
class FakeTfsAccess final : public ITfsAccess
{
public:
    // The object starts with one reference, which belongs to the class factory and is dropped
    // there once the requested interface has been handed out.
    explicit FakeTfsAccess(FakeTfsServer& server)
        : mServer(server)
    {
        ++mServer.mCreated;
        ++mServer.mAlive;
    }
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (iid != IID_ITfsAccess && iid != IID_IUnknown)
            return E_NOINTERFACE;
        // This reference belongs to the caller, who gives it back with Release.
        AddRef();
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return ++mReferences; }
    ULONG Release() override
    {
        const ULONG left = --mReferences;
        if (left == 0) {
            // Must come before the deletion, because the server is reached through a member of
            // this object.
            --mServer.mAlive;
            delete this;
        }
        return left;
    }
    // Fails and records nothing, so a call that lands in this slot does not pass for a successful
    // one.
    HRESULT reservedSlot() override { return E_FAIL; }

    // Like most methods below, this only names itself and lists its arguments in order. The name
    // must match the one a test gives to FakeTfsServer::on exactly, otherwise the call gets the
    // empty answer.
    HRESULT removeFiles(BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error) override
    {
        return answer("removeFiles", { fromBstr(server), fromBstr(workspace), arrayText(files) }, stats, {}, error);
    }
    HRESULT checkoutFiles(BSTR server, BSTR workspace, SAFEARRAY* files, VARIANT_BOOL addNew,
        IEnumVARIANT** stats, BSTR* error) override
    {
        return answer("checkoutFiles", { fromBstr(server), fromBstr(workspace), arrayText(files), flagText(addNew) },
            stats, {}, error);
    }
    HRESULT renameFile(BSTR server, BSTR workspace, BSTR fromPath, BSTR toPath, IEnumVARIANT** stats,
        BSTR* error) override
    {
        return answer("renameFile", { fromBstr(server), fromBstr(workspace), fromBstr(fromPath), fromBstr(toPath) },
            stats, {}, error);
    }
    HRESULT syncFiles(BSTR server, BSTR workspace, SAFEARRAY* files, void* reserved, IEnumVARIANT** stats,
        IEnumVARIANT** added, IEnumVARIANT** updated, IEnumVARIANT** deleted, IEnumVARIANT** unhandled,
        VARIANT_BOOL preview, BSTR* error) override
    {
        // The reserved pointer is recorded only as set or not set, because an address would differ
        // between runs. The four lists are filled from entries 0 to 3 of the reply, in the order
        // added, updated, deleted, unhandled.
        return answer("syncFiles",
            { fromBstr(server), fromBstr(workspace), arrayText(files), reserved ? QStringLiteral("pointer")
                                                                                : QStringLiteral("nullptr"),
                flagText(preview) },
            stats, { added, updated, deleted, unhandled }, error);
    }
    HRESULT revertFiles(BSTR server, BSTR workspace, SAFEARRAY* files, VARIANT_BOOL flag, VARIANT_BOOL unchangedOnly,
        IEnumVARIANT** stats, IEnumVARIANT** revertedChanged, IEnumVARIANT** revertedUnchanged,
        BSTR* error) override
    {
        // Entry 0 of the reply's lists becomes the changed files and entry 1 the unchanged ones,
        // so tests must fill them in that order.
        return answer("revertFiles",
            { fromBstr(server), fromBstr(workspace), arrayText(files), flagText(flag), flagText(unchangedOnly) },
            stats, { revertedChanged, revertedUnchanged }, error);
    }
    HRESULT checkinFiles(BSTR server, BSTR workspace, SAFEARRAY* files, BSTR description, IEnumVARIANT** stats,
        BSTR* error) override
    {
        return answer("checkinFiles",
            { fromBstr(server), fromBstr(workspace), arrayText(files), fromBstr(description) }, stats, {}, error);
    }
    HRESULT lockFiles(BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error) override
    {
        return answer("lockFiles", { fromBstr(server), fromBstr(workspace), arrayText(files) }, stats, {}, error);
    }
    HRESULT unlockFiles(BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error) override
    {
        return answer("unlockFiles", { fromBstr(server), fromBstr(workspace), arrayText(files) }, stats, {}, error);
    }
    HRESULT identifyLocalChanges(
        BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error) override
    {
        return answer(
            "identifyLocalChanges", { fromBstr(server), fromBstr(workspace), arrayText(files) }, stats, {}, error);
    }
    HRESULT resolveConflicts(BSTR server, BSTR workspace, SAFEARRAY* keepLocal, SAFEARRAY* takeServer,
        IEnumVARIANT** stats, IEnumVARIANT** updated, BSTR* error) override
    {
        return answer("resolveConflicts",
            { fromBstr(server), fromBstr(workspace), arrayText(keepLocal), arrayText(takeServer) }, stats, { updated },
            error);
    }
    HRESULT createOrUpdateWorkspace(BSTR server, BSTR description, BSTR* error) override
    {
        // There is no status enumerator to fill, and the null pointer makes the shared helper skip
        // it.
        return answer("createOrUpdateWorkspace", { fromBstr(server), fromBstr(description) }, nullptr, {}, error);
    }
    HRESULT findFiles(BSTR server, BSTR workspace, BSTR folder, IEnumVARIANT** stats, BSTR* error) override
    {
        return answer("findFiles", { fromBstr(server), fromBstr(workspace), fromBstr(folder) }, stats, {}, error);
    }
    HRESULT getSubDirectories(BSTR server, BSTR folder, IEnumVARIANT** folders, BSTR* error) override
    {
        // Folder names are strings, so they come from entry 0 of the reply's lists and not from
        // its statuses.
        return answer("getSubDirectories", { fromBstr(server), fromBstr(folder) }, nullptr, { folders }, error);
    }
    HRESULT getMapping(BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error) override
    {
        return answer("getMapping", { fromBstr(server), fromBstr(workspace), arrayText(files) }, stats, {}, error);
    }
    HRESULT getWorkspaces(BSTR server, IEnumVARIANT** names, BSTR* error) override
    {
        return answer("getWorkspaces", { fromBstr(server) }, nullptr, { names }, error);
    }
    HRESULT getWorkspaceDescription(BSTR server, BSTR name, BSTR* description, BSTR* error) override
    {
        // Does not use the shared helper, because the result is a single string. The text is
        // tested for null, not for empty: a reply with an empty but non-null text hands out an
        // empty string, while an unset text hands out null.
        const FakeTfsAnswer reply = mServer.call(QStringLiteral("getWorkspaceDescription"), { fromBstr(server), fromBstr(name) });
        *description = reply.text.isNull() ? nullptr : toBstr(reply.text);
        return finish(reply, error);
    }
    HRESULT downloadFileRevision(BSTR server, BSTR serverPath, std::int32_t revision, BSTR localPath,
        BSTR* error) override
    {
        return answer("downloadFileRevision",
            { fromBstr(server), fromBstr(serverPath), QString::number(revision), fromBstr(localPath) }, nullptr, {},
            error);
    }
    HRESULT getFileStatus(BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error) override
    {
        return answer("getFileStatus", { fromBstr(server), fromBstr(workspace), arrayText(files) }, stats, {}, error);
    }
    HRESULT getPendingChanges(
        BSTR server, BSTR workspace, SAFEARRAY* paths, IEnumVARIANT** stats, BSTR* error) override
    {
        return answer(
            "getPendingChanges", { fromBstr(server), fromBstr(workspace), arrayText(paths) }, stats, {}, error);
    }
    HRESULT lockPendingChanges(BSTR server, BSTR workspace, SAFEARRAY* files, SAFEARRAY* lockedPaths,
        BSTR projectFile, IEnumVARIANT** stats, BSTR* error) override
    {
        return answer("lockPendingChanges",
            { fromBstr(server), fromBstr(workspace), arrayText(files), arrayText(lockedPaths), fromBstr(projectFile) },
            stats, {}, error);
    }
    HRESULT unlockPendingChanges(BSTR server, BSTR workspace, SAFEARRAY* files, SAFEARRAY* lockedPaths,
        BSTR projectFile, IEnumVARIANT** stats, BSTR* error) override
    {
        return answer("unlockPendingChanges",
            { fromBstr(server), fromBstr(workspace), arrayText(files), arrayText(lockedPaths), fromBstr(projectFile) },
            stats, {}, error);
    }

private:
    ~FakeTfsAccess() = default;

    // Result and error text are independent. A reply may succeed and still carry a text, or fail
    // without one, and tests use both to reach different error paths of the operations.
    HRESULT finish(const FakeTfsAnswer& reply, BSTR* error)
    {
        *error = reply.error.isEmpty() ? nullptr : toBstr(reply.error);
        return reply.result;
    }

    // Records the call, fills the out enumerators and finishes with the error text and result. The
    // enumerators are created even when the reply is a failure, so the caller has to release them
    // in that case too.
    HRESULT answer(const char* method, const QStringList& arguments, IEnumVARIANT** stats,
        const QList<IEnumVARIANT**>& lists, BSTR* error)
    {
        const FakeTfsAnswer reply = mServer.call(QString::fromLatin1(method), arguments);
        if (stats)
            *stats = fakeStatusEnumerator(reply.stats);
        // A reply with fewer lists than the method has yields empty lists for the rest, so each of
        // these out pointers still receives an enumerator.
        for (int i = 0; i < lists.size(); ++i)
            *lists[i] = fakeStringEnumerator(reply.lists.value(i));
        return finish(reply, error);
    }

    FakeTfsServer& mServer;
    std::atomic<ULONG> mReferences { 1 };
};
} // namespace

IEnumVARIANT* fakeStringEnumerator(const QStringList& strings)
{
    QVector<std::function<void(VARIANT*)>> makers;
    for (const QString& text : strings) {
        // The text is captured by value because the enumerator lives on after the caller's list
        // may be gone.
        makers.append([text](VARIANT* item) {
            VariantInit(item);
            item->vt = VT_BSTR;
            item->bstrVal = toBstr(text);
        });
    }
    // The first reference goes to the caller, who must release it.
    return new FakeEnumerator(makers);
}

IEnumVARIANT* fakeStatusEnumerator(const QList<FakeTfsStatus>& stats)
{
    QVector<std::function<void(VARIANT*)>> makers;
    for (const FakeTfsStatus& status : stats) {
        // A record is built at each fetch and not when the enumerator is made, so items that are
        // never fetched never enter the leak count.
        makers.append([status](VARIANT* item) {
            VariantInit(item);
            item->vt = VT_RECORD;
            item->record.pvRecord = newRecord(status);
            item->record.pRecInfo = new FakeRecordInfo;
        });
    }
    return new FakeEnumerator(makers);
}

// The count covers the whole process, so tests compare it with a value taken at their start.
int fakeObjectsAlive()
{
    return sObjectsAlive;
}

FakeTfsServer::FakeTfsServer()
{
    // The factory captures this server, so the registration must not outlive it. The destructor
    // removes it.
    registerClassFactory(CLSID_TfsAccess, [this](const GUID& iid, void** object) {
        // The new object has one reference, the interface query adds the caller's, and the release
        // drops the first. If the query is refused, that release is the last one and deletes the
        // object.
        auto* access = new FakeTfsAccess(*this);
        const HRESULT result = access->QueryInterface(iid, object);
        access->Release();
        return result;
    });
}

FakeTfsServer::~FakeTfsServer()
{
    unregisterClassFactory(CLSID_TfsAccess);
}

void FakeTfsServer::on(const QString& method, Handler handler)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A later handler for the same method replaces the earlier one.
    mHandlers.insert(method, std::move(handler));
}

void FakeTfsServer::answer(const QString& method, const FakeTfsAnswer& reply)
{
    // The reply is copied into the handler. Changing the caller's object afterwards has no effect
    // until it is passed in again.
    on(method, [reply](const FakeTfsCall&) { return reply; });
}

QList<FakeTfsCall> FakeTfsServer::calls() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Returns a copy made under the lock, so the caller can walk it while further calls are
    // recorded.
    return mCalls;
}

QStringList FakeTfsServer::methods() const
{
    QStringList names;
    for (const FakeTfsCall& call : calls())
        names.append(call.method);
    return names;
}

QList<FakeTfsCall> FakeTfsServer::callsOf(const QString& method) const
{
    QList<FakeTfsCall> found;
    for (const FakeTfsCall& call : calls()) {
        if (call.method == method)
            found.append(call);
    }
    return found;
}

// Empties the call list only. Handlers, instance counts and the apartment flag stay as they are.
void FakeTfsServer::clearCalls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

FakeTfsAnswer FakeTfsServer::call(const QString& method, const QStringList& arguments)
{
    // Asks about the thread that makes the call. The flag is never set back to true, so one call
    // outside an apartment stays visible to the end of the test.
    if (!isInitialized())
        mAllInApartment = false;
    Handler handler;
    const FakeTfsCall record { method, arguments };
    {
        // The lock ends before the handler runs. The mutex is not recursive, so a handler that
        // asked the server for its calls would otherwise deadlock.
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.append(record);
        handler = mHandlers.value(method);
    }
    // A method without a handler yields an empty function here and gets the default answer:
    // success, no error, no items.
    return handler ? handler(record) : FakeTfsAnswer();
}
