// The shared tail of the forwarding observers: ids as the command values take them, and one call that builds
// a command on the stack and hands it to the link.
#pragma once

#include "zevo_liveupdate.h"
#include "zevo_liveupdate_commands.h"
#include "zevo_liveupdate_observers.h"

namespace Zevo {
namespace Forwarding {

/// An id as a handle value takes it: sent unchanged, resolved only by the receiver.
struct SentId
{
    ZEVO_GUID value;
    const ZEVO_GUID& id() const { return value; }
};

inline SentId sent(const ZEVO_GUID& id) { return SentId { id }; }

/// An id as a mix-in value of family handle H takes it.
template <typename H> MixinValue<H> mixin(const ZEVO_GUID& id) { return MixinValue<H>(id, nullptr); }

/// A property of an owner, by the owner's id and the property index.
inline PropertyHandle property(const ZEVO_GUID& owner, int index) { return PropertyHandle(owner, nullptr, index); }

/// Texts are never missing on the wire: an absent text is sent as the empty one.
inline const char* text(const char* value) { return value ? value : ""; }

/// Builds command C from `values` and sends it (or drops it while the link is paused).
template <typename C, typename... A> ZEVO_RESULT send(LiveUpdate* liveUpdate, const A&... values)
{
    C command(values...);
    return liveUpdate->sendCommand(&command);
}

} // namespace Forwarding
} // namespace Zevo
