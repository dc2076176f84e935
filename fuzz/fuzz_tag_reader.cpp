// The tag reader over whatever bytes come, as a memory file: ID3v1 and stacked tags at the end, ID3v2 at the start
// or appended, ASF header objects. One engine instance serves every input.
#include "fuzz_engine.h"
#include "zevo_codec_tag.h"
#include "zevo_metadata.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {
const char kTarget[] = "fuzz_tag_reader";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zevo::SystemI* system = fuzzEngine(kTarget);
    if (size > 0x400000)
        return 0;
    Zevo::File* file = nullptr;
    if (Zevo::SystemI::createMemoryFile(system, &file) != ZEVO_OK)
        fuzzStop(kTarget, "no memory file");
    if (file->open((const char*)data, (int)size, 0, nullptr) == ZEVO_OK) {
        Zevo::Metadata* tags = nullptr;
        Zevo::CodecTag::readFileTags(system, file, &tags);
        // The start may only move inside the file.
        if (file->mStartOffset > size)
            fuzzStop(kTarget, "the start moved past the end of the file");
        if (tags)
            tags->release();
        file->close();
    }
    ZEVO_DELETE(file);
    return 0;
}
