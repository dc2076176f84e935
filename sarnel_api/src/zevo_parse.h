// The text form of ids: "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
#pragma once

#include "zevo_common.h"

namespace Zevo {

/// 31 with the zero id for text that is not 38 characters in braces with hexadecimal digits of either case in
/// the five groups (the separator positions are not examined); a null `text` also gives the zero id and 31.
ZEVO_RESULT parseGUID(const char* text, ZEVO_GUID* id);

} // namespace Zevo
