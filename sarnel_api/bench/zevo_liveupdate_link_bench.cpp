// Model edits forwarded from a tool runtime to a game runtime over a loopback live-update link: a batch of
// strip-volume commands is queued on the tool's side and both runtimes update until the game's bus holds the
// batch's last value. Items are forwarded edits, so items per second is edits per second.
#include "zevo_debug.h"
#include "zevo_liveupdate_commands.h"
#include "zevo_runtime_manager.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Zevo;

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

struct LinkedRuntimes
{
    Manager* game = nullptr;
    Manager* tool = nullptr;
    GroupBusHandle toolBus;
    GroupBusHandle gameBus;
    bool ok = false;

    LinkedRuntimes()
    {
        initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
        const ZEVO_GUID id = {0x12345678u, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
        const unsigned short port = freeLoopbackPort();
        ZEVO_ADVANCEDSETTINGS settings;
        memset(&settings, 0, sizeof(settings));
        settings.cbSize = sizeof(settings);
        ok = port != 0 && Manager::create(false, &game) == ZEVO_OK && game->system()->getAdvancedSettings(&settings) == ZEVO_OK;
        if (!ok)
            return;
        settings.profilerPort = port;
        settings.profilerBindAddress = "127.0.0.1";
        ok = game->system()->setAdvancedSettings(&settings) == ZEVO_OK &&
             game->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) == ZEVO_OK &&
             game->init(64, ZEVO_SARNEL_INIT_LIVE_CONNECTION | ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr) ==
                 ZEVO_OK &&
             game->createGroupBus(id, true, &gameBus) == ZEVO_OK && Manager::create(true, &tool) == ZEVO_OK &&
             tool->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) == ZEVO_OK &&
             tool->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr) == ZEVO_OK &&
             tool->createGroupBus(id, true, &toolBus) == ZEVO_OK &&
             tool->liveUpdate()->connect(port, "127.0.0.1", false) == ZEVO_OK;
        for (int i = 0; ok && i < 100000 && !(tool->liveUpdate()->isConnected() && game->liveUpdate()->isConnected()); i++)
            ok = pump();
        ok = ok && tool->liveUpdate()->isConnected();
    }
    ~LinkedRuntimes()
    {
        if (tool)
            tool->release();
        if (game)
            game->release();
    }
    bool pump() { return tool->update() == ZEVO_OK && game->update() == ZEVO_OK; }
};

void BM_ForwardedEditsOverLoopback(benchmark::State& state)
{
    LinkedRuntimes link;
    if (!link.ok) {
        state.SkipWithError("no linked runtimes");
        return;
    }
    const int batch = (int)state.range(0);
    MixerStrip* gameStrip = static_cast<MixerStripHandle&>(link.gameBus).mixinModel();
    float value = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < batch; i++) {
            value = value <= -60.0f ? 0.0f : value - 0.25f;
            MixerStripSetVolumeCommand command(link.toolBus, value);
            if (link.tool->liveUpdate()->sendPacket(&command, LiveUpdate::Subtype_Command) != ZEVO_OK) {
                state.SkipWithError("send failed");
                return;
            }
        }
        while (gameStrip->mVolume != value)
            if (!link.pump()) {
                state.SkipWithError("update failed");
                return;
            }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_ForwardedEditsOverLoopback)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
