#include "zevo_asynccommandparser.h"

#include "zevo_asynccommand_banklists.h"
#include "zevo_asynccommand_loads.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_asynccommandprinter.h"
#include "zevo_debug.h"
#include "zevo_parse.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

typedef AsyncCommand_eventInstance_setValue InstanceValue;
typedef AsyncCommand_system_getStripByID Strip;
typedef AsyncCommand_bus_setValue BusValue;
typedef AsyncCommand_eventDescription_instances Instances;
typedef AsyncCommand_recordedValues Values;
typedef AsyncCommand_system_getBankByID BankLookup;

template <typename Cmd> ZEVO_RESULT append(AsyncCommandParser::Construct construct, CommandTextCursor* cursor,
                                           uint32_t version, DynamicArray<uint8_t>* commands)
{
    return AsyncCommandParser::appendCommand(construct, (int)sizeof(Cmd), commands, version, cursor);
}

/// A row that appends a record of class `Cmd` made by `MAKE` (an expression of the memory `m`).
#define ZEVO_ROW(Name, Cmd, MAKE)                                                                            \
    {                                                                                                        \
        Name, [](AsyncCommandParser*, CommandTextCursor* cursor, uint32_t version, DynamicArray<uint8_t>* c) { \
            return append<Cmd>([](void* m) -> AsyncCommand* { return MAKE; }, cursor, version, c);           \
        }                                                                                                    \
    }
/// A row of an older read-only query: accepted, nothing appended.
#define ZEVO_IGNORED(Name)                                                                                   \
    {                                                                                                        \
        Name, nullptr                                                                                        \
    }
/// "EventInstance::getCue" and "EventInstance::getCueByIndex": instance, name or index, cue handle.
ZEVO_RESULT rememberCue(AsyncCommandParser* parser, CommandTextCursor* cursor, uint32_t, DynamicArray<uint8_t>*)
{
    uint32_t instance = 0, cue = 0;
    char* ignored = nullptr;
    ZEVO_CHECK_RESULT(parseUInt(cursor, &instance));
    ZEVO_CHECK_RESULT(parseField(cursor, &ignored));
    ZEVO_CHECK_RESULT(parseUInt(cursor, &cue));
    uint32_t* existing = nullptr;
    ZEVO_CHECK_RESULT(parser->mCueMap.findOrInsert(cue, instance, &existing));
    if (existing)
        *existing = instance;
    return ZEVO_OK;
}

/// "CueInstance::trigger": a cue of the instance that the cue handle belongs to (0 when unknown).
ZEVO_RESULT triggerCue(AsyncCommandParser* parser, CommandTextCursor* cursor, uint32_t version,
                       DynamicArray<uint8_t>* commands)
{
    uint32_t cue = 0;
    ZEVO_CHECK_RESULT(parseUInt(cursor, &cue));
    const uint32_t* instance = parser->mCueMap.find(cue);
    const uint32_t handle = instance ? *instance : 0;
    // The record reads no arguments: its handle is the mapped one.
    const int before = commands->count();
    ZEVO_CHECK_RESULT(append<AsyncCommand_eventInstance_triggerCue>(
        [](void* m) -> AsyncCommand* { return new (m) AsyncCommand_eventInstance_triggerCue(0); }, nullptr, version,
        commands));
    reinterpret_cast<AsyncCommand_eventInstance_triggerCue*>(commands->data() + before)->mHandle = handle;
    return ZEVO_OK;
}

