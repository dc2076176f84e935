// Output selection and driver start/stop of an engine instance.
#include "zevo_debug.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

// Default output of this platform (the no-sound output when the platform cannot answer).
int platformDefaultOutput(PluginFactory* factory)
{
    (void)factory;
    int type = ZEVO_OUTPUTTYPE_NOSOUND;
    if (ZEVO_OS_Output_GetDefault(&type) != ZEVO_OK)
        return ZEVO_OUTPUTTYPE_NOSOUND;
    return type;
}

} // namespace

// Keeps the caller's choice apart from the output in use. getNumDrivers also creates outputs, but
// through setOutputInternal, so such an implicit creation leaves mUserOutputType alone. After
// setOutput(0) the stored value is the type of the output that was made, not 0.
ZEVO_RESULT SystemI::setOutput(int type)
{
    ZEVO_CHECK_RESULT(setOutputInternal(type, -1));
    mUserOutputType = mOutputType;
    return ZEVO_OK;
}

// Type 0 is passed so that only the handle can match the current output. A handle of 0 falls back
// to the platform default, because setOutputInternal looks up by handle only from 1 upwards.
ZEVO_RESULT SystemI::setOutputByPlugin(unsigned int handle)
{
    ZEVO_CHECK_RESULT(setOutputInternal(0, (int)handle));
    mUserOutputHandle = mOutputHandle;
    return ZEVO_OK;
}

// While no output exists mOutputType is 0, and the answer is the platform default, found without
// creating an output.
ZEVO_RESULT SystemI::getOutput(int* type)
{
    if (!type)
        return ZEVO_ERR_INVALID_PARAM;
    *type = mOutputType ? (int)mOutputType : platformDefaultOutput(mPluginFactory);
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getOutputByPlugin(unsigned int* handle)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    *handle = mOutputHandle;
    return ZEVO_OK;
}

