// The DirectSound output: binds "dsound.dll" at run time and adapts to the level it finds. Its library does not
// ship on this platform, so the output lists no drivers and init reports that, and the engine runs on the
// no-sound output as it does on a machine without devices.
#include "zevo_debug.h"
#include "zevo_os_misc.h"
#include "zevo_os_output.h"
#include "zevo_output.h"

#include <string.h>

namespace Zevo {

class OutputDSound : public Output
{
public:
    static ZEVO_RESULT getNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers);
    static ZEVO_RESULT getDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                     int* rate, ZEVO_SPEAKERMODE* mode, int* channels);
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int flags, int* rate,
                            ZEVO_SPEAKERMODE* mode, int* channels, ZEVO_SOUND_FORMAT* format, int bufferLength,
                            int numBuffers, void* extra);
    static ZEVO_RESULT close(ZEVO_OUTPUT_STATE* state);

    static OutputDSound* of(ZEVO_OUTPUT_STATE* state) { return static_cast<OutputDSound*>(Output::fromState(state)); }

    ZEVO_RESULT registerDLL();

    bool mDLLRegistered;
    bool mDesktopWindow;
    int mDirectXLevel;
    ZEVO_OS_LIBRARY mModule;
    void* mDirectSoundCreate;
    void* mDirectSoundEnumerate;
    void* mDirectSoundCaptureEnumerate;
    void* mDirectSoundCaptureCreate;
};

ZEVO_RESULT OutputDSound::registerDLL()
{
    if (mDLLRegistered)
        return ZEVO_OK;
    mState.log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::registerDLL", "Register DLL\n");
    if (!mModule)
        ZEVO_CHECK_RESULT(ZEVO_OS_Library_Load("dsound.dll", &mModule));
    mDirectXLevel = 3;
    if (ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundCreate8", &mDirectSoundCreate) == ZEVO_OK)
        mDirectXLevel = 8;
    else if (ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundCreate", &mDirectSoundCreate) != ZEVO_OK)
        return ZEVO_ERR_OUTPUT_INIT;
    ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundEnumerateW", &mDirectSoundEnumerate);
    // There is no system folder to look for the level-9 runtime in.
    mState.log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::registerDLL", "Detected DIRECTX %d\n",
               mDirectXLevel);
    if (ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundCaptureCreate8", &mDirectSoundCaptureCreate) != ZEVO_OK)
        ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundCaptureCreate", &mDirectSoundCaptureCreate);
    ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundCaptureEnumerateW", &mDirectSoundCaptureEnumerate);
    mDLLRegistered = true;
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::getNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers)
{
    if (!numdrivers)
        return ZEVO_ERR_INVALID_PARAM;
    // A library that cannot be bound offers no devices.
    *numdrivers = 0;
    of(state)->registerDLL();
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::getDriverInfo(ZEVO_OUTPUT_STATE*, int, char* name, int namelen, ZEVO_GUID*, int*,
                                        ZEVO_SPEAKERMODE*, int*)
{
    if (name && namelen > 0)
        name[0] = 0;
    return ZEVO_ERR_INVALID_PARAM;
}

ZEVO_RESULT OutputDSound::init(ZEVO_OUTPUT_STATE* state, int, unsigned int, int*, ZEVO_SPEAKERMODE*, int*,
                               ZEVO_SOUND_FORMAT*, int, int, void*)
{
    OutputDSound* o = of(state);
    ZEVO_RESULT result = o->registerDLL();
    if (result == ZEVO_ERR_FILE_NOTFOUND || result == ZEVO_ERR_FILE_BAD) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputDSound::init", "No output sound devices found\n");
        return ZEVO_ERR_OUTPUT_NO_DRIVERS;
    }
    ZEVO_CHECK_RESULT(result);
    // Playback through a bound library's device objects is not available on this platform.
    state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputDSound::init",
               "DirectSound devices are not supported on this platform.\n");
    return ZEVO_ERR_OUTPUT_INIT;
}

ZEVO_RESULT OutputDSound::close(ZEVO_OUTPUT_STATE* state)
{
    OutputDSound* o = of(state);
    if (o->mModule)
        ZEVO_CHECK_RESULT(ZEVO_OS_Library_Free(o->mModule));
    o->mModule = nullptr;
    o->mDLLRegistered = false;
    o->mEnumerated = false;
    return ZEVO_OK;
}

ZEVO_OUTPUT_DESCRIPTION* getDSoundOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    description.name = "Zevo DirectSound Output";
    description.version = 0x00010100;
    description.polling = 1;
    description.getnumdrivers = OutputDSound::getNumDrivers;
    description.getdriverinfo = OutputDSound::getDriverInfo;
    description.init = OutputDSound::init;
    description.close = OutputDSound::close;
    description.outputtype = ZEVO_OUTPUTTYPE_DSOUND;
    description.objectsize = (int)sizeof(OutputDSound);
    return &description;
}

} // namespace Zevo
