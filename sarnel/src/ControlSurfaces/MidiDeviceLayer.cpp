/*
 * Reads raw bytes from ALSA MIDI ports, cuts them into whole messages for a callback, and writes
 * outgoing messages to output ports. A reader thread per open input polls the port and passes what
 * it reads to InputStream::feed, which calls back on that same thread. System-exclusive data
 * travels in caller-owned buffers that must be queued first, and nothing is delivered until the
 * stream is started. The free functions at the end check their arguments and hand the device work
 * to the driver in use, which looks up the handles it opened itself.
 */
#include "ControlSurfaces/MidiDeviceLayer.h"

#include "ControlSurfaces/MidiMessage.h"

#include <alsa/asoundlib.h>

#include <QSet>
#include <QVector>

#include <atomic>
#include <poll.h>
#include <thread>

namespace MidiDeviceLayer {

// Input streams

InputStream::InputStream(InputCallback callback, void* instance)
    : mCallback(callback)
    , mInstance(instance)
{
}

// Queues a buffer for system-exclusive input, first in, first out. Just the pointer is stored, so
// the header and its data must stay alive until the callback hands them back, either filled or by
// reset.
int InputStream::addBuffer(Header* header)
{
    if (!header || !header->data || header->bufferLength == 0)
        return InvalidParameter;
    std::unique_lock<std::mutex> lock(mMutex);
    header->bytesRecorded = 0;
    mBuffers.append(header);
    return NoError;
}

void InputStream::start()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mStarted = true;
}

// Forgets any half-parsed message along with the buffers, so a later start begins at a clean
// message boundary. The buffers come back through the callback on the caller's thread, not on the
// reader thread.
void InputStream::reset()
{
    QList<Header*> returned;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mStarted = false;
        // The queue is moved out under the lock and the callbacks run after it is released. The
        // mutex is not recursive, so a callback that calls addBuffer would otherwise block on
        // itself.
        returned.swap(mBuffers);
        mSysex.clear();
        mInSysex = false;
        mHave = mNeed = 0;
        mRunningStatus = 0;
    }
    for (Header* header : qAsConst(returned)) {
        header->bytesRecorded = 0;
        mCallback(mInstance, LongData, reinterpret_cast<uintptr_t>(header));
    }
}

// Data bytes that follow a status byte: 2 for 0x90, 1 for 0xC0, 0 for 0xF8. The length for 0xF0 is
// 0, so qMax keeps the result from becoming -1.
static int dataBytesFor(uint8_t status)
{
    return qMax(0, midiShortMessageLength(status) - 1);
}

// A byte-by-byte parser whose state lives in members, so a message may be split over several
// calls. For example, 90 3C in one call and 7F in the next still gives one note-on.
void InputStream::feed(const uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (b >= 0xF8) { // real-time bytes may come anywhere, even inside a system-exclusive message
            // Sent from the local byte, leaving mMessage and mHave alone: in 90 3C F8 7F the F8
            // goes out first and the note-on is then completed as 90 3C 7F.
            deliverShort(&b, 1);
            continue;
        }
        if (b == 0xF0) {
            mInSysex = true;
            mSysex = QByteArray(1, char(b));
            // A system-exclusive message cancels running status, so data bytes after it need a new
            // status byte.
            mRunningStatus = 0;
            continue;
        }
        if (mInSysex) {
            // Any status byte ends the system-exclusive message. F7 belongs to it and is consumed
            // here; another status byte cuts it short and falls through to the code below, where
            // it starts its own message.
            if (b & 0x80) {
                if (b == 0xF7)
                    mSysex.append(char(b));
                deliverSysex(true);
                mInSysex = false;
                if (b == 0xF7)
                    continue;
            } else {
                mSysex.append(char(b));
                // A full chunk is handed over at once, so a message of 1500 bytes arrives as 1024
                // bytes and then 476.
                if (mSysex.size() == inputBufferSize)
                    deliverSysex(false);
                continue;
            }
        }
        if (b & 0x80) {
            mMessage[0] = b;
            mHave = 1;
            mNeed = dataBytesFor(b);
            // Running status is kept for channel messages alone; a system message from 0xF1 to
            // 0xF7 clears it.
            mRunningStatus = b < 0xF0 ? b : 0;
            // A status without data, such as 0xF6, is already complete and must not wait for
            // another byte.
            if (mNeed == 0) {
                deliverShort(mMessage, 1);
                mHave = 0;
            }
            continue;
        }
        // After 90 3C 7F, the bytes 40 7F alone mean 90 40 7F, so the message is rebuilt from the
        // remembered status. With no remembered status the byte belongs to nothing and is dropped.
        if (mHave == 0) { // a data byte under running status
            if (!mRunningStatus)
                continue;
            mMessage[0] = mRunningStatus;
            mHave = 1;
            mNeed = dataBytesFor(mRunningStatus);
        }
        mMessage[mHave++] = b;
        // mNeed leaves out the status byte while mHave counts it. As mNeed is at most 2, the three
        // bytes of mMessage are enough.
        if (mHave == mNeed + 1) {
            deliverShort(mMessage, mHave);
            mHave = 0;
        }
    }
}

