#pragma once

#include <QList>
#include <QUuid>

class ManagedObject;

// The captured data of a profiler session, as far as packaging needs it.
class ProfilerSessionData
{
public:
    // The ids under which the session's captured data is stored: its recorded events and buses.
    // Until the profiler reads its capture format none are known, so packaging a selection takes
    // no events of the sessions (their assets and banks are then not included).
    static QList<QUuid> modelIds(const ManagedObject* session);
};
