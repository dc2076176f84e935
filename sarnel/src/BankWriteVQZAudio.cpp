#include "BankWriteVQZAudio.h"

#include "Framework/Log.h"
#include "ZevoErrors.h"

#include "zevo.h"
#include "zevo_codec_wav.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Opens the file for writing from its start without emptying it first. Emptying a file that holds
// data (as an earlier extraction into the same folder left it) makes the file system free its
// blocks and write the new data out when the file is closed, both in the writer's own thread:
// that took most of the extraction's time. Written over in place and cut by finishFile() to what
// was written, the file ends with the same bytes.
FileHandle openFile(const std::string& path)
{
    if (path.empty())
        return FileHandle();
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return FileHandle();
    FILE* file = fdopen(descriptor, "wb");
    if (!file)
        ::close(descriptor);
    return FileHandle(file);
}

// Flushes and closes the file, first cutting what an earlier, longer file left behind the written
// bytes; false when a write failed.
bool finishFile(FileHandle file)
{
    if (fflush(file.get()) != 0)
        return false;
    const long written = ftell(file.get());
    struct stat status {};
    if (written < 0 || fstat(fileno(file.get()), &status) != 0)
        return false;
    if (status.st_size > off_t(written) && ftruncate(fileno(file.get()), off_t(written)) != 0)
        return false;
    return fclose(file.release()) == 0;
}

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
    FileHandle list = openFile(listPath);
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
        FileHandle wav = openFile(wavPath);
        if (!wav) {
            sub->unlock(data, data2, dataBytes, dataBytes2);
            return LOGGED(ZEVO_ERR_FILE_BAD);
        }
        result = LOGGED(Zevo::writeWavHeader(wav.get(), format, channels, int(frequency), dataBytes));
        if (result == ZEVO_OK && dataBytes && fwrite(data, 1, dataBytes, wav.get()) != dataBytes)
            result = LOGGED(ZEVO_ERR_FILE_BAD);
        if (!finishFile(std::move(wav)) && result == ZEVO_OK)
            result = LOGGED(ZEVO_ERR_FILE_BAD);
        LOGGED(sub->unlock(data, data2, dataBytes, dataBytes2));
        if (result != ZEVO_OK)
            return result;

        fprintf(list.get(), "%s\n", relative.c_str());
        if (writtenNames)
            writtenNames->insert(fileName);
        ++*overallSoundIndex;
    }
    container.reset();
    if (!finishFile(std::move(list)))
        return LOGGED(ZEVO_ERR_FILE_BAD);
    return ZEVO_OK;
}
