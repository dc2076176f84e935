// Builds the bus instances of the playback core and takes an event's tracks apart again; the playback system
// files them, counts the references to global ones and defers the end of a global one that still sounds.
#pragma once

#include "zevo_instance_repository.h"
#include "zevo_sarnel.h"

namespace Zevo {

class BusInstance;
class BusModel;
class PlaybackSystem;

class BusInstanceFactory
{
public:
    BusInstanceFactory(PlaybackSystem* playback, InstanceRepository<BusInstance>* repository)
        : mPlayback(playback)
        , mRepository(repository)
    {
    }
    BusInstanceFactory(const BusInstanceFactory&) = delete;
    BusInstanceFactory& operator=(const BusInstanceFactory&) = delete;

    /// Builds the instance of (model, index) with its output, files it and hands it out with one reference.
    ZEVO_RESULT createBusInstance(BusModel* model, int index, BusInstance** out);
    /// Destroys a non-global bus at once, after the tracks routed into it.
    ZEVO_RESULT destroyBusInstance(BusInstance* instance);

private:
    ZEVO_RESULT build(BusModel* model, int index, BusInstance** out);

    PlaybackSystem* mPlayback;
    InstanceRepository<BusInstance>* mRepository;
    /// The buses being built, outermost first: a bus's outputs and the returns its sends feed are built inside
    /// its own building, deeper than any routing a bank can hold.
    struct Building
    {
        ZEVO_GUID id;
        int index;
    };
    static const int MaxDepth = 64;
    Building mBuilding[MaxDepth];
    int mDepth = 0;
};

} // namespace Zevo
