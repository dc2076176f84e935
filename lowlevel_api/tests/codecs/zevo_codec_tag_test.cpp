// The tag reader that runs before the codecs: ID3v1 at the end, ID3v2 at the start or appended, ASF header
// objects; the tags it reports and where the file starts afterwards.
#include "zevo.h"
#include "zevo_codec.h"
#include "zevo_autocleanup.h"
#include "zevo_codec_tag.h"
#include "zevo_codec_test_support.h"
#include "zevo_file.h"
#include "zevo_metadata.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// Builds small tagged files byte by byte and checks which tags CodecTag::readFileTags reports, in
// which order, and where the file starts afterwards. The builders nest: frames go into an ID3v2
// tag, and descriptors and strings go into ASF objects that asfFile wraps in a header, with
// override sizes for files that lie about their lengths. Most tests pass the finished bytes to
// TagReader::scan, which opens them as a memory file and copies the engine's tag list into these
// plain records for comparison. The last test instead writes a file to disk and opens it through
// createSound, so the reader runs together with the WAV codec.
struct Tag
{
    int type;
    int dataType;
    std::string name;
    // The raw bytes, which may hold zeros. scan drops one closing zero from plain strings only, so
    // expected UTF-8 and UTF-16 values must spell out their terminators.
    std::string data;
};

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The result has exactly `size` bytes: a shorter string is filled with zeros and a longer one is
// cut. id3v1 depends on this, since its fields are known only by their offsets.
Bytes padded(const std::string& s, size_t size)
{
    Bytes b = text(s);
    b.resize(size, 0);
    return b;
}

// The block must come to 128 bytes, 3 + 30 + 30 + 30 + 4 + 30 + 1, because an ID3v1 tag is found
// by its distance from the end of the file.
Bytes id3v1(const std::string& title, unsigned char commentByte28 = 0, unsigned char commentByte29 = 0,
            unsigned char genre = 12)
{
    Bytes b = text("TAG");
    append(b, padded(title, 30));
    append(b, padded("Artist", 30));
    append(b, padded("", 30)); // no album
    append(b, padded("1999", 4));
    Bytes comment = padded("Note", 30);
    // A zero in byte 28 followed by a non-zero byte 29 makes byte 29 a track number. With the
    // defaults both are zero and no TRACK tag is expected.
    comment[28] = commentByte28;
    comment[29] = commentByte29;
    append(b, comment);
    b.push_back(genre);
    return b;
}

// Seven bits to a byte, highest first, so that no byte has its top bit set; only the low 28 bits
// of the value survive. 301 becomes 0, 0, 2, 45, which read as a plain big-endian number would be
// 557.
Bytes syncsafe(unsigned int v)
{
    return { (unsigned char)((v >> 21) & 0x7F), (unsigned char)((v >> 14) & 0x7F), (unsigned char)((v >> 7) & 0x7F),
             (unsigned char)(v & 0x7F) };
}

