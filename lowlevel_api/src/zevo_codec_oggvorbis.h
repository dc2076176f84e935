// Ogg Vorbis codec: bare or RIFF-wrapped Ogg streams, chained links included, decoded to 16-bit PCM in the
// engine's channel order. Pages come from libogg and packets are decoded by libvorbis's synthesis layer; the
// link walking, lengths, seeking and comment handling are this codec's own.
#pragma once

#include "zevo_codec_wav.h"

namespace Zevo {

struct OggVorbisDecoder;

class CodecOggVorbis : public CodecWav
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal();
    ZEVO_RESULT closeInternal();
    ZEVO_RESULT readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPositionInternal(int subsound, unsigned int position, unsigned int timeunit);
    /// Takes what the file holds at hand into the page sync; the frames the link's whole pages there give.
    unsigned int takeAtHand(unsigned int wanted);

    OggVorbisDecoder* mOgg;
    /// Where the Ogg data end in the file view.
    unsigned int mDataEnd;

private:
    bool readPage(void* page);
    ZEVO_RESULT scanLinks();
    ZEVO_RESULT startLink(const void* bosPage, bool report);
    ZEVO_RESULT startLinkAt(int link);
    void reportComments(bool fromRead);
};

/// Decoded planar float frames to interleaved 16-bit PCM in Vorbis channel order: scaled by 32768, rounded to
/// nearest, clamped to full scale.
void oggVorbisToPcm16(float* const* pcm, short* out, unsigned int frames, int channels);

/// Vorbis channel order to the engine's, in place, for 6 and 8 channels.
void oggVorbisReorder(short* frames, unsigned int count, int channels);

} // namespace Zevo
