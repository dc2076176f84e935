// What the authoring tool plugs into the runtime to write banks: the output stream a bank file goes to, the
// encoder that turns sub-sound records into sample-bank containers, and the callbacks of banks and loose
// waveforms that the writer asks for audio tables and file paths.
#pragma once

#include "zevo_common.h"

#include <stdint.h>

namespace Zevo {
namespace RuntimeAPI {

/// Where a bank file is written. Every non-zero result aborts the write and is returned.
class OutputStream
{
public:
    virtual ~OutputStream() = default;
    virtual ZEVO_RESULT write(const void* data, unsigned int length) = 0;
    virtual ZEVO_RESULT tell(uint64_t* position) = 0;
    /// `origin` 0 counts from the start, 1 from the current position, 2 from the end.
    virtual ZEVO_RESULT seek(int64_t offset, int origin) = 0;
};

/// One sub-sound of a sample-bank container as the writer describes it to the encoder.
struct SubSoundRecord
{
    const char* const* fileNames = nullptr;
    const void* reserved1 = nullptr;
    const void* reserved2 = nullptr;
    uint32_t fileCount = 0;
    // The encoding settings the encoder answered for the waveform, passed through unchanged.
    int32_t flags = 0;
    int32_t quality = 0;
    float sampleRate = 0.0f;
    uint64_t reserved3 = 0;
};

/// Initial values of the encoding settings handed to the encoder's questions.
const int32_t ENCODING_FORMAT_DEFAULT = 7;
const int32_t ENCODING_QUALITY_DEFAULT = -1;

/// Build flags handed to `encodeSoundBank`: names kept, or names left out of the container.
const unsigned int BUILD_FLAGS_WITH_NAMES = 0x200u;
const unsigned int BUILD_FLAGS_WITHOUT_NAMES = 0x280u;

class EncoderInterface
{
public:
    virtual ~EncoderInterface() = default;
    /// The encoding of one audio file, by id; the four values come in as 7, -1, 0.0 and 0.
    virtual ZEVO_RESULT getWaveformEncoding(const ZEVO_GUID& audioFileId, int32_t* format, int32_t* quality,
                                            float* sampleRate, int32_t* flags) = 0;
    /// The encoding of a tool bank's audio table.
    virtual ZEVO_RESULT getAudioTableEncoding(const ZEVO_GUID& bankId, int32_t* format, int32_t* quality,
                                              float* sampleRate, int32_t* flags) = 0;
    /// Writes one complete sample-bank container of `records` through `stream`.
    virtual ZEVO_RESULT encodeSoundBank(const SubSoundRecord* records, int count, int32_t format,
                                        unsigned int buildFlags, int soundBankIndex, int soundBankCount,
                                        OutputStream* stream) = 0;
};

/// A tool bank's audio table: keyed entries whose audio files go into a sample bank of their own.
class BankCallbackInterface
{
public:
    virtual ~BankCallbackInterface() = default;
    virtual int getAudioTableEntryCount() = 0;
    /// Fills the entry's key and audio file path; both stay valid until the next call.
    virtual ZEVO_RESULT getAudioTableEntry(int index, const char** key, const char** path) = 0;
};

/// A loose waveform's tool side: its audio file path, and whether bank writing embeds its sample data.
class WaveformCallbackInterface
{
public:
    virtual ~WaveformCallbackInterface() = default;
    virtual ZEVO_RESULT getFilePath(const char** path) = 0;
    virtual bool embedInBank() = 0;
};

} // namespace RuntimeAPI
} // namespace Zevo