const AsyncCommandParser::Row sParseTable[AsyncCommandParser::ROW_COUNT] = {
    ZEVO_ROW("Playback::version", AsyncCommand_playback_version, new (m) AsyncCommand_playback_version()),
    ZEVO_ROW("Playback::frame", AsyncCommand_playback_frame, new (m) AsyncCommand_playback_frame()),
    ZEVO_ROW("Playback::loadBankFinished", AsyncCommand_playback_loadBankFinished,
             new (m) AsyncCommand_playback_loadBankFinished()),
    ZEVO_ROW("System::loadBankFile", AsyncCommand_system_loadBankFile, new (m) AsyncCommand_system_loadBankFile()),
    ZEVO_ROW("System::loadBankMemory", AsyncCommand_system_loadBankMemory, new (m) AsyncCommand_system_loadBankMemory()),
    ZEVO_ROW("System::loadBankCustom", AsyncCommand_system_loadBankCustom, new (m) AsyncCommand_system_loadBankCustom()),
    ZEVO_ROW("System::flushCommands", AsyncCommand_system_flushCommands, new (m) AsyncCommand_system_flushCommands()),
    ZEVO_ROW("System::flushSampleLoading", AsyncCommand_system_flushSampleLoading,
             new (m) AsyncCommand_system_flushSampleLoading()),
    ZEVO_ROW("EventDescription::createInstance", AsyncCommand_eventDescription_createInstance,
             new (m) AsyncCommand_eventDescription_createInstance(0)),
    ZEVO_ROW("EventInstance::start", AsyncCommand_eventInstance_start, new (m) AsyncCommand_eventInstance_start(0)),
    ZEVO_ROW("EventInstance::release", AsyncCommand_eventInstance_release,
             new (m) AsyncCommand_eventInstance_release(0)),
    { "EventInstance::getCue", rememberCue },
    { "EventInstance::getCueByIndex", rememberCue },
    ZEVO_IGNORED("EventInstance::getCueCount"),
    { "CueInstance::trigger", triggerCue },
    // The lookups by path are captured in their by-id form; a path line reads the same fields.
    ZEVO_ROW("System::getEvent", AsyncCommand_system_getEventByID, new (m) AsyncCommand_system_getEventByID()),
    ZEVO_ROW("System::getBus", Strip, new (m) Strip(Strip::BusByPath)),
    ZEVO_ROW("System::getVCA", Strip, new (m) Strip(Strip::VCAByPath)),
    ZEVO_ROW("System::getBank", BankLookup, new (m) BankLookup(true)),
    ZEVO_ROW("System::getEventByID", AsyncCommand_system_getEventByID, new (m) AsyncCommand_system_getEventByID()),
    ZEVO_ROW("System::getBusByID", Strip, new (m) Strip(Strip::BusByID)),
    ZEVO_ROW("System::getVCAByID", Strip, new (m) Strip(Strip::VCAByID)),
    ZEVO_ROW("System::getBankByID", BankLookup, new (m) BankLookup(false)),
    ZEVO_ROW("System::setNumListeners", AsyncCommand_system_setNumListeners,
             new (m) AsyncCommand_system_setNumListeners()),
    ZEVO_IGNORED("System::getListenerAttributes"),
    ZEVO_ROW("System::setListenerAttributes", AsyncCommand_system_setListenerAttributes,
             new (m) AsyncCommand_system_setListenerAttributes()),
    ZEVO_ROW("System::setListenerWeight", AsyncCommand_system_setListenerWeight,
             new (m) AsyncCommand_system_setListenerWeight()),
    ZEVO_ROW("System::registerPlugin", AsyncCommand_system_registerPlugin, new (m) AsyncCommand_system_registerPlugin()),
    ZEVO_ROW("System::unregisterPlugin", AsyncCommand_system_unregisterPlugin, new (m) AsyncCommand_system_unregisterPlugin()),
    ZEVO_ROW("System::unloadAll", AsyncCommand_system_unloadAll, new (m) AsyncCommand_system_unloadAll()),
    ZEVO_ROW("System::getBankCount", Values, new (m) Values(Values::BankCount, 0)),
    ZEVO_ROW("System::getBankList", Values, new (m) Values(Values::BankList, 0)),
    ZEVO_ROW("System::getBankListItem", Values, new (m) Values(Values::BankListItem, 0)),
    ZEVO_IGNORED("Bank::getID"),
    ZEVO_IGNORED("Bank::getPath"),
    ZEVO_ROW("Bank::getLoadingState", AsyncCommand_bank_getLoadingState, new (m) AsyncCommand_bank_getLoadingState(0)),
    ZEVO_ROW("Bank::getSampleLoadingState", AsyncCommand_bank_getSampleLoadingState,
             new (m) AsyncCommand_bank_getSampleLoadingState(0)),
    ZEVO_ROW("Bank::loadSampleData", AsyncCommand_bank_loadSampleData, new (m) AsyncCommand_bank_loadSampleData(0)),
    ZEVO_ROW("Bank::unloadSampleData", AsyncCommand_bank_unloadSampleData,
             new (m) AsyncCommand_bank_unloadSampleData(0)),
    ZEVO_ROW("Bank::unload", AsyncCommand_bank_unload, new (m) AsyncCommand_bank_unload(0)),
    ZEVO_ROW("Bank::getEventCount", Values, new (m) Values(Values::EventCount, 0)),
    ZEVO_ROW("Bank::getEventList", Values, new (m) Values(Values::EventList, 0)),
    ZEVO_ROW("Bank::getEventListItem", AsyncCommand_bank_getListItem,
             new (m) AsyncCommand_bank_getListItem(AsyncCommand_bank_getListItem::Event)),
    ZEVO_ROW("Bank::getBusCount", Values, new (m) Values(Values::BusCount, 0)),
    ZEVO_ROW("Bank::getBusList", Values, new (m) Values(Values::BusList, 0)),
    ZEVO_ROW("Bank::getBusListItem", AsyncCommand_bank_getListItem,
             new (m) AsyncCommand_bank_getListItem(AsyncCommand_bank_getListItem::Bus)),
    ZEVO_ROW("Bank::getVCACount", Values, new (m) Values(Values::VCACount, 0)),
    ZEVO_ROW("Bank::getVCAList", Values, new (m) Values(Values::VCAList, 0)),
    ZEVO_ROW("Bank::getVCAListItem", AsyncCommand_bank_getListItem,
             new (m) AsyncCommand_bank_getListItem(AsyncCommand_bank_getListItem::VCA)),
    ZEVO_IGNORED("EventDescription::getID"),
    ZEVO_IGNORED("EventDescription::getPath"),
    ZEVO_IGNORED("EventDescription::getParameterCount"),
    ZEVO_IGNORED("EventDescription::getParameterByIndex"),
    ZEVO_IGNORED("EventDescription::getParameter"),
    ZEVO_ROW("EventDescription::getInstanceCount", Instances, new (m) Instances(0, Instances::Count)),
    ZEVO_ROW("EventDescription::getInstanceList", Instances, new (m) Instances(0, Instances::List)),
    ZEVO_ROW("EventDescription::getInstanceListItem", Instances, new (m) Instances(0, Instances::ListItem)),
    ZEVO_ROW("EventDescription::loadSampleData", AsyncCommand_eventDescription_loadSampleData,
             new (m) AsyncCommand_eventDescription_loadSampleData(0)),
    ZEVO_ROW("EventDescription::unloadSampleData", AsyncCommand_eventDescription_unloadSampleData,
             new (m) AsyncCommand_eventDescription_unloadSampleData(0)),
    ZEVO_ROW("EventDescription::getSampleLoadingState", AsyncCommand_eventDescription_getSampleLoadingState,
             new (m) AsyncCommand_eventDescription_getSampleLoadingState(0)),
    ZEVO_ROW("EventDescription::releaseAllInstances", AsyncCommand_eventDescription_releaseAllInstances,
             new (m) AsyncCommand_eventDescription_releaseAllInstances(0)),
    ZEVO_ROW("EventInstance::getDescription", AsyncCommand_eventInstance_getDescription,
             new (m) AsyncCommand_eventInstance_getDescription(0)),
    ZEVO_ROW("EventInstance::getChannelGroup", AsyncCommand_eventInstance_getChannelGroup,
             new (m) AsyncCommand_eventInstance_getChannelGroup(0)),
    ZEVO_ROW("EventInstance::getParameterCount", Values, new (m) Values(Values::ParameterCount, 0)),
    ZEVO_ROW("EventInstance::getParameterByIndex", AsyncCommand_eventInstance_getParameterByIndex,
             new (m) AsyncCommand_eventInstance_getParameterByIndex(0)),
    ZEVO_ROW("EventInstance::getParameter", AsyncCommand_eventInstance_getParameter,
             new (m) AsyncCommand_eventInstance_getParameter(0)),
    ZEVO_ROW("EventInstance::setParameterValueByIndex", AsyncCommand_eventInstance_setParameterValueByIndex,
             new (m) AsyncCommand_eventInstance_setParameterValueByIndex(0)),
    ZEVO_ROW("EventInstance::setParameterValue", AsyncCommand_eventInstance_setParameterValue,
             new (m) AsyncCommand_eventInstance_setParameterValue(0)),
    ZEVO_IGNORED("EventInstance::getVolume"),
    ZEVO_ROW("EventInstance::setVolume", InstanceValue, new (m) InstanceValue(0, InstanceValue::Volume)),
    ZEVO_IGNORED("EventInstance::getPitch"),
    ZEVO_ROW("EventInstance::setPitch", InstanceValue, new (m) InstanceValue(0, InstanceValue::Pitch)),
    ZEVO_IGNORED("EventInstance::get3DAttributes"),
    ZEVO_ROW("EventInstance::set3DAttributes", AsyncCommand_eventInstance_set3DAttributes,
             new (m) AsyncCommand_eventInstance_set3DAttributes(0)),
    ZEVO_ROW("EventInstance::setListenerMask", InstanceValue, new (m) InstanceValue(0, InstanceValue::ListenerMask)),
    ZEVO_IGNORED("EventInstance::getProperty"),
    ZEVO_ROW("EventInstance::setProperty", InstanceValue, new (m) InstanceValue(0, InstanceValue::Property)),
    ZEVO_ROW("EventInstance::setReverbLevel", InstanceValue, new (m) InstanceValue(0, InstanceValue::ReverbLevel)),
    ZEVO_IGNORED("EventInstance::getPaused"),
    ZEVO_ROW("EventInstance::setPaused", InstanceValue, new (m) InstanceValue(0, InstanceValue::Paused)),
    ZEVO_ROW("EventInstance::stop", AsyncCommand_eventInstance_stop, new (m) AsyncCommand_eventInstance_stop(0, 0)),
    ZEVO_IGNORED("EventInstance::getTimelinePosition"),
    ZEVO_ROW("EventInstance::setTimelinePosition", InstanceValue,
             new (m) InstanceValue(0, InstanceValue::TimelinePosition)),
    ZEVO_IGNORED("EventInstance::getPlaybackState"),
    ZEVO_ROW("EventInstance::triggerCue", AsyncCommand_eventInstance_triggerCue,
             new (m) AsyncCommand_eventInstance_triggerCue(0)),
    ZEVO_IGNORED("ParameterInstance::getDescription"),
    ZEVO_IGNORED("ParameterInstance::getValue"),
    ZEVO_ROW("ParameterInstance::setValue", AsyncCommand_parameterInstance_setValue,
             new (m) AsyncCommand_parameterInstance_setValue(0, 0.0f)),
    ZEVO_IGNORED("Bus::getID"),
    ZEVO_IGNORED("Bus::getPath"),
    ZEVO_ROW("Bus::lockChannelGroup", AsyncCommand_bus_lockChannelGroup, new (m) AsyncCommand_bus_lockChannelGroup(0)),
    ZEVO_ROW("Bus::unlockChannelGroup", AsyncCommand_bus_unlockChannelGroup,
             new (m) AsyncCommand_bus_unlockChannelGroup(0)),
    ZEVO_ROW("Bus::getChannelGroup", AsyncCommand_bus_getChannelGroup, new (m) AsyncCommand_bus_getChannelGroup(0)),
    ZEVO_IGNORED("Bus::getFaderLevel"),
    ZEVO_ROW("Bus::setVolume", BusValue, new (m) BusValue(0, BusValue::Volume)),
    ZEVO_ROW("Bus::setFaderLevel", BusValue, new (m) BusValue(0, BusValue::Volume)),
    ZEVO_IGNORED("Bus::getPaused"),
    ZEVO_ROW("Bus::setPaused", BusValue, new (m) BusValue(0, BusValue::Paused)),
    ZEVO_IGNORED("Bus::getMute"),
    ZEVO_ROW("Bus::setMute", BusValue, new (m) BusValue(0, BusValue::Mute)),
    ZEVO_ROW("Bus::stopAllEvents", AsyncCommand_bus_stopAllEvents, new (m) AsyncCommand_bus_stopAllEvents(0, 0)),
    ZEVO_IGNORED("VCA::getID"),
    ZEVO_IGNORED("VCA::getPath"),
    ZEVO_IGNORED("VCA::getFaderLevel"),
    ZEVO_ROW("VCA::setVolume", AsyncCommand_vca_setVolume, new (m) AsyncCommand_vca_setVolume(0, 0.0f)),
    ZEVO_ROW("VCA::setFaderLevel", AsyncCommand_vca_setVolume, new (m) AsyncCommand_vca_setVolume(0, 0.0f)),
};

