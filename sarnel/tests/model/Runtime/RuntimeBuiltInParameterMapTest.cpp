// The built-in parameter map against the engine: every property name of every kind reaches the
// DSP parameter index it should and back; the engine has a DSP for every kind and for the panner,
// and the parameter at each index has the name and type the effect models send, and takes only a
// value of that type.
#include "EffectTwinTestSupport.h"
#include "../../audio/WarningCatcher.h"

#include "Model/Runtime/RuntimeBuiltInParameterMap.h"
#include "Model/Runtime/RuntimeBusPanner.h"

#include "zevo.h"
#include "zevo_dsp.h"
#include "zevo_dsp_description.h"

#include <cstring>
#include <string>

namespace {

// An unscoped enum, so that the tables stay short and the values convert to the int of Entry::type
// and to the switch in pushOfType().
enum Type
{
    F = ZEVO_DSP_PARAMETER_TYPE_FLOAT,
    I = ZEVO_DSP_PARAMETER_TYPE_INT,
    B = ZEVO_DSP_PARAMETER_TYPE_BOOL,
    D = ZEVO_DSP_PARAMETER_TYPE_DATA,
};

// One property seen from both sides: name is what the model calls it, engineName what the engine's
// description calls it. They often differ: the delay's "level" is "WetLevel" in the engine. The
// index is the engine's own, without the offset that property handles add.
struct Entry
{
    std::string name;
    int index;
    std::string engineName;
    int type;
};

// Ties the effect kind, as passed to RuntimeBuiltInEffect, to the engine's DSP type. The two
// numberings are unrelated: kind 0 is type 33 and kind 20 is type 13.
struct Kind
{
    int kind;
    int dspType;
    std::vector<Entry> entries;
};

// The map as the effect models and the engine's DSPs agree on it.
std::vector<Kind> expectedKinds()
{
    // The rows must stay in order of kind, because the loops below reach kinds 0 and 8 by their
    // place in the vector. Those two are completed there, so kind 8 starts empty. Indices may have
    // gaps: kind 11 has no property at 1, 4, 9, 10 and 19. The same name may also sit at different
    // indices, as "gain" does at 4 in kind 2 and at 2 in kind 9.
    std::vector<Kind> kinds = {
        { 0, 33, { { "outputGrouping", 0, "Output Format", I } } },
        { 1, 14, { { "mix", 0, "Mix", F }, { "rate", 1, "Rate", F }, { "depth", 2, "Depth", F } } },
        { 2, 18,
            { { "threshold", 0, "Threshold", F }, { "ratio", 1, "Ratio", F }, { "attackTime", 2, "Attack", F },
                { "releaseTime", 3, "Release", F }, { "gain", 4, "Make up gain", F },
                { "sidechainEnabled", 5, "Use sidechain", D }, { "linkChannels", 6, "Linked", B } } },
        { 3, 6,
            { { "delay", 0, "Delay", F }, { "feedback", 1, "Feedback", F }, { "dryLevel", 2, "DryLevel", F },
                { "level", 3, "WetLevel", F } } },
        { 4, 8, { { "mix", 0, "Mix", F }, { "delay", 1, "Depth", F }, { "rate", 2, "Rate", F } } },
        { 5, 5, { { "cutoff", 0, "Cutoff freq", F }, { "resonance", 1, "Resonance", F } } },
        { 6, 11,
            { { "release", 0, "Release Time", F }, { "ceiling", 1, "Ceiling", F }, { "boost", 2, "Maximizer Gain", F },
                { "linkChannels", 3, "Mode", B } } },
        { 7, 3, { { "cutoff", 0, "Cutoff freq", F }, { "resonance", 1, "Resonance", F } } },
        { 8, 36, {} },
        { 9, 12,
            { { "centreFrequency", 0, "Center freq", F }, { "bandwidth", 1, "Octave range", F },
                { "gain", 2, "Frequency gain", F } } },
        { 10, 19,
            { { "decayTime", 0, "Decay Time", F }, { "earlyDelay", 1, "Early Delay", F },
                { "lateDelay", 2, "Late Delay", F }, { "HFReference", 3, "HF Reference", F },
                { "HFDecayRatio", 4, "HF Decay Ratio", F }, { "diffusion", 5, "Diffusion", F },
                { "density", 6, "Density", F }, { "lowShelfFrequency", 7, "Low Shelf Frequency", F },
                { "lowShelfGain", 8, "Low Shelf Gain", F }, { "highCut", 9, "High Cut", F },
                { "earlyLateMix", 10, "Early/Late Mix", F }, { "wetLevel", 11, "Wet Level", F },
                { "dryLevel", 12, "Dry Level", F } } },
        { 11, 27,
            { { "mode", 0, "Panning Mode", I }, { "userPanDirection", 2, "Surr. Direction", F },
                { "userPanExtent", 3, "Surr. Extent", F }, { "userLFELevel", 5, "Surr. LFE Level", F },
                { "stereoToSurroundUserPanMode", 6, "Stereo-Surround Mode", I },
                { "userStereoSeparation", 7, "Surr. Stereo Separation", F },
                { "userStereoAxis", 8, "Surr. Stereo Axis", F }, { "distanceRolloffType", 11, "3D Rolloff", I },
                { "minimumDistance", 12, "3D Min Distance", F }, { "maximumDistance", 13, "3D Max Distance", F },
                { "extentMode", 14, "3D Extent Mode", I }, { "soundSize", 15, "3D Sound Size", F },
                { "minimumExtent", 16, "3D Min Extent", F }, { "panBlend", 17, "3D Pan Blend", F },
                { "LFEUpmixEnabled", 18, "LFE Upmix Enabled", I }, { "outputChannelLayout", 20, "Output Speaker Mode", I } } },
        { 12, 35,
            { { "distanceRolloffType", 1, "3D Rolloff", I }, { "minimumDistance", 2, "3D Min Distance", F },
                { "maximumDistance", 3, "3D Max Distance", F }, { "extentMode", 4, "3D Extent Mode", I },
                { "soundSize", 5, "3D Sound Size", F }, { "minimumExtent", 6, "3D Min Extent", F } } },
        { 13, 28,
            { { "lowGain", 0, "Low Gain", F }, { "midGain", 1, "Mid Gain", F }, { "highGain", 2, "High Gain", F },
                { "lowCrossover", 3, "Low Crossover", F }, { "highCrossover", 4, "High Crossover", F },
                { "crossoverSlope", 5, "Slope", I } } },
        { 14, 30, { { "meterState", 0, "State", I } } },
        { 15, 32,
            { { "impulseResponse", 0, "Impulse Response", D }, { "wetLevel", 1, "Wet Level", F },
                { "dryLevel", 2, "Dry Level", F }, { "linkChannels", 3, "Linked", B } } },
        { 16, 34,
            { { "transmitMode", 0, "Transmit mode", B }, { "level", 1, "Level", F }, { "channel", 2, "Channel", I },
                { "speakerMode", 3, "Speaker Mode", I } } },
        { 17, 9, { { "level", 0, "Level", F } } },
        { 18, 26, { { "cutoff", 0, "Cutoff freq", F } } },
        { 19, 20, { { "cutoff", 0, "Cutoff freq", F } } },
        { 20, 13,
            { { "pitch", 0, "Pitch", F }, { "fftSize", 1, "FFT size", F }, { "overlap", 2, "Overlap", F },
                { "maxChannels", 3, "Max channels", F } } },
        { 21, 22,
            { { "frequency", 0, "Frequency", F }, { "depth", 1, "Depth", F }, { "shape", 2, "Shape", F },
                { "skew", 3, "Skew", F }, { "duty", 4, "Duty", F }, { "square", 5, "Square", F },
                { "phase", 6, "Phase", F }, { "spread", 7, "Spread", F } } },
        { 22, 17,
            { { "wetDryMix", 0, "WetDryMix", F }, { "feedback", 1, "Feedback", F }, { "leftDelay", 2, "LeftDelay", F },
                { "rightDelay", 3, "RightDelay", F }, { "panDelay", 4, "PanDelay", F } } },
    };
    // Index 0 is taken by outputGrouping, so the gains are shifted by one: gain00 is at 1 and
    // gain31 at 32. The engine gives all 32 the same name, so only the index tells them apart.
    for (int gain = 0; gain < 32; ++gain) {
        char name[8];
        // The names have two digits, so the first is "gain00" and not "gain0". Six characters and
        // the terminator fit the buffer of eight.
        std::snprintf(name, sizeof(name), "gain%02d", gain);
        kinds[0].entries.push_back({ name, gain + 1, "Channel Gain", F });
    }
    // Five bands, A to E, with four parameters each. Band C is number 2, so its type, frequency,
    // quality and gain are at 8, 9, 10 and 11; the last index is 19, for gainE.
    for (int band = 0; band < 5; ++band) {
        const std::string letter(1, char('A' + band));
        kinds[8].entries.push_back({ "filterType" + letter, 4 * band, letter + ") Filter", I });
        kinds[8].entries.push_back({ "frequency" + letter, 4 * band + 1, letter + ") Frequency", F });
        kinds[8].entries.push_back({ "quality" + letter, 4 * band + 2, letter + ") Q", F });
        kinds[8].entries.push_back({ "gain" + letter, 4 * band + 3, letter + ") Gain", F });
    }
    return kinds;
}

// At the indices it shares with kind 11 the engine names are the same but the property names may
// differ: index 2 is surroundPanDirection here and userPanDirection there. Indices 1 and 9 have a
// name only here. The list is built on the first call and returned by reference.
const std::vector<Entry>& pannerEntries()
{
    static const std::vector<Entry> entries = { { "mode", 0, "Panning Mode", I }, { "stereoPan", 1, "Stereo Position", F },
        { "surroundPanDirection", 2, "Surr. Direction", F }, { "surroundPanExtent", 3, "Surr. Extent", F },
        { "surroundLFELevel", 5, "Surr. LFE Level", F }, { "stereoToSurroundPanMode", 6, "Stereo-Surround Mode", I },
        { "surroundStereoSeparation", 7, "Surr. Stereo Separation", F },
        { "surroundStereoAxis", 8, "Surr. Stereo Axis", F }, { "enabledSurroundSpeakers", 9, "Surr. Speakers Enabled", I },
        { "LFEUpmixEnabled", 18, "LFE Upmix Enabled", I }, { "outputChannelLayout", 20, "Output Speaker Mode", I } };
    return entries;
}

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Each setter of the runtime's parameter, by the type it takes.
ZEVO_RESULT pushOfType(Zevo::EffectParameterHandle parameter, int type)
{
    // The values pushed do not matter to the test, which looks only at the result code. The data
    // setter takes a pointer and a size, so it needs a variable to point to.
    const quint32 flag = 1;
    switch (type) {
    case F:
        return parameter.setValueFloat(0.0f);
    case I:
        return parameter.setValueInt(0);
    case B:
        return parameter.setValueBool(true);
    default:
        return parameter.setValueData(&flag, int(sizeof(flag)));
    }
}

class RuntimeBuiltInParameterMapTest : public EffectTwinTest
{
protected:
    // The engine's description of the DSP type; none when the engine lacks it.
    bool engineHas(int dspType, std::vector<ZEVO_DSP_PARAMETER_DESC>* parameters)
    {
        // The DSP is made straight from the engine's system, without a runtime effect, so the
        // descriptions are a source independent of the code under test.
        Zevo::DSP* dsp = nullptr;
        // On failure the vector is left as it was. On success the descriptions are appended, so
        // callers pass an empty one to have element i describe parameter i.
        if (sound->system()->createDSPByType(dspType, &dsp) != ZEVO_OK || !dsp)
            return false;
        int count = 0;
        dsp->getNumParameters(&count);
        for (int i = 0; i < count; ++i) {
            ZEVO_DSP_PARAMETER_DESC* description = nullptr;
            dsp->getParameterInfo(i, &description);
            // A missing description still takes up an element. Skipping it would shift the later
            // ones away from their index.
            parameters->push_back(description ? *description : ZEVO_DSP_PARAMETER_DESC {});
        }
        // The descriptions are reached through the DSP, so they are copied before it is released.
        // The name is an array inside the record and is copied along with it.
        dsp->release();
        return true;
    }

