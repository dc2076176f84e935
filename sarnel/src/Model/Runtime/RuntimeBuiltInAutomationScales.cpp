/*
 * Lists the property scales that ship with the tool, and keeps a runtime automation scale for each
 * row of that list. The helpers at the top fetch or build the curves, row() pairs a curve with a
 * fixed id and a class and property name, and the table collects the rows on first use.
 * Constructing RuntimeBuiltInAutomationScales runs load(), which turns the rows into scales
 * indexed by class name and then property name. scaleFor() searches that index, while scales
 * handed in later through addAutomationScale() live in a separate list and show up in
 * automationScales() but not in allScales() or scaleFor().
 */
#include "RuntimeBuiltInAutomationScales.h"

#include "Entity.h"
#include "LinearCurveStrategy.h"
#include "Model.h"
#include "Model/ADSRModulator.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/BuiltInEffectScales.h"
#include "Model/ChannelMixEffect.h"
#include "Model/ConvolutionReverbEffect.h"
#include "Model/DelayEffects.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/FilterEffects.h"
#include "Model/LevelEffects.h"
#include "Model/MixerBusPanner.h"
#include "Model/ModulationEffects.h"
#include "Model/MultibandEqEffect.h"
#include "Model/SFXReverbEffect.h"
#include "Model/SpatialEffects.h"
#include "Model/ThreeEQEffect.h"
#include "Model/MixerStrip.h"
#include "Model/NumericPropertyDescriptor.h"
#include "Model/SemitonePropertyDescriptor.h"
#include "Model/SnapshotModule.h"
#include "Model/Sound.h"
#include "RuntimeAutomationScale.h"
#include "Workspace.h"

namespace {

// Reads the curve out of a descriptor whose static type is the general one. A null descriptor and
// one that is not numeric both end in an empty pointer, because qobject_cast gives null for
// either. The empty pointer is not replaced by a default: it goes into the row as it is and is
// what load() hands to the scale.
CurveStrategyPointer valueCurveOf(PropertyDescriptor* descriptor)
{
    auto* numeric = qobject_cast<NumericPropertyDescriptor*>(descriptor);
    return numeric ? numeric->valueCurve() : CurveStrategyPointer();
}

// The curve of the strip's volume descriptor, which many rows borrow instead of asking their own
// class: send levels, wet and dry levels, the gains of ThreeEQEffect and ChannelMixEffect, and the
// sound's volume. A change to MixerStrip's volume curve therefore changes the built-in scale of
// all those rows at once.
CurveStrategyPointer stripVolume()
{
    return valueCurveOf(MixerStrip::volumeDescriptor());
}

// Shared by the pitch rows of MixerBus and Sound, so those two follow the same descriptor.
// PitchShifterEffect's pitch does not use it and takes the curve of its own class.
CurveStrategyPointer stripPitch()
{
    return valueCurveOf(MixerStrip::pitchDescriptor());
}

// For properties whose range is stated in the table itself and not read from a descriptor. The
// range may start below zero: the sidechain amount runs from -100 to 100, while the randomizer
// amount runs from 0 to 100. Each call makes a new curve object, so two rows with equal ends still
// do not share one.
CurveStrategyPointer linear(float from, float to)
{
    return std::make_shared<LinearCurveStrategy>(from, to);
}

// Looks the descriptor up by property name, with no event object needed, and then takes the same
// path as the strip curves. If the descriptor is not numeric, the row gets an empty curve, as
// valueCurveOf() describes.
CurveStrategyPointer eventProperty(const char* name)
{
    return valueCurveOf(EventAutomatableProperties::sharedDescriptor(name));
}

// Asks the panner class for a curve by the panner's own property name. That name can differ from
// the one in the row: the spatialiser's userPanDirection row passes surroundPanDirection here, so
// both properties are scaled alike. Renaming a panner property means changing the spatialiser rows
// that name it too.
CurveStrategyPointer panner(const char* name)
{
    return MixerBusPanner::sharedValueCurve(name);
}

// The curve an effect class's own descriptor gives the property, read from an object of the
// class made for the purpose.
template <typename Effect> CurveStrategyPointer own(const char* name)
{
    // The object lives on the stack for this one call and belongs to no model, so Effect must be
    // default constructible and able to answer classValueCurve() in that state. One such object is
    // made and destroyed for every row that uses own(): the two LowpassEffect rows make two.
    Effect effect;
    return effect.classValueCurve(name);
}

// Takes the arguments in the order that reads best in the table, class and property first. The id
// text has to be a well-formed UUID, since QUuid turns text it cannot parse into a null id without
// reporting it, and several rows with bad text would then share that null id.
BuiltInScaleRow row(const char* className, const char* propertyName, const char* id, CurveStrategyPointer curve)
{
    // The braces fill the fields by position, and that order (id, curve, class, property) is not
    // the order of row()'s parameters. Reordering the fields of BuiltInScaleRow means reordering
    // this line as well; the two names could be swapped without the compiler noticing. The curve
    // was received by value, so moving it on avoids another copy of the pointer.
    return BuiltInScaleRow { QUuid(QLatin1String(id)), std::move(curve), className, propertyName };
}

} // namespace

