// What several fuzz targets share: one engine instance per process (no sound output), the way a target stops on
// a broken rule, and a codec of a given kind over a memory file of the input.
#pragma once

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_codec.h"
#include "zevo_file.h"
#include "zevo_systemi.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

[[noreturn]] inline void fuzzStop(const char* target, const char* why)
{
    fprintf(stderr, "%s: %s\n", target, why);
    abort();
}

inline Zevo::SystemI* fuzzEngine(const char* target)
{
    static Zevo::System* system = [target] {
        Zevo::System* made = nullptr;
        if (Zevo::createSystem(&made) != ZEVO_OK)
            fuzzStop(target, "no engine instance");
        made->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        if (made->init(4, 0, nullptr) != ZEVO_OK)
            fuzzStop(target, "the engine does not start");
        return made;
    }();
    return (Zevo::SystemI*)system;
}

/// A codec of `description` over a memory file of the bytes, ready for its open (null when it cannot be made).
inline Zevo::Codec* fuzzCodecOver(const char* target, const ZEVO_CODEC_DESCRIPTION* description, const uint8_t* data,
                                  size_t size, unsigned int flags)
{
    Zevo::File* file = nullptr;
    if (Zevo::SystemI::createMemoryFile(fuzzEngine(target), &file) != ZEVO_OK)
        fuzzStop(target, "no memory file");
    Zevo::Codec* codec = nullptr;
    if (file->open((const char*)data, (int)size, 0, nullptr) != ZEVO_OK
        || Zevo::createCodecObject(description, &codec) != ZEVO_OK) {
        file->close();
        ZEVO_DELETE(file);
        return nullptr;
    }
    codec->mFile = file;
    codec->filehandle = file;
    codec->filesize = (unsigned int)size;
    codec->mFlags = flags;
    file->seek(0, 0);
    return codec;
}
