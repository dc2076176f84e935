// The profiler's session data stream: "session.graphdata" comes with packages and through source
// control. Reading must neither crash nor allocate for counts the bytes cannot hold; what was read,
// written again and read back, writes the same bytes.
#include "Profiler/ProfilerSessionData.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace {

QByteArray written(const ProfilerSessionData& data)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    data.write(stream);
    return bytes;
}

void readInto(ProfilerSessionData& data, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    data.read(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    ProfilerSessionData data;
    readInto(data, QByteArray(reinterpret_cast<const char*>(input), int(size)));
    const QByteArray once = written(data);
    ProfilerSessionData again;
    readInto(again, once);
    if (written(again) != once)
        abort();
    return 0;
}
