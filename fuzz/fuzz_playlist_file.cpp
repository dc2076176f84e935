// Plain playlists, which the playlist codec knows by their file's extension alone (lists of names, one a line,
// with no header to recognise): whatever bytes come are written to a disk file with the extension the first
// byte chooses (bits 0-1: .m3u, .pls, .asx, .wax) and opened by name; every entry the list gives is read back.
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
    fprintf(stderr, "fuzz_playlist_file: %s\n", why);
    abort();
}

Zevo::System* engine()
{
    static Zevo::System* system = [] {
        Zevo::System* made = nullptr;
        if (Zevo::createSystem(&made) != ZEVO_OK)
            stop("no engine instance");
        made->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        if (made->init(4, 0, nullptr) != ZEVO_OK)
            stop("the engine does not start");
        return made;
    }();
    return system;
}

const char* const kExtensions[4] = { ".m3u", ".pls", ".asx", ".wax" };

const FuzzTempFolder& folder()
{
    static const FuzzTempFolder made("zevo_fuzz_playlist_file");
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zevo::System* system = engine();
    if (size < 1 || size > 0x40000)
        return 0;
    const std::string path = folder().file(std::string("list") + kExtensions[data[0] & 3]);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        stop("the file cannot be written");
    const bool written = fwrite(data + 1, 1, size - 1, f) == size - 1;
    if (fclose(f) != 0 || !written)
        stop("the file cannot be written");
    Zevo::Sound* sound = nullptr;
    if (system->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_MODE_2D, nullptr, &sound) != ZEVO_OK || !sound)
        return 0;
    int type = 0;
    sound->getFormat(&type, nullptr, nullptr, nullptr);
    int tags = 0;
    sound->getTagCount(&tags, nullptr);
    for (int i = 0; i < tags && i < 4096; i++) {
        ZEVO_TAGINFO tag;
        if (sound->findTag(nullptr, i, &tag) != ZEVO_OK)
            break;
        // Each entry is text of the length it says.
        if (tag.datalen && !tag.data)
            stop("a tag without its bytes");
        volatile size_t sum = 0;
        for (unsigned int k = 0; k < tag.datalen; k++)
            sum += ((const uint8_t*)tag.data)[k];
        (void)sum;
    }
    sound->release();
    return 0;
}
