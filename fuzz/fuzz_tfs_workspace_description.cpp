// The team-server workspace description reader over any text the access component might return, then the
// description written back and read again: nothing may read outside the text or the lines it splits into.
#include "SourceControl/Tfs/TfsWorkspaceDescription.h"

#include <QString>

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x100000)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const TfsWorkspaceDescription description = parseWorkspaceDescription(text);
    parseWorkspaceDescription(formatWorkspaceDescription(description));
    return 0;
}
