// The tag list: adding, unique re-adds, lookups by name, index and updated flag, merging, and the codec's list
// read through the sound.
#include "zevo_codec.h"
#include "zevo_globals.h"
#include "zevo_metadata.h"
#include "zevo_sound.h"
#include "zevo_sound_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;

namespace {

// Each test starts from one empty list, and the helpers below work on it. The tests also call the
// list directly where they need its exact results.
class TagList : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(Metadata::create(&mList), ZEVO_OK); }
    // TearDown also runs when the ASSERT in SetUp fails, so the list may still be null here.
    void TearDown() override
    {
        if (mList)
            mList->release();
    }
    // The length handed over is strlen, without the terminator, so a terminator found in a stored
    // value was put there by the list. Defaults give a non-unique UTF-8 tag of kind 1.
    ZEVO_RESULT add(const char* name, const char* text, int dataKind = ZEVO_TAGDATATYPE_STRING_UTF8,
                    bool unique = false, int kind = 1)
    {
        return mList->addTag(kind, name, text, (unsigned int)strlen(text), dataKind, unique);
    }
    // Counting leaves the updated flags as they are; only reading a tag with findTag clears its
    // flag. Tests can therefore count between an add and the lookup that expects the tag to be
    // new.
    int count(int* updated = nullptr)
    {
        int n = 0, u = 0;
        mList->count(&n, &u);
        if (updated)
            *updated = u;
        return n;
    }
    Metadata* mList = nullptr;
};

TEST_F(TagList, UniqueReAddKeepsOneTagWithTheNewValue)
{
    ASSERT_EQ(add("TITLE", "First", ZEVO_TAGDATATYPE_STRING_UTF16BE, true), ZEVO_OK);
    ZEVO_TAGINFO tag;
    ASSERT_EQ(mList->findTag("TITLE", 0, &tag), ZEVO_OK);
    // The info returned still says updated, although this same lookup clears the flag in the list.
    EXPECT_TRUE(tag.updated);
    // A null name with index -1 asks for the next tag whose updated flag is set. The lookup by
    // name above has cleared the only one, so nothing is found.
    EXPECT_EQ(mList->findTag(nullptr, -1, &tag), ZEVO_ERR_TAG_NOTFOUND) << "every tag was read";

    ASSERT_EQ(add("TITLE", "Second!", ZEVO_TAGDATATYPE_STRING_UTF16BE, true), ZEVO_OK);
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(mList->findTag(nullptr, -1, &tag), ZEVO_OK) << "the re-added tag is updated again";
    EXPECT_STREQ(tag.name, "TITLE");
    EXPECT_EQ(tag.datatype, ZEVO_TAGDATATYPE_STRING_UTF16BE);
    // The new value is padded like a new tag: 7 bytes and a 2-byte terminator for 16-bit text.
    ASSERT_EQ(tag.datalen, 9u);
    // The bytes are stored as given, not converted to 16-bit text: the data kind only decides the
    // width of the terminator.
    EXPECT_EQ(0, memcmp(tag.data, "Second!\0\0", 9));

    // The same value again marks the tag updated without changing it.
    ASSERT_EQ(add("TITLE", "Second!", ZEVO_TAGDATATYPE_STRING_UTF16BE, true), ZEVO_OK);
    ASSERT_EQ(mList->findTag(nullptr, -1, &tag), ZEVO_OK);
    // Still 7 + 2 bytes: the repeated add compares and stores the value without padding it a
    // second time.
    EXPECT_EQ(tag.datalen, 9u);
    // A unique add of another kind is a tag of its own.
    ASSERT_EQ(add("TITLE", "Other", ZEVO_TAGDATATYPE_STRING_UTF16BE, true, 2), ZEVO_OK);
    EXPECT_EQ(count(), 2);
}