// Built on the first call and then kept for the rest of the program, so the returned reference
// stays valid and later calls cost nothing. The language lets one thread build it while others
// wait. Building it constructs effect objects and reads descriptors, and none of that code may
// call this function again, because re-entering the initialisation of a static local is undefined
// behaviour.
const std::vector<BuiltInScaleRow>& builtInAutomationScaleTable()
{
    // A class name here must be spelled as the class's meta-object spells it, because scaleFor()
    // compares it through QObject::inherits(), and a property name must equal the one callers ask
    // for. A class and property pair should appear once, since load() keeps the last of two equal
    // pairs. The ids are literals, so a row has the same id in every run. Where piecewiseScale()
    // is used, the points are written out: the limiter's release pairs 0, 1, 2 and 3 with 1, 10,
    // 100 and 1000, so each step multiplies the value by ten, and panBlend falls from 1 to 0.
    static const std::vector<BuiltInScaleRow> table {
        row("MixerStrip", "volume", "{d65ba128-a6f5-41d9-b6a1-a7c402f329ac}", stripVolume()),
        row("MixerSend", "level", "{c021a555-2747-4628-a01b-b732941315e2}", stripVolume()),
        row("MixerBus", "pitch", "{a3954632-d7fa-45dc-838b-a64a1b271789}", stripPitch()),
        row("MixerBusPanner", "stereoPan", "{c8bdcbb5-602c-49a7-b32c-44a97eb4b7ac}", panner("stereoPan")),
        row("MixerBusPanner", "surroundPanDirection", "{51482438-7839-48f2-afef-ad4bacc1ec96}", panner("surroundPanDirection")),
        row("MixerBusPanner", "surroundPanExtent", "{37e091b5-9570-4b84-89ca-5dfc1eded79f}", panner("surroundPanExtent")),
        row("MixerBusPanner", "surroundLFELevel", "{5fb6dc8a-3c2d-4e1d-9abf-79b144b49a98}", stripVolume()),
        row("MixerBusPanner", "surroundStereoSeparation", "{b230bdd2-3314-4a83-97c1-027b13df70bb}", panner("surroundStereoSeparation")),
        row("MixerBusPanner", "surroundStereoAxis", "{e0851dc5-d903-42b5-93d6-a1fa6a63bc24}", panner("surroundStereoAxis")),
        row("ThreeEQEffect", "lowGain", "{723dff38-333e-478a-a236-22ae108b7df7}", stripVolume()),
        row("ThreeEQEffect", "midGain", "{b85730eb-7a94-45ae-9def-28f4ff5bec8b}", stripVolume()),
        row("ThreeEQEffect", "highGain", "{6f55275f-5a98-4c18-a538-aa4aed112d9d}", stripVolume()),
        row("ThreeEQEffect", "lowCrossover", "{f4b9b090-0f1d-4264-a9c8-ba5e065b8327}", own<ThreeEQEffect>("lowCrossover")),
        row("ThreeEQEffect", "highCrossover", "{b32d7988-c51c-4050-832b-84b87ef81041}", own<ThreeEQEffect>("highCrossover")),
        row("LowpassEffect", "cutoff", "{afb85753-9f2c-4304-86ca-dd51c48722c3}", own<LowpassEffect>("cutoff")),
        row("LowpassEffect", "resonance", "{7eb2d1c8-6053-4edc-95fd-089e6ac78984}", own<LowpassEffect>("resonance")),
        row("HighpassEffect", "cutoff", "{50e82d71-a7b6-4a6e-9fbf-d901212c3c9d}", own<HighpassEffect>("cutoff")),
        row("HighpassEffect", "resonance", "{4433f4c6-398e-4e2c-a471-13b4979e015d}", own<HighpassEffect>("resonance")),
        row("ChorusEffect", "rate", "{bbdc1113-4bcb-4712-81c1-f28045fcbaab}", own<ChorusEffect>("rate")),
        row("ChorusEffect", "depth", "{d9d3f375-1392-455b-9087-4c1a2f2c240b}", own<ChorusEffect>("depth")),
        row("ChorusEffect", "mix", "{ed18e654-6538-46e9-a08b-18dbc0b68a2e}", own<ChorusEffect>("mix")),
        row("CompressorEffect", "threshold", "{8677ad3d-1007-4727-a5e5-6541d042ae8d}", own<CompressorEffect>("threshold")),
        row("CompressorEffect", "ratio", "{6d6007ed-92c5-40ca-8821-3c3fc72ca1fa}", own<CompressorEffect>("ratio")),
        row("CompressorEffect", "attackTime", "{ebab994c-cc53-4da5-b91b-8db5a3d7af5e}", own<CompressorEffect>("attackTime")),
        row("CompressorEffect", "releaseTime", "{9134b064-32a8-4cfd-9e8c-732bab352efa}", own<CompressorEffect>("releaseTime")),
        row("CompressorEffect", "gain", "{c2b4fe6e-f1ba-4142-961b-ff59e66fd0c9}", own<CompressorEffect>("gain")),
        row("DelayEffect", "delay", "{763cf95c-fa8e-45a8-8b05-9193a1befd7c}", own<DelayEffect>("delay")),
        row("DelayEffect", "feedback", "{fc33134e-e41f-445e-bfee-7dfbc9c82acc}", own<DelayEffect>("feedback")),
        row("DelayEffect", "level", "{fb947157-b0f0-4052-b925-119c6b8c9756}", stripVolume()),
        row("DelayEffect", "dryLevel", "{d504604d-11ba-410b-92a6-aecf79a01077}", stripVolume()),
        row("FlangerEffect", "rate", "{18c1819c-d9d7-4149-8d42-04dd387219a3}", piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 0.1f }, { 2.0f, 1.0f }, { 3.0f, 5.0f }, { 4.0f, 20.0f } })),
        row("FlangerEffect", "delay", "{38e901df-4ab2-4e4e-a980-50bf076747b4}", piecewiseScale({ { 0.0f, 0.01f }, { 1.0f, 0.1f }, { 2.0f, 0.2f }, { 3.0f, 0.5f }, { 4.0f, 1.0f } })),
        row("FlangerEffect", "mix", "{b14d56b2-1558-49bb-bfaf-92d069c27c27}", piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 25.0f }, { 2.0f, 50.0f }, { 3.0f, 75.0f }, { 4.0f, 100.0f } })),
        row("LimiterEffect", "boost", "{241754af-3f6f-41bf-a0c4-7abcae0bd3a1}", piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 3.0f }, { 2.0f, 6.0f }, { 3.0f, 9.0f }, { 4.0f, 12.0f } })),
        row("LimiterEffect", "ceiling", "{2ddf2be0-7951-4417-82fb-0297cf4d5475}", piecewiseScale({ { 0.0f, -12.0f }, { 1.0f, -9.0f }, { 2.0f, -6.0f }, { 3.0f, -3.0f }, { 4.0f, 0.0f } })),
        row("LimiterEffect", "release", "{abd01e56-0390-4f5e-b3e0-8723a381435e}", piecewiseScale({ { 0.0f, 1.0f }, { 1.0f, 10.0f }, { 2.0f, 100.0f }, { 3.0f, 1000.0f } })),
        row("MultibandEqEffect", "frequencyA", "{99bd0b85-f3ae-4a28-bccf-8b51eb9d6daa}", own<MultibandEqEffect>("frequencyA")),
        row("MultibandEqEffect", "frequencyB", "{ef5d5aee-2fa3-45fb-90f7-d3d5d4d6db51}", own<MultibandEqEffect>("frequencyB")),
        row("MultibandEqEffect", "frequencyC", "{f8ed9ba7-ea65-4133-9a8d-cee084355cac}", own<MultibandEqEffect>("frequencyC")),
        row("MultibandEqEffect", "frequencyD", "{a28446fd-e298-4ddc-8e12-369bcbd5739c}", own<MultibandEqEffect>("frequencyD")),
        row("MultibandEqEffect", "frequencyE", "{9679c2e4-bbeb-4485-9489-41ad401c2623}", own<MultibandEqEffect>("frequencyE")),
        row("MultibandEqEffect", "qualityA", "{fe7a743b-a645-4894-a94f-4e5b67be9def}", own<MultibandEqEffect>("qualityA")),
        row("MultibandEqEffect", "qualityB", "{6eedcf52-95a8-4bb0-88d5-68302ff05362}", own<MultibandEqEffect>("qualityB")),
        row("MultibandEqEffect", "qualityC", "{5b776626-2514-4bd0-aff6-633e57288c33}", own<MultibandEqEffect>("qualityC")),
        row("MultibandEqEffect", "qualityD", "{64ca513d-38f7-404e-b7ce-67d2f152e05e}", own<MultibandEqEffect>("qualityD")),
        row("MultibandEqEffect", "qualityE", "{e90ea2b3-ed6d-4622-873c-68b50a9ea60d}", own<MultibandEqEffect>("qualityE")),
        row("MultibandEqEffect", "gainA", "{56eb2957-ce69-4051-beed-e1d42a2c0dbb}", own<MultibandEqEffect>("gainA")),
        row("MultibandEqEffect", "gainB", "{126dc4f6-0457-450c-8480-31b42491741b}", own<MultibandEqEffect>("gainB")),
        row("MultibandEqEffect", "gainC", "{bd8a61d2-f0c9-4857-b35c-334305f9c663}", own<MultibandEqEffect>("gainC")),
        row("MultibandEqEffect", "gainD", "{f1503869-0cd9-4e95-9647-830ff97806ac}", own<MultibandEqEffect>("gainD")),
        row("MultibandEqEffect", "gainE", "{308270af-efc3-49fb-9ae1-31e245398d38}", own<MultibandEqEffect>("gainE")),
        row("ParamEqEffect", "centreFrequency", "{577e50f7-d4bd-488e-889e-4b118d7aa7d1}", own<ParamEqEffect>("centreFrequency")),
        row("ParamEqEffect", "gain", "{1763d487-40e2-4bf2-ae75-63a72e6c1890}", own<ParamEqEffect>("gain")),
        row("ParamEqEffect", "bandwidth", "{d7dd044a-4793-41af-ba26-f54fededc8ff}", own<ParamEqEffect>("bandwidth")),
        row("SpatialiserEffect", "minimumDistance", "{ddd0ed14-5cb5-4a86-b80f-9b33da817f73}", own<SpatialiserEffect>("minimumDistance")),
        row("SpatialiserEffect", "maximumDistance", "{506e7c91-5c0b-4f7b-ad8e-aa7dfca0f069}", own<SpatialiserEffect>("maximumDistance")),
        row("SpatialiserEffect", "soundSize", "{a321ae35-8337-4c70-879c-e17e51c55dc8}", own<SpatialiserEffect>("soundSize")),
        row("SpatialiserEffect", "userPanDirection", "{be5acb77-aa9a-45d9-b344-2dded0d5ba14}", panner("surroundPanDirection")),
        row("SpatialiserEffect", "userPanExtent", "{ca72847c-293c-47a0-929b-e21009214b75}", panner("surroundPanExtent")),
        row("SpatialiserEffect", "userLFELevel", "{ec29bbd3-1a8a-4fe8-8cf8-19dae7daebcd}", stripVolume()),
        row("SpatialiserEffect", "userStereoSeparation", "{029d20b6-bbf7-425b-a330-83e83401b887}", panner("surroundStereoSeparation")),
        row("SpatialiserEffect", "userStereoAxis", "{97a5fd41-c84e-4765-b492-fbaa7c4c7cde}", panner("surroundStereoAxis")),
        row("SpatialiserEffect", "minimumExtent", "{c478cc5f-1a76-4553-b46e-384c5e9ce557}", piecewiseScale({ { 0.0f, 0.0f }, { 1.0f, 360.0f } })),
        row("SpatialiserEffect", "dopplerMultiplier", "{5b5501c9-12b2-4f19-9100-46767388826e}", own<SpatialiserEffect>("dopplerMultiplier")),
        row("SpatialiserEffect", "panBlend", "{d85bb576-8012-49c3-9d09-5e2d079632fc}", piecewiseScale({ { 0.0f, 1.0f }, { 1.0f, 0.5f }, { 2.0f, 0.0f } })),
        row("SFXReverbEffect", "decayTime", "{9b372eae-c0f8-49f1-9a39-6f54d11332c4}", own<SFXReverbEffect>("decayTime")),
        row("SFXReverbEffect", "earlyDelay", "{8d9af343-395f-4ff1-96b5-239562cf7211}", own<SFXReverbEffect>("earlyDelay")),
        row("SFXReverbEffect", "lateDelay", "{78a08fbe-aae4-4944-b98a-994818b65632}", own<SFXReverbEffect>("lateDelay")),
        row("SFXReverbEffect", "HFReference", "{f8a22e7b-793f-455e-add8-b5fc9d713930}", own<SFXReverbEffect>("HFReference")),
        row("SFXReverbEffect", "HFDecayRatio", "{f8b453f2-c376-4b48-abb1-45055301ea70}", own<SFXReverbEffect>("HFDecayRatio")),
        row("SFXReverbEffect", "diffusion", "{8173de7f-1d68-4b95-a079-1b88f805dd40}", own<SFXReverbEffect>("diffusion")),
        row("SFXReverbEffect", "density", "{62a25927-ac61-4775-b1ff-1e7f5ad1031c}", own<SFXReverbEffect>("density")),
        row("SFXReverbEffect", "lowShelfFrequency", "{429af1b8-f9e5-4c16-8654-f61db83c226b}", own<SFXReverbEffect>("lowShelfFrequency")),
        row("SFXReverbEffect", "lowShelfGain", "{0c835252-303e-42f4-84d5-9fed6268490d}", own<SFXReverbEffect>("lowShelfGain")),
        row("SFXReverbEffect", "highCut", "{b789576b-27ff-4d15-98e1-941636afddad}", own<SFXReverbEffect>("highCut")),
        row("SFXReverbEffect", "earlyLateMix", "{58648de7-042b-4792-8ef0-d2690cf54479}", own<SFXReverbEffect>("earlyLateMix")),
        row("SFXReverbEffect", "wetLevel", "{3d15fffc-3deb-4d9e-9288-e75bc0f1e368}", stripVolume()),
        row("SFXReverbEffect", "dryLevel", "{4b1f6e2f-0c38-42bf-958c-37c6a555ced8}", stripVolume()),
        row("ChannelMixEffect", "gain00", "{781c2456-510b-4a1d-8e10-77b10e673519}", stripVolume()),
        row("ChannelMixEffect", "gain01", "{3805c21e-1854-431e-832f-36bff000acdf}", stripVolume()),
        row("ChannelMixEffect", "gain02", "{2431a32b-282f-4e5f-97a8-be953a4297c9}", stripVolume()),
        row("ChannelMixEffect", "gain03", "{da3f649e-6c40-4abe-a368-7f9417eee216}", stripVolume()),
        row("ChannelMixEffect", "gain04", "{15e37282-c8d1-4ef8-ba12-78476af2dffe}", stripVolume()),
        row("ChannelMixEffect", "gain05", "{f01c962e-6f05-4d1d-8b1f-46ebe19ac355}", stripVolume()),
        row("ChannelMixEffect", "gain06", "{a5cec1e0-ba11-4068-a519-24d9f28c3ec8}", stripVolume()),
        row("ChannelMixEffect", "gain07", "{9405889e-e6cd-4804-9620-54717bb74fbb}", stripVolume()),
        row("ChannelMixEffect", "gain08", "{dfd3662f-5ab8-4c37-8b82-2c934d02a5f5}", stripVolume()),
        row("ChannelMixEffect", "gain09", "{33ec5dd2-7e58-4a61-82dc-b1c2f0d34841}", stripVolume()),
        row("ChannelMixEffect", "gain10", "{9a8d6a40-9bab-4b26-b9b3-6805188df223}", stripVolume()),
        row("ChannelMixEffect", "gain11", "{04b7e459-45df-427f-b664-c44c82ce462d}", stripVolume()),
        row("ChannelMixEffect", "gain12", "{84007f12-6a78-4c27-92f6-858896c85cdc}", stripVolume()),
        row("ChannelMixEffect", "gain13", "{c4694ad1-258a-4cf4-812f-d8f8afbe191b}", stripVolume()),
        row("ChannelMixEffect", "gain14", "{ca2c5ee7-bed5-4a7c-99d6-e1872bc091f4}", stripVolume()),
        row("ChannelMixEffect", "gain15", "{be204fd9-1e67-4acb-b3f3-a4c1a1c26939}", stripVolume()),
        row("ChannelMixEffect", "gain16", "{8713348a-85f2-4153-9afe-ad9fe1e210b3}", stripVolume()),
        row("ChannelMixEffect", "gain17", "{553d2d46-d0ac-42f1-a3ed-0fcf659192da}", stripVolume()),
        row("ChannelMixEffect", "gain18", "{be06b712-3283-43a4-8faf-f9a14ed39f92}", stripVolume()),
        row("ChannelMixEffect", "gain19", "{f320ef89-ac5c-40e8-bbc6-648259fc543b}", stripVolume()),
        row("ChannelMixEffect", "gain20", "{7507ecfb-c75b-4144-af1a-e06c90d0578a}", stripVolume()),
        row("ChannelMixEffect", "gain21", "{f4647894-8920-492c-abe7-71376ea220c1}", stripVolume()),
        row("ChannelMixEffect", "gain22", "{3ce36f09-cdcc-44a5-a7fe-48c364b0f7d6}", stripVolume()),
        row("ChannelMixEffect", "gain23", "{4cee9005-68f1-42ec-8a54-badb9cc67269}", stripVolume()),
        row("ChannelMixEffect", "gain24", "{97b7f61b-533f-4510-b6d2-08219330cf04}", stripVolume()),
        row("ChannelMixEffect", "gain25", "{d70006d9-c564-474b-9938-685f7fe7d589}", stripVolume()),
        row("ChannelMixEffect", "gain26", "{03b5e8da-2e40-4d95-b746-a60f0e9e44dd}", stripVolume()),
        row("ChannelMixEffect", "gain27", "{739fc96d-6fb7-4ae6-86ff-7dd05c68b36e}", stripVolume()),
        row("ChannelMixEffect", "gain28", "{9cdde8b2-c427-4183-bec6-957e55a3736b}", stripVolume()),
        row("ChannelMixEffect", "gain29", "{54738382-b1bc-499f-b423-d3f9a2544563}", stripVolume()),
        row("ChannelMixEffect", "gain30", "{1cd7fab5-211e-436d-bf62-e14059077a77}", stripVolume()),
        row("ChannelMixEffect", "gain31", "{7104999f-95a4-4efb-a689-b36b92e67b1d}", stripVolume()),
        row("ConvolutionReverbEffect", "wetLevel", "{c034eee4-e8d4-4b77-91e4-47a4fe75b0a6}", stripVolume()),
        row("ConvolutionReverbEffect", "dryLevel", "{d74bcd48-f27d-4014-b5e7-75173a485266}", stripVolume()),
        row("TransceiverEffect", "level", "{69998e92-d07c-434e-bf66-f7c7e2bf5f09}", stripVolume()),
        row("TremoloEffect", "frequency", "{eba6d258-c6de-4ac7-907f-5919f7983fe5}", own<TremoloEffect>("frequency")),
        row("TremoloEffect", "depth", "{a5cdb7ef-9d7b-49c8-917a-84ee6eb4d9dd}", own<TremoloEffect>("depth")),
        row("TremoloEffect", "shape", "{8326a402-fb93-4244-855f-3f173a0faf17}", own<TremoloEffect>("shape")),
        row("TremoloEffect", "skew", "{a7bc8dab-ba86-49c3-b64f-4360b98b5cb1}", own<TremoloEffect>("skew")),
        row("TremoloEffect", "duty", "{1db52d21-46ee-4020-89a9-d538dee3240b}", own<TremoloEffect>("duty")),
        row("TremoloEffect", "square", "{a933eecf-1f52-4f9f-8e49-e1cabaf4cdaf}", own<TremoloEffect>("square")),
        row("TremoloEffect", "phase", "{81e73aae-0c68-45c7-b8d7-ddf855e8886c}", own<TremoloEffect>("phase")),
        row("TremoloEffect", "spread", "{2cdc7688-cf2e-4caa-9ebc-3f332e189264}", own<TremoloEffect>("spread")),
        row("HighpassSimpleEffect", "cutoff", "{5103bef4-77cf-4dd5-89c8-3123c3423eab}", own<HighpassSimpleEffect>("cutoff")),
        row("LowpassSimpleEffect", "cutoff", "{55132a92-d55d-4b98-857b-f57c52272edf}", own<LowpassSimpleEffect>("cutoff")),
        row("DistortionEffect", "level", "{58b3c021-465c-4a0f-8215-a01c9195f33b}", own<DistortionEffect>("level")),
        row("PitchShifterEffect", "pitch", "{adaaa0ad-9b4c-4e84-a403-fea852a55610}", own<PitchShifterEffect>("pitch")),
        row("PitchShifterEffect", "fftSize", "{91bcd51a-0e5c-4d55-b0cc-197e9ceb2dc2}", own<PitchShifterEffect>("fftSize")),
        row("PitchShifterEffect", "overlap", "{3766bbfb-6e56-423e-9c9f-1c7a92f5b395}", own<PitchShifterEffect>("overlap")),
        row("PitchShifterEffect", "maxChannels", "{3175aa69-fb8d-4b2b-a9a9-dd07dabf054b}", own<PitchShifterEffect>("maxChannels")),
        row("ITEchoEffect", "wetDryMix", "{54d686c3-a94b-42f6-9421-11d890e78719}", own<ITEchoEffect>("wetDryMix")),
        row("ITEchoEffect", "feedback", "{90e30bf8-d35e-400c-8d66-765c2f97ea5b}", own<ITEchoEffect>("feedback")),
        row("ITEchoEffect", "leftDelay", "{78d6ba1c-aa42-4b0a-9ef6-eea8b244f0e0}", own<ITEchoEffect>("leftDelay")),
        row("ITEchoEffect", "rightDelay", "{b5133fde-8d73-4823-a6c2-e54099e1250d}", own<ITEchoEffect>("rightDelay")),
        row("ITEchoEffect", "panDelay", "{57053117-0e18-4761-8fa9-899269cf59ed}", own<ITEchoEffect>("panDelay")),
        row("Module", "triggerProbability", "{5768e8ce-3d39-4342-a2c6-ec4201c51757}", linear(0.0f, 100.0f)),
        row("Module", "startOffset", "{7f2a7f25-64d1-4e57-90f6-27cfc24462fe}", linear(0.0f, 100.0f)),
        row("Sound", "volume", "{7400f0ce-d180-44f9-94a2-dbe1fe7dbaf4}", stripVolume()),
        row("Sound", "pitch", "{c18c2107-7bb9-4cdc-8453-19b881db2e14}", stripPitch()),
        row("Sound", "fadeLevel", "{678d3693-0732-4013-83fc-6262aa4b587e}", linear(0.0f, 1.0f)),
        row("Sound", "distanceOffset", "{06f9f950-bebb-4c2b-9c60-283912746b36}", Sound::distanceCurve()),
        row("Sound", "azimuthOffset", "{1002773e-1415-45a9-8481-e4aa16d012dc}", Sound::azimuthCurve()),
        row("Sound", "elevationOffset", "{45ce424d-cfbe-454b-894f-da78705679f2}", Sound::elevationCurve()),
        row("ADSRModulator", "attackTime", "{b42c072b-b5cc-44eb-9a7a-e6080e0a38cd}", ADSRModulator::curveStrategy()),
        row("ADSRModulator", "releaseTime", "{051d4f1d-5a00-46b4-9327-706850a264fd}", ADSRModulator::curveStrategy()),
        row("ADSRModulator", "initialValue", "{1bc2c0f2-a91e-44d3-aeb7-fab20d1a5290}",
            ADSRModulator::relativeLevelCurve()),
        row("ADSRModulator", "peakValue", "{466176bd-fb0a-4867-9e9d-9fdae7cd2446}", ADSRModulator::relativeLevelCurve()),
        row("ADSRModulator", "sustainValue", "{fa7a0185-52bb-457e-b1fb-751f96eb0e5f}",
            ADSRModulator::relativeLevelCurve()),
        row("RandomizerModulator", "amountdB", "{c03a62b2-0085-40f1-ba15-a6dbcb37fafe}", linear(0.0f, 80.0f)),
        row("RandomizerModulator", "amount", "{2b64aeb9-a42e-43af-938c-1626bd16c676}", linear(0.0f, 100.0f)),
        row("SidechainModulator", "amountdB", "{144f973b-4296-4b8f-a253-7e261e4e4ac2}", linear(0.0f, 80.0f)),
        row("SidechainModulator", "amount", "{de867ec6-b484-41e8-9119-cb30d8709fc6}", linear(-100.0f, 100.0f)),
        row("SnapshotModule", "intensity", "{ac2ceb44-e04c-420f-99f3-b282e730beb9}", SnapshotModule::intensityValueCurve()),
        row("EventAutomatableProperties", "dopplerScale", "{44dcb84b-bcbb-4fc5-abaf-02591a4d3fd0}",
            eventProperty("dopplerScale")),
        row("EventAutomatableProperties", "snapshotIntensity", "{832a008e-7173-475c-9bcb-960a5071c04e}",
            eventProperty("snapshotIntensity")),
    };
    return table;
}

