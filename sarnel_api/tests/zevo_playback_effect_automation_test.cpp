// What a game parameter automating an effect's property is heard as: every float parameter of every engine unit a
// bank can name as a built-in effect (the automatable properties of the effect classes, 1000 + the parameter's
// index), placed on an event's master track and automated from the event's parameter sheet, is rendered with the
// parameter at both ends of its curve, set in the start's frame, and compared with the same event authored with
// the property fixed at the curve's value there. The same for every property the instrument model declares, on the
// event's placed waveform instrument, against the instrument authored with the value as its default (or, where the
// model keeps no default of its own, the same sound authored another way: a fade level as the volume of its gain,
// an angle of the instrument's place as the event turned by it). The banks are written and loaded as a game loads
// them.
#include "bank_build_support.h"
#include "playback_test_support.h"
#include "runtime_test_support.h"
#include "sample_bank_support.h"
#include "zevo.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_dsp.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_event.h"
#include "zevo_playback_parameter.h"
#include "zevo_playbacksystem.h"
#include "zevo_property.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;
using RuntimeTest::guid;

namespace {

const uint32_t EffectId = 880000;
const uint32_t ControllerId = 880001;
const uint32_t CurveId = 880002;
/// The sheet parameter's range (the sample bank's: 0 to 10) and the ends its curve maps.
const float SheetLow = 0.0f;
const float SheetHigh = 10.0f;
const int RenderUpdates = 12;
const double LevelToleranceDb = 0.1;

/// Engine units the runtime makes and runs itself (the mixer, a voice's fader, the send and return of the routing,
/// a plug-in's host) and the tone generator, which makes a signal instead of working on one: a bank names them by
/// their own models, never as a built-in effect.
bool isSystemUnit(int type)
{
    return type == ZEVO_DSP_TYPE_MIXER || type == ZEVO_DSP_TYPE_OSCILLATOR || type == ZEVO_DSP_TYPE_FADER
        || type == ZEVO_DSP_TYPE_SEND
        || type == ZEVO_DSP_TYPE_RETURN || type == ZEVO_DSP_TYPE_PLUGIN_HOST || type == ZEVO_DSP_TYPE_UNKNOWN;
}

struct Parameter
{
    int type; // the engine unit
    int index;
    std::string name;
    float minimum, maximum, defaultValue;
    /// The curve's output at the sheet's two ends: two values inside the range, neither the default.
    float low() const { return minimum + 0.2f * (maximum - minimum); }
    float high() const { return minimum + 0.7f * (maximum - minimum); }
};

/// Every float parameter of every unit the engine makes by type, that a bank can name as a built-in effect.
std::vector<Parameter> automatableParameters(System* engine, std::vector<std::string>* units)
{
    std::vector<Parameter> out;
    for (int type = 0; type < ZEVO_DSP_TYPE_MAX; type++) {
        if (isSystemUnit(type))
            continue;
        DSP* dsp = nullptr;
        if (engine->createDSPByType(type, &dsp) != ZEVO_OK || !dsp)
            continue;
        int count = 0;
        EXPECT_EQ(dsp->getNumParameters(&count), ZEVO_OK);
        char unit[64] = {};
        dsp->getInfo(unit, nullptr, nullptr, nullptr, nullptr);
        units->push_back(std::to_string(type) + " " + unit);
        for (int i = 0; i < count; i++) {
            ZEVO_DSP_PARAMETER_DESC* description = nullptr;
            EXPECT_EQ(dsp->getParameterInfo(i, &description), ZEVO_OK);
            if (!description || description->type != ZEVO_DSP_PARAMETER_TYPE_FLOAT)
                continue;
            out.push_back(Parameter { type, i, std::string(unit) + "." + description->name,
                description->floatdesc.min, description->floatdesc.max, description->floatdesc.defaultval });
        }
        dsp->release();
    }
    return out;
}

/// Where the effect sits: on the event's master track, its property automated by the event's parameter; or on
/// the mixer's master bus, where a mixer's property follows the snapshots alone: the event is also a snapshot
/// whose one entry sets the property, the entry's value automated by the event's parameter.
enum class Placement { EventTrack, MixerBus };

const uint32_t SnapshotId = 880003;
/// The generic index of the snapshot entry's own property record.
const uint32_t EntryIndex = 1000;

/// The sample bank's event with a unit of `p.type` first on the bus `where` names: every parameter at its
/// default but `p`'s, which is `fixed` or, when `automated`, follows the sheet parameter from low() to high()
/// (on a mixer bus, through the event's snapshot entry).
SampleBankTest::SampleBankSpec effectSpec(System* engine, const Parameter& p, bool automated, float fixed,
    Placement where)
{
    SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(2, true);
    spec.frames = 48000;
    spec.extend = [engine, p, automated, fixed, where](RuntimeBankModel* bank, EventModel* event, int) {
        // The sheet only automates: it places no instrument.
        for (int m = 0; m < bank->mModels[ModelType_ParameterLayout].count(); m++)
            static_cast<ParameterLayoutModel*>(bank->mModels[ModelType_ParameterLayout][m])->mInstruments.clear();
        BuiltInEffectModel* effect =
            BankTest::listModel<BuiltInEffectModel>(bank, ModelType_BuiltInEffect, guid(EffectId), (uint32_t)p.type);
        // The mixer's master bus is the bank's global one, into which the event's input bus plays.
        ZEVO_GUID busId = event->mMasterTrack;
        for (int m = 0; where == Placement::MixerBus && m < bank->mModels[ModelType_MasterBus].count(); m++) {
            MasterBusModel* bus = static_cast<MasterBusModel*>(bank->mModels[ModelType_MasterBus][m]);
            if (bus->isGlobal())
                busId = bus->id();
        }
        ASSERT_TRUE(where == Placement::EventTrack || busId != event->mMasterTrack);
        effect->mParentBus = busId;
        effect->mIsGlobal = where == Placement::MixerBus ? 1 : 0;
        for (int m = 0; m < bank->mModels[ModelType_MasterBus].count(); m++) {
            MasterBusModel* bus = static_cast<MasterBusModel*>(bank->mModels[ModelType_MasterBus][m]);
            if (bus->id() == busId)
                bus->mPreFaderEffects.add(guid(EffectId));
        }
        DSP* dsp = nullptr;
        ASSERT_EQ(engine->createDSPByType(p.type, &dsp), ZEVO_OK);
        int count = 0;
        ASSERT_EQ(dsp->getNumParameters(&count), ZEVO_OK);
        ASSERT_EQ(effect->mParameters.resize(count), ZEVO_OK);
        for (int i = 0; i < count; i++) {
            ZEVO_DSP_PARAMETER_DESC* d = nullptr;
            ASSERT_EQ(dsp->getParameterInfo(i, &d), ZEVO_OK);
            switch (d->type) {
            case ZEVO_DSP_PARAMETER_TYPE_FLOAT: {
                EffectParameterFloat* v = nullptr;
                ASSERT_EQ(effect->createFloatParameter(i, &v), ZEVO_OK);
                v->mValue = i == p.index && !automated && where == Placement::EventTrack ? fixed
                                                                                       : d->floatdesc.defaultval;
                break;
            }
            case ZEVO_DSP_PARAMETER_TYPE_INT: {
                EffectParameterInt* v = nullptr;
                ASSERT_EQ(effect->createIntParameter(i, &v), ZEVO_OK);
                v->mValue = d->intdesc.defaultval;
                break;
            }
            case ZEVO_DSP_PARAMETER_TYPE_BOOL: {
                EffectParameterBool* v = nullptr;
                ASSERT_EQ(effect->createBoolParameter(i, &v), ZEVO_OK);
                v->mValue = d->booldesc.defaultval ? 1 : 0;
                break;
            }
            default: {
                EffectParameterData* v = nullptr;
                ASSERT_EQ(effect->createDataParameter(i, &v), ZEVO_OK);
                break;
            }
            }
        }
        dsp->release();
        PropertyOwner* owner = effect;
        uint32_t index = 1000u + (uint32_t)p.index;
        if (where == Placement::MixerBus) {
            // The mixer's unit keeps its default; the snapshot's entry gives the value. As an entry made in the
            // tool, the target's property record counts it.
            ModelProperty* target = nullptr;
            ASSERT_EQ(effect->getOrCreateProperty(index, &target), ZEVO_OK);
            target->mSnapshotRefCount++;
            SnapshotModel* snapshot =
                BankTest::listModel<SnapshotModel>(bank, ModelType_Snapshot, guid(SnapshotId));
            SnapshotEntry* entry = allocModel<SnapshotEntry>(ZEVO_SRC, __LINE__);
            entry->mSnapshot = snapshot;
            entry->mTarget = guid(EffectId);
            entry->mTargetIndex = index;
            entry->mUniqueIndex = EntryIndex;
            entry->mValue = automated ? p.defaultValue : fixed;
            snapshot->mEntries.addTail(&entry->mNode);
            event->mSnapshot = guid(SnapshotId);
            owner = snapshot;
            index = EntryIndex;
        }
        if (!automated)
            return;
        ModelProperty* property = nullptr;
        ASSERT_EQ(owner->getOrCreateProperty(index, &property), ZEVO_OK);
        property->mType = PropertyType_Normal;
        property->mControllers.add(guid(ControllerId));
        ControllerModel* controller = BankTest::listModel<ControllerModel>(bank, ModelType_Controller);
        controller->mID = guid(ControllerId);
        controller->mInput = SampleBankTest::sheetLayoutId(0);
        controller->mOutput = owner->id();
        controller->mCurve = guid(CurveId);
        controller->mPropertyIndex = index;
        CurveModel* curve = BankTest::listModel<CurveModel>(bank, ModelType_Curve);
        curve->mID = guid(CurveId);
        curve->mOwner = guid(ControllerId);
        for (const auto& point : { std::make_pair(SheetLow, p.low()), std::make_pair(SheetHigh, p.high()) }) {
            CurvePoint c;
            c.mPosition = point.first;
            c.mValue = point.second;
            c.mType = 0;
            c.updateShapeCoefficients();
            curve->mPoints.add(c);
        }
        for (int m = 0; m < bank->mModels[ModelType_ParameterLayout].count(); m++)
            static_cast<ParameterLayoutModel*>(bank->mModels[ModelType_ParameterLayout][m])
                ->mControllers.add(guid(ControllerId));
    };
    return spec;
}

/// The render of one instance of the event created and its sheet parameter set to `sheet`, then started `before`
/// updates later (0: in the same frame).
std::vector<float> render(const Parameter& p, bool automated, float fixed, float sheet, int before, Placement where)
{
    PlaybackRuntime runtime(48000, true);
    const SampleBankTest::SampleBankSpec spec = effectSpec(runtime.playback()->mSystem, p, automated, fixed, where);
    EXPECT_TRUE(runtime.loadBank(spec));
    EventInstance* instance = nullptr;
    EXPECT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    if (!instance)
        return {};
    EXPECT_EQ(instance->loadSoundData(), ZEVO_OK);
    ParameterInstance* parameter = instance->findParameterInstance(SampleBankTest::sheetParameterId(0));
    EXPECT_NE(parameter, nullptr);
    if (parameter) {
        EXPECT_EQ(parameter->setUserValue(sheet), ZEVO_OK);
    }
    runtime.update(before);
    EXPECT_EQ(instance->start(), ZEVO_OK);
    runtime.update(RenderUpdates);
    return runtime.finish();
}

double rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

/// Level of `a - b` against `b`, in dB (-300 when they are equal).
double residualDb(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d(std::min(a.size(), b.size()));
    for (size_t i = 0; i < d.size(); i++)
        d[i] = a[i] - b[i];
    const double level = rms(b);
    const double residual = rms(d);
    if (residual == 0.0)
        return -300.0;
    return level > 0.0 ? 20.0 * std::log10(residual / level) : 300.0;
}

class EffectAutomation : public testing::TestWithParam<Placement>
{
};

TEST_P(EffectAutomation, EveryAutomatablePropertyOfEveryEffectIsHeardFollowingItsParameterFromTheFirstBlock)
{
    const Placement where = GetParam();
    PlaybackRuntime probe(48000, false);
    std::vector<std::string> units;
    const std::vector<Parameter> parameters = automatableParameters(probe.playback()->mSystem, &units);
    ASSERT_GT(parameters.size(), 20u) << "the engine's effect units declare their float parameters";
    int audible = 0;
    for (const Parameter& p : parameters) {
        SCOPED_TRACE(testing::Message() << p.name << " (unit " << p.type << ", parameter " << p.index << ")");
        const std::vector<float> atDefault = render(p, false, p.defaultValue, 0.0f, 0, where);
        for (int before : { 0, 30 }) {
            for (bool high : { false, true }) {
                SCOPED_TRACE(testing::Message() << "set " << before << " updates before the start");
                const float value = high ? p.high() : p.low();
                const std::vector<float> heard = render(p, true, 0.0f, high ? SheetHigh : SheetLow, before, where);
                const std::vector<float> reference = render(p, false, value, 0.0f, before, where);
                ASSERT_FALSE(reference.empty());
                ASSERT_EQ(heard.size(), reference.size());
                const double level = rms(reference);
                if (level > 0.0 && rms(heard) > 0.0) {
                    EXPECT_NEAR(20.0 * std::log10(rms(heard) / level), 0.0, LevelToleranceDb) << "at " << value;
                } else {
                    EXPECT_EQ(rms(heard), level) << "at " << value;
                }
                // Sample by sample: the difference stays below what a level change of 0.1 dB alone leaves
                // (38.8 dB under the signal).
                EXPECT_LT(residualDb(heard, reference), -40.0) << "at " << value;
                if (before == 0 && residualDb(atDefault, reference) > -40.0)
                    audible++;
            }
        }
    }
    std::string list;
    for (const std::string& u : units)
        list += u + "; ";
    RecordProperty("units", list);
    RecordProperty("automatableProperties", (int)parameters.size());
    // A good part of the values sound unlike the unit's default on this signal (some parameters act only with
    // others, or on what this signal lacks): otherwise the comparison would show nothing.
    EXPECT_GT(audible, (int)parameters.size() / 2) << audible << " of " << 2 * parameters.size() << " values";
}

INSTANTIATE_TEST_SUITE_P(Placements, EffectAutomation, testing::Values(Placement::EventTrack, Placement::MixerBus),
    [](const testing::TestParamInfo<Placement>& info) {
        return info.param == Placement::EventTrack ? std::string("OnTheEventsTrack") : std::string("OnAMixerBus");
    });

/// A property of the instrument model and the values its curve maps the sheet's two ends to.
struct InstrumentProperty
{
    uint32_t index;
    const char* name;
    float low, high;
};

/// The values of each property the instrument model declares, in its own unit.
const InstrumentProperty InstrumentProperties[] = {
    { PropertyIndex::Volume, "volume (dB)", -20.0f, -6.0f },
    { PropertyIndex::Pitch, "pitch (semitones)", -7.0f, 4.0f },
    { PropertyIndex::ExtraGain, "fade level (gain)", 0.25f, 0.7f },
    { PropertyIndex::OffsetAzimuth, "azimuth offset (degrees)", -50.0f, 35.0f },
    { PropertyIndex::OffsetElevation, "elevation offset (degrees)", 30.0f, 70.0f },
    { PropertyIndex::OffsetDistance, "distance offset", 1.5f, 6.0f },
    { 8, "trigger chance (percent)", 0.0f, 100.0f },
    { 9, "initial seek time (ms)", 100.0f, 400.0f },
    { PropertyIndex::StartOffsetPercent, "initial seek (percent)", 20.0f, 70.0f },
};

/// The distance at which the angle cases place the instrument, and the turn of the event under the elevation
/// cases (an elevation heard in stereo only off the listener's axis).
const float PlacedDistance = 2.0f;
const float ElevationCaseAzimuth = 60.0f;

/// The event turned by `azimuth` to the right and `elevation` up (degrees), at the origin: where an instrument
/// placed at those angles in the event's frame lies straight ahead of the turned event.
ZEVO_3D_ATTRIBUTES turned(float azimuth, float elevation)
{
    const float a = azimuth * 3.14159265f / 180.0f;
    const float e = elevation * 3.14159265f / 180.0f;
    ZEVO_3D_ATTRIBUTES at {};
    at.forward = ZEVO_VECTOR { std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e) };
    at.up = ZEVO_VECTOR { -std::sin(a) * std::sin(e), std::cos(e), -std::cos(a) * std::sin(e) };
    return at;
}

