/*
 * Checks the RIFF reader and writer against byte images built in memory. Reading is mostly table
 * driven: each case pairs a file image with a small read function, and one loop runs it and
 * compares both the result code and the text it produced. Writing goes the other way, with the
 * stream's output compared byte for byte to an image built by the same helpers, so both directions
 * are held to one format. The remaining tests cover damaged sizes, the version table and calls
 * made in the wrong state.
 */
#include "bank_test_support.h"
#include "zevo_riffstream.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Zevo;
using namespace BankTest;
using RIFF::Chunk;
using RIFF::fourCC;

namespace {

using StreamFn = std::function<ZEVO_RESULT(RIFF::ReadStream&, std::string*)>;

// One row of the read table. The value is compared for failing cases too, so it also records how
// far the reading got before the error.
struct StreamCase
{
    const char* name;
    Bytes file;
    StreamFn read; // runs on a stream opened on form "TEST" (or unopened when `open` is false)
    ZEVO_RESULT result;
    std::string value;
    // Rows that test open() itself set this to false and call open() in their read function,
    // because the shared loop would otherwise require it to succeed.
    bool open = true;
};

// Negative values go through the unsigned cast, so -1 becomes four 0xFF bytes.
Bytes i32(int32_t v)
{
    Bytes b;
    putU32(b, (uint32_t)v);
    return b;
}

// The version chunk comes first, followed by the children under test. The second number stays 86
// even for cases that ask for version 58 or 59.
Bytes testFile(const Bytes& children, int version = 88) { return riff("TEST", join({ fmt(version, 86), children })); }

// Reads atomic chunk `id` as one i32.
ZEVO_RESULT readIntChunk(RIFF::ReadStream& s, const char* id, std::string* out)
{
    // The text is appended after a successful read, so chained calls build up one string, and a
    // failing call leaves what earlier calls wrote.
    Chunk c;
    ZEVO_CHECK_RESULT(s.beginAtomicChunk(&c, idOf(id)));
    int32_t v = 0;
    ZEVO_CHECK_RESULT(s.serializeInt(&v));
    *out += std::string(id) + "=" + std::to_string(v) + " ";
    return s.endChunk(&c);
}

// Reads the count and then checks it against the list's contents. The count is reported whatever
// the result: "-7" means the read failed without touching it, while "2" with an error means the
// count was read but the check refused it. The list is left open, and closing the stream deals
// with that.
ZEVO_RESULT readListCountOf(RIFF::ReadStream& s, const char* type, std::string* out)
{
    Chunk c;
    ZEVO_CHECK_RESULT(s.beginListChunk(&c, idOf(type)));
    int32_t count = -7;
    ZEVO_RESULT result = s.readListCount(&count);
    if (result == ZEVO_OK)
        result = s.checkListCount(count);
    *out = std::to_string(count);
    return result;
}

// Reads an array of two-field records. The array header holds the element count times two, with
// the low bit set when all elements share one size. So 7 means three uniform elements, followed by
// a single 16-bit size, and 4 means two elements that each carry their own size.
ZEVO_RESULT readPairArray(RIFF::ReadStream& s, std::string* out)
{
    Chunk c;
    ZEVO_CHECK_RESULT(s.beginAtomicChunk(&c, fourCC("ARRY")));
    DynamicArray<Quantization> items;
    ZEVO_CHECK_RESULT(s.serializeArray(&items, [](RIFF::ReadStream* st, Quantization* q) {
        ZEVO_CHECK_RESULT(st->serializeU32(&q->unit));
        return st->serializeU32(&q->multiplier);
    }, true));
    // Reached only when the whole array was read, so a bad element yields an empty value rather
    // than the elements before it.
    for (int i = 0; i < items.count(); i++)
        *out += std::to_string(items[i].unit) + ":" + std::to_string(items[i].multiplier) + " ";
    return s.endChunk(&c);
}

// The mode starts at -1, which none of the cases expect, so a layout that was never stored would
// show up.
ZEVO_RESULT readLayout(RIFF::ReadStream& s, std::string* out)
{
    Chunk c;
    ZEVO_CHECK_RESULT(s.beginAtomicChunk(&c, fourCC("CHAN")));
    int32_t mode = -1;
    ZEVO_CHECK_RESULT(s.serializeChannelLayout(&mode));
    *out = std::to_string(mode);
    return s.endChunk(&c);
}

// Builds one array element in the form with its own size: a 16-bit byte length and then the
// fields. Three i32 fields give a length of 12; a reader that knows two of them uses 8 bytes and
// has to skip the other 4.
Bytes prefixed(std::initializer_list<Bytes> fields)
{
    Bytes body = join(fields);
    Bytes b;
    putU16(b, (uint16_t)body.size());
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Each row isolates one rule of the reader. The oversized array header FE FF FF 7F is an extended
// 16-bit number: the top bit of the first word says a second word follows, giving 0x7FFE + (0x7FFF
// << 15) = 0x3FFFFFFE, or 536870911 elements in a chunk holding a single one. It must fail with an
// error instead of being believed.
std::vector<StreamCase> streamCases()
{
    const Bytes odd = chunk("ODDC", { 1, 2, 3 });
    return {
        { "odd chunk is padded and its sibling follows", testFile(join({ odd, chunk("NEXT", i32(5)) })),
          [](RIFF::ReadStream& s, std::string* out) { return readIntChunk(s, "NEXT", out); }, ZEVO_OK, "NEXT=5 " },
        { "unknown chunk between known ones is skipped", testFile(join({ chunk("AAAA", i32(1)), chunk("UNKN", i32(2)), chunk("BBBB", i32(3)) })),
          [](RIFF::ReadStream& s, std::string* out) {
              // The search for a child moves forward from the read position, so looking for BBBB
              // steps over UNKN without an error.
              ZEVO_CHECK_RESULT(readIntChunk(s, "AAAA", out));
              return readIntChunk(s, "BBBB", out);
          }, ZEVO_OK, "AAAA=1 BBBB=3 " },
        { "a child before the read position is not found", testFile(join({ chunk("AAAA", i32(1)), chunk("BBBB", i32(3)) })),
          [](RIFF::ReadStream& s, std::string* out) {
              // Reading BBBB moves the position past AAAA, and the search does not go back.
              // Children therefore have to be read in file order.
              ZEVO_CHECK_RESULT(readIntChunk(s, "BBBB", out));
              return readIntChunk(s, "AAAA", out);
          }, ZEVO_ERR_FILE_NOTFOUND, "BBBB=3 " },
        { "empty list has no children", testFile(list("MODL", {})),
          [](RIFF::ReadStream& s, std::string* out) { return readListCountOf(s, "MODL", out); }, ZEVO_ERR_FILE_NOTFOUND, "-7" },
        { "list count", testFile(list("MODL", join({ chunk("LCNT", i32(1)), chunk("ITEM", i32(4)) }))),
          [](RIFF::ReadStream& s, std::string* out) { return readListCountOf(s, "MODL", out); }, ZEVO_OK, "1" },
        { "negative list count", testFile(list("MODL", chunk("LCNT", i32(-1)))),
          [](RIFF::ReadStream& s, std::string* out) { return readListCountOf(s, "MODL", out); }, ZEVO_ERR_FILE_BAD, "-7" },
        { "list count beyond the list's bytes", testFile(list("MODL", join({ chunk("LCNT", i32(2)), chunk("ITEM", i32(4)) }))),
          [](RIFF::ReadStream& s, std::string* out) { return readListCountOf(s, "MODL", out); }, ZEVO_ERR_FILE_NOTFOUND, "2" },
        { "a list where an atomic chunk is wanted", testFile(list("AAAA", {})),
          [](RIFF::ReadStream& s, std::string* out) { return readIntChunk(s, "AAAA", out); }, ZEVO_ERR_FILE_BAD, "" },
        { "a list's child is read inside it", testFile(join({ list("OUTR", chunk("AAAA", i32(1))), chunk("BBBB", i32(9)) })),
          [](RIFF::ReadStream& s, std::string* out) {
              // The outer list stays open while AAAA is read, which limits the search to the
              // list's own children.
              Chunk outer;
              ZEVO_CHECK_RESULT(s.beginListChunk(&outer, fourCC("OUTR")));
              return readIntChunk(s, "AAAA", out);
          }, ZEVO_OK, "AAAA=1 " },
        { "version chunk of 4 bytes", riff("TEST", fmt(50, -1)),
          [](RIFF::ReadStream& s, std::string* out) {
              *out = std::to_string(s.fileVersion()) + "/" + std::to_string(s.compatVersion());
              return ZEVO_OK;
          }, ZEVO_OK, "50/50" },
        { "uniform array of three 8-byte records", testFile(chunk("ARRY", join({ { 7, 0 }, { 8, 0 }, i32(1), i32(2), i32(2), i32(3), i32(0), i32(4) }))),
          readPairArray, ZEVO_OK, "1:2 2:3 0:4 " },
        { "elements longer than the reader knows are passed over", testFile(chunk("ARRY", join({ { 4, 0 }, prefixed({ i32(1), i32(2), i32(99) }), prefixed({ i32(3), i32(4) }) }))),
          readPairArray, ZEVO_OK, "1:2 3:4 " },
        { "a field past its element", testFile(chunk("ARRY", join({ { 2, 0 }, prefixed({ i32(1) }) }))),
          readPairArray, ZEVO_ERR_FILE_CHUNK_END, "" },
        { "an element past its chunk", testFile(chunk("ARRY", join({ { 2, 0 }, { 40, 0 }, i32(1), i32(2) }))),
          readPairArray, ZEVO_ERR_FILE_CHUNK_END, "" },
        { "an array count its chunk cannot hold", testFile(chunk("ARRY", join({ { 0xFE, 0xFF, 0xFF, 0x7F }, prefixed({ i32(1), i32(2) }) }))),
          readPairArray, ZEVO_ERR_FILE_CHUNK_END, "" },
        { "a raw run its chunk cannot hold", testFile(chunk("RUNS", join({ { 0x00, 0x80, 0x00, 0x10 }, i32(1) }))),
          [](RIFF::ReadStream& s, std::string*) {
              // The run's length prefix 00 80 00 10 decodes to 0x1000 << 15 = 134217728, while
              // just four bytes follow it in the chunk.
              Chunk c;
              ZEVO_CHECK_RESULT(s.beginAtomicChunk(&c, fourCC("RUNS")));
              DynamicArray<U24> run;
              return s.serializeRun(&run);
          }, ZEVO_ERR_FILE_CHUNK_END, "" },
        { "legacy layout 1 is stereo", testFile(chunk("CHAN", i32(1)), 58), readLayout, ZEVO_OK, "3" },
        { "legacy layout 0 is mono", testFile(chunk("CHAN", i32(0)), 58), readLayout, ZEVO_OK, "2" },
        { "legacy layout 7 is surround", testFile(chunk("CHAN", i32(7)), 58), readLayout, ZEVO_OK, "0" },
        { "layout from 59 is the speaker mode", testFile(chunk("CHAN", i32(7)), 59), readLayout, ZEVO_OK, "7" },
        { "typed read outside an atomic chunk", testFile({}),
          [](RIFF::ReadStream& s, std::string*) {
              // The root is open but no atomic chunk has been begun, so the typed read is refused.
              int32_t v;
              return s.serializeInt(&v);
          }, ZEVO_ERR_INTERNAL, "" },
        { "not a RIFF file", join({ chunk("RIFX", i32(0)) }), [](RIFF::ReadStream& s, std::string*) { return s.open(fourCC("TEST")); }, ZEVO_ERR_FORMAT, "", false },
        { "a RIFF file of another form", riff("WAVE", fmt(88, 86)), [](RIFF::ReadStream& s, std::string*) { return s.open(fourCC("TEST")); }, ZEVO_ERR_FORMAT, "", false },
        { "a file shorter than a header", { 'R', 'I' }, [](RIFF::ReadStream& s, std::string*) { return s.open(fourCC("TEST")); }, ZEVO_ERR_FORMAT, "", false },
        { "no version chunk", riff("TEST", chunk("XXXX", i32(1))), [](RIFF::ReadStream& s, std::string*) { return s.open(fourCC("TEST")); }, ZEVO_ERR_FILE_NOTFOUND, "", false },
    };
}

} // namespace

TEST(RiffStreams, ReadCases)
{
    // The capture spans the whole loop because the message checked at the end comes from a single
    // row, the version 58 file with layout 7.
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR | ZEVO_DEBUG_WARNING);
    for (const StreamCase& c : streamCases()) {
        SCOPED_TRACE(c.name);
        MemoryInput in(c.file);
        ASSERT_EQ(in.openResult(), ZEVO_OK);
        RIFF::ReadStream stream(&in.mReader);
        if (c.open) {
            ASSERT_EQ(stream.open(fourCC("TEST")), ZEVO_OK);
        }
        std::string value;
        EXPECT_EQ(c.read(stream, &value), c.result);
        EXPECT_EQ(value, c.value);
        // Several rows leave chunks open or never get the stream open. close() must still clear
        // the reader's limit, or it would go on restricting later reads.
        stream.close();
        EXPECT_EQ(in.mReader.mReadLimit, 0u);
    }
    EXPECT_TRUE(log.contains("Invalid channel format (7), treating as surround.\n"));
}

