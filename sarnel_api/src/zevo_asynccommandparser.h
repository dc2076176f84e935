// Turns lines of command capture text into command records: the command name is looked up in a fixed table
// (which also accepts the names of older capture formats), the record is appended to the caller's list and
// reads its own arguments.
#pragma once

#include "zevo_array.h"
#include "zevo_common.h"
#include "zevo_map.h"

namespace Zevo {

struct CommandTextCursor;

class AsyncCommandParser
{
public:
    /// Appends a record that `construct` builds in `memory` (zeroed, `size` bytes) and lets it read its
    /// arguments for `version` (none without `cursor`).
    typedef class AsyncCommand* (*Construct)(void* memory);
    typedef ZEVO_RESULT (*Routine)(AsyncCommandParser* parser, CommandTextCursor* cursor, uint32_t version,
                                   DynamicArray<uint8_t>* commands);
    struct Row
    {
        const char* name;
        Routine routine;
    };
    static const int ROW_COUNT = 106;

    /// Parses one line (changed in place). A record appended to `commands` sets `parseCode` to its row; a
    /// blank line, an empty one, a comment ("#" after spaces) or an older read-only query appends nothing.
    /// An unknown name gives 63, a malformed field 19.
    ZEVO_RESULT parseLine(char* line, uint32_t version, DynamicArray<uint8_t>* commands, int* parseCode);
    /// The row of the command name at the cursor: -1 with 0 for a line that holds no command.
    ZEVO_RESULT findParseEntry(CommandTextCursor* cursor, int* row);
    static ZEVO_RESULT appendCommand(Construct construct, int size, DynamicArray<uint8_t>* commands,
                                     uint32_t version, CommandTextCursor* cursor);
    static const Row* table();

    /// Legacy cue handles to the event instance handles they belong to.
    HashMap<uint32_t, uint32_t> mCueMap;
};

} // namespace Zevo
