/*
 * Answers encoding questions from preset values and builds sub-sound containers with VQZBank,
 * keeping a record of both. The two encoding queries log what they were asked before they
 * overwrite it. The encode step goes through a file in the folder: it builds there, reads the
 * bytes back, writes them to the caller's stream and then lists the finished build.
 */
#include "bank_container_encoder.h"

#include "vqzbank.h"
#include "zevo_guid.h"

#include <fstream>
#include <iterator>

namespace BankTest {

using namespace Zevo;

namespace {

// The pointers are read here, so they must hold the caller's initial values on entry; calling this
// after the answers are written would log the answers.
void recordQuestion(std::vector<ContainerEncoder::Question>* questions, const ZEVO_GUID& id, int32_t* format,
                    int32_t* quality, float* sampleRate, int32_t* flags)
{
    questions->push_back({ GuidText(id).c_str(), *format, *quality, *sampleRate, *flags });
}

} // namespace

ZEVO_RESULT ContainerEncoder::getWaveformEncoding(const ZEVO_GUID& id, int32_t* format, int32_t* quality,
                                                  float* sampleRate, int32_t* flags)
{
    recordQuestion(&waveformQuestions, id, format, quality, sampleRate, flags);
    const std::string text = GuidText(id).c_str();
    // A refused id is still logged, but its four outputs keep the caller's values.
    if (refused.count(text))
        return ZEVO_ERR_INVALID_HANDLE;
    *format = defaultFormat;
    // The scan doesn't stop at a match, so with entries 2 and then 5 for one id the answer is 5.
    for (const auto& f : formats)
        if (f.first == text)
            *format = f.second;
    *quality = 60;
    *sampleRate = 0.0f;
    *flags = 0;
    return ZEVO_OK;
}

ZEVO_RESULT ContainerEncoder::getAudioTableEncoding(const ZEVO_GUID& bankId, int32_t* format, int32_t* quality,
                                                    float* sampleRate, int32_t* flags)
{
    recordQuestion(&tableQuestions, bankId, format, quality, sampleRate, flags);
    *format = tableFormat;
    *quality = 60;
    *sampleRate = 0.0f;
    *flags = 0;
    return ZEVO_OK;
}

ZEVO_RESULT ContainerEncoder::encodeSoundBank(const RuntimeAPI::SubSoundRecord* records, int count, int32_t format,
                                              unsigned int buildFlags, int soundBankIndex, int soundBankCount,
                                              RuntimeAPI::OutputStream* stream)
{
    Build build { {}, format, buildFlags, soundBankIndex, soundBankCount, 0, {} };
    std::vector<VQZBANK_SUBSOUND_DESC> descs((size_t)count);
    for (int i = 0; i < count; i++) {
        build.names.push_back(records[i].fileNames[0]);
        VQZBANK_SUBSOUND_DESC& d = descs[(size_t)i];
        d = VQZBANK_SUBSOUND_DESC {};
        d.sourcePaths = records[i].fileNames;
        d.sourceCount = records[i].fileCount;
        d.flagToggles = (unsigned int)records[i].flags;
        // A negative quality becomes 0; cast directly, -1 would turn into 4294967295.
        d.qualityOverride = records[i].quality < 0 ? 0u : (unsigned int)records[i].quality;
        d.targetRate = records[i].sampleRate;
    }
    // The number counts finished builds: after two the name is container2.vqz, and a failed
    // attempt's name is used again.
    const std::string path = mFolder + "/container" + std::to_string(builds.size()) + ".vqz";
    if (VQZBank_Build(descs.data(), (unsigned int)count, format, buildFlags, 0, nullptr, path.c_str()) !=
        VQZBANK_RESULT_OK)
        return ZEVO_ERR_FORMAT;
    std::ifstream in(path, std::ios::binary);
    build.container.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Taken before the write, so it marks where the container's first byte lands in the stream.
    ZEVO_CHECK_RESULT(stream->tell(&build.startTell));
    ZEVO_CHECK_RESULT(stream->write(build.container.data(), (unsigned int)build.container.size()));
    builds.push_back(std::move(build));
    return ZEVO_OK;
}

} // namespace BankTest