// The two halves break different sizes. A bad root size is caught by open(), whereas a bad child
// size goes unnoticed until that child is begun.
TEST(RiffStreams, RootOrChildLongerThanItsContainerIsMalformed)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    Bytes root = testFile(chunk("AAAA", i32(1)));
    // Byte 4 is the low byte of the root's size. It holds 32 (form 4, FMT 16, AAAA 12) and becomes
    // 34, so the root would end at byte 42 of a 40-byte file.
    root[4] += 2; // the root claims two bytes more than the file holds
    {
        MemoryInput in(root);
        RIFF::ReadStream stream(&in.mReader);
        EXPECT_EQ(stream.open(fourCC("TEST")), ZEVO_ERR_FILE_BAD);
    }
    // AAAA's data starts at byte 48 and its list ends at 52. Raising its size from 4 to 12 moves
    // its end to 60, still inside the 64-byte file because BBBB follows. The error therefore has
    // to come from comparing the child with its list, not with the end of the file.
    Bytes child = testFile(join({ list("OUTR", chunk("AAAA", i32(1))), chunk("BBBB", i32(9)) }));
    // "AAAA" lies after RIFF header (12), FMT (16) and LIST header (12); its size field is 4 bytes in.
    child[12 + 16 + 12 + 4] = 12;
    MemoryInput in(child);
    RIFF::ReadStream stream(&in.mReader);
    ASSERT_EQ(stream.open(fourCC("TEST")), ZEVO_OK);
    Chunk outer, inner;
    ASSERT_EQ(stream.beginListChunk(&outer, fourCC("OUTR")), ZEVO_OK);
    EXPECT_EQ(stream.beginAtomicChunk(&inner, fourCC("AAAA")), ZEVO_ERR_FILE_BAD);
}

