// The platform's media-format runtime as the ASF codec sees it: a synchronous reader of ASF files that hands
// out decoded PCM samples, header attributes and markers. The runtime ("libwmvcore.so") does not exist on
// this platform, so the loader reports it missing; tests install a reader of their own.
#pragma once

#include <stdint.h>

namespace Zevo {

class File;

enum AsfStatus
{
    ASF_OK = 0,
    ASF_FAILED,
    ASF_OUT_OF_MEMORY,
    ASF_NO_MORE_SAMPLES,
    ASF_BUFFER_TOO_SMALL
};

struct AsfOutputFormat
{
    bool waveFormat; ///< The output is PCM audio described by the fields below.
    int bitsPerSample;
    int channels;
    int rate;
    unsigned int sampleSize; ///< Largest sample the output delivers, in bytes.
};

class AsfReader
{
public:
    virtual void release() = 0;
    virtual AsfStatus openStream(File* file) = 0;
    virtual AsfStatus streamCount(int* count) = 0;
    /// Stream number and whether the stream is audio.
    virtual AsfStatus stream(int index, uint16_t* number, bool* audio) = 0;
    /// Reads from `start` (100 ns units) to the end.
    virtual AsfStatus setRange(uint64_t start) = 0;
    /// Selects the stream and asks for its decoded samples.
    virtual AsfStatus selectStream(uint16_t number) = 0;
    virtual AsfStatus outputCount(int* count) = 0;
    virtual AsfStatus outputFormat(int index, AsfOutputFormat* format) = 0;
    /// A numeric header attribute of stream 0 ("Duration" in 100 ns units, "Seekable").
    virtual AsfStatus attribute(const char* name, uint64_t* value) = 0;
    virtual AsfStatus markerCount(int* count) = 0;
    /// A marker's time (100 ns units) and UTF-16 name into `name` of `*chars` characters (terminator
    /// included); ASF_BUFFER_TOO_SMALL with the needed count in `*chars` when it does not fit.
    virtual AsfStatus marker(int index, uint16_t* name, unsigned int* chars, uint64_t* time) = 0;
    /// The next decoded sample of the stream; its bytes stay valid until the next call or release.
    virtual AsfStatus nextSample(uint16_t stream, const unsigned char** data, unsigned int* length) = 0;

protected:
    virtual ~AsfReader() { }
};

typedef AsfStatus (*AsfCreateReader)(AsfReader** reader);

/// The runtime's reader factory, or null when the runtime cannot be found (always, on this platform).
AsfCreateReader asfRuntime();
/// Replaces the runtime lookup (tests); null restores it.
void asfSetRuntime(AsfCreateReader create);

} // namespace Zevo
