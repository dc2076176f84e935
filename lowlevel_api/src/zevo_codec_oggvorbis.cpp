#include "zevo_codec_oggvorbis.h"

#include "zevo_debug.h"
#include "zevo_file.h"
#include "zevo_memory.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <emmintrin.h>
#include <math.h>
#include <new>
#include <string.h>

namespace Zevo {

struct OggLink
{
    unsigned int offset; ///< The link's first page.
    int serial;
    long long samples; ///< Last granule position of the link: its length in sample frames.
    long long decodable; ///< Frames its packets decode to (-1 when its headers cannot be read).
};

/// Counts the frames the packets of one link decode to from their block sizes, without decoding them: every
/// packet after the first adds a quarter of its own block and of the one before.
struct LinkFrameCounter
{
    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    bool open = false;
    int headers = 0;
    long previous = 0;

    void start(int serial)
    {
        finish();
        ogg_stream_init(&stream, serial);
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
        open = true;
        headers = 0;
        previous = 0;
    }
    void add(ogg_page* page, long long* frames)
    {
        if (!open || ogg_stream_pagein(&stream, page) != 0)
            return;
        ogg_packet packet;
        int r;
        while ((r = ogg_stream_packetout(&stream, &packet)) != 0) {
            if (r < 0 || headers < 0)
                continue;
            if (headers < 3) {
                headers = vorbis_synthesis_headerin(&info, &comment, &packet) == 0 ? headers + 1 : -1;
                if (headers == 3)
                    *frames = 0;
                continue;
            }
            const long size = vorbis_packet_blocksize(&info, &packet);
            if (size <= 0)
                continue;
            if (previous)
                *frames += (previous + size) / 4;
            previous = size;
        }
    }
    void finish()
    {
        if (!open)
            return;
        ogg_stream_clear(&stream);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        open = false;
    }
    ~LinkFrameCounter() { finish(); }
};

struct OggVorbisDecoder
{
    ogg_sync_state sync;
    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    bool streamReady = false;
    bool decoderReady = false;
    int serial = 0;
    int link = 0; ///< Current link (seekable files).
    long long linkSamples = 0; ///< Frames delivered from the current link.
    unsigned long long position = 0;
    bool seekable = false;
    /// Where the first link's first page starts.
    unsigned int firstPage = 0;
    /// The source's failure that ended the last page read (ZEVO_OK: the data ended).
    ZEVO_RESULT readError = ZEVO_OK;
    OggLink* links = nullptr;
    int linkCount = 0;
    int linkCapacity = 0;
    ogg_page pending; ///< A link's first page met while reading, kept for the switch.
    bool hasPending = false;
    /// The granule position of the last page of the link fed to the decoder, and what the link's frames given
    /// out add to in granule positions (known once a page was fed after all before it were given out).
    long long granuleIn = 0;
    long long granuleOffset = 0;
    bool offsetKnown = false;
};

namespace {

const char kOpen[] = "CodecOggVorbis::openInternal";
const unsigned int kChunk = 4096;
// The most bytes one look at what the file has at hand takes in, and the most the page sync holds from it.
const unsigned int kAtHandBytes = 64 * 1024;
const long kMostSyncBytes = 256 * 1024;

long long readLe64(const unsigned char* p)
{
    unsigned long long v = 0;
    for (int i = 7; i >= 0; i--)
        v = (v << 8) | p[i];
    return (long long)v;
}

// The most frames the packets that end on a page can give: each at most half a long block.
long long mostPageFrames(const unsigned char* header, long segments, const vorbis_info* info)
{
    long ending = 0;
    for (long i = 0; i < segments; i++)
        ending += header[27 + i] < 255 ? 1 : 0;
    return (long long)(ending + 1) * (vorbis_info_blocksize(const_cast<vorbis_info*>(info), 1) / 2);
}

unsigned int oggTakeAtHand(Codec* codec, unsigned int wanted)
{
    return static_cast<CodecOggVorbis*>(codec)->takeAtHand(wanted);
}

CodecOggVorbis* oggOf(ZEVO_CODEC_STATE* s)
{
    return static_cast<CodecOggVorbis*>(static_cast<Codec*>(s));
}
ZEVO_RESULT oggOpen(ZEVO_CODEC_STATE* s, unsigned int, void*)
{
    return oggOf(s)->openInternal();
}
ZEVO_RESULT oggClose(ZEVO_CODEC_STATE* s)
{
    return oggOf(s)->closeInternal();
}
ZEVO_RESULT oggRead(ZEVO_CODEC_STATE* s, void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    return oggOf(s)->readInternal(buffer, samples, samplesRead);
}
ZEVO_RESULT oggSetPosition(ZEVO_CODEC_STATE* s, int subsound, unsigned int position, unsigned int unit)
{
    return oggOf(s)->setPositionInternal(subsound, position, unit);
}

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Zevo Ogg Vorbis Codec";
    d.version = 0x10100;
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.open = oggOpen;
    d.close = oggClose;
    d.read = oggRead;
    d.setposition = oggSetPosition;
    d.type = ZEVO_SOUND_TYPE_OGGVORBIS;
    d.size = (int)sizeof(CodecOggVorbis);
    return d;
}

void clearDecoder(OggVorbisDecoder* d)
{
    if (d->decoderReady) {
        vorbis_block_clear(&d->block);
        vorbis_dsp_clear(&d->dsp);
        d->decoderReady = false;
    }
    if (d->streamReady) {
        ogg_stream_clear(&d->stream);
        vorbis_comment_clear(&d->comment);
        vorbis_info_clear(&d->info);
        d->streamReady = false;
    }
}

} // namespace