// Packs the message with the status in the lowest byte, so 90 3C 7F becomes 0x7F3C90. Messages
// that arrive before start or after reset are dropped.
void InputStream::deliverShort(const uint8_t* message, int count)
{
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (!mStarted)
            return;
    }
    uint32_t word = 0;
    for (int i = 0; i < count; ++i)
        word |= uint32_t(message[i]) << (8 * i);
    mCallback(mInstance, Data, word);
}

// Copies the collected bytes into the oldest queued buffer and gives that buffer to the callback,
// which has to queue it again before it can be reused. When the stream is stopped or no buffer is
// queued, the bytes are discarded.
void InputStream::deliverSysex(bool last)
{
    Header* header = nullptr;
    {
        // The lock covers just the choice of the buffer. The callback below may queue the buffer
        // again through addBuffer, which takes the same mutex.
        std::unique_lock<std::mutex> lock(mMutex);
        if (mStarted && !mBuffers.isEmpty())
            header = mBuffers.takeFirst();
    }
    if (header) {
        // Copies no more than the caller's buffer holds, since its length is set by the caller and
        // may be below inputBufferSize.
        const int n = qMin<int>(mSysex.size(), int(header->bufferLength));
        memcpy(header->data, mSysex.constData(), size_t(n));
        header->bytesRecorded = uint32_t(n);
        mCallback(mInstance, LongData, reinterpret_cast<uintptr_t>(header));
    }
    mSysex.clear();
    Q_UNUSED(last)
}

// ALSA rawmidi

namespace {

// One rawmidi subdevice: hwName is the string ALSA opens it by, name the text given to callers.
struct AlsaPort
{
    QString hwName;
    QString name;
};

// Lists the subdevices of every card that support the given direction. A device number in this
// layer is an index into this list, which is built anew on each call, so a number can mean another
// device once hardware is added or removed.
QVector<AlsaPort> alsaPorts(snd_rawmidi_stream_t stream)
{
    QVector<AlsaPort> ports;
    // ALSA's iterators start from -1 and set the variable back to -1 after the last entry, which
    // ends both loops.
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open(&ctl, QStringLiteral("hw:%1").arg(card).toLatin1().constData(), 0) < 0)
            continue;
        snd_rawmidi_info_t* info = nullptr;
        snd_rawmidi_info_alloca(&info);
        int device = -1;
        while (snd_ctl_rawmidi_next_device(ctl, &device) == 0 && device >= 0) {
            snd_rawmidi_info_set_device(info, unsigned(device));
            snd_rawmidi_info_set_stream(info, stream);
            snd_rawmidi_info_set_subdevice(info, 0);
            // The query fails for a device that has no stream in the wanted direction, so such a
            // device is skipped.
            if (snd_ctl_rawmidi_info(ctl, info) < 0)
                continue;
            const int subdevices = int(snd_rawmidi_info_get_subdevices_count(info));
            for (int sub = 0; sub < subdevices; ++sub) {
                snd_rawmidi_info_set_subdevice(info, unsigned(sub));
                if (snd_ctl_rawmidi_info(ctl, info) < 0)
                    continue;
                QString name = QString::fromLocal8Bit(snd_rawmidi_info_get_subdevice_name(info));
                // Subdevices without a name of their own take the name of the whole device.
                if (name.isEmpty())
                    name = QString::fromLocal8Bit(snd_rawmidi_info_get_name(info));
                // Card 1, device 0, subdevice 2 gives "hw:1,0,2".
                ports.append({QStringLiteral("hw:%1,%2,%3").arg(card).arg(device).arg(sub), name});
            }
        }
        snd_ctl_close(ctl);
    }
    return ports;
}

