// Tracker songs (MOD, S3M, XM and IT) created from memory with accurate time, as the engine opens them: the
// length scan, a second of rendering, PCM seeks both ways and an order seek. The targets mod_song, s3m_song,
// xm_song and it_song share this entry and differ in their seeds.
#include "fuzz_engine.h"
#include "zevo_music.h"
#include "zevo_sound.h"

#include <string.h>
#include <vector>

namespace {
const char kTarget[] = "fuzz_tracker_song";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x100000)
        return 0;
    Zevo::SystemI* system = fuzzEngine(kTarget);
    ZEVO_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    info.length = (unsigned int)size;
    Zevo::SoundI* sound = nullptr;
    if (system->createSound((const char*)data, ZEVO_OPENMEMORY | ZEVO_CREATESTREAM | ZEVO_ACCURATETIME, &info,
                            &sound)
        != ZEVO_OK)
        return 0;
    Zevo::Codec* codec = sound->mCodec;
    const int type = codec ? codec->mDescription.type : 0;
    if (type == ZEVO_SOUND_TYPE_MOD || type == ZEVO_SOUND_TYPE_S3M || type == ZEVO_SOUND_TYPE_XM
        || type == ZEVO_SOUND_TYPE_IT) {
        const unsigned int frames = (unsigned int)system->mSampleRate;
        std::vector<float> pcm((size_t)frames * 2);
        unsigned int done = 0;
        codec->mDescription.read(codec, pcm.data(), frames, &done);
        if (done != frames)
            fuzzStop(kTarget, "a read reported other than the frames asked for");
        const unsigned int length = codec->waveformat ? codec->waveformat->lengthpcm : 0;
        const unsigned int targets[3] = { length / 2 < frames * 10 ? length / 2 : frames * 10, frames / 3, 0 };
        for (unsigned int target : targets) {
            codec->mDescription.setposition(codec, 0, target, ZEVO_TIMEUNIT_PCM);
            codec->mDescription.read(codec, pcm.data(), 1024, &done);
        }
        codec->mDescription.setposition(codec, 0, 1, ZEVO_TIMEUNIT_SONGORDER);
        codec->mDescription.read(codec, pcm.data(), 1024, &done);
        int channels = 0;
        sound->getMusicChannelCount(&channels);
        sound->setMusicChannelLevel(0, 0.5f);
        sound->setMusicTempoScale(3.0f);
        codec->mDescription.read(codec, pcm.data(), 1024, &done);
    }
    ((Zevo::Sound*)sound)->release();
    return 0;
}
