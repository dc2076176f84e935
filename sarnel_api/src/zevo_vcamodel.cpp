/*
 * Releases the global shadow instance, if one is held, before clearing the strip list.
 */
#include "zevo_vcamodel.h"

namespace Zevo {

VCAModel::~VCAModel()
{
    if (mGlobalShadowInstance) {
        ZEVO_RESULT result = releaseGlobalShadowInstance(mGlobalShadowInstance);
        ZEVO_ASSERT(result == ZEVO_OK);
        mGlobalShadowInstance = nullptr;
    }
    mStrips.clear();
}

} // namespace Zevo
