// Shared network start and stop, the network time-out and line-level reading helpers.
#pragma once

#include "zevo_os_net.h"

namespace Zevo {

/// Protocol names recognised at the start of a status line, by index.
enum NetProtocol
{
    NET_PROTOCOL_HTTP10 = 0,
    NET_PROTOCOL_HTTP11 = 1,
    NET_PROTOCOL_ICY = 2,
};

/// Counts a network user; the first starts the socket library.
ZEVO_RESULT netInit();
/// Drops a network user; the last shuts the socket library down.
ZEVO_RESULT netRelease();

/// Connect time-out in milliseconds (5,000 at start); a tenth of it is the keep-alive time and interval.
void netSetTimeout(int ms);
int netGetTimeout();

/// The give-up flag of the non-blocking open that the calling thread runs (null for none): network files made
/// meanwhile stop waiting on their server once it is set.
void netSetOpenAbandon(const bool* flag);
const bool* netOpenAbandon();

/// Reads exactly `size` bytes, sleeping 1 ms whenever the socket would block.
ZEVO_RESULT netReadExact(ZEVO_OS_SOCKET handle, void* buffer, unsigned int size);

/// Reads one line up to a line feed, dropping carriage returns; stores at most `size` - 1 characters and
/// a terminator (the rest of a longer line is consumed).
ZEVO_RESULT netReadLine(ZEVO_OS_SOCKET handle, char* buffer, int size);

/// Splits a status line such as "HTTP/1.1 200 OK" into its protocol index (NetProtocol) and status code.
ZEVO_RESULT netParseStatusLine(const char* line, int length, int* protocolIndex, int* statusCode);

} // namespace Zevo