    // Checks each entry against the engine's parameter at its index and the runtime effect's
    // parameter there against the four value types; differing names are listed.
    void checkAgainstEngine(const RuntimeEffect& twin, const std::vector<Entry>& entries,
        const std::vector<ZEVO_DSP_PARAMETER_DESC>& parameters, const char* what)
    {
        for (const Entry& entry : entries) {
            SCOPED_TRACE(entry.name);
            // Guards the element access below. A fatal failure leaves only this helper, so the
            // caller goes on with its next kind.
            ASSERT_LT(entry.index, int(parameters.size()));
            const ZEVO_DSP_PARAMETER_DESC& parameter = parameters[size_t(entry.index)];
            EXPECT_EQ(int(parameter.type), entry.type);
            // The engine keeps a name in its descriptor's field, cut to the field's length.
            const std::string engineName(parameter.name, strnlen(parameter.name, sizeof(parameter.name)));
            // The expected name is cut in the same way, leaving room for the terminator. With a
            // field of 16, for instance, "Surr. Stereo Separation" would be compared as "Surr.
            // Stereo Se".
            EXPECT_EQ(engineName, entry.engineName.substr(0, sizeof(parameter.name) - 1)) << what;
            // Exactly one of the four pushes may succeed. For a float entry such as "mix", the
            // float setter returns ZEVO_OK and the int, bool and data setters return
            // ZEVO_ERR_INTERNAL.
            for (int type : { F, I, B, D }) {
                // The handle is built by hand from the twin's id, its mixin lookup and the plain
                // parameter index. A handle from propertyHandle() would carry the index plus 1000
                // instead.
                Zevo::EffectParameterHandle handle(
                    QUuid_toZevoGuid(twin.id()), twin.effectHandle().mixinLookup(), entry.index);
                EXPECT_EQ(pushOfType(handle, type), type == entry.type ? ZEVO_OK : ZEVO_ERR_INTERNAL)
                    << "value type " << type;
            }
        }
    }
};

} // namespace