Bytes be32(unsigned int v) { return { (unsigned char)(v >> 24), (unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v }; }

// An ID3v2 frame of version 3 (plain size) or 4 (syncsafe size).
Bytes frame(int major, const char* id, const Bytes& body)
{
    Bytes b(id, id + 4);
    // The size counts the body alone, not the ten bytes of id, size and flags before it.
    append(b, major >= 4 ? syncsafe((unsigned int)body.size()) : be32((unsigned int)body.size()));
    b.push_back(0);
    b.push_back(0);
    append(b, body);
    return b;
}

// The encoding byte is part of the body and counts in its size: "Album" gives a size of 6 and a
// frame of 16 bytes. No terminator is written after the text.
Bytes textFrame(int major, const char* id, unsigned char encoding, const std::string& s)
{
    Bytes body = { encoding };
    append(body, text(s));
    return frame(major, id, body);
}

// An ID3v2 tag of the frames and `padding` zero bytes; `sizeOverride` replaces the size field.
Bytes id3v2(int major, const std::vector<Bytes>& frames, unsigned int padding = 0, long long sizeOverride = -1)
{
    Bytes body;
    for (const Bytes& f : frames)
        append(body, f);
    body.resize(body.size() + padding, 0);
    Bytes b = text("ID3");
    b.push_back((unsigned char)major);
    b.push_back(0);
    b.push_back(0);
    // The size covers frames and padding but not the ten header bytes, so an honest tag occupies
    // this size plus 10. An override of 0 or more is written as it is, while the body keeps its
    // real length.
    append(b, syncsafe(sizeOverride >= 0 ? (unsigned int)sizeOverride : (unsigned int)body.size()));
    append(b, body);
    return b;
}

Bytes le16(unsigned int v) { return { (unsigned char)v, (unsigned char)(v >> 8) }; }
Bytes le32(unsigned int v) { Bytes b = le16(v & 0xFFFF); append(b, le16(v >> 16)); return b; }
Bytes le64(unsigned long long v) { Bytes b = le32((unsigned int)v); append(b, le32((unsigned int)(v >> 32))); return b; }

// The terminator is two bytes and counts wherever the length of the result is written: "Title"
// takes 12 bytes.
Bytes utf16(const std::u16string& s, bool terminator = true)
{
    Bytes b;
    for (char16_t c : s)
        append(b, le16(c));
    if (terminator)
        append(b, le16(0));
    return b;
}

const unsigned char kHeaderGuid[16] = { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
const unsigned char kContentGuid[16] = { 0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
const unsigned char kExtendedGuid[16] = { 0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11, 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50 };

Bytes asfObject(const unsigned char guid[16], const Bytes& body, long long sizeOverride = -1)
{
    Bytes b(guid, guid + 16);
    // An ASF object's size includes its own 24 bytes, the 16 of the GUID and the 8 of this field.
    // An object with an empty body therefore has size 24, the least that lets a walk move on to
    // the next one.
    append(b, le64(sizeOverride >= 0 ? (unsigned long long)sizeOverride : body.size() + 24));
    append(b, body);
    return b;
}

// The children start 30 bytes into the file, after the object's 24 bytes, the child count and two
// fixed bytes. The header's own size is taken from the real bytes, so a child with a false size
// still sits in a header that is right.
Bytes asfFile(const std::vector<Bytes>& children)
{
    Bytes body = le32((unsigned int)children.size());
    body.push_back(1);
    body.push_back(2);
    for (const Bytes& c : children)
        append(body, c);
    Bytes file = asfObject(kHeaderGuid, body);
    // A data object follows the header.
    const unsigned char data[16] = { 0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
    append(file, asfObject(data, Bytes(40, 0)));
    return file;
}

// All the lengths come first, then all the strings, so each string's place depends on the lengths
// before it. Callers pass five entries in the order the format fixes; an empty one still needs its
// zero length, or the later strings would be taken for other fields.
Bytes contentDescription(const std::vector<Bytes>& strings)
{
    Bytes body;
    for (const Bytes& s : strings)
        append(body, le16((unsigned int)s.size()));
    for (const Bytes& s : strings)
        append(body, s);
    return asfObject(kContentGuid, body);
}

// Both lengths are in bytes, and the name's includes its terminator: "IsVBR" is written with
// length 12. The value's length has 16 bits, so a value must stay under 65,536 bytes.
Bytes descriptor(const std::u16string& name, unsigned int type, const Bytes& value)
{
    Bytes name16 = utf16(name);
    Bytes b = le16((unsigned int)name16.size());
    append(b, name16);
    append(b, le16(type));
    append(b, le16((unsigned int)value.size()));
    append(b, value);
    return b;
}

Bytes extendedContent(const std::vector<Bytes>& descriptors)
{
    Bytes body = le16((unsigned int)descriptors.size());
    for (const Bytes& d : descriptors)
        append(body, d);
    return asfObject(kExtendedGuid, body);
}

class TagReader : public ::testing::Test
{
protected:
    // A fatal failure inside a helper only leaves the helper. The wrapper makes it end SetUp too,
    // so that no test body runs without an engine.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mSystem, 4)); }
    // This runs even when SetUp failed, when there may be no engine to release.
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    // Runs the reader over the bytes as a memory file: its tags in order, and the file's start afterwards.
    std::vector<Tag> scan(const Bytes& bytes, unsigned int* start, ZEVO_RESULT* result = nullptr)
    {
        File* file = nullptr;
        EXPECT_EQ(SystemI::createMemoryFile((SystemI*)mSystem, &file), ZEVO_OK);
        EXPECT_EQ(file->open((const char*)bytes.data(), (int)bytes.size(), 0, nullptr), ZEVO_OK);
        Metadata* tags = nullptr;
        ZEVO_RESULT r = CodecTag::readFileTags((SystemI*)mSystem, file, &tags);
        if (result)
            *result = r;
        *start = file->mStartOffset;
        std::vector<Tag> out;
        // The list is a ring whose head carries no tag: the walk starts behind the head and ends
        // on coming back to it. A null head means that no tags were reported and gives an empty
        // result.
        for (Metadata* t = tags ? tags->mNext : nullptr; tags && t != tags; t = t->mNext) {
            // The length comes from the tag, not from a search for a zero, so binary and UTF-16
            // values are copied whole.
            std::string data((const char*)t->mData, t->mDataLength);
            if (t->mDataKind == ZEVO_TAGDATATYPE_STRING && !data.empty() && data.back() == 0)
                data.pop_back();
            out.push_back({ t->mKind, t->mDataKind, t->mName, data });
        }
        // The records own copies of the names and data by now, so the engine's list can go.
        if (tags)
            tags->release();
        file->close();
        ZEVO_DELETE(file);
        return out;
    }

    // `nth` counts matches from 0 and goes down only when the name fits: with 1, the first match
    // lowers it to 0 and the second is returned. The pointer leads into `tags` and is valid only
    // as long as that vector is unchanged.
    static const Tag* find(const std::vector<Tag>& tags, const std::string& name, int nth = 0)
    {
        for (const Tag& t : tags)
            if (t.name == name && nth-- == 0)
                return &t;
        return nullptr;
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
};

TEST_F(TagReader, Id3v1TagsAtTheEnd)
{
    struct Case
    {
        const char* name;
        Bytes file;
        std::vector<std::pair<std::string, std::string>> expected; // in order
    };
    Bytes audio(300, 0x55);
    // Both blocks are complete, so the reader has to step back 128 bytes from the last one to find
    // the other. "Second" is nearer the end and is expected first.
    Bytes two = audio;
    append(two, id3v1("First"));
    append(two, id3v1("Second", 0, 7));
    Bytes track = audio;
    append(track, id3v1("Song", 0, 7, 3));
    Bytes noTrack = audio;
    // With 'x' in byte 28 the 7 after it belongs to the comment, so TRACK is missing from the
    // expected list.
    append(noTrack, id3v1("Song", 'x', 7, 255));
    const Case cases[] = {
        { "two stacked tags: the last block first",
          two,
          { { "TITLE", "Second" }, { "ARTIST", "Artist" }, { "YEAR", "1999" }, { "COMMENT", "Note" },
            { "TRACK", "7" }, { "GENRE", "12" }, { "TITLE", "First" }, { "ARTIST", "Artist" }, { "YEAR", "1999" },
            { "COMMENT", "Note" }, { "GENRE", "12" } } },
        { "track number in comment byte 29",
          track,
          { { "TITLE", "Song" }, { "ARTIST", "Artist" }, { "YEAR", "1999" }, { "COMMENT", "Note" }, { "TRACK", "7" },
            { "GENRE", "3" } } },
        { "no track when byte 28 is set",
          noTrack,
          { { "TITLE", "Song" }, { "ARTIST", "Artist" }, { "YEAR", "1999" }, { "COMMENT", std::string("Note") },
            { "GENRE", "255" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned int start = 99;
        std::vector<Tag> tags = scan(c.file, &start);
        EXPECT_EQ(start, 0u) << "tags at the end do not move the start";
        ASSERT_EQ(tags.size(), c.expected.size());
        for (size_t i = 0; i < tags.size(); i++) {
            EXPECT_EQ(tags[i].type, ZEVO_TAGTYPE_ID3V1);
            EXPECT_EQ(tags[i].dataType, ZEVO_TAGDATATYPE_STRING);
            EXPECT_EQ(tags[i].name, c.expected[i].first);
            // A comment is checked by its name, types and place in the list. In the case with byte
            // 28 set, its field holds "Note", zeros, and then the bytes 'x' and 7.
            if (c.expected[i].first != "COMMENT") {
                EXPECT_EQ(tags[i].data, c.expected[i].second);
            }
        }
    }
}

TEST_F(TagReader, Id3v2TagsAtTheStartMoveTheFileStart)
{
    Bytes audio(400, 0x11);
    Bytes picture(2000000, 0x42);
    struct Case
    {
        const char* name;
        Bytes tag;
        std::vector<Tag> expected;
    };
    // The first byte of a text frame picks the data type: 0 plain, 1 UTF-16, 3 UTF-8, and the
    // unknown 9 binary; it is not part of the reported data. PRIV is no text frame, so its first
    // byte, 1, stays. The reader adds terminators: six bytes of UTF-16 come back as eight, and
    // "utf8" as five.
    const Case cases[] = {
        { "version 3 text encodings",
          id3v2(3, { textFrame(3, "TIT2", 1, std::string("\xFF\xFEH\0i\0", 6)), textFrame(3, "TALB", 0, "Album"),
                     textFrame(3, "TXXX", 3, "utf8"), textFrame(3, "TENC", 9, "odd") },
                100),
          { { ZEVO_TAGTYPE_ID3V2, ZEVO_TAGDATATYPE_STRING_UTF16, "TIT2", std::string("\xFF\xFEH\0i\0\0\0", 8) },
            { ZEVO_TAGTYPE_ID3V2, ZEVO_TAGDATATYPE_STRING, "TALB", "Album" },
            { ZEVO_TAGTYPE_ID3V2, ZEVO_TAGDATATYPE_STRING_UTF8, "TXXX", std::string("utf8\0", 5) },
            { ZEVO_TAGTYPE_ID3V2, ZEVO_TAGDATATYPE_BINARY, "TENC", "odd" } } },
        { "a 2,000,000-byte frame is stepped over",
          id3v2(3, { frame(3, "APIC", picture), textFrame(3, "TIT2", 0, "After") }),
          { { ZEVO_TAGTYPE_ID3V2, ZEVO_TAGDATATYPE_STRING, "TIT2", "After" } } },
        { "version 4 frame sizes are syncsafe",
          id3v2(4, { textFrame(4, "TIT2", 0, std::string(300, 'a')), textFrame(4, "TPE1", 0, "Next") }),
          { { ZEVO_TAGTYPE_ID3V2, ZEVO_TAGDATATYPE_STRING, "TIT2", std::string(300, 'a') },
            { ZEVO_TAGTYPE_ID3V2, ZEVO_TAGDATATYPE_STRING, "TPE1", "Next" } } },
        { "a binary frame keeps its whole body",
          id3v2(3, { frame(3, "PRIV", Bytes { 1, 2, 3 }) }),
          { { ZEVO_TAGTYPE_ID3V2, ZEVO_TAGDATATYPE_BINARY, "PRIV", std::string("\x01\x02\x03", 3) } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.tag;
        append(file, audio);
        unsigned int start = 0;
        ZEVO_RESULT result = ZEVO_ERR_INTERNAL;
        std::vector<Tag> tags = scan(file, &start, &result);
        EXPECT_EQ(result, ZEVO_OK);
        // The start moves past the whole tag with its padding. In the first case that is 10 for
        // the header, 62 for the four frames and 100 of padding, 172 in all.
        EXPECT_EQ(start, c.tag.size());
        ASSERT_EQ(tags.size(), c.expected.size());
        for (size_t i = 0; i < tags.size(); i++) {
            EXPECT_EQ(tags[i].type, c.expected[i].type);
            EXPECT_EQ(tags[i].dataType, c.expected[i].dataType) << tags[i].name;
            EXPECT_EQ(tags[i].name, c.expected[i].name);
            EXPECT_EQ(tags[i].data, c.expected[i].data) << tags[i].name;
        }
    }
}

TEST_F(TagReader, DamagedAndOddFilesKeepTheirStart)
{
    struct Case
    {
        const char* name;
        Bytes file;
        std::vector<std::string> names; // tags reported
        unsigned int start;
    };
    // The last frame runs past the end of the file: the frames before it are reported, the start stays.
    Bytes cut = id3v2(3, { textFrame(3, "TIT2", 0, "Kept"), textFrame(3, "TPE1", 0, std::string(500, 'x')) });
    // Of 536 bytes 236 remain: the header, all 15 bytes of TIT2 and 211 of the 511 bytes of TPE1.
    cut.resize(cut.size() - 300);
    // The tag claims more bytes than the file has.
    Bytes longTag = id3v2(3, { textFrame(3, "TIT2", 0, "Kept") }, 0, 5000);
    // The file ends at 125 bytes although the tag claims 5,010 with its header. Read as a frame,
    // these ones would also claim over 16 million bytes.
    append(longTag, Bytes(100, 1));
    // A frame that runs past the tag's own end ends the walk.
    Bytes inner = textFrame(3, "TIT2", 0, "Kept");
    append(inner, textFrame(3, "TPE1", 0, std::string(50, 'y')));
    Bytes overrun = text("ID3");
    append(overrun, Bytes { 3, 0, 0 });
    // The frames take 15 + 61 = 76 bytes but the tag admits to 56, so TPE1 begins inside the tag
    // and ends outside it. The tag itself fits in the file, so here the start does move, to 56 +
    // 10 = 66.
    append(overrun, syncsafe((unsigned int)inner.size() - 20));
    append(overrun, inner);
    // With these bytes behind it the tag lies well inside the file, so only the tag's own end can
    // stop the walk.
    append(overrun, Bytes(200, 3));
    const Case cases[] = {
        { "shorter than 16 bytes", Bytes { 'I', 'D', '3', 3, 0, 0, 0, 0, 0, 1 }, {}, 0 },
        { "last frame cut by the end of the file", cut, { "TIT2" }, 0 },
        { "tag longer than the file", longTag, { "TIT2" }, 0 },
        { "frame past the end of its tag", overrun, { "TIT2" }, (unsigned int)inner.size() - 20 + 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned int start = 99;
        std::vector<Tag> tags = scan(c.file, &start);
        EXPECT_EQ(start, c.start);
        std::vector<std::string> names;
        for (const Tag& t : tags)
            names.push_back(t.name);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(TagReader, AppendedId3v2TagIsFoundByItsFooter)
{
    Bytes tag = id3v2(4, { textFrame(4, "TIT2", 0, "Appended") });
    tag[5] |= 0x10; // footer present
    // The footer repeats the header with "3DI".
    Bytes footer = text("3DI");
    // Copies version, flags and size, bytes 3 to 9, and must come after the flag is set so that
    // header and footer agree. The size counts neither of them: the footer is at 529, and going
    // back 19 bytes of frames and 10 of header leads to the tag at 500.
    footer.insert(footer.end(), tag.begin() + 3, tag.begin() + 10);
    Bytes file(500, 0x22);
    append(file, tag);
    append(file, footer);
    unsigned int start = 99;
    std::vector<Tag> tags = scan(file, &start);
    EXPECT_EQ(start, 0u);
    // Ends the test before the next line would use a null pointer.
    ASSERT_NE(find(tags, "TIT2"), nullptr);
    EXPECT_EQ(find(tags, "TIT2")->data, "Appended");
}

TEST_F(TagReader, AsfHeaderObjectsBecomeTags)
{
    // The third and fifth strings are empty and must give no tags, which leaves three from this
    // object and four from the descriptors.
    Bytes file = asfFile({
        contentDescription({ utf16(u"Title"), utf16(u"Autor \u00e9"), Bytes(), utf16(u"Desc"), Bytes() }),
        extendedContent({ descriptor(u"WM/AlbumTitle", 0, utf16(u"Album")), descriptor(u"IsVBR", 2, le32(1)),
                          descriptor(u"WM/TrackNumber", 3, le32(5)), descriptor(u"Blob", 1, Bytes { 9, 8 }) }),
    });
    unsigned int start = 99;
    ZEVO_RESULT result = ZEVO_ERR_INTERNAL;
    std::vector<Tag> tags = scan(file, &start, &result);
    EXPECT_EQ(result, ZEVO_OK);
    EXPECT_EQ(start, 0u);
    struct Expected
    {
        const char* name;
        int dataType;
        std::string data;
    };
    const Expected expected[] = {
        { "TITLE", ZEVO_TAGDATATYPE_STRING, "Title" },
        { "AUTHOR", ZEVO_TAGDATATYPE_STRING_UTF16, std::string((const char*)utf16(u"Autor \u00e9").data(), 14) + std::string(2, '\0') },
        { "DESCRIPTION", ZEVO_TAGDATATYPE_STRING, "Desc" },
        { "WM/AlbumTitle", ZEVO_TAGDATATYPE_STRING, "Album" },
        { "IsVBR", ZEVO_TAGDATATYPE_BINARY, std::string("\x01\0\0\0", 4) },
        { "WM/TrackNumber", ZEVO_TAGDATATYPE_INT, std::string("\x05\0\0\0", 4) },
        { "Blob", ZEVO_TAGDATATYPE_STRING, std::string("\x09\x08", 2) },
    };
    ASSERT_EQ(tags.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < tags.size(); i++) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(tags[i].type, ZEVO_TAGTYPE_ASF);
        EXPECT_EQ(tags[i].name, expected[i].name);
        EXPECT_EQ(tags[i].dataType, expected[i].dataType);
        EXPECT_EQ(tags[i].data, expected[i].data);
    }
}

TEST_F(TagReader, DamagedAsfObjectsStopTheWalkSafely)
{
    struct Case
    {
        const char* name;
        Bytes file;
        std::vector<std::string> names;
    };
    // A child object that claims fewer than 24 bytes.
    Bytes tiny = asfFile({ contentDescription({ utf16(u"A"), Bytes(), Bytes(), Bytes(), Bytes() }),
                           asfObject(kContentGuid, Bytes(), 8), contentDescription({ utf16(u"B"), Bytes(), Bytes(), Bytes(), Bytes() }) });
    // A string length that passes its object: nothing is read past it.
    Bytes body = le16(4000);
    // Completes the five lengths as 4000, 0, 0, 0, 0, so the first string claims 4,000 bytes where
    // only the 12 of "Short" follow.
    append(body, Bytes(8, 0));
    append(body, utf16(u"Short"));
    Bytes overlong = asfFile({ asfObject(kContentGuid, body) });
    // A descriptor value larger than its object.
    Bytes value = le16(1);
    Bytes name = utf16(u"Big");
    append(value, le16((unsigned int)name.size()));
    append(value, name);
    append(value, le16(1));
    // Claims 60,000 bytes for a value of which ten exist; the name before it is whole, yet no tag
    // may come of it.
    append(value, le16(60000));
    append(value, Bytes(10, 7));
    Bytes bigValue = asfFile({ asfObject(kExtendedGuid, value) });
    // A file that ends inside an object: the tags before stay.
    Bytes cut = asfFile({ contentDescription({ utf16(u"Kept"), Bytes(), Bytes(), Bytes(), Bytes() }),
                          extendedContent({ descriptor(u"Lost", 0, utf16(std::u16string(100, u'z'))) }) });
    // The data object at the end takes 64 of the 150 bytes, so the other 86 come off the extended
    // object, which keeps 158 of the 244 it claims. The first object stays whole.
    cut.resize(cut.size() - 150);
    // Sizes so large that adding them wraps: the walk must not go back to an earlier object.
    Bytes wrapping = asfFile({ contentDescription({ utf16(u"A"), Bytes(), Bytes(), Bytes(), Bytes() }),
                               asfObject(kContentGuid, Bytes(8, 0), (long long)0xFFFFFFFFFFFFFFF0ull) });
    append(wrapping, asfObject(kContentGuid, Bytes(8, 0), -1));
    // The object just appended has 24 + 8 = 32 bytes and its size field follows the 16-byte GUID,
    // which is where the loop below starts to write.
    Bytes wrappingTop = wrapping;
    for (int i = 0; i < 8; i++)
        wrappingTop[wrappingTop.size() - 32 + 16 + i] = 0xFF; // the last top-level object's size: 2^64 - 1
    // The names also show where a walk ended: in the case under 24 bytes, going on past the bad
    // object would report a second TITLE from the "B" behind it.
    const Case cases[] = {
        { "sizes that wrap", wrappingTop, { "TITLE" } },
        { "object under 24 bytes", tiny, { "TITLE" } },
        { "string past its object", overlong, {} },
        { "value past its object", bigValue, {} },
        { "file ends inside an object", cut, { "TITLE" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned int start = 99;
        std::vector<Tag> tags = scan(c.file, &start);
        EXPECT_EQ(start, 0u);
        std::vector<std::string> names;
        for (const Tag& t : tags)
            names.push_back(t.name);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(TagReader, SoundOpensBehindItsTagsAndCarriesThem)
{
    // A WAV file with an ID3v2 tag of 2,000 bytes before it and an ID3v1 tag after it.
    Bytes data;
    // `data` is filled while the chunk is being built, so the samples put in the file are at hand
    // for the comparison at the end.
    const Bytes wave = riffWave({ fmtChunk(1, 1, 22050, 16), chunk("data", data = patternBytes(500, 1, 2, 9)) });
    // The header takes 10 bytes and the frame 17, 10 of its own header, the encoding byte and
    // "Tagged"; the padding makes up the rest of the 2,000.
    Bytes file = id3v2(3, { textFrame(3, "TIT2", 0, "Tagged") }, 2000 - 10 - 17);
    ASSERT_EQ(file.size(), 2000u);
    append(file, wave);
    append(file, id3v1("End"));
    const std::string path = mFolder.file("tagged.wav");
    ASSERT_TRUE(writeFile(path, file));
    // Without the reader the WAV codec meets the tag where its header should be.
    Sound* sound = nullptr;
    EXPECT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_OPENONLY | ZEVO_SKIPTAGS, nullptr, &sound),
              ZEVO_ERR_FORMAT);
    {
        ASSERT_EQ(mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_OPENONLY, nullptr, &sound), ZEVO_OK)
            << "the WAV codec sees its header at 0";
        int count = -1, updated = -1;
        ASSERT_EQ(sound->getTagCount(&count, &updated), ZEVO_OK);
        EXPECT_EQ(count, 6) << "TIT2, then TITLE, ARTIST, YEAR, COMMENT and GENRE";
        {
            ZEVO_TAGINFO tag;
            ASSERT_EQ(sound->findTag("TIT2", 0, &tag), ZEVO_OK);
            EXPECT_EQ(tag.type, ZEVO_TAGTYPE_ID3V2);
            // The frame was written without a terminator, so comparing it as a C string also
            // checks that the reader added one.
            EXPECT_STREQ((const char*)tag.data, "Tagged");
            ASSERT_EQ(sound->findTag("TITLE", 0, &tag), ZEVO_OK);
            EXPECT_EQ(tag.type, ZEVO_TAGTYPE_ID3V1);
            EXPECT_STREQ((const char*)tag.data, "End");
        }
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, 500u);
        Bytes got(1000);
        unsigned int read = 0;
        ASSERT_EQ(sound->readData(got.data(), 1000, &read), ZEVO_OK);
        // The 500 frames of two bytes match exactly, so neither the 2,000 bytes before the WAV
        // data nor the 128 after it are read as audio.
        EXPECT_EQ(got, data);
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}

} // namespace
