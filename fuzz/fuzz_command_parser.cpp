// Command capture text through the parser, as one capture load reads it: the first byte chooses the engine
// version the lines are read for, the rest is split into lines, each parsed in place by one parser; every
// record appended is then printed back. Malformed text must be refused with a reader's result, never read
// or written outside its line or its record.
#include "zevo_asynccommand.h"
#include "zevo_asynccommandparser.h"

#include <stdlib.h>
#include <string.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Versions around the one that added the listener index, and the current format.
    static const uint32_t versions[] = { 0, 0x105FF, 0x10600, 0x20000 };
    const uint32_t version = versions[data[0] % 4];
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    Zevo::AsyncCommandParser parser;
    Zevo::DynamicArray<uint8_t> commands;
    char* line = text.data();
    char* const end = text.data() + text.size() - 1;
    while (line < end) {
        char* next = (char*)memchr(line, '\n', (size_t)(end - line));
        if (next)
            *next = '\0';
        int code = -1;
        const ZEVO_RESULT result = parser.parseLine(line, version, &commands, &code);
        if (result != ZEVO_OK && result != ZEVO_ERR_FORMAT && result != ZEVO_ERR_TAG_NOTFOUND &&
            result != ZEVO_ERR_UNIMPLEMENTED)
            abort();
        if (result != ZEVO_OK)
            break; // a load gives up at the first bad line
        if (code >= Zevo::AsyncCommandParser::ROW_COUNT)
            abort();
        if (!next)
            break;
        line = next + 1;
    }
    for (int at = 0; at < commands.count();) {
        Zevo::AsyncCommand* command = reinterpret_cast<Zevo::AsyncCommand*>(commands.data() + at);
        char printed[1024];
        command->printCall(printed, sizeof(printed));
        if (command->commandSize <= 0 || at + command->commandSize > commands.count())
            abort();
        at += command->commandSize;
    }
    return 0;
}
