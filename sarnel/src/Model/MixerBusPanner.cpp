/*
 * Works out what a bus's panner puts out and whether the panner is active, and passes both to its
 * runtime twin. updateOutputFormat derives the output format and the pan mode when a format
 * override or the sound system's speaker format changes. updateActiveState follows changes of
 * format, mode and the settings that matter to it. The two share mPanMode, which the first writes
 * and the verdict reads. Both are put off while a load runs, whereas joining or leaving
 * relationship destinations are judged at once. initialized has to run first, since it makes the
 * twin and the connections.
 */
#include "MixerBusPanner.h"

#include "DeferredLoadWork.h"
#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/AnglePropertyDescriptor.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FlagsPropertyDescriptor.h"
#include "Model/MixerBus.h"
#include "Model/MixerMaster.h"
#include "Model/MixerStrip.h"
#include "Model/NumericPropertyDescriptor.h"
#include "Model/Runtime/RuntimeBuiltInParameterMap.h"
#include "Model/Runtime/RuntimeBusPanner.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "SchemaNameMatch.h"
#include "SoundSystem.h"

namespace {

// The stereo pan: -100 (left) to 100 (right), with a flat stretch that holds the centre.
class PanPropertyDescriptor : public FloatPropertyDescriptor
{
public:
    PanPropertyDescriptor()
        : FloatPropertyDescriptor(QStringLiteral("Pan"), 0.0f, std::make_shared<LinearCurveStrategy>(-100.0f, 100.0f),
            Additive)
    {
        addControlCurvePoint(0.0f);
        setOriginValue(0.0f);
    }
};

// Static because the descriptor table keeps working from the address of this list, which therefore
// has to outlive the call.
const FlagsPropertyDescriptor::FlagNames& speakerNames()
{
    static const FlagsPropertyDescriptor::FlagNames names {
        { MixerBusPanner::FrontLeft, QStringLiteral("Front Left") },
        { MixerBusPanner::FrontRight, QStringLiteral("Front Right") },
        { MixerBusPanner::Centre, QStringLiteral("Center") },
        { MixerBusPanner::LFE, QStringLiteral("LFE") },
        { MixerBusPanner::SurroundLeft, QStringLiteral("Surround Left") },
        { MixerBusPanner::SurroundRight, QStringLiteral("Surround Right") },
        { MixerBusPanner::BackLeft, QStringLiteral("Back Left") },
        { MixerBusPanner::BackRight, QStringLiteral("Back Right") },
    };
    return names;
}

// Built on the first call and used for each panner's descriptor set as well as for
// sharedValueCurve, so the descriptors hold nothing that belongs to a single panner.
const PropertyDescriptorSet::DescriptorTable& pannerDescriptors()
{
    static const PropertyDescriptorSet::SharedTable table({
        { "stereoPan", new PanPropertyDescriptor },
        { "surroundPanDirection",
            new AnglePropertyDescriptor(
                QStringLiteral("Surround Direction"), 0.0f, MixerBusPanner::directionCurve(), Additive) },
        { "surroundPanExtent",
            new AnglePropertyDescriptor(
                QStringLiteral("Surround Extent"), 360.0f, MixerBusPanner::extentCurve(), Maximum) },
        { "surroundLFELevel",
            new DecibelPropertyDescriptor(QStringLiteral("LFE Level"), 0.0f,
                MixerStrip::volumeDescriptor()->valueCurve(), DecibelAdditive) },
        // The descriptor offers "Distributed" first although new panners store "L + R".
        { "stereoToSurroundPanMode",
            new EnumPropertyDescriptor(QStringLiteral("Surround-Stereo Mode"), 0,
                { QStringLiteral("Distributed"), QStringLiteral("L + R") }) },
        { "surroundStereoSeparation",
            new AnglePropertyDescriptor(
                QStringLiteral("Stereo Width"), 60.0f, MixerBusPanner::widthCurve(), Additive) },
        { "surroundStereoAxis",
            new AnglePropertyDescriptor(
                QStringLiteral("Stereo Axis"), 0.0f, MixerBusPanner::directionCurve(), Additive) },
        { "enabledSurroundSpeakers",
            new FlagsPropertyDescriptor(QStringLiteral("Enabled Speakers"), 255u, &speakerNames()) },
        { "LFEUpmixEnabled", new BoolPropertyDescriptor(QStringLiteral("LFE Upmix Enabled"), false) },
    });
    return table.table();
}

// The DSP parameter of the panner's twin that a setting drives; -1 for none.
int pannerParameter(const char* setting)
{
    return RuntimeBuiltInParameterMap::pannerPropertyIndex(QLatin1String(setting));
}

// Maps -1 to -limit, 0 to 0 and 1 to limit: with a limit of 180, an input of 0.5 gives 90.
CurveStrategyPointer symmetricCurve(float limit)
{
    return std::make_shared<LinearPiecewiseCurveStrategy>(
        std::map<float, float> { { -1.0f, -limit }, { 0.0f, 0.0f }, { 1.0f, limit } }, 2);
}

// Without a project sound system a surround output pans in surround.
int panModeWithoutDevice(int format)
{
    // The results are the pan modes isActiveWith switches on: 1 judges the stereo pan, 2 the
    // surround settings, and 0 no setting at all.
    if (format == MixerEffect::Stereo)
        return 1;
    return format >= MixerEffect::Surround ? 2 : 0;
}

} // namespace

