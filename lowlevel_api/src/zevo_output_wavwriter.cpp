// The real-time WAV writer: a polling back-end that writes the final mix into a WAV file as fast as a device
// would play it.
#include "zevo_codec_wav.h"
#include "zevo_debug.h"
#include "zevo_output_backend.h"
#include "zevo_output_wavwriter.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

// Indexed by driver id, in the same order as kDriverFormats: id 1 must name the 8-bit writer in
// both. A new driver needs an entry in each table and a higher ZEVO_WAVWRITER_NUM_DRIVERS, which
// getNumDrivers reports.
const char* const kDriverNames[ZEVO_WAVWRITER_NUM_DRIVERS] = {
    "16 bit Integer PCM wave writer (default filename = zevooutput.wav)",
    "8  bit Integer PCM wave writer (default filename = zevooutput.wav)",
    "24 bit Integer PCM wave writer (default filename = zevooutput.wav)",
    "32 bit Integer PCM wave writer (default filename = zevooutput.wav)",
    "32 bit float   PCM wave writer (default filename = zevooutput.wav)",
};

const ZEVO_SOUND_FORMAT kDriverFormats[ZEVO_WAVWRITER_NUM_DRIVERS] = {
    ZEVO_SOUND_FORMAT_PCM16, ZEVO_SOUND_FORMAT_PCM8, ZEVO_SOUND_FORMAT_PCM24, ZEVO_SOUND_FORMAT_PCM32,
    ZEVO_SOUND_FORMAT_PCMFLOAT,
};

// Adds no fields of its own, so its static callbacks can work through the OutputWavWriterBase
// pointer that get returns.
class OutputWavWriter : public OutputWavWriterBase
{
public:
    static ZEVO_RESULT getDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                     int* rate, ZEVO_SPEAKERMODE* mode, int* channels);
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int flags, int* rate,
                            ZEVO_SPEAKERMODE* mode, int* channels, ZEVO_SOUND_FORMAT* format, int blockLength,
                            int numBlocks, void* extraDriverData);
    static ZEVO_RESULT close(ZEVO_OUTPUT_STATE* state);
    static ZEVO_RESULT lock(ZEVO_OUTPUT_STATE* state, unsigned int offset, unsigned int length, void** ptr1,
                            void** ptr2, unsigned int* len1, unsigned int* len2);
    static ZEVO_RESULT unlock(ZEVO_OUTPUT_STATE* state, void* ptr1, void* ptr2, unsigned int len1,
                              unsigned int len2);
};

} // namespace

const char* wavWriterDriverName(int driver)
{
    return driver >= 0 && driver < ZEVO_WAVWRITER_NUM_DRIVERS ? kDriverNames[driver] : nullptr;
}

ZEVO_RESULT OutputWavWriterBase::getNumDrivers(ZEVO_OUTPUT_STATE*, int* numdrivers)
{
    if (!numdrivers)
        return ZEVO_ERR_INVALID_PARAM;
    *numdrivers = ZEVO_WAVWRITER_NUM_DRIVERS;
    return ZEVO_OK;
}

