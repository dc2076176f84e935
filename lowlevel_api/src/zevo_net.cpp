/*
 * Keeps the counted start and stop of the socket library, two process-wide or per-thread
 * connection settings, and blocking-style reads built on a socket that may report would-block.
 * netInit and netRelease must be paired, since a shared count under one mutex decides when the
 * library starts and stops. A reply is typically taken line by line with netReadLine, its first
 * line split by netParseStatusLine, and a body of known size fetched with netReadExact.
 */
#include "zevo_net.h"

#include "zevo_debug.h"
#include "zevo_os_misc.h"

#include <atomic>
#include <mutex>
#include <string.h>

namespace Zevo {

namespace {

// Network files open and close on the non-blocking open threads and the file threads at once.
std::mutex sNetUsersLock;
int sNetUsers = 0;
// Read by connects on file threads while the live-update link may set it.
std::atomic<int> sNetTimeout { 5000 };

// The order must match NetProtocol, because the array index is handed out as the protocol index.
const char* const PROTOCOL_NAMES[] = { "HTTP/1.0", "HTTP/1.1", "ICY" };

const char* findSpace(const char* text, const char* end)
{
    for (; text < end; text++)
        if (*text == ' ')
            return text;
    return nullptr;
}

} // namespace

ZEVO_RESULT netInit()
{
    // Held across the library start too, so a second user cannot return before the first has
    // finished starting it.
    std::lock_guard<std::mutex> lock(sNetUsersLock);
    if (sNetUsers == 0) {
        ZEVO_RESULT result = ZEVO_OS_Net_Init();
        // A failed start leaves the count at 0, so the next caller tries again.
        if (result != ZEVO_OK) {
            traceResult(result, "zevo_net", __LINE__);
            return result;
        }
    }
    sNetUsers++;
    return ZEVO_OK;
}

ZEVO_RESULT netRelease()
{
    std::lock_guard<std::mutex> lock(sNetUsersLock);
    if (sNetUsers <= 0)
        return ZEVO_OK;
    // Dropped before the shutdown: even if that fails, the count stays 0 and the next netInit
    // starts the library again.
    sNetUsers--;
    if (sNetUsers == 0) {
        ZEVO_RESULT result = ZEVO_OS_Net_Shutdown();
        if (result != ZEVO_OK) {
            traceResult(result, "zevo_net", __LINE__);
            return result;
        }
    }
    return ZEVO_OK;
}

namespace {
// One pointer per thread, so opens running at once don't see each other's flag; the pointed-to
// flag must outlive its use here.
thread_local const bool* sOpenAbandon = nullptr;
}

void netSetOpenAbandon(const bool* flag)
{
    sOpenAbandon = flag;
}

const bool* netOpenAbandon()
{
    return sOpenAbandon;
}

void netSetTimeout(int ms)
{
    sNetTimeout.store(ms, std::memory_order_relaxed);
}

int netGetTimeout()
{
    return sNetTimeout.load(std::memory_order_relaxed);
}

ZEVO_RESULT netReadExact(ZEVO_OS_SOCKET handle, void* buffer, unsigned int size)
{
    unsigned int total = 0;
    while (total < size) {
        unsigned int got = 0;
        ZEVO_RESULT result = ZEVO_OS_Net_Read(handle, (char*)buffer + total, size - total, &got);
        // Added before the result is checked, so bytes delivered along with an error code still
        // count.
        total += got;
        if (result == ZEVO_ERR_NET_WOULD_BLOCK) {
            ZEVO_OS_Time_Sleep(1);
            continue;
        }
        if (result != ZEVO_OK) {
            traceResult(result, "zevo_net", __LINE__);
            return result;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT netReadLine(ZEVO_OS_SOCKET handle, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return ZEVO_ERR_INVALID_PARAM;

    int length = 0;
    buffer[0] = 0;
    for (;;) {
        // Reading single bytes leaves everything after the line feed in the socket for the next
        // read.
        char c = 0;
        unsigned int got = 0;
        ZEVO_RESULT result = ZEVO_OS_Net_Read(handle, &c, 1, &got);
        if (result == ZEVO_ERR_NET_WOULD_BLOCK) {
            ZEVO_OS_Time_Sleep(1);
            continue;
        }
        if (result != ZEVO_OK) {
            buffer[length] = 0;
            traceResult(result, "zevo_net", __LINE__);
            return result;
        }
        if (c == '\n')
            break;
        if (c == '\r')
            continue;
        // With size 4, "HTTP" is stored as "HTT" plus the terminator.
        if (length < size - 1)
            buffer[length++] = c;
    }
    buffer[length] = 0;
    return ZEVO_OK;
}

ZEVO_RESULT netParseStatusLine(const char* line, int length, int* protocolIndex, int* statusCode)
{
    if (!line || length <= 0 || !protocolIndex || !statusCode)
        return ZEVO_ERR_INVALID_PARAM;

    const char* end = line + length;
    const char* firstSpace = findSpace(line, end);
    if (!firstSpace)
        return ZEVO_ERR_INVALID_PARAM;

    int protocol = -1;
    size_t wordLength = (size_t)(firstSpace - line);
    for (int i = 0; i < (int)(sizeof(PROTOCOL_NAMES) / sizeof(PROTOCOL_NAMES[0])); i++) {
        // Comparing lengths first rejects mere prefixes such as "HTTP/1".
        if (strlen(PROTOCOL_NAMES[i]) == wordLength && memcmp(PROTOCOL_NAMES[i], line, wordLength) == 0) {
            protocol = i;
            break;
        }
    }
    if (protocol < 0)
        return ZEVO_ERR_INVALID_PARAM;

    const char* code = firstSpace + 1;
    const char* secondSpace = findSpace(code, end);
    if (!secondSpace)
        return ZEVO_ERR_INVALID_PARAM;

    // The status is a decimal number of at most nine digits; anything else is not a status line.
    int digits = (int)(secondSpace - code);
    // Nine digits reach at most 999999999, which fits a 32-bit int. "ICY 200 OK" gives index 2 and
    // status 200; both outputs stay untouched on failure.
    if (digits == 0 || digits > 9)
        return ZEVO_ERR_INVALID_PARAM;
    int value = 0;
    for (const char* p = code; p < secondSpace; p++) {
        if (*p < '0' || *p > '9')
            return ZEVO_ERR_INVALID_PARAM;
        value = value * 10 + (*p - '0');
    }

    *protocolIndex = protocol;
    *statusCode = value;
    return ZEVO_OK;
}

} // namespace Zevo