// The object behind an input handle. It owns the parser and the thread that feeds it, and lives
// from openInput to closeInput.
struct AlsaInput
{
    snd_rawmidi_t* rawmidi = nullptr;
    std::unique_ptr<InputStream> stream;
    std::thread reader;
    // Atomic because closeInput clears it while the reader thread tests it.
    std::atomic<bool> running{false};
};

// Serves the layer's calls from ALSA. An input handle is an AlsaInput, an output handle the
// snd_rawmidi_t itself; both kinds are kept in one set, which is checked before a handle is cast.
class AlsaDriver : public Driver
{
public:
    int inputCount() override { return alsaPorts(SND_RAWMIDI_STREAM_INPUT).size(); }
    int outputCount() override { return alsaPorts(SND_RAWMIDI_STREAM_OUTPUT).size(); }
    bool inputName(int device, QString* name) override { return portName(SND_RAWMIDI_STREAM_INPUT, device, name); }
    bool outputName(int device, QString* name) override { return portName(SND_RAWMIDI_STREAM_OUTPUT, device, name); }

    int openInput(int device, std::unique_ptr<InputStream> stream, void** handle) override
    {
        const QVector<AlsaPort> ports = alsaPorts(SND_RAWMIDI_STREAM_INPUT);
        if (device < 0 || device >= ports.size())
            return BadDeviceId;
        auto input = std::make_unique<AlsaInput>();
        // Opened non-blocking so that a read never holds the reader thread, which has to come back
        // to test the running flag.
        if (snd_rawmidi_open(&input->rawmidi, nullptr, ports[device].hwName.toLatin1().constData(),
                             SND_RAWMIDI_NONBLOCK) < 0)
            return Allocated;
        input->stream = std::move(stream);
        // Must be set before the thread starts, or readLoop could see false and end at once.
        input->running = true;
        AlsaInput* raw = input.get();
        input->reader = std::thread([raw] { readLoop(raw); });
        *handle = input.release();
        remember(*handle);
        return NoError;
    }
    InputStream* inputStream(void* handle) override
    {
        return knows(handle) ? static_cast<AlsaInput*>(handle)->stream.get() : nullptr;
    }
    int startInput(void* handle) override
    {
        if (!knows(handle))
            return InvalidHandle;
        static_cast<AlsaInput*>(handle)->stream->start();
        return NoError;
    }
    int closeInput(void* handle) override
    {
        // The handle leaves the set first, so a second close finds nothing and returns
        // InvalidHandle instead of deleting twice.
        if (!forget(handle))
            return InvalidHandle;
        auto* input = static_cast<AlsaInput*>(handle);
        // The reader uses both the ALSA stream and the parser, so it has to be joined before
        // either goes away. As the input callback runs on that thread, it must not close its own
        // input: the thread would be joining itself.
        input->running = false;
        if (input->reader.joinable())
            input->reader.join();
        snd_rawmidi_close(input->rawmidi);
        delete input;
        return NoError;
    }