// The index is filled before the constructor returns, so whoever holds the object can call
// scaleFor() at once. No automationScaleAdded signal is sent for the scales made here; a listener
// that connects later has to read automationScales() for those already present.
RuntimeBuiltInAutomationScales::RuntimeBuiltInAutomationScales(const QUuid& id, QObject* parent)
    : RuntimeObject(id, parent)
{
    load();
}

// Defined here, where RuntimeAutomationScale is a complete type, because destroying the unique_ptr
// elements of mAdded deletes the scales they own. Pointers given out earlier by
// addAutomationScale() or automationScales() dangle after that.
RuntimeBuiltInAutomationScales::~RuntimeBuiltInAutomationScales() = default;

// Walks from any model object to the one set of built-in scales its workspace carries: object,
// model, root entity, workspace, and then the workspace's runtime twin. A null object, or a link
// that is missing or of another type, gives null, so callers must be ready for that, for instance
// with an object that is not in a model. The result stays the property of others and is not for
// the caller to delete.
RuntimeBuiltInAutomationScales* RuntimeBuiltInAutomationScales::forObject(const ManagedObject* object)
{
    Model* model = object ? object->model() : nullptr;
    Entity* root = model ? model->rootEntity() : nullptr;
    auto* workspace = root ? qobject_cast<Workspace*>(root->singletonInstance()) : nullptr;
    // qobject_cast accepts a null twin, so a workspace whose twin does not exist needs no check of
    // its own here. A twin of another class gives null as well.
    return workspace ? qobject_cast<RuntimeBuiltInAutomationScales*>(workspace->runtimeTwin()) : nullptr;
}

