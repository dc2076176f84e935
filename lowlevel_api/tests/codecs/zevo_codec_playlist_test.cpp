// Playlists open as sounds without audio whose playlist tags name the entries: extended M3U, PLS, ASX, WPL, XML
// lists and plain lists, and the files the reader declines.
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

using Tags = std::vector<std::pair<std::string, std::string>>;

class PlaylistCodec : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startNoSoundEngine(&mSystem, 4)); }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    // Opens the text under the name; the playlist tags in order ("LENGTH" as its number).
    ZEVO_RESULT open(const std::string& name, const std::string& text, Tags* tags)
    {
        const std::string path = mFolder.file(name);
        EXPECT_TRUE(writeFile(path, Bytes(text.begin(), text.end())));
        Sound* sound = nullptr;
        ZEVO_RESULT result = mSystem->createSound(path.c_str(), ZEVO_CREATESAMPLE, nullptr, &sound);
        if (result != ZEVO_OK)
            return result;
        int count = 0;
        EXPECT_EQ(sound->getTagCount(&count, nullptr), ZEVO_OK);
        for (int i = 0; i < count; i++) {
            ZEVO_TAGINFO tag;
            EXPECT_EQ(sound->findTag(nullptr, i, &tag), ZEVO_OK);
            EXPECT_EQ(tag.type, ZEVO_TAGTYPE_PLAYLIST);
            std::string value;
            if (strcmp(tag.name, "LENGTH") == 0) {
                EXPECT_EQ(tag.datatype, ZEVO_TAGDATATYPE_INT);
                int length = 0;
                memcpy(&length, tag.data, sizeof(length));
                value = std::to_string(length);
            } else if (tag.data) {
                value = (const char*)tag.data;
            }
            tags->push_back({ tag.name, value });
        }
        // No audio: nothing to read.
        int type = 0;
        EXPECT_EQ(sound->getFormat(&type, nullptr, nullptr, nullptr), ZEVO_OK);
        EXPECT_EQ(type, ZEVO_SOUND_TYPE_PLAYLIST);
        EXPECT_EQ(sound->release(), ZEVO_OK);
        return ZEVO_OK;
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
};

TEST_F(PlaylistCodec, ListsGiveTheirEntriesAsTags)
{
    struct Case
    {
        const char* name;
        const char* file;
        std::string text;
        Tags tags;
    };
    const std::string pls = "[playlist]\r\nFile1=a.mp3\r\nTitle1=A\r\nLength1=-1\r\nNumberOfEntries=1\r\nVersion=2\r\n";
    std::string plsLf = pls;
    for (size_t at; (at = plsLf.find("\r\n")) != std::string::npos;)
        plsLf.replace(at, 2, "\n");
    const Case cases[] = {
        { "extended M3U", "list.m3u", "#EXTM3U\n#EXTINF:123,Artist - Song\nsong.mp3\n",
          { { "LENGTH", "123" }, { "TITLE", "Artist - Song" }, { "FILE", "song.mp3" } } },
        { "extended M3U, two entries and CR line ends", "list.m3u",
          "#EXTM3U\r#EXTINF:-5,One\rone.wav\r\r#EXTINF:7,Two = 2\rdir/two.wav",
          { { "LENGTH", "-5" }, { "TITLE", "One" }, { "FILE", "one.wav" }, { "LENGTH", "7" }, { "TITLE", "Two = 2" },
            { "FILE", "dir/two.wav" } } },
        { "PLS with CR LF", "radio.txt", pls, { { "FILE", "a.mp3" }, { "TITLE", "A" }, { "LENGTH", "-1" } } },
        { "PLS with LF", "radio.txt", plsLf, { { "FILE", "a.mp3" }, { "TITLE", "A" }, { "LENGTH", "-1" } } },
        { "PLS value keeps its '='", "radio.pls", "[playlist]\nFile1=http://x/?a=b\n", { { "FILE", "http://x/?a=b" } } },
        { "ASX", "show.asx",
          "<ASX version=\"3.0\">\n<Title>Show</Title>\n<Entry>\n<ref href=\"music/y.mp3\"/>\n"
          "<Duration value=\"00:00:10\"/>\n</Entry>\n</ASX>\n",
          { { "TITLE", "Show" }, { "ENTRY", "" }, { "FILE", "music/y.mp3" }, { "DURATION", "00:00:10" } } },
        { "WPL", "set.wpl",
          "<?wpl version=\"1.0\"?>\n<smil><head><title>Set</title></head><body><seq>"
          "<media src=\"a.wma\"/><media src=\"b.wma\"/></seq></body></smil>\n",
          { { "FILE", "a.wma" }, { "FILE", "b.wma" } } },
        { "XML entry list", "list.xml",
          "<?xml version=\"1.0\"?>\n<playlist>\n<ENTRY PLAYSTRING=\"FILE:c:/m/a.mp3\"><NAME>A</NAME></ENTRY>\n"
          "<ENTRY PLAYSTRING=\"b.mp3\"/>\n</playlist>\n",
          { { "FILE", "c:/m/a.mp3" }, { "NAME", "A" }, { "FILE", "b.mp3" } } },
        { "plain list by its name", "plain.m3u", "# comment\n\none.wav\r\n[section]\n  two.wav\nthree.wav",
          { { "FILE", "one.wav" }, { "FILE", "two.wav" }, { "FILE", "three.wav" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tags tags;
        ASSERT_EQ(open(c.file, c.text, &tags), ZEVO_OK);
        EXPECT_EQ(tags, c.tags);
    }
}

TEST_F(PlaylistCodec, FilesThatAreNoListAreDeclined)
{
    struct Case
    {
        const char* name;
        const char* file;
        std::string text;
    };
    const Case cases[] = {
        { "a plain list under another name", "plain.txt", "one.wav\ntwo.wav\n" },
        { "extended M3U with a line that is no entry", "list.m3u", "#EXTM3U\nsong.mp3\n" },
        { "XML without an entry", "list.xml", "<?xml version=\"1.0\"?>\n<other/>\n" },
        { "a short name", "a.m", "one.wav\n" },
        { "empty", "empty.m3u", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tags tags;
        EXPECT_EQ(open(c.file, c.text, &tags), ZEVO_ERR_FORMAT);
    }
}

TEST_F(PlaylistCodec, LongTextsAreCutAtTheirBuffer)
{
    Tags tags;
    const std::string longName(2000, 'n');
    ASSERT_EQ(open("long.m3u", "#EXTM3U\n#EXTINF:1," + longName + "\n" + longName + ".wav\n", &tags), ZEVO_OK);
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[1].second, std::string(511, 'n'));
    EXPECT_EQ(tags[2].second, std::string(511, 'n'));
}

} // namespace