CurveStrategyPointer MixerBusPanner::directionCurve()
{
    // Made on first use and then shared, so callers get the same curve object as the descriptors.
    static const CurveStrategyPointer curve = symmetricCurve(180.0f);
    return curve;
}

CurveStrategyPointer MixerBusPanner::extentCurve()
{
    static const CurveStrategyPointer curve
        = std::make_shared<LinearPiecewiseCurveStrategy>(std::map<float, float> { { 0.0f, 0.0f }, { 1.0f, 360.0f } }, 2);
    return curve;
}

CurveStrategyPointer MixerBusPanner::widthCurve()
{
    static const CurveStrategyPointer curve = symmetricCurve(180.0f);
    return curve;
}

CurveStrategyPointer MixerBusPanner::panCurve()
{
    static const CurveStrategyPointer curve = symmetricCurve(100.0f);
    return curve;
}

MixerBus* MixerBusPanner::bus() const
{
    // Null while the panner has no bus.
    return relationshipDestinations<MixerBus>(QByteArrayLiteral("bus")).value(0);
}

int MixerBusPanner::computeOutputFormat() const
{
    // Exactly the project's master: an event's master bus derives its format like any bus.
    const MixerBus* own = bus();
    // Comparing meta-objects leaves out classes derived from MixerMaster, which a qobject_cast
    // would let through. The test comes before the override, so an override stored on the project
    // master's panner does not change its output format.
    if (own && own->metaObject() == &MixerMaster::staticMetaObject)
        return Surround;
    if (isOutputFormatOverridden())
        return overridingOutputFormat();
    const int format = inputFormat();
    // Only the automatic format is capped at Surround; an overriding format is returned above as
    // it is stored.
    return format >= Surround ? int(Surround) : format;
}

int MixerBusPanner::computePanMode() const
{
    // An output overridden to Surround pans in surround whatever the device.
    if (isOutputFormatOverridden() && overridingOutputFormat() == Surround)
        return 2;
    // The mode follows the output format, not the input: a surround input overridden to stereo is
    // looked up as stereo.
    const int format = computeOutputFormat();
    if (const SoundSystem* sound = soundSystemForObject(this))
        return sound->pannerFormatForChannelFormat(format);
    return panModeWithoutDevice(format);
}

bool MixerBusPanner::holdsDefault(const char* name) const
{
    // A property the panner does not have counts as default, so it cannot make the panner active.
    const ManagedProperty* own = property(name);
    return !own || own->value() == own->description()->defaultValue;
}