TEST_F(TagList, LookupsByNameIndexAndUpdatedFlag)
{
    // The order of the adds fixes the indexes used below: without a name, ARTIST is 0 and the two
    // TITLE tags are 1 and 2.
    ASSERT_EQ(add("ARTIST", "A"), ZEVO_OK);
    ASSERT_EQ(add("TITLE", "One"), ZEVO_OK);
    ASSERT_EQ(add("TITLE", "Two"), ZEVO_OK);
    int updated = 0;
    EXPECT_EQ(count(&updated), 3) << "the same name without the unique flag keeps both";
    EXPECT_EQ(updated, 3);

    struct FindCase
    {
        const char* name;
        int index;
        ZEVO_RESULT result;
        const char* value;
    };
    // With a name the index counts only the tags of that name; without one it counts the whole
    // list. So TITLE 1 and (any) 2 are the same tag, "Two". Names are matched by case, hence
    // "title" finds nothing.
    const FindCase cases[] = {
        { "TITLE", 0, ZEVO_OK, "One" },      { "TITLE", 1, ZEVO_OK, "Two" },
        { "TITLE", 2, ZEVO_ERR_TAG_NOTFOUND, nullptr }, { "title", 0, ZEVO_ERR_TAG_NOTFOUND, nullptr },
        { nullptr, 0, ZEVO_OK, "A" },        { nullptr, 2, ZEVO_OK, "Two" },
        { nullptr, 3, ZEVO_ERR_TAG_NOTFOUND, nullptr },
    };
    for (const FindCase& c : cases) {
        ZEVO_TAGINFO tag;
        memset(&tag, 0, sizeof(tag));
        ASSERT_EQ(mList->findTag(c.name, c.index, &tag), c.result) << (c.name ? c.name : "(any)") << " " << c.index;
        // A case that expects no tag has a null value, and its tag data is not looked at.
        if (c.value) {
            EXPECT_STREQ((const char*)tag.data, c.value);
        }
    }
    // Reading cleared the updated flag of every tag found above.
    count(&updated);
    // The table read ARTIST by index 0 and both TITLE tags by name, which makes all three. A new
    // tag added above needs a case that reads it, or this count is no longer zero.
    EXPECT_EQ(updated, 0);
    ZEVO_TAGINFO tag;
    EXPECT_EQ(mList->findTag(nullptr, -1, &tag), ZEVO_ERR_TAG_NOTFOUND);
}

TEST_F(TagList, StoredLengthCarriesTheTerminatorOfTextKinds)
{
    struct PadCase
    {
        int dataKind;
        unsigned int stored;
    };
    // The text is 5 bytes: 8-bit kinds add one zero byte (6), UTF-16 adds two (7) and binary data
    // adds none (5).
    const PadCase cases[] = { { ZEVO_TAGDATATYPE_STRING_UTF8, 6 }, { ZEVO_TAGDATATYPE_STRING, 6 },
                              { ZEVO_TAGDATATYPE_STRING_UTF16, 7 }, { ZEVO_TAGDATATYPE_BINARY, 5 } };
    for (const PadCase& c : cases) {
        // The data kind is part of the name, so index 0 finds the tag just added. With one shared
        // name it would return the first case's tag each time.
        std::string name = "K" + std::to_string(c.dataKind);
        ASSERT_EQ(add(name.c_str(), "hello", c.dataKind), ZEVO_OK);
        ZEVO_TAGINFO tag;
        ASSERT_EQ(mList->findTag(name.c_str(), 0, &tag), ZEVO_OK);
        ASSERT_EQ(tag.datalen, c.stored) << c.dataKind;
        const unsigned char* bytes = (const unsigned char*)tag.data;
        EXPECT_EQ(0, memcmp(bytes, "hello", 5));
        // For binary data the stored length is 5, so this loop checks nothing.
        for (unsigned int i = 5; i < c.stored; i++)
            EXPECT_EQ(bytes[i], 0) << c.dataKind;
    }
}

