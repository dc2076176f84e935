// The repacker's reader of a built bank's sample-data table and first sample-data chunk, over any bytes.
// The first two bytes (little-endian) are the number of table entries the caller expects; the rest is the
// bank file. A success must name positions inside the file: the whole table, and a chunk start.
#include "BankSoundInfo.h"

#include <QBuffer>
#include <QByteArray>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 0x100000)
        return 0;
    const int offsetCount = int(data[0]) | int(data[1]) << 8;
    QByteArray bytes(reinterpret_cast<const char*>(data + 2), int(size - 2));
    QBuffer file(&bytes);
    if (!file.open(QIODevice::ReadOnly))
        abort();
    qint64 table = -1;
    qint64 chunk = -1;
    if (findBankSoundInfo(file, offsetCount, &table, &chunk) != ZEVO_OK)
        return 0;
    if (table < 0 || table + 8 * qint64(offsetCount) > bytes.size() || chunk < 8 || chunk > bytes.size()) {
        fprintf(stderr, "fuzz_bank_sound_info: table at %lld, chunk at %lld in %d bytes\n", (long long)table,
            (long long)chunk, bytes.size());
        abort();
    }
    return 0;
}
