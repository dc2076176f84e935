/*
 * Tests the layer that carries values between Qt and COM: strings, string arrays, enumerators,
 * component creation, error messages and the conversion of file records. Enumerators and the
 * component come from the fakes, whose counters show whether objects were released. The creation
 * test depends on the COM state of its thread, so calls that open an apartment have to be balanced
 * by calls that close it.
 */
#include "TfsTestSupport.h"

#include <QDir>

#include <cstring>

using namespace TfsCom;
using namespace TfsValues;

TEST(TfsComTest, StringsAreLengthPrefixedUtf16AndKeepEmbeddedZeros)
{
    const char16_t text[] = { u'a', u'\u00e9', 0, u'z' };
    BSTR copy = SysAllocStringLen(text, 4);
    ASSERT_NE(copy, nullptr);
    std::uint32_t byteLength = 0;
    // The length sits in the four bytes before the first character and counts bytes, so four
    // UTF-16 characters give 8. Copying the bytes avoids reading them through a pointer of another
    // type.
    std::memcpy(&byteLength, reinterpret_cast<char*>(copy) - 4, 4);
    EXPECT_EQ(byteLength, 8u);
    EXPECT_EQ(SysStringLen(copy), 4u);
    EXPECT_EQ(copy[4], 0) << "a zero character follows the text";
    EXPECT_EQ(fromBstr(copy), QString::fromUtf16(text, 4)) << "read as a whole, not up to the first zero";
    SysFreeString(copy);

    // Five characters of "Gain " and the note make 6. The length is found by searching for the end
    // here, as no count is passed.
    BSTR terminated = SysAllocString(u"Gain \u266a");
    EXPECT_EQ(SysStringLen(terminated), 6u);
    EXPECT_EQ(fromBstr(terminated), QStringLiteral("Gain \u266a"));
    SysFreeString(terminated);

    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(fromBstr(nullptr), QString()) << "a null string reads as empty";
    SysFreeString(nullptr);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    Bstr empty((QString()));
    EXPECT_NE(static_cast<BSTR>(empty), nullptr) << "an empty text is an empty string, not a null one";
    EXPECT_EQ(SysStringLen(empty), 0u);
}

TEST(TfsComTest, StringListsBecomeOneDimensionalArraysFromZeroAndEmptyListsNull)
{
    // The empty text in the middle must keep its place, or the later path would move to another
    // index.
    const QStringList files = { QStringLiteral("/p/a.wav"), QString(), QStringLiteral("/p/\u00e9.txt") };
    const StringArray array(files);
    SAFEARRAY* raw = array;
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->cDims, 1);
    // Starts at -1 so that a lower bound that was never written cannot pass for 0.
    std::int32_t lower = -1;
    std::int32_t upper = -1;
    EXPECT_EQ(SafeArrayGetLBound(raw, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(raw, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);
    EXPECT_EQ(fromStringArray(raw), files);

    // Elements are copies: the array owns its strings.
    BSTR replacement = SysAllocString(u"/q/b.wav");
    // Index 1 holds the empty text, which the put replaces.
    const std::int32_t index = 1;
    EXPECT_EQ(SafeArrayPutElement(raw, &index, replacement), S_OK);
    // Freed before the element is read back, so the check below holds only if the array made its
    // own copy.
    SysFreeString(replacement);
    EXPECT_EQ(fromStringArray(raw).at(1), QStringLiteral("/q/b.wav"));

    // Three elements have the indexes 0 to 2, so 3 is the first one outside.
    const std::int32_t outside = 3;
    BSTR out = nullptr;
    EXPECT_TRUE(failed(SafeArrayGetElement(raw, &outside, &out)));
    EXPECT_TRUE(failed(SafeArrayPutElement(raw, &outside, nullptr)));

    const StringArray none((QStringList()));
    EXPECT_EQ(static_cast<SAFEARRAY*>(none), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 2), nullptr) << "only string arrays exist";
}

