// Monitoring packets into a recording profiler: the first input byte picks the sub type (frame,
// event, sound, command or metering data), the rest is the packet's payload. The sound system's
// callback decodes it as it does a game's packets and hands it to the profiler's intake.
#include "fuzz_temp_folder.h"
#include "Profiler/ProfilerSessionData.h"
#include "SoundSystem.h"
#include "SoundSystemProfiler.h"

#include "zevo_monitoring_module.h"
#include "zevo_profile.h"

#include <QCoreApplication>

#include <memory>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace {

struct Recorder
{
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<FuzzTempFolder> folder;
    QObject owner;
    SoundSystem* sound = nullptr;
};

Recorder* recorder()
{
    static Recorder* made = [] {
        static int argc = 1;
        static char name[] = "fuzz_profiler_packets";
        static char* argv[] = { name, nullptr };
        auto* r = new Recorder;
        if (!QCoreApplication::instance())
            r->app = std::make_unique<QCoreApplication>(argc, argv);
        r->folder = std::make_unique<FuzzTempFolder>("fuzz_profiler_packets");
        r->sound = new SoundSystem(&r->owner);
        return r;
    }();
    return made;
}

const uint8_t kSubTypes[] = { 1, 2, 4, 5, 6 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1)
        return 0;
    Recorder* r = recorder();
    ProfilerSessionData data;
    const FuzzTempFolder* folder = r->folder.get();
    data.setFileResolver(
        [folder](const QString& name) { return QString::fromStdString(folder->file(name.toStdString())); });
    r->sound->profiler()->startRecording(&data);
    const size_t total = sizeof(Zevo::ProfilePacketHeader) + size - 1;
    std::unique_ptr<uint8_t[]> packet(new uint8_t[total]);
    Zevo::ProfilePacketHeader header {};
    header.size = uint32_t(total);
    header.type = Zevo::Monitoring::PACKET_TYPE;
    header.subtype = kSubTypes[input[0] % sizeof(kSubTypes)];
    memcpy(packet.get(), &header, sizeof(header));
    memcpy(packet.get() + sizeof(header), input + 1, size - 1);
    SoundSystem::monitoringCallback(packet.get(), true, r->sound);
    r->sound->profiler()->stopRecording();
    return 0;
}
