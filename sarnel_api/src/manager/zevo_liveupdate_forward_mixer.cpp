// Forwarding of mixer edits: strips, buses, routing, effects, effect parameters, sends, side-chains and
// plug-in effect names.
#include "zevo_liveupdate_forwarding.h"

#include "zevo_busmodel.h"
#include "zevo_effect.h"

namespace Zevo {

using namespace Forwarding;

// Sends mixer edits over live update, one command per notification, and returns the result of the
// send. The handle type follows the role in which an object is addressed: strip, bus, routable,
// effect or parameterized effect, each made with mixin, while VCAs, sends, side-chains and plug-in
// effects are named through sent(). The model is read for nothing but ids, with one exception: a
// data parameter, whose byte count has to come from the effect's own record. That method also
// builds its command itself instead of going through send().
ZEVO_RESULT LiveUpdateMixerStripObserver::onSetVolume(MixerStrip* strip, float volume)
{
    return send<MixerStripSetVolumeCommand>(mLiveUpdate, mixin<MixerStripHandle>(strip->id()), volume);
}

// The command is named after the bus, yet it is addressed with a MixerStripHandle, just like the
// volume command.
ZEVO_RESULT LiveUpdateMixerStripObserver::onSetPitch(MixerStrip* strip, float pitch)
{
    return send<BusSetPitchCommand>(mLiveUpdate, mixin<MixerStripHandle>(strip->id()), pitch);
}

// Membership is sent as an add to a strip list, strip first and VCA second. The VCA is
// dereferenced for its id, so it must be a live object during the call.
ZEVO_RESULT LiveUpdateMixerStripObserver::onAddToVCA(MixerStrip* strip, VCAModel* vca)
{
    return send<VCAStripListAddCommand>(mLiveUpdate, mixin<MixerStripHandle>(strip->id()), sent(vca->id()));
}

ZEVO_RESULT LiveUpdateMixerStripObserver::onRemoveFromVCA(MixerStrip* strip, VCAModel* vca)
{
    return send<VCAStripListRemoveCommand>(mLiveUpdate, mixin<MixerStripHandle>(strip->id()), sent(vca->id()));
}

// Pre-fader and post-fader lists have their own commands, so moving an effect across the fader
// takes a remove on one list and an add on the other.
ZEVO_RESULT LiveUpdateBusObserver::onAddPreFaderEffect(BusModel* bus, int index, const ZEVO_GUID& effect)
{
    return send<PreFaderEffectListAddCommand>(mLiveUpdate, mixin<BusHandle>(bus->id()), index,
                                              mixin<EffectHandle>(effect));
}

// The unnamed int is dropped: the effect id says what to remove, so no position has to agree on
// both sides.
ZEVO_RESULT LiveUpdateBusObserver::onRemovePreFaderEffect(BusModel* bus, int, const ZEVO_GUID& effect)
{
    return send<PreFaderEffectListRemoveCommand>(mLiveUpdate, mixin<BusHandle>(bus->id()), mixin<EffectHandle>(effect));
}

ZEVO_RESULT LiveUpdateBusObserver::onAddPostFaderEffect(BusModel* bus, int index, const ZEVO_GUID& effect)
{
    return send<PostFaderEffectListAddCommand>(mLiveUpdate, mixin<BusHandle>(bus->id()), index,
                                               mixin<EffectHandle>(effect));
}

ZEVO_RESULT LiveUpdateBusObserver::onRemovePostFaderEffect(BusModel* bus, int, const ZEVO_GUID& effect)
{
    return send<PostFaderEffectListRemoveCommand>(mLiveUpdate, mixin<BusHandle>(bus->id()), mixin<EffectHandle>(effect));
}

ZEVO_RESULT LiveUpdateBusObserver::onSetMute(BusModel* bus, bool mute)
{
    return send<BusSetMuteCommand>(mLiveUpdate, mixin<BusHandle>(bus->id()), mute);
}

ZEVO_RESULT LiveUpdateBusObserver::onSetInputChannelLayout(BusModel* bus, int layout)
{
    return send<BusSetInputChannelLayoutCommand>(mLiveUpdate, mixin<BusHandle>(bus->id()), layout);
}

ZEVO_RESULT LiveUpdateBusObserver::onSetMaximumPolyphony(BusModel* bus, int count)
{
    return send<BusSetMaximumPolyphonyCommand>(mLiveUpdate, mixin<BusHandle>(bus->id()), count);
}

ZEVO_RESULT LiveUpdateBusObserver::onSetPolyphonyLimitBehavior(BusModel* bus, int behavior)
{
    return send<BusSetPolyphonyLimitBehaviorCommand>(mLiveUpdate, mixin<BusHandle>(bus->id()), behavior);
}

// Setting an output is expressed from the bus's side, as an add to its inputs. Just the new bus is
// named; leaving a former one is the work of onClearOutput.
ZEVO_RESULT LiveUpdateRoutableObserver::onSetOutput(Routable* routable, const ZEVO_GUID& bus)
{
    return send<BusWithInputsAddCommand>(mLiveUpdate, mixin<RoutableHandle>(routable->routableId()), sent(bus));
}

// The bus being left has to be passed in, because the command takes the routable out of that bus's
// inputs.
ZEVO_RESULT LiveUpdateRoutableObserver::onClearOutput(Routable* routable, const ZEVO_GUID& bus)
{
    return send<BusWithInputsRemoveCommand>(mLiveUpdate, mixin<RoutableHandle>(routable->routableId()), sent(bus));
}

// Speaker mode and channel mask are sent together, so a change of one needs the current value of
// the other.
ZEVO_RESULT LiveUpdateRoutableObserver::onSetOutputChannelLayout(Routable* routable, int speakerMode, int channelMask)
{
    return send<RoutableSetOutputChannelLayoutCommand>(mLiveUpdate, mixin<RoutableHandle>(routable->routableId()),
                                                       speakerMode, channelMask);
}

ZEVO_RESULT LiveUpdateEffectObserver::onSetBypass(EffectModel* effect, bool bypass)
{
    return send<EffectSetBypassCommand>(mLiveUpdate, mixin<EffectHandle>(effect->id()), bypass);
}

ZEVO_RESULT LiveUpdateEffectObserver::onSetInputChannelLayout(EffectModel* effect, int layout)
{
    return send<EffectSetInputChannelLayoutCommand>(mLiveUpdate, mixin<EffectHandle>(effect->id()), layout);
}

// Float, int and bool values have a command each. The method called decides the type, and neither
// the type nor the index is checked against the effect here.
ZEVO_RESULT LiveUpdateEffectParameterObserver::onSetValueFloat(ParameterizedEffect* effect, int index, float value)
{
    return send<EffectParameterSetValueFloatCommand>(mLiveUpdate, mixin<ParameterizedEffectHandle>(effect->id()),
                                                     index, value);
}

ZEVO_RESULT LiveUpdateEffectParameterObserver::onSetValueInt(ParameterizedEffect* effect, int index, int value)
{
    return send<EffectParameterSetValueIntCommand>(mLiveUpdate, mixin<ParameterizedEffectHandle>(effect->id()), index,
                                                   value);
}

ZEVO_RESULT LiveUpdateEffectParameterObserver::onSetValueBool(ParameterizedEffect* effect, int index, bool value)
{
    return send<EffectParameterSetValueBoolCommand>(mLiveUpdate, mixin<ParameterizedEffectHandle>(effect->id()),
                                                    index, value);
}

// The pointer comes without a length, so the length is taken from the stored record, which must
// already describe the new bytes when this is called. With 4 parameters, index 3 is looked up,
// while -1 and 4 give a null record and ZEVO_ERR_INTERNAL, with nothing sent.
ZEVO_RESULT LiveUpdateEffectParameterObserver::onSetValueData(ParameterizedEffect* effect, int index, const void* data)
{
    // The notification carries the record's bytes; their length is the record's.
    EffectParameterValue* record =
        index >= 0 && index < effect->parameterCount() ? effect->parameter(index) : nullptr;
    // The null test comes first so that type() is not called through a null pointer, and the type
    // test has to pass before the static_cast below, which performs no check of its own.
    if (!record || record->type() != ZEVO_DSP_PARAMETER_TYPE_DATA) {
        ZEVO_ASSERT_FAILED("record && record->type() == ZEVO_DSP_PARAMETER_TYPE_DATA");
        return ZEVO_ERR_INTERNAL;
    }
    const int length = static_cast<EffectParameterData*>(record)->mValue.count();
    // The command owns a copy of the bytes; it is freed with the command, sent or not.
    EffectParameterSetValueDataCommand command(mixin<ParameterizedEffectHandle>(effect->id()), index, data, length);
    // The command is a local object, so the pointer given to sendCommand is good only until this
    // method returns.
    return mLiveUpdate->sendCommand(&command);
}

ZEVO_RESULT LiveUpdateSendEffectObserver::onSetSolo(SendEffectModel* send, bool solo)
{
    // The parameter named send hides the function template send, so the call is qualified with its
    // namespace; a bare send<...> would refer to the pointer and not compile. The same holds for
    // the other methods of this observer.
    return Forwarding::send<SendEffectSetSoloCommand>(mLiveUpdate, sent(send->id()), solo);
}

ZEVO_RESULT LiveUpdateSendEffectObserver::onSetSendLevel(SendEffectModel* send, float level)
{
    return Forwarding::send<SendEffectSetSendLevelCommand>(mLiveUpdate, sent(send->id()), level);
}

ZEVO_RESULT LiveUpdateSendEffectObserver::onConnect(SendEffectModel* send, const ZEVO_GUID& returnBus)
{
    return Forwarding::send<SendEffectConnectCommand>(mLiveUpdate, sent(send->id()), sent(returnBus));
}

// The return bus is not forwarded: the send effect's own id is what the command uses to say which
// connection ends.
ZEVO_RESULT LiveUpdateSendEffectObserver::onDisconnect(SendEffectModel* send, const ZEVO_GUID&)
{
    return Forwarding::send<SendEffectDisconnectCommand>(mLiveUpdate, sent(send->id()));
}

ZEVO_RESULT LiveUpdateSideChainEffectObserver::onSetSolo(SideChainEffectModel* sideChain, bool solo)
{
    return send<SideChainEffectSetSoloCommand>(mLiveUpdate, sent(sideChain->id()), solo);
}

ZEVO_RESULT LiveUpdateSideChainEffectObserver::onSetEnabled(SideChainEffectModel* sideChain, bool enabled)
{
    return send<SideChainEffectSetActiveCommand>(mLiveUpdate, sent(sideChain->id()), enabled);
}

// The target is another effect and goes out as an EffectHandle; modulators use a separate pair of
// commands.
ZEVO_RESULT LiveUpdateSideChainEffectObserver::onConnectTo(SideChainEffectModel* sideChain, const ZEVO_GUID& target)
{
    return send<SideChainTargetListAddCommand>(mLiveUpdate, sent(sideChain->id()), mixin<EffectHandle>(target));
}

ZEVO_RESULT LiveUpdateSideChainEffectObserver::onDisconnectFrom(SideChainEffectModel* sideChain, const ZEVO_GUID& target)
{
    return send<SideChainTargetListRemoveCommand>(mLiveUpdate, sent(sideChain->id()), mixin<EffectHandle>(target));
}

ZEVO_RESULT LiveUpdateSideChainEffectObserver::onConnectToModulator(SideChainEffectModel* sideChain,
                                                                    const ZEVO_GUID& modulator)
{
    return send<SideChainEffectConnectToModulatorCommand>(mLiveUpdate, sent(sideChain->id()), sent(modulator));
}

// Unlike the disconnect of a send effect, this message names the other end, so it says which
// connection is to go.
ZEVO_RESULT LiveUpdateSideChainEffectObserver::onDisconnectFromModulator(SideChainEffectModel* sideChain,
                                                                         const ZEVO_GUID& modulator)
{
    return send<SideChainEffectDisconnectFromModulatorCommand>(mLiveUpdate, sent(sideChain->id()), sent(modulator));
}

ZEVO_RESULT LiveUpdatePluginEffectObserver::onSetName(PluginEffectModel* effect, const char* name)
{
    return send<PluginEffectSetNameCommand>(mLiveUpdate, sent(effect->id()), text(name));
}

} // namespace Zevo