    int openOutput(int device, void** handle) override
    {
        const QVector<AlsaPort> ports = alsaPorts(SND_RAWMIDI_STREAM_OUTPUT);
        if (device < 0 || device >= ports.size())
            return BadDeviceId;
        snd_rawmidi_t* out = nullptr;
        // Without the non-blocking flag, a write waits for room in the device's buffer.
        if (snd_rawmidi_open(nullptr, &out, ports[device].hwName.toLatin1().constData(), 0) < 0)
            return Allocated;
        *handle = out;
        remember(out);
        return NoError;
    }
    int write(void* handle, const QByteArray& bytes) override
    {
        if (!knows(handle))
            return InvalidHandle;
        auto* out = static_cast<snd_rawmidi_t*>(handle);
        // A partial write counts as a failure, just like an ALSA error code, which is negative.
        if (snd_rawmidi_write(out, bytes.constData(), size_t(bytes.size())) != bytes.size())
            return NotReady;
        // Waits until the bytes have left the buffer, so the call returns after the message is
        // out.
        snd_rawmidi_drain(out);
        return NoError;
    }
    int closeOutput(void* handle) override
    {
        if (!forget(handle))
            return InvalidHandle;
        snd_rawmidi_close(static_cast<snd_rawmidi_t*>(handle));
        return NoError;
    }

private:
    // The handles this driver opened and has not closed: any other (one of a driver installed
    // before, or closed already) is refused instead of being taken for an ALSA stream.
    void remember(void* handle)
    {
        std::unique_lock<std::mutex> lock(mHandlesMutex);
        mHandles.insert(handle);
    }
    bool knows(void* handle)
    {
        std::unique_lock<std::mutex> lock(mHandlesMutex);
        return mHandles.contains(handle);
    }
    // Tests and removes in one step under the lock, so just one of two competing closes gets true.
    bool forget(void* handle)
    {
        std::unique_lock<std::mutex> lock(mHandlesMutex);
        return mHandles.remove(handle);
    }

    std::mutex mHandlesMutex;
    QSet<void*> mHandles;

    static bool portName(snd_rawmidi_stream_t stream, int device, QString* name)
    {
        const QVector<AlsaPort> ports = alsaPorts(stream);
        if (device < 0 || device >= ports.size())
            return false;
        *name = ports[device].name;
        return true;
    }

    // Body of the reader thread. It ends when running turns false, which it notices after at most
    // one poll timeout of 50 ms plus the handling of the bytes just read.
    static void readLoop(AlsaInput* input)
    {
        const int count = snd_rawmidi_poll_descriptors_count(input->rawmidi);
        QVector<pollfd> fds(qMax(1, count));
        snd_rawmidi_poll_descriptors(input->rawmidi, fds.data(), unsigned(fds.size()));
        uint8_t buffer[256];
        while (input->running) {
            // A short poll lets close end the reader promptly.
            if (poll(fds.data(), nfds_t(fds.size()), 50) <= 0)
                continue;
            const ssize_t n = snd_rawmidi_read(input->rawmidi, buffer, sizeof buffer);
            // Zero and negative results, such as "nothing to read yet" on a non-blocking stream,
            // are passed over and polled again.
            if (n > 0)
                input->stream->feed(buffer, int(n));
        }
    }
};

std::atomic<Driver*> installed{nullptr};

// Built on first use and kept until the program ends, so the driver exists even when called during
// static initialisation.
AlsaDriver& alsaDriver()
{
    static AlsaDriver alsa;
    return alsa;
}

} // namespace

void installDriver(Driver* d)
{
    installed = d;
}

// Looks up the driver anew for each call, so a change of driver takes effect at once, also for
// handles already open.
Driver* driver()
{
    Driver* d = installed;
    return d ? d : &alsaDriver();
}

// The calls

int inGetNumDevs() { return driver()->inputCount(); }
bool inGetDevName(int device, QString* name) { return driver()->inputName(device, name); }

// Clears the handle before anything can fail, so the caller sees null after an error. The new
// stream is owned by the driver from here on.
int inOpen(void** handle, int device, InputCallback callback, void* instance)
{
    if (!handle || !callback)
        return InvalidParameter;
    *handle = nullptr;
    return driver()->openInput(device, std::make_unique<InputStream>(callback, instance), handle);
}

