// Objects held by the code that made them (the event runtime's groups, units, sounds and its engine instance),
// which hands them to a game to read and adjust: the public calls that would free, detach or move one refuse it
// with ZEVO_ERR_INVALID_HANDLE, as the master group is refused, unless its maker makes the call inside a
// MakerCall scope.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class System;
class ChannelGroup;
class DSP;
class Sound;

namespace Held {

/// Marks an object as held (or lets go of it); the handle must be valid.
ZEVO_RESULT hold(System* system, bool held);
ZEVO_RESULT hold(ChannelGroup* group, bool held);
ZEVO_RESULT hold(DSP* unit, bool held);
ZEVO_RESULT hold(Sound* sound, bool held);

/// The maker's own calls on the thread, for the scope: held objects are not refused to them.
class MakerCall
{
public:
    MakerCall();
    ~MakerCall();
    MakerCall(const MakerCall&) = delete;
    MakerCall& operator=(const MakerCall&) = delete;
};

/// A game's code called by the maker (its callbacks), for the scope: the maker's calls around it do not count.
class GameCall
{
public:
    GameCall();
    ~GameCall();
    GameCall(const GameCall&) = delete;
    GameCall& operator=(const GameCall&) = delete;

private:
    int mDepth;
};

/// True when a call that would free, detach or move an object held so is refused on this thread.
bool refused(bool held);

} // namespace Held

} // namespace Zevo
