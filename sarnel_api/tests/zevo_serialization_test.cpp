/*
 * Pins down the byte format of the serializers and chunk reader, mostly through a table of cases.
 * Each row holds a write, the bytes expected from it and a read that turns those bytes back into
 * text, so one loop can compare values of unrelated types. The same write runs against a memory
 * serializer and a measuring one, which ties the measured size to the real output. Two further
 * tests cover what the table can't: the exact edge of the read limit, and the errors from a reader
 * with no file and from positioning a measuring serializer.
 */
#include "bank_test_support.h"
#include "zevo_serialization.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace Zevo;
using BankTest::Bytes;

namespace {

using WriteFn = std::function<ZEVO_RESULT(Serializer&)>;
using ReadFn = std::function<ZEVO_RESULT(ChunkFileReader&, std::string*)>;

struct ValueCase
{
    const char* name;
    WriteFn write;          // null when the bytes are a hand-made input
    ZEVO_RESULT writeResult;
    // Compared with the output only when the write is expected to succeed, so the row for a
    // refused write leaves it empty. The read takes its input from here and not from the writer's
    // output, so a mistake shared by writer and reader can't cancel itself out.
    Bytes bytes;            // what the write produces, and what the read reads
    ReadFn read;            // null when only the write is checked
    ZEVO_RESULT readResult;
    // Checked after failed reads too, so it also records what a refused read leaves in the
    // caller's variable.
    std::string value;      // the value read, as text
};

// Nine significant digits are enough to tell any two floats apart, and %g drops trailing zeros, so
// 4.0f becomes "4" and -2.0f becomes "-2" in the expected texts.
std::string text(double v)
{
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "%.9g", v);
    return buffer;
}