void oggVorbisReorder(short* frames, unsigned int count, int channels)
{
    // Vorbis: FL C FR BL BR LFE (6); FL C FR SL SR BL BR LFE (8). Engine: FL FR C LFE BL BR [SL SR].
    static const int six[6] = { 0, 2, 1, 5, 3, 4 };
    static const int eight[8] = { 0, 2, 1, 7, 5, 6, 3, 4 };
    const int* from = channels == 6 ? six : channels == 8 ? eight : nullptr;
    if (!from)
        return;
    for (unsigned int f = 0; f < count; ++f) {
        short* frame = frames + (size_t)f * (size_t)channels;
        short copy[8];
        memcpy(copy, frame, sizeof(short) * (size_t)channels);
        for (int c = 0; c < channels; ++c)
            frame[c] = copy[from[c]];
    }
}

namespace {

// Samples scaled by 32768, clamped to full scale in float (what rounds past it clamps there too; NaN becomes the
// lowest value, as the processor's invalid answer would), then rounded to nearest, ties to even.
inline __m128 clampScaled(__m128 x)
{
    const __m128 scaled = _mm_mul_ps(x, _mm_set1_ps(32768.0f));
    return _mm_min_ps(_mm_max_ps(scaled, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
}

inline short toPcm16(float x)
{
    return (short)_mm_cvtss_si32(clampScaled(_mm_set_ss(x)));
}

inline __m128i toPcm16x4(const float* x)
{
    return _mm_cvtps_epi32(clampScaled(_mm_loadu_ps(x)));
}

} // namespace

void oggVorbisToPcm16(float* const* pcm, short* out, unsigned int frames, int channels)
{
    unsigned int i = 0;
    if (channels == 2) {
        const float* left = pcm[0];
        const float* right = pcm[1];
        for (; i + 4 <= frames; i += 4) {
            const __m128i l = toPcm16x4(left + i);
            const __m128i r = toPcm16x4(right + i);
            // Saturation does nothing here: the values are within 16 bits already.
            const __m128i lr = _mm_unpacklo_epi16(_mm_packs_epi32(l, l), _mm_packs_epi32(r, r));
            _mm_storeu_si128((__m128i*)(out + 2 * (size_t)i), lr);
        }
        for (; i < frames; ++i) {
            out[2 * (size_t)i] = toPcm16(left[i]);
            out[2 * (size_t)i + 1] = toPcm16(right[i]);
        }
        return;
    }
    if (channels == 1) {
        const float* mono = pcm[0];
        for (; i + 8 <= frames; i += 8)
            _mm_storeu_si128((__m128i*)(out + i), _mm_packs_epi32(toPcm16x4(mono + i), toPcm16x4(mono + i + 4)));
        for (; i < frames; ++i)
            out[i] = toPcm16(mono[i]);
        return;
    }
    for (int c = 0; c < channels; ++c) {
        const float* src = pcm[c];
        short* dest = out + c;
        for (unsigned int f = 0; f < frames; ++f, dest += channels)
            *dest = toPcm16(src[f]);
    }
}

ZEVO_CODEC_DESCRIPTION* CodecOggVorbis::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

bool CodecOggVorbis::readPage(void* pagePtr)
{
    ogg_page* page = (ogg_page*)pagePtr;
    for (;;) {
        const int r = ogg_sync_pageout(&mOgg->sync, page);
        if (r == 1)
            return true;
        if (r < 0)
            continue;
        unsigned int here = 0;
        if (fileTell(&here) != ZEVO_OK || here >= mDataEnd)
            return false;
        unsigned int want = mDataEnd - here < kChunk ? mDataEnd - here : kChunk;
        char* buffer = ogg_sync_buffer(&mOgg->sync, (long)want);
        if (!buffer)
            return false;
        unsigned int got = 0;
        const ZEVO_RESULT result = fileRead(buffer, 1, want, &got);
        // The bytes a failed read gave (a body cut short, a link that stalled) are decoded first: the failure is
        // told when no page is left.
        if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
            mOgg->readError = result;
        if (got)
            ogg_sync_wrote(&mOgg->sync, (long)got);
        if (got == 0)
            return false;
    }
}

ZEVO_RESULT CodecOggVorbis::scanLinks()
{
    // One pass over the pages: every first page starts a link, the last granule position of its stream gives
    // the link's length, and no more frames than its packets decode to.
    ZEVO_CHECK_RESULT(fileSeek(mDataOffset));
    ogg_sync_reset(&mOgg->sync);
    unsigned long long offset = mDataOffset;
    ogg_page page;
    LinkFrameCounter counter;
    for (;;) {
        const long r = ogg_sync_pageseek(&mOgg->sync, &page);
        if (r < 0) {
            offset += (unsigned long long)(-r);
            continue;
        }
        if (r == 0) {
            unsigned int here = 0;
            ZEVO_CHECK_RESULT(fileTell(&here));
            if (here >= mDataEnd)
                break;
            const unsigned int want = mDataEnd - here < kChunk ? mDataEnd - here : kChunk;
            char* buffer = ogg_sync_buffer(&mOgg->sync, (long)want);
            unsigned int got = 0;
            const ZEVO_RESULT result = fileRead(buffer, 1, want, &got);
            // A source that fails (a network read that timed out) fails the open: the file is no other format.
            if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
                return ZEVO_TRACE(result);
            if (got == 0)
                break;
            ogg_sync_wrote(&mOgg->sync, (long)got);
            continue;
        }
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page)) {
            if (mOgg->linkCount == mOgg->linkCapacity) {
                const int grown = mOgg->linkCapacity ? mOgg->linkCapacity * 2 : 4;
                OggLink* links = (OggLink*)ZEVO_Memory_Realloc(mOgg->links, (size_t)grown * sizeof(OggLink));
                if (!links)
                    return ZEVO_ERR_MEMORY;
                mOgg->links = links;
                mOgg->linkCapacity = grown;
            }
            OggLink& link = mOgg->links[mOgg->linkCount++];
            link.offset = (unsigned int)offset;
            link.serial = serial;
            link.samples = 0;
            link.decodable = -1;
            counter.start(serial);
        }
        if (mOgg->linkCount) {
            OggLink& link = mOgg->links[mOgg->linkCount - 1];
            const long long granule = ogg_page_granulepos(&page);
            if (serial == link.serial) {
                if (granule > link.samples)
                    link.samples = granule;
                counter.add(&page, &link.decodable);
            }
        }
        offset += (unsigned long long)r;
    }
    // A granule position is whatever the page says: a link is no longer than its packets make it, and one whose
    // headers cannot be read decodes to nothing.
    for (int i = 0; i < mOgg->linkCount; ++i) {
        const long long decodable = mOgg->links[i].decodable > 0 ? mOgg->links[i].decodable : 0;
        if (mOgg->links[i].samples > decodable)
            mOgg->links[i].samples = decodable;
    }
    ogg_sync_reset(&mOgg->sync);
    return ZEVO_OK;
}

