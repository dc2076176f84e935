// A game on the example's built banks, for measuring the tool against a real monitoring stream: it loads the
// plug-ins of a folder and every bank of a folder, listens for the tool on 127.0.0.1 (port 9264 unless
// --port says otherwise), and plays each event of the banks in turn, a few at once, each for a few seconds,
// updating every 20 ms of real time on the no-sound output. It ends after --seconds (default: never) or when
// its standard input, a pipe, closes, whichever comes first. A folder that is not there, a plug-in or a bank
// that does not load, events that cannot play (banks without their master bank), or a port another program listens
// on, ends it before it plays, with the reason: exit code 1, as does an event that fails to start while it plays
// (2, with the usage, for arguments it cannot take: an unknown option, a missing or empty value, an option given
// twice, a port or a time that is none). --help prints the usage and ends it with 0.
//
//   zevo_example_game --banks <Build/Desktop> [--plugins <folder>] [--port N] [--seconds S]
#include "zevo.h"
#include "zevo_sarnel.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Why a folder given to the game cannot be read, or an empty text when it can.
std::string folderProblem(const std::string& folder)
{
    struct stat status;
    if (stat(folder.c_str(), &status) != 0)
        return errno == ENOENT ? "does not exist" : std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return "is not a folder";
    if (access(folder.c_str(), R_OK | X_OK) != 0)
        return std::strerror(errno);
    return std::string();
}

std::vector<std::string> filesIn(const std::string& folder, const char* suffix)
{
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return files;
    const size_t suffixLength = std::strlen(suffix);
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > suffixLength && name.compare(name.size() - suffixLength, suffixLength, suffix) == 0)
            files.push_back(folder + "/" + name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

// True once standard input, when it is a pipe, is at its end: the parent that started the game has gone.
bool inputClosed()
{
    struct stat status;
    if (fstat(STDIN_FILENO, &status) != 0 || !S_ISFIFO(status.st_mode))
        return false;
    pollfd input = { STDIN_FILENO, POLLIN, 0 };
    if (poll(&input, 1, 0) <= 0)
        return false;
    if (input.revents & (POLLHUP | POLLERR | POLLNVAL))
        return true;
    char byte = 0;
    return read(STDIN_FILENO, &byte, 1) <= 0;
}

struct Playing
{
    Zevo::Sarnel::EventInstance* instance = nullptr;
    std::chrono::steady_clock::time_point until;
};

const char kUsage[] = "usage: %s --banks <folder> [--plugins <folder>] [--port N] [--seconds S]\n";

// Refuses the arguments with the reason and the usage: exit code 2.
int usageError(const char* program, const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fprintf(stderr, kUsage, program);
    return 2;
}

// Whether another program listens on the port of 127.0.0.1 (the engine would serve nobody): a socket of ours
// cannot bind it then, as the engine's own could not.
bool portBusy(unsigned short port)
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const int reuse = 1;
    setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool busy = bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 && errno == EADDRINUSE;
    close(probe);
    return busy;
}

} // namespace