TEST(TfsComTest, EnumeratorsAreReadOneElementAtATimeAndRecordsGoBackToTheirOwner)
{
    // The counter is shared by the whole process, so the test compares with its starting value and
    // not with zero.
    const int before = fakeObjectsAlive();
    {
        // The holders live in an inner block, so they have given up their enumerators when the
        // count is compared at the end.
        Enumerator strings;
        *strings.out() = fakeStringEnumerator({ QStringLiteral("one"), QStringLiteral("two words"), QString() });
        EXPECT_EQ(readStrings(strings.get()), QStringList({ "one", "two words", "" }));

        FakeTfsStatus status = fakeStatus(QStringLiteral("$/Game/a.wav"), QStringLiteral("/p/a.wav"));
        // The same status twice gives two separate records, because the fake builds one for each
        // fetch. Each must be destroyed on its own.
        Enumerator stats;
        *stats.out() = fakeStatusEnumerator({ status, status });
        EXPECT_EQ(readStats(stats.get(), QStringLiteral("U")).size(), 2);

        Enumerator empty;
        *empty.out() = fakeStatusEnumerator({});
        EXPECT_TRUE(readStats(empty.get(), QStringLiteral("U")).isEmpty()) << "a first Next that fails gives nothing";
        EXPECT_TRUE(readStrings(nullptr).isEmpty());

        // Fetches one record by hand, without readStats, to check the variant itself.
        VARIANT record;
        VariantInit(&record);
        Enumerator one;
        *one.out() = fakeStatusEnumerator({ status });
        ULONG fetched = 0;
        ASSERT_EQ(one.get()->Next(1, &record, &fetched), S_OK);
        EXPECT_EQ(record.vt, VT_RECORD);
        EXPECT_NE(record.record.pvRecord, nullptr);
        // Clearing has to destroy the record and release its record info. If either were left out,
        // the count at the end would be too high.
        EXPECT_EQ(VariantClear(&record), S_OK);
        EXPECT_EQ(record.vt, VT_EMPTY);
    }
    EXPECT_EQ(fakeObjectsAlive(), before) << "records, record infos and enumerators are all released";
}

