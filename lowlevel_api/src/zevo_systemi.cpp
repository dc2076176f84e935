// Engine instance: construction, init, close, release and the built-in plug-ins.
#include "zevo_systemi.h"

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_channeli.h"
#include "zevo_codec.h"
#include "zevo_codec_mpeg.h"
#include "zevo_codec_vorbis.h"
#include "zevo_codec_wav.h"
#include "zevo_codec_zadpcm.h"
#include "zevo_debug.h"
#include "zevo_downmix.h"
#include "zevo_dsp_channelmix.h"
#include "zevo_dsp_chorus.h"
#include "zevo_dsp_codec.h"
#include "zevo_dsp_compressor.h"
#include "zevo_dsp_convolutionreverb.h"
#include "zevo_dsp_delay.h"
#include "zevo_dsp_distortion.h"
#include "zevo_dsp_echo.h"
#include "zevo_dsp_envelopefollower.h"
#include "zevo_dsp_fader.h"
#include "zevo_dsp_fft.h"
#include "zevo_dsp_flange.h"
#include "zevo_dsp_highpass.h"
#include "zevo_dsp_highpass_simple.h"
#include "zevo_dsp_itecho.h"
#include "zevo_dsp_limiter.h"
#include "zevo_dsp_loudness_meter.h"
#include "zevo_dsp_lowpass.h"
#include "zevo_dsp_lowpass2.h"
#include "zevo_dsp_lowpass_simple.h"
#include "zevo_dsp_multiband_eq.h"
#include "zevo_dsp_normalize.h"
#include "zevo_dsp_objectpan.h"
#include "zevo_dsp_oscillator.h"
#include "zevo_dsp_pan.h"
#include "zevo_dsp_parameq.h"
#include "zevo_dsp_pitchshift.h"
#include "zevo_dsp_return.h"
#include "zevo_dsp_send.h"
#include "zevo_dsp_sfxreverb.h"
#include "zevo_dsp_three_eq.h"
#include "zevo_dsp_transceiver.h"
#include "zevo_dsp_tremolo.h"
#include "zevo_dspi.h"
#include "zevo_file.h"
#include "zevo_os_misc.h"
#include "zevo_output.h"
#include "zevo_output_software.h"
#include "zevo_pan.h"
#include "zevo_pluginfactory.h"
#include "zevo_sound.h"
#include "zevo_statewait.h"
#include "zevo_string.h"
#include "zevo_threadsafe.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

const float sReverbOff[12] = { 1000.0f, 7.0f, 11.0f, 5000.0f, 100.0f, 100.0f, 100.0f, 250.0f, 0.0f, 20.0f, 96.0f, -80.0f };

void setDefaultAdvancedSettings(ZEVO_ADVANCEDSETTINGS* s)
{
    memset(s, 0, sizeof(*s));
    s->cbSize = (int)sizeof(ZEVO_ADVANCEDSETTINGS);
    s->reservedAngleMin = 180.0f;
    s->reservedAngleMax = 360.0f;
    s->reservedFrequency = 4000.0f;
    s->virtualVolumeThreshold = 0.0f;
    s->streamDecodeBufferMs = 400;
    s->distanceFilterFrequency = 1500.0f;
    s->mixBufferPoolSize = 8;
    s->streamThreadStackSize = 65536;
    s->nonBlockingThreadStackSize = 81920;
    s->mixerThreadStackSize = 49152;
    s->defaultResampler = 2;
}

void resetListener(Listener& l)
{
    memset(&l, 0, sizeof(l));
    l.mUp = { 0.0f, 1.0f, 0.0f };
    l.mLastUp = l.mUp;
    l.mForward = { 0.0f, 0.0f, 1.0f };
    l.mLastForward = l.mForward;
    l.mRight = { 1.0f, 0.0f, 0.0f };
}

// One pass of the stream thread: the stream service of its instance.
void streamThreadService(void* data)
{
    SystemI* system = static_cast<SystemI*>(data);
    system->mStreamTimeMeter.begin();
    system->updateStreams();
    system->mStreamTimeMeter.end(95.0f);
}

} // namespace

