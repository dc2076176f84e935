// State shared by the two WAV writer outputs (real-time and non-real-time).
#pragma once

#include "zevo_output.h"

#include <stdio.h>

namespace Zevo {

#define ZEVO_WAVWRITER_DEFAULT_FILENAME "zevooutput.wav"
#define ZEVO_WAVWRITER_NUM_DRIVERS 5

/// The writer's own fields, which follow the output base.
class OutputWavWriterBase : public Output
{
public:
    static OutputWavWriterBase* get(ZEVO_OUTPUT_STATE* state)
    {
        return static_cast<OutputWavWriterBase*>(fromState(state));
    }

    static ZEVO_RESULT getNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers);
    /// Sets the format from the driver, the stereo default, the block buffer and the file name.
    static ZEVO_RESULT initCommon(ZEVO_OUTPUT_STATE* state, int driver, ZEVO_SPEAKERMODE* mode, int* channels,
                                  ZEVO_SOUND_FORMAT* format, int blockLength, void* extraDriverData);
    static ZEVO_RESULT getHandle(ZEVO_OUTPUT_STATE* state, void** handle);

    /// Creates or truncates the file and writes a header with no data.
    ZEVO_RESULT openFile(ZEVO_SOUND_FORMAT format, int channels, int rate);
    /// Rewrites the header with the data bytes written and closes the file.
    ZEVO_RESULT finishFile();
    /// Writes sample bytes; 8-bit samples become unsigned on the way.
    void writeData(void* data, unsigned int bytes);

    char mFileName[256];
    void* mBuffer;
    int mBufferSizeBytes;
    int mBits;
    unsigned int mBytesWritten;
    FILE* mFile;
};

/// Name of a writer driver (0 to 4), or null.
const char* wavWriterDriverName(int driver);

} // namespace Zevo