/// How one render authors the placed instrument: the property automated from the sheet, or fixed at `value`.
struct InstrumentRender
{
    const InstrumentProperty* p;
    bool automated;
    float value;
    float sheet;
    int before;
};

/// The render (both channels) of the sample bank's event whose placed instrument is authored as `r` says.
std::vector<float> renderInstrument(const InstrumentRender& r)
{
    const uint32_t index = r.p->index;
    const bool angle = index == PropertyIndex::OffsetAzimuth || index == PropertyIndex::OffsetElevation;
    PlaybackRuntime runtime(48000, true);
    SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(2, true);
    spec.frames = 48000;
    spec.extend = [&r, index, angle](RuntimeBankModel* bank, EventModel* event, int) {
        for (int m = 0; m < bank->mModels[ModelType_ParameterLayout].count(); m++)
            static_cast<ParameterLayoutModel*>(bank->mModels[ModelType_ParameterLayout][m])->mInstruments.clear();
        TimelineModel* timeline = nullptr;
        for (int m = 0; m < bank->mModels[ModelType_Timeline].count(); m++)
            if (static_cast<TimelineModel*>(bank->mModels[ModelType_Timeline][m])->id() == event->timeline())
                timeline = static_cast<TimelineModel*>(bank->mModels[ModelType_Timeline][m]);
        ASSERT_NE(timeline, nullptr);
        ASSERT_EQ(timeline->mTimeLockedInstruments.count(), 1);
        InstrumentModel* instrument = nullptr;
        for (int m = 0; m < bank->mModels[ModelType_WaveformInstrument].count(); m++)
            if (static_cast<InstrumentModel*>(bank->mModels[ModelType_WaveformInstrument][m])->id()
                == timeline->mTimeLockedInstruments[0].instrument)
                instrument = static_cast<InstrumentModel*>(bank->mModels[ModelType_WaveformInstrument][m]);
        ASSERT_NE(instrument, nullptr);
        // The angles are heard where the instrument is placed.
        if (angle)
            instrument->m3DDistanceOffset = PlacedDistance;
        if (!r.automated) {
            if (index == PropertyIndex::ExtraGain) {
                instrument->mVolume = 20.0f * std::log10(r.value);
            } else if (!angle) {
                ASSERT_EQ(instrument->setDefaultValue(index, r.value), ZEVO_OK);
            }
            return;
        }
        ModelProperty* property = nullptr;
        ASSERT_EQ(instrument->getOrCreateProperty(index, &property), ZEVO_OK);
        property->mType = index == PropertyIndex::Volume ? PropertyType_Volume : PropertyType_Normal;
        property->mControllers.add(guid(ControllerId));
        ControllerModel* controller = BankTest::listModel<ControllerModel>(bank, ModelType_Controller);
        controller->mID = guid(ControllerId);
        controller->mInput = SampleBankTest::sheetLayoutId(0);
        controller->mOutput = instrument->id();
        controller->mCurve = guid(CurveId);
        controller->mPropertyIndex = index;
        CurveModel* curve = BankTest::listModel<CurveModel>(bank, ModelType_Curve);
        curve->mID = guid(CurveId);
        curve->mOwner = guid(ControllerId);
        for (const auto& point : { std::make_pair(SheetLow, r.p->low), std::make_pair(SheetHigh, r.p->high) }) {
            CurvePoint c;
            c.mPosition = point.first;
            c.mValue = point.second;
            c.mType = 0;
            c.updateShapeCoefficients();
            curve->mPoints.add(c);
        }
        for (int m = 0; m < bank->mModels[ModelType_ParameterLayout].count(); m++)
            static_cast<ParameterLayoutModel*>(bank->mModels[ModelType_ParameterLayout][m])
                ->mControllers.add(guid(ControllerId));
    };
    EXPECT_TRUE(runtime.loadBank(spec));
    EventInstance* instance = nullptr;
    EXPECT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    if (!instance)
        return {};
    EXPECT_EQ(instance->loadSoundData(), ZEVO_OK);
    if (angle) {
        // The reference turns the event by the angle the automation would give its instrument.
        const float base = index == PropertyIndex::OffsetElevation ? ElevationCaseAzimuth : 0.0f;
        const float by = r.automated ? 0.0f : r.value;
        EXPECT_EQ(instance->set3DAttributes(index == PropertyIndex::OffsetAzimuth ? turned(base + by, 0.0f)
                                                                                   : turned(base, by)),
            ZEVO_OK);
    }
    ParameterInstance* parameter = instance->findParameterInstance(SampleBankTest::sheetParameterId(0));
    EXPECT_NE(parameter, nullptr);
    if (parameter) {
        EXPECT_EQ(parameter->setUserValue(r.sheet), ZEVO_OK);
    }
    runtime.update(r.before);
    EXPECT_EQ(instance->start(), ZEVO_OK);
    runtime.update(RenderUpdates);
    runtime.finish();
    return runtime.mStereo;
}

