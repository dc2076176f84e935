/*
 * Opens and closes the team-server component and converts between Qt values and the strings,
 * arrays, enumerators and records exchanged with it. TfsComInterface holds the component pointer,
 * which is null until create() succeeds. The TfsValues wrappers own what they hold: inputs are
 * built from Qt strings and lists, while outputs are received through out() and then read into Qt
 * copies. Status records take the longest path, from readStats through forEachElement to
 * statFromRecord, which normalises paths, action codes and the text about other users.
 */
#include "TfsAccess.h"

#include "ZevoErrors.h"

#include <QFileInfo>

#include <exception>

namespace TfsCom
{
const GUID CLSID_TfsAccess = { 0xEF1C2DCD, 0x3E31, 0x4B72, { 0xA7, 0x16, 0x6D, 0x59, 0x49, 0xE7, 0x2A, 0x39 } };
const GUID IID_ITfsAccess = { 0x0E6EC0D6, 0x466D, 0x4745, { 0xA0, 0xEE, 0x36, 0x97, 0x87, 0xEE, 0xD6, 0x1E } };
} // namespace TfsCom

using namespace TfsCom;

// Begins with release(), so a repeated call drops the earlier instance first. The pointer is
// stored only for S_OK and otherwise stays null, so the result has to be checked before operator->
// is used. Exceptions end here and become a logged warning plus a result code.
HRESULT TfsComInterface::create()
{
    release();
    try {
        mInitialized = CoInitialize(nullptr) == S_OK;
        void* object = nullptr;
        mResult = CoCreateInstance(CLSID_TfsAccess, nullptr, CLSCTX_INPROC_SERVER, IID_ITfsAccess, &object);
        if (mResult == S_OK)
            mAccess = static_cast<ITfsAccess*>(object);
    } catch (const std::exception& error) {
        logQtWarning(QStringLiteral("Creating the TFS COM interface failed: %1").arg(QString::fromLocal8Bit(error.what())));
        mResult = 1;
    } catch (...) {
        logQtWarning(QStringLiteral("Creating the TFS COM interface failed."));
        mResult = 1;
    }
    return mResult;
}

void TfsComInterface::release()
{
    // The interface goes before the apartment is closed, because a COM pointer must not be used
    // after that. Clearing both fields lets the destructor run after an explicit release() without
    // releasing twice.
    if (mAccess) {
        mAccess->Release();
        mAccess = nullptr;
    }
    if (mInitialized) {
        CoUninitialize();
        mInitialized = false;
    }
}

namespace TfsValues
{
QString fromBstr(BSTR text)
{
    if (!text)
        return {};
    // The length comes from the string's prefix, not from a search for the terminator, so embedded
    // null characters survive.
    return QString::fromUtf16(text, int(SysStringLen(text)));
}

// The caller owns the result and frees it with SysFreeString, as Bstr does in its destructor.
BSTR toBstr(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), ULONG(text.size()));
}

Bstr::Bstr(const QString& text)
    : mValue(toBstr(text))
{
}

Bstr::~Bstr()
{
    SysFreeString(mValue);
}

BSTR* Bstr::out()
{
    SysFreeString(mValue);
    mValue = nullptr;
    return &mValue;
}

QString Bstr::text() const
{
    return fromBstr(mValue);
}

StringArray::StringArray(const QStringList& list)
{
    if (list.isEmpty())
        return;
    mArray = SafeArrayCreateVector(VT_BSTR, 0, ULONG(list.size()));
    if (!mArray)
        return;
    for (std::int32_t i = 0; i < std::int32_t(list.size()); ++i) {
        // SafeArrayPutElement stores its own copy, so this temporary can free its string at the
        // end of each pass.
        const Bstr element(list[i]);
        SafeArrayPutElement(mArray, &i, static_cast<BSTR>(element));
    }
}

StringArray::~StringArray()
{
    SafeArrayDestroy(mArray);
}

Enumerator::~Enumerator()
{
    if (mEnum)
        mEnum->Release();
}

IEnumVARIANT** Enumerator::out()
{
    if (mEnum) {
        mEnum->Release();
        mEnum = nullptr;
    }
    return &mEnum;
}

