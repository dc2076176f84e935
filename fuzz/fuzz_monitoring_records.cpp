// Monitoring record payloads as a tool receives them from a game: the first byte picks the record (system,
// event instances, mixer levels), the rest is the payload. A record read must write back at its measured
// size and read again; a refused payload must leave nothing behind.
#include "zevo_monitoring_records.h"

#include <stdlib.h>

namespace {

template <typename Record, typename Read, typename Write>
void roundTrip(const uint8_t* data, size_t size, Read read, Write write)
{
    static const uint8_t empty = 0;
    Record record;
    Zevo::ChunkFileReader reader(size ? data : &empty, (unsigned int)size, nullptr);
    if (read(reader, &record) != ZEVO_OK)
        return;
    Zevo::MeasuringSerializer measure;
    Zevo::MemorySerializer memory;
    if (write(measure, record) != ZEVO_OK || write(memory, record) != ZEVO_OK
        || measure.size() != (uint64_t)memory.size())
        abort();
    Record again;
    Zevo::ChunkFileReader rereader(memory.size() ? memory.data() : &empty, (unsigned int)memory.size(), nullptr);
    if (read(rereader, &again) != ZEVO_OK || rereader.bytesLeft() != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zevo;
    if (size < 1)
        return 0;
    const uint8_t kind = data[0] % 3;
    data++;
    size--;
    if (kind == 0)
        roundTrip<SystemMonitoringData>(
            data, size, [](ChunkFileReader& r, SystemMonitoringData* d) { return r.readSystemMonitoringData(d); },
            [](Serializer& s, const SystemMonitoringData& d) { return s.writeSystemMonitoringData(d); });
    else if (kind == 1)
        roundTrip<EventMonitoringData>(
            data, size, [](ChunkFileReader& r, EventMonitoringData* d) { return r.readEventMonitoringData(d); },
            [](Serializer& s, const EventMonitoringData& d) { return s.writeEventMonitoringData(d); });
    else
        roundTrip<MixerMonitoringData>(
            data, size, [](ChunkFileReader& r, MixerMonitoringData* d) { return r.readMixerMonitoringData(d); },
            [](Serializer& s, const MixerMonitoringData& d) { return s.writeMixerMonitoringData(d); });
    return 0;
}
