// Layer II: bit allocation, scale-factor selection and scale factors, then 12 granules of 3 x 32 samples per
// channel, each row through the synthesis.
#include "zevo_mpeg_decoder.h"
#include "zevo_mpeg_tables.h"

#include <string.h>

namespace Zevo {

ZEVO_RESULT mpegDecodeLayer2(MPEGDecoderState* state, short* out, int stride)
{
    const MpegTables& t = mpegTables();
    const MPEGFrameHeader& h = state->header;
    const MpegLayer2Table& table = mpegLayer2Table(h.layer2Table);
    MpegBits bits;
    bits.base = state->reservoir[state->reservoirIndex] + MPEG_RESERVOIR_FRONT;
    bits.pos = 0;
    bits.end = (uint32_t)h.frameSize * 8;
    if (h.protection)
        bits.get(16);
    const int channels = h.channels;
    const int sblimit = h.sblimit;
    const int bound = h.jsbound;

    uint8_t classOf[2][32]; // class + 1, 0 when nothing is allocated
    memset(classOf, 0, sizeof(classOf));
    for (int sb = 0; sb < bound; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            classOf[ch][sb] = table.classes[sb][bits.get(table.nbal[sb])];
    for (int sb = bound; sb < sblimit; ++sb) {
        const uint8_t c = table.classes[sb][bits.get(table.nbal[sb])];
        classOf[0][sb] = classOf[1][sb] = c;
    }
    uint8_t scfsi[2][32];
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            scfsi[ch][sb] = classOf[ch][sb] ? (uint8_t)bits.get(2) : 0;
    uint8_t scale[2][32][3];
    memset(scale, 63, sizeof(scale));
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < channels; ++ch) {
            if (!classOf[ch][sb])
                continue;
            uint8_t* s = scale[ch][sb];
            switch (scfsi[ch][sb]) {
            case 0:
                s[0] = (uint8_t)bits.get(6);
                s[1] = (uint8_t)bits.get(6);
                s[2] = (uint8_t)bits.get(6);
                break;
            case 1:
                s[0] = s[1] = (uint8_t)bits.get(6);
                s[2] = (uint8_t)bits.get(6);
                break;
            case 2:
                s[0] = s[1] = s[2] = (uint8_t)bits.get(6);
                break;
            default:
                s[0] = (uint8_t)bits.get(6);
                s[1] = s[2] = (uint8_t)bits.get(6);
                break;
            }
        }
    if (bits.overrun())
        return ZEVO_ERR_FILE_BAD;

    alignas(16) float samples[2][3][32];
    for (int gr = 0; gr < 12; ++gr) {
        const int part = gr >> 2;
        memset(samples, 0, sizeof(samples));
        for (int sb = 0; sb < sblimit; ++sb) {
            const int readChannels = sb < bound ? channels : 1;
            for (int ch = 0; ch < readChannels; ++ch) {
                const int c = classOf[ch][sb];
                if (!c)
                    continue;
                const MpegLayer2Class& q = kMpegLayer2Classes[c - 1];
                int rows[3];
                if (q.grouped) {
                    const uint32_t code = bits.get(q.bits);
                    const uint8_t* g;
                    if (q.levels == 3)
                        g = t.group3[code < 27 ? code : 26];
                    else if (q.levels == 5)
                        g = t.group5[code < 125 ? code : 124];
                    else
                        g = t.group9[code < 729 ? code : 728];
                    for (int k = 0; k < 3; ++k)
                        rows[k] = g[k];
                    for (int k = 0; k < 3; ++k) {
                        samples[ch][k][sb] = t.l2mul[rows[k]][scale[ch][sb][part]];
                        if (sb >= bound && channels == 2)
                            samples[1][k][sb] = t.l2mul[rows[k]][scale[1][sb][part]];
                    }
                } else {
                    // Row of the class's multiplier: 3 for 7 levels, 4 for 15, ... 16 for 65535.
                    const int row = q.bits;
                    const int half = (1 << (q.bits - 1)) - 1;
                    for (int k = 0; k < 3; ++k) {
                        const float value = (float)((int)bits.get(q.bits) - half);
                        samples[ch][k][sb] = value * t.l2mul[row][scale[ch][sb][part]];
                        if (sb >= bound && channels == 2)
                            samples[1][k][sb] = value * t.l2mul[row][scale[1][sb][part]];
                    }
                }
            }
        }
        if (bits.overrun())
            return ZEVO_ERR_FILE_BAD;
        for (int k = 0; k < 3; ++k) {
            const float* rowsIn[2] = { samples[0][k], samples[1][k] };
            mpegSynthesis(state, rowsIn, channels, out ? out + (gr * 3 + k) * 32 * stride : nullptr, stride);
        }
    }
    return ZEVO_OK;
}

} // namespace Zevo