// Meant to run once, from the constructor. A second run would build another scale for every row
// under the same ids and overwrite the pointers in the index, so that scaleFor() would stop
// returning the scales handed out before.
void RuntimeBuiltInAutomationScales::load()
{
    for (const BuiltInScaleRow& entry : builtInAutomationScaleTable()) {
        // The index holds plain pointers and deletes nothing; the scale is created with this
        // object as its parent, unlike those in mAdded, which are held by unique_ptr.
        auto* scale = new RuntimeAutomationScale(entry.id, this);
        scale->updateMappingPoints(entry.curve);
        // Both subscripts create what is not there yet, so the first row of a class makes its
        // inner map and later rows add to it. The send's row ends up at MixerSend, then level.
        mScales[entry.className][entry.propertyName] = scale;
    }
}

// Finds the scale for a property by the object's class or any class it inherits, so a row for a
// base class serves its subclasses too. It returns null for a null object, for a class with no row
// and for a property without one. Scales from addAutomationScale() are not searched.
RuntimeAutomationScale* RuntimeBuiltInAutomationScales::scaleFor(
    const QObject* object, const QByteArray& propertyName) const
{
    if (!object)
        return nullptr;
    // The classes are tried in the container's order, not from the most derived upwards. If an
    // object matched two classes that both list the property, the first one met would win, so
    // within one line of inheritance a property belongs in a single class's rows.
    for (const auto& [className, properties] : mScales) {
        if (!object->inherits(className.constData()))
            continue;
        // A matching class that lacks the property does not end the search. The MixerBus rows hold
        // pitch alone, so for a bus that also inherits MixerStrip, a request for volume passes
        // over the MixerBus entry and is answered by the MixerStrip one. find() is used because
        // the method is const and a subscript would insert an empty entry.
        const auto found = properties.find(propertyName);
        if (found != properties.end() && found->second)
            return found->second;
    }
    return nullptr;
}