TEST(RiffStreams, VersionTableMapsEveryWritableVersion)
{
    // The compatibility version steps up where the layout changed incompatibly.
    const std::pair<int, int> steps[] = { { 44, 44 }, { 47, 47 }, { 49, 49 }, { 50, 50 }, { 59, 59 }, { 64, 63 }, { 67, 67 },
                                          { 68, 68 }, { 69, 69 }, { 70, 70 }, { 81, 81 }, { 83, 83 }, { 84, 84 }, { 85, 85 },
                                          { 86, 86 } };
    // Carries the value of the latest step forward, so versions between steps expect the one
    // before: 45 and 46 give 44, 51 to 58 give 50, and 87 and 88 give 86. Version 64 steps to 63,
    // not to itself, and 65 and 66 follow it.
    int expected = 0;
    for (int v = 44; v <= 88; v++) {
        for (const auto& step : steps)
            if (step.first == v)
                expected = step.second;
        int compat = -1;
        EXPECT_EQ(RIFF::getCompatVersion(v, &compat), ZEVO_OK) << v;
        EXPECT_EQ(compat, expected) << v;
    }
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    int compat = -1;
    // 43 and 89 lie just outside the range accepted above, so they pin both of its ends.
    for (int v : { 43, 89, 0, -1 })
        EXPECT_EQ(RIFF::getCompatVersion(v, &compat), ZEVO_ERR_INTERNAL) << v;
    EXPECT_EQ(RIFF::getCompatVersion(88, nullptr), ZEVO_ERR_INTERNAL);
}

