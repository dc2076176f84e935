// Capture text back into command records: every record reads the fields it prints, older names map onto
// current ones or are accepted and ignored, and malformed lines fail with the reader's result.
#include "zevo_asynccommand_impl.h"
#include "zevo_asynccommandparser.h"
#include "zevo_parse.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>
#include <string>
#include <vector>

using namespace Zevo;

namespace {

struct Parsed
{
    ZEVO_RESULT result;
    /// Each appended record printed back ("Name, arguments").
    std::vector<std::string> records;
    int parseCode;
};

/// Parses `lines` in order with one parser, as one capture load does; stops at the first failure.
Parsed parse(const std::vector<std::string>& lines, uint32_t version = 0x20000)
{
    AsyncCommandParser parser;
    DynamicArray<uint8_t> commands;
    Parsed out = { ZEVO_OK, {}, -1 };
    for (const std::string& text : lines) {
        std::vector<char> line(text.begin(), text.end());
        line.push_back('\0');
        out.result = parser.parseLine(line.data(), version, &commands, &out.parseCode);
        if (out.result != ZEVO_OK)
            break;
    }
    for (int at = 0; at < commands.count();) {
        AsyncCommand* command = reinterpret_cast<AsyncCommand*>(commands.data() + at);
        char printed[1024];
        command->printCall(printed, sizeof(printed));
        out.records.push_back(printed);
        at += command->commandSize;
    }
    return out;
}

Parsed parse(const std::string& line, uint32_t version = 0x20000) { return parse(std::vector<std::string> { line }, version); }

TEST(AsyncCommandParser, EveryCapturedCommandReadsBackToTheSameText)
{
    const char* const lines[] = {
        "System::loadBankFile, /tmp/banks/Master.bank, 1, 2097152",
        "System::flushCommands",
        "System::flushSampleLoading",
        "System::unloadAll",
        "Playback::frame, 1024",
        "Playback::version, 2, 67846",
        "Playback::loadBankFinished, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 2097152, 0",
        "Bank::getEventListItem, 2097152, 0, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 2097153",
        "Bank::getBusListItem, 2097152, 1, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 2097154",
        "Bank::getVCAListItem, 2097152, 2, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 2097155",
        "System::getEventByID, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 2097153",
        "System::getBusByID, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 2097154",
        "System::getVCAByID, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 2097155",
        "System::setNumListeners, 2",
        "System::setListenerAttributes, 1, {{1,2.5,-3},{0,0,0},{0,0,1},{0,1,0}}",
        "System::setListenerWeight, 1, 0.25",
        "Bank::getLoadingState, 2097152, 3",
        "Bank::getSampleLoadingState, 2097152, 2",
        "Bank::loadSampleData, 2097152",
        "Bank::unloadSampleData, 2097152",
        "Bank::unload, 2097152",
        "EventDescription::createInstance, 2097153, 2097160",
        "EventDescription::loadSampleData, 2097153",
        "EventDescription::unloadSampleData, 2097153",
        "EventDescription::releaseAllInstances, 2097153",
        "EventInstance::start, 2097160",
        "EventInstance::stop, 2097160, 1",
        "EventInstance::release, 2097160",
        "EventInstance::triggerCue, 2097160",
        "EventInstance::set3DAttributes, 2097160, {{10,0,-0.5},{1,1,1},{0,0,1},{0,1,0}}",
        "EventInstance::setVolume, 2097160, 0.5",
        "EventInstance::setPitch, 2097160, 1.25",
        "EventInstance::setPaused, 2097160, true",
        "EventInstance::setListenerMask, 2097160, 4294967295",
        "EventInstance::setProperty, 2097160, 3, -1",
        "EventInstance::setReverbLevel, 2097160, 2, 0.75",
        "EventInstance::setTimelinePosition, 2097160, 1500",
        "EventInstance::getDescription, 2097160, 2097153",
        "EventInstance::getParameterByIndex, 2097160, 0, 2097161",
        "EventInstance::setParameterValueByIndex, 2097160, 0, 7.5",
        "EventInstance::getChannelGroup, 2097160, 0x5555aaaa0000",
        "EventDescription::getSampleLoadingState, 2097153, 3",
        "EventDescription::getInstanceCount, 2097153, 2",
        "EventDescription::getInstanceList, 2097153, 8, 2",
        "EventDescription::getInstanceListItem, 2097153, 1, 2097160",
        "EventInstance::getParameter, 2097160, Speed, 2097161",
        "EventInstance::setParameterValue, 2097160, Speed, 10",
        "ParameterInstance::setValue, 2097161, 3.5",
        "Bus::setVolume, 2097154, 2.5",
        "Bus::setPaused, 2097154, false",
        "Bus::setMute, 2097154, true",
        "Bus::stopAllEvents, 2097154, 0",
        "Bus::lockChannelGroup, 2097154",
        "Bus::unlockChannelGroup, 2097154",
        "Bus::getChannelGroup, 2097154, 0x5555aaaa0000",
        "VCA::setVolume, 2097155, 0",
        "System::loadBankMemory, 0x7f0012345640, 4096, 1, 0, 2097152",
        "System::loadBankCustom, {}, 1, 2097152",
        "System::getBank, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 2097152",
        "System::getBankByID, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 2097152",
        "System::registerPlugin",
        "System::unregisterPlugin, Zevo Echo",
        "System::getBankCount, 3",
        "System::getBankList, 8, 3",
        "System::getBankListItem, 2, 2097152",
        "Bank::getEventCount, 2097152, 4",
        "Bank::getEventList, 2097152, 16, 4",
        "Bank::getBusCount, 2097152, 2",
        "Bank::getBusList, 2097152, 1, 1",
        "Bank::getVCACount, 2097152, 0",
        "Bank::getVCAList, 2097152, 0, 0",
        "EventInstance::getParameterCount, 2097160, 1",
    };
    for (const char* line : lines) {
        const Parsed parsed = parse(line);
        ASSERT_EQ(parsed.result, ZEVO_OK) << line;
        ASSERT_EQ(parsed.records.size(), 1u) << line;
        EXPECT_EQ(parsed.records[0], line);
        EXPECT_STREQ(AsyncCommandParser::table()[parsed.parseCode].name,
                     std::string(line).substr(0, std::string(line).find(',')).c_str());
    }
}

TEST(AsyncCommandParser, OlderNamesMapOntoCurrentCommandsOrAreIgnored)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        { "Bus::setFaderLevel, 7, 0.5", { "Bus::setVolume, 7, 0.5" } },
        { "VCA::setFaderLevel, 8, 0.25", { "VCA::setVolume, 8, 0.25" } },
        { "System::getBus, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 9",
          { "System::getBus, {0123abcd-ef01-a2b3-c4d5-e6f708192a3b}, 9" } },
        { "EventInstance::getVolume, 7, 0.5, 0.5", {} },
        { "Bus::getPaused, 7, false", {} },
        { "", {} },
        { "     ", {} },
        { "  # a comment, with fields", {} },
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.line);
        EXPECT_EQ(parsed.result, ZEVO_OK) << c.line;
        EXPECT_EQ(parsed.records, c.records) << c.line;
        if (c.records.empty()) {
            EXPECT_EQ(parsed.parseCode, -1) << "no record, no parse code";
        }
    }
}

