/* The Vorbis encoder library. The encoding functions are the system's libvorbisenc and libvorbis, linked as this
 * library's dependencies: a lookup by name through this library's handle searches them too. Calling one here
 * keeps the linker from dropping them. */
#include <vorbis/vorbisenc.h>

__attribute__((visibility("default"))) int vqzvorbis_version(void)
{
    vorbis_info info;
    vorbis_info_init(&info);
    int ok = vorbis_encode_setup_vbr(&info, 1, 44100, 0.5f) == 0;
    vorbis_info_clear(&info);
    return ok ? 1 : 0;
}
