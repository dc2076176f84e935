// The no-sound output: a polling back-end that mixes in real time into a ring it never plays.
#include "zevo_debug.h"
#include "zevo_os_misc.h"
#include "zevo_output_backend.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

class OutputNoSound : public Output
{
public:
    static OutputNoSound* get(ZEVO_OUTPUT_STATE* state) { return static_cast<OutputNoSound*>(fromState(state)); }

    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int flags, int* rate,
                            ZEVO_SPEAKERMODE* mode, int* channels, ZEVO_SOUND_FORMAT* format, int blockLength,
                            int numBlocks, void* extraDriverData);
    static ZEVO_RESULT close(ZEVO_OUTPUT_STATE* state);
    static ZEVO_RESULT getPosition(ZEVO_OUTPUT_STATE* state, unsigned int* pcm);
    static ZEVO_RESULT lock(ZEVO_OUTPUT_STATE* state, unsigned int offset, unsigned int length, void** ptr1,
                            void** ptr2, unsigned int* len1, unsigned int* len2);

    int mBufferSizeBytes;
    char* mBuffer;
};

} // namespace

ZEVO_RESULT noSoundGetNumDrivers(ZEVO_OUTPUT_STATE*, int* numdrivers)
{
    if (!numdrivers)
        return ZEVO_ERR_INVALID_PARAM;
    *numdrivers = 1;
    return ZEVO_OK;
}

ZEVO_RESULT noSoundGetDriverInfo(ZEVO_OUTPUT_STATE*, int, char* name, int namelen, ZEVO_GUID*, int*,
                                 ZEVO_SPEAKERMODE*, int*)
{
    // Nothing else is written: the engine then reports stereo, 48000 Hz and an all-zero GUID.
    if (name && namelen > 0)
        stringCopy(name, "NoSound Driver", namelen);
    return ZEVO_OK;
}

ZEVO_RESULT OutputNoSound::init(ZEVO_OUTPUT_STATE* state, int, unsigned int, int*, ZEVO_SPEAKERMODE* mode,
                                int* channels, ZEVO_SOUND_FORMAT* format, int blockLength, int numBlocks, void*)
{
    OutputNoSound* output = get(state);
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputNoSound::init", "Initializing.\n");
    if (*mode == ZEVO_SPEAKERMODE_DEFAULT) {
        *mode = ZEVO_SPEAKERMODE_STEREO;
        *channels = 2;
    }
    int size = blockLength * numBlocks * outputBytesPerSample(*format) * *channels;
    if (output->mBuffer)
        state->free(output->mBuffer, ZEVO_SRC, __LINE__);
    output->mBuffer = (char*)state->alloc((unsigned int)size, 16, ZEVO_SRC, __LINE__);
    output->mBufferSizeBytes = output->mBuffer ? size : 0;
    if (!output->mBuffer)
        return ZEVO_ERR_MEMORY;
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputNoSound::init", "Done.\n");
    return ZEVO_OK;
}

ZEVO_RESULT OutputNoSound::close(ZEVO_OUTPUT_STATE* state)
{
    OutputNoSound* output = get(state);
    if (output->mBuffer) {
        state->free(output->mBuffer, ZEVO_SRC, __LINE__);
        output->mBuffer = nullptr;
    }
    output->mBufferSizeBytes = 0;
    return ZEVO_OK;
}

ZEVO_RESULT outputClockPosition(ZEVO_OUTPUT_STATE* state, unsigned int* pcm)
{
    // The play cursor comes from the clock alone, so blocks are mixed at the real-time rate.
    Output* output = Output::fromState(state);
    unsigned int ms = 0;
    ZEVO_OS_Time_GetMs(&ms);
    *pcm = (unsigned int)((unsigned long long)(unsigned int)output->mSystem->mSampleRate * ms / 1000);
    return ZEVO_OK;
}

ZEVO_RESULT outputRingLock(char* buffer, int size, unsigned int offset, unsigned int length, void** ptr1,
                           void** ptr2, unsigned int* len1, unsigned int* len2)
{
    if (!buffer || size <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    const unsigned int start = offset % (unsigned int)size;
    *ptr1 = buffer + start;
    if (start + length > (unsigned int)size) {
        *len1 = (unsigned int)size - start;
        *ptr2 = buffer;
        *len2 = length - *len1;
    } else {
        *len1 = length;
        *ptr2 = nullptr;
        *len2 = 0;
    }
    return ZEVO_OK;
}

ZEVO_RESULT OutputNoSound::getPosition(ZEVO_OUTPUT_STATE* state, unsigned int* pcm)
{
    return outputClockPosition(state, pcm);
}

ZEVO_RESULT OutputNoSound::lock(ZEVO_OUTPUT_STATE* state, unsigned int offset, unsigned int length, void** ptr1,
                                void** ptr2, unsigned int* len1, unsigned int* len2)
{
    OutputNoSound* output = get(state);
    return outputRingLock(output->mBuffer, output->mBufferSizeBytes, offset, length, ptr1, ptr2, len1, len2);
}

ZEVO_OUTPUT_DESCRIPTION* getNoSoundOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    description.name = "Zevo NoSound Output";
    description.version = 0x00010100;
    description.polling = 1;
    description.getnumdrivers = noSoundGetNumDrivers;
    description.getdriverinfo = noSoundGetDriverInfo;
    description.init = OutputNoSound::init;
    description.close = OutputNoSound::close;
    description.getposition = OutputNoSound::getPosition;
    description.lock = OutputNoSound::lock;
    description.outputtype = ZEVO_OUTPUTTYPE_NOSOUND;
    description.objectsize = (int)sizeof(OutputNoSound);
    return &description;
}

} // namespace Zevo