// Values up to 0x7FFF fit one little-endian u16. Above that, the first u16 carries the low 15 bits
// with its top bit set, and a second holds the rest: 0x8000 gives 0x8000 (low bits 0 plus the
// flag) and then 0x8000 >> 15 = 1.
ReadFn readX16 = [](ChunkFileReader& r, std::string* out) {
    uint32_t v = 0;
    ZEVO_RESULT result = r.readX16(&v);
    *out = std::to_string(v);
    return result;
};
// The short form is a 15-bit two's complement number, so it spans -0x4000 to 0x3FFF and -1 is
// stored as 0x7FFF. One step lower, -0x4001 needs the long form: its low 15 bits 0x3FFF plus the
// flag give 0xBFFF, and the sign fills the second half with 0xFFFF.
ReadFn readSignedX16 = [](ChunkFileReader& r, std::string* out) {
    int32_t v = 0;
    ZEVO_RESULT result = r.readSignedX16(&v);
    *out = std::to_string(v);
    return result;
};
// Seven bits per byte, lowest group first, with the top bit meaning that another byte follows. So
// 128 becomes 0x80, 0x01, and a lone 0x80 runs into the read limit.
ReadFn readVarint = [](ChunkFileReader& r, std::string* out) {
    uint32_t v = 0;
    ZEVO_RESULT result = r.readVarint(&v);
    *out = std::to_string(v);
    return result;
};
// The stored number is the value plus one, which lets -1 fit an unsigned varint as a single zero
// byte; 200 is stored as 201, giving 0xC9, 0x01. Starting from 7 shows that the -1 really came
// from the read.
ReadFn readVarintPlusOne = [](ChunkFileReader& r, std::string* out) {
    int32_t v = 7;
    ZEVO_RESULT result = r.readVarintPlusOne(&v);
    *out = std::to_string(v);
    return result;
};
// Starts from a filled string so that a refused read can be seen to keep the old content: both
// failing rows expect "previous|8". The length is printed next to the text because c_str() alone
// would not reveal a wrong stored length.
ReadFn readString = [](ChunkFileReader& r, std::string* out) {
    RuntimeString s;
    s.assign("previous");
    ZEVO_RESULT result = r.readString(&s);
    *out = std::string(s.c_str()) + "|" + std::to_string(s.length());
    return result;
};
ReadFn readBool = [](ChunkFileReader& r, std::string* out) {
    bool v = false;
    ZEVO_RESULT result = r.readBool(&v);
    *out = v ? "true" : "false";
    return result;
};
// Starts at -1, which no row expects back, so the "0" for a clamped level proves that the reader
// stored something. Levels 0 to 4 map onto 0 to 65535 with the fraction dropped: 1.0 gives 65535 /
// 4 = 16383.75, hence 16383.
ReadFn readLevel = [](ChunkFileReader& r, std::string* out) {
    float v = -1;
    ZEVO_RESULT result = r.readLevel16(&v);
    *out = text(v);
    return result;
};
// The limit is exclusive, so 36 is accepted while 37 and -1 are refused. The starting -5 must
// survive a refusal, which shows that the value is checked before it is stored.
ReadFn readEnum37 = [](ChunkFileReader& r, std::string* out) {
    int32_t v = -5;
    ZEVO_RESULT result = r.readEnum(&v, 37);
    *out = std::to_string(v);
    return result;
};
// With only four bytes below the read limit the read still succeeds, and the compatible version
// takes the file version, as in "50/50".
ReadFn readVersions = [](ChunkFileReader& r, std::string* out) {
    VersionPair v;
    ZEVO_RESULT result = r.readVersionPair(&v);
    *out = std::to_string(v.fileVersion) + "/" + std::to_string(v.compatVersion);
    return result;
};
ReadFn readHash = [](ChunkFileReader& r, std::string* out) {
    BankHash v;
    ZEVO_RESULT result = r.readBankHash(&v);
    *out = std::to_string(v.bankId.Data1) + "/" + std::to_string(v.hash) + "/" + std::to_string(v.fileVersion) + "/" +
           std::to_string(v.exportFlags);
    return result;
};
// The 9x9 start shows that a refused unit leaves both fields alone, including the multiplier.
ReadFn readQuantization = [](ChunkFileReader& r, std::string* out) {
    Quantization q{ 9, 9 };
    ZEVO_RESULT result = r.readQuantization(&q);
    *out = std::to_string(q.unit) + "x" + std::to_string(q.multiplier);
    return result;
};
// The count is printed even when the read fails, since the failing rows expect the array to stay
// empty.
ReadFn readCountedFloats = [](ChunkFileReader& r, std::string* out) {
    DynamicArray<float> values;
    ZEVO_RESULT result = r.readArray(&values, [](ChunkFileReader* reader, float* v) { return reader->readFloat(v); });
    *out = std::to_string(values.count());
    for (int i = 0; i < values.count(); i++)
        *out += " " + text(values[i]);
    return result;
};

Bytes le16(uint16_t v) { return { (uint8_t)v, (uint8_t)(v >> 8) }; }

Bytes lengthThen(uint16_t length, char fill)
{
    Bytes b = le16(length);
    b.insert(b.end(), length, (uint8_t)fill);
    return b;
}

// Builds the expected layout by hand: 16 bytes of id, the 64-bit hash as two u32 with the low half
// first, then the version. The export flags follow only from version 77 on, so version 76 takes 28
// bytes and version 77 takes 32.
Bytes hashBytes(uint32_t version)
{
    Bytes b;
    BankTest::putU32(b, 0x11223344);
    b.insert(b.end(), 12, 0);
    BankTest::putU32(b, 5); // hash low
    BankTest::putU32(b, 0);
    BankTest::putU32(b, version);
    if (version >= 77)
        BankTest::putU32(b, 3);
    return b;
}

// Sets the export flags for both versions on purpose: at 76 the writer must leave them out, and
// the read then reports 0 in place of 3.
BankHash hashOf(uint32_t version)
{
    BankHash h;
    h.bankId.Data1 = 0x11223344;
    h.hash = 5;
    h.fileVersion = version;
    h.exportFlags = 3;
    return h;
}