// Marks the header as ready, which outLongMsg requires. The handle is tested for null but not
// looked up.
int inPrepareHeader(void* handle, Header* header)
{
    if (!handle)
        return InvalidHandle;
    if (!header || !header->data)
        return InvalidParameter;
    header->flags |= 2; // prepared
    return NoError;
}

int inUnprepareHeader(void* handle, Header* header)
{
    if (!handle)
        return InvalidHandle;
    if (!header)
        return InvalidParameter;
    header->flags &= ~2u;
    return NoError;
}

int inAddBuffer(void* handle, Header* header)
{
    InputStream* stream = handle ? driver()->inputStream(handle) : nullptr;
    return stream ? stream->addBuffer(header) : int(InvalidHandle);
}

int inStart(void* handle)
{
    return handle ? driver()->startInput(handle) : int(InvalidHandle);
}

// Changes nothing in the stream; delivery is ended by inReset.
int inStop(void* handle)
{
    return handle ? int(NoError) : int(InvalidHandle);
}

int inReset(void* handle)
{
    // A handle the driver does not know (it was opened by a driver since replaced) is refused.
    InputStream* stream = handle ? driver()->inputStream(handle) : nullptr;
    if (!stream)
        return InvalidHandle;
    stream->reset();
    return NoError;
}

int inClose(void* handle)
{
    return handle ? driver()->closeInput(handle) : int(InvalidHandle);
}

int outGetNumDevs() { return driver()->outputCount(); }
bool outGetDevName(int device, QString* name) { return driver()->outputName(device, name); }

int outOpen(void** handle, int device)
{
    if (!handle)
        return InvalidParameter;
    *handle = nullptr;
    return driver()->openOutput(device, handle);
}

// Takes the status from the lowest byte and as many data bytes as that status calls for: 0x7F3C90
// writes 90 3C 7F, while with status 0xC0 the third byte is ignored. Data bytes are cut to 7 bits
// so that none can pass for a status byte.
int outShortMsg(void* handle, uint32_t message)
{
    if (!handle)
        return InvalidHandle;
    const uint8_t status = uint8_t(message & 0xFF);
    QByteArray bytes;
    bytes.append(char(status));
    const int data = dataBytesFor(status);
    for (int i = 1; i <= data; ++i)
        bytes.append(char((message >> (8 * i)) & 0x7F));
    return driver()->write(handle, bytes);
}

int outPrepareHeader(void* handle, Header* header) { return inPrepareHeader(handle, header); }
int outUnprepareHeader(void* handle, Header* header) { return inUnprepareHeader(handle, header); }

int outLongMsg(void* handle, Header* header)
{
    if (!handle)
        return InvalidHandle;
    if (!header || !(header->flags & 2))
        return InvalidParameter;
    // The bytes are copied into an array of their own before the driver gets them.
    return driver()->write(handle, QByteArray(header->data, int(header->bufferLength)));
}

int outReset(void* handle)
{
    return handle ? int(NoError) : int(InvalidHandle);
}

int outClose(void* handle)
{
    return handle ? driver()->closeOutput(handle) : int(InvalidHandle);
}

// Result codes without a case of their own, such as Error, get the general text.
QString errorText(int result)
{
    switch (result) {
    case NoError: return QStringLiteral("The specified command was carried out.");
    case BadDeviceId: return QStringLiteral("The device identifier is out of range.");
    case Allocated: return QStringLiteral("The device is already in use or cannot be opened.");
    case InvalidHandle: return QStringLiteral("The device handle is invalid.");
    case NoMemory: return QStringLiteral("The system is out of memory.");
    case InvalidParameter: return QStringLiteral("A parameter is invalid.");
    case StillPlaying: return QStringLiteral("The buffer is still in use.");
    case NotReady: return QStringLiteral("The device is not ready.");
    default: return QStringLiteral("Unspecified error.");
    }
}

} // namespace MidiDeviceLayer
