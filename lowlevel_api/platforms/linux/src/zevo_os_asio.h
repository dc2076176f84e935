// The services the ASIO output calls on: a registry (empty here, so no drivers are listed), creation of an
// in-process driver object by class id, and the driver interface with its buffer and channel records. Tests
// install registry keys and a driver class of their own.
#pragma once

#include "zevo_common.h"

#include <stdint.h>

namespace Zevo {

// ---- Registry ----

typedef struct RegistryKey* ZEVO_HKEY;

#define ZEVO_REG_SUCCESS 0L
#define ZEVO_REG_FILE_NOT_FOUND 2L
#define ZEVO_REG_MORE_DATA 234L
#define ZEVO_REG_NO_MORE_ITEMS 259L
#define ZEVO_REG_INVALID_HANDLE 6L

/// Opens `path` ("a\b", case-insensitive) below the machine root (`parent` null) or below `parent`.
long ZEVO_OS_RegOpenKey(ZEVO_HKEY parent, const char* path, ZEVO_HKEY* key);
long ZEVO_OS_RegQueryInfoKey(ZEVO_HKEY key, uint32_t* subKeys, uint32_t* maxSubKeyLength);
/// Name of sub-key `index`; `*length` in: capacity, out: characters written (without the terminator).
long ZEVO_OS_RegEnumKey(ZEVO_HKEY key, uint32_t index, char* name, uint32_t* length);
/// A text value; `*length` in: capacity in bytes, out: bytes written with the terminator.
long ZEVO_OS_RegQueryValue(ZEVO_HKEY key, const char* name, char* data, uint32_t* length);
long ZEVO_OS_RegCloseKey(ZEVO_HKEY key);

/// Test seam: sets a text value below the machine root, making the keys on the way ("a\b", value name).
void ZEVO_OS_Registry_SetValue(const char* path, const char* name, const char* value);
/// Test seam: forgets every key.
void ZEVO_OS_Registry_Clear();

/// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; false for any other text.
bool ZEVO_OS_GuidFromString(const char* text, ZEVO_GUID* guid);

// ---- Driver objects by class id ----

#define ZEVO_COM_OK 0u
#define ZEVO_COM_CLASS_NOT_REGISTERED 0x80040154u

/// Makes an object of a registered class (the caller releases it); ZEVO_COM_CLASS_NOT_REGISTERED otherwise.
uint32_t ZEVO_OS_CreateInstance(const ZEVO_GUID* classId, void** object);
/// Test seam: registers (or, with a null factory, removes) a class.
void ZEVO_OS_RegisterClass(const ZEVO_GUID* classId, void* (*factory)());

// ---- Driver interface ----

typedef long ASIOError;
typedef long ASIOBool;
#define ASE_OK 0L
#define ASE_SUCCESS 0x3F4847A0L
#define ASE_NotPresent (-1000L)
#define ASE_HWMalfunction (-999L)
#define ASE_InvalidParameter (-998L)
#define ASE_InvalidMode (-997L)
#define ASE_NoMemory (-994L)

/// Sample types of driver channels the output converts (little-endian 16, 24 and 32-bit integers and 32-bit
/// float); other values are types it leaves alone (big-endian, 64-bit).
enum
{
    ASIO_SAMPLE_INT16LSB = 16,
    ASIO_SAMPLE_INT24LSB = 17,
    ASIO_SAMPLE_INT32LSB = 18,
    ASIO_SAMPLE_FLOAT32LSB = 19
};

struct ASIOBufferInfo
{
    ASIOBool isInput;
    long channelNum;
    void* buffers[2];
};

struct ASIOChannelInfo
{
    long channel;
    ASIOBool isInput;
    ASIOBool isActive;
    long channelGroup;
    long type;
    char name[32];
};

struct ASIOTime;

struct ASIOCallbacks
{
    void (*bufferSwitch)(long index, ASIOBool processNow);
    void (*sampleRateDidChange)(double rate);
    long (*asioMessage)(long selector, long value, void* message, double* option);
    ASIOTime* (*bufferSwitchTimeInfo)(ASIOTime* time, long index, ASIOBool processNow);
};

/// An ASIO driver object as the output uses it.
class IASIO
{
public:
    virtual unsigned long release() = 0;
    virtual ASIOBool init(void* systemHandle) = 0;
    virtual void getDriverName(char* name) = 0;
    virtual void getErrorMessage(char* message) = 0;
    virtual ASIOError start() = 0;
    virtual ASIOError stop() = 0;
    virtual ASIOError getChannels(long* inputs, long* outputs) = 0;
    virtual ASIOError getBufferSize(long* minimum, long* maximum, long* preferred, long* granularity) = 0;
    virtual ASIOError getSampleRate(double* rate) = 0;
    virtual ASIOError setSampleRate(double rate) = 0;
    virtual ASIOError getChannelInfo(ASIOChannelInfo* info) = 0;
    virtual ASIOError createBuffers(ASIOBufferInfo* infos, long channels, long bufferSize,
                                    const ASIOCallbacks* callbacks) = 0;
    virtual ASIOError outputReady() = 0;

protected:
    ~IASIO() = default;
};

} // namespace Zevo