// Selects by type when handle is below 1, with type 0 meaning the platform default, and by handle
// otherwise. On an initialized engine it also moves the running driver from the old output to the
// new one.
ZEVO_RESULT SystemI::setOutputInternal(int type, int handle)
{
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::setOutputInternal", "Setting output to type %d\n", type);
    unsigned int carriedMixTick = 0;
    // Asking for the output already in place changes nothing. Type 0 with no handle never matches
    // here, so it rebuilds the output even if the platform default is the one in use.
    if (mOutput && ((type != 0 && (int)mOutputType == type) || (handle > 0 && (int)mOutputHandle == handle)))
        return ZEVO_OK;

    ZEVO_CHECK_RESULT(initPlugins());

    // The output asked for is found before the current one goes: a type or handle that names none leaves the
    // engine with the output it has (without one, every later call on it would find none).
    const ZEVO_OUTPUT_DESCRIPTION* description = nullptr;
    if (handle < 1) {
        int wanted = type == 0 ? platformDefaultOutput(mPluginFactory) : type;
        OutputNode* node = mPluginFactory->findOutputByType(wanted);
        if (!node)
            return ZEVO_ERR_PLUGIN_UNAVAILABLE;
        description = &node->mDescription;
    } else {
        OutputNode* node = nullptr;
        ZEVO_CHECK_RESULT(mPluginFactory->getOutput((unsigned int)handle, &node));
        description = &node->mDescription;
    }

    if (mOutput) {
        // stopDriver works through mOutput, so it has to run before the old output is released.
        if (mInitialized)
            ZEVO_CHECK_RESULT(stopDriver());
        // The mix position outlives the output: if the old one stood at 4800, both ticks of the
        // new one start at 4800. Without an earlier output they start at 0.
        carriedMixTick = mOutput->mMixTick;
        mOutput->release();
        mOutput = nullptr;
        // Cleared together with the pointer, so a failing createOutput leaves no type or handle
        // that names a released output.
        mOutputType = 0;
        mOutputHandle = 0;
    }

    Output* output = nullptr;
    ZEVO_CHECK_RESULT(mPluginFactory->createOutput(description, &output));
    output->mMixTick = carriedMixTick;
    output->mQueueTick = carriedMixTick;
    // Must be set before startDriver, which reads the output from this member.
    mOutput = output;

    if (mInitialized) {
        ZEVO_RESULT result = startDriver(0);
        if (result != ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            // The new output stays installed even when its driver does not start, so type and
            // handle must still describe it.
            mOutputType = (unsigned int)output->mDescription.type;
            mOutputHandle = output->mDescription.pluginhandle;
            return result;
        }
    }
    mOutputType = (unsigned int)output->mDescription.type;
    mOutputHandle = output->mDescription.pluginhandle;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getNumDrivers(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = 0;
    // Before init there may be no output to ask, so one is made from the remembered type and
    // handle; if both are 0 this gives the platform default.
    if (!mInitialized && !mOutput)
        ZEVO_CHECK_RESULT(setOutputInternal((int)mOutputType, (int)mOutputHandle));
    // A changed device count makes the output list its devices again.
    ZEVO_CHECK_RESULT(checkDriverList(false));
    // An output without this entry reports 0 drivers.
    if (mOutput->mDescription.getnumdrivers)
        ZEVO_CHECK_RESULT(mOutput->mDescription.getnumdrivers(&mOutput->mState, count));
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getDriverInfo(int id, char* name, int nameLength, ZEVO_GUID* guid, int* rate,
                                   ZEVO_SPEAKERMODE* speakerMode, int* speakerModeChannels)
{
    int count = 0;
    ZEVO_CHECK_RESULT(getNumDrivers(&count));
    if (id < 0 || id >= count)
        return ZEVO_ERR_INVALID_PARAM;
    // Success here leaves the caller's variables untouched, so a caller that reads them must
    // preset them, as setDriverInternal does with its GUID.
    if (!mOutput->mDescription.getdriverinfo)
        return ZEVO_OK;

    char localName[256] = "";
    // The output's entry gets a real buffer and length even when the caller wants no name.
    char* nameBuffer = name && nameLength > 0 ? name : localName;
    int nameSize = name && nameLength > 0 ? nameLength : (int)sizeof(localName);
    memset(nameBuffer, 0, (size_t)nameSize);
    ZEVO_GUID localGuid;
    memset(&localGuid, 0, sizeof(localGuid));
    int localRate = 0;
    ZEVO_SPEAKERMODE localMode = ZEVO_SPEAKERMODE_DEFAULT;
    int localChannels = 0;
    ZEVO_CHECK_RESULT(mOutput->mDescription.getdriverinfo(&mOutput->mState, id, nameBuffer, nameSize, &localGuid,
                                                          &localRate, &localMode, &localChannels));
    // A channel count reported by the output wins over its speaker mode, and the missing one of
    // the two is derived from the other. If both are 0 the result is stereo with 2 channels.
    if (localChannels)
        localMode = (ZEVO_SPEAKERMODE)getSpeakerModeFromChannels(localChannels);
    else if (localMode)
        localChannels = getChannelsFromSpeakerMode(localMode);
    else {
        localMode = ZEVO_SPEAKERMODE_STEREO;
        localChannels = 2;
    }
    if (guid)
        *guid = localGuid;
    if (rate)
        *rate = localRate ? localRate : 48000;
    if (speakerMode)
        *speakerMode = localMode;
    if (speakerModeChannels)
        *speakerModeChannels = localChannels;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getDriver(int* driver)
{
    if (!driver)
        return ZEVO_ERR_INVALID_PARAM;
    *driver = mDriver;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::setDriver(int driver)
{
    ZEVO_CHECK_RESULT(setDriverInternal(driver));
    // Asks with mDriver rather than the argument, since -1 has become 0 by now and getDriverInfo
    // refuses negative ids.
    getDriverInfo(mDriver, nullptr, 0, &mUserDriverGuid, nullptr, nullptr, nullptr);
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::setDriverInternal(int driver)
{
    int count = 0;
    ZEVO_CHECK_RESULT(getNumDrivers(&count));
    // With 2 drivers, -1, 0 and 1 pass, and -1 then means driver 0. With no drivers -1 passes here
    // too, but getDriverInfo rejects id 0 below.
    if (driver < -1 || driver >= count)
        return ZEVO_ERR_INVALID_PARAM;
    if (driver == -1)
        driver = 0;
    ZEVO_GUID guid;
    memset(&guid, 0, sizeof(guid));
    ZEVO_CHECK_RESULT(getDriverInfo(driver, nullptr, 0, &guid, nullptr, nullptr, nullptr));
    // Both must match, because after a change in the device list the same index can belong to
    // another device.
    if (memcmp(&guid, &mDriverGuid, sizeof(guid)) == 0 && driver == mDriver)
        return ZEVO_OK;
    if (mInitialized) {
        ZEVO_CHECK_RESULT(stopDriver());
        ZEVO_CHECK_RESULT(startDriver(driver));
    }
    // Recorded only after a successful restart; before init there is nothing to restart and the
    // choice is just remembered.
    mDriver = driver;
    mDriverGuid = guid;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::startDriver(int driver)
{
    Output* output = mOutput;
    if (output->mDescription.init) {
        int rate = mSampleRate;
        ZEVO_SPEAKERMODE mode = (ZEVO_SPEAKERMODE)mSpeakerMode;
        // Raw mode implies no channel count, so the configured one is used.
        int channels
            = mSpeakerMode == ZEVO_SPEAKERMODE_RAW ? mSpeakerModeChannels : getChannelsFromSpeakerMode(mSpeakerMode);
        ZEVO_SOUND_FORMAT format = ZEVO_SOUND_FORMAT_PCM16;
        // Rate, mode, channels and format go in as wishes and come back as what the output settled
        // on, which is why they are stored afterwards. The buffer count is total length over block
        // size, for example 4096 / 1024 = 4.
        ZEVO_CHECK_RESULT(output->mDescription.init(&output->mState, driver, mFlags, &rate, &mode, &channels, &format,
                                                    (int)mDSPBlockSize, (int)(mDSPBufferLength / mDSPBlockSize),
                                                    nullptr));
        output->mRate = rate;
        output->mSpeakerMode = mode;
        output->mFormat = format;
        output->mChannels = channels;
        output->mRestartRequested = false;
    }
    ZEVO_CHECK_RESULT(setSpeakerModeInternal(mSpeakerMode, mSpeakerModeChannels));
    ZEVO_CHECK_RESULT(applyDownMix());
    // Tested before start, so an output running at 44100 Hz under a 48000 Hz mix is refused
    // instead of playing at the wrong speed.
    if (output->mRate != mSampleRate) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SystemI::startDriver",
                 "Output requires a sample rate of %dHz, resampling will occur.\n", output->mRate);
        return ZEVO_ERR_UNSUPPORTED; // the output resampler is a unit of the DSP graph
    }
    ZEVO_CHECK_RESULT(output->start());
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::stopDriver()
{
    ZEVO_CHECK_RESULT(update(false));
    // A recording lives on the driver that captures it.
    for (int i = 0; i < mRecordNumDrivers; i++)
        if (mRecordDriverCache[i].mRecording)
            ZEVO_CHECK_RESULT(recordStop(i));
    if (mOutput) {
        // Output stops before its driver closes. The first step that fails ends the sequence and
        // its result goes to the caller.
        ZEVO_CHECK_RESULT(mOutput->stop());
        ZEVO_CHECK_RESULT(mOutput->closeDriver());
    }
    return ZEVO_OK;
}

} // namespace Zevo