SystemI::SystemI()
    : mInitialized(false), mPluginsLoaded(false), mFlags(0), mNumChannels(0), mNumChannelsPlaying(0),
      mChannelPool(nullptr), mOutput(nullptr), mOutputType(0), mOutputHandle(0), mDriver(0), mDriverGuid(),
      mEmulatedOutput(nullptr), mSoftwareOutput(nullptr), mSampleRate(48000), mSpeakerModeChannels(0),
      mDSPBlockSize(1024), mDSPBufferLength(4096), mMixBufferChannels(0), mDownMix(nullptr), mListener(),
      mNumListeners(1), mDistanceFactor(1.0f), mRolloffScale(1.0f), mDopplerScale(1.0f), mPluginFactory(nullptr),
      mPluginPath(), mWavCodecHandle(0xFFFFFFFFu), mMPEGCodecHandle(0xFFFFFFFFu), mCrit(), mCritOwnerThread(),
      mCritEnterCount(), mFileUsage(), mAdvancedSettings(), mUserData(0), mLastUpdateTime(0), mIndex(0),
      mNumSoftwareChannels(64),
      mDriverListPollTime(0), mDriverListChanged(false), mUserOutputType(0), mUserOutputHandle(0),
      mUserDriverGuid(), mMasterChannelGroup(nullptr), mUseUserFileSystem(false), mFileBlockAlign(2048),
      mRandomState { 0xDEF5EED1u, 0x210A112Eu, 0xB00D7817u, 0x0A24611Eu }, mUserFileCallbacks(), mCallback(nullptr),
      mCallbackMask(0), mCallbackUserData(nullptr), mInternalCallback(nullptr), mInternalCallbackData(nullptr),
      mDSPStateFunctions(), mDSPPanFunctions(), mDSPDFTFunctions(), mUserCallbackThreadId(0),
      mUserCallbackNoBlocking(false), mStreamBufferSize(16384), mStreamBufferSizeType(8), mSpeakerMode(0),
      mSpeakers(), mSpeakerRing(), mASIOSpeakerMap(), mChannelLayouts(nullptr), mNumChannelLayouts(0),
      mStreamThreadActive(false), mReverbProperties(), mThreadIds()
{
    memset(&mDriverGuid, 0xFF, sizeof(mDriverGuid));
    memset(&mUserDriverGuid, 0xFF, sizeof(mUserDriverGuid));
    for (Listener& l : mListener)
        resetListener(l);
    for (int i = 0; i < ZEVO_MAX_CHANNEL_WIDTH; i++)
        mASIOSpeakerMap[i] = i;
    for (int i = 0; i < ZEVO_CRIT_MAX; i++)
        mCritEnterCount[i] = -1;
    setDefaultAdvancedSettings(&mAdvancedSettings);
    wireDSPStateFunctions(this);
    wirePanFunctions();
    wireDFTFunctions();
}

SystemI::~SystemI()
{
    mDSPCachePool.close();
    mDSPLevelsPool.close();
}

ZEVO_RESULT SystemI::fireInternalCallback(unsigned int type, void* a, void* b)
{
    // The runtime installs and removes its hook while the mixer runs.
    SystemInternalCallback callback = __atomic_load_n(&mInternalCallback, __ATOMIC_ACQUIRE);
    if (!callback)
        return ZEVO_OK;
    return callback(this, type, a, b, __atomic_load_n(&mInternalCallbackData, __ATOMIC_ACQUIRE));
}