const std::string k1023(1023, 'q');

// Rows sit on both sides of each format boundary, such as 1023 and 1024 characters. The last row
// claims 0x40000000 floats; at 4 bytes each that is 2^32, which wraps to 0 in 32-bit arithmetic,
// so a size check done in 32 bits would let it through.
std::vector<ValueCase> valueCases()
{
    const ZEVO_RESULT OK = ZEVO_OK;
    return {
        { "X16 0x7FFF is one u16", [](Serializer& s) { return s.writeX16(0x7FFF); }, OK, { 0xFF, 0x7F }, readX16, OK, "32767" },
        { "X16 0x8000 is two u16", [](Serializer& s) { return s.writeX16(0x8000); }, OK, { 0x00, 0x80, 0x01, 0x00 }, readX16, OK, "32768" },
        { "X16 largest", [](Serializer& s) { return s.writeX16(0x7FFFFFFF); }, OK, { 0xFF, 0xFF, 0xFF, 0xFF }, readX16, OK, "2147483647" },
        { "X16 second half missing", nullptr, OK, { 0x00, 0x80 }, readX16, ZEVO_ERR_FILE_CHUNK_END, "0" },
        { "signed X16 0x3FFF", [](Serializer& s) { return s.writeSignedX16(0x3FFF); }, OK, { 0xFF, 0x3F }, readSignedX16, OK, "16383" },
        { "signed X16 -0x4000", [](Serializer& s) { return s.writeSignedX16(-0x4000); }, OK, { 0x00, 0x40 }, readSignedX16, OK, "-16384" },
        { "signed X16 0x4000", [](Serializer& s) { return s.writeSignedX16(0x4000); }, OK, { 0x00, 0xC0, 0x00, 0x00 }, readSignedX16, OK, "16384" },
        { "signed X16 -0x4001", [](Serializer& s) { return s.writeSignedX16(-0x4001); }, OK, { 0xFF, 0xBF, 0xFF, 0xFF }, readSignedX16, OK, "-16385" },
        { "signed X16 -1", [](Serializer& s) { return s.writeSignedX16(-1); }, OK, { 0xFF, 0x7F }, readSignedX16, OK, "-1" },
        { "signed X16 lowest", [](Serializer& s) { return s.writeSignedX16(-0x40000000); }, OK, { 0x00, 0x80, 0x00, 0x80 }, readSignedX16, OK, "-1073741824" },
        { "varint 127", [](Serializer& s) { return s.writeVarint(127); }, OK, { 0x7F }, readVarint, OK, "127" },
        { "varint 128", [](Serializer& s) { return s.writeVarint(128); }, OK, { 0x80, 0x01 }, readVarint, OK, "128" },
        { "varint largest", [](Serializer& s) { return s.writeVarint(0xFFFFFFFFu); }, OK, { 0xFF, 0xFF, 0xFF, 0xFF, 0x0F }, readVarint, OK, "4294967295" },
        { "varint cut short keeps nothing", nullptr, OK, { 0x80 }, readVarint, ZEVO_ERR_FILE_CHUNK_END, "0" },
        { "varint+1 of -1", [](Serializer& s) { return s.writeVarintPlusOne(-1); }, OK, { 0x00 }, readVarintPlusOne, OK, "-1" },
        { "varint+1 of 200", [](Serializer& s) { return s.writeVarintPlusOne(200); }, OK, { 0xC9, 0x01 }, readVarintPlusOne, OK, "200" },
        { "empty string", [](Serializer& s) { return s.writeString("", 0); }, OK, { 0x00, 0x00 }, readString, OK, "|0" },
        { "short string", [](Serializer& s) { return s.writeString("abc", 3); }, OK, { 0x03, 0x00, 'a', 'b', 'c' }, readString, OK, "abc|3" },
        { "1023 characters", [](Serializer& s) { return s.writeString(k1023.c_str(), 1023); }, OK, lengthThen(1023, 'q'), readString, OK, k1023 + "|1023" },
        { "1024 characters refused by the reader", nullptr, OK, lengthThen(1024, 'q'), readString, ZEVO_ERR_FILE_BAD, "previous|8" },
        { "1024 characters refused by the writer", [](Serializer& s) { return s.writeString(std::string(1024, 'q').c_str(), 1024); }, ZEVO_ERR_INVALID_PARAM, {}, nullptr, OK, "" },
        { "string past its data", nullptr, OK, { 0x05, 0x00, 'a', 'b' }, readString, ZEVO_ERR_FILE_CHUNK_END, "previous|8" },
        { "bool byte 2 is true", nullptr, OK, { 0x02 }, readBool, OK, "true" },
        { "bool false", [](Serializer& s) { return s.writeBool(false); }, OK, { 0x00 }, readBool, OK, "false" },
        { "level 1.0", [](Serializer& s) { return s.writeLevel16(1.0f); }, OK, le16(16383), nullptr, OK, "" },
        { "level 4.0", [](Serializer& s) { return s.writeLevel16(4.0f); }, OK, le16(65535), readLevel, OK, "4" },
        { "level 10.0", [](Serializer& s) { return s.writeLevel16(10.0f); }, OK, le16(65535), nullptr, OK, "" },
        { "level -1.0", [](Serializer& s) { return s.writeLevel16(-1.0f); }, OK, le16(0), readLevel, OK, "0" },
        { "level NaN", [](Serializer& s) { return s.writeLevel16(std::nanf("")); }, OK, le16(0), nullptr, OK, "" },
        { "enum(37) 36", [](Serializer& s) { return s.writeInt(36); }, OK, { 36, 0, 0, 0 }, readEnum37, OK, "36" },
        { "enum(37) 37", [](Serializer& s) { return s.writeInt(37); }, OK, { 37, 0, 0, 0 }, readEnum37, ZEVO_ERR_FILE_BAD, "-5" },
        { "enum(37) -1", [](Serializer& s) { return s.writeInt(-1); }, OK, { 0xFF, 0xFF, 0xFF, 0xFF }, readEnum37, ZEVO_ERR_FILE_BAD, "-5" },
        { "version pair", [](Serializer& s) { return s.writeVersionPair(VersionPair{ 88, 86 }); }, OK, { 88, 0, 0, 0, 86, 0, 0, 0 }, readVersions, OK, "88/86" },
        { "version pair of 4 bytes", nullptr, OK, { 50, 0, 0, 0 }, readVersions, OK, "50/50" },
        { "bank hash of version 76", [](Serializer& s) { return s.writeBankHash(hashOf(76)); }, OK, hashBytes(76), readHash, OK, "287454020/5/76/0" },
        { "bank hash of version 77", [](Serializer& s) { return s.writeBankHash(hashOf(77)); }, OK, hashBytes(77), readHash, OK, "287454020/5/77/3" },
        { "quantization", [](Serializer& s) { return s.writeQuantization(Quantization{ 2, 4 }); }, OK, { 2, 0, 0, 0, 4, 0, 0, 0 }, readQuantization, OK, "2x4" },
        { "quantization unit 3", nullptr, OK, { 3, 0, 0, 0, 4, 0, 0, 0 }, readQuantization, ZEVO_ERR_FILE_BAD, "9x9" },
        { "counted array", [](Serializer& s) {
              // Encoded as a 32-bit count of 2 and then the raw floats, low byte first: 1.5 is
              // 0x3FC00000 and -2 is 0xC0000000.
              DynamicArray<float> a;
              a.add(1.5f);
              a.add(-2.0f);
              return s.writeArray(a, [](Serializer* out, float v) { return out->writeFloat(v); });
          }, OK, { 2, 0, 0, 0, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0 }, readCountedFloats, OK, "2 1.5 -2" },
        { "counted array with a negative count", nullptr, OK, { 0xFF, 0xFF, 0xFF, 0xFF }, readCountedFloats, ZEVO_ERR_FILE_BAD, "0" },
        { "counted array larger than its bytes", nullptr, OK, { 0x00, 0x00, 0x00, 0x40, 1, 2, 3, 4 }, readCountedFloats, ZEVO_ERR_FILE_CHUNK_END, "0" },
    };
}

} // namespace

