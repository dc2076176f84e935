// A game's updates with its live-update port open, alone (argument 0) and with a loopback peer sending 18-byte
// control packets as fast as it can (argument 1). Each iteration is one update; the counters give the median
// update, the 99th percentile and the slowest in milliseconds, the figures that count being those with the peer
// against those without it. Timing starts with the update that takes the peer on. The peer stops when the run
// ends.
#include "zevo.h"
#include "zevo_sarnel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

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
    explicit FloodingPeer(unsigned short port)
    {
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        timeval timeout = { 0, 100000 };
        setsockopt(mFd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        mConnected = connect(mFd, (sockaddr*)&address, sizeof(address)) == 0;
        if (mConnected)
            mThread = std::thread([this] { run(); });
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

void BM_GameUpdateWithAFloodingLiveUpdatePeer(benchmark::State& state)
{
    const bool flood = state.range(0) != 0;
    const unsigned short port = freeLoopbackPort();
    Zevo::Sarnel::System* system = nullptr;
    Zevo::System* engine = nullptr;
    ZEVO_ADVANCEDSETTINGS settings;
    std::memset(&settings, 0, sizeof(settings));
    settings.cbSize = sizeof(settings);
    bool ok = port != 0 && Zevo::Sarnel::System::create(&system) == ZEVO_OK
        && system->getLowLevelSystem(&engine) == ZEVO_OK && engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) == ZEVO_OK
        && engine->getAdvancedSettings(&settings) == ZEVO_OK;
    settings.profilerPort = port;
    settings.profilerBindAddress = "127.0.0.1";
    ok = ok && engine->setAdvancedSettings(&settings) == ZEVO_OK
        && system->initialize(64, ZEVO_SARNEL_INIT_LIVE_CONNECTION | ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr)
            == ZEVO_OK
        && system->update() == ZEVO_OK;
    if (!ok) {
        state.SkipWithError("no game runtime");
        if (system)
            system->release();
        return;
    }
    {
        FloodingPeer peer(flood ? port : 0);
        if (flood && !peer.connected()) {
            state.SkipWithError("the peer could not connect");
        } else {
            // From the update that takes the peer on.
            std::vector<double> times;
            times.reserve(100000);
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                if (system->update() != ZEVO_OK) {
                    state.SkipWithError("an update failed");
                    break;
                }
                times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            if (!times.empty()) {
                std::sort(times.begin(), times.end());
                state.counters["median_ms"] = times[times.size() / 2];
                state.counters["p99_ms"] = times[times.size() * 99 / 100];
                state.counters["slowest_ms"] = times.back();
                state.counters["peer_MB"] = double(peer.sent()) / 1e6;
            }
        }
    }
    system->release();
}
BENCHMARK(BM_GameUpdateWithAFloodingLiveUpdatePeer)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
