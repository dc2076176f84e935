#pragma once

#include <QByteArray>
#include <QList>
#include <mutex>
#include <QString>

#include <cstdint>
#include <memory>

// The MIDI devices of the machine, in the shape of the system MIDI calls the ports are written
// against: device lists, open with an input callback and input buffers, start, reset, short and
// long output, error texts. The real driver is ALSA rawmidi; tests install fake devices.
namespace MidiDeviceLayer {

enum Result { NoError = 0, Error = 1, BadDeviceId = 2, Allocated = 4, InvalidHandle = 5, NoMemory = 7,
              InvalidParameter = 11, StillPlaying = 65, NotReady = 67 };
enum CallbackMessage { Data = 0x3C3, LongData = 0x3C4, DataError = 0x3C5, LongError = 0x3C6 };
constexpr int inputBufferSize = 1024;

// One system-exclusive input buffer handed to the driver.
struct Header
{
    char* data = nullptr;
    uint32_t bufferLength = 0;
    uint32_t bytesRecorded = 0;
    uintptr_t user = 0;
    uint32_t flags = 0;
};

// Called on a thread of the layer: Data with the packed short message in param1, LongData with
// the filled Header in param1.
using InputCallback = void (*)(void* instance, int message, uintptr_t param1);

// An open input: turns the device's byte stream into whole messages for the callback.
class InputStream
{
public:
    InputStream(InputCallback callback, void* instance);
    virtual ~InputStream() = default;

    int addBuffer(Header* header);
    void start();
    // Stops delivery and gives every buffer back with no bytes recorded.
    void reset();
    // Parses raw bytes from the device.
    void feed(const uint8_t* bytes, int count);

private:
    void deliverShort(const uint8_t* message, int count);
    void deliverSysex(bool last);

    InputCallback mCallback;
    void* mInstance;
    std::mutex mMutex;
    QList<Header*> mBuffers;
    bool mStarted = false;
    QByteArray mSysex;
    bool mInSysex = false;
    uint8_t mRunningStatus = 0;
    uint8_t mMessage[3] = {};
    int mHave = 0;
    int mNeed = 0;
};

// The devices behind the calls. Handles are the driver's own objects.
class Driver
{
public:
    virtual ~Driver() = default;
    virtual int inputCount() = 0;
    virtual int outputCount() = 0;
    virtual bool inputName(int device, QString* name) = 0;
    virtual bool outputName(int device, QString* name) = 0;
    virtual int openInput(int device, std::unique_ptr<InputStream> stream, void** handle) = 0;
    virtual InputStream* inputStream(void* handle) = 0;
    virtual int startInput(void* handle) = 0;
    virtual int closeInput(void* handle) = 0;
    virtual int openOutput(int device, void** handle) = 0;
    virtual int write(void* handle, const QByteArray& bytes) = 0;
    virtual int closeOutput(void* handle) = 0;
};

// The driver in use: ALSA rawmidi unless a test installed another. The layer does not own
// an installed driver; null restores ALSA.
void installDriver(Driver* driver);
Driver* driver();

int inGetNumDevs();
bool inGetDevName(int device, QString* name);
int inOpen(void** handle, int device, InputCallback callback, void* instance);
int inPrepareHeader(void* handle, Header* header);
int inUnprepareHeader(void* handle, Header* header);
int inAddBuffer(void* handle, Header* header);
int inStart(void* handle);
int inStop(void* handle);
int inReset(void* handle);
int inClose(void* handle);

int outGetNumDevs();
bool outGetDevName(int device, QString* name);
int outOpen(void** handle, int device);
int outShortMsg(void* handle, uint32_t message);
int outPrepareHeader(void* handle, Header* header);
int outLongMsg(void* handle, Header* header);
int outUnprepareHeader(void* handle, Header* header);
int outReset(void* handle);
int outClose(void* handle);
QString errorText(int result);

} // namespace MidiDeviceLayer
