#include "zevo_sound_name.h"

#include "zevo_metadata.h"
#include "zevo_string.h"

#include <initializer_list>
#include <string.h>

namespace Zevo {

namespace {

// Copies at most `size` - 1 bytes of `src` (`length` bytes, or up to a zero byte), never ending inside a UTF-8
// sequence.
void copyWholeCharacters(char* out, int size, const char* src, unsigned int length)
{
    unsigned int n = 0;
    while (n < length && src[n] && (int)n < size - 1)
        n++;
    if (n < length && src[n]) {
        while (n > 0 && ((unsigned char)src[n] & 0xC0) == 0x80)
            n--;
    }
    memcpy(out, src, n);
    out[n] = 0;
}

} // namespace

bool soundNameFromTags(Metadata* tags, char* out, int size)
{
    if (!tags || !out || size <= 0)
        return false;
    ZEVO_TAGINFO tag;
    memset(&tag, 0, sizeof(tag));
    bool found = false;
    for (const char* title : { "TIT2", "TT2", "TITLE" }) {
        if (tags->findTag(title, 0, &tag) == ZEVO_OK) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    const char* data = (const char*)tag.data;
    bool named = data != nullptr;
    if (named && tag.datatype == ZEVO_TAGDATATYPE_STRING_UTF16) {
        // After the byte-order mark, the low byte of each unit: the Latin-1 range of the text, kept as UTF-8.
        char low[128];
        int n = 0;
        for (unsigned int at = 2; at + 1 < tag.datalen && n < 127; at += 2) {
            const unsigned int unit = (unsigned char)data[at] | ((unsigned int)(unsigned char)data[at + 1] << 8);
            if (!unit)
                break;
            low[n++] = (char)(unit & 0xFF);
        }
        low[n] = 0;
        latin1ToUtf8(out, size, low);
    } else if (named && tag.datatype == ZEVO_TAGDATATYPE_STRING_UTF8) {
        copyWholeCharacters(out, size, data, tag.datalen);
    } else if (named && tag.datatype == ZEVO_TAGDATATYPE_STRING) {
        char latin1[256];
        const unsigned int n = tag.datalen < sizeof(latin1) - 1 ? tag.datalen : (unsigned int)sizeof(latin1) - 1;
        memcpy(latin1, data, n);
        latin1[n] = 0;
        latin1ToUtf8(out, size, latin1);
    } else {
        named = false;
    }
    // Reading the tag cleared its updated flag: a caller polling the tags still sees it as new.
    for (Metadata* node = tags->mNext; node != tags; node = node->mNext) {
        if (node->mData == tag.data && node->mName == tag.name) {
            node->mUpdated = 1;
            break;
        }
    }
    return named;
}

void soundNameFromPath(const char* path, char* out, int size)
{
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    copyWholeCharacters(out, size, base, (unsigned int)strlen(base));
}

} // namespace Zevo