// Flattens the two-level index into one list, grouped by class in the container's order, which
// need not be the order of the table. The list holds the scales made by load() alone, and the
// pointers in it are not owned by the caller.
QList<RuntimeAutomationScale*> RuntimeBuiltInAutomationScales::allScales() const
{
    QList<RuntimeAutomationScale*> scales;
    for (const auto& byClass : mScales) {
        for (const auto& byProperty : byClass.second)
            scales.append(byProperty.second);
    }
    return scales;
}

// The scales of the table come first, then the added ones in the order they were added. The list
// is a snapshot: a scale added afterwards is missing from it and is announced by
// automationScaleAdded instead.
QList<RuntimeAutomationScale*> RuntimeBuiltInAutomationScales::automationScales() const
{
    QList<RuntimeAutomationScale*> scales = allScales();
    for (const auto& scale : mAdded)
        scales.append(scale.get());
    return scales;
}

// Takes ownership of the scale and returns a plain pointer that lasts as long as this object keeps
// it. An empty unique_ptr is turned away with null, without a signal. The id is not compared with
// those already held, so keeping ids distinct is left to the caller.
RuntimeAutomationScale* RuntimeBuiltInAutomationScales::addAutomationScale(
    std::unique_ptr<RuntimeAutomationScale> scale)
{
    // Read before the move below, which leaves scale empty. The pointer stays good if mAdded grows
    // later, since that moves the unique_ptrs and not the scales they point to.
    RuntimeAutomationScale* added = scale.get();
    if (!added)
        return nullptr;
    mAdded.push_back(std::move(scale));
    // Sent after the scale is stored, so a directly connected slot that calls automationScales()
    // already finds it in the list.
    emit automationScaleAdded(added);
    return added;
}
