// Reading command records back from capture text: each record reads its fields in the order and the forms
// in which it prints them.
#include "zevo_asynccommand_impl.h"

#include "zevo_parse.h"

namespace Zevo {

#define ZEVO_READ(call)                                                                                      \
    do {                                                                                                     \
        if (mResult == ZEVO_OK)                                                                              \
            mResult = call;                                                                                  \
    } while (0)

ArgumentReader& ArgumentReader::u(uint32_t* value)
{
    ZEVO_READ(parseUInt(mCursor, value));
    return *this;
}
ArgumentReader& ArgumentReader::i(int32_t* value)
{
    ZEVO_READ(parseInt(mCursor, value));
    return *this;
}
ArgumentReader& ArgumentReader::f(float* value)
{
    ZEVO_READ(parseFloat(mCursor, value));
    return *this;
}
ArgumentReader& ArgumentReader::b(uint8_t* value)
{
    bool flag = false;
    ZEVO_READ(parseBool(mCursor, &flag));
    if (mResult == ZEVO_OK)
        *value = flag ? 1 : 0;
    return *this;
}
ArgumentReader& ArgumentReader::s(char* buffer, int size)
{
    ZEVO_READ(parseString(mCursor, buffer, size));
    return *this;
}
ArgumentReader& ArgumentReader::g(ZEVO_GUID* value)
{
    ZEVO_READ(parseGuid(mCursor, value));
    return *this;
}
ArgumentReader& ArgumentReader::p(void** value)
{
    ZEVO_READ(parsePointer(mCursor, value));
    return *this;
}
ArgumentReader& ArgumentReader::attributes(ZEVO_3D_ATTRIBUTES* value)
{
    ZEVO_READ(parse3DAttributes(mCursor, &value->position, &value->velocity, &value->forward, &value->up));
    return *this;
}

#undef ZEVO_READ

// System

ZEVO_RESULT AsyncCommand_system_getEventByID::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).g(&mID).u(&mDescription).result();
}
ZEVO_RESULT AsyncCommand_system_loadBankFile::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).s(mFilename, MAX_BUFFER_SIZE).u(&mFlags).u(&mBank).result();
}
ZEVO_RESULT AsyncCommand_system_setNumListeners::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).i(&mCount).result();
}
ZEVO_RESULT AsyncCommand_system_setListenerAttributes::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).i(&mListener).attributes(&mAttributes).result();
}
ZEVO_RESULT AsyncCommand_system_setListenerAttributes::parseArgumentsForVersion(uint32_t version,
                                                                                CommandTextCursor* cursor)
{
    if (version > 0x105FFu)
        return parseArguments(cursor);
    mListener = 0;
    return ArgumentReader(cursor).attributes(&mAttributes).result();
}
ZEVO_RESULT AsyncCommand_system_setListenerWeight::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).i(&mListener).f(&mWeight).result();
}
ZEVO_RESULT AsyncCommand_system_getStripByID::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).g(&mID).u(&mHandleOut).result();
}

// Bank

ZEVO_RESULT AsyncCommand_bank_getLoadingState::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).i(&mState).result();
}
ZEVO_RESULT AsyncCommand_bank_getSampleLoadingState::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).i(&mState).result();
}

// Event description, event instance, parameter

ZEVO_RESULT AsyncCommand_eventDescription_createInstance::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).u(&mInstance).result();
}
ZEVO_RESULT AsyncCommand_eventInstance_stop::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).i(&mMode).result();
}
ZEVO_RESULT AsyncCommand_eventInstance_set3DAttributes::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).attributes(&mAttributes).result();
}
ZEVO_RESULT AsyncCommand_eventInstance_setValue::parseArguments(CommandTextCursor* cursor)
{
    ArgumentReader read(cursor);
    read.u(&mHandle);
    switch (mKind) {
    case Volume:
    case Pitch: read.f(&mValue); break;
    case Paused: {
        uint8_t paused = 0;
        read.b(&paused);
        mBits = paused;
        break;
    }
    case ListenerMask: read.u(&mBits); break;
    case Property:
    case ReverbLevel: read.i(&mIndex).f(&mValue); break;
    case TimelinePosition: read.i(&mIndex); break;
    }
    return read.result();
}
ZEVO_RESULT AsyncCommand_eventInstance_getDescription::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).u(&mDescription).result();
}
ZEVO_RESULT AsyncCommand_eventInstance_getParameter::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).s(mName, MAX_BUFFER_SIZE).u(&mParameter).result();
}
ZEVO_RESULT AsyncCommand_eventInstance_setParameterValue::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).s(mName, MAX_BUFFER_SIZE).f(&mValue).result();
}
ZEVO_RESULT AsyncCommand_parameterInstance_setValue::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).f(&mValue).result();
}

// Bus and VCA

ZEVO_RESULT AsyncCommand_bus_setValue::parseArguments(CommandTextCursor* cursor)
{
    ArgumentReader read(cursor);
    read.u(&mHandle);
    if (mKind == Volume)
        read.f(&mVolume);
    else
        read.b(&mFlag);
    return read.result();
}
ZEVO_RESULT AsyncCommand_bus_stopAllEvents::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).i(&mMode).result();
}
ZEVO_RESULT AsyncCommand_bus_getChannelGroup::parseArguments(CommandTextCursor* cursor)
{
    void* group = nullptr;
    const ZEVO_RESULT result = ArgumentReader(cursor).u(&mHandle).p(&group).result();
    mChannelGroup = (ChannelGroup*)group;
    return result;
}
ZEVO_RESULT AsyncCommand_vca_setVolume::parseArguments(CommandTextCursor* cursor)
{
    return ArgumentReader(cursor).u(&mHandle).f(&mVolume).result();
}

} // namespace Zevo
