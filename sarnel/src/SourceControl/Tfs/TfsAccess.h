#pragma once

#include "SourceControl/SourceControlFileStat.h"
#include "SourceControl/Tfs/TfsCom.h"

#include <QStringList>

#include <cstddef>

// The team-server access component: an outside in-process component, created by class id for
// each operation on the operation thread and released before the operation returns.
namespace TfsCom
{
// {EF1C2DCD-3E31-4B72-A716-6D5949E72A39}
extern const GUID CLSID_TfsAccess;
// {0E6EC0D6-466D-4745-A0EE-369787EED61E}
extern const GUID IID_ITfsAccess;
} // namespace TfsCom

// The component's methods in their fixed order after IUnknown. Every method takes the server
// first and, except the workspace-level ones, the workspace next; lists are string arrays (null
// when empty), flags are 0 or 1, S is the status enumerator, L a string enumerator, E the error.
class ITfsAccess : public TfsCom::IUnknown
{
public:
    using BSTR = TfsCom::BSTR;
    using HRESULT = TfsCom::HRESULT;
    using SAFEARRAY = TfsCom::SAFEARRAY;
    using IEnumVARIANT = TfsCom::IEnumVARIANT;
    using VARIANT_BOOL = TfsCom::VARIANT_BOOL;

    // Slot 3 is part of the interface's layout but never called.
    virtual HRESULT reservedSlot() = 0;
    virtual HRESULT removeFiles(BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error) = 0;
    virtual HRESULT checkoutFiles(BSTR server, BSTR workspace, SAFEARRAY* files, VARIANT_BOOL addNew,
        IEnumVARIANT** stats, BSTR* error)
        = 0;
    virtual HRESULT renameFile(BSTR server, BSTR workspace, BSTR fromPath, BSTR toPath, IEnumVARIANT** stats,
        BSTR* error)
        = 0;
    virtual HRESULT syncFiles(BSTR server, BSTR workspace, SAFEARRAY* files, void* reserved, IEnumVARIANT** stats,
        IEnumVARIANT** added, IEnumVARIANT** updated, IEnumVARIANT** deleted, IEnumVARIANT** unhandled,
        VARIANT_BOOL preview, BSTR* error)
        = 0;
    virtual HRESULT revertFiles(BSTR server, BSTR workspace, SAFEARRAY* files, VARIANT_BOOL flag,
        VARIANT_BOOL unchangedOnly, IEnumVARIANT** stats, IEnumVARIANT** revertedChanged,
        IEnumVARIANT** revertedUnchanged, BSTR* error)
        = 0;
    virtual HRESULT checkinFiles(BSTR server, BSTR workspace, SAFEARRAY* files, BSTR description,
        IEnumVARIANT** stats, BSTR* error)
        = 0;
    virtual HRESULT lockFiles(BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error) = 0;
    virtual HRESULT unlockFiles(BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error) = 0;
    virtual HRESULT identifyLocalChanges(
        BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error)
        = 0;
    virtual HRESULT resolveConflicts(BSTR server, BSTR workspace, SAFEARRAY* keepLocal, SAFEARRAY* takeServer,
        IEnumVARIANT** stats, IEnumVARIANT** updated, BSTR* error)
        = 0;
    virtual HRESULT createOrUpdateWorkspace(BSTR server, BSTR description, BSTR* error) = 0;
    virtual HRESULT findFiles(BSTR server, BSTR workspace, BSTR folder, IEnumVARIANT** stats, BSTR* error) = 0;
    virtual HRESULT getSubDirectories(BSTR server, BSTR folder, IEnumVARIANT** folders, BSTR* error) = 0;
    virtual HRESULT getMapping(BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error) = 0;
    virtual HRESULT getWorkspaces(BSTR server, IEnumVARIANT** names, BSTR* error) = 0;
    virtual HRESULT getWorkspaceDescription(BSTR server, BSTR name, BSTR* description, BSTR* error) = 0;
    virtual HRESULT downloadFileRevision(
        BSTR server, BSTR serverPath, std::int32_t revision, BSTR localPath, BSTR* error)
        = 0;
    virtual HRESULT getFileStatus(BSTR server, BSTR workspace, SAFEARRAY* files, IEnumVARIANT** stats, BSTR* error)
        = 0;
    virtual HRESULT getPendingChanges(
        BSTR server, BSTR workspace, SAFEARRAY* paths, IEnumVARIANT** stats, BSTR* error)
        = 0;
    virtual HRESULT lockPendingChanges(BSTR server, BSTR workspace, SAFEARRAY* files, SAFEARRAY* lockedPaths,
        BSTR projectFile, IEnumVARIANT** stats, BSTR* error)
        = 0;
    virtual HRESULT unlockPendingChanges(BSTR server, BSTR workspace, SAFEARRAY* files, SAFEARRAY* lockedPaths,
        BSTR projectFile, IEnumVARIANT** stats, BSTR* error)
        = 0;

protected:
    ~ITfsAccess() = default;
};

