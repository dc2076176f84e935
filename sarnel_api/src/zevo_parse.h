// The text form of ids ("{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}") and the field readers of the command capture
// text: a line is cut into comma-separated fields in place (NULs written at field ends); each reader takes
// the next field and converts it, failing with 19 when the field does not hold its kind.
#pragma once

#include "zevo_common.h"

namespace Zevo {

/// 31 with the zero id for text that is not 38 characters in braces with hexadecimal digits of either case in
/// the five groups (the separator positions are not examined); a null `text` also gives the zero id and 31.
ZEVO_RESULT parseGUID(const char* text, ZEVO_GUID* id);

/// The reading position in a line of capture text; the line is changed in place.
struct CommandTextCursor
{
    char* cur;
};

/// The next field: blanks skipped, up to a comma or line end outside braces and quotes (replaced by a NUL);
/// one pair of enclosing braces removed. Fails (19) at the end of the text or with an open brace or quote.
ZEVO_RESULT parseField(CommandTextCursor* cursor, char** field);
ZEVO_RESULT parseInt(CommandTextCursor* cursor, int32_t* value);
ZEVO_RESULT parseUInt(CommandTextCursor* cursor, uint32_t* value);
ZEVO_RESULT parseUInt64(CommandTextCursor* cursor, unsigned long long* value);
ZEVO_RESULT parsePointer(CommandTextCursor* cursor, void** value);
/// A decimal number, or a field naming infinity ("INF") or a NaN ("IND", "NAN", "nan", "NaN").
ZEVO_RESULT parseFloat(CommandTextCursor* cursor, float* value);
/// Exactly "true" or "false".
ZEVO_RESULT parseBool(CommandTextCursor* cursor, bool* value);
/// A field shorter than `size`, copied with its terminator.
ZEVO_RESULT parseString(CommandTextCursor* cursor, char* buffer, int size);
ZEVO_RESULT parseGuid(CommandTextCursor* cursor, ZEVO_GUID* id);
ZEVO_RESULT parseVector(CommandTextCursor* cursor, ZEVO_VECTOR* vector);
/// One braced field of four vectors: position, velocity, forward, up.
ZEVO_RESULT parse3DAttributes(CommandTextCursor* cursor, ZEVO_VECTOR* position, ZEVO_VECTOR* velocity,
                              ZEVO_VECTOR* forward, ZEVO_VECTOR* up);

} // namespace Zevo
