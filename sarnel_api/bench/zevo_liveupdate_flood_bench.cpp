// Two games in one process, each with its live-update port open: a quiet one, and a flooded one whose loopback
// peer sends 18-byte control packets as fast as it can. Each iteration updates both, in turns (which one goes
// first alternates), so that the machine's load and the peer's own thread weigh on both alike; the figures that
// count are the flooded game's slowest update against the quiet one's (`slowest_ratio`). The counters give, for
// each, the median, the 99th and 99.9th percentiles and the slowest update in milliseconds, the slowest in the
// thread's own CPU time as well (what the update did, against what it waited for while other threads ran), how
// many updates the thread was switched out of, and the slowest of the others (`slowest_kept`, with its ratio):
// on a loaded machine the slowest of all is mostly the longest time another process held the CPU. Each game gets
// 20,000 updates, so that its slowest is the worst of many and not the luck of a few. Timing starts after the
// update that takes the peer on. The peer stops when the run ends.
#include "bench_minimal.h"
#include "zevo.h"
#include "zevo_sarnel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

/// Splits the CPUs the process may run on (as taskset left them): the first for the calling thread, the others for
/// the peer, so that the peer's sending does not take the games' CPU from them. With one CPU both share it.
struct CpuSplit
{
    cpu_set_t games;
    cpu_set_t peer;
    bool split = false;

    CpuSplit()
    {
        cpu_set_t all;
        CPU_ZERO(&all);
        CPU_ZERO(&games);
        CPU_ZERO(&peer);
        if (sched_getaffinity(0, sizeof(all), &all) != 0)
            return;
        int first = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
            if (!CPU_ISSET(cpu, &all))
                continue;
            if (first < 0) {
                first = cpu;
                CPU_SET(cpu, &games);
            } else {
                CPU_SET(cpu, &peer);
                split = true;
            }
        }
    }
};

