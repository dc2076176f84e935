// The non-real-time WAV writer: one block of the final mix is written per System::update, as fast as the caller
// drives the engine.
#include "zevo_debug.h"
#include "zevo_output_wavwriter.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

// Adds no fields to the base. Unlike the real-time writer, it opens its file in start instead of
// init and takes its data in update instead of through lock and unlock.
class OutputWavWriter_NRT : public OutputWavWriterBase
{
public:
    static ZEVO_RESULT getDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                     int* rate, ZEVO_SPEAKERMODE* mode, int* channels);
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int flags, int* rate,
                            ZEVO_SPEAKERMODE* mode, int* channels, ZEVO_SOUND_FORMAT* format, int blockLength,
                            int numBlocks, void* extraDriverData);
    static ZEVO_RESULT start(ZEVO_OUTPUT_STATE* state);
    static ZEVO_RESULT stop(ZEVO_OUTPUT_STATE* state);
    static ZEVO_RESULT close(ZEVO_OUTPUT_STATE* state);
    static ZEVO_RESULT update(ZEVO_OUTPUT_STATE* state);
};

// An unknown id leaves the name as it was and still returns ZEVO_OK. The GUID, rate, mode and
// channels are not written.
ZEVO_RESULT OutputWavWriter_NRT::getDriverInfo(ZEVO_OUTPUT_STATE*, int id, char* name, int namelen, ZEVO_GUID*,
                                              int*, ZEVO_SPEAKERMODE*, int*)
{
    const char* driverName = wavWriterDriverName(id);
    if (name && namelen > 0 && driverName)
        stringCopy(name, driverName, namelen);
    return ZEVO_OK;
}

ZEVO_RESULT OutputWavWriter_NRT::init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int, int*,
                                     ZEVO_SPEAKERMODE* mode, int* channels, ZEVO_SOUND_FORMAT* format,
                                     int blockLength, int, void* extraDriverData)
{
    return initCommon(state, driver, mode, channels, format, blockLength, extraDriverData);
}

// Takes the format, channel count and rate from the output's fields, so these must be set before
// start. Starting again after a stop truncates the same file.
ZEVO_RESULT OutputWavWriter_NRT::start(ZEVO_OUTPUT_STATE* state)
{
    OutputWavWriterBase* output = get(state);
    ZEVO_CHECK_RESULT(output->openFile(output->mFormat, output->mNumChannels, output->mSystem->mSampleRate));
    return ZEVO_OK;
}

// Completes the header and closes the file. A later close then finds no open file and just frees
// the buffer.
ZEVO_RESULT OutputWavWriter_NRT::stop(ZEVO_OUTPUT_STATE* state)
{
    return get(state)->finishFile();
}

ZEVO_RESULT OutputWavWriter_NRT::close(ZEVO_OUTPUT_STATE* state)
{
    OutputWavWriterBase* output = get(state);
    // An output closed without a stop still leaves a file whose header states its data.
    ZEVO_RESULT result = output->finishFile();
    // Freed whatever finishFile returned, so a failed header write does not keep the buffer
    // allocated.
    if (output->mBuffer) {
        state->free(output->mBuffer, ZEVO_SRC, __LINE__);
        output->mBuffer = nullptr;
    }
    return result;
}

// Pulls one buffer from the mixer and appends it to the file. With no file open the mixer still
// advances, but writeData drops the samples.
ZEVO_RESULT OutputWavWriter_NRT::update(ZEVO_OUTPUT_STATE* state)
{
    OutputWavWriterBase* output = get(state);
    // Besides catching a call before init, this keeps the two divisions below from dividing by
    // zero.
    if (!output->mBuffer || output->mBits <= 0 || output->mNumChannels <= 0)
        return ZEVO_ERR_NOT_STARTED;
    // Turns the buffer's bytes back into frames: 18432 bytes of 24-bit, 6-channel audio give 18432
    // * 8 / 24 / 6 = 1024.
    const unsigned int samples
        = (unsigned int)output->mBufferSizeBytes * 8 / (unsigned int)output->mBits / (unsigned int)output->mNumChannels;
    // A mixer failure returns before the write, so old buffer contents are not added to the file.
    ZEVO_CHECK_RESULT(state->readfrommixer(state, output->mBuffer, samples));
    // The frame count above spans the whole buffer, so all of its bytes are written.
    output->writeData(output->mBuffer, (unsigned int)output->mBufferSizeBytes);
    return ZEVO_OK;
}

} // namespace

ZEVO_OUTPUT_DESCRIPTION* getWavWriterNRTOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION description;
    // lock, unlock and getposition stay null: with polling at 0, data moves through update alone.
    memset(&description, 0, sizeof(description));
    description.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    description.name = "Zevo WavWriter Output - Non real-time";
    description.version = 0x00010100;
    description.polling = 0;
    description.getnumdrivers = OutputWavWriterBase::getNumDrivers;
    description.getdriverinfo = OutputWavWriter_NRT::getDriverInfo;
    description.init = OutputWavWriter_NRT::init;
    description.start = OutputWavWriter_NRT::start;
    description.stop = OutputWavWriter_NRT::stop;
    description.close = OutputWavWriter_NRT::close;
    description.update = OutputWavWriter_NRT::update;
    description.gethandle = OutputWavWriterBase::getHandle;
    description.outputtype = ZEVO_OUTPUTTYPE_WAVWRITER_NRT;
    description.objectsize = (int)sizeof(OutputWavWriter_NRT);
    return &description;
}

} // namespace Zevo
