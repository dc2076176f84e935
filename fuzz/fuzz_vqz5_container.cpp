// Sample-bank containers from memory: the header, sub-sound words, metadata chunks and names are parsed from
// whatever bytes come, then every sub-sound is read through. The first byte chooses how the container is
// opened (bits 0-1 sample, stream, compressed sample; bit 2 names left unread; bit 3 the first two
// sub-sounds only, in reverse order; bit 4 played for a few mixes); the rest is the container.
#include "zevo.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_vqz5_container: %s\n", why);
    abort();
}

Zevo::System* engine()
{
    static Zevo::System* system = [] {
        Zevo::System* made = nullptr;
        if (Zevo::createSystem(&made) != ZEVO_OK)
            stop("no engine instance");
        made->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        if (made->init(4, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) != ZEVO_OK)
            stop("the engine does not start");
        return made;
    }();
    return system;
}

const unsigned int kCreateModes[] = { ZEVO_CREATESAMPLE, ZEVO_CREATESTREAM, ZEVO_CREATECOMPRESSEDSAMPLE,
                                      ZEVO_CREATESAMPLE };
/// Mode bit that leaves the names area unread.
const unsigned int kSkipNames = 0x8000000u;

/// Lengths, names, sync points and the decoded frames of one sound.
void readThrough(Zevo::Sound* sound)
{
    unsigned int length = 0;
    sound->getLength(&length, ZEVO_TIMEUNIT_PCM);
    char name[64];
    sound->getName(name, (int)sizeof(name));
    int syncs = 0;
    if (sound->getNumSyncPoints(&syncs) == ZEVO_OK)
        for (int i = 0; i < syncs && i < 8; i++) {
            ZEVO_SYNCPOINT* point = nullptr;
            unsigned int offset = 0;
            if (sound->getSyncPoint(i, &point) == ZEVO_OK)
                sound->getSyncPointInfo(point, name, (int)sizeof(name), &offset, ZEVO_TIMEUNIT_PCM);
        }
    static uint8_t buffer[4096];
    unsigned int read = 0;
    for (int pass = 0; pass < 64; pass++)
        if (sound->readData(buffer, sizeof(buffer), &read) != ZEVO_OK || read == 0)
            break;
    sound->seekData(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zevo::System* system = engine();
    if (size < 1 || size > 0x100000)
        return 0;
    const uint8_t choice = data[0];
    unsigned int mode = kCreateModes[choice & 3] | ZEVO_OPENMEMORY | ZEVO_MODE_2D;
    if (choice & 4)
        mode |= kSkipNames;
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.length = (unsigned int)(size - 1);
    exinfo.suggestedsoundtype = ZEVO_SOUND_TYPE_VQZ;
    int inclusion[2] = { 1, 0 };
    if (choice & 8) {
        exinfo.inclusionlist = inclusion;
        exinfo.inclusionlistnum = 2;
        exinfo.numsubsounds = 2;
    }
    Zevo::Sound* sound = nullptr;
    if (system->createSound((const char*)data + 1, mode, &exinfo, &sound) != ZEVO_OK || !sound)
        return 0;
    int count = 0;
    sound->getNumSubSounds(&count);
    for (int i = 0; i < count && i < 16; i++) {
        Zevo::Sound* sub = nullptr;
        if (sound->getSubSound(i, &sub) != ZEVO_OK || !sub)
            continue;
        readThrough(sub);
        if (choice & 16) {
            Zevo::Channel* channel = nullptr;
            if (system->playSound(sub, nullptr, false, &channel) == ZEVO_OK)
                for (int k = 0; k < 3; k++)
                    system->update();
        }
    }
    sound->release();
    system->update();
    return 0;
}