bool MixerBusPanner::isActive() const
{
    return isActiveWith(nullptr, nullptr);
}

// Decides whether the panner has work to do, cheapest reason first: a joining destination, then
// stored destinations, then a format change, then settings away from their defaults. The last step
// reads mPanMode, so the mode has to be current before this is called.
bool MixerBusPanner::isActiveWith(const ManagedObject* joining, const ManagedObject* leaving) const
{
    if (joining)
        return true;
    // Every stored destination counts, also one not loaded yet or outside the graph for now.
    for (const char* name : { "automationTracks", "modulators", "snapshotProperties" }) {
        const ManagedRelationship* held = relationship(name);
        if (!held)
            continue;
        const QList<ManagedObject*> destinations = held->destinations(false);
        // The leaving object is subtracted whether or not it is still listed. One modulator that
        // is leaving but listed gives 1 > 1, so it no longer counts; with a second one, 2 > 1
        // keeps the panner active.
        if (destinations.size() > destinations.count(const_cast<ManagedObject*>(leaving)))
            return true;
    }
    // Converting between formats is work in itself, even with each setting at its default.
    if (inputFormat() != computeOutputFormat())
        return true;
    switch (mPanMode) {
    case 0:
        return false;
    case 1:
        return !holdsDefault("stereoPan");
    case 2:
        // Direction, axis, width and the stereo spread change nothing on their own.
        return !(holdsDefault("surroundPanExtent") && holdsDefault("surroundLFELevel")
            && holdsDefault("enabledSurroundSpeakers") && holdsDefault("LFEUpmixEnabled"));
    // A mode not known here, such as one a sound system might return, counts as active rather than
    // dropping the panner's work.
    default:
        return true;
    }
}

int MixerBusPanner::speakerFlag(int index)
{
    // Index 2 gives 4, the third bit; -1 or 8 gives NoSpeaker instead of a shift out of range.
    return index >= 0 && index < 8 ? 1 << index : int(NoSpeaker);
}

void MixerBusPanner::setSurroundPan(float angle, float radius)
{
    // The radius goes into the extent setting unchanged, after the direction.
    setSurroundPanDirection(angle);
    setSurroundPanExtent(radius);
}

CurveStrategyPointer MixerBusPanner::sharedValueCurve(const QByteArray& name)
{
    const auto& table = pannerDescriptors();
    const auto found = table.find(name);
    // An unknown name or a descriptor that is not numeric ends in a null curve, so callers have to
    // check the result.
    auto* numeric = found != table.end() ? qobject_cast<NumericPropertyDescriptor*>(found->second) : nullptr;
    return numeric ? numeric->valueCurve() : CurveStrategyPointer();
}

void MixerBusPanner::updateActiveState()
{
    // Reading a panner replays each of its settings: it is judged once when the load ends.
    if (DeferredLoadWork::defer(
            this, [](QObject* panner) { static_cast<MixerBusPanner*>(panner)->updateActiveState(); })) {
        if (auto* twin = qobject_cast<RuntimeBusPanner*>(runtimeEffect()))
            twin->awaitJudgement();
        return;
    }
    applyActiveState(nullptr, nullptr);
}

// Never deferred: joining and leaving describe only the event being announced, and a later run
// could no longer tell which object was on its way in or out.
void MixerBusPanner::applyActiveState(const ManagedObject* joining, const ManagedObject* leaving)
{
    auto* twin = qobject_cast<RuntimeBusPanner*>(runtimeEffect());
    // There is no twin before initialized has made one, and nothing to update then.
    if (!twin)
        return;
    twin->setActive(isActiveWith(joining, leaving));
    twin->updateValidity();
}