ZEVO_RESULT SystemI::validate(const void* handle, SystemI** system, AutoUpdateLock* lock)
{
    if (!system) {
        ZEVO_ASSERT_FAILED("systemi");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *system = nullptr;
    if (!handle)
        return ZEVO_ERR_INVALID_HANDLE;
    SystemI* found = nullptr;
    for (int slot = 0; slot < ZEVO_MAX_SYSTEMS; slot++) {
        SystemI* registered = gGlobals->system(slot);
        if (registered && registered == handle) {
            found = registered;
            break;
        }
    }
    if (!found)
        return ZEVO_ERR_INVALID_HANDLE;
    *system = found;
    if (!lock)
        return ZEVO_OK;
    if (lock->get()) {
        ZEVO_ASSERT_FAILED("mSystem == 0 && system != 0");
        return ZEVO_ERR_INTERNAL;
    }
    // The lock lives in the instance: it is taken only by a call the instance's release waits for.
    const int slot = admitInstanceCall(found);
    if (slot < 0) {
        *system = nullptr;
        return ZEVO_ERR_INVALID_HANDLE;
    }
    ZEVO_RESULT result = found->enterMainUpdateLock();
    if (result != ZEVO_OK) {
        endInstanceCall(slot);
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    lock->adopt(found, slot);
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::validateCall(const void* handle, SystemI** system, InstanceCall* call)
{
    ZEVO_RESULT result = validate(handle, system, nullptr);
    if (result != ZEVO_OK || !call)
        return result;
    if (!call->admit(*system)) {
        *system = nullptr;
        return ZEVO_ERR_INVALID_HANDLE;
    }
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getInstance(int slot, SystemI** system)
{
    if (!system)
        return ZEVO_ERR_INVALID_PARAM;
    *system = nullptr;
    if (slot < 0 || slot >= ZEVO_MAX_SYSTEMS)
        return ZEVO_ERR_INVALID_PARAM;
    *system = gGlobals->system(slot);
    return *system ? ZEVO_OK : ZEVO_ERR_INVALID_PARAM;
}

ZEVO_RESULT SystemI::initPlugins()
{
    if (mPluginsLoaded)
        return ZEVO_OK;
    PluginFactory* factory = ZEVO_NEW(PluginFactory);
    if (!factory)
        return ZEVO_ERR_MEMORY;
    mPluginFactory = factory;
    factory->setSystem(this);
    ZEVO_RESULT result = factory->setPluginPath(mPluginPath);

    // Outputs in their fixed order: the platform's, then the WAV writers and the no-sound outputs. The codecs
    // and the built-in DSP types are registered by their own layers as those are added to the engine.
    if (result == ZEVO_OK)
        result = registerPlatformOutputs(factory);
    // Each getter fills its description anew: taken once for the process, so that engines that start on several
    // threads at once copy descriptions no one is writing.
    static ZEVO_OUTPUT_DESCRIPTION* const outputs[] = { getWavWriterOutputDescription(),
                                                        getWavWriterNRTOutputDescription(),
                                                        getNoSoundOutputDescription(),
                                                        getNoSoundNRTOutputDescription() };
    for (ZEVO_OUTPUT_DESCRIPTION* description : outputs) {
        if (result != ZEVO_OK)
            break;
        result = factory->registerOutputEx(description, nullptr);
    }
    // The built-in codecs at their priorities; sound creation keeps using the WAV codec's handle.
    if (result == ZEVO_OK)
        result = registerBuiltinCodecs(factory, &mWavCodecHandle);
    // The built-in DSP types that createDSPByType finds by type, in their fixed registration order.
    const DSPClassDescription* (*const builtinDSPs[])() = { DSPOscillator::getDescription,
                                                             DSPThreeEQ::getDescription,
                                                             DSPLowPass::getDescription,
                                                             DSPITLowPass::getDescription,
                                                             DSPLowPassSimple::getDescription,
                                                             DSPHighPass::getDescription,
                                                             DSPHighPassSimple::getDescription,
                                                             DSPEcho::getDescription,
                                                             DSPDelay::getDescription,
                                                             DSPFlange::getDescription,
                                                             DSPTremolo::getDescription,
                                                             DSPTransceiver::getClassDescription,
                                                             DSPDistortion::getDescription,
                                                             DSPNormalize::getDescription,
                                                             DSPLimiter::getDescription,
                                                             DSPParamEQ::getDescription,
                                                             multibandEqGetClassDescription,
                                                             DSPPitchShift::getDescription,
                                                             DSPChorus::getDescription,
                                                             DSPITEcho::getDescription,
                                                             DSPCompressor::getDescription,
                                                             DSPSfxReverb::getDescription,
                                                             convolutionReverbGetDescription,
                                                             DSPSend::getClassDescription,
                                                             DSPReturn::getClassDescription,
                                                             DSPFader::getClassDescription,
                                                             DSPPan::getClassDescription,
                                                             DSPFFT::getDescription,
                                                             DSPLoudnessMeter::getDescription,
                                                             DSPEnvelopeFollower::getDescription,
                                                             DSPChannelMix::getClassDescription,
                                                             DSPObjectPan::getClassDescription };
    // Each getter fills its type's static description; that happens once per process, since another system's
    // mixer may be reading those descriptions while this one starts.
    constexpr int builtinCount = int(sizeof(builtinDSPs) / sizeof(builtinDSPs[0]));
    struct Described
    {
        const DSPClassDescription* classes[builtinCount];
    };
    static const Described described = [&builtinDSPs] {
        Described all {};
        for (int i = 0; i < builtinCount; ++i)
            all.classes[i] = builtinDSPs[i]();
        return all;
    }();
    for (const DSPClassDescription* description : described.classes) {
        if (result != ZEVO_OK)
            break;
        result = factory->registerDSPEx(description, nullptr, nullptr);
    }
    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        factory->release(false);
        mPluginFactory = nullptr;
        return result;
    }
    mPluginsLoaded = true;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::initOutputDriver(void* extraDriverData)
{
    Output* output = mOutput;
    if (!output->mDescription.init)
        return ZEVO_OK;

    int rate = mSampleRate;
    ZEVO_SPEAKERMODE speakerMode = (ZEVO_SPEAKERMODE)mSpeakerMode;
    int channels = mSpeakerMode == ZEVO_SPEAKERMODE_RAW ? mSpeakerModeChannels : getChannelsFromSpeakerMode(mSpeakerMode);
    ZEVO_SOUND_FORMAT format = ZEVO_SOUND_FORMAT_PCM16;
    int numBuffers = (int)(mDSPBufferLength / mDSPBlockSize);
    output->mState.plugindata = nullptr;
    ZEVO_RESULT result = output->mDescription.init(&output->mState, mDriver, mFlags, &rate, &speakerMode, &channels,
                                                   &format, (int)mDSPBlockSize, numBuffers, extraDriverData);
    if (result == ZEVO_ERR_OUTPUT_NO_DRIVERS) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SystemI::init",
                 "No output sound devices found - switching output mode to ZEVO_OUTPUTTYPE_NOSOUND\n");
        output->closeDriver();
        ZEVO_CHECK_RESULT(setOutputInternal(ZEVO_OUTPUTTYPE_NOSOUND, 0));
        output = mOutput;
        rate = mSampleRate;
        speakerMode = (ZEVO_SPEAKERMODE)mSpeakerMode;
        channels = mSpeakerMode == ZEVO_SPEAKERMODE_RAW ? mSpeakerModeChannels : getChannelsFromSpeakerMode(mSpeakerMode);
        format = ZEVO_SOUND_FORMAT_PCM16;
        result = output->mDescription.init
            ? output->mDescription.init(&output->mState, mDriver, mFlags, &rate, &speakerMode, &channels, &format,
                                        (int)mDSPBlockSize, numBuffers, nullptr)
            : ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(result);

    const char* failed = nullptr;
    if (!(rate >= 8000 && rate <= 192000))
        failed = "(rate >= 8000) && (rate <= 192000)";
    else if (!(speakerMode > ZEVO_SPEAKERMODE_DEFAULT && speakerMode < ZEVO_SPEAKERMODE_MAX))
        failed = "(speakermode > ZEVO_SPEAKERMODE_DEFAULT) && (speakermode < ZEVO_SPEAKERMODE_MAX)";
    else if (!(format >= ZEVO_SOUND_FORMAT_PCM8 && format <= ZEVO_SOUND_FORMAT_PCMFLOAT))
        failed = "(format >= ZEVO_SOUND_FORMAT_PCM8) && (format <= ZEVO_SOUND_FORMAT_PCMFLOAT)";
    else if (!(channels > 0 && channels <= 32))
        failed = "(speakermodechannels > 0) && (speakermodechannels <= 32)";
    else if (!(speakerMode == ZEVO_SPEAKERMODE_RAW || channels == getChannelsFromSpeakerMode(speakerMode)))
        failed = "(speakermode == ZEVO_SPEAKERMODE_RAW) || (speakermodechannels == getChannelsFromSpeakerMode(speakermode))";
    if (failed) {
        ZEVO_ASSERT_FAILED(failed);
        return ZEVO_ERR_INTERNAL;
    }
    output->mRate = rate;
    output->mSpeakerMode = speakerMode;
    output->mFormat = format;
    output->mChannels = channels;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::applyDownMix()
{
    if (!mDownMix)
        return ZEVO_OK;
    ZEVO_RESULT result = mDownMix->init(this, mDSPBlockSize, mSampleRate, mSpeakerMode, mSpeakerModeChannels,
                                        mOutput->mSpeakerMode, mOutput->mChannels, 0);
    if (result == ZEVO_OK)
        return ZEVO_OK;
    mDownMix->release();
    mDownMix = ZEVO_NEW(DownMix);
    if (!mDownMix)
        return ZEVO_ERR_MEMORY;
    ZEVO_CHECK_RESULT(mDownMix->init(this, mDSPBlockSize, mSampleRate, mSpeakerMode, mSpeakerModeChannels,
                                     mOutput->mSpeakerMode, mOutput->mChannels, 0));
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::init(int maxChannels, unsigned int flags, void* extraDriverData)
{
    if ((unsigned int)maxChannels > ZEVO_MAX_CHANNELS)
        return ZEVO_ERR_INVALID_PARAM;
    if (mInitialized)
        return ZEVO_ERR_AFTER_INIT;

    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::init", "Zevo Sarnel Version: %08x (%d)\n", ZEVO_VERSION,
             ZEVO_BUILD_NUMBER);
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::init",
             "maxchannels = %d, flags = %08x, extradriverdata = %p\n", maxChannels, flags, extraDriverData);

    ZEVO_RESULT result = Globals::init();
    if (result != ZEVO_OK)
        return result;
    result = createLocks();
    if (result != ZEVO_OK) {
        // Give back the reference taken above, or the engine-wide services never shut down.
        Globals::release();
        return result;
    }

    int savedSpeakerMode = mSpeakerMode;
    int savedSpeakerModeChannels = mSpeakerModeChannels;
    mFlags = flags;
    if (mFlags & ZEVO_INIT_PROFILE_METER_ALL)
        mFlags |= ZEVO_INIT_PROFILE_ENABLE;

    uint32_t seed = mAdvancedSettings.randomSeed;
    mRandomState[0] = seed ^ 0xF30D5EEDu;
    mRandomState[1] = seed ^ 0x0CF2A112u;
    mRandomState[2] = mRandomState[0] * 572572263u;
    mRandomState[3] = mRandomState[1] * 0xA8215EC9u;

    for (int i = 0; i < ZEVO_CRIT_MAX; i++)
        mCritOwnerThread[i] = 0;
    memset(mFileUsage, 0, sizeof(mFileUsage));

    result = [&]() -> ZEVO_RESULT {
        ZEVO_CHECK_RESULT(setOutputInternal((int)mOutputType, (int)mOutputHandle));

        mSoftwareOutput = ZEVO_NEW(OutputSoftware);
        if (!mSoftwareOutput)
            return ZEVO_ERR_MEMORY;
        mSoftwareOutput->mSystem = this;

        ZEVO_CHECK_RESULT(mDSPLevelsPool.init(nullptr, 262144, true, 0));
        ZEVO_CHECK_RESULT(mDSPCachePool.init(nullptr, 8192, true, 0));
        ZEVO_CHECK_RESULT(initChannelLayouts());

        mUserOutputType = mOutputType;
        mUserOutputHandle = mOutputHandle;
        memset(&mDriverGuid, 0xFF, sizeof(mDriverGuid));
        getDriverInfo(mDriver, nullptr, 0, &mDriverGuid, nullptr, nullptr, nullptr);

        ZEVO_CHECK_RESULT(initOutputDriver(extraDriverData));
        ZEVO_CHECK_RESULT(setSpeakerModeInternal(mSpeakerMode, mSpeakerModeChannels));

        if (mOutput->mRate != mSampleRate) {
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SystemI::init",
                     "Output requires a sample rate of %dHz, resampling will occur.\n", mOutput->mRate);
            // The output resampler is a unit of the DSP graph, which this engine core does not have yet.
            return ZEVO_ERR_UNSUPPORTED;
        }

        ZEVO_CHECK_RESULT(mSoftwareOutput->init(mNumSoftwareChannels));
        mMixBufferChannels = mSpeakerModeChannels > 2 ? mSpeakerModeChannels : 2;
        ZEVO_CHECK_RESULT(initDSPGraph());
        // The software voices carry graph units, so they follow the graph's pools.
        ZEVO_CHECK_RESULT(createSoftwareChannels(this, mOutput, mNumSoftwareChannels, &mSoftwareChannels));
        mSoftwareOutput->mChannelPool = mSoftwareChannels;

        // The master group's fader is a unit of the graph, so the group comes after the graph's pools.
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::init",
                 "Create master channel group and master sound group.\n");
        ZEVO_CHECK_RESULT(ChannelGroupI::create(this, "Zevo master", &mMasterChannelGroup));
        ZEVO_CHECK_RESULT(createSoundGroup("Zevo master", &mMasterSoundGroup));
        ZEVO_CHECK_RESULT(applyDownMix());

        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::init", "Set up emulated output.  %d channels\n",
                 maxChannels);
        if (maxChannels > 0) {
            ZEVO_CHECK_RESULT(OutputEmulated::create(this, &mEmulatedOutput));
            ZEVO_CHECK_RESULT(mEmulatedOutput->init(maxChannels));
        }

        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::init", "create the channel pool\n");
        if (maxChannels > 0) {
            mChannelPool = (ChannelI*)ZEVO_Memory_Calloc(sizeof(ChannelI) * (size_t)maxChannels);
            if (!mChannelPool)
                return ZEVO_ERR_MEMORY;
            mNumChannels = maxChannels;
            for (int i = 0; i < maxChannels; i++) {
                ChannelI* channel = new (&mChannelPool[i]) ChannelI();
                // Pushed to the front: the free list runs from the highest index down.
                mChannelFreeHead.addHead(&channel->mNode);
            }
            // Every voice is constructed before any of them creates its fader, so that a failure leaves a
            // pool that close can take apart.
            for (int i = 0; i < maxChannels; i++)
                ZEVO_CHECK_RESULT(mChannelPool[i].init(i, this));
        }

        if (!mStreamThreadActive && !(mFlags & ZEVO_INIT_STREAM_FROM_UPDATE)) {
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::init", "create the stream thread\n");
            ZEVO_CHECK_RESULT(mStreamThread.initThread("Zevo stream thread", streamThreadService, this, 2,
                                                       ZEVO_THREAD_PRIORITY_HIGHEST,
                                                       mAdvancedSettings.streamThreadStackSize, false, 10, this,
                                                       true));
            mStreamThreadActive = true;
        }

        // DSP codec pools of the configured sizes. The WAV, ZADPCM, Vorbis and MPEG codecs decode compressed samples here;
        // a pool asked for another codec fails init rather than pretending it plays.
        if (mAdvancedSettings.adpcmCodecPoolSize)
            ZEVO_CHECK_RESULT(DSPCodecPoolRegister(ZEVO_DECODER_IMAADPCM, CodecWav::getDescription(),
                                                   mAdvancedSettings.adpcmCodecPoolSize, 2));
        if (mAdvancedSettings.zadpcmCodecPoolSize)
            ZEVO_CHECK_RESULT(DSPCodecPoolRegister(ZEVO_DECODER_ZADPCM, CodecZADPCM::getDescription(),
                                                   mAdvancedSettings.zadpcmCodecPoolSize, 2));
        if (mAdvancedSettings.vorbisCodecPoolSize)
            ZEVO_CHECK_RESULT(DSPCodecPoolRegister(ZEVO_DECODER_VORBIS, CodecVorbis::getDescription(),
                                                   mAdvancedSettings.vorbisCodecPoolSize, 2));
        if (mAdvancedSettings.mpegCodecPoolSize)
            ZEVO_CHECK_RESULT(DSPCodecPoolRegister(ZEVO_DECODER_MPEG, CodecMPEG::getDescription(),
                                                   mAdvancedSettings.mpegCodecPoolSize, 2));

        for (auto& slot : mReverbProperties)
            memcpy(slot, sReverbOff, sizeof(sReverbOff));

        // The server carries no data modules of the engine's own yet; callers add theirs through getProfile.
        if (mFlags & ZEVO_INIT_PROFILE_ENABLE)
            ZEVO_CHECK_RESULT(initProfiler());

        ZEVO_CHECK_RESULT(mOutput->start());
        return ZEVO_OK;
    }();

    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        if (!mInitialized) {
            mSpeakerMode = savedSpeakerMode;
            mSpeakerModeChannels = savedSpeakerModeChannels;
            close(true);
        }
        return result;
    }
    mInitialized = true;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::close(bool cleanupOnly)
{
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::close", "\n");
    waitForOpens();
    {
        AutoUpdateLock lock;
        if (mCrit[ZEVO_CRIT_MAIN_UPDATE])
            ZEVO_CHECK_RESULT(lock.set(this));
        if (mInitialized)
            ZEVO_CHECK_RESULT(update(false));
        releaseRecordCache();
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::close", "Stop all sounds\n");
        // Voices let go of their real channels (and streams of theirs) while those still exist.
        for (LinkedListNode* node = mChannelUsedHead.getNext(); node != &mChannelUsedHead;) {
            LinkedListNode* next = node->getNext();
            ChannelI* channel = static_cast<ChannelI*>((ChannelControlI*)node->getData());
            if (channel->getRealChannel())
                channel->stop();
            node = next;
        }
    }

    if (mStreamThreadActive) {
        ZEVO_CHECK_RESULT(mStreamThread.closeThread());
        mStreamThreadActive = false;
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::close", "Stream thread destroyed\n");
    }

    if (mOutput)
        ZEVO_CHECK_RESULT(mOutput->stop());
    releaseProfiler();

    releaseReverbs();
    if (mMasterChannelGroup) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::close", "Free master channel group.\n");
        ZEVO_CHECK_RESULT(mMasterChannelGroup->releaseInternal());
        mMasterChannelGroup = nullptr;
    }
    // Any other group still alive goes with its instance.
    while (!mChannelGroupHead.isEmpty())
        ((ChannelGroupI*)mChannelGroupHead.getNext()->getData())->releaseInternal();
    ZEVO_CHECK_RESULT(releaseSoundGroups());
    releaseGeometry();

    if (mOutput) {
        if (cleanupOnly) {
            mOutput->closeDriver();
        } else {
            mOutput->closeDriver();
            mOutput->release();
            mOutput = nullptr;
        }
    }

    if (mSoftwareChannels) {
        if (mSoftwareOutput && mSoftwareOutput->mChannelPool == mSoftwareChannels)
            mSoftwareOutput->mChannelPool = nullptr;
        ZEVO_CHECK_RESULT(releaseSoftwareChannels(mSoftwareChannels));
        mSoftwareChannels = nullptr;
    }
    if (mSoftwareOutput) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::close", "Free software output.\n");
        ZEVO_DELETE(mSoftwareOutput);
        mSoftwareOutput = nullptr;
    }
    if (mEmulatedOutput) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::close", "Free emulated output.\n");
        mEmulatedOutput->release();
        mEmulatedOutput = nullptr;
    }
    // Codec units and software voices are graph units: they go while the command queue still exists.
    for (DSPCodecPool*& pool : mDSPCodecPool) {
        if (pool) {
            pool->release();
            ZEVO_DELETE(pool);
            pool = nullptr;
        }
    }

    if (mChannelPool) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::close", "Free channel pool.\n");
        for (int i = 0; i < mNumChannels; i++) {
            mChannelPool[i].mNode.removeNode();
            mChannelPool[i].ChannelI::~ChannelI(); // the pool holds plain ChannelI objects
        }
        ZEVO_Memory_Free(mChannelPool);
        mChannelPool = nullptr;
        mNumChannels = 0;
    }

    if (!cleanupOnly) {
        // The units the caller made and did not release go with their instance, before the plug-ins whose code
        // they run.
        releaseMadeUnits();
        if (mDownMix) {
            mDownMix->release();
            mDownMix = nullptr;
        }
        releaseChannelLayouts();
        if (mPluginFactory) {
            // A unit whose release is still queued reads its plug-in's description and runs its code as it goes.
            releaseQueuedDSPs();
            ZEVO_CHECK_RESULT(mPluginFactory->release(true));
            mPluginFactory = nullptr;
            mPluginsLoaded = false;
        }
    } else if (mDownMix) {
        mDownMix->release();
        mDownMix = nullptr;
    }

    // Units released through the queue and the graph's pools go before the pools they live in.
    closeDSPGraph();

    if (mDSPCachePool.getCurrentAlloced())
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SystemI::close",
                 "mDSPCachePool not cleaned up properly!. %d bytes remaining.\n", (int)mDSPCachePool.getCurrentAlloced());
    mDSPCachePool.close();
    if (mDSPLevelsPool.getCurrentAlloced())
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SystemI::close",
                 "mDSPLevelsPool not cleaned up properly!. %d bytes remaining.\n",
                 (int)mDSPLevelsPool.getCurrentAlloced());
    mDSPLevelsPool.close();
    releaseFFTs();

    releaseLocks();
    ZEVO_CHECK_RESULT(Globals::release());

    mInitialized = false;
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::close", "done.\n\n");
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::DSPCodecPoolRegister(int poolType, const ZEVO_CODEC_DESCRIPTION* description, int count,
                                          int channels)
{
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::DSPCodecPoolRegister",
             "register codec pool for pool type %d\n", poolType);
    if (poolType < 0 || poolType > 7 || !description)
        return ZEVO_ERR_INVALID_PARAM;
    if (mDSPCodecPool[poolType])
        return ZEVO_OK;
    DSPCodecPool* pool = ZEVO_NEW(DSPCodecPool);
    if (!pool)
        return ZEVO_ERR_MEMORY;
    ZEVO_RESULT result = pool->init(this, poolType, description, count, channels);
    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        pool->release();
        ZEVO_DELETE(pool);
        return result;
    }
    mDSPCodecPool[poolType] = pool;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getDSPCodecPool(int poolType, DSPCodecPool** pool)
{
    if (!pool || poolType < 0 || poolType > 7)
        return ZEVO_ERR_INVALID_PARAM;
    *pool = mDSPCodecPool[poolType];
    return *pool ? ZEVO_OK : ZEVO_ERR_DSP_NOTFOUND;
}

