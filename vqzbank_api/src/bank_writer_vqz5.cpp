#include "bank_writer_vqz5.h"

#include "bank_md5.h"
#include "bank_names.h"
#include "zevo_vqz5_format.h"

#include <algorithm>
#include <stdio.h>
#include <string.h>

namespace VqzBank {

using namespace Zevo::Vqz5;

namespace {

void appendLE32(std::vector<uint8_t>& b, uint32_t v)
{
    uint8_t p[4];
    putLE32(p, v);
    b.insert(b.end(), p, p + 4);
}

struct Chunk
{
    unsigned int type;
    std::vector<uint8_t> payload;
};

std::vector<Chunk> chunksOf(const BankEncoded& s, int rateCode, int channelCode)
{
    std::vector<Chunk> chunks;
    if (s.frames > kMaxLengthField) {
        chunks.push_back({ CHUNK_LENGTH, {} });
        appendLE32(chunks.back().payload, s.frames);
    }
    if (rateCode < 0) {
        chunks.push_back({ CHUNK_FREQUENCY, {} });
        appendLE32(chunks.back().payload, (uint32_t)s.rate);
    }
    if (s.frames && (s.loopStart != 0 || s.loopEnd != s.frames - 1)) {
        chunks.push_back({ CHUNK_LOOP, {} });
        appendLE32(chunks.back().payload, s.loopStart);
        appendLE32(chunks.back().payload, s.loopEnd);
    }
    if (!s.markers.empty() && !(s.flags & VQZBANK_BUILD_NOMARKERS)) {
        bool named = false;
        for (const BankMarker& m : s.markers)
            named = named || !m.name.empty();
        chunks.push_back({ named ? CHUNK_SYNC : CHUNK_SYNC_NONAME, {} });
        for (const BankMarker& m : s.markers) {
            appendLE32(chunks.back().payload, m.frame);
            if (named) {
                uint8_t text[kSyncNameBytes] = {};
                memcpy(text, m.name.data(), m.name.size() < kSyncNameBytes ? m.name.size() : kSyncNameBytes - 1);
                chunks.back().payload.insert(chunks.back().payload.end(), text, text + kSyncNameBytes);
            }
        }
    }
    if (s.flags & VQZBANK_BUILD_VQZ5_WRITEPEAK) {
        chunks.push_back({ CHUNK_PEAK, {} });
        uint8_t p[4];
        memcpy(p, &s.peak, 4);
        chunks.back().payload.assign(p, p + 4);
    }
    if (channelCode < 0) {
        chunks.push_back({ CHUNK_CHANNELS, {} });
        appendLE32(chunks.back().payload, (uint32_t)s.channels);
    }
    // The format's metadata chunk; a sub-sound built without seeking keeps no XMA seek table.
    const bool noSeekTable = s.codecChunkNumber == 0 && (s.flags & VQZBANK_BUILD_DISABLESEEKING);
    if (s.codecChunkNumber >= 0 && !noSeekTable) {
        const unsigned int types[4] = { CHUNK_XMA_SEEK, 0, CHUNK_AT9_SETUP, CHUNK_VORBIS_SETUP };
        if (s.codecChunkNumber < 4 && types[s.codecChunkNumber])
            chunks.push_back({ types[s.codecChunkNumber], s.codecChunk });
    }
    return chunks;
}

} // namespace

bool containerFormatOf(int format, uint32_t* code, uint32_t* dataVersion)
{
    switch (format) {
    case VQZBANK_FORMAT_PCM:
    case VQZBANK_FORMAT_PCM_BE: *code = 2; *dataVersion = 0; return true;
    case VQZBANK_FORMAT_XMA: *code = 10; *dataVersion = 0; return true;
    case VQZBANK_FORMAT_AT9_VITA:
    case VQZBANK_FORMAT_AT9_PS4: *code = 13; *dataVersion = 1; return true;
    case VQZBANK_FORMAT_VORBIS: *code = 15; *dataVersion = 1; return true;
    case VQZBANK_FORMAT_ZADPCM: *code = 16; *dataVersion = 0; return true;
    default: return false;
    }
}

namespace {

/// Scrambles bytes that start `offset` bytes into the container.
void scrambleAt(uint8_t* bytes, size_t count, uint64_t offset, const char* key)
{
    size_t length = key ? strlen(key) : 0;
    if (length > 32)
        length = 32;
    if (!length)
        return;
    for (size_t i = 0; i < count; i++)
        bytes[i] = reverseBits((uint8_t)(bytes[i] ^ (uint8_t)key[(offset + i) % length]));
}

/// Appends to a block in memory.
class VectorSink : public BankByteSink
{
public:
    explicit VectorSink(std::vector<uint8_t>* out)
        : mOut(out)
    {
    }
    void expect(uint64_t total) override { mOut->reserve((size_t)total); }
    bool append(const uint8_t* bytes, size_t count) override
    {
        mOut->insert(mOut->end(), bytes, bytes + count);
        return true;
    }

private:
    std::vector<uint8_t>* mOut;
};

/// Hands bytes on, scrambled when there is a key, through a piece of its own.
class ScramblingSink
{
public:
    ScramblingSink(BankByteSink& sink, const char* key)
        : mSink(sink), mKey(key && key[0] ? key : nullptr)
    {
    }
    bool append(const void* bytes, size_t count)
    {
        const uint8_t* from = (const uint8_t*)bytes;
        if (!mKey) {
            mOffset += count;
            return !count || mSink.append(from, count);
        }
        for (size_t done = 0; done < count;) {
            const size_t take = std::min(count - done, sizeof(mPiece));
            memcpy(mPiece, from + done, take);
            scrambleAt(mPiece, take, mOffset, mKey);
            if (!mSink.append(mPiece, take))
                return false;
            mOffset += take;
            done += take;
        }
        return true;
    }
    bool zeros(size_t count)
    {
        static const uint8_t kZeros[64] = {};
        for (size_t done = 0; done < count;) {
            const size_t take = std::min(count - done, sizeof(kZeros));
            if (!append(kZeros, take))
                return false;
            done += take;
        }
        return true;
    }

private:
    BankByteSink& mSink;
    const char* mKey;
    uint64_t mOffset = 0;
    uint8_t mPiece[65536];
};

} // namespace

void scrambleBytes(std::vector<uint8_t>& bytes, const char* key) { scrambleAt(bytes.data(), bytes.size(), 0, key); }

VQZBANK_RESULT BankWriterVQZ5::write(const std::vector<BankEncoded>& subs, int format, const char* key,
                                     const std::atomic<bool>& cancel, std::vector<uint8_t>* out,
                                     std::string* message) const
{
    if (!out)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    out->clear();
    VectorSink sink(out);
    return write(subs, format, key, cancel, sink, message);
}

VQZBANK_RESULT BankWriterVQZ5::write(const std::vector<BankEncoded>& subs, int format, const char* key,
                                     const std::atomic<bool>& cancel, BankByteSink& sink, std::string* message) const
{
    if (subs.empty())
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    MainHeader header;
    memset(&header, 0, sizeof(header));
    memcpy(header.magic, "VQZ5", 4);
    header.subVersion = kSubVersion;
    if (!containerFormatOf(format, &header.format, &header.dataVersion))
        return VQZBANK_RESULT_FORMAT_NOT_IN_CONTAINER;
    if (format == VQZBANK_FORMAT_PCM_BE)
        header.flags = FLAG_BIG_ENDIAN;

    Md5 md5;
    std::vector<uint8_t> area;
    uint64_t offsetUnits = 0;
    for (const BankEncoded& s : subs) {
        if (offsetUnits > kMaxDataOffsetUnits) {
            *message = "Data offset does not fit the container.";
            return VQZBANK_RESULT_INVALID_ARGUMENT;
        }
        int rateCode = rateCodeOf((int)s.rate);
        int channelCode = channelCodeOf(s.channels);
        std::vector<Chunk> chunks = chunksOf(s, rateCode, channelCode);
        SubSoundWord word = { !chunks.empty(), (unsigned)(rateCode < 0 ? 0 : rateCode),
                              (unsigned)(channelCode < 0 ? 0 : channelCode), (unsigned)offsetUnits, s.frames };
        uint8_t w[8];
        putLE64(w, packSubSoundWord(word));
        area.insert(area.end(), w, w + 8);
        md5.update(w, 8);
        for (size_t c = 0; c < chunks.size(); c++) {
            if (chunks[c].payload.size() > kMaxChunkPayload) {
                char text[128];
                snprintf(text, sizeof(text), "Metadata type: %d is too large, maximum size: %d bytes.",
                         (int)chunks[c].type, (int)kMaxChunkPayload);
                *message = text;
                return VQZBANK_RESULT_INVALID_ARGUMENT;
            }
            uint8_t h[4];
            putLE32(h, packChunkHead({ c + 1 < chunks.size(), (unsigned)chunks[c].payload.size(), chunks[c].type }));
            area.insert(area.end(), h, h + 4);
            area.insert(area.end(), chunks[c].payload.begin(), chunks[c].payload.end());
            md5.update(h, 4);
            md5.update(chunks[c].payload.data(), chunks[c].payload.size());
        }
        if (cancel.load(std::memory_order_acquire))
            return VQZBANK_RESULT_CANCELLED;
        offsetUnits += (s.dataBytes() + kDataAlign - 1) / kDataAlign;
    }

    // Names only when every sub-sound has paths to name it by, and sub-sound 0 does not turn them off.
    bool names = !(subs[0].flags & VQZBANK_BUILD_VQZ5_DONTWRITENAMES);
    for (const BankEncoded& s : subs)
        names = names && s.hasPaths;
    std::vector<uint8_t> namesArea;
    if (names) {
        std::vector<uint8_t> text;
        for (const BankEncoded& s : subs) {
            appendLE32(namesArea, (uint32_t)(subs.size() * 4 + text.size()));
            text.insert(text.end(), s.name.begin(), s.name.end());
            text.push_back(0);
        }
        namesArea.insert(namesArea.end(), text.begin(), text.end());
        namesArea.resize(namesArea.size() + paddingTo32(kMainHeaderBytes + area.size() + namesArea.size()), 0);
    } else {
        area.resize(area.size() + paddingTo32(kMainHeaderBytes + area.size()), 0);
    }

    uint64_t dataBytes = 0;
    for (const BankEncoded& s : subs)
        dataBytes += s.dataBytes() + paddingTo32(s.dataBytes());
    uint64_t total = kMainHeaderBytes + area.size() + namesArea.size() + dataBytes;
    if (area.size() > 0xFFFFFFFFu || dataBytes > 0xFFFFFFFFu || total > 0xFFFFFFFFu) {
        *message = "Container does not fit 32-bit sizes.";
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    }
    header.numSubSounds = (int32_t)subs.size();
    header.headerChunkSize = (uint32_t)area.size();
    header.namesChunkSize = (uint32_t)namesArea.size();
    header.dataChunkSize = (uint32_t)dataBytes;

    uint8_t raw[kMainHeaderBytes];
    packMainHeader(header, raw);
    if (!(subs[0].flags & VQZBANK_BUILD_VQZ5_NODIGEST)) {
        md5.update(raw, kMainHeaderBytes);
        md5.finish(header.identity);
        packMainHeader(header, raw);
    }
    sink.expect(total);
    ScramblingSink to(sink, key);
    if (!to.append(raw, kMainHeaderBytes) || !to.append(area.data(), area.size())
        || !to.append(namesArea.data(), namesArea.size()))
        return VQZBANK_RESULT_OS_FILE_ERROR;
    for (const BankEncoded& s : subs) {
        if (!to.append(s.frames16.data(), s.frames16.size() * 2) || !to.append(s.data.data(), s.data.size())
            || !to.zeros(paddingTo32(s.dataBytes())))
            return VQZBANK_RESULT_OS_FILE_ERROR;
        if (cancel.load(std::memory_order_acquire))
            return VQZBANK_RESULT_CANCELLED;
    }
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankWriterVQZ5::writeHeaderFile(const std::string& containerPath,
                                               const std::vector<BankEncoded>& subs) const
{
    std::string stem = containerPath;
    size_t cut = stem.find(".vqz");
    if (cut == std::string::npos)
        cut = stem.find(".VQZ");
    if (cut != std::string::npos)
        stem.resize(cut);
    if (stem.size() > 253)
        stem.resize(253);
    FILE* f = fopen((stem + ".h").c_str(), "wb");
    if (!f)
        return VQZBANK_RESULT_OS_FILE_ERROR;
    std::string guard = baseNameOf(containerPath.c_str());
    for (char& ch : guard)
        if (ch >= 'a' && ch <= 'z')
            ch = (char)(ch - 'a' + 'A');
    fprintf(f, "#ifndef _%s_H\n#define _%s_H\n\n", guard.c_str(), guard.c_str());
    for (size_t i = 0; i < subs.size(); i++) {
        if (!subs[i].hasPaths)
            continue;
        std::string name = subs[i].name;
        for (char& ch : name) {
            if (ch >= 'a' && ch <= 'z')
                ch = (char)(ch - 'a' + 'A');
            else if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')))
                ch = '_';
        }
        bool digit = !name.empty() && name[0] >= '0' && name[0] <= '9';
        fprintf(f, "#define %s%s %d\n", digit ? "_" : "", name.c_str(), (int)i);
    }
    fprintf(f, "\n#endif\n\n");
    return fclose(f) == 0 ? VQZBANK_RESULT_OK : VQZBANK_RESULT_OS_FILE_ERROR;
}

} // namespace VqzBank
