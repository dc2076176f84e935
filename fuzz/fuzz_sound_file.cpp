// Sound creation from a file name: whatever bytes come are written to a disk file whose extension the first byte
// chooses, and the engine opens it by name through its disk file layer (buffered reads and seeks, the codec
// guess from the extension), then plays it a little. First byte: bits 0-3 the extension, bits 4-5 sample, stream,
// compressed sample or sample opened only, bit 6 loop forward, bit 7 a small decode buffer.
#include "fuzz_temp_folder.h"
#include "zevo.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_sound_file: %s\n", why);
    abort();
}

Zevo::System* engine()
{
    static Zevo::System* system = [] {
        Zevo::System* made = nullptr;
        if (Zevo::createSystem(&made) != ZEVO_OK)
            stop("no engine instance");
        made->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        if (made->init(4, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) != ZEVO_OK)
            stop("the engine does not start");
        return made;
    }();
    return system;
}

const char* const kExtensions[16] = { ".wav", ".mp3", ".mp2", ".ogg", ".flac", ".aif", ".aiff", ".vqz",
                                      ".m3u", ".pls", ".asx", ".wax", ".wpl", ".wma", ".xyz", "" };

const FuzzTempFolder& folder()
{
    static const FuzzTempFolder made("zevo_fuzz_sound_file");
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zevo::System* system = engine();
    if (size < 1 || size > 0x100000)
        return 0;
    const uint8_t choice = data[0];
    const std::string path = folder().file(std::string("sound") + kExtensions[choice & 15]);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        stop("the file cannot be written");
    const bool written = fwrite(data + 1, 1, size - 1, f) == size - 1;
    if (fclose(f) != 0 || !written)
        stop("the file cannot be written");

    const unsigned int modes[4] = { ZEVO_CREATESAMPLE, ZEVO_CREATESTREAM, ZEVO_CREATECOMPRESSEDSAMPLE,
                                    ZEVO_CREATESAMPLE | ZEVO_OPENONLY };
    unsigned int mode = modes[(choice >> 4) & 3] | ZEVO_MODE_2D;
    if (choice & 64)
        mode |= ZEVO_LOOP_FORWARD;
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    if (choice & 128)
        exinfo.decodebuffersize = 512;
    Zevo::Sound* sound = nullptr;
    if (system->createSound(path.c_str(), mode, &exinfo, &sound) != ZEVO_OK || !sound)
        return 0;
    unsigned int length = 0;
    sound->getLength(&length, ZEVO_TIMEUNIT_PCM);
    int tags = 0;
    sound->getTagCount(&tags, nullptr);
    Zevo::Channel* channel = nullptr;
    if (system->playSound(sound, nullptr, false, &channel) == ZEVO_OK && channel)
        for (int i = 0; i < 4; i++)
            system->update();
    sound->release();
    system->update();
    return 0;
}
