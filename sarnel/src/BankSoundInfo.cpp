#include "BankSoundInfo.h"

#include <QByteArray>
#include <QIODevice>

namespace {

quint32 readU32(const char* p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16
        | quint32(quint8(p[3])) << 24;
}

// A chunk header: id, size, and where its data starts.
struct ChunkHeader
{
    QByteArray id;
    quint32 size = 0;
    qint64 dataStart = 0;
    qint64 next() const { return dataStart + ((qint64(size) + 1) & ~qint64(1)); }
};

// Reads the header at `at`; false when it or its data would reach past `end`.
bool readChunkHeader(QIODevice& file, qint64 at, qint64 end, ChunkHeader* header)
{
    if (at + 8 > end || !file.seek(at))
        return false;
    const QByteArray bytes = file.read(8);
    if (bytes.size() != 8)
        return false;
    header->id = bytes.left(4);
    header->size = readU32(bytes.constData() + 4);
    header->dataStart = at + 8;
    return header->dataStart + header->size <= end;
}

} // namespace

ZEVO_RESULT findBankSoundInfo(QIODevice& file, int offsetCount, qint64* soundInfoFilePos, qint64* soundChunkFilePos)
{
    if (offsetCount < 0)
        return ZEVO_ERR_INTERNAL;
    const qint64 fileSize = file.size();
    ChunkHeader riff;
    if (!readChunkHeader(file, 0, fileSize, &riff) || riff.id != "RIFF" || file.read(4) != "QRX ")
        return ZEVO_ERR_FORMAT;
    const qint64 riffEnd = riff.dataStart + riff.size;
    // The "PROJ" list, then its "SNDH" chunk.
    ChunkHeader chunk;
    qint64 at = riff.dataStart + 4;
    qint64 projEnd = -1;
    qint64 afterProj = 0;
    while (readChunkHeader(file, at, riffEnd, &chunk)) {
        if (chunk.id == "LIST" && chunk.size >= 4 && file.read(4) == "PROJ") {
            projEnd = chunk.dataStart + chunk.size;
            afterProj = chunk.next();
            break;
        }
        at = chunk.next();
    }
    if (projEnd < 0)
        return ZEVO_ERR_FILE_NOTFOUND;
    at = chunk.dataStart + 4;
    bool found = false;
    while (readChunkHeader(file, at, projEnd, &chunk)) {
        if (chunk.id == "SNDH") {
            found = true;
            break;
        }
        at = chunk.next();
    }
    if (!found)
        return ZEVO_ERR_FILE_NOTFOUND;
    // Control value (variable 16-bit encoding) and item size.
    if (chunk.size < 4 || !file.seek(chunk.dataStart))
        return ZEVO_ERR_FILE_BAD;
    const QByteArray head = file.read(qMin<qint64>(6, chunk.size));
    if (head.size() < 4)
        return ZEVO_ERR_FILE_BAD;
    quint32 control = quint8(head[0]) | quint32(quint8(head[1])) << 8;
    int headerBytes = 2;
    if (control & 0x8000) {
        if (head.size() < 6)
            return ZEVO_ERR_FILE_BAD;
        const quint32 high = quint8(head[2]) | quint32(quint8(head[3])) << 8;
        control = (high << 15) | (control & 0x7FFF);
        headerBytes = 4;
    }
    const quint32 itemSize = quint8(head[headerBytes]) | quint32(quint8(head[headerBytes + 1])) << 8;
    // 64-bit arithmetic: a table stating 2^30 entries must not wrap round to a small size.
    if (!(control & 1) || (control >> 1) != quint32(offsetCount) || itemSize != 8
        || qint64(chunk.size) < qint64(headerBytes + 2) + 8 * qint64(offsetCount))
        return ZEVO_ERR_INTERNAL;
    *soundInfoFilePos = chunk.dataStart + headerBytes + 2;
    // The first "SND " chunk at the top level after the project list.
    at = afterProj;
    while (readChunkHeader(file, at, riffEnd, &chunk)) {
        if (chunk.id == "SND ") {
            *soundChunkFilePos = chunk.dataStart;
            return ZEVO_OK;
        }
        at = chunk.next();
    }
    return ZEVO_ERR_FILE_NOTFOUND;
}
