// The Ogg Vorbis codec over whatever bytes come, as a memory file: open (RIFF wrapping, link scan, headers),
// reads to the end and seeks.
#include "fuzz_engine.h"
#include "zevo_codec_oggvorbis.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

namespace {
const char kTarget[] = "fuzz_ogg_vorbis";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly 1048576 bytes still runs, and so does an empty input, since no byte is taken as a
    // selector here.
    if (size > 0x100000)
        return 0;
    Zevo::Codec* codec = fuzzCodecOver(kTarget, Zevo::CodecOggVorbis::getDescription(), data, size,
                                       (unsigned int)Zevo::CODEC_FLAG_CREATED);
    if (!codec)
        return 0;
    if (codec->mDescription.open(codec, 0, nullptr) == ZEVO_OK) {
        const ZEVO_CODEC_WAVEFORMAT wf = *codec->waveformat;
        if (wf.channels < 1 || wf.channels > 255)
            fuzzStop(kTarget, "a channel count no Vorbis header gives");
        // Sized for one full read and no more: two channels give 2048 shorts.
        std::vector<short> pcm((size_t)1024 * (size_t)wf.channels);
        // At most 2000 reads, or 2048000 frames, so a stream that keeps returning ZEVO_OK cannot
        // hold up the run.
        for (int i = 0; i < 2000; ++i) {
            unsigned int got = 0;
            if (codec->mDescription.read(codec, pcm.data(), 1024, &got) != ZEVO_OK)
                break;
            if (got > 1024)
                fuzzStop(kTarget, "a read reported more frames than asked for");
        }
        const unsigned int targets[3] = { 0u, wf.lengthpcm / 2, 3000u };
        for (unsigned int target : targets) {
            // Only the midpoint can be skipped: a length of 5000000 gives 2500000. 3000 is tried
            // even when the sound is shorter.
            if (target > 2000000)
                continue;
            // The result is ignored, so the read below also runs after a refused seek.
            codec->mDescription.setposition(codec, 0, target, ZEVO_TIMEUNIT_PCM);
            unsigned int got = 0;
            codec->mDescription.read(codec, pcm.data(), 1024, &got);
        }
    }
    // Reached whether or not open succeeded.
    codec->release(true);
    return 0;
}