void MixerBusPanner::updateOutputFormat()
{
    // Both format settings of a panner read from a file ask for this: once when the load ends.
    if (DeferredLoadWork::defer(
            this, [](QObject* panner) { static_cast<MixerBusPanner*>(panner)->updateOutputFormat(); }))
        return;
    const int mode = computePanMode();
    if (mode != mPanMode) {
        // Stored before the signal, because panModeChanged is connected to updateActiveState,
        // which judges by mPanMode.
        mPanMode = mode;
        emit panModeChanged(mode);
    }
    if (RuntimeEffect* twin = runtimeEffect()) {
        // Written even when the mode has not changed. mPanMode starts at 2, so a panner whose
        // first computed mode is 2 emits nothing, yet its twin still has to receive the value.
        twin->setPropertyValue(QStringLiteral("mode"), mode);
        // Only a sound system can translate the format into a speaker layout; without one the twin
        // keeps the layout it has.
        if (const SoundSystem* sound = soundSystemForObject(this))
            twin->setPropertyValue(
                QStringLiteral("outputChannelLayout"), sound->speakerModeForChannelFormat(computeOutputFormat()));
    }
    // The base class comes last, so whatever it sets off finds mPanMode and the twin's mode
    // already up to date.
    MixerEffect::updateOutputFormat();
}

void MixerBusPanner::initialized()
{
    // The static initializer registers the types once per process, however many panners are made.
    static const bool registered = [] {
        qRegisterMetaType<StereoToSurroundPanMode>();
        qRegisterMetaType<SpeakerFlags>();
        return true;
    }();
    Q_UNUSED(registered);
    MixerEffect::initialized();
    setRuntimeEffect(new RuntimeBusPanner(id(), this));
    descriptorSet().addAll(pannerDescriptors());
    // Formats and mode all enter the verdict, so each change leads to a new one. The unique
    // connections keep a repeated initialization from judging twice per change.
    connect(this, &MixerEffect::inputFormatChanged, this, &MixerBusPanner::updateActiveState, Qt::UniqueConnection);
    connect(this, &MixerEffect::outputFormatChanged, this, &MixerBusPanner::updateActiveState, Qt::UniqueConnection);
    connect(this, &MixerBusPanner::panModeChanged, this, &MixerBusPanner::updateActiveState, Qt::UniqueConnection);
    // Surround is the starting mode until updateOutputFormat computes the real one.
    mPanMode = 2;
    // A change of output device re-derives the pan mode and the output layout.
    SoundSystem* sound = soundSystemForObject(this);
    // Remembering the source prevents a second connection to the same sound system, which would
    // run updateOutputFormat twice for one change.
    if (sound && sound != mSpeakerFormatSource) {
        connect(sound, &SoundSystem::speakerFormatChanged, this, &MixerBusPanner::updateOutputFormat);
        mSpeakerFormatSource = sound;
    }
}