// The twins here are given no place in a chain: the lookups by name and by index work without one.
TEST_F(RuntimeBuiltInParameterMapTest, EveryNameReachesItsIndexAndBack)
{
    int total = 0;
    for (const Kind& kind : expectedKinds()) {
        SCOPED_TRACE(kind.kind);
        RuntimeBuiltInEffect twin(QUuid::createUuid(), kind.kind, nullptr);
        EXPECT_EQ(twin.dspType(), kind.dspType);
        for (const Entry& entry : kind.entries) {
            EXPECT_EQ(twin.propertyIndex(q(entry.name)), entry.index) << entry.name;
            EXPECT_EQ(twin.propertyName(entry.index), q(entry.name)) << entry.name;
        }
        total += int(kind.entries.size());
    }
    // Counts the expected entries themselves, so a row lost from the list above does not go
    // unnoticed: 33 for kind 0, 20 for kind 8 and 98 for the others.
    EXPECT_EQ(total, 151);
    for (const Entry& entry : pannerEntries())
        EXPECT_EQ(RuntimeBuiltInParameterMap::pannerPropertyIndex(q(entry.name)), entry.index) << entry.name;
    EXPECT_EQ(pannerEntries().size(), 11u);
}

// A name that the kind does not have gives -1, even if another kind or the panner has it. The
// cases include one past the last gain (gain32), a name in the wrong case ("Cutoff") and kinds on
// either side of the range 0 to 22.
TEST_F(RuntimeBuiltInParameterMapTest, NamesAreLookedUpInTheTwinsOwnKindOnly)
{
    const struct
    {
        int kind;
        const char* name;
        int index;
    } lookups[] = {
        { 0, "gain31", 32 }, { 0, "gain32", -1 }, { 1, "cutoff", -1 }, { 3, "level", 3 }, { 3, "dryLevel", 2 },
        { 4, "delay", 1 }, { 11, "stereoPan", -1 }, { 23, "cutoff", -1 }, { -1, "mix", -1 }, { 7, "Cutoff", -1 },
    };
    for (const auto& lookup : lookups)
        EXPECT_EQ(RuntimeBuiltInParameterMap::propertyIndex(lookup.kind, QLatin1String(lookup.name)), lookup.index)
            << lookup.kind << " " << lookup.name;
    // One past gain31 at index 32. An unknown index gives an empty name.
    EXPECT_EQ(RuntimeBuiltInParameterMap::propertyName(0, 33), QString());
    // These are the gaps of kind 11. The panner has names for 1 and 9, but they must not show up
    // under this kind.
    for (int unreached : { 1, 4, 9, 10, 19 })
        EXPECT_EQ(RuntimeBuiltInParameterMap::propertyName(11, unreached), QString()) << unreached;
    EXPECT_EQ(RuntimeBuiltInParameterMap::pannerPropertyIndex(QStringLiteral("stereoLeftPan")), -1);
    // Type 0 stands for no such kind; 23 is the first number past the last kind.
    for (int outside : { -1, 23, 100 })
        EXPECT_EQ(RuntimeBuiltInParameterMap::dspType(outside), 0);
}

