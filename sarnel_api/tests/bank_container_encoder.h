// The tests' encoder interface: sample-bank containers built by the sample-bank library from the records'
// audio files, with every question and build recorded.
#pragma once

#include "bank_test_support.h"
#include "zevo_runtime_encoder.h"

#include <set>
#include <string>
#include <vector>

namespace BankTest {

class ContainerEncoder : public Zevo::RuntimeAPI::EncoderInterface
{
public:
    /// Containers are built into files of `folder` before they are copied into the bank.
    explicit ContainerEncoder(std::string folder) : mFolder(std::move(folder)) { }

    ZEVO_RESULT getWaveformEncoding(const ZEVO_GUID& id, int32_t* format, int32_t* quality, float* sampleRate,
                                    int32_t* flags) override;
    ZEVO_RESULT getAudioTableEncoding(const ZEVO_GUID& bankId, int32_t* format, int32_t* quality, float* sampleRate,
                                      int32_t* flags) override;
    ZEVO_RESULT encodeSoundBank(const Zevo::RuntimeAPI::SubSoundRecord* records, int count, int32_t format,
                                unsigned int buildFlags, int soundBankIndex, int soundBankCount,
                                Zevo::RuntimeAPI::OutputStream* stream) override;

    /// The format answered for a waveform: by its id's text, else `defaultFormat`.
    std::vector<std::pair<std::string, int32_t>> formats;
    int32_t defaultFormat = 0;
    int32_t tableFormat = 0;
    /// Ids (as text) whose encoding question fails.
    std::set<std::string> refused;

    struct Question
    {
        std::string id;
        int32_t format, quality;
        float sampleRate;
        int32_t flags;
    };
    std::vector<Question> waveformQuestions, tableQuestions;
    struct Build
    {
        std::vector<std::string> names;
        int32_t format;
        unsigned int buildFlags;
        int index, count;
        uint64_t startTell;
        Bytes container;
    };
    std::vector<Build> builds;

private:
    std::string mFolder;
};

} // namespace BankTest
