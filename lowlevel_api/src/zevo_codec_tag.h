// Tag reader: run over a file before any codec is tried. It reports ID3v1 tags at the end of the file, ID3v2 tags
// at its start (or appended at its end) and the descriptive objects of an ASF header, and moves the file's start
// past the tags at its start, so that the codecs see the audio data at position 0.
#pragma once

#include "zevo_codec.h"

namespace Zevo {

class CodecTag : public Codec
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();
    /// Runs the reader over an open file on an object of its own: the tags found go to `tags` (null when none),
    /// and the file starts behind the leading tags. Only an error of moving the file's start is returned.
    static ZEVO_RESULT readFileTags(SystemI* system, File* file, Metadata** tags);

    /// Scans; on success moves the file's start offset past the leading tags. Scan errors only leave the start
    /// where it was; an error of moving it or of the final seek to 0 is returned.
    ZEVO_RESULT openInternal();
    /// Reads every tag it finds; `leadingEnd` is where the tags at the start of the file end (0 without any).
    ZEVO_RESULT scan(unsigned int* leadingEnd);
    /// The 125 bytes behind "TAG".
    ZEVO_RESULT readID3v1();
    /// A tag whose "ID3" ends at `start` (the file is positioned there).
    ZEVO_RESULT readID3v2(unsigned int start);
    /// A tag appended at the end: its "3DI" footer ends at `footerStart` + 3.
    ZEVO_RESULT readID3v2Footer(unsigned int footerStart);
    /// The header objects of an ASF file.
    ZEVO_RESULT readASF();
};

} // namespace Zevo
