#include "zevo_codec_playlist.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_file.h"

#include <stdlib.h>
#include <string.h>

namespace Zevo {

namespace {

/// Texts are held in buffers of this size; longer ones are cut.
const int kText = 512;

CodecPlaylist* listOf(ZEVO_CODEC_STATE* s) { return static_cast<CodecPlaylist*>(static_cast<Codec*>(s)); }
ZEVO_RESULT listOpen(ZEVO_CODEC_STATE* s, unsigned int, void*) { return listOf(s)->openInternal(); }
ZEVO_RESULT listClose(ZEVO_CODEC_STATE*) { return ZEVO_OK; }
ZEVO_RESULT listRead(ZEVO_CODEC_STATE*, void*, unsigned int, unsigned int* got)
{
    if (got)
        *got = 0;
    return ZEVO_OK;
}
ZEVO_RESULT listSetPosition(ZEVO_CODEC_STATE*, int, unsigned int, unsigned int) { return ZEVO_OK; }

ZEVO_CODEC_DESCRIPTION makeDescription()
{
    ZEVO_CODEC_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.name = "Zevo Playlist Reader Codec";
    d.version = 0x10100;
    d.timeunits = ZEVO_TIMEUNIT_PCM;
    d.open = listOpen;
    d.close = listClose;
    d.read = listRead;
    d.setposition = listSetPosition;
    d.type = ZEVO_SOUND_TYPE_PLAYLIST;
    d.size = (int)sizeof(CodecPlaylist);
    return d;
}

bool isSpace(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

/// Whether `text` begins with `keyword`, without regard to ASCII case.
bool startsWith(const char* text, const char* keyword)
{
    for (; *keyword; keyword++, text++) {
        char a = *text, b = *keyword;
        if (a >= 'a' && a <= 'z')
            a = (char)(a - 32);
        if (b >= 'a' && b <= 'z')
            b = (char)(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

/// The first double-quoted value of a tag text (empty when it has none).
void quoted(const char* text, char* out)
{
    out[0] = 0;
    const char* open = strchr(text, '"');
    if (!open)
        return;
    const char* close = strchr(open + 1, '"');
    int n = close ? (int)(close - open - 1) : (int)strlen(open + 1);
    if (n >= kText)
        n = kText - 1;
    memcpy(out, open + 1, (size_t)n);
    out[n] = 0;
}

void upper(const char* text, char* out)
{
    int i = 0;
    for (; text[i] && i < kText - 1; i++)
        out[i] = text[i] >= 'a' && text[i] <= 'z' ? (char)(text[i] - 32) : text[i];
    out[i] = 0;
}

} // namespace

ZEVO_CODEC_DESCRIPTION* CodecPlaylist::getDescription()
{
    static ZEVO_CODEC_DESCRIPTION description = makeDescription();
    return &description;
}

namespace {

// One byte of the file; ZEVO_ERR_FILE_EOF at its end.
ZEVO_RESULT nextByte(CodecPlaylist* codec, char* c)
{
    unsigned int got = 0;
    ZEVO_RESULT result = codec->fileRead(c, 1, 1, &got);
    if (got == 1) {
        codec->mPosition++;
        return ZEVO_OK;
    }
    return result == ZEVO_OK ? ZEVO_ERR_FILE_EOF : result;
}

ZEVO_RESULT stepBack(CodecPlaylist* codec)
{
    if (!codec->mPosition)
        return ZEVO_OK;
    codec->mPosition--;
    return codec->fileSeek(codec->mPosition);
}

// Reads up to (not including) `stop` or a line end; with `wholeLine` only a line end stops. The line end is
// consumed (a carriage return with the line feed after it). Gives ZEVO_ERR_FILE_EOF when nothing was read before
// the end of the file.
ZEVO_RESULT readText(CodecPlaylist* codec, char stop, bool wholeLine, char* out, int* length, bool* stoppedAtLineEnd = nullptr)
{
    int n = 0;
    bool any = false;
    ZEVO_RESULT result = ZEVO_OK;
    if (stoppedAtLineEnd)
        *stoppedAtLineEnd = false;
    for (;;) {
        char c = 0;
        result = nextByte(codec, &c);
        if (result != ZEVO_OK)
            break;
        any = true;
        if (c == '\n' || c == '\r') {
            if (c == '\r') {
                char d = 0;
                ZEVO_RESULT after = nextByte(codec, &d);
                if (after == ZEVO_OK && d != '\n')
                    ZEVO_CHECK_RESULT(stepBack(codec));
                else if (after != ZEVO_OK && after != ZEVO_ERR_FILE_EOF)
                    return after;
            }
            if (stoppedAtLineEnd)
                *stoppedAtLineEnd = true;
            break;
        }
        if (!wholeLine && c == stop)
            break;
        if (n < kText - 1)
            out[n++] = c;
    }
    out[n] = 0;
    if (length)
        *length = n;
    if (result == ZEVO_ERR_FILE_EOF)
        return any ? ZEVO_OK : ZEVO_ERR_FILE_EOF;
    return result;
}

ZEVO_RESULT addText(CodecPlaylist* codec, const char* name, const char* text, int dataType)
{
    return codec->metaData(ZEVO_TAGTYPE_PLAYLIST, name, (void*)text, (unsigned int)strlen(text), dataType, false);
}

ZEVO_RESULT addLength(CodecPlaylist* codec, const char* text)
{
    int value = atoi(text);
    return codec->metaData(ZEVO_TAGTYPE_PLAYLIST, "LENGTH", &value, sizeof(value), ZEVO_TAGDATATYPE_INT, false);
}

} // namespace

ZEVO_RESULT CodecPlaylist::skipWhitespace()
{
    for (;;) {
        char c = 0;
        ZEVO_CHECK_RESULT(nextByte(this, &c));
        if (!isSpace(c))
            return stepBack(this);
    }
}

ZEVO_RESULT CodecPlaylist::skipComments()
{
    for (;;) {
        ZEVO_CHECK_RESULT(skipWhitespace());
        char c = 0;
        ZEVO_CHECK_RESULT(nextByte(this, &c));
        if (c != '#' && c != '[')
            return stepBack(this);
        char line[kText];
        ZEVO_RESULT result = readText(this, 0, true, line, nullptr);
        if (result != ZEVO_OK)
            return result;
    }
}

ZEVO_RESULT CodecPlaylist::readKeyLine(char* text, int maximum, int* length)
{
    ZEVO_CHECK_RESULT(skipWhitespace());
    const unsigned int lineStart = mPosition;
    // A key ends at "=" when the line starts with it; a value (a line that the previous key began) runs to the
    // line end and keeps any "=".
    bool atLineStart = lineStart == 0;
    if (!atLineStart) {
        ZEVO_CHECK_RESULT(fileSeek(lineStart - 1));
        char before = 0;
        unsigned int got = 0;
        ZEVO_CHECK_RESULT(fileRead(&before, 1, 1, &got));
        atLineStart = before == '\n' || before == '\r';
    }
    char buffer[kText];
    int n = 0;
    char first = 0;
    ZEVO_CHECK_RESULT(nextByte(this, &first));
    ZEVO_CHECK_RESULT(stepBack(this));
    ZEVO_RESULT result;
    if (first == '[' && atLineStart)
        result = readText(this, 0, true, buffer, &n);
    else
        result = readText(this, '=', !atLineStart, buffer, &n);
    if (result != ZEVO_OK)
        return result;
    if (n >= maximum)
        n = maximum - 1;
    memcpy(text, buffer, (size_t)n);
    text[n] = 0;
    if (length)
        *length = n;
    return ZEVO_OK;
}

ZEVO_RESULT CodecPlaylist::readElement(char* tag, int* tagLength, char* content, int* contentLength)
{
    tag[0] = 0;
    content[0] = 0;
    char c = 0;
    do {
        ZEVO_CHECK_RESULT(nextByte(this, &c));
    } while (c != '<');
    int n = 0;
    for (;;) {
        ZEVO_CHECK_RESULT(nextByte(this, &c));
        if (c == '>')
            break;
        if (n < kText - 1)
            tag[n++] = c;
    }
    tag[n] = 0;
    if (tagLength)
        *tagLength = n;
    int m = 0;
    ZEVO_RESULT result = ZEVO_OK;
    for (;;) {
        result = nextByte(this, &c);
        if (result != ZEVO_OK || c == '<')
            break;
        if (m < kText - 1)
            content[m++] = c;
    }
    // Content of whitespace only is no content.
    int start = 0;
    while (start < m && isSpace(content[start]))
        start++;
    if (start == m)
        m = 0;
    content[m] = 0;
    if (contentLength)
        *contentLength = m;
    if (result == ZEVO_ERR_FILE_EOF)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(result);
    char next = 0;
    result = nextByte(this, &next);
    if (result == ZEVO_OK && next == '/') {
        do {
            result = nextByte(this, &c);
        } while (result == ZEVO_OK && c != '>');
        return result == ZEVO_ERR_FILE_EOF ? ZEVO_OK : result;
    }
    if (result == ZEVO_OK) {
        ZEVO_CHECK_RESULT(stepBack(this));
    } else if (result != ZEVO_ERR_FILE_EOF) {
        return result;
    }
    // The next element starts at this "<".
    return stepBack(this);
}

ZEVO_RESULT CodecPlaylist::openInternal()
{
    mType = ZEVO_SOUND_TYPE_PLAYLIST;
    waveformatversion = ZEVO_CODEC_WAVEFORMAT_VERSION;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecPlaylist::openInternal", "attempting to open playlist file\n");
    mPosition = 0;
    ZEVO_RESULT result = skipWhitespace();
    if (result != ZEVO_OK)
        return result == ZEVO_ERR_FILE_EOF ? ZEVO_ERR_FORMAT : result;
    char start[13] = {};
    unsigned int got = 0;
    result = fileRead(start, 1, 12, &got);
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
        return result;
    mPosition += got;
    ZEVO_CHECK_RESULT(fileSeek(0));
    mPosition = 0;
    if (startsWith(start, "#EXTM3U")) {
        result = readM3U();
    } else if (startsWith(start, "[PLAYLIST]")) {
        result = readPLS();
    } else if (startsWith(start, "<ASX VERSION")) {
        result = readASX();
    } else if (startsWith(start, "<?WPL VERSIO")) {
        result = readWPL();
    } else if (startsWith(start, "<?XML VERSIO")) {
        result = readXML();
    } else {
        char* name = nullptr;
        mFile->getName(&name);
        const size_t n = name ? strlen(name) : 0;
        if (n < 4)
            return ZEVO_ERR_FORMAT;
        const char* ext = name + n - 4;
        if (strcmp(ext, ".pls") != 0 && strcmp(ext, ".m3u") != 0 && strcmp(ext, ".asx") != 0 && strcmp(ext, ".wax") != 0)
            return ZEVO_ERR_FORMAT;
        result = readSimple();
    }
    if (result != ZEVO_OK)
        return result;
    memset(&mWaveFormat, 0, sizeof(mWaveFormat));
    waveformat = &mWaveFormat;
    numsubsounds = 0;
    // No audio is read from a list: the file goes now.
    mFile->close();
    ZEVO_DELETE(mFile);
    mFile = nullptr;
    debugLog(ZEVO_DEBUG_CODEC, ZEVO_SRC, __LINE__, "CodecPlaylist::openInternal", "open successful\n");
    return ZEVO_OK;
}

ZEVO_RESULT CodecPlaylist::readM3U()
{
    char text[kText];
    ZEVO_CHECK_RESULT(readText(this, 0, true, text, nullptr));
    if (!startsWith(text, "#EXTM3U"))
        return ZEVO_ERR_FORMAT;
    for (;;) {
        ZEVO_RESULT result = skipWhitespace();
        if (result == ZEVO_ERR_FILE_EOF)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(result);
        bool lineEnd = false;
        ZEVO_CHECK_RESULT(readText(this, ':', false, text, nullptr, &lineEnd));
        if (lineEnd || !startsWith(text, "#EXTINF"))
            return ZEVO_ERR_FORMAT;
        ZEVO_CHECK_RESULT(readText(this, ',', false, text, nullptr, &lineEnd));
        ZEVO_CHECK_RESULT(addLength(this, text));
        if (!lineEnd) {
            ZEVO_CHECK_RESULT(readText(this, 0, true, text, nullptr));
            ZEVO_CHECK_RESULT(addText(this, "TITLE", text, ZEVO_TAGDATATYPE_STRING));
        }
        result = skipWhitespace();
        if (result == ZEVO_ERR_FILE_EOF)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(result);
        ZEVO_CHECK_RESULT(readText(this, 0, true, text, nullptr));
        ZEVO_CHECK_RESULT(addText(this, "FILE", text, ZEVO_TAGDATATYPE_STRING));
    }
}

ZEVO_RESULT CodecPlaylist::readPLS()
{
    char key[kText];
    char value[kText];
    ZEVO_CHECK_RESULT(readKeyLine(key, kText, nullptr));
    if (!startsWith(key, "[playlist]"))
        return ZEVO_ERR_FORMAT;
    for (;;) {
        ZEVO_RESULT result = readKeyLine(key, kText, nullptr);
        if (result == ZEVO_ERR_FILE_EOF)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(result);
        const bool file = startsWith(key, "File");
        const bool title = startsWith(key, "Title");
        const bool length = startsWith(key, "Length");
        if (!file && !title && !length && !startsWith(key, "NumberOfEntries") && !startsWith(key, "Version"))
            continue; // its value is read as the next key
        result = readKeyLine(value, kText, nullptr);
        if (result == ZEVO_ERR_FILE_EOF)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(result);
        if (file)
            ZEVO_CHECK_RESULT(addText(this, "FILE", value, ZEVO_TAGDATATYPE_STRING));
        else if (title)
            ZEVO_CHECK_RESULT(addText(this, "TITLE", value, ZEVO_TAGDATATYPE_STRING));
        else if (length)
            ZEVO_CHECK_RESULT(addLength(this, value));
    }
}

ZEVO_RESULT CodecPlaylist::readASX()
{
    char tag[kText], content[kText], value[kText], name[kText];
    int contentLength = 0;
    ZEVO_CHECK_RESULT(readElement(tag, nullptr, content, &contentLength));
    if (!startsWith(tag, "ASX VERSION"))
        return ZEVO_ERR_FORMAT;
    for (;;) {
        ZEVO_RESULT result = readElement(tag, nullptr, content, &contentLength);
        if (result == ZEVO_ERR_FILE_EOF)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(result);
        if (startsWith(tag, "ENTRY")) {
            ZEVO_CHECK_RESULT(metaData(ZEVO_TAGTYPE_PLAYLIST, "ENTRY", nullptr, 0, ZEVO_TAGDATATYPE_BINARY, false));
        } else if (contentLength) {
            upper(tag, name);
            ZEVO_CHECK_RESULT(addText(this, name, content, ZEVO_TAGDATATYPE_STRING_UTF8));
        } else {
            static const char* const kAttributes[5][2] = { { "REF HREF", "FILE" },
                                                           { "MOREINFO HREF", "MOREINFO" },
                                                           { "DURATION VALUE", "DURATION" },
                                                           { "LOGO HREF", "LOGO" },
                                                           { "BANNER HREF", "BANNER" } };
            quoted(tag, value);
            for (const auto& a : kAttributes) {
                if (startsWith(tag, a[0])) {
                    ZEVO_CHECK_RESULT(addText(this, a[1], value, ZEVO_TAGDATATYPE_STRING_UTF8));
                    break;
                }
            }
        }
    }
}

ZEVO_RESULT CodecPlaylist::readWPL()
{
    char tag[kText], content[kText], value[kText], name[kText];
    int contentLength = 0;
    ZEVO_CHECK_RESULT(readElement(tag, nullptr, content, &contentLength));
    if (!startsWith(tag, "?WPL VERSION"))
        return ZEVO_ERR_FORMAT;
    bool inSequence = false;
    for (;;) {
        ZEVO_RESULT result = readElement(tag, nullptr, content, &contentLength);
        if (result == ZEVO_ERR_FILE_EOF)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(result);
        if (!inSequence) {
            inSequence = startsWith(tag, "seq");
            continue;
        }
        if (contentLength) {
            upper(tag, name);
            ZEVO_CHECK_RESULT(addText(this, name, content, ZEVO_TAGDATATYPE_STRING_UTF8));
        } else if (startsWith(tag, "MEDIA SRC")) {
            quoted(tag, value);
            ZEVO_CHECK_RESULT(addText(this, "FILE", value, ZEVO_TAGDATATYPE_STRING_UTF8));
        }
    }
}

ZEVO_RESULT CodecPlaylist::readXML()
{
    char tag[kText], content[kText], value[kText], name[kText];
    int contentLength = 0;
    ZEVO_CHECK_RESULT(readElement(tag, nullptr, content, &contentLength));
    if (!startsWith(tag, "?XML VERSION"))
        return ZEVO_ERR_FORMAT;
    for (;;) {
        ZEVO_RESULT result = readElement(tag, nullptr, content, &contentLength);
        if (result == ZEVO_ERR_FILE_EOF)
            return ZEVO_ERR_FORMAT; // no entry before the end
        ZEVO_CHECK_RESULT(result);
        if (startsWith(tag, "ENTRY PLAYSTRING"))
            break;
    }
    for (bool first = true;; first = false) {
        if (!first) {
            ZEVO_RESULT result = readElement(tag, nullptr, content, &contentLength);
            if (result == ZEVO_ERR_FILE_EOF)
                return ZEVO_OK;
            ZEVO_CHECK_RESULT(result);
        }
        if (startsWith(tag, "ENTRY PLAYSTRING=")) {
            quoted(tag, value);
            const char* file = startsWith(value, "FILE:") ? value + 5 : value;
            ZEVO_CHECK_RESULT(addText(this, "FILE", file, ZEVO_TAGDATATYPE_STRING));
        } else if (contentLength) {
            upper(tag, name);
            ZEVO_CHECK_RESULT(addText(this, name, content, ZEVO_TAGDATATYPE_STRING));
        }
    }
}

ZEVO_RESULT CodecPlaylist::readSimple()
{
    ZEVO_CHECK_RESULT(fileSeek(0));
    mPosition = 0;
    char text[kText];
    for (;;) {
        ZEVO_RESULT result = skipComments();
        if (result == ZEVO_ERR_FILE_EOF)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(result);
        result = readText(this, 0, true, text, nullptr);
        if (result == ZEVO_ERR_FILE_EOF)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(result);
        ZEVO_CHECK_RESULT(addText(this, "FILE", text, ZEVO_TAGDATATYPE_STRING));
    }
}

} // namespace Zevo
