#include "zevo_downmix.h"

#include "zevo_autocleanup.h"

namespace Zevo {

ZEVO_RESULT DownMix::init(SystemI*, unsigned int, int, int, int, int, int, int) { return ZEVO_ERR_UNSUPPORTED; }

ZEVO_RESULT DownMix::release()
{
    ZEVO_DELETE(this);
    return ZEVO_OK;
}

} // namespace Zevo