TEST_F(TagList, MergeMovesTagsAndUpdatesUniqueOnes)
{
    // This tag is added without the unique flag. The flag of the incoming TITLE is what makes the
    // merge replace it rather than keep both.
    ASSERT_EQ(add("TITLE", "Old"), ZEVO_OK);
    Metadata* other = nullptr;
    ASSERT_EQ(Metadata::create(&other), ZEVO_OK);
    ASSERT_EQ(other->addTag(1, "TITLE", "Newer", 5, ZEVO_TAGDATATYPE_STRING_UTF8, true), ZEVO_OK);
    ASSERT_EQ(other->addTag(1, "GENRE", "Ambient", 7, ZEVO_TAGDATATYPE_STRING_UTF8, false), ZEVO_OK);
    ZEVO_TAGINFO tag;
    // Reading the old tag clears its flag, so the lookup of updated tags after the merge can only
    // find TITLE if the merge marked it again.
    ASSERT_EQ(mList->findTag("TITLE", 0, &tag), ZEVO_OK);
    ASSERT_EQ(mList->merge(other), ZEVO_OK);
    // The source list goes before the checks, so the values read below must belong to the list
    // merged into.
    other->release();
    // TITLE was replaced in place and GENRE was moved over: two tags, not three.
    EXPECT_EQ(count(), 2);
    ASSERT_EQ(mList->findTag(nullptr, -1, &tag), ZEVO_OK);
    EXPECT_STREQ(tag.name, "TITLE");
    EXPECT_STREQ((const char*)tag.data, "Newer");
    // "Newer" is 5 bytes and its UTF-8 terminator one more.
    EXPECT_EQ(tag.datalen, 6u);
    ASSERT_EQ(mList->findTag(nullptr, 1, &tag), ZEVO_OK);
    EXPECT_STREQ((const char*)tag.data, "Ambient");
}

