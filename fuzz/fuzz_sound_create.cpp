// Sound creation from memory over whatever bytes come, then a few mixes of the sound. The first byte chooses
// how the sound is made (sample, stream, compressed sample or point sound; loop forward or ping-pong); the
// rest is the file. One engine instance serves every input; it mixes and serves streams in update().
#include "zevo.h"
#include "zevo_sound.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <stdint.h>
#include <string.h>

namespace {

// A harness that cannot set itself up must not pass every input unseen.
[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_sound_create: %s\n", why);
    abort();
}

Zevo::System* engine()
{
    static Zevo::System* system = [] {
        Zevo::System* made = nullptr;
        if (Zevo::createSystem(&made) != ZEVO_OK)
            stop("no engine instance");
        made->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        ZEVO_ADVANCEDSETTINGS settings;
        memset(&settings, 0, sizeof(settings));
        settings.cbSize = (int)sizeof(settings);
        made->getAdvancedSettings(&settings);
        settings.adpcmCodecPoolSize = 2;
        made->setAdvancedSettings(&settings);
        if (made->init(4, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr) != ZEVO_OK)
            stop("the engine does not start");
        return made;
    }();
    return system;
}

const unsigned int kCreateModes[] = { ZEVO_CREATESAMPLE | ZEVO_OPENMEMORY, ZEVO_CREATESTREAM | ZEVO_OPENMEMORY,
                                      ZEVO_CREATECOMPRESSEDSAMPLE | ZEVO_OPENMEMORY,
                                      ZEVO_CREATESAMPLE | ZEVO_OPENMEMORY_POINT };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zevo::System* system = engine();
    if (size < 1 || size > 0x100000)
        return 0;
    const uint8_t choice = data[0];
    unsigned int mode = kCreateModes[choice & 3] | ZEVO_MODE_2D;
    if (choice & 4)
        mode |= ZEVO_LOOP_FORWARD;
    else if (choice & 8)
        mode |= ZEVO_LOOP_PINGPONG;
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.length = (unsigned int)(size - 1);
    if (choice & 16)
        exinfo.decodebuffersize = 512;
    Zevo::Sound* sound = nullptr;
    if (system->createSound((const char*)data + 1, mode, &exinfo, &sound) != ZEVO_OK || !sound)
        return 0;
    unsigned int length = 0;
    sound->getLength(&length, ZEVO_TIMEUNIT_PCM);
    Zevo::Channel* channel = nullptr;
    if (system->playSound(sound, nullptr, false, &channel) == ZEVO_OK && channel) {
        if (choice & 32)
            channel->setPitch(1.7f);
        for (int i = 0; i < 4; i++)
            system->update();
    }
    sound->release();
    system->update();
    return 0;
}