TEST(AsyncCommandParser, ACueTriggerBecomesACueOnTheInstanceTheCueBelongedTo)
{
    const Parsed parsed = parse(std::vector<std::string> { "EventInstance::getCue, 7, Key, 9", "CueInstance::trigger, 9",
                                                           "EventInstance::getCueByIndex, 8, 0, 9",
                                                           "CueInstance::trigger, 9", "CueInstance::trigger, 4" });
    ASSERT_EQ(parsed.result, ZEVO_OK);
    EXPECT_EQ(parsed.records, (std::vector<std::string> { "EventInstance::triggerCue, 7", "EventInstance::triggerCue, 8",
                                                          "EventInstance::triggerCue, 0" }));
}

TEST(AsyncCommandParser, ListenerAttributesWithoutAnIndexAreReadOnlyForOldVersions)
{
    const std::string line = "System::setListenerAttributes, {{1,2,3},{0,0,0},{0,0,1},{0,1,0}}";
    const Parsed old = parse(line, 0x105FF);
    ASSERT_EQ(old.result, ZEVO_OK);
    EXPECT_EQ(old.records, (std::vector<std::string> { "System::setListenerAttributes, 0, {{1,2,3},{0,0,0},{0,0,1},{0,1,0}}" }));
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(parse(line, 0x10600).result, ZEVO_ERR_FORMAT);
    EXPECT_TRUE(log.contains("ret == 1"));
}

