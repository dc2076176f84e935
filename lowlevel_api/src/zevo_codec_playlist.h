// Playlist reader: extended M3U, PLS, ASX/WAX, WPL, XML entry lists and plain lists of file names open as sounds
// without audio whose playlist tags name the files to play.
#pragma once

#include "zevo_codec.h"

namespace Zevo {

class CodecPlaylist : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal();

    // Each reader gives ZEVO_OK when its list ended, ZEVO_ERR_FORMAT when the file is not of its kind, or a file
    // error.
    ZEVO_RESULT readM3U();
    ZEVO_RESULT readPLS();
    ZEVO_RESULT readASX();
    ZEVO_RESULT readWPL();
    ZEVO_RESULT readXML();
    ZEVO_RESULT readSimple();

    /// The next element: its tag text (up to ">") and content (up to the next "<"); a closing tag behind the
    /// content is consumed.
    ZEVO_RESULT readElement(char* tag, int* tagLength, char* content, int* contentLength);
    /// The next key (a line's text before its first "="), value (the rest of a line) or section line.
    ZEVO_RESULT readKeyLine(char* text, int maximum, int* length);
    /// Skips lines starting with "#" or "[" and blank lines.
    ZEVO_RESULT skipComments();
    ZEVO_RESULT skipWhitespace();

    ZEVO_CODEC_WAVEFORMAT mWaveFormat;
    /// Read position in the file, kept for stepping back one byte.
    unsigned int mPosition;
};

} // namespace Zevo