TEST(FieldSerializers, ValuesWriteReadAndMeasureAlike)
{
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.name);
        if (c.write) {
            MemorySerializer out;
            EXPECT_EQ(c.write(out), c.writeResult);
            // A fresh serializer gets the same call, and it must return the same result even for a
            // write that is refused.
            MeasuringSerializer measure;
            EXPECT_EQ(c.write(measure), c.writeResult);
            if (c.writeResult == ZEVO_OK) {
                EXPECT_EQ(BankTest::bytesOf(out), c.bytes);
                EXPECT_EQ(measure.size(), c.bytes.size());
            } else {
                // A refused write must leave no output behind, not even the length prefix of a
                // string that is too long.
                EXPECT_EQ(out.size(), 0);
            }
        }
        if (c.read) {
            BankTest::MemoryInput in(c.bytes);
            ASSERT_EQ(in.openResult(), ZEVO_OK);
            // The limit is set once the input is open and equals the length of the row's bytes.
            // The cut-short rows rely on it to get the chunk-end error, and the four-byte version
            // pair relies on it to know that no second number follows.
            in.mReader.mReadLimit = c.bytes.size();
            std::string value;
            EXPECT_EQ(c.read(in.mReader, &value), c.readResult);
            EXPECT_EQ(value, c.value);
            if (c.readResult == ZEVO_OK) {
                // Checked only after a success; the rows make no promise about where a failed read
                // stops.
                EXPECT_EQ(in.position(), c.bytes.size()) << "the read takes exactly its bytes";
            }
        }
    }
}