unsigned short freeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    unsigned short port = 0;
    if (bind(fd, (sockaddr*)&address, sizeof(address)) == 0 && getsockname(fd, (sockaddr*)&address, &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

/// Connects to 127.0.0.1:`port` and sends control packets without a pause until stopped (or 60 s have passed).
class FloodingPeer
{
public:
    FloodingPeer(unsigned short port, const cpu_set_t* cpus)
    {
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        timeval timeout = { 0, 100000 };
        setsockopt(mFd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        mConnected = connect(mFd, (sockaddr*)&address, sizeof(address)) == 0;
        if (mConnected) {
            mThread = std::thread([this] { run(); });
            if (cpus)
                pthread_setaffinity_np(mThread.native_handle(), sizeof(*cpus), cpus);
        }
    }
    ~FloodingPeer()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        close(mFd);
    }
    bool connected() const { return mConnected; }
    long long sent() const { return mSent; }

private:
    void run()
    {
        // A subscription to a kind no module sends, its interval counting up: 18 bytes each, little-endian.
        std::vector<unsigned char> burst;
        for (int i = 0; i < 256; i++) {
            unsigned char packet[18] = { 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0 };
            const int interval = 1000 + i;
            std::memcpy(packet + 14, &interval, 4);
            burst.insert(burst.end(), packet, packet + 18);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!mStop && std::chrono::steady_clock::now() < end) {
            const ssize_t written = send(mFd, burst.data(), burst.size(), MSG_NOSIGNAL);
            if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (written > 0)
                mSent += written;
        }
    }

    int mFd = -1;
    bool mConnected = false;
    std::atomic<bool> mStop { false };
    std::atomic<long long> mSent { 0 };
    std::thread mThread;
};

/// A game runtime whose live-update port listens on a free loopback port.
struct Game
{
    Zevo::Sarnel::System* system = nullptr;
    unsigned short port = 0;
    bool ok = false;

    Game()
    {
        port = freeLoopbackPort();
        Zevo::System* engine = nullptr;
        ZEVO_ADVANCEDSETTINGS settings;
        std::memset(&settings, 0, sizeof(settings));
        settings.cbSize = sizeof(settings);
        ok = port != 0 && Zevo::Sarnel::System::create(&system) == ZEVO_OK
            && system->getLowLevelSystem(&engine) == ZEVO_OK
            && engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) == ZEVO_OK
            && engine->getAdvancedSettings(&settings) == ZEVO_OK;
        settings.profilerPort = port;
        settings.profilerBindAddress = "127.0.0.1";
        ok = ok && engine->setAdvancedSettings(&settings) == ZEVO_OK
            && system->initialize(
                   64, ZEVO_SARNEL_INIT_LIVE_CONNECTION | ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr)
                == ZEVO_OK
            && system->update() == ZEVO_OK;
    }
    ~Game()
    {
        if (system)
            system->release();
    }
};

double threadCpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

long involuntarySwitches()
{
    rusage usage = {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

/// The updates of one game: wall and thread CPU time of each, and whether the thread was switched out meanwhile.
struct Updates
{
    std::vector<double> wall;
    std::vector<double> cpu;
    /// The slowest of the updates the thread was not switched out of: what the update itself took, whatever else
    /// the machine ran meanwhile.
    double slowestKept = 0.0;
    long switchedOut = 0;

    Updates()
    {
        wall.reserve(100000);
        cpu.reserve(100000);
    }
    bool run(Game& game)
    {
        const long switches = involuntarySwitches();
        const double cpuStart = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = game.system->update() == ZEVO_OK;
        const auto end = std::chrono::steady_clock::now();
        wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        cpu.push_back(threadCpuMs() - cpuStart);
        if (involuntarySwitches() != switches)
            switchedOut++;
        else
            slowestKept = std::max(slowestKept, wall.back());
        return ok;
    }
    double slowest() const { return wall.empty() ? 0.0 : *std::max_element(wall.begin(), wall.end()); }
    void report(benchmark::State& state, const char* prefix)
    {
        if (wall.empty())
            return;
        const std::string name(prefix);
        state.counters[name + "slowest_at"] = double(std::max_element(wall.begin(), wall.end()) - wall.begin());
        state.counters[name + "slowest_cpu_ms"] = *std::max_element(cpu.begin(), cpu.end());
        state.counters[name + "switched_out"] = double(switchedOut);
        state.counters[name + "slowest_kept_ms"] = slowestKept;
        std::sort(wall.begin(), wall.end());
        state.counters[name + "median_ms"] = wall[wall.size() / 2];
        state.counters[name + "p99_ms"] = wall[wall.size() * 99 / 100];
        state.counters[name + "p999_ms"] = wall[wall.size() * 999 / 1000];
        state.counters[name + "slowest_ms"] = wall.back();
    }
};

void BM_GameUpdateWithAFloodingLiveUpdatePeer(benchmark::State& state)
{
    const CpuSplit cpus;
    Game quiet;
    Game flooded;
    if (!quiet.ok || !flooded.ok) {
        state.SkipWithError("no game runtime");
        return;
    }
    FloodingPeer peer(flooded.port, cpus.split ? &cpus.peer : nullptr);
    if (!peer.connected()) {
        state.SkipWithError("the peer could not connect");
        return;
    }
    // The update that takes the peer on starts the transport's reader thread, which keeps every CPU of the
    // process; only then is the games' thread kept to its own CPU.
    if (quiet.system->update() != ZEVO_OK || flooded.system->update() != ZEVO_OK) {
        state.SkipWithError("an update failed");
        return;
    }
    if (cpus.split)
        pthread_setaffinity_np(pthread_self(), sizeof(cpus.games), &cpus.games);
    Updates quietUpdates;
    Updates floodedUpdates;
    bool quietFirst = true;
    for (auto _ : state) {
        Game& first = quietFirst ? quiet : flooded;
        Game& second = quietFirst ? flooded : quiet;
        Updates& firstUpdates = quietFirst ? quietUpdates : floodedUpdates;
        Updates& secondUpdates = quietFirst ? floodedUpdates : quietUpdates;
        if (!firstUpdates.run(first) || !secondUpdates.run(second)) {
            state.SkipWithError("an update failed");
            break;
        }
        quietFirst = !quietFirst;
    }
    const double quietSlowest = quietUpdates.slowest();
    if (quietSlowest > 0.0)
        state.counters["slowest_ratio"] = floodedUpdates.slowest() / quietSlowest;
    if (quietUpdates.slowestKept > 0.0)
        state.counters["slowest_kept_ratio"] = floodedUpdates.slowestKept / quietUpdates.slowestKept;
    quietUpdates.report(state, "quiet_");
    floodedUpdates.report(state, "flooded_");
    state.counters["peer_MB"] = double(peer.sent()) / 1e6;
    state.counters["peer_cpu_apart"] = cpus.split ? 1 : 0;
    if (cpus.split) {
        cpu_set_t all;
        CPU_OR(&all, &cpus.games, &cpus.peer);
        pthread_setaffinity_np(pthread_self(), sizeof(all), &all);
    }
}
BENCHMARK(BM_GameUpdateWithAFloodingLiveUpdatePeer)
    ->Iterations(ZevoBench::iterations(20000))
    ->Unit(benchmark::kMicrosecond);

} // namespace