// Writes an odd chunk, an empty list and a counted list in one go. Sizes are not known when a
// chunk is begun, so they are filled in on leaving it, and chunks must be left innermost first.
TEST(RiffStreams, WriterBackPatchesSizesPadsAndWritesVersions)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    ASSERT_EQ(stream.open(fourCC("TEST"), 88), ZEVO_OK);
    Chunk odd, lst, arr;
    ASSERT_EQ(stream.beginAtomicChunk(&odd, fourCC("ODDC")), ZEVO_OK);
    // Three bytes make the chunk odd, so leaving it has to add a pad byte before the next chunk
    // starts.
    uint8_t three[3] = { 1, 2, 3 };
    ASSERT_EQ(stream.serializeBytes(three, 3), ZEVO_OK);
    ASSERT_EQ(stream.leaveChunk(&odd), ZEVO_OK);
    ASSERT_EQ(stream.writeEmptyListChunk(fourCC("EMPT")), ZEVO_OK);
    ASSERT_EQ(stream.beginListChunk(&lst, fourCC("MODL")), ZEVO_OK);
    ASSERT_EQ(stream.writeListCount(1), ZEVO_OK);
    ASSERT_EQ(stream.beginAtomicChunk(&arr, fourCC("ARRY")), ZEVO_OK);
    DynamicArray<Quantization> items;
    // All three records take 8 bytes, so the uniform form is expected: header 3 * 2 + 1 = 7, size
    // 8, then the fields with no size of their own.
    items.add(Quantization{ 1, 2 });
    items.add(Quantization{ 2, 3 });
    items.add(Quantization{ 0, 4 });
    ASSERT_EQ(stream.serializeArray(&items, [](RIFF::WriteStream* st, Quantization* q) {
        ZEVO_CHECK_RESULT(st->serializeU32(&q->unit));
        return st->serializeU32(&q->multiplier);
    }, true), ZEVO_OK);
    // The smallest value that no longer fits in 15 bits. It is written as two words: the low 15
    // bits (0) with the top bit set, giving 00 80, and then the value shifted right by 15, giving
    // 01 00.
    uint32_t big = 0x8000;
    ASSERT_EQ(stream.serializeX16(&big), ZEVO_OK);
    ASSERT_EQ(stream.leaveChunk(&arr), ZEVO_OK);
    ASSERT_EQ(stream.leaveChunk(&lst), ZEVO_OK);
    // The root's size depends on everything written before, so the bytes are compared only after
    // the stream is closed.
    ASSERT_EQ(stream.close(), ZEVO_OK);

    const Bytes expected = testFile(join({ chunk("ODDC", { 1, 2, 3 }), list("EMPT", {}),
                                           list("MODL", join({ chunk("LCNT", i32(1)),
                                                               chunk("ARRY", join({ { 7, 0 }, { 8, 0 }, i32(1), i32(2), i32(2), i32(3), i32(0), i32(4),
                                                                                    { 0x00, 0x80, 0x01, 0x00 } })) })) }));
    EXPECT_EQ(bytesOf(out), expected);
}

