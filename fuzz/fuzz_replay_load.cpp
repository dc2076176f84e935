// A command capture file as a game's runtime replays it: the bytes are written to a file, read through the
// engine's file layer in blocks, parsed, started and stepped without waiting on frame times, then stopped and
// released. Recorded bank loads are redirected into an empty folder of the run's own. Whatever the
// file holds, loading must end in a reader's result and replaying must never touch memory outside what the
// replay owns.
#include "zevo.h"
#include "zevo_sarnel.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace {

Zevo::Sarnel::System* runtime()
{
    static Zevo::Sarnel::System* instance = [] {
        Zevo::Sarnel::System* system = nullptr;
        Zevo::System* engine = nullptr;
        if (Zevo::Sarnel::System::create(&system) != ZEVO_OK || system->getLowLevelSystem(&engine) != ZEVO_OK
            || engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK
            || system->initialize(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS, 0,
                                  nullptr) != ZEVO_OK)
            abort();
        return system;
    }();
    return instance;
}

std::string& workFolderPath()
{
    static std::string* path = new std::string();
    return *path;
}

pid_t& workFolderOwner()
{
    static pid_t owner = 0;
    return owner;
}

// Only by the process that made it: a forked child that exits leaves its parent's folder alone.
void removeWorkFolder()
{
    if (workFolderOwner() == getpid())
        rmdir(workFolderPath().c_str());
}

// A folder of this process's own in the temporary folder ($TMPDIR, else /tmp), removed when the process ends:
// the capture file (there while one input runs) and the (empty) folder banks are looked up in.
const std::string& workFolder()
{
    static const bool made = [] {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zevo-fuzz-replay-XXXXXX";
        if (!mkdtemp(&pattern[0]))
            abort();
        workFolderPath() = pattern;
        workFolderOwner() = getpid();
        atexit(removeWorkFolder);
        return true;
    }();
    (void)made;
    return workFolderPath();
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zevo::Sarnel::System* system = runtime();
    const std::string path = workFolder() + "/capture.txt";
    if (!writeFile(path, data, size))
        abort();
    // The capture goes with its input: the next input writes its own.
    struct Removed
    {
        const std::string& path;
        ~Removed() { unlink(path.c_str()); }
    } removed{path};
    Zevo::Sarnel::CommandReplay* replay = nullptr;
    const ZEVO_RESULT loaded = system->loadCommandReplay(path.c_str(), ZEVO_SARNEL_COMMANDREPLAY_NO_FRAME_WAIT, &replay);
    if (loaded != ZEVO_OK) {
        if (replay)
            abort();
        if (loaded != ZEVO_ERR_FORMAT && loaded != ZEVO_ERR_TAG_NOTFOUND && loaded != ZEVO_ERR_UNIMPLEMENTED
            && loaded != ZEVO_ERR_FILE_VERSION && loaded != ZEVO_ERR_MEMORY)
            abort();
        return 0;
    }
    float length = -1.0f;
    if (!replay || replay->getLength(&length) != ZEVO_OK || !(length >= 0.0f))
        abort();
    if (replay->setBankPath(workFolder().c_str()) != ZEVO_OK || replay->start() != ZEVO_OK)
        abort();
    // Without frame waits each update performs up to ten frames' commands; a longer capture is stopped part-way.
    for (int step = 0; step < 64; ++step) {
        bool playing = false;
        if (replay->isPlaying(&playing) != ZEVO_OK)
            abort();
        if (!playing)
            break;
        system->update();
    }
    if (replay->stop() != ZEVO_OK)
        abort();
    system->update();
    if (replay->release() != ZEVO_OK)
        abort();
    system->update();
    return 0;
}