TEST_F(RuntimeBuiltInParameterMapTest, DescriptionsComeFromTheEngineForSixKinds)
{
    for (int kind = 0; kind < RuntimeBuiltInParameterMap::KindCount; ++kind) {
        RuntimeBuiltInEffect twin(QUuid::createUuid(), kind, nullptr);
        // Kinds 17 to 22 have a description, which makes the six. The lower kinds must return
        // null.
        EXPECT_EQ(twin.dspDescription() != nullptr, kind >= 17) << kind;
    }
    const ZEVO_DSP_DESCRIPTION* pitch = RuntimeBuiltInParameterMap::dspDescription(20);
    ASSERT_NE(pitch, nullptr);
    // Fatal, because the loop below reads four elements of paramdesc.
    ASSERT_EQ(pitch->numparameters, 4);
    const char* names[] = { "Pitch", "FFT size", "Overlap", "Max channels" };
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(pitch->paramdesc[i]->name, names[i]);
    // The same record the engine makes its DSP from.
    std::vector<ZEVO_DSP_PARAMETER_DESC> engine;
    // 13 is the DSP type of kind 20, not a kind. The engine's DSP must have as many parameters as
    // the description.
    ASSERT_TRUE(engineHas(13, &engine));
    EXPECT_EQ(engine.size(), 4u);
}

