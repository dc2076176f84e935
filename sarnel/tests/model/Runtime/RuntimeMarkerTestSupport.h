#pragma once

// Marker twins a test makes on an event's runtime timeline, kept alive by the test and destroyed newest first.
#include "Model/Event.h"
#include "Model/Runtime/RuntimeMarker.h"
#include "Model/Runtime/RuntimeTimeline.h"

#include <QUuid>

#include <memory>
#include <vector>

class MarkerTwins
{
public:
    ~MarkerTwins() { clear(); }

    template <typename T> T* make(Event* event, RuntimeTimeline* timeline, double position, double length)
    {
        auto made = std::make_unique<T>(QUuid::createUuid(), event);
        made->setPosition(position);
        made->setLength(length);
        made->mTimeline.setTarget(timeline);
        T* twin = made.get();
        mMarkers.push_back(std::move(made));
        return twin;
    }

    void clear()
    {
        while (!mMarkers.empty())
            mMarkers.pop_back();
    }

private:
    std::vector<std::unique_ptr<RuntimeMarker>> mMarkers;
};
