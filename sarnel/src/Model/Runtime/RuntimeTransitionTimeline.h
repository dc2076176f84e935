#pragma once

#include "RuntimeParameter.h"

// The twin of a transition timeline. Stand-in until the runtime bridge builds transition
// timelines: it keeps the length, lead-in and lead-out in seconds and its links to the
// owner's and the event's twins, and creates nothing.
class RuntimeTransitionTimeline : public RuntimeParameter
{
    Q_OBJECT
public:
    RuntimeTransitionTimeline(const QUuid& id, QObject* owner)
        : RuntimeParameter(id, owner)
    {
        registerLink("owner", mOwner);
        registerLink("event", mEvent);
    }

    RuntimeLinkTo<RuntimeObject> mOwner;
    RuntimeLinkTo<RuntimeObject> mEvent;

    double length() const { return mLength; }
    void setLength(double seconds) { mLength = seconds; }
    double leadInLength() const { return mLeadIn; }
    void setLeadInLength(double seconds) { mLeadIn = seconds; }
    double leadOutLength() const { return mLeadOut; }
    void setLeadOutLength(double seconds) { mLeadOut = seconds; }

private:
    double mLength = 0.0;
    double mLeadIn = 0.0;
    double mLeadOut = 0.0;
};