ZEVO_RESULT CodecOggVorbis::startLink(const void* bosPage, bool report)
{
    clearDecoder(mOgg);
    const ogg_page* first = (const ogg_page*)bosPage;
    mOgg->serial = ogg_page_serialno(first);
    ogg_stream_init(&mOgg->stream, mOgg->serial);
    vorbis_info_init(&mOgg->info);
    vorbis_comment_init(&mOgg->comment);
    mOgg->streamReady = true;
    ogg_stream_pagein(&mOgg->stream, const_cast<ogg_page*>(first));
    int headers = 0;
    ogg_page page;
    while (headers < 3) {
        ogg_packet packet;
        const int r = ogg_stream_packetout(&mOgg->stream, &packet);
        if (r == 1) {
            if (vorbis_synthesis_headerin(&mOgg->info, &mOgg->comment, &packet) != 0)
                return ZEVO_ERR_FORMAT;
            ++headers;
            continue;
        }
        if (r < 0)
            return ZEVO_ERR_FORMAT;
        if (!readPage(&page))
            return ZEVO_ERR_FORMAT;
        if (ogg_page_serialno(&page) == mOgg->serial)
            ogg_stream_pagein(&mOgg->stream, &page);
    }
    if (mOgg->info.channels < 1 || mOgg->info.channels > 255 || mOgg->info.rate < 1)
        return ZEVO_ERR_FORMAT;
    if (vorbis_synthesis_init(&mOgg->dsp, &mOgg->info) != 0)
        return ZEVO_ERR_FORMAT;
    vorbis_block_init(&mOgg->dsp, &mOgg->block);
    mOgg->decoderReady = true;
    mOgg->linkSamples = 0;
    // The header pages end at granule position 0, where the link's first frame is.
    mOgg->granuleIn = 0;
    mOgg->granuleOffset = 0;
    mOgg->offsetKnown = true;
    if (report)
        reportComments(true);
    return ZEVO_OK;
}

