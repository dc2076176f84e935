// The non-real-time no-sound output: one block is mixed per System::update and thrown away.
#include "zevo_debug.h"
#include "zevo_output_backend.h"

#include <string.h>

namespace Zevo {

namespace {

class OutputNoSound_NRT : public Output
{
public:
    static OutputNoSound_NRT* get(ZEVO_OUTPUT_STATE* state)
    {
        return static_cast<OutputNoSound_NRT*>(fromState(state));
    }

    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int flags, int* rate,
                            ZEVO_SPEAKERMODE* mode, int* channels, ZEVO_SOUND_FORMAT* format, int blockLength,
                            int numBlocks, void* extraDriverData);
    static ZEVO_RESULT close(ZEVO_OUTPUT_STATE* state);
    static ZEVO_RESULT update(ZEVO_OUTPUT_STATE* state);

    int mBlockLength;
    void* mBuffer;
};

ZEVO_RESULT OutputNoSound_NRT::init(ZEVO_OUTPUT_STATE* state, int, unsigned int, int*, ZEVO_SPEAKERMODE* mode,
                                   int* channels, ZEVO_SOUND_FORMAT* format, int blockLength, int, void*)
{
    OutputNoSound_NRT* output = get(state);
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputNoSound_NRT::init", "Initializing.\n");
    if (*mode == ZEVO_SPEAKERMODE_DEFAULT) {
        *mode = ZEVO_SPEAKERMODE_STEREO;
        *channels = 2;
    }
    output->mBlockLength = blockLength;
    if (output->mBuffer)
        state->free(output->mBuffer, ZEVO_SRC, __LINE__);
    output->mBuffer = state->alloc((unsigned int)(blockLength * outputBytesPerSample(*format) * *channels), 16,
                                   ZEVO_SRC, __LINE__);
    if (!output->mBuffer)
        return ZEVO_ERR_MEMORY;
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputNoSound_NRT::init", "Done.\n");
    return ZEVO_OK;
}

ZEVO_RESULT OutputNoSound_NRT::close(ZEVO_OUTPUT_STATE* state)
{
    OutputNoSound_NRT* output = get(state);
    if (output->mBuffer) {
        state->free(output->mBuffer, ZEVO_SRC, __LINE__);
        output->mBuffer = nullptr;
    }
    return ZEVO_OK;
}

ZEVO_RESULT OutputNoSound_NRT::update(ZEVO_OUTPUT_STATE* state)
{
    OutputNoSound_NRT* output = get(state);
    if (!output->mBuffer)
        return ZEVO_ERR_NOT_STARTED;
    ZEVO_CHECK_RESULT(state->readfrommixer(state, output->mBuffer, (unsigned int)output->mBlockLength));
    return ZEVO_OK;
}

} // namespace

ZEVO_OUTPUT_DESCRIPTION* getNoSoundNRTOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    description.name = "Zevo NoSound Output - Non real-time";
    description.version = 0x00010100;
    description.polling = 0;
    description.getnumdrivers = noSoundGetNumDrivers;
    description.getdriverinfo = noSoundGetDriverInfo;
    description.init = OutputNoSound_NRT::init;
    description.close = OutputNoSound_NRT::close;
    description.update = OutputNoSound_NRT::update;
    description.outputtype = ZEVO_OUTPUTTYPE_NOSOUND_NRT;
    description.objectsize = (int)sizeof(OutputNoSound_NRT);
    return &description;
}

} // namespace Zevo