TEST(InstrumentAutomation, EveryPropertyTheInstrumentModelDeclaresIsHeardFollowingItsParameterFromTheFirstBlock)
{
    // The properties the model declares: each index below the generic ones whose default it answers.
    std::vector<const InstrumentProperty*> declared;
    WaveformInstrumentModel probe;
    for (uint32_t index = 0; index < PropertyIndex::FirstGenericIndex; index++) {
        float value = 0.0f;
        if (probe.getDefaultValue(index, &value) != ZEVO_OK)
            continue;
        const InstrumentProperty* row = nullptr;
        for (const InstrumentProperty& p : InstrumentProperties)
            if (p.index == index)
                row = &p;
        EXPECT_NE(row, nullptr) << "the model declares property " << index << ", which this table gives no values";
        if (row)
            declared.push_back(row);
    }
    ASSERT_GE(declared.size(), 8u);
    for (const InstrumentProperty* p : declared) {
        SCOPED_TRACE(testing::Message() << p->name << " (property " << p->index << ")");
        float authored = 0.0f;
        ASSERT_EQ(probe.getDefaultValue(p->index, &authored), ZEVO_OK);
        const std::vector<float> atDefault = renderInstrument({ p, false, authored, 0.0f, 0 });
        for (int before : { 0, 30 }) {
            for (bool high : { false, true }) {
                SCOPED_TRACE(testing::Message() << "set " << before << " updates before the start");
                const float value = high ? p->high : p->low;
                const std::vector<float> heard = renderInstrument({ p, true, 0.0f, high ? SheetHigh : SheetLow, before });
                const std::vector<float> reference = renderInstrument({ p, false, value, 0.0f, before });
                ASSERT_FALSE(reference.empty());
                ASSERT_EQ(heard.size(), reference.size());
                const double level = rms(reference);
                if (level > 0.0 && rms(heard) > 0.0) {
                    EXPECT_NEAR(20.0 * std::log10(rms(heard) / level), 0.0, LevelToleranceDb) << "at " << value;
                } else {
                    EXPECT_EQ(rms(heard), level) << "at " << value;
                }
                EXPECT_LT(residualDb(heard, reference), -40.0) << "at " << value;
                // Each value the table gives but the model's default sounds unlike it: otherwise the comparison
                // would show nothing.
                if (before == 0 && value != authored) {
                    EXPECT_GT(residualDb(atDefault, reference), -40.0) << "at " << value << " as at " << authored;
                }
            }
        }
    }
    RecordProperty("instrumentProperties", (int)declared.size());
}

} // namespace