ZEVO_RESULT CodecOggVorbis::startLinkAt(int link)
{
    ZEVO_CHECK_RESULT(fileSeek(mOgg->links[link].offset));
    ogg_sync_reset(&mOgg->sync);
    mOgg->hasPending = false;
    ogg_page page;
    do {
        if (!readPage(&page))
            return ZEVO_ERR_FORMAT;
    } while (!ogg_page_bos(&page));
    ZEVO_CHECK_RESULT(startLink(&page, false));
    mOgg->link = link;
    // The open reported the comments already; a seek does not repeat them.
    vorbis_comment_clear(&mOgg->comment);
    vorbis_comment_init(&mOgg->comment);
    return ZEVO_OK;
}

void CodecOggVorbis::reportComments(bool fromRead)
{
    vorbis_comment& vc = mOgg->comment;
    for (int i = 0; i < vc.comments; ++i) {
        const char* text = vc.user_comments[i];
        const int length = vc.comment_lengths ? vc.comment_lengths[i] : 0;
        if (!text || length <= 0)
            continue;
        char name[256];
        const char* equals = (const char*)memchr(text, '=', (size_t)length);
        const char* value;
        if (equals) {
            size_t n = (size_t)(equals - text);
            n = n < sizeof(name) - 1 ? n : sizeof(name) - 1;
            memcpy(name, text, n);
            name[n] = 0;
            value = equals + 1;
        } else {
            if (!fromRead)
                continue;
            strcpy(name, "NONAME");
            value = text;
        }
        const unsigned int valueLength = (unsigned int)(text + length - value);
        // The value is stored with its terminator: libvorbis ends every comment with a zero byte.
        if (fromRead)
            metadata(this, ZEVO_TAGTYPE_VORBISCOMMENT, name, (void*)value, valueLength + 1,
                ZEVO_TAGDATATYPE_STRING_UTF8, 1);
        else
            metaData(ZEVO_TAGTYPE_VORBISCOMMENT, name, (void*)value, valueLength + 1,
                ZEVO_TAGDATATYPE_STRING_UTF8, false);
    }
    // Each link's comments are reported once.
    vorbis_comment_clear(&vc);
    vorbis_comment_init(&vc);
}