void SystemI::waitForOpens()
{
    // Sounds still being opened in the background use this instance until their open has ended, which signals.
    soundWaits().waitUntil([this] { return __atomic_load_n(&mAsyncOpens, __ATOMIC_ACQUIRE) <= 0; });
}

ZEVO_RESULT SystemI::release()
{
    // Calls of other threads admitted before end first, and later ones are refused: none takes a lock of the
    // instance while it goes. A second release racing this one is refused the same way.
    const int slot = mIndex;
    if (!closeInstanceGate(slot))
        return ZEVO_ERR_INVALID_HANDLE;
    struct ReopenGate
    {
        int slot;
        ~ReopenGate() { openInstanceGate(slot, false); }
    } reopen { slot };
    // The sounds made on the instance that the caller did not release go with it, each as Sound::release
    // frees it (its channels stopped first): nothing of the instance is left behind in the engine's memory,
    // and no sound is left pointing at an instance that is gone. A sound whose open is still running joins
    // the list only as the open ends, so the opens are waited for first; their reads of the game's file
    // system are given up, so that the wait does not hang on a read the game never completes.
    __atomic_store_n(&mReleasing, true, __ATOMIC_RELEASE);
    wakeFileWaiters();
    waitForOpens();
    for (;;) {
        Globals* g = gGlobals;
        if (g->mSoundCrit)
            ZEVO_OS_CriticalSection_Enter(g->mSoundCrit);
        SoundI* left = mSoundHead.isEmpty() ? nullptr : (SoundI*)mSoundHead.getNext()->getData();
        if (g->mSoundCrit)
            ZEVO_OS_CriticalSection_Leave(g->mSoundCrit);
        if (!left)
            break;
        ZEVO_CHECK_RESULT(SoundI::publicHandle(left)->release());
    }
    if (mInitialized)
        ZEVO_CHECK_RESULT(close(false));
    if (mOutput) {
        mOutput->release();
        mOutput = nullptr;
    }
    if (mPluginFactory) {
        ZEVO_CHECK_RESULT(mPluginFactory->release(true));
        mPluginFactory = nullptr;
        mPluginsLoaded = false;
    }
    // A failed init keeps the channel layouts and a downmixer it could not release.
    releaseChannelLayouts();
    if (mIndex >= 0 && mIndex < ZEVO_MAX_SYSTEMS) {
        SystemI* expected = this;
        __atomic_compare_exchange_n(&gGlobals->mSystems[mIndex], &expected, nullptr, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE);
    }
    ZEVO_DELETE(this);
    return ZEVO_OK;
}

} // namespace Zevo
