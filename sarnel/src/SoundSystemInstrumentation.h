#pragma once

#include "zevo_common.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class ManagedObject;
class SoundSystem;

namespace Zevo {
struct EventMonitoringData;
}

// Playback progress of the project's sounds, from the runtime's event records: for every sound
// that a playing, unpaused instance plays, the position ÷ length of each of its plays. Rebuilt
// from scratch by every record; the event editor's instrument widgets repaint on the signal and
// read the list while painting.
class SoundSystemInstrumentation : public QObject
{
    Q_OBJECT
public:
    explicit SoundSystemInstrumentation(SoundSystem* soundSystem);

    ZEVO_RESULT processEventData(const Zevo::EventMonitoringData& data);
    // The sound's current progress values; empty while it does not play.
    QList<double> instrumentMonitoring(const ManagedObject* sound) const;

signals:
    // Once per record for every sound that played before it or plays now.
    void instrumentMonitoringChanged(ManagedObject* sound);

private:
    struct Progress
    {
        QPointer<ManagedObject> sound; // so that a sound deleted meanwhile is not announced
        QList<double> values;
    };

    SoundSystem* mSoundSystem;
    QHash<const ManagedObject*, Progress> mProgress;
};
