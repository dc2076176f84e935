// The live-update command type table: the type index that travels in a packet header names a slot, and
// the slot's descriptor knows its command class's size and builds an empty command in caller memory.
#pragma once

#include "zevo_common.h"

#include <new>

namespace Zevo {

class LiveUpdateCommand;

class LiveUpdateCommandType
{
public:
    virtual ~LiveUpdateCommandType() = default;
    virtual uint32_t sizeOf() const = 0;
    /// Builds a default command of the class in `memory`; null memory builds nothing and gives null.
    virtual LiveUpdateCommand* create(void* memory) const = 0;
};

/// The descriptor of command class `C`.
template <typename C> class LiveUpdateCommandTypeOf : public LiveUpdateCommandType
{
public:
    uint32_t sizeOf() const override { return (uint32_t)sizeof(C); }
    LiveUpdateCommand* create(void* memory) const override { return memory ? new (memory) C() : nullptr; }
    static const LiveUpdateCommandType* instance()
    {
        static const LiveUpdateCommandTypeOf sInstance;
        return &sInstance;
    }
};

/// The number of slots, which is also the command count a connection announces.
int32_t liveUpdateCommandTypeCount();
/// The descriptor in `index`'s slot; null for an empty slot or an index outside the table.
const LiveUpdateCommandType* liveUpdateCommandType(int32_t index);
/// The first slot holding `type`, -1 when none does.
int32_t findLiveUpdateCommandType(const LiveUpdateCommandType* type);

} // namespace Zevo