int main(int argc, char** argv)
{
    std::string banks;
    std::string plugins;
    unsigned short port = 9264;
    double seconds = 0.0;
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(kUsage, argv[0]);
            return 0;
        }
    }
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (option != "--banks" && option != "--plugins" && option != "--port" && option != "--seconds")
            return usageError(argv[0], "unknown option \"" + option + "\"");
        if (i + 1 >= argc)
            return usageError(argv[0], option + " needs a value");
        if (std::find(given.begin(), given.end(), option) != given.end())
            return usageError(argv[0], option + " is given twice");
        given.push_back(option);
        const std::string value = argv[i + 1];
        if (value.empty())
            return usageError(argv[0], option + " is given an empty value");
        char* end = nullptr;
        errno = 0;
        if (option == "--banks") {
            banks = value;
        } else if (option == "--plugins") {
            plugins = value;
        } else if (option == "--port") {
            const long number = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || errno != 0 || number < 1 || number > 65535)
                return usageError(argv[0], "--port takes a port from 1 to 65535, not \"" + value + "\"");
            port = static_cast<unsigned short>(number);
        } else {
            seconds = std::strtod(value.c_str(), &end);
            if (*end != '\0' || errno != 0 || !(seconds > 0.0) || !std::isfinite(seconds))
                return usageError(argv[0], "--seconds takes a number of seconds above 0, not \"" + value + "\"");
        }
    }
    if (banks.empty())
        return usageError(argv[0], argc > 1 ? "--banks is not given" : "nothing to play: give --banks");
    for (const auto& folder : { std::make_pair("banks", &banks), std::make_pair("plug-ins", &plugins) }) {
        if (folder.second->empty())
            continue;
        const std::string problem = folderProblem(*folder.second);
        if (!problem.empty()) {
            std::fprintf(stderr, "the %s folder %s %s\n", folder.first, folder.second->c_str(), problem.c_str());
            return 1;
        }
    }

    if (portBusy(port)) {
        std::fprintf(stderr, "port %u of 127.0.0.1 is busy: another program listens on it; give another with --port\n",
            unsigned(port));
        return 1;
    }

    Zevo::Sarnel::System* system = nullptr;
    Zevo::System* engine = nullptr;
    if (Zevo::Sarnel::System::create(&system) != ZEVO_OK || system->getLowLevelSystem(&engine) != ZEVO_OK) {
        std::fprintf(stderr, "the runtime could not be created\n");
        return 1;
    }
    engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND);
    engine->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_STEREO, 0);
    ZEVO_ADVANCEDSETTINGS settings;
    std::memset(&settings, 0, sizeof(settings));
    settings.cbSize = sizeof(settings);
    engine->getAdvancedSettings(&settings);
    settings.profilerPort = port;
    settings.profilerBindAddress = "127.0.0.1";
    engine->setAdvancedSettings(&settings);
    if (system->initialize(256, ZEVO_SARNEL_INIT_LIVE_CONNECTION, 0, nullptr) != ZEVO_OK) {
        std::fprintf(stderr, "the runtime did not initialise\n");
        return 1;
    }
    // Every plug-in and every bank must load: events that play without theirs would measure another game.
    int failed = 0;
    if (!plugins.empty()) {
        const std::vector<std::string> libraries = filesIn(plugins, ".so");
        if (libraries.empty())
            std::fprintf(stderr, "no plug-in (.so) in the plug-ins folder %s\n", plugins.c_str());
        for (const std::string& library : libraries) {
            unsigned int handle = 0;
            const ZEVO_RESULT result = engine->loadPlugin(library.c_str(), &handle);
            if (result != ZEVO_OK) {
                std::fprintf(stderr, "plug-in not loaded: %s: %s\n", library.c_str(), ZEVO_ErrorString(result));
                ++failed;
            }
        }
    }
    // The master bank and its strings first, then the rest.
    std::vector<std::string> bankFiles = filesIn(banks, ".bank");
    if (bankFiles.empty()) {
        std::fprintf(stderr, "no bank (.bank) in the banks folder %s\n", banks.c_str());
        return 1;
    }
    std::stable_partition(bankFiles.begin(), bankFiles.end(),
        [](const std::string& file) { return file.find("Master") != std::string::npos; });
    std::vector<Zevo::Sarnel::EventDescription*> events;
    for (const std::string& file : bankFiles) {
        Zevo::Sarnel::Bank* bank = nullptr;
        const ZEVO_RESULT result = system->loadBankFile(file.c_str(), 0, &bank);
        if (result != ZEVO_OK) {
            std::fprintf(stderr, "bank not loaded: %s: %s\n", file.c_str(), ZEVO_ErrorString(result));
            ++failed;
            continue;
        }
        int count = 0;
        bank->getEventCount(&count);
        std::vector<Zevo::Sarnel::EventDescription*> list(size_t(std::max(count, 0)));
        if (count > 0 && bank->getEventList(list.data(), count, &count) == ZEVO_OK)
            events.insert(events.end(), list.begin(), list.begin() + count);
    }
    if (failed > 0) {
        std::fprintf(stderr, "%d of the plug-ins and banks asked for did not load: the game does not start\n", failed);
        system->release();
        return 1;
    }
    if (events.empty()) {
        std::fprintf(stderr, "no events in the banks of %s\n", banks.c_str());
        system->release();
        return 1;
    }
    // Each event must make an instance: without the master bank (or with one of another build) none can, and the
    // game would play nothing.
    int unplayable = 0;
    ZEVO_RESULT refused = ZEVO_OK;
    for (Zevo::Sarnel::EventDescription* event : events) {
        Zevo::Sarnel::EventInstance* instance = nullptr;
        const ZEVO_RESULT result = event->createInstance(&instance);
        if (result != ZEVO_OK) {
            refused = result;
            ++unplayable;
        } else {
            instance->release();
        }
    }
    if (unplayable > 0) {
        std::fprintf(stderr, "%d of the %zu events in the banks of %s cannot play (%s): is the master bank of their "
                             "build among them?\n", unplayable, events.size(), banks.c_str(), ZEVO_ErrorString(refused));
        system->release();
        return 1;
    }
    system->update();
    std::printf("listening on 127.0.0.1:%u with %zu events\n", unsigned(port), events.size());
    std::fflush(stdout);

    // Four events at a time, each playing for three seconds before the next one takes its place.
    constexpr size_t kAtOnce = 4;
    constexpr auto kPlayFor = std::chrono::seconds(3);
    constexpr auto kUpdate = std::chrono::milliseconds(20);
    std::vector<Playing> playing(kAtOnce);
    size_t next = 0;
    const auto start = std::chrono::steady_clock::now();
    auto frame = start;
    bool failedToStart = false;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if ((seconds > 0.0 && now - start >= std::chrono::duration<double>(seconds)) || inputClosed())
            break;
        for (size_t slot = 0; slot < playing.size(); ++slot) {
            Playing& one = playing[slot];
            // The slots start staggered, so that an event starts or ends every 0.75 s.
            if (!one.instance && now - start < kPlayFor * slot / kAtOnce)
                continue;
            if (one.instance && now < one.until)
                continue;
            if (one.instance) {
                one.instance->stop(ZEVO_SARNEL_STOP_ALLOWFADEOUT);
                one.instance->release();
                one.instance = nullptr;
            }
            Zevo::Sarnel::EventDescription* event = events[next++ % events.size()];
            ZEVO_RESULT result = event->createInstance(&one.instance);
            if (result == ZEVO_OK) {
                result = one.instance->start();
                if (result != ZEVO_OK)
                    one.instance->release();
            }
            if (result != ZEVO_OK) {
                std::fprintf(stderr, "event %zu of the banks did not start (%s): the game ends\n",
                    (next - 1) % events.size() + 1, ZEVO_ErrorString(result));
                one.instance = nullptr;
                failedToStart = true;
                break;
            }
            one.until = now + kPlayFor;
        }
        if (failedToStart)
            break;
        system->update();
        frame += kUpdate;
        std::this_thread::sleep_until(frame);
    }
    system->release();
    return failedToStart ? 1 : 0;
}
