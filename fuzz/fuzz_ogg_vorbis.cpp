// The Ogg Vorbis codec over whatever bytes come, as a memory file: open (RIFF wrapping, link scan, headers),
// reads to the end and seeks.
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_codec_oggvorbis.h"
#include "zevo_file.h"
#include "zevo_systemi.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

namespace {

[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_ogg_vorbis: %s\n", why);
    abort();
}

Zevo::SystemI* engine()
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
    return (Zevo::SystemI*)system;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zevo::SystemI* system = engine();
    if (size > 0x100000)
        return 0;
    Zevo::File* file = nullptr;
    if (Zevo::SystemI::createMemoryFile(system, &file) != ZEVO_OK)
        stop("no memory file");
    Zevo::Codec* codec = nullptr;
    if (file->open((const char*)data, (int)size, 0, nullptr) != ZEVO_OK
        || Zevo::createCodecObject(Zevo::CodecOggVorbis::getDescription(), &codec) != ZEVO_OK) {
        file->close();
        ZEVO_DELETE(file);
        return 0;
    }
    codec->mFile = file;
    codec->filehandle = file;
    codec->filesize = (unsigned int)size;
    codec->mFlags = Zevo::CODEC_FLAG_CREATED;
    file->seek(0, 0);
    if (codec->mDescription.open(codec, 0, nullptr) == ZEVO_OK) {
        const ZEVO_CODEC_WAVEFORMAT wf = *codec->waveformat;
        if (wf.channels < 1 || wf.channels > 255)
            stop("a channel count no Vorbis header gives");
        std::vector<short> pcm((size_t)1024 * (size_t)wf.channels);
        for (int i = 0; i < 2000; ++i) {
            unsigned int got = 0;
            if (codec->mDescription.read(codec, pcm.data(), 1024, &got) != ZEVO_OK)
                break;
            if (got > 1024)
                stop("a read reported more frames than asked for");
        }
        const unsigned int targets[3] = { 0u, wf.lengthpcm / 2, 3000u };
        for (unsigned int target : targets) {
            if (target > 2000000)
                continue;
            codec->mDescription.setposition(codec, 0, target, ZEVO_TIMEUNIT_PCM);
            unsigned int got = 0;
            codec->mDescription.read(codec, pcm.data(), 1024, &got);
        }
    }
    codec->release(true);
    return 0;
}