TEST(FieldSerializers, ReadLimitAllowsTheLastByteAndRefusesOneMore)
{
    // Two bytes lie beyond the limit of 4, so the refusals below come from the limit and not from
    // the end of the data.
    BankTest::MemoryInput in({ 1, 2, 3, 4, 5, 6 });
    ASSERT_EQ(in.openResult(), ZEVO_OK);
    in.mReader.mReadLimit = 4;
    uint8_t buffer[5] = { 9, 9, 9, 9, 9 };
    // A request that crosses the limit is refused whole: the position stays at 0 and the buffer
    // keeps its 9s, so the four-byte read that follows still starts at the first byte.
    EXPECT_EQ(in.mReader.read(buffer, 5), ZEVO_ERR_FILE_CHUNK_END);
    EXPECT_EQ(in.position(), 0u);
    EXPECT_EQ(buffer[0], 9) << "nothing is read past the limit";
    EXPECT_EQ(in.mReader.read(buffer, 4), ZEVO_OK);
    EXPECT_EQ(buffer[3], 4);
    EXPECT_EQ(in.mReader.remaining(), 0u);
    EXPECT_EQ(in.mReader.read(buffer, 1), ZEVO_ERR_FILE_CHUNK_END);
}

TEST(FieldSerializers, ReaderWithoutFileAndMeasuringSeekFailAsBrokenRules)
{
    // Must exist before the failing calls, because the assertion messages are looked up in what it
    // captured.
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    ChunkFileReader reader;
    uint8_t byte = 0;
    EXPECT_EQ(reader.read(&byte, 1), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("assertion: 'mFile' failed"));

    MeasuringSerializer measure;
    unsigned int position = 0;
    // A measuring serializer has no position to report or move to, so both calls end in an
    // internal error and log a failed assertion.
    EXPECT_EQ(measure.tell(&position), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(measure.seek(0, 0), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("assertion: 'false' failed"));
}