ZEVO_RESULT CodecOggVorbis::openInternal()
{
    mType = ZEVO_SOUND_TYPE_OGGVORBIS;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    numsubsounds = 0;
    waveformat = nullptr;
    mDataOffset = 0;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, kOpen, "attempting to open as OGG..\n");
    unsigned int length = 0;
    unsigned char head[12];
    unsigned int got = 0;
    ZEVO_CHECK_RESULT(fileRead(head, 1, 8, &got));
    if (got < 8)
        return ZEVO_ERR_FILE_EOF;
    memset(&mWaveFormat, 0, sizeof(mWaveFormat));
    if (memcmp(head, "RIFF", 4) == 0) {
        ZEVO_CHECK_RESULT(fileRead(head + 8, 1, 4, &got));
        if (got == 4 && memcmp(head + 8, "WAVE", 4) == 0) {
            waveformat = &mWaveFormat;
            mDataOffset = 0xFFFFFFFFu;
            const unsigned int riffSize = (unsigned int)head[4] | (unsigned int)head[5] << 8
                | (unsigned int)head[6] << 16 | (unsigned int)head[7] << 24;
            const ZEVO_RESULT parsed = parseRIFF(riffSize);
            const bool found = parsed == ZEVO_OK && mSrcFormat && mDataOffset != 0xFFFFFFFFu;
            const unsigned int tag = mSrcFormat ? mSrcFormat->Format.wFormatTag : 0;
            length = mWaveFormat.lengthbytes;
            CodecWav::closeInternal();
            waveformat = nullptr;
            if (found && tag != 0x6750)
                return ZEVO_ERR_FORMAT;
            if (!found) {
                mDataOffset = 0;
                length = 0;
            }
        }
    }
    ZEVO_CHECK_RESULT(fileSeek(mDataOffset));
    ZEVO_CHECK_RESULT(fileRead(head, 1, 4, &got));
    if (got < 4 || memcmp(head, "OggS", 4) != 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kOpen, "failed to open as ogg\n");
        return ZEVO_ERR_FORMAT;
    }
    bool lengthFromFile = false;
    if (!length) {
        int size = 0;
        if (mFile)
            ZEVO_CHECK_RESULT(mFile->getSize(&size));
        else
            size = (int)filesize;
        length = (unsigned int)size;
        lengthFromFile = true;
    }
    const unsigned long long end
        = lengthFromFile ? (unsigned long long)length : (unsigned long long)mDataOffset + length;
    mDataEnd = end > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned int)end;

    void* memory = ZEVO_Memory_Calloc(sizeof(OggVorbisDecoder));
    if (!memory)
        return ZEVO_ERR_MEMORY;
    mOgg = new (memory) OggVorbisDecoder();
    ogg_sync_init(&mOgg->sync);
    // The links are scanned from the end where it is at hand; otherwise a seek starts again at the first page.
    mOgg->seekable = fileCanSeek() && mFile->endAtHand();
    if (mOgg->seekable)
        ZEVO_CHECK_RESULT(scanLinks());

    ZEVO_CHECK_RESULT(fileSeek(mDataOffset));
    mOgg->firstPage = mDataOffset;
    ogg_page page;
    if (!readPage(&page) || !ogg_page_bos(&page) || startLink(&page, false) != ZEVO_OK) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kOpen, "failed to open as ogg, format error.\n");
        return ZEVO_ERR_FORMAT;
    }
    reportComments(false);

    mWaveFormat.format = ZEVO_SOUND_FORMAT_PCM16;
    mWaveFormat.channels = mOgg->info.channels;
    mWaveFormat.frequency = (int)mOgg->info.rate;
    mWaveFormat.lengthbytes = lengthFromFile && length != 0xFFFFFFFFu ? length - mDataOffset : length;
    if (mOgg->seekable) {
        unsigned long long total = 0;
        for (int i = 0; i < mOgg->linkCount; ++i)
            total += (unsigned long long)mOgg->links[i].samples;
        if (!total) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, kOpen, "failed to open as ogg\n");
            return ZEVO_ERR_FORMAT;
        }
        mWaveFormat.lengthpcm = total < 0xFFFFFFFFull ? (unsigned int)total : 0xFFFFFFFEu;
    } else {
        // The links' lengths lie ahead in data that cannot be sought: the length is unknown until the end.
        mWaveFormat.lengthpcm = 0xFFFFFFFFu;
    }
    waveformat = &mWaveFormat;
    if (mDataOffset == 0) {
        unsigned int here = 0;
        if (fileTell(&here) == ZEVO_OK)
            mDataOffset = here - (unsigned int)(mOgg->sync.fill - mOgg->sync.returned);
    }
    mOgg->link = 0;
    mOgg->position = 0;
    mTakeAtHand = oggTakeAtHand;
    return ZEVO_OK;
}

