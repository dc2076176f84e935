#include "EventModelClasses.h"

#include "AutomationModelClasses.h"
#include "EffectModelClasses.h"
#include "Model/ADSRModulator.h"
#include "Model/AutopitchModulator.h"
#include "Model/BuiltInParameters.h"
#include "Model/Event.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/EventMixer.h"
#include "Model/EventSound.h"
#include "Model/FadeCurve.h"
#include "Model/GroupTrack.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/MultiSound.h"
#include "Model/ParameterCondition.h"
#include "Model/ParameterProperty.h"
#include "Model/PlayPercentage.h"
#include "Model/PropertyValueCheck.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotGroup.h"
#include "Model/SnapshotModule.h"
#include "Model/SnapshotTrack.h"
#include "Model/Sound.h"
#include "Model/SoundScatterer.h"
#include "Model/Timeline.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionSounds.h"
#include "Model/TransitionTimeline.h"
#include "Model/UserProperty.h"
#include "ModelManager.h"
#include "Profiler/ProfilerFolder.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerTrack.h"
#include "ProfilerSession.h"

void registerEventModelClasses()
{
    static const bool registered = [] {
        registerAutomationModelClasses();
        // An event's tracks hold effects, the spatialisers among them; the effect classes are
        // registered there once, as listing any here again would register it twice.
        registerEffectModelClasses();
        for (const QMetaObject* meta : { &Event::staticMetaObject, &EventMixer::staticMetaObject,
                 &EventMixerGroup::staticMetaObject, &EventMixerMaster::staticMetaObject,
                 &EventMixerReturn::staticMetaObject, &GroupTrack::staticMetaObject,
                 &MasterTrack::staticMetaObject, &ReturnTrack::staticMetaObject, &MarkerTrack::staticMetaObject,
                 &Timeline::staticMetaObject, &DistanceParameter::staticMetaObject,
                 &AngleParameter::staticMetaObject, &DirectionParameter::staticMetaObject,
                 &ElevationParameter::staticMetaObject, &EventOrientationParameter::staticMetaObject,
                 &ParameterCondition::staticMetaObject, &EventAutomatableProperties::staticMetaObject,
                 &UserProperty::staticMetaObject, &NamedMarker::staticMetaObject, &ProfilerRecordingMarker::staticMetaObject, &ProfilerSession::staticMetaObject, &TempoMarker::staticMetaObject,
                 &SustainPoint::staticMetaObject, &LoopRegion::staticMetaObject, &SingleSound::staticMetaObject,
                 &ProgrammerSound::staticMetaObject, &FadeCurve::staticMetaObject,
                 &ADSRModulator::staticMetaObject, &AutopitchModulator::staticMetaObject,
                 &Snapshot::staticMetaObject, &MultiSound::staticMetaObject, &PlayPercentage::staticMetaObject,
                 &SoundScatterer::staticMetaObject, &EventSound::staticMetaObject,
                 &TransitionMarker::staticMetaObject, &TransitionRegion::staticMetaObject,
                 &TransitionTimeline::staticMetaObject, &TransitionSourceSound::staticMetaObject,
                 &TransitionDestinationSound::staticMetaObject, &TransitionSourceFadeOutCurve::staticMetaObject,
                 &TransitionDestinationFadeInCurve::staticMetaObject, &SnapshotTrack::staticMetaObject,
                 &SnapshotMasterTrack::staticMetaObject, &SnapshotGroup::staticMetaObject,
                 &SnapshotList::staticMetaObject, &SnapshotModule::staticMetaObject, &ProfilerTrack::staticMetaObject,
                 &ProfilerGraph::staticMetaObject, &ProfilerFolder::staticMetaObject,
                 &ProfilerSessionFolder::staticMetaObject })
            ModelManager::registerManagedObjectMetaObject(meta);
        qRegisterMetaType<Event*>();
        qRegisterMetaType<Module*>();
        qRegisterMetaType<Sound*>();
        qRegisterMetaType<Marker*>();
        qRegisterMetaType<MarkerTrack*>();
        qRegisterMetaType<AudioTrack*>();
        qRegisterMetaType<FadeCurve*>();
        qRegisterMetaType<ParameterCondition*>();
        qRegisterMetaType<NamedMarker*>();
        qRegisterMetaType<TransitionTimeline*>();
        qRegisterMetaType<ParameterProperty*>();
        qRegisterMetaType<Snapshot*>();
        qRegisterMetaType<SnapshotTrack*>();
        // Times and positions have no descriptor to bound them. A timeline holds positions of up to a
        // day (the runtime counts them in 32-bit samples); an instrument off a timeline or an automation
        // point may sit on a parameter's axis, which may go below zero and is counted in floats, whose
        // whole units part at 2^24. Lengths are never below zero.
        constexpr double LongestTimeline = 24.0 * 60.0 * 60.0;
        constexpr double LongestAxis = 16777216.0;
        setStoredValueRange(QStringLiteral("Module"), "start", { true, -LongestAxis, LongestAxis });
        // An instrument on a timeline starts inside it.
        setStoredValueRangeThrough(QStringLiteral("Module"), "start", "parameter", QStringLiteral("Timeline"), { true, 0.0, LongestTimeline });
        setStoredValueRange(QStringLiteral("Module"), "length", { true, 0.0, LongestAxis });
        setStoredValueRange(QStringLiteral("AutomationPoint"), "position", { true, -LongestAxis, LongestAxis });
        setStoredValueRange(QStringLiteral("Marker"), "position", { true, 0.0, LongestTimeline });
        setStoredValueRange(QStringLiteral("Region"), "length", { true, 0.0, LongestTimeline });
        setStoredValueRange(QStringLiteral("TransitionTimeline"), "length", { true, 0.0, LongestTimeline });
        // Every object file read from now on has its values checked against the model.
        installLoadedValueCheck();
        return true;
    }();
    (void)registered;
}