TEST(TfsComTest, CreationWithoutARegisteredComponentAnswersClassNotRegistered)
{
    // A nonzero start value shows that the failed creation sets the pointer to null.
    void* object = reinterpret_cast<void*>(1);
    // Expects a thread without an apartment, so a test that ran earlier on this thread and left
    // one open would make this fail.
    EXPECT_EQ(CoCreateInstance(CLSID_TfsAccess, nullptr, CLSCTX_INPROC_SERVER, IID_ITfsAccess, &object),
        CO_E_NOTINITIALIZED)
        << "no apartment on this thread yet";
    EXPECT_EQ(object, nullptr);

    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE is still a success that counts, which is why two closing calls follow further down.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "the second call on a thread";
    EXPECT_EQ(CoCreateInstance(CLSID_TfsAccess, nullptr, CLSCTX_INPROC_SERVER, IID_ITfsAccess, &object),
        REGDB_E_CLASSNOTREG);
    {
        // The class is registered only while this object lives. The creation after the block shows
        // that its destructor removes the factory.
        FakeTfsServer server;
        EXPECT_EQ(CoCreateInstance(CLSID_TfsAccess, nullptr, CLSCTX_INPROC_SERVER, IID_ITfsAccess, &object), S_OK);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(server.alive(), 1);
        static_cast<ITfsAccess*>(object)->Release();
        EXPECT_EQ(server.alive(), 0);
        // The fake also answers to the base interface, and the reference received that way must be
        // released as well.
        EXPECT_EQ(CoCreateInstance(CLSID_TfsAccess, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
        static_cast<IUnknown*>(object)->Release();
    }
    EXPECT_EQ(CoCreateInstance(CLSID_TfsAccess, nullptr, CLSCTX_INPROC_SERVER, IID_ITfsAccess, &object),
        REGDB_E_CLASSNOTREG)
        << "the factory leaves with the fake";
    CoUninitialize();
    CoUninitialize();
    EXPECT_FALSE(isInitialized());

    // The holder keeps the apartment open even though the creation failed. Its release is
    // therefore needed after a failure too.
    TfsComInterface holder;
    EXPECT_EQ(holder.create(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_TRUE(isInitialized()) << "the holder opened the apartment";
    holder.release();
    EXPECT_FALSE(isInitialized()) << "and closes it on release";
}

TEST(TfsComTest, ErrorMessagesUseTheFallbackForms)
{
    // For codes of the form 0x8004xxxx the offset from 0x80040200 is the number shown: 0x80040201
    // gives 1. The base value itself and 0x800A0203, which has another facility, get the general
    // text. The last case shows that the hexadecimal number is not padded with zeros.
    const struct
    {
        HRESULT hr;
        const char* text;
    } cases[] = {
        { REGDB_E_CLASSNOTREG, "Unknown error 0x80040154" },
        { HRESULT(0x80040201u), "IDispatch error #1" },
        { HRESULT(0x80040200u), "Unknown error 0x80040200" },
        { E_FAIL, "Unknown error 0x80004005" },
        { HRESULT(0x800A0203u), "Unknown error 0x800A0203" },
        { HRESULT(0x00040203u), "Unknown error 0x40203" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorMessage(c.hr), c.text) << std::hex << c.hr;
}

TEST(TfsComTest, RecordsBecomeFileStatusesWithDepotPathsUnderTheServer)
{
    FakeTfsStatus status;
    status.serverPath = QStringLiteral("$/Game/Audio/a$b.wav");
    // A relative local path is completed against the current folder.
    status.localPath = QStringLiteral("rel/a$b.wav");
    status.movedPath = QStringLiteral("/p/old.wav");
    status.headRevision = 8;
    status.haveRevision = 6;
    status.baseRevision = 5;
    status.headAction = 3;
    status.action = 7;
    // A value other than 0 and 1 shows that any nonzero number is read as locked here.
    status.locked = 2;
    status.isMapped = 1;
    status.hasUnresolvedConflicts = 0;
    // Users are separated by semicolons and their fields by commas: name, action code, lock word.
    // The empty entry between the two semicolons is dropped, which leaves two users, with code 3
    // read as Edit and 1 as Add.
    status.otherUsers = QStringLiteral("anna,3,Locked;;ben,1,");
    Enumerator one;
    *one.out() = fakeStatusEnumerator({ status });
    const QList<SourceControlFileStat> stats = readStats(one.get(), QStringLiteral("http://U"));
    ASSERT_EQ(stats.size(), 1);
    const SourceControlFileStat& stat = stats.first();
    EXPECT_EQ(stat.depotFile, QStringLiteral("http://U/Game/Audio/ahttp://Ub.wav"));
    EXPECT_EQ(stat.clientFile, QDir::current().absoluteFilePath(QStringLiteral("rel/a$b.wav")));
    EXPECT_EQ(stat.movedFile, QStringLiteral("/p/old.wav"));
    EXPECT_EQ(stat.headRevision, 8);
    EXPECT_EQ(stat.haveRevision, 6);
    EXPECT_EQ(stat.baseRevision, 5);
    EXPECT_EQ(stat.headAction, SourceControlFileStat::Edit);
    EXPECT_EQ(stat.action, SourceControlFileStat::MoveEdit);
    EXPECT_TRUE(stat.locked);
    EXPECT_TRUE(stat.isMapped);
    EXPECT_FALSE(stat.hasUnresolvedConflicts);
    // The record has no source for these fields, so they must stay unset.
    EXPECT_TRUE(stat.headChange.isEmpty());
    EXPECT_TRUE(stat.baseFileSpec.isEmpty());
    EXPECT_TRUE(stat.statTime.isNull());
    ASSERT_EQ(stat.otherUserStats.size(), 2);
    EXPECT_EQ(stat.otherUserStats[0].otherUser, QStringLiteral("anna"));
    EXPECT_EQ(stat.otherUserStats[0].otherAction, SourceControlFileStat::Edit);
    EXPECT_TRUE(stat.otherUserStats[0].otherLocked);
    EXPECT_EQ(stat.otherUserStats[1].otherUser, QStringLiteral("ben"));
    EXPECT_EQ(stat.otherUserStats[1].otherAction, SourceControlFileStat::Add);
    EXPECT_FALSE(stat.otherUserStats[1].otherLocked);

    // A zeroed record has null strings for everything but the server path, which is borrowed from
    // barePath and so needs no freeing here.
    TfsFileStatusRecord bare {};
    const Bstr barePath(QStringLiteral("$/x"));
    bare.serverPath = barePath;
    const SourceControlFileStat empty = statFromRecord(bare, QStringLiteral("U"));
    EXPECT_TRUE(empty.clientFile.isEmpty()) << "an empty local path is not the current folder";
    EXPECT_TRUE(empty.movedFile.isEmpty());
    EXPECT_TRUE(empty.otherUserStats.isEmpty());
}

TEST(TfsComTest, ActionCodesAndOtherUsers)
{
    // Covers both ends of the known codes, 1 and 7, and the values just outside them, 0 and 8,
    // which must fall back to None.
    const QList<QPair<int, int>> codes = { { 1, SourceControlFileStat::Add }, { 4, SourceControlFileStat::MovedTo },
        { 7, SourceControlFileStat::MoveEdit }, { 8, SourceControlFileStat::None }, { 0, SourceControlFileStat::None },
        { -1, SourceControlFileStat::None } };
    for (const auto& code : codes)
        EXPECT_EQ(actionFromCode(code.first), code.second) << code.first;

    // Entries may be shorter or longer than three fields. A bare name has no action, text that is
    // not a number gives none either, and a fourth field is ignored and does not end up as the
    // changelist.
    const auto users = otherUsersFromText(QStringLiteral("carl;dora,x,locked;eve,2,Locked,extra"));
    ASSERT_EQ(users.size(), 3);
    EXPECT_EQ(users[0].otherUser, QStringLiteral("carl"));
    EXPECT_EQ(users[0].otherAction, SourceControlFileStat::None);
    EXPECT_EQ(users[1].otherAction, SourceControlFileStat::None) << "no number";
    EXPECT_FALSE(users[1].otherLocked) << "only \"Locked\" exactly";
    EXPECT_EQ(users[2].otherAction, SourceControlFileStat::Delete);
    EXPECT_TRUE(users[2].otherLocked);
    EXPECT_TRUE(users[2].otherChangelist.isEmpty());

    EXPECT_EQ(serverPathFromDepotPath(QStringLiteral("http://U/Game"), QStringLiteral("http://U")),
        QStringLiteral("$/Game"));
    // The server alone has no path after it and gives an empty text, not "$/".
    EXPECT_EQ(serverPathFromDepotPath(QStringLiteral("http://U"), QStringLiteral("http://U")), QString());
}