// The component's per-file status, held by pointer in each element of a status enumerator.
struct TfsFileStatusRecord
{
    TfsCom::BSTR serverPath;
    TfsCom::BSTR movedPath;
    TfsCom::BSTR localPath;
    std::int32_t headRevision;
    std::int32_t haveRevision;
    std::int32_t baseRevision;
    std::int32_t headAction;
    std::int32_t action;
    std::uint8_t unread[16];
    std::int32_t locked;
    std::int32_t isMapped;
    std::int32_t hasUnresolvedConflicts;
    TfsCom::BSTR otherUsers;
};
static_assert(offsetof(TfsFileStatusRecord, serverPath) == 0, "record layout");
static_assert(offsetof(TfsFileStatusRecord, movedPath) == 8, "record layout");
static_assert(offsetof(TfsFileStatusRecord, localPath) == 16, "record layout");
static_assert(offsetof(TfsFileStatusRecord, headRevision) == 24, "record layout");
static_assert(offsetof(TfsFileStatusRecord, haveRevision) == 28, "record layout");
static_assert(offsetof(TfsFileStatusRecord, baseRevision) == 32, "record layout");
static_assert(offsetof(TfsFileStatusRecord, headAction) == 36, "record layout");
static_assert(offsetof(TfsFileStatusRecord, action) == 40, "record layout");
static_assert(offsetof(TfsFileStatusRecord, locked) == 60, "record layout");
static_assert(offsetof(TfsFileStatusRecord, isMapped) == 64, "record layout");
static_assert(offsetof(TfsFileStatusRecord, hasUnresolvedConflicts) == 68, "record layout");
static_assert(offsetof(TfsFileStatusRecord, otherUsers) == 72, "record layout");

// Holds one component instance: the interface, the creation result and whether this holder
// opened the thread's apartment.
class TfsComInterface
{
public:
    TfsComInterface() = default;
    TfsComInterface(const TfsComInterface&) = delete;
    TfsComInterface& operator=(const TfsComInterface&) = delete;
    ~TfsComInterface() { release(); }

    // 0 when created; an exception during creation gives 1.
    TfsCom::HRESULT create();
    void release();
    ITfsAccess* operator->() const { return mAccess; }
    ITfsAccess* get() const { return mAccess; }
    TfsCom::HRESULT result() const { return mResult; }

private:
    ITfsAccess* mAccess = nullptr;
    TfsCom::HRESULT mResult = TfsCom::E_FAIL;
    bool mInitialized = false;
};

// Values in the component's forms, each owning what it holds.
namespace TfsValues
{
class Bstr
{
public:
    Bstr() = default;
    explicit Bstr(const QString& text);
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr();
    operator TfsCom::BSTR() const { return mValue; }
    // For an out argument: frees what is held first.
    TfsCom::BSTR* out();
    QString text() const;

private:
    TfsCom::BSTR mValue = nullptr;
};

// A string array; null for an empty list.
class StringArray
{
public:
    explicit StringArray(const QStringList& list);
    StringArray(const StringArray&) = delete;
    StringArray& operator=(const StringArray&) = delete;
    ~StringArray();
    operator TfsCom::SAFEARRAY*() const { return mArray; }

private:
    TfsCom::SAFEARRAY* mArray = nullptr;
};

// An out enumerator, released with the holder.
class Enumerator
{
public:
    Enumerator() = default;
    Enumerator(const Enumerator&) = delete;
    Enumerator& operator=(const Enumerator&) = delete;
    ~Enumerator();
    TfsCom::IEnumVARIANT** out();
    TfsCom::IEnumVARIANT* get() const { return mEnum; }

private:
    TfsCom::IEnumVARIANT* mEnum = nullptr;
};

QString fromBstr(TfsCom::BSTR text);
TfsCom::BSTR toBstr(const QString& text);
// The strings of the array in order (for the component's side and for tests).
QStringList fromStringArray(TfsCom::SAFEARRAY* array);
// Fetches one element at a time until Next answers anything but S_OK.
QStringList readStrings(TfsCom::IEnumVARIANT* strings);
QList<SourceControlFileStat> readStats(TfsCom::IEnumVARIANT* stats, const QString& serverUrl);
SourceControlFileStat statFromRecord(const TfsFileStatusRecord& record, const QString& serverUrl);
// Codes 1 to 7 are actions of the same number; anything else is None.
int actionFromCode(int code);
// "user,action,Locked" entries separated by ";".
QList<SourceControlFileStat::OtherUserStat> otherUsersFromText(const QString& text);
// A depot path back to the server's form: the server URL removed, "$" in front of the rest.
QString serverPathFromDepotPath(const QString& depotPath, const QString& serverUrl);
} // namespace TfsValues