TEST(AsyncCommandParser, MalformedLinesFailWithTheReadersResult)
{
    struct Case
    {
        std::string line;
        ZEVO_RESULT result;
        const char* logged;
    };
    const Case cases[] = {
        { "\t# tab", ZEVO_ERR_TAG_NOTFOUND, "Unknown command '#" },
        { "EventInstance::jump, 7", ZEVO_ERR_TAG_NOTFOUND, "Unknown command 'EventInstance::jump'" },
        { "eventinstance::start, 7", ZEVO_ERR_TAG_NOTFOUND, "Unknown command" },
        { "EventInstance::stop, 7", ZEVO_ERR_FORMAT, "*cur != '\\0'" },
        { "EventInstance::stop, x, 1", ZEVO_ERR_FORMAT, "ret == 1" },
        { "EventInstance::setPaused, 7, yes", ZEVO_ERR_FORMAT, "assertion: '0' failed" },
        { "EventInstance::setVolume, 7, loud", ZEVO_ERR_FORMAT, nullptr },
        { "EventInstance::setVolume, 7,  ", ZEVO_ERR_FORMAT, "*cur != '\\0'" },
        { "System::getEventByID, {0123abcd-ef01}, 1", ZEVO_ERR_FORMAT, "ret == 11" },
        { "System::setListenerAttributes, 0, {{1,2,3},{0,0,0}", ZEVO_ERR_FORMAT, "numBrackets == 0" },
        { "EventInstance::getParameter, 7, \"Speed, 1", ZEVO_ERR_FORMAT, "!insideQuotedString" },
        { "System::loadBankFile, " + std::string(512, 'b') + ", 0, 1", ZEVO_ERR_FORMAT,
          "ZEVO_strlen(field) < bufferLength" },
        { "System::loadBankFile, a,b.bank, 0, 1", ZEVO_ERR_FORMAT, "ret == 1" },
        { "System::getBankList, 8", ZEVO_ERR_FORMAT, "*cur != '\\0'" },
        { "System::loadBankMemory, nowhere, 16, 0, 0, 1", ZEVO_ERR_FORMAT, "ret == 1" },
    };
    for (const Case& c : cases) {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        const Parsed parsed = parse(c.line);
        EXPECT_EQ(parsed.result, c.result) << c.line;
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.line;
        }
    }
    const Parsed longest = parse("System::loadBankFile, " + std::string(511, 'b') + ", 0, 1");
    EXPECT_EQ(longest.result, ZEVO_OK) << "511 characters fit the buffer";
}

TEST(AsyncCommandParser, FieldsOfEachKindReadTheirTextForms)
{
    struct FloatCase
    {
        const char* text;
        uint32_t bits;
    };
    const FloatCase floats[] = {
        { "0.5", 0x3F000000u },   { "-2", 0xC0000000u },      { "-1.#INF", 0xFF800000u }, { "1.#INF", 0x7F800000u },
        { "1.#IND", 0x7FC00000u }, { "-1.#IND", 0xFFC00000u }, { "nan", 0x7FFFFFFFu },     { "-NaN", 0xFFFFFFFFu },
        { "", 0u },               { "7 trailing", 0x40E00000u },
    };
    for (const FloatCase& c : floats) {
        char text[64];
        snprintf(text, sizeof(text), "%s,", c.text);
        CommandTextCursor cursor = { text };
        float value = -1.0f;
        if (c.text[0] == '\0') {
            char empty[] = ",x";
            cursor.cur = empty;
            ASSERT_EQ(parseFloat(&cursor, &value), ZEVO_OK);
        } else {
            ASSERT_EQ(parseFloat(&cursor, &value), ZEVO_OK) << c.text;
        }
        uint32_t bits = 0;
        memcpy(&bits, &value, sizeof(bits));
        EXPECT_EQ(bits, c.bits) << c.text;
    }
    char letters[] = "abc";
    CommandTextCursor cursor = { letters };
    float value = 0.0f;
    EXPECT_EQ(parseFloat(&cursor, &value), ZEVO_ERR_FORMAT);

    for (const char* text : { "{0123abcd-ef01-a2b3-c4d5-e6f708192a3b}", "0123abcd-ef01-a2b3-c4d5-e6f708192a3b" }) {
        std::vector<char> line(text, text + strlen(text) + 1);
        CommandTextCursor at = { line.data() };
        ZEVO_GUID id = {};
        ASSERT_EQ(parseGuid(&at, &id), ZEVO_OK) << text;
        EXPECT_EQ(id.Data1, 0x0123abcdu);
        EXPECT_EQ(id.Data4[7], 0x3b);
    }

    char vector[] = "{4, -5.5, 6e1}, next";
    CommandTextCursor at = { vector };
    ZEVO_VECTOR v = {};
    ASSERT_EQ(parseVector(&at, &v), ZEVO_OK);
    EXPECT_EQ(v.x, 4.0f);
    EXPECT_EQ(v.y, -5.5f);
    EXPECT_EQ(v.z, 60.0f);
    char* next = nullptr;
    ASSERT_EQ(parseField(&at, &next), ZEVO_OK);
    EXPECT_STREQ(next, "next");

    const Parsed crlf = parse("EventInstance::stop, 7, 1\r\n");
    ASSERT_EQ(crlf.result, ZEVO_OK);
    EXPECT_EQ(crlf.records, (std::vector<std::string> { "EventInstance::stop, 7, 1" })) << "CR LF line ends read alike";
}

} // namespace