ZEVO_RESULT CodecOggVorbis::closeInternal()
{
    if (mOgg) {
        clearDecoder(mOgg);
        ogg_sync_clear(&mOgg->sync);
        if (mOgg->links)
            ZEVO_Memory_Free(mOgg->links);
        mOgg->~OggVorbisDecoder();
        ZEVO_Memory_Free(mOgg);
        mOgg = nullptr;
    }
    waveformat = nullptr;
    return CodecWav::closeInternal();
}

ZEVO_RESULT CodecOggVorbis::readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead)
{
    if (samplesRead)
        *samplesRead = 0;
    if (!mOgg || !mOgg->decoderReady)
        return ZEVO_ERR_FILE_EOF;
    const int channels = mWaveFormat.channels;
    for (;;) {
        float** pcm = nullptr;
        int available = vorbis_synthesis_pcmout(&mOgg->dsp, &pcm);
        if (available > 0) {
            long long allowed = available;
            if (mOgg->seekable && mOgg->link < mOgg->linkCount) {
                // The link's last granule position cuts the padding of its final packet.
                const long long left = mOgg->links[mOgg->link].samples - mOgg->linkSamples;
                allowed = left < allowed ? (left > 0 ? left : 0) : allowed;
            }
            if (allowed == 0) {
                vorbis_synthesis_read(&mOgg->dsp, available);
                continue;
            }
            unsigned int take = (unsigned int)(allowed < (long long)samples ? allowed : samples);
            if (buffer && pcm && mOgg->info.channels == channels) {
                short* out = (short*)buffer;
                oggVorbisToPcm16(pcm, out, take, channels);
                oggVorbisReorder(out, take, channels);
            }
            vorbis_synthesis_read(&mOgg->dsp, (int)take);
            mOgg->linkSamples += take;
            mOgg->position += take;
            if (samplesRead)
                *samplesRead = take;
            return ZEVO_OK;
        }
        ogg_packet packet;
        const int r = ogg_stream_packetout(&mOgg->stream, &packet);
        if (r == 1) {
            if (vorbis_synthesis(&mOgg->block, &packet) == 0)
                vorbis_synthesis_blockin(&mOgg->dsp, &mOgg->block);
            continue;
        }
        if (r < 0)
            continue; // a hole in the data
        ogg_page page;
        if (!readPage(&page)) {
            // A source that failed (a network read that timed out, a body cut short) is no end of the data.
            const ZEVO_RESULT failed = mOgg->readError;
            mOgg->readError = ZEVO_OK;
            return failed != ZEVO_OK ? ZEVO_TRACE(failed) : ZEVO_ERR_FILE_EOF;
        }
        if (ogg_page_bos(&page)) {
            // The next link of a chained stream: its comments replace the tags of the same names.
            if (startLink(&page, true) != ZEVO_OK)
                return ZEVO_ERR_FILE_EOF;
            ++mOgg->link;
            if (mOgg->info.channels != channels)
                return ZEVO_ERR_FILE_EOF;
            continue;
        }
        if (ogg_page_serialno(&page) == mOgg->serial) {
            // All the frames of the pages before are given out now.
            const long long granule = ogg_page_granulepos(&page);
            mOgg->granuleOffset = mOgg->granuleIn - mOgg->linkSamples;
            mOgg->offsetKnown = true;
            if (granule >= 0) {
                // A link joined after its start counts from where its first page puts it.
                if (granule - mOgg->granuleIn > mostPageFrames(page.header, page.header[26], &mOgg->info)
                    || granule < mOgg->granuleIn)
                    mOgg->offsetKnown = false;
                mOgg->granuleIn = granule;
            }
            ogg_stream_pagein(&mOgg->stream, &page);
        }
    }
}