// The mode, channel count and format are in-out values: the caller's choices come in, and what the
// file will hold goes out. It reads mBuffer and mFileName before setting them, so a new object
// must start with both empty.
ZEVO_RESULT OutputWavWriterBase::initCommon(ZEVO_OUTPUT_STATE* state, int driver, ZEVO_SPEAKERMODE* mode,
                                            int* channels, ZEVO_SOUND_FORMAT* format, int blockLength,
                                            void* extraDriverData)
{
    OutputWavWriterBase* output = get(state);
    // Files keep the channel order of WAV: 8-channel frames have channels 4-5 and 6-7 exchanged.
    output->mChannelOrder = 1;
    // An id outside the table keeps the format that the caller passed.
    if (driver >= 0 && driver < ZEVO_WAVWRITER_NUM_DRIVERS)
        *format = kDriverFormats[driver];
    // Only the default mode is replaced. With another mode the caller's channel count stands as
    // given.
    if (*mode == ZEVO_SPEAKERMODE_DEFAULT) {
        *mode = ZEVO_SPEAKERMODE_STEREO;
        *channels = 2;
    }
    // Has to follow the driver's format choice above, since the sample width depends on it.
    output->mBits = outputBytesPerSample(*format) * 8;
    // Room for one block of frames: 1024 frames of two-byte stereo samples take 1024 * 2 * 2 =
    // 4096 bytes.
    const int size = blockLength * outputBytesPerSample(*format) * *channels;
    // A repeated init replaces the earlier buffer, whose size may no longer fit the new format.
    if (output->mBuffer)
        state->free(output->mBuffer, ZEVO_SRC, __LINE__);
    output->mBuffer = state->alloc((unsigned int)size, 16, ZEVO_SRC, __LINE__);
    // A failed allocation records a size of 0, so the size never describes a buffer that is not
    // there.
    output->mBufferSizeBytes = output->mBuffer ? size : 0;
    if (!output->mBuffer)
        return ZEVO_ERR_MEMORY;
    // A driver restart passes no driver data: it keeps writing the file it was given, not the default one.
    if (extraDriverData)
        stringCopy(output->mFileName, (const char*)extraDriverData, (int)sizeof(output->mFileName));
    else if (!output->mFileName[0])
        stringCopy(output->mFileName, ZEVO_WAVWRITER_DEFAULT_FILENAME, (int)sizeof(output->mFileName));
    return ZEVO_OK;
}

ZEVO_RESULT OutputWavWriterBase::getHandle(ZEVO_OUTPUT_STATE* state, void** handle)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    *handle = get(state)->mFile;
    return ZEVO_OK;
}

ZEVO_RESULT OutputWavWriterBase::openFile(ZEVO_SOUND_FORMAT format, int channels, int rate)
{
    // Closes a file that is still open before its pointer is overwritten, so the handle is not
    // lost.
    if (mFile)
        fclose(mFile);
    // Binary mode matters on Windows, where text mode would expand each 0x0A byte within the
    // samples to two bytes.
    mFile = fopen(mFileName, "wb");
    mBytesWritten = 0;
    if (!mFile)
        return ZEVO_ERR_FILE_NOTFOUND;
    // Writing a header up front places the samples behind it. The data size is not known yet, so
    // it is 0 until finishFile supplies the count.
    ZEVO_CHECK_RESULT(writeWavHeader(mFile, format, channels, rate, 0));
    return ZEVO_OK;
}

// Does nothing without an open file, so it can be called again after the file has been finished.
ZEVO_RESULT OutputWavWriterBase::finishFile()
{
    if (!mFile)
        return ZEVO_OK;
    // The result is held until the file is closed, so a failed header write does not leave the
    // handle open. Format, channels and rate come from the output's fields here, so they must
    // agree with what openFile was given.
    ZEVO_RESULT result = writeWavHeader(mFile, mFormat, mNumChannels, mSystem->mSampleRate, mBytesWritten);
    fclose(mFile);
    mFile = nullptr;
    return ZEVO_TRACE(result);
}

void OutputWavWriterBase::writeData(void* data, unsigned int bytes)
{
    if (!mFile || !data || !bytes)
        return;
    // The mix holds signed 8-bit samples while WAV stores them unsigned. Flipping the top bit maps
    // -128 to 0, 0 to 128 and 127 to 255. The caller's buffer is changed in place, so passing the
    // same bytes twice would flip them back.
    if (mFormat == ZEVO_SOUND_FORMAT_PCM8) {
        uint8_t* p = (uint8_t*)data;
        for (unsigned int i = 0; i < bytes; i++)
            p[i] ^= 0x80;
    }
    // A short write is not an error here: the header states what was actually written.
    mBytesWritten += (unsigned int)fwrite(data, 1, bytes, mFile);
}

