#include "BankWriteVQZAudio.h"

#include "Framework/Log.h"
#include "ZevoErrors.h"

#include "zevo.h"
#include "zevo_codec_wav.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <memory>

// Logs a failed call with its text and source line; evaluates to its result.
#define LOGGED(expr) ZEVO_RESULT(LOG_ZEVO_ERROR(expr))

namespace {

// Every path and name the writer builds fits a 256-byte buffer.
const size_t kMaxText = 256;

struct FileCloser
{
    void operator()(FILE* file) const { fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// The formatted text, or an empty string (and a logged failure) when it needs 256 bytes or more:
// a cut path would name another file.
template <typename... A> std::string fittingText(const char* format, A... args)
{
    char buffer[kMaxText];
    const int written = snprintf(buffer, sizeof(buffer), format, args...);
    if (written < 0 || size_t(written) >= sizeof(buffer)) {
        logQtWarning(QStringLiteral("Path too long (%1 bytes or more): %2")
                         .arg(kMaxText)
                         .arg(QString::fromUtf8(buffer)));
        return std::string();
    }
    return std::string(buffer, size_t(written));
}

void logRuntime(const std::string& text)
{
    writeLog(LogCategoryRuntime, LogLevelInformation, QString::fromUtf8(text.c_str()));
}

// Releases the container sound when the writer returns.
struct SoundReleaser
{
    void operator()(Zevo::Sound* sound) const { sound->release(); }
};

} // namespace

std::string bankSubSoundFileName(const char* name, int overallSoundIndex, const BankWrittenNames* writtenNames)
{
    char number[16];
    snprintf(number, sizeof(number), "%05d", overallSoundIndex);
    std::string result;
    for (const char* c = name ? name : ""; *c; ++c) {
        const unsigned char byte = (unsigned char)*c;
        result += byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\' || byte == ':' ? '_' : char(byte);
    }
    if (result.empty() || result == "." || result == "..")
        result = number;
    if (writtenNames && writtenNames->count(result))
        result += std::string("_") + number;
    return result;
}

ZEVO_RESULT BankWriteVQZAudio(Zevo::System* system, const char* bankDir, const char* bankFileName, const char* outDir,
                              int containerIndex, unsigned int offset, unsigned int length, int* overallSoundIndex,
                              BankWrittenNames* writtenNames)
{
    if (!system || !bankDir || !bankFileName || !outDir || !overallSoundIndex)
        return ZEVO_ERR_INVALID_PARAM;

    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = int(sizeof(info));
    info.length = length;
    info.fileoffset = offset;

    const std::string bankPath = fittingText("%s/%s", bankDir, bankFileName);
    if (bankPath.empty())
        return LOGGED(ZEVO_ERR_FILE_BAD);
    logRuntime("Loading vqz from " + bankPath);

    Zevo::Sound* rawContainer = nullptr;
    ZEVO_RESULT result = LOGGED(system->createSound(bankPath.c_str(), ZEVO_CREATESAMPLE, &info, &rawContainer));
    if (result != ZEVO_OK)
        return result;
    std::unique_ptr<Zevo::Sound, SoundReleaser> container(rawContainer);
    char containerName[kMaxText] = {};
    result = LOGGED(container->getName(containerName, int(sizeof(containerName))));
    if (result != ZEVO_OK)
        return result;
    int count = 0;
    result = LOGGED(container->getNumSubSounds(&count));
    if (result != ZEVO_OK)
        return result;

    const std::string listPath = fittingText("%s/%s.%d.txt", outDir, bankFileName, containerIndex);
    FileHandle list(listPath.empty() ? nullptr : fopen(listPath.c_str(), "w"));
    if (!list)
        return LOGGED(ZEVO_ERR_FILE_BAD);

    for (int s = 0; s < count; ++s) {
        Zevo::Sound* sub = nullptr;
        result = LOGGED(container->getSubSound(s, &sub));
        if (result != ZEVO_OK)
            return result;
        char name[kMaxText] = {};
        result = LOGGED(sub->getName(name, int(sizeof(name))));
        if (result != ZEVO_OK)
            return result;
        const std::string fileName = bankSubSoundFileName(name, *overallSoundIndex, writtenNames);

        float frequency = 0.0f;
        int priority = 0;
        result = LOGGED(sub->getDefaults(&frequency, &priority));
        if (result != ZEVO_OK)
            return result;
        unsigned int bytes = 0;
        result = LOGGED(sub->getLength(&bytes, ZEVO_TIMEUNIT_PCMBYTES));
        if (result != ZEVO_OK)
            return result;
        int type = 0, format = 0, channels = 0, bits = 0;
        result = LOGGED(sub->getFormat(&type, &format, &channels, &bits));
        if (result != ZEVO_OK)
            return result;
        void* data = nullptr;
        void* data2 = nullptr;
        unsigned int dataBytes = 0, dataBytes2 = 0;
        result = LOGGED(sub->lock(0, bytes, &data, &data2, &dataBytes, &dataBytes2));
        if (result != ZEVO_OK)
            return result;

        const std::string relative = fittingText("audio/%s.wav", fileName.c_str());
        const std::string wavPath = relative.empty() ? relative : fittingText("%s/%s", outDir, relative.c_str());
        logRuntime(fittingText("Writing sound %s (%d/%d)", fileName.c_str(), s, count));
        FileHandle wav(wavPath.empty() ? nullptr : fopen(wavPath.c_str(), "wb"));
        if (!wav) {
            sub->unlock(data, data2, dataBytes, dataBytes2);
            return LOGGED(ZEVO_ERR_FILE_BAD);
        }
        result = LOGGED(Zevo::writeWavHeader(wav.get(), format, channels, int(frequency), dataBytes));
        if (result == ZEVO_OK && dataBytes && fwrite(data, 1, dataBytes, wav.get()) != dataBytes)
            result = LOGGED(ZEVO_ERR_FILE_BAD);
        wav.reset();
        LOGGED(sub->unlock(data, data2, dataBytes, dataBytes2));
        if (result != ZEVO_OK)
            return result;

        fprintf(list.get(), "%s\n", relative.c_str());
        if (writtenNames)
            writtenNames->insert(fileName);
        ++*overallSoundIndex;
    }
    container.reset();
    if (fclose(list.release()) != 0)
        return LOGGED(ZEVO_ERR_FILE_BAD);
    return ZEVO_OK;
}
