// Engine groups of tests that make a group through the public entry and then look inside it.
#pragma once

#include "zevo.h"
#include "zevo_channelgroupi.h"

namespace ZevoTest {

/// Makes a group with System::createChannelGroup and gives the engine group behind its handle.
inline ZEVO_RESULT createEngineGroup(Zevo::System* system, const char* name, Zevo::ChannelGroupI** group)
{
    Zevo::ChannelGroup* handle = nullptr;
    const ZEVO_RESULT result = system->createChannelGroup(name, &handle);
    return result == ZEVO_OK ? Zevo::ChannelGroupI::validate(handle, group, nullptr) : result;
}

} // namespace ZevoTest
