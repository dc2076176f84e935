#include "zevo_load_bank_finished.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {
const char* const ARGUMENTS = ", {%08" SCNx32 "-%04" SCNx16 "-%04" SCNx16 "-%02" SCNx8 "%02" SCNx8 "-%02" SCNx8
                              "%02" SCNx8 "%02" SCNx8 "%02" SCNx8 "%02" SCNx8 "%02" SCNx8 "}, %" SCNu32 ", %" SCNd32 "%n";
} // namespace

int LoadBankFinishedCommand::writeText(char* buffer, int size) const
{
    const ZEVO_GUID& g = mBank;
    return snprintf(buffer, size > 0 ? (size_t)size : 0,
                    "%s, {%08" PRIx32 "-%04" PRIx16 "-%04" PRIx16 "-%02x%02x-%02x%02x%02x%02x%02x%02x}, %" PRIu32
                    ", %" PRId32,
                    name(), g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                    g.Data4[5], g.Data4[6], g.Data4[7], mHandle, mResult);
}

ZEVO_RESULT LoadBankFinishedCommand::parse(const char* text, LoadBankFinishedCommand* out)
{
    const size_t length = strlen(name());
    if (!text || !out || strncmp(text, name(), length) != 0)
        return ZEVO_ERR_FILE_BAD;
    LoadBankFinishedCommand read;
    ZEVO_GUID& g = read.mBank;
    int end = -1;
    const int fields = sscanf(text + length, ARGUMENTS, &g.Data1, &g.Data2, &g.Data3, &g.Data4[0], &g.Data4[1],
                              &g.Data4[2], &g.Data4[3], &g.Data4[4], &g.Data4[5], &g.Data4[6], &g.Data4[7],
                              &read.mHandle, &read.mResult, &end);
    if (fields != 13 || end < 0 || text[length + (size_t)end] != '\0')
        return ZEVO_ERR_FILE_BAD;
    *out = read;
    return ZEVO_OK;
}

} // namespace Zevo
