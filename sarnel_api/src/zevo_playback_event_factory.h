// Builds a playing event instance from its model with everything it needs before it can start (its container,
// input bus, master track and track buses, content and snapshot instance), and takes it apart again.
#pragma once

#include "zevo_sarnel.h"

namespace Zevo {

class EventInstance;
class EventModel;
class PlaybackSystem;

class EventInstanceFactory
{
public:
    explicit EventInstanceFactory(PlaybackSystem* playback)
        : mPlayback(playback)
    {
    }
    EventInstanceFactory(const EventInstanceFactory&) = delete;
    EventInstanceFactory& operator=(const EventInstanceFactory&) = delete;

    /// Builds the instance of `model` with instance index `index`, nested in `parent` when given; a failure
    /// leaves nothing behind.
    ZEVO_RESULT createEventInstance(EventModel* model, int index, EventInstance* parent, EventInstance** out);
    /// Closes the instance's instruments, reports its end, and frees it with its tracks and its input bus
    /// reference.
    ZEVO_RESULT destroyEventInstance(EventInstance* instance);

private:
    PlaybackSystem* mPlayback;
};

} // namespace Zevo
