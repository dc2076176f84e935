// Base-64 encoding (standard alphabet, "=" padding, no line breaks) of the user information that the network
// file sends in its basic authorisation header.
#pragma once

#include "zevo_common.h"

namespace Zevo {

/// Encodes the zero-terminated `text` into `buffer` of `length` bytes with a terminating zero. Null text or
/// buffer, or too small a buffer, give ZEVO_ERR_INVALID_PARAM; a short buffer keeps the characters that fitted,
/// unterminated.
ZEVO_RESULT base64Encode(const char* text, char* buffer, int length) noexcept;

} // namespace Zevo