TEST_F(RuntimeBuiltInParameterMapTest, TheEnginesParametersTakeOnlyTheTypeTheModelsSend)
{
    const std::vector<Kind> kinds = expectedKinds();
    // Makes sure that the list covers as many kinds as the map has, so a kind added to the map
    // fails here until it gets a row.
    ASSERT_EQ(int(kinds.size()), RuntimeBuiltInParameterMap::KindCount);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        std::vector<ZEVO_DSP_PARAMETER_DESC> parameters;
        // Not fatal, so the remaining kinds are still checked. Without a DSP the vector stays
        // empty, and the first entry then fails the index check in checkAgainstEngine().
        EXPECT_TRUE(engineHas(kind.dspType, &parameters)) << "the engine has no DSP of type " << kind.dspType;
        // Made before the twin and anew for each kind, so that the text shown when no effect is
        // resolved belongs to this kind.
        WarningCatcher warnings;
        auto* twin = make<RuntimeBuiltInEffect>(kind.kind);
        twin->setChainPosition(chain.get(), 0);
        ASSERT_TRUE(twin->isValid());
        EXPECT_TRUE(twin->hasResolvedEffect()) << warnings.caught().join(QLatin1Char('\n')).toStdString();
        // The value pushes need a resolved effect. Without one they would only add a failure for
        // each entry to the one already reported.
        if (twin->hasResolvedEffect())
            checkAgainstEngine(*twin, kind.entries, parameters, "kind");
        // The twin is not deleted here, and the next round puts its own twin at position 0 of the
        // same chain, so this one is made invalid first.
        twin->setHeldInvalid(true);
    }
    std::vector<ZEVO_DSP_PARAMETER_DESC> parameters;
    ASSERT_TRUE(engineHas(RuntimeBusPanner::PannerDspType, &parameters));
    auto* panner = make<RuntimeBusPanner>();
    // Unlike the effects above, the panner is also linked to a bus before it takes its place in
    // the chain.
    panner->mBus.setTarget(bus.get());
    panner->setChainPosition(chain.get(), 0);
    // Fatal, because the check below goes through the panner's effect handle.
    ASSERT_TRUE(panner->hasResolvedEffect());
    checkAgainstEngine(*panner, pannerEntries(), parameters, "panner");
}

// The offset is added to the parameter's index: gain00 is at 1 and gives 1001, outputGrouping is
// at 0 and gives 1000. An unknown name stays at -1 and does not become 999.
TEST_F(RuntimeBuiltInParameterMapTest, PropertyHandlesAddressTheParameterPlus1000)
{
    auto* mix = make<RuntimeBuiltInEffect>(0);
    mix->setChainPosition(chain.get(), 0);
    EXPECT_EQ(mix->propertyHandle(QStringLiteral("gain00")).propertyIndex(), 1001);
    EXPECT_EQ(mix->propertyHandle(QStringLiteral("outputGrouping")).propertyIndex(), 1000);
    EXPECT_EQ(mix->propertyHandle(QStringLiteral("cutoff")).propertyIndex(), -1);
}
