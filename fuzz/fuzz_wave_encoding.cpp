// The WAV header check that names the sample encoding of a file the engine does not decode (validation's
// "an encoding that no build reads"): whatever bytes come are a disk file whose header is walked chunk by
// chunk. Sizes the file claims must not be trusted: the walk ends at the file's end, never reads past it, and
// names an encoding only for a whole "fmt " chunk.
#include "AudioFile.h"
#include "fuzz_temp_folder.h"

#include <QFile>
#include <QString>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_wave_encoding: %s\n", why);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzTempFolder folder { "zevo_fuzz_wave_encoding" };
    static const QString path = QString::fromStdString(folder.file("input.wav"));
    if (size > 0x100000)
        return 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write((const char*)data, (qint64)size) != (qint64)size)
            stop("the input file cannot be written");
    }
    const QString encoding = AudioFile::undecodedWaveEncoding(path);
    // Only a file that begins as a WAV file and holds a format chunk is named.
    if (!encoding.isEmpty() && (size < 36 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0))
        stop("an encoding was named for bytes that are no WAV header");
    return 0;
}