// Apart from the version check, the refusals run on one stream in sequence, so each step relies on
// the state left by those before it. They also show that a refused call does not end the stream,
// since valid writes after it still succeed.
TEST(RiffStreams, WriterRefusesMisuse)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR | ZEVO_DEBUG_WARNING);
    // An unsupported version must be refused before anything is written, hence the check that the
    // output is still empty.
    for (int v : { 43, 89 }) {
        MemorySerializer out;
        RIFF::WriteStream stream(&out);
        EXPECT_EQ(stream.open(fourCC("TEST"), v), ZEVO_ERR_INTERNAL) << v;
        EXPECT_EQ(out.size(), 0);
    }
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    // Version 58 still uses the old channel layout numbers, which the surround step further down
    // depends on.
    ASSERT_EQ(stream.open(fourCC("TEST"), 58), ZEVO_OK);
    int32_t v = 1;
    EXPECT_EQ(stream.serializeInt(&v), ZEVO_ERR_INTERNAL) << "typed write outside an atomic chunk";
    Chunk a, b;
    ASSERT_EQ(stream.beginAtomicChunk(&a, fourCC("AAAA")), ZEVO_OK);
    EXPECT_EQ(stream.beginAtomicChunk(&b, fourCC("BBBB")), ZEVO_ERR_INTERNAL) << "chunk inside an atomic chunk";
    // Declares an 8-byte element. Only one 4-byte integer is written into it, so endElement()
    // finds 4 bytes where 8 were promised and fails.
    ASSERT_EQ(stream.beginElement(8), ZEVO_OK);
    EXPECT_EQ(stream.beginElement(0), ZEVO_ERR_INTERNAL) << "nested element";
    EXPECT_EQ(stream.serializeInt(&v), ZEVO_OK);
    EXPECT_EQ(stream.endElement(nullptr), ZEVO_ERR_INTERNAL) << "declared size differs";
    // An element's size is stored in 16 bits, so 0xFFFF is the largest that fits and this is one
    // more.
    EXPECT_EQ(stream.beginElement(0x10000), ZEVO_ERR_INTERNAL);
    // Mode 6 is written as surround with a logged message, and the call still succeeds.
    int32_t surround = 6;
    EXPECT_EQ(stream.serializeChannelLayout(&surround), ZEVO_OK);
    EXPECT_TRUE(log.contains("Treating channel layout (6) as surround.\n"));
    RuntimeString longName;
    // The length must be below 1024, so 1023 characters is the longest name accepted and this one
    // is just over.
    ASSERT_EQ(longName.assign(std::string(1024, 'n').c_str()), ZEVO_OK);
    EXPECT_EQ(stream.serializeString(&longName), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("assertion: 'length < 1024' failed"));
    // The attempt to begin b was refused earlier and a is still open, so b cannot be the chunk to
    // leave.
    EXPECT_EQ(stream.leaveChunk(&b), ZEVO_ERR_INTERNAL) << "leaving a chunk that is not current";
}