// An unknown id leaves the name unwritten but still returns ZEVO_OK. Rate, mode and channels are
// not filled in.
ZEVO_RESULT OutputWavWriter::getDriverInfo(ZEVO_OUTPUT_STATE*, int id, char* name, int namelen, ZEVO_GUID* guid,
                                           int*, ZEVO_SPEAKERMODE*, int*)
{
    const char* driverName = wavWriterDriverName(id);
    if (name && namelen > 0 && driverName)
        stringCopy(name, driverName, namelen);
    // The GUID reads as the driver id followed by zeros.
    if (guid)
        memcpy(guid, &id, sizeof(id));
    return ZEVO_OK;
}

// initCommon has to run first: openFile needs the file name it sets and the format and channel
// count it settles.
ZEVO_RESULT OutputWavWriter::init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int, int* rate,
                                  ZEVO_SPEAKERMODE* mode, int* channels, ZEVO_SOUND_FORMAT* format, int blockLength,
                                  int, void* extraDriverData)
{
    ZEVO_CHECK_RESULT(initCommon(state, driver, mode, channels, format, blockLength, extraDriverData));
    ZEVO_CHECK_RESULT(get(state)->openFile(*format, *channels, *rate));
    return ZEVO_OK;
}

// The header result is kept and returned last, so the buffer is freed even when finishing the file
// fails. The file name is left alone, which lets a later init without driver data reuse it.
ZEVO_RESULT OutputWavWriter::close(ZEVO_OUTPUT_STATE* state)
{
    OutputWavWriterBase* output = get(state);
    ZEVO_RESULT result = output->finishFile();
    if (output->mBuffer) {
        state->free(output->mBuffer, ZEVO_SRC, __LINE__);
        output->mBuffer = nullptr;
    }
    return result;
}

ZEVO_RESULT OutputWavWriter::lock(ZEVO_OUTPUT_STATE* state, unsigned int offset, unsigned int length, void** ptr1,
                                  void** ptr2, unsigned int* len1, unsigned int* len2)
{
    OutputWavWriterBase* output = get(state);
    return outputRingLock((char*)output->mBuffer, output->mBufferSizeBytes, offset, length, ptr1, ptr2, len1, len2);
}

// This is where the mix reaches the file. Writing ptr1 before ptr2 keeps the samples in playing
// order, and writeData skips a piece that is null or empty.
ZEVO_RESULT OutputWavWriter::unlock(ZEVO_OUTPUT_STATE* state, void* ptr1, void* ptr2, unsigned int len1,
                                    unsigned int len2)
{
    OutputWavWriterBase* output = get(state);
    output->writeData(ptr1, len1);
    output->writeData(ptr2, len2);
    return ZEVO_OK;
}

// Fills one static description and returns its address, so the pointer stays valid after the call
// and later calls return the same object.
ZEVO_OUTPUT_DESCRIPTION* getWavWriterOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION description;
    // Callbacks that are not set below, such as start, stop and update, stay null.
    memset(&description, 0, sizeof(description));
    description.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    description.name = "Zevo WavWriter Output";
    description.version = 0x00010100;
    description.polling = 1;
    description.getnumdrivers = OutputWavWriterBase::getNumDrivers;
    description.getdriverinfo = OutputWavWriter::getDriverInfo;
    description.init = OutputWavWriter::init;
    description.close = OutputWavWriter::close;
    description.gethandle = OutputWavWriterBase::getHandle;
    description.getposition = outputClockPosition;
    description.lock = OutputWavWriter::lock;
    description.unlock = OutputWavWriter::unlock;
    description.outputtype = ZEVO_OUTPUTTYPE_WAVWRITER;
    // The size must cover the writer's fields behind the Output base, because the callbacks cast
    // the state to that type.
    description.objectsize = (int)sizeof(OutputWavWriter);
    return &description;
}

} // namespace Zevo