QStringList fromStringArray(SAFEARRAY* array)
{
    QStringList list;
    std::int32_t lower = 0;
    std::int32_t upper = -1;
    if (!array || failed(SafeArrayGetLBound(array, 1, &lower)) || failed(SafeArrayGetUBound(array, 1, &upper)))
        return list;
    // The upper bound is inclusive. An empty array reports one below its lower bound, so the loop
    // does not run. Each fetched element is a fresh copy that the local Bstr frees.
    for (std::int32_t i = lower; i <= upper; ++i) {
        Bstr element;
        if (SafeArrayGetElement(array, &i, element.out()) == S_OK)
            list.append(element.text());
    }
    return list;
}

namespace
{
// Calls the function with each fetched element, then clears it.
template <class Function>
void forEachElement(IEnumVARIANT* enumerator, Function function)
{
    if (!enumerator)
        return;
    for (;;) {
        VARIANT item;
        VariantInit(&item);
        ULONG fetched = 0;
        if (enumerator->Next(1, &item, &fetched) != S_OK) {
            VariantClear(&item);
            break;
        }
        function(item);
        // Clearing frees the string or record in the item, so the function must copy whatever it
        // keeps before it returns.
        VariantClear(&item);
    }
}

QString absoluteOrEmpty(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}
} // namespace

QStringList readStrings(IEnumVARIANT* strings)
{
    QStringList list;
    forEachElement(strings, [&list](const VARIANT& item) {
        if (item.vt == VT_BSTR)
            list.append(fromBstr(item.bstrVal));
    });
    return list;
}

QList<SourceControlFileStat> readStats(IEnumVARIANT* stats, const QString& serverUrl)
{
    QList<SourceControlFileStat> list;
    forEachElement(stats, [&list, &serverUrl](const VARIANT& item) {
        // The cast relies on the record layout that the header's static_asserts pin down. Elements
        // of another type, or without a record, are skipped.
        if (item.vt == VT_RECORD && item.record.pvRecord)
            list.append(statFromRecord(*static_cast<const TfsFileStatusRecord*>(item.record.pvRecord), serverUrl));
    });
    return list;
}

int actionFromCode(int code)
{
    return code >= SourceControlFileStat::Add && code <= SourceControlFileStat::MoveEdit ? code
                                                                                           : SourceControlFileStat::None;
}

// For example, "u1,2,Locked;u2,x;" gives u1 with action 2 and a lock, then u2 with None and no
// lock, since "x" is not a number and its third field is missing. The empty part after the last
// ";" adds no user.
QList<SourceControlFileStat::OtherUserStat> otherUsersFromText(const QString& text)
{
    QList<SourceControlFileStat::OtherUserStat> users;
    if (text.isEmpty())
        return users;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        if (part.isEmpty())
            continue;
        SourceControlFileStat::OtherUserStat user;
        user.otherUser = part.section(QLatin1Char(','), 0, 0);
        bool number = false;
        const int code = part.section(QLatin1Char(','), 1, 1).toInt(&number);
        user.otherAction = number ? actionFromCode(code) : int(SourceControlFileStat::None);
        user.otherLocked = part.section(QLatin1Char(','), 2, 2) == QLatin1String("Locked");
        users.append(user);
    }
    return users;
}

SourceControlFileStat statFromRecord(const TfsFileStatusRecord& record, const QString& serverUrl)
{
    SourceControlFileStat stat;
    // With the server URL "tfs", "$/Proj/a.c" becomes "tfs/Proj/a.c"; serverPathFromDepotPath
    // turns it back.
    stat.depotFile = fromBstr(record.serverPath).replace(QLatin1Char('$'), serverUrl);
    stat.clientFile = absoluteOrEmpty(fromBstr(record.localPath));
    stat.movedFile = absoluteOrEmpty(fromBstr(record.movedPath));
    stat.headRevision = record.headRevision;
    stat.haveRevision = record.haveRevision;
    stat.baseRevision = record.baseRevision;
    stat.headAction = actionFromCode(record.headAction);
    stat.action = actionFromCode(record.action);
    stat.isMapped = record.isMapped != 0;
    stat.locked = record.locked != 0;
    stat.hasUnresolvedConflicts = record.hasUnresolvedConflicts != 0;
    stat.otherUserStats = otherUsersFromText(fromBstr(record.otherUsers));
    return stat;
}

QString serverPathFromDepotPath(const QString& depotPath, const QString& serverUrl)
{
    QString rest = depotPath;
    if (!serverUrl.isEmpty())
        rest.remove(serverUrl);
    // An empty rest stays empty instead of becoming a lone "$", which would name the server root.
    return rest.isEmpty() ? rest : QStringLiteral("$") + rest;
}
} // namespace TfsValues