unsigned int CodecOggVorbis::takeAtHand(unsigned int wanted)
{
    if (!mOgg || !mOgg->decoderReady || !mFile)
        return kAtHandUnknown;
    // What the file holds at hand goes to the page sync, which the reads take their pages from.
    bool ended = false, unknown = false;
    for (unsigned int taken = 0; taken < kAtHandBytes && mOgg->sync.fill - mOgg->sync.returned < kMostSyncBytes;) {
        unsigned int here = 0;
        if (fileTell(&here) != ZEVO_OK || here >= mDataEnd) {
            ended = true;
            break;
        }
        unsigned int n = mFile->bytesAtHand(&ended);
        // What the source has beyond that it cannot tell: only the frames held count.
        if (n == File::kAtHandUnknown) {
            unknown = true;
            break;
        }
        n = std::min({ n, mDataEnd - here, kAtHandBytes - taken });
        if (!n)
            break;
        char* buffer = ogg_sync_buffer(&mOgg->sync, (long)n);
        if (!buffer)
            return kAtHandUnknown;
        unsigned int got = 0;
        const ZEVO_RESULT result = mFile->read(buffer, 1, n, &got);
        if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
            mOgg->readError = result;
        if (got)
            ogg_sync_wrote(&mOgg->sync, (long)got);
        mTakenAtHand += got;
        taken += got;
        if (got < n || result != ZEVO_OK) {
            ended = true;
            break;
        }
    }
    // A source with nothing more to come: the reads return at once.
    if (ended || mOgg->readError != ZEVO_OK)
        return kAtHandUnknown - 1;
    if (!mOgg->offsetKnown)
        return kAtHandUnknown;
    // The frames up to the granule position of the last whole page of this link the decoder holds or the sync
    // holds after it.
    long long granule = mOgg->granuleIn;
    const unsigned char* data = mOgg->sync.data;
    long at = mOgg->sync.returned;
    const long fill = mOgg->sync.fill;
    while (data && fill - at >= 27 && memcmp(data + at, "OggS", 4) == 0) {
        const long segments = data[at + 26];
        if (fill - at < 27 + segments)
            break;
        long size = 27 + segments;
        for (long i = 0; i < segments; i++)
            size += data[at + 27 + i];
        if (fill - at < size || (data[at + 5] & 0x02))
            break; // a page still coming, or the next link's first
        const unsigned int serial = (unsigned int)data[at + 14] | (unsigned int)data[at + 15] << 8
            | (unsigned int)data[at + 16] << 16 | (unsigned int)data[at + 17] << 24;
        const long long pageGranule = readLe64(data + at + 6);
        if ((int)serial == mOgg->serial && pageGranule >= 0) {
            if (pageGranule < granule || pageGranule - granule > mostPageFrames(data + at, segments, &mOgg->info)) {
                unknown = true;
                break;
            }
            granule = pageGranule;
        }
        at += size;
    }
    const long long frames = granule - (mOgg->linkSamples + mOgg->granuleOffset);
    if (unknown && frames < (long long)wanted)
        return kAtHandUnknown;
    return frames <= 0 ? 0u : frames >= (long long)kAtHandUnknown - 1 ? kAtHandUnknown - 2 : (unsigned int)frames;
}

ZEVO_RESULT CodecOggVorbis::setPositionInternal(int, unsigned int position, unsigned int)
{
    if (!mOgg)
        return ZEVO_ERR_FILE_NOSEEK;
    unsigned long long start = 0;
    if (!mOgg->seekable) {
        if (position == 0 && mOgg->position == 0)
            return ZEVO_OK;
        // A source that could not be scanned for its links but can be sought now it is open (a network body that
        // is asked for again from its start): the stream starts anew at its first page and decodes on.
        if (!fileCanSeek() || fileSeek(mOgg->firstPage) != ZEVO_OK)
            return ZEVO_ERR_FILE_NOSEEK;
        ogg_sync_reset(&mOgg->sync);
        mOgg->hasPending = false;
        ogg_page page;
        if (!readPage(&page) || !ogg_page_bos(&page) || startLink(&page, false) != ZEVO_OK)
            return ZEVO_ERR_FILE_NOSEEK;
        mOgg->link = 0;
        vorbis_comment_clear(&mOgg->comment);
        vorbis_comment_init(&mOgg->comment);
    } else {
        // The link holding the position, decoded from its start up to the position.
        int link = 0;
        while (link + 1 < mOgg->linkCount && start + (unsigned long long)mOgg->links[link].samples <= position) {
            start += (unsigned long long)mOgg->links[link].samples;
            ++link;
        }
        if (startLinkAt(link) != ZEVO_OK)
            return ZEVO_ERR_FILE_NOSEEK;
    }
    mOgg->position = start;
    unsigned long long skip = position - start;
    while (skip > 0) {
        unsigned int got = 0;
        const unsigned int step = skip < 4096 ? (unsigned int)skip : 4096u;
        if (readInternal(nullptr, step, &got) != ZEVO_OK || got == 0)
            return ZEVO_ERR_FILE_NOSEEK;
        skip -= got;
    }
    return ZEVO_OK;
}

} // namespace Zevo
