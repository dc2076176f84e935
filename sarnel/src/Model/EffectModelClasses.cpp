/*
 * Makes the effect and plug-in classes known to the model manager, and their enumerations known to
 * Qt's meta-type system, once per run.
 */
#include "EffectModelClasses.h"

#include "ModelManager.h"
#include "Model/ChannelMixEffect.h"
#include "Model/ConvolutionReverbEffect.h"
#include "Model/DelayEffects.h"
#include "Model/FilterEffects.h"
#include "Model/LevelEffects.h"
#include "Model/LoudnessMeter.h"
#include "Model/ModulationEffects.h"
#include "Model/MultibandEqEffect.h"
#include "Model/Plugin.h"
#include "Model/PluginEffect.h"
#include "Model/PluginParameters.h"
#include "Model/PluginSettings.h"
#include "Model/PluginSound.h"
#include "Model/SFXReverbEffect.h"
#include "Model/SpatialEffects.h"
#include "Model/ThreeEQEffect.h"

void registerEffectModelClasses()
{
    // The initializer of a local static runs on the first call only, so later calls do nothing,
    // and a concurrent first call waits until it is done.
    static const bool registered = [] {
        // Each listed class needs its own Q_OBJECT: without it, staticMetaObject would name the
        // base class, and that would be registered instead. A class missing from this list is not
        // registered here.
        for (const QMetaObject* meta : { &ChannelMixEffect::staticMetaObject, &ChorusEffect::staticMetaObject,
                 &CompressorEffect::staticMetaObject, &DelayEffect::staticMetaObject, &FlangerEffect::staticMetaObject,
                 &HighpassEffect::staticMetaObject, &LimiterEffect::staticMetaObject, &LowpassEffect::staticMetaObject,
                 &MultibandEqEffect::staticMetaObject, &ParamEqEffect::staticMetaObject,
                 &SFXReverbEffect::staticMetaObject, &SpatialiserEffect::staticMetaObject,
                 &ObjectSpatialiserEffect::staticMetaObject, &ThreeEQEffect::staticMetaObject,
                 &LoudnessMeter::staticMetaObject, &ConvolutionReverbEffect::staticMetaObject,
                 &TransceiverEffect::staticMetaObject,
                 &DistortionEffect::staticMetaObject, &HighpassSimpleEffect::staticMetaObject,
                 &LowpassSimpleEffect::staticMetaObject, &PitchShifterEffect::staticMetaObject,
                 &TremoloEffect::staticMetaObject, &ITEchoEffect::staticMetaObject,
                 &PluginSettings::staticMetaObject, &Plugin::staticMetaObject, &PluginEffect::staticMetaObject,
                 &PluginSound::staticMetaObject,
                 &FloatPluginParameter::staticMetaObject, &IntPluginParameter::staticMetaObject,
                 &BoolPluginParameter::staticMetaObject, &DataPluginParameter::staticMetaObject })
            ModelManager::registerManagedObjectMetaObject(meta);
        // Enumerations that change signals carry.
        qRegisterMetaType<MultibandEqEffect::FilterType>();
        // Qt has to know an enumeration at run time before a queued connection can copy it as a
        // signal argument.
        qRegisterMetaType<ThreeEQEffect::CrossoverSlope>();
        qRegisterMetaType<LoudnessMeter::EBUMeterRange>();
        qRegisterMetaType<LoudnessMeter::RealTimeMeterMode>();
        qRegisterMetaType<LoudnessMeter::IntegratedLoudnessScale>();
        // Only the enumeration is registered; the panner class itself is not in the list above.
        // Its header arrives through one of the other includes, so removing an include can break
        // this line.
        qRegisterMetaType<MixerBusPanner::StereoToSurroundPanMode>();
        // The value only gives the static something to hold.
        return true;
    }();
    (void)registered;
}
