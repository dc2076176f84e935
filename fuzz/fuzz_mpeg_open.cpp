// The MPEG codec over whatever bytes come, as a memory file: open (first-frame search, RIFF wrapping, Xing
// tag, frame table), reads to the end and seeks. The first byte chooses: bit 0 accurate time, bit 1 container
// data, bit 2 whole-file search, bits 4-6 decoder memory for that many channels (0: the codec's own states).
#include "fuzz_engine.h"
#include "zevo_codec_mpeg.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

namespace {

const char kTarget[] = "fuzz_mpeg_open";

void run(unsigned char flags, const uint8_t* data, size_t size)
{
    Zevo::Codec* codec = fuzzCodecOver(kTarget, Zevo::CodecMPEG::getDescription(), data, size,
                                       (unsigned int)Zevo::CODEC_FLAG_CREATED
                                           | ((flags & 2) ? (unsigned int)Zevo::CODEC_FLAG_IN_CONTAINER : 0u));
    if (!codec)
        return;
    const unsigned int mode = ((flags & 1) ? ZEVO_ACCURATETIME : 0u) | ((flags & 4) ? ZEVO_MPEGSEARCH : 0u);
    codec->mMode = codec->mOriginalMode = mode;
    if (codec->mDescription.open(codec, mode, nullptr) == ZEVO_OK) {
        const ZEVO_CODEC_WAVEFORMAT wf = *codec->waveformat;
        if (wf.channels < 1 || wf.channels > 2 || wf.blocksize != 1152)
            fuzzStop(kTarget, "the wave format is not what a frame header can give");
        int channels = wf.channels;
        void* memory = nullptr;
        const int given = (flags >> 4) & 7;
        if (given) {
            // As a container's decoder: the sound's channel count may exceed the frames'.
            channels = given;
            codec->waveformat->channels = given;
            unsigned int bytes = 0, block = 0;
            Zevo::CodecMPEG::getContextInfo(nullptr, channels, &bytes, &block, nullptr, nullptr);
            memory = calloc(1, bytes);
            codec->mDescription.initfromparent(codec, channels, wf.frequency, 0, memory, nullptr, nullptr);
        }
        // Room for exactly one block: a read must never write past it.
        std::vector<short> pcm((size_t)1152 * (size_t)channels);
        for (int i = 0; i < 400; ++i) {
            unsigned int got = 0;
            if (codec->mDescription.read(codec, pcm.data(), 1152, &got) != ZEVO_OK)
                break;
            if (got > 1152)
                fuzzStop(kTarget, "a read reported more samples than a block");
        }
        const unsigned int targets[3] = { 0u, wf.lengthpcm / 2, 5000u };
        for (unsigned int target : targets) {
            codec->mDescription.setposition(codec, 0, target, ZEVO_TIMEUNIT_PCM);
            unsigned int got = 0;
            codec->mDescription.read(codec, pcm.data(), 1152, &got);
        }
        codec->release(true);
        free(memory);
    } else {
        codec->release(true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzEngine(kTarget);
    if (size < 1 || size > 0x100000)
        return 0;
    run(data[0], data + 1, size - 1);
    return 0;
}
