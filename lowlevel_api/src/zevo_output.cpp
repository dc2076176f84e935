#include "zevo_output.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"

#include <string.h>

namespace Zevo {

Output::Output()
    : mDescription(), mState(), mSystem(nullptr), mFormat(ZEVO_SOUND_FORMAT_PCM16),
      mSpeakerMode(ZEVO_SPEAKERMODE_DEFAULT), mChannels(0), mChannelMask(0), mRate(0), mDriverCountValid(false),
      mRestartRequested(false), mStarted(false), mMusicChannelGroup(nullptr), mMixTick(0), mChannelOrder(0),
      mRawMemory(nullptr)
{
}

Output::~Output() { }

ZEVO_RESULT Output::start()
{
    if (mDescription.start)
        ZEVO_CHECK_RESULT(mDescription.start(&mState));
    mStarted = true;
    return ZEVO_OK;
}

ZEVO_RESULT Output::stop()
{
    if (!mStarted)
        return ZEVO_OK;
    mStarted = false;
    if (mDescription.stop)
        ZEVO_CHECK_RESULT(mDescription.stop(&mState));
    return ZEVO_OK;
}

ZEVO_RESULT Output::update()
{
    if (mDescription.update)
        ZEVO_CHECK_RESULT(mDescription.update(&mState));
    return ZEVO_OK;
}

ZEVO_RESULT Output::closeDriver()
{
    if (mDescription.close)
        ZEVO_CHECK_RESULT(mDescription.close(&mState));
    return ZEVO_OK;
}

void Output::release()
{
    void* raw = mRawMemory;
    this->~Output();
    if (raw)
        ZEVO_Memory_Free(raw);
}

ZEVO_RESULT OutputSoftware::init(int count)
{
    if (!mSystem)
        return ZEVO_ERR_NOT_STARTED;
    mNumVoices = count;
    return ZEVO_OK;
}

ZEVO_RESULT OutputEmulated::init(int count)
{
    if (!mSystem)
        return ZEVO_ERR_NOT_STARTED;
    mNumVoices = count;
    return ZEVO_OK;
}

// The no-sound outputs: one driver, accept whatever format the engine proposes, produce nothing.
namespace {

ZEVO_RESULT noSoundGetNumDrivers(ZEVO_OUTPUT_STATE*, int* numdrivers)
{
    *numdrivers = 1;
    return ZEVO_OK;
}

ZEVO_RESULT noSoundGetDriverInfo(ZEVO_OUTPUT_STATE*, int, char* name, int namelen, ZEVO_GUID*, int*,
                                 ZEVO_SPEAKERMODE*, int*)
{
    if (name && namelen > 0) {
        strncpy(name, "Zevo NoSound Driver", (size_t)namelen - 1);
        name[namelen - 1] = 0;
    }
    return ZEVO_OK;
}

ZEVO_RESULT noSoundInit(ZEVO_OUTPUT_STATE*, int, unsigned int, int*, ZEVO_SPEAKERMODE* speakermode,
                        int* speakermodechannels, ZEVO_SOUND_FORMAT*, int, int, void*)
{
    // Asked for the default speaker mode, the no-sound device answers stereo; anything else is kept.
    if (*speakermode == ZEVO_SPEAKERMODE_DEFAULT) {
        *speakermode = ZEVO_SPEAKERMODE_STEREO;
        *speakermodechannels = 2;
    }
    return ZEVO_OK;
}

ZEVO_OUTPUT_DESCRIPTION makeNoSound(const char* name, int type)
{
    ZEVO_OUTPUT_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    d.name = name;
    d.version = 0x00010000;
    d.polling = 1;
    d.getnumdrivers = noSoundGetNumDrivers;
    d.getdriverinfo = noSoundGetDriverInfo;
    d.init = noSoundInit;
    d.type = type;
    d.objectsize = (int)sizeof(Output);
    return d;
}

} // namespace

ZEVO_OUTPUT_DESCRIPTION* getNoSoundOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION sDescription = makeNoSound("Zevo NoSound Output", ZEVO_OUTPUTTYPE_NOSOUND);
    return &sDescription;
}

ZEVO_OUTPUT_DESCRIPTION* getNoSoundNRTOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION sDescription
        = makeNoSound("Zevo NoSound Output - Non real-time", ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    return &sDescription;
}

} // namespace Zevo