// Sends a changed setting to the twin, emits its signal, and only then refreshes the active state
// and calls the base class. A new setting needs a branch here and, if it can make the panner
// active on its own, also a place in isActiveWith.
void MixerBusPanner::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    const QVariant& value = event->value();
    RuntimeEffect* twin = runtimeEffect();
    auto* builtIn = qobject_cast<RuntimeAbstractBuiltInEffect*>(twin);
    // Each setting's DSP parameter is looked up once: every panner read replays every setting.
    const auto toRuntime = [&](int index, const QVariant& runtimeValue) {
        // A built-in twin takes the parameter by index and another kind of twin by name; without a
        // twin the value goes nowhere, but the signals are still emitted.
        if (builtIn)
            builtIn->setParameterValue(index, runtimeValue);
        else if (twin)
            twin->setPropertyValue(QString::fromLatin1(name), runtimeValue);
    };
    // Set only for settings that isActiveWith tests. Direction, axis, width and the stereo spread
    // leave it false, since they cannot change the verdict.
    bool activeStateFollows = false;
    if (sameName(name, "stereoPan")) {
        static const int index = pannerParameter("stereoPan");
        toRuntime(index, value.toFloat());
        emit stereoPanChanged(value.toFloat());
        activeStateFollows = true;
    } else if (sameName(name, "stereoLeftPan")) {
        // The left and right pans are only announced; this branch sends nothing to the twin.
        emit stereoLeftPanChanged(value.toFloat());
    } else if (sameName(name, "stereoRightPan")) {
        emit stereoRightPanChanged(value.toFloat());
    } else if (sameName(name, "surroundPanDirection")) {
        static const int index = pannerParameter("surroundPanDirection");
        toRuntime(index, value.toFloat());
        emit surroundPanDirectionChanged(value.toFloat());
        // The combined signal carries direction and extent together, so a listener needs only this
        // one to place the pan.
        emit surroundPanChanged(surroundPanDirection(), surroundPanExtent());
    } else if (sameName(name, "surroundPanExtent")) {
        static const int index = pannerParameter("surroundPanExtent");
        toRuntime(index, value.toFloat());
        emit surroundPanExtentChanged(value.toFloat());
        emit surroundPanChanged(surroundPanDirection(), surroundPanExtent());
        activeStateFollows = true;
    } else if (sameName(name, "surroundLFELevel")) {
        static const int index = pannerParameter("surroundLFELevel");
        toRuntime(index, value.toFloat());
        emit surroundLFELevelChanged(value.toFloat());
        activeStateFollows = true;
    } else if (sameName(name, "stereoToSurroundPanMode")) {
        static const int index = pannerParameter("stereoToSurroundPanMode");
        toRuntime(index, value.toInt());
        emit stereoToSurroundPanModeChanged(StereoToSurroundPanMode(value.toInt()));
    } else if (sameName(name, "surroundStereoSeparation")) {
        static const int index = pannerParameter("surroundStereoSeparation");
        toRuntime(index, value.toFloat());
        emit surroundStereoSeparationChanged(value.toFloat());
    } else if (sameName(name, "surroundStereoAxis")) {
        static const int index = pannerParameter("surroundStereoAxis");
        toRuntime(index, value.toFloat());
        emit surroundStereoAxisChanged(value.toFloat());
    } else if (sameName(name, "enabledSurroundSpeakers")) {
        static const int index = pannerParameter("enabledSurroundSpeakers");
        toRuntime(index, value.toInt());
        emit enabledSurroundSpeakersChanged(SpeakerFlags(value.toInt()));
        activeStateFollows = true;
    } else if (sameName(name, "LFEUpmixEnabled")) {
        static const int index = pannerParameter("LFEUpmixEnabled");
        // The parameter takes an integer: true is sent as 1 and false as 0.
        toRuntime(index, int(value.toBool()));
        emit LFEUpmixEnabledChanged(value.toBool());
        activeStateFollows = true;
    } else if (sameName(name, "overridingOutputFormat") || sameName(name, "outputFormatOverridden")) {
        // The flag stays false because a new format or mode reaches updateActiveState through the
        // connections made in initialized.
        updateOutputFormat();
    }
    if (activeStateFollows)
        updateActiveState();
    MixerEffect::propertyChanged(event);
}

namespace {

// The same three names as the list in isActiveWith. The two have to stay in step: a relationship
// named only there would affect the verdict without its changes being noticed here.
bool countsForActiveState(const QByteArray& relationship)
{
    return sameName(relationship, "automationTracks") || sameName(relationship, "modulators")
        || sameName(relationship, "snapshotProperties");
}

} // namespace

// Passing the new destination as joining makes the verdict active without consulting the lists, so
// the twin is switched on before the base class handles the addition.
void MixerBusPanner::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    // The destination may not be listed yet while its addition is announced.
    if (countsForActiveState(event->relationship()->description()->name))
        applyActiveState(event->destination(), nullptr);
    MixerEffect::destinationAdded(event);
}

// Passing the destination as leaving keeps it out of the count. If it was the last one, the
// verdict falls back to the formats and the settings, and the panner may become inactive.
void MixerBusPanner::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    // The destination may still be listed while its removal is announced.
    if (countsForActiveState(event->relationship()->description()->name))
        applyActiveState(nullptr, event->destination());
    MixerEffect::destinationRemoved(event);
}