#undef ZEVO_ROW
#undef ZEVO_IGNORED

} // namespace

const AsyncCommandParser::Row* AsyncCommandParser::table() { return sParseTable; }

ZEVO_RESULT AsyncCommandParser::findParseEntry(CommandTextCursor* cursor, int* row)
{
    *row = -1;
    while (*cursor->cur == ' ')
        cursor->cur++;
    const char c = *cursor->cur;
    if (c == '\0' || c == '\n' || c == '\r' || c == '#')
        return ZEVO_OK;
    char* name = nullptr;
    ZEVO_CHECK_RESULT(parseField(cursor, &name));
    for (int i = 0; i < ROW_COUNT; i++) {
        if (strcmp(sParseTable[i].name, name) == 0) {
            *row = i;
            return ZEVO_OK;
        }
    }
    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "findParseEntry", "Unknown command '%s'\n", name);
    ZEVO_ASSERT_FAILED("0");
    return ZEVO_ERR_TAG_NOTFOUND;
}

ZEVO_RESULT AsyncCommandParser::parseLine(char* line, uint32_t version, DynamicArray<uint8_t>* commands,
                                          int* parseCode)
{
    CommandTextCursor cursor = { line };
    int row = -1;
    ZEVO_CHECK_RESULT(findParseEntry(&cursor, &row));
    if (row < 0 || !sParseTable[row].routine)
        return ZEVO_OK;
    const int before = commands->count();
    ZEVO_CHECK_RESULT(sParseTable[row].routine(this, &cursor, version, commands));
    if (commands->count() > before)
        *parseCode = row;
    return ZEVO_OK;
}

ZEVO_RESULT AsyncCommandParser::appendCommand(Construct construct, int size, DynamicArray<uint8_t>* commands,
                                              uint32_t version, CommandTextCursor* cursor)
{
    const int at = commands->count();
    const int needed = at + size;
    if (commands->capacity() < needed) {
        int capacity = commands->capacity() + commands->capacity() / 2;
        if (capacity < needed)
            capacity = needed;
        if (capacity < 64)
            capacity = 64;
        ZEVO_CHECK_RESULT(commands->reserve(capacity));
    }
    ZEVO_CHECK_RESULT(commands->resize(needed));
    void* memory = commands->data() + at;
    memset(memory, 0, (size_t)size);
    AsyncCommand* command = construct(memory);
    command->commandSize = size;
    return cursor ? ZEVO_TRACE(command->parseArgumentsForVersion(version, cursor)) : ZEVO_OK;
}

} // namespace Zevo