TEST(SoundTags, CodecTagsReadThroughTheSound)
{
    ASSERT_EQ(Globals::init(), ZEVO_OK);
    ZEVO_CODEC_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.size = (int)sizeof(Codec);
    Codec* codec = nullptr;
    ASSERT_EQ(createCodecObject(&description, &codec), ZEVO_OK);
    SoundI* sound = new SoundI();
    // The sound has no tags of its own: its tag calls go to the list of the codec set here.
    sound->mCodec = codec;
    // Starting from -1 shows that the zeros below were written by the call.
    int n = -1, u = -1;
    ASSERT_EQ(sound->getTagCount(&n, &u), ZEVO_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(u, 0);
    ZEVO_TAGINFO tag;
    EXPECT_EQ(sound->findTag("TITLE", 0, &tag), ZEVO_ERR_TAG_NOTFOUND);
    // One of the two counts may be null, as the call further down does, but not both.
    EXPECT_EQ(sound->getTagCount(nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);

    // A codec reports its tags through the state's metadata function.
    char title[] = "Rain";
    ASSERT_EQ(codec->metadata(codec, 1, "TITLE", title, 4, ZEVO_TAGDATATYPE_STRING, 1), ZEVO_OK);
    // Only the first 2 bytes of the buffer are taken. The tag has a name of its own, so it is a
    // second tag beside TITLE.
    ASSERT_EQ(codec->metadata(codec, 1, "YEAR", title, 2, ZEVO_TAGDATATYPE_BINARY, 0), ZEVO_OK);
    ASSERT_EQ(sound->getTagCount(&n, &u), ZEVO_OK);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(u, 2);
    ASSERT_EQ(sound->findTag("TITLE", 0, &tag), ZEVO_OK);
    EXPECT_STREQ((const char*)tag.data, "Rain");
    ASSERT_EQ(sound->getTagCount(nullptr, &u), ZEVO_OK);
    // Reading TITLE cleared its flag, so YEAR is the only one still updated.
    EXPECT_EQ(u, 1);
    // The sound points to the codec, so it goes first; the test releases the codec itself.
    delete sound;
    codec->release(true); // frees the list with the codec
    EXPECT_EQ(Globals::release(), ZEVO_OK);
}

// A 16-bit text with its byte-order mark, as ID3 frames hold it.
std::string utf16(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    // Low byte first, to match the mark FF FE: "Rain" becomes 2 + 8 = 10 bytes, with 'R' as 52 00.
    // No terminator is added.
    for (char16_t c : text) {
        bytes.push_back((char)(c & 0xFF));
        bytes.push_back((char)(c >> 8));
    }
    return bytes;
}

TEST_F(TagList, SoundNameComesFromTheFirstTitleTag)
{
    struct Tag
    {
        const char* name;
        std::string data;
        // Passed to addTag as the data kind; the tag kind is 1 for all the cases.
        int kind;
    };
    struct Case
    {
        const char* what;
        std::vector<Tag> tags;
        bool named;
        std::string name;
    };
    // 150 characters of 2 bytes make 300 bytes, more than the 256-byte buffer takes. With the
    // terminator 255 bytes are left, which would split a character, so 254 bytes (127 characters)
    // are expected.
    const std::string longUtf8 = [] {
        std::string s;
        for (int i = 0; i < 150; i++)
            s += "\xC3\xA9";
        return s;
    }();
    // The precedence case adds its tags in reverse, so taking the first title in list order would
    // give "third" and fail.
    const Case cases[] = {
        { "16-bit title", { { "TIT2", utf16(u"Rain"), ZEVO_TAGDATATYPE_STRING_UTF16 } }, true, "Rain" },
        { "16-bit Latin-1 range", { { "TIT2", utf16(u"Caf\u00e9"), ZEVO_TAGDATATYPE_STRING_UTF16 } }, true,
          "Caf\xC3\xA9" },
        { "8-bit text is Latin-1", { { "TT2", "Caf\xE9", ZEVO_TAGDATATYPE_STRING } }, true, "Caf\xC3\xA9" },
        { "UTF-8 cut on a character", { { "TITLE", longUtf8, ZEVO_TAGDATATYPE_STRING_UTF8 } }, true,
          longUtf8.substr(0, 254) },
        { "TIT2 before TT2 before TITLE",
          { { "TITLE", "third", ZEVO_TAGDATATYPE_STRING_UTF8 }, { "TT2", "second", ZEVO_TAGDATATYPE_STRING },
            { "TIT2", utf16(u"first"), ZEVO_TAGDATATYPE_STRING_UTF16 } },
          true, "first" },
        { "binary title names nothing", { { "TIT2", "\x01\x02", ZEVO_TAGDATATYPE_BINARY } }, false, "" },
        { "no title", { { "TPE1", "Artist", ZEVO_TAGDATATYPE_STRING_UTF8 } }, false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mList->release();
        ASSERT_EQ(Metadata::create(&mList), ZEVO_OK);
        for (const Tag& t : c.tags)
            ASSERT_EQ(mList->addTag(1, t.name, t.data.data(), (unsigned int)t.data.size(), t.kind, false), ZEVO_OK);
        // Tags already read are not new any more; the one that names the sound is new again.
        ZEVO_TAGINFO tag;
        // Each lookup clears the flag of the tag it returns, so the loop ends once none is
        // updated.
        while (mList->findTag(nullptr, -1, &tag) == ZEVO_OK) {
        }
        char name[256];
        // The filler makes sure that the terminator comes from the function and not from a zeroed
        // buffer.
        memset(name, 'x', sizeof(name));
        EXPECT_EQ(soundNameFromTags(mList, name, (int)sizeof(name)), c.named);
        if (c.named) {
            EXPECT_EQ(std::string(name), c.name);
        }
        int updated = 0;
        count(&updated);
        // A binary title names nothing, yet it was looked up and counts as updated again. Where
        // three titles are present only the one chosen does, so the count is 1 there too.
        const bool hasTitle = c.tags.size() > 0 && std::string(c.tags[0].name) != "TPE1";
        EXPECT_EQ(updated, hasTitle ? 1 : 0);
    }
    // Without a list there is no name, and the null buffer of size 0 is accepted.
    EXPECT_FALSE(soundNameFromTags(nullptr, nullptr, 0));
}

TEST(SoundNameFromPath, LastPartOfThePathCutOnACharacter)
{
    // Eight bytes hold 7 characters and the terminator: "rain.wav" loses its last letter and
    // "hit.wav" just fits. The last case has 8 bytes of text; a cut at 7 would split the second
    // two-byte character, so 6 are kept.
    char name[8];
    soundNameFromPath("/music/rain.wav", name, (int)sizeof(name));
    EXPECT_STREQ(name, "rain.wa");
    soundNameFromPath("C:\\sfx\\hit.wav", name, (int)sizeof(name));
    EXPECT_STREQ(name, "hit.wav");
    soundNameFromPath("dir/", name, (int)sizeof(name));
    EXPECT_STREQ(name, "");
    soundNameFromPath("cafe\xC3\xA9\xC3\xA9", name, (int)sizeof(name));
    EXPECT_STREQ(name, "cafe\xC3\xA9") << "never ends inside a character";
}

} // namespace
