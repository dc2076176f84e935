// The MIDI input parser over whatever bytes a device sends: running status, real-time bytes anywhere,
// system-exclusive messages split over the input buffers. The first byte sets the size of the pieces the
// bytes arrive in, as a driver hands them over in reads of any length.
#include "ControlSurfaces/MidiDeviceLayer.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

using namespace MidiDeviceLayer;

constexpr int kBuffers = 4;

struct Receiver
{
    InputStream* stream = nullptr;
    Header headers[kBuffers];
    char storage[kBuffers][inputBufferSize];
};

void stop(const char* why)
{
    fprintf(stderr, "fuzz_midi_input: %s\n", why);
    abort();
}

void received(void* instance, int message, uintptr_t param1)
{
    auto* receiver = static_cast<Receiver*>(instance);
    if (message == Data) {
        // A packed short message always starts with a status byte.
        if (!(param1 & 0x80))
            stop("a short message without its status byte");
        return;
    }
    if (message != LongData)
        stop("an unknown callback message");
    auto* header = reinterpret_cast<Header*>(param1);
    if (header < receiver->headers || header >= receiver->headers + kBuffers)
        stop("a buffer that was never handed over");
    if (header->bytesRecorded > header->bufferLength)
        stop("more bytes recorded than the buffer holds");
    // Handed back to the stream as a driver's owner would.
    if (receiver->stream)
        receiver->stream->addBuffer(header);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0x100000)
        return 0;
    Receiver receiver;
    InputStream stream(received, &receiver);
    for (int i = 0; i < kBuffers; ++i) {
        receiver.headers[i].data = receiver.storage[i];
        receiver.headers[i].bufferLength = inputBufferSize;
        if (stream.addBuffer(&receiver.headers[i]) != NoError)
            stop("a valid buffer was refused");
    }
    stream.start();
    receiver.stream = &stream;
    const int piece = data[0] % 64 + 1;
    for (size_t at = 1; at < size; at += size_t(piece)) {
        const size_t count = size - at < size_t(piece) ? size - at : size_t(piece);
        stream.feed(data + at, int(count));
    }
    // A reset hands every buffer back with nothing recorded.
    receiver.stream = nullptr;
    stream.reset();
    return 0;
}
