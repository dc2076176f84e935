// The handle tests' graph with a transition region #110 on timeline #83 and a controller #94 (whose own curve
// is #94), for the marker, region and transition timeline operations.
#pragma once

#include "mixer_graph.h"

#include "zevo_curvemodel.h"
#include "zevo_timelinemodel.h"

namespace HandleTest {

struct TimelineGraph : MixerGraph
{
    TransitionRegionHandle region;
    ControllerHandle controller;

    TimelineGraph()
    {
        if (!rt.ready())
            return;
        EXPECT_EQ(timeline.createTransitionRegion(guid(110), &region), ZEVO_OK);
        EXPECT_EQ(rt.m->createController(guid(94), guid(94), &controller), ZEVO_OK);
    }
    TimelineModel* timelineModel() { return find<TimelineModel>(guid(83)); }
    /// The region record of `id` on the timeline, or null.
    TransitionRegion* regionModel(uint32_t id)
    {
        KeyedRecord<TimelineModel, TransitionRegion> info;
        TransitionRegionHandle h(guid(83), rt.lookup(), guid(id));
        return h.find(&info) == ZEVO_OK ? info.record : nullptr;
    }
    /// The ids of the timeline's regions in list order.
    std::vector<uint32_t> regionOrder()
    {
        std::vector<uint32_t> out;
        TimelineModel* t = timelineModel();
        for (LinkedListNode* n = t->mTransitionRegions.getNext(); n != &t->mTransitionRegions; n = n->getNext())
            out.push_back(guidWord(static_cast<TransitionRegion*>(n->getData())->mID, 1));
        return out;
    }
};

} // namespace HandleTest
